// The entry's ISCII-family and Roman routes, through the library's C interface, with small fixture folders:
// "none" is an empty folder (a route that reads no file and builds no converter works there), the others hold the
// named table files, empty unless a test gives them rows.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "failure.h"
#include "glyphrecoder.h"
#include "iscii_unicode.h"

namespace {

namespace fs = std::filesystem;
using karvelo::testsupport::hexBytes;
using karvelo::testsupport::isciiToUtf8;
using karvelo::testsupport::utf8ToIscii;

// Each int is narrowed to one byte, so 179 becomes the byte B3 whether or not char is signed.
// Tests list ISCII codes in decimal this way and compare them with hexBytes, which keeps
// unprintable bytes readable when a check fails.
std::string b(std::initializer_list<int> list) {
  std::string s;
  for (int v : list) s += static_cast<char>(v);
  return s;
}

using Files = std::map<std::string, std::string>;

// A fixture folder holding the given files.
class Folder {
 public:
  explicit Folder(const Files& files = {}) {
    // The process id keeps test processes running at the same time apart, and the counter
    // separates the folders that one process makes, as when a test holds two fixtures at once.
    path_ = fs::temp_directory_path() / ("iscii-entry-" + std::to_string(::getpid()) + "-" + std::to_string(next_++));
    fs::create_directories(path_);
    // Binary mode keeps table bytes such as A1 or a line break exactly as given. The temporary
    // stream closes at the end of the statement, so the file is complete before a conversion can
    // open it.
    for (const auto& [name, content] : files) std::ofstream(path_ / name, std::ios::binary) << content;
  }
  ~Folder() { fs::remove_all(path_); }
  // The destructor deletes the folder on disk, so a copy going out of scope would remove the files
  // that the other object still names.
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  std::string path() const { return path_.string(); }

 private:
  fs::path path_;
  static inline int next_ = 0;
};

const std::string kInstalled = KARVELO_APP_DIR "/ConvDll";

// Both strings are read back only up to the first NUL, while length is the raw return value, with
// -1 for a failed call. Tests that compare length with the expected size therefore also check that
// the terminator is not counted.
struct Result {
  int32_t length;
  std::string target;
  std::string source;  // SourceText after the call
};

// Converts with a SourceText buffer that holds exactly the text (as the callers' own buffers do).
Result convert(const std::string& text, int32_t from, int32_t to, const std::string& folder) {
  std::vector<unsigned char> source(text.begin(), text.end());
  // The terminator is counted in the size given to the call, so a one-byte text has a two-byte
  // buffer. That leaves no spare room for a longer text to be written back.
  source.push_back(0);
  // The filler is not zero, so an empty target after a failed call shows that the call itself put
  // a terminator at the start.
  std::vector<unsigned char> target(GLYPHRECODER_TARGET_SIZE, 0xEE);
  const int32_t n = GlyphRecoderInFolder(source.data(), static_cast<int32_t>(source.size()), target.data(),
                                         static_cast<int32_t>(target.size()), from, to, folder.c_str());
  return {n, std::string(reinterpret_cast<const char*>(target.data())),
          std::string(reinterpret_cast<const char*>(source.data()))};
}

TEST(IsciiEntry, AliasPairsAreIsciiToIscii) {
  Folder none;
  // The first element spells out std::pair because the bare braces after it give the compiler no
  // type to deduce. The last pair has the same code on both sides and must also pass the bytes B3
  // DA through unchanged.
  for (auto [from, to] : {std::pair{1040109, 1000105}, {1000105, 1040109}, {1040109, 1040109}}) {
    const Result r = convert(b({179, 218}), from, to, none.path());
    EXPECT_EQ(r.length, 2) << from << " -> " << to;
    EXPECT_EQ(hexBytes(r.target), "B3 DA");
  }
}

TEST(IsciiEntry, IsciiToSl30TextBuildsNoConverter) {
  Folder none;
  // Glyph order differs from ISCII order. In {179, 219} the vowel sign follows its consonant, but
  // its glyph 111 comes out before 72, 36. In {207, 232, 179, 218} the leading 207, 232 ends up as
  // 169 behind the cluster. Latin letters are wrapped in triple parentheses, while the comma and
  // space before them stay outside.
  struct Case {
    std::string in, out;
  } cases[] = {
      {b({179, 232, 214}), b({106})},
      {b({179, 232, 214, 232}), b({250})},
      {b({179, 219}), b({111, 72, 36})},
      {b({179, 232, 204}), b({183, 95})},
      {b({179, 232}), b({72, 178})},
      {b({183, 232, 204}), b({141})},
      {b({183, 232, 200}), b({76, 178, 91})},  // ङ's half form with an explicit halant
      {b({207, 232, 204, 32}), b({95, 169, 32})},
      {b({207, 232, 179, 218}), b({72, 109, 169})},
      {b({207, 232, 179, 225}), b({72, 125, 36})},
      {b({207, 232, 179, 226, 32, 179}), b({72, 163, 36, 32, 72, 36})},
      {b({185, 232, 207, 221}), b({78, 174, 62})},
      {b({189, 232, 207, 219}), b({111, 81, 173, 62})},
      {"abc", "(((abc)))"},
      {b({179, 44, 32, 97}), b({72, 36, 44, 32}) + "(((a)))"},
      {b({179, 96}), b({72, 36, 34})},
      {b({192, 232, 192}), b({201})},                  // ढ्ढ, not ठ्ठ
      {b({241, 242, 32, 179, 250}), b({48, 49, 32, 72, 36, 57})},  // ISCII digits are the digits
  };
  for (const auto& c : cases) {
    const Result r = convert(c.in, 1000105, 1160101, none.path());
    EXPECT_EQ(hexBytes(r.target), hexBytes(c.out)) << hexBytes(c.in);
    EXPECT_EQ(r.length, static_cast<int32_t>(c.out.size()));
  }
}

TEST(IsciiEntry, RomanInThreeCases) {
  Folder none;
  // The expected text is in the mixed case of code 1100004. A final "a" depends on what follows:
  // 146, 249, 230 gives "Ksha" at the end of the text but "Ksh " before a space. A lone 146 stays
  // a small "k".
  struct Case {
    std::string in, produced;
  } cases[] = {
      {b({146}), "k"},           {b({146, 234}), "Ka"},          {b({146, 32, 146}), "K K"},
      {b({146, 249, 230}), "Ksha"}, {b({146, 249, 230, 32}), "Ksh "}, {b({153, 249, 155, 234}), "Dnya"},
      {b({153, 249, 167}), "Jpa"}, {b({146, 129}), "Kan"},          {b({146, 129, 167}), "Kamp"},
      {b({131, 129}), "An"},      {b({168, 250, 234}), "Fa"},       {b({146, 249, 228, 234}), "Kwa"},
      {b({228, 234}), "Va"},      {b({65, 32, 66}), "A B"},         {b({146, 251, 130}), "Ka"},
  };
  // The three Roman codes differ only in letter case, so one expected string serves them all:
  // 1100004 as produced, 1100003 in capitals and 1100002 in small letters.
  for (const auto& c : cases) {
    EXPECT_EQ(convert(c.in, 1010106, 1100004, none.path()).target, c.produced) << hexBytes(c.in);
    std::string upper = c.produced, lower = c.produced;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a signed char can hold.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(convert(c.in, 1010106, 1100003, none.path()).target, upper) << hexBytes(c.in);
    EXPECT_EQ(convert(c.in, 1010106, 1100002, none.path()).target, lower) << hexBytes(c.in);
  }
  // ISCII to Roman goes through PC-ISCII.
  EXPECT_EQ(convert(utf8ToIscii("राम"), 1000105, 1100003, none.path()).target, "RAM");
}

TEST(IsciiEntry, PcIsciiBothWaysAndTheWriteBack) {
  Folder none;
  // The samples sit at the edges of the ranges that move differently: 161 and 208 go down by 33 to
  // 128 and 175, 209 and 223 go up by 16 to 225 and 239, and 235, 240 and 251 stay. The ISCII
  // digits 241 and 250 become ASCII 48 and 57.
  const Result there = convert(b({161, 208, 209, 223, 224, 234, 235, 239, 240, 241, 250, 251}), 1000105, 1010106,
                               none.path());
  EXPECT_EQ(hexBytes(there.target), hexBytes(b({128, 175, 225, 239, 241, 251, 235, 224, 240, 48, 57, 251})));

  // The way back is not a full inverse: the digit 48 stays ASCII and does not become 241 again.
  const Result back = convert(b({128, 175, 225, 239, 241, 251, 224, 48}), 1010106, 1000105, none.path());
  EXPECT_EQ(hexBytes(back.target), hexBytes(b({161, 208, 209, 223, 224, 234, 239, 48})));
  EXPECT_EQ(hexBytes(back.source), hexBytes(back.target)) << "SourceText holds the ISCII form";
}

TEST(IsciiEntry, SevenBitIscii) {
  // The table file has to exist, but a lone line break is enough here: 128 still becomes 161 and
  // 241 becomes 224, while 200 and the space pass through.
  Folder empty7(Files{{"iscii7.prv", "\n"}});
  const Result r = convert(b({128, 200, 241, 32}), 1020107, 1000105, empty7.path());
  EXPECT_EQ(hexBytes(r.target), hexBytes(b({161, 200, 224, 32})));
  EXPECT_EQ(hexBytes(r.source), hexBytes(b({128, 200, 241, 32}))) << "a 7-bit source is not written back";

  Folder none;
  // The last failure outlives the call that set it, so it is cleared first; otherwise an older one
  // could satisfy the checks below.
  karvelo::clearLastFailure();
  EXPECT_EQ(convert(b({128}), 1020107, 1000105, none.path()).length, -1);
  const auto failure = karvelo::lastFailure();
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->title, "Error@iscii7Toiscii");
  EXPECT_EQ(failure->text, "iscii7.prv file not found");

  karvelo::clearLastFailure();
  EXPECT_EQ(convert(b({179}), 1000105, 1020107, none.path()).length, -1);
  ASSERT_TRUE(karvelo::lastFailure().has_value());
  // Both directions report the same title, so the file name in the text is what tells which table
  // was missing.
  EXPECT_EQ(karvelo::lastFailure()->title, "Error@iscii7Toiscii");
  EXPECT_EQ(karvelo::lastFailure()->text, "Iscii2Iscii7.prv file not found");
}

TEST(IsciiEntry, PcIsciiAndSevenBitTakeTwoByteSteps) {
  // No settings file and no pair table: no converter is built.
  Folder sevenBit(Files{{"iscii7.prv", std::string("\xA1\xA2", 2)}, {"iscii2iscii7.prv", "A\nB"}});
  EXPECT_EQ(convert(b({128, 129, 32, 65}), 1010106, 1020107, sevenBit.path()).target, "xAB A");
  EXPECT_EQ(hexBytes(convert("xAB A", 1020107, 1010106, sevenBit.path()).target), "80 81 20 41");
}

TEST(IsciiEntry, Iscii83AndSdIsciiSourcesBecomeIscii) {
  Folder empty83(Files{{"iscii83.prv", "\n"}});
  // Even with an empty table, 2, 5, 141 and 143 are dropped and 233 becomes 227, while 65 and 157
  // stay. The three-byte result is shorter than the source, so it fits when written back.
  const Result a = convert(b({2, 5, 141, 143, 65, 233, 157}), 1030108, 1000105, empty83.path());
  EXPECT_EQ(hexBytes(a.target), hexBytes(b({65, 227, 157})));
  EXPECT_EQ(hexBytes(a.source), hexBytes(b({65, 227, 157})));

  Folder emptySd(Files{{"Sdiscii.prv", "\n"}});
  const Result sd = convert(b({43, 226, 43, 204}), 1600103, 1000105, emptySd.path());
  EXPECT_EQ(hexBytes(sd.target), hexBytes(b({173, 165})));
  EXPECT_EQ(hexBytes(sd.source), hexBytes(b({173, 165})));

  // An ISCII form longer than the source text does not fit the caller's buffer: SourceText keeps its text.
  Folder wide(Files{{"iscii83.prv", std::string("\xB3\xE8\xD6")}});
  // The source buffer has two bytes, 9E and the terminator, but the ISCII form needs four with its
  // own. The target still gets the whole result.
  const Result longer = convert(b({158}), 1030108, 1000105, wide.path());
  EXPECT_EQ(hexBytes(longer.target), "B3 E8 D6");
  EXPECT_EQ(hexBytes(longer.source), "9E");

  // ISCII-83 is a source only.
  EXPECT_EQ(convert(b({65}), 1000105, 1030108, empty83.path()).length, -1);
}

// 1600103 names SD-ISCII alone: it is read, never written (it once also wrote the SD-TT font); the SD-TT font of the
// isfocsd layout has the code 1600203, both ways.
TEST(IsciiEntry, SdIsciiIsASourceOnlyAndTheSdTtFontHasItsOwnCode) {
  const std::string word = utf8ToIscii("कलम");
  // The same ISCII bytes are passed under every source code, since the call is expected to be
  // refused because of its target.
  for (int32_t from : {1000105, 1160101, 1180102, 1600203}) {
    const Result r = convert(word, from, 1600103, kInstalled);
    EXPECT_EQ(r.length, -1) << from;
    char title[200] = {0}, text[300] = {0};
    GlyphRecoderLastFailure(title, sizeof title, text, sizeof text);
    EXPECT_NE(std::string(text).find("to font code 1600103"), std::string::npos) << text;
  }
  const Result font = convert(word, 1000105, 1600203, kInstalled);
  // This stops the test when the font conversion fails, because the comparisons below would mean
  // nothing on an empty text.
  ASSERT_GT(font.length, 0);
  EXPECT_EQ(isciiToUtf8(convert(font.target, 1600203, 1000105, kInstalled).target), "कलम");
  // Read as SD-ISCII, the same bytes are another text: the two codes are two encodings.
  EXPECT_NE(convert(font.target, 1600103, 1000105, kInstalled).target, word);
}

TEST(IsciiEntry, TableFilesThatAreMissingFailTheCall) {
  Folder none;
  // Console failures carry an empty title and box failures a numbered one. The sl30 route lacks
  // three tables here, and the last failure kept is that of the third, Error@002.
  struct Case {
    int32_t from, to;
    KarveloFailureKind kind;
    const char* title;
    const char* text;
  } cases[] = {
      {1030108, 1000105, KARVELO_FAILURE_CONSOLE, "", "Error reading iscii83.prv"},
      {1600103, 1000105, KARVELO_FAILURE_CONSOLE, "", "Error reading sdiscii.prv"},
      {1160101, 1000105, KARVELO_FAILURE_BOX, "Error@002", "File Not Found!"},
  };
  for (const auto& c : cases) {
    karvelo::clearLastFailure();
    const Result r = convert(b({65}), c.from, c.to, none.path());
    EXPECT_EQ(r.length, -1) << c.from;
    EXPECT_EQ(r.target, "");
    const auto failure = karvelo::lastFailure();
    ASSERT_TRUE(failure.has_value()) << c.from;
    EXPECT_EQ(failure->kind, c.kind);
    EXPECT_EQ(failure->title, c.title);
    EXPECT_EQ(failure->text, c.text);
  }
  // The reph markers of ISCII-83 and SD-ISCII read their full-character sets (fullchar83.prv, fullchrs.prv): the
  // console text of both names fullchar.prv.
  Folder only83(Files{{"iscii83.prv", "\n"}});
  Folder onlySd(Files{{"Sdiscii.prv", "\n"}});
  // The second byte of each text, 245 or 202, is the reph marker that makes the route ask for its
  // full-character set. The main table is present, so the failure comes from that later read.
  const struct {
    std::string text;
    int32_t from;
    const Folder& folder;
  } rephs[] = {{b({179, 245}), 1030108, only83}, {b({179, 202}), 1600103, onlySd}};
  for (const auto& r : rephs) {
    karvelo::clearLastFailure();
    EXPECT_EQ(convert(r.text, r.from, 1000105, r.folder.path()).length, -1) << r.from;
    ASSERT_TRUE(karvelo::lastFailure().has_value()) << r.from;
    EXPECT_EQ(karvelo::lastFailure()->kind, KARVELO_FAILURE_CONSOLE);
    EXPECT_EQ(karvelo::lastFailure()->text, "Error reading fullchar.prv");
  }
}

// Every table of the sl30-to-ISCII encoder that is missing gets its own box, in the order the tables are read.
TEST(IsciiEntry, EachMissingEncoderTableIsReportedInTurn) {
  // The hook is a plain function pointer, so its lambda cannot capture a local. A static list can
  // be reached without a capture, but it keeps its contents if the test is repeated, hence the
  // clear.
  static std::vector<std::string> titles;
  titles.clear();
  KarveloSetFailureHook([](int kind, const char* title, const char* text, void*) {
    if (kind == KARVELO_FAILURE_BOX && std::string(text) == "File Not Found!") titles.push_back(title);
  }, nullptr);
  Folder none;
  EXPECT_EQ(convert(b({65}), 1160101, 1000105, none.path()).length, -1);
  // The hook is removed before the titles are compared, so failures in later tests do not reach
  // this lambda. The check above is an EXPECT, which lets the test go on to this line even when it
  // fails.
  KarveloSetFailureHook(nullptr, nullptr);
  EXPECT_EQ(titles, (std::vector<std::string>{"Error@000", "Error@001", "Error@002"}));
}

TEST(IsciiEntry, Sl30TextToIscii) {
  Folder emptyTables(Files{{"iscii.prv", "\n"}, {"fullchar.prv", "\n"}, {"halfchar.prv", "\n"}});
  // Several glyphs fold into one letter: 65, 109, 123 become 176, and 66, 169 become 167, with the
  // space between them kept.
  EXPECT_EQ(hexBytes(convert(b({65, 109, 123, 32, 66, 169}), 1160101, 1000105, emptyTables.path()).target),
            hexBytes(b({176, 32, 167})));
  // Text already in triple parentheses comes out with them still in place; this direction does not
  // strip the marks that the ISCII-to-sl30 route adds.
  EXPECT_EQ(convert("(((abc)))", 1160101, 1000105, emptyTables.path()).target, "(((abc)))");

  // With the first two tables present, only halfchar.prv is missing, which ties Error@002 to that
  // table.
  Folder noHalf(Files{{"iscii.prv", "\n"}, {"fullchar.prv", "\n"}});
  karvelo::clearLastFailure();
  EXPECT_EQ(convert(b({65}), 1160101, 1000105, noHalf.path()).length, -1);
  ASSERT_TRUE(karvelo::lastFailure().has_value());
  EXPECT_EQ(karvelo::lastFailure()->title, "Error@002");
  EXPECT_EQ(karvelo::lastFailure()->text, "File Not Found!");
}

TEST(IsciiEntry, SevenBitToRomanLeavesSourceTextAlone) {
  const std::string seven = convert(utf8ToIscii("राम"), 1000105, 1020107, kInstalled).target;
  const Result r = convert(seven, 1020107, 1100003, kInstalled);
  EXPECT_EQ(r.target, "RAM");
  EXPECT_EQ(r.source, seven);
}

TEST(IsciiEntry, InstalledTablesCarryTextThroughEveryIsciiForm) {
  // The digits are here to show a known loss: २०२४ is 243, 241, 243, 245 in ISCII, becomes 50, 48,
  // 50, 52 in sl30 and is read back as ASCII 2024.
  const std::string text = utf8ToIscii("श्री गणेशाय नमः। कार्यक्रम २०२४ मध्ये प्रकाशित झाला.");
  // ISCII -> sl30 -> ISCII (the digits come back as ASCII digits).
  const Result sl30 = convert(text, 1000105, 1160101, kInstalled);
  ASSERT_GT(sl30.length, 0);
  EXPECT_EQ(isciiToUtf8(convert(sl30.target, 1160101, 1000105, kInstalled).target),
            "श्री गणेशाय नमः। कार्यक्रम 2024 मध्ये प्रकाशित झाला.");
  // sl30 -> 7-bit ISCII -> ISCII, and sl30 -> PC-ISCII -> ISCII.
  const Result seven = convert(sl30.target, 1160101, 1020107, kInstalled);
  EXPECT_EQ(isciiToUtf8(convert(seven.target, 1020107, 1000105, kInstalled).target),
            "श्री गणेशाय नमः। कार्यक्रम 2024 मध्ये प्रकाशित झाला.");
  const Result pc = convert(sl30.target, 1160101, 1010106, kInstalled);
  EXPECT_EQ(isciiToUtf8(convert(pc.target, 1010106, 1000105, kInstalled).target),
            "श्री गणेशाय नमः। कार्यक्रम 2024 मध्ये प्रकाशित झाला.");
  // sl30 -> Roman as produced.
  EXPECT_EQ(convert(sl30.target, 1160101, 1100004, kInstalled).target.substr(0, 4), "Shri");
}

TEST(IsciiEntry, EveryIsciiFormIntoAndOutOfBothHubs) {
  // Unlike the sentence in the test above, this one has no digits, because they would come back as
  // ASCII and break the byte-for-byte comparison.
  const std::string words = "श्री गणेशाय नमः। कार्यक्रम मध्ये प्रकाशित झाला";
  const std::string iscii = utf8ToIscii(words);
  const std::string pc = convert(iscii, 1000105, 1010106, kInstalled).target;
  const std::string seven = convert(iscii, 1000105, 1020107, kInstalled).target;
  struct Form {
    int32_t code;
    std::string text;
  } forms[] = {{1000105, iscii}, {1010106, pc}, {1020107, seven}};
  // Each hub text is turned into all three forms, not just the one it came from, so the two hubs
  // give 18 comparisons. A form that lost something on its way in would show up in the other forms
  // too.
  for (int32_t hub : {1160101, 1180102}) {
    for (const Form& from : forms) {
      const Result inHub = convert(from.text, from.code, hub, kInstalled);
      ASSERT_GT(inHub.length, 0) << from.code << " -> " << hub;
      for (const Form& to : forms) {
        const Result out = convert(inHub.target, hub, to.code, kInstalled);
        EXPECT_EQ(hexBytes(out.target), hexBytes(to.text)) << from.code << " -> " << hub << " -> " << to.code;
      }
    }
  }
  // ISCII-83 (its letters at the ISCII codes) into a hub.
  const Result from83 = convert(iscii, 1030108, 1180102, kInstalled);
  EXPECT_EQ(isciiToUtf8(convert(from83.target, 1180102, 1000105, kInstalled).target), words);
}

}  // namespace
