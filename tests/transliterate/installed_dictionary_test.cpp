// The installed dictionaries of Data/ and Data/Hindi/: words of each kind spelt as Marathi and Hindi print them,
// the address words still worded by the tables, the dictionary's add and delete entries over the installed
// files, and the shape of every installed line. Conversions write "comb.txt", so the tests work on a copy.
#include <gtest/gtest.h>

#include <cstring>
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
using testsupport::utf8ToIscii;

const std::filesystem::path kInstalled = std::filesystem::path(KARVELO_APP_DIR) / "Data";

class InstalledDictionary : public DataFolder {
 protected:
  void SetUp() override {
    DataFolder::SetUp();
    ASSERT_TRUE(std::filesystem::exists(kInstalled / "Hindi" / "0_hash.dll")) << kInstalled;
    std::filesystem::create_directory(dir_ / "Hindi");
    for (const char* sub : {"", "Hindi"})
      for (const auto& entry : std::filesystem::directory_iterator(kInstalled / sub))
        if (entry.is_regular_file()) std::filesystem::copy_file(entry.path(), dir_ / sub / entry.path().filename());
  }

  std::string folderOf(const char* language) const {
    return folder_ + (std::string(language) == "Hindi" ? "Hindi/" : "");
  }

  // The main reading of a phrase, in ISCII.
  std::string spell(const std::string& phrase, const char* language) {
    unsigned char out[256] = {};
    EXPECT_GE(get_isc_frm_asc_n(u(phrase), out, sizeof out, u(folderOf(language)), 0, u(""), u(language)), 0)
        << phrase;
    return reinterpret_cast<char*>(out);
  }

  void expectSpelt(const std::string& phrase, const char* language, const std::string& devanagari) {
    const std::string got = spell(phrase, language);
    EXPECT_EQ(got, utf8ToIscii(devanagari)) << phrase << " in " << language << " gave " << isciiToUtf8(got);
  }
};

struct Entry {
  const char* english;
  const char* marathi;
  const char* hindi;
};

TEST_F(InstalledDictionary, WordsOfEveryKindAreSpeltAsEditorsPrintThem) {
  const Entry entries[] = {
      // Words the letter rules alone get wrong.
      {"table", "टेबल", "टेबल"},
      {"report", "रिपोर्ट", "रिपोर्ट"},
      {"teacher", "टीचर", "टीचर"},
      {"camera", "कॅमेरा", "कैमरा"},
      // Office, banking, education, health.
      {"office", "ऑफिस", "ऑफ़िस"},
      {"application", "ऍप्लिकेशन", "ऐप्लिकेशन"},
      {"bank", "बँक", "बैंक"},
      {"balance", "बॅलन्स", "बैलेंस"},
      {"admission", "ऍडमिशन", "एडमिशन"},
      {"result", "रिझल्ट", "रिज़ल्ट"},
      {"ambulance", "ऍम्ब्युलन्स", "एम्बुलेंस"},
      {"injection", "इंजेक्शन", "इंजेक्शन"},
      // Technology, transport, sport, food, calendar and units.
      {"software", "सॉफ्टवेअर", "सॉफ़्टवेयर"},
      {"video", "व्हिडिओ", "वीडियो"},
      {"platform", "प्लॅटफॉर्म", "प्लेटफ़ॉर्म"},
      {"driver", "ड्रायव्हर", "ड्राइवर"},
      {"football", "फुटबॉल", "फ़ुटबॉल"},
      {"sandwich", "सँडविच", "सैंडविच"},
      {"february", "फेब्रुवारी", "फ़रवरी"},
      {"kilogram", "किलोग्रॅम", "किलोग्राम"},
      // Places.
      {"baramati", "बारामती", "बारामती"},
      {"shirdi", "शिर्डी", "शिर्डी"},
      {"jalgaon", "जळगाव", "जलगांव"},
      {"yavatmal", "यवतमाळ", "यवतमाल"},
      {"chiplun", "चिपळूण", "चिपलून"},
      {"nagpur", "नागपूर", "नागपुर"},
      {"raigad", "रायगड", "रायगढ़"},
      {"bengaluru", "बंगळुरू", "बेंगलुरु"},
      {"lucknow", "लखनौ", "लखनऊ"},
      {"nepal", "नेपाळ", "नेपाल"},
      {"london", "लंडन", "लंदन"},
      // Given names and surnames.
      {"ravi", "रवी", "रवि"},
      {"jyoti", "ज्योती", "ज्योति"},
      {"nitin", "नितीन", "नितिन"},
      {"kulkarni", "कुलकर्णी", "कुलकर्णी"},
      {"kamble", "कांबळे", "कांबले"},
      {"farooq", "फारूक", "फ़ारूक़"},
      {"banerjee", "बॅनर्जी", "बनर्जी"},
  };
  for (const Entry& e : entries) {
    expectSpelt(e.english, "Marathi", e.marathi);
    expectSpelt(e.english, "Hindi", e.hindi);
  }
}

TEST_F(InstalledDictionary, PhrasesMixDictionaryWordsAddressWordsAndRules) {
  const Entry phrases[] = {
      // The address words stay with the tables' wording; the dictionary spells the words around them.
      {"near bus stand", " बस स्टँड जवळ", " बस स्टँड के पास"},
      {"bank of maharashtra", "बँक ऑफ महाराष्ट्र", "बैंक ऑफ महाराष्ट्र"},
      {"Flat no 12, Ganesh Heights", "फ्लॅट क्रमांक 12, गणेश हाइट्स", "फ़्लैट क्रमांक 12, गणेश हाइट्स"},
      {"mohan patil, kolhapur", "मोहन पाटील, कोल्हापूर", "मोहन पाटिल, कोल्हापुर"},
      {"happy birthday", "हॅपी बर्थडे", "हैप्पी बर्थडे"},
  };
  for (const Entry& p : phrases) {
    expectSpelt(p.english, "Marathi", p.marathi);
    expectSpelt(p.english, "Hindi", p.hindi);
  }
}

TEST_F(InstalledDictionary, AddAndDeleteWorkOverTheInstalledFiles) {
  const std::string marathi = folderOf("Marathi");
  const std::string camera = utf8ToIscii("कॅमेरा");
  const std::string bucketBefore = readFile(bucketFile("camera"));
  spell("bai", "Marathi");  // add_to_dict converts in the language of the last conversion

  // An installed pair is not stored again.
  std::string english = "camera";
  EXPECT_EQ(add_to_dict(reinterpret_cast<unsigned char*>(english.data()), u(camera), 1, u(marathi)), 1);
  EXPECT_EQ(readFile(bucketFile("camera")), bucketBefore);
  EXPECT_FALSE(exists("user_dict.dll") && !readFile("user_dict.dll").empty());

  // A user's word joins its bucket after the installed lines and is found.
  const std::string tractorTrolley = utf8ToIscii("ट्रॅक्टरट्रॉली");
  english = "tractortrolley";
  EXPECT_EQ(add_to_dict(reinterpret_cast<unsigned char*>(english.data()), u(tractorTrolley), 1, u(marathi)), 1);
  EXPECT_EQ(spell("tractortrolley", "Marathi"), tractorTrolley);

  // Deleting an installed pair leaves the rest of its bucket and lets the rules speak again.
  const std::string rules = [&] {
    const std::filesystem::path empty = dir_ / "empty";
    std::filesystem::create_directory(empty);
    unsigned char out[256] = {};
    get_isc_frm_asc_n(u("camera"), out, sizeof out, u(empty.string() + "/"), 0, u(""), u("Marathi"));
    return std::string(reinterpret_cast<char*>(out));
  }();
  english = "Camera";
  EXPECT_EQ(delete_from_dict(reinterpret_cast<unsigned char*>(english.data()), u(camera), 0, u(marathi)), 0);
  EXPECT_EQ(spell("camera", "Marathi"), rules);
  std::string expected = bucketBefore;
  const std::string line = stored("camera") + " " + camera + "\r\n";
  expected.erase(expected.find(line), line.size());
  EXPECT_EQ(readFile(bucketFile("camera")), expected);

  // The Hindi folder is a dictionary of its own.
  expectSpelt("camera", "Hindi", "कैमरा");
}

TEST_F(InstalledDictionary, EveryLineFitsTheLineFormat) {
  for (const char* sub : {"", "Hindi"}) {
    int lines = 0;
    for (int bucket = 0; bucket < 23; ++bucket) {
      std::ifstream in(kInstalled / sub / (std::to_string(bucket) + "_hash.dll"), std::ios::binary);
      ASSERT_TRUE(in) << sub << " " << bucket;
      std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (std::size_t start = 0; start < content.size(); ++lines) {
        const std::size_t end = content.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "a line without CR LF in bucket " << bucket;
        const std::string text = content.substr(start, end - start);
        EXPECT_LE(text.size() + 2, 49u) << text;
        const std::size_t blank = text.find(' ');
        ASSERT_NE(blank, std::string::npos) << text;
        EXPECT_EQ(text.find(' ', blank + 1), std::string::npos) << "a spelling of two words: " << text;
        for (unsigned char c : text.substr(blank + 1)) EXPECT_GE(c, 0xA1) << text;
        std::string english = text.substr(0, blank);
        for (char& c : english) c = static_cast<char>(static_cast<unsigned char>(c) - 0x60);
        EXPECT_EQ(bucketOf(english), bucket) << english;
        start = end + 2;
      }
    }
    EXPECT_GT(lines, 2000) << sub;  // the dictionary was installed whole, not an empty or cut-off copy
  }
}

}  // namespace
}  // namespace karvelo::translit::testing_support
