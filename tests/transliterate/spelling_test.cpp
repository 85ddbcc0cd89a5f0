// English words and names with their Marathi and Hindi spellings, read as Devanagari, through the installed
// dictionaries (copied into a temporary data folder, since a conversion writes "comb.txt" there).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data_folder_fixture.h"
#include "iscii_unicode.h"
#include "transliterate.h"

namespace karvelo::translit::testing_support {
namespace {

using testsupport::isciiToUtf8;

class Spelling : public DataFolder {
 protected:
  // The base SetUp must run first, since the copies go into its dir_. Hindi is created by hand
  // because the loop copies regular files only.
  void SetUp() override {
    DataFolder::SetUp();
    const std::filesystem::path installed = std::filesystem::path(KARVELO_APP_DIR) / "Data";
    ASSERT_TRUE(std::filesystem::exists(installed / "Hindi" / "0_hash.dll")) << installed;
    std::filesystem::create_directory(dir_ / "Hindi");
    // The empty name stands for the data folder itself, where the Marathi tables lie.
    for (const char* sub : {"", "Hindi"})
      for (const auto& entry : std::filesystem::directory_iterator(installed / sub))
        if (entry.is_regular_file()) std::filesystem::copy_file(entry.path(), dir_ / sub / entry.path().filename());
  }

  // Converts one phrase and returns it as UTF-8. Hindi reads its tables from the subfolder;
  // another language name uses the data folder itself. The alternatives stay behind in comb.txt,
  // so call alternatives() with the same language before the next conversion.
  std::string spell(const std::string& phrase, const char* language, int32_t interactive = 0) {
    const bool hindi = std::string(language) == "Hindi";
    const std::string folder = folder_ + (hindi ? "Hindi/" : "");
    const std::filesystem::path comb = dir_ / (hindi ? "Hindi" : "") / "comb.txt";
    // Without this, a conversion that writes no list would be judged by the list of the call
    // before it.
    std::filesystem::remove(comb);
    // Zero-filled, so that a failed conversion that writes nothing still reads as an empty string
    // after the non-fatal check below.
    unsigned char out[256] = {};
    const int32_t r = get_isc_frm_asc_n(u(phrase), out, sizeof out, u(folder), interactive, u(""), u(language));
    EXPECT_GE(r, 0) << phrase;
    return isciiToUtf8(reinterpret_cast<char*>(out));
  }

  // Reads the list left by the last spell(), in file order. The last line must end in CRLF too,
  // because the next start is taken two bytes past the mark found.
  std::vector<std::string> alternatives(const char* language) {
    const std::string name = std::string(language) == "Hindi" ? "Hindi/comb.txt" : "comb.txt";
    std::vector<std::string> out;
    const std::string text = readFile(name);
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = text.find("\r\n", start);
      out.push_back(isciiToUtf8(text.substr(start, end - start)));
      start = end + 2;
    }
    return out;
  }
};

struct SpellingCase {
  const char* english;
  const char* marathi;
  const char* hindi;
};

TEST_F(Spelling, EnglishWordsNamesAndAddresses) {
  const SpellingCase cases[] = {
      // From the installed dictionaries.
      {"computer", "कॉम्प्युटर", "कंप्यूटर"},
      {"Mobile", "मोबाईल", "मोबाइल"},
      {"hospital", "हॉस्पिटल", "हॉस्पिटल"},
      {"university", "युनिव्हर्सिटी", "यूनिवर्सिटी"},
      {"railway station", "रेल्वे स्टेशन", "रेलवे स्टेशन"},
      {"pune", "पुणे", "पुणे"},
      {"Solapur", "सोलापूर", "सोलापुर"},
      {"delhi", "दिल्ली", "दिल्ली"},
      {"rahul", "राहुल", "राहुल"},
      {"sunita", "सुनीता", "सुनीता"},
      {"maharashtra", "महाराष्ट्र", "महाराष्ट्र"},
      // From the rules and the name parts.
      {"sachin", "सचिन", "सचिन"},
      {"vijay", "विजय", "विजय"},
      {"dnyaneshwar", "ज्ञानेश्वर", "ज्ञानेश्वर"},
      {"krishna", "कृष्ण", "कृष्ण"},
      {"vivekanand", "विवेकानंद", "विवेकानंद"},
      {"kolhapur", "कोल्हापूर", "कोल्हापुर"},
      {"shivaji nagar", "शिवाजी नगर", "शिवाजी नगर"},
      {"sadashiv peth", "सदाशिव पेठ", "सदाशिव पेठ"},
      {"mohan patil", "मोहन पाटील", "मोहन पाटिल"},
      {"near station", " स्टेशन जवळ", " स्टेशन के पास"},
      {"flat no 5, 2nd flr", "फ्लॅट क्रमांक 5, 2रा मजला", "फ़्लैट क्रमांक 5, 2रा मजला"},
  };
  for (const SpellingCase& c : cases) {
    EXPECT_EQ(spell(c.english, "Marathi"), c.marathi) << c.english;
    EXPECT_EQ(spell(c.english, "Hindi"), c.hindi) << c.english;
  }
}

TEST_F(Spelling, InteractiveModeOffersTheAlternatives) {
  EXPECT_EQ(spell("mohan", "Marathi", 1), "मोहन");
  // Two open choices, the vowel after h and the final n, give 2 x 2 = 4 spellings in Marathi.
  // Hindi below varies the vowel alone and gives 2.
  EXPECT_EQ(alternatives("Marathi"), (std::vector<std::string>{"मोहन", "मोहान", "मोहण", "मोहाण"}));
  EXPECT_EQ(spell("mohan", "Hindi", 1), "मोहन");
  EXPECT_EQ(alternatives("Hindi"), (std::vector<std::string>{"मोहन", "मोहान"}));
  EXPECT_EQ(spell("amit", "Marathi", 1), "अमित");
  // Three choices of two give 2 x 2 x 2 = 8. The spelling returned above is the fifth line, so
  // callers cannot take the first line as the reading.
  EXPECT_EQ(alternatives("Marathi"),
            (std::vector<std::string>{"अमिट", "आमिट", "अमीट", "आमीट", "अमित", "आमित", "अमीत", "आमीत"}));
  EXPECT_EQ(spell("rahul amit", "Marathi", 1), "राहुल अमित");
  // The first word adds no choice of its own: 1 x 8 = 8 lines, and the reading keeps index 4.
  EXPECT_EQ(alternatives("Marathi").size(), 8u);
  EXPECT_EQ(alternatives("Marathi")[4], "राहुल अमित");
}

TEST_F(Spelling, FastModeOffersTheReadingAlone) {
  EXPECT_EQ(spell("amit mohan", "Marathi", 0), "अमित मोहन");
  // The list is still written in this mode, with the returned reading as its single line.
  EXPECT_EQ(alternatives("Marathi"), std::vector<std::string>{"अमित मोहन"});
}

TEST_F(Spelling, EveryInstalledEntryDiffersFromTheRuleSpelling) {
  // An entry that the rules already give is dead weight; the entries are read from the installed files.
  const std::filesystem::path installed = std::filesystem::path(KARVELO_APP_DIR) / "Data";
  // A folder without dictionaries leaves the conversion to the rules, which gives the spelling to
  // compare each entry with.
  const std::filesystem::path empty = dir_ / "empty";
  std::filesystem::create_directory(empty);
  int entries = 0;
  for (const char* language : {"Marathi", "Hindi"}) {
    for (int bucket = 0; bucket < 23; ++bucket) {
      const std::filesystem::path file =
          installed / (std::string(language) == "Hindi" ? "Hindi" : "") / (std::to_string(bucket) + "_hash.dll");
      std::ifstream in(file, std::ios::binary);
      ASSERT_TRUE(in) << file;
      for (std::string line; std::getline(in, line);) {
        ASSERT_TRUE(!line.empty() && line.back() == '\r') << file;
        // getline drops only the line feed; a carriage return left here would make the spelling
        // differ from the rules' in every case.
        line.pop_back();
        const std::size_t blank = line.find(' ');
        ASSERT_NE(blank, std::string::npos) << file;
        std::string english = line.substr(0, blank);
        // The English half is stored with 0x60 added to each byte: 0xC1 - 0x60 = 0x61, the letter
        // a.
        for (char& c : english) c = static_cast<char>(static_cast<unsigned char>(c) - 0x60);
        // An entry must lie in the file whose number its English word hashes to.
        EXPECT_EQ(bucketOf(english), bucket) << english;
        unsigned char out[256] = {};
        get_isc_frm_asc_n(u(english), out, sizeof out, u(empty.string() + "/"), 0, u(""), u(language));
        // Both sides are ISCII bytes here, so they are compared without going through UTF-8.
        EXPECT_NE(reinterpret_cast<char*>(out), line.substr(blank + 1)) << english << " in " << language;
        ++entries;
      }
    }
  }
  // Keeps the test from passing on files that open but hold next to nothing.
  EXPECT_GT(entries, 300);
}

}  // namespace
}  // namespace karvelo::translit::testing_support
