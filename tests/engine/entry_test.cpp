// The entry: copy-through, routing by RouteKey through stand-in font engines and the real hub converters, the
// failure result, the caller's buffers and calls on several threads.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine_fixture.h"
#include "engine_registry.h"
#include "failure.h"
#include "glyphrecoder.h"

namespace glyphrecoder {
namespace {

using engine_test::Bytes;
using engine_test::CurrentDirectory;
using engine_test::TempFolder;
using engine_test::Values;

struct Result {
  int32_t length;
  std::string text;
  std::string title;        // of GlyphRecoderLastFailure
  std::string failureText;
  bool boxShown;
};

// The source size passed on counts the closing NUL. The target gets one byte more than the size
// the library is told, and every byte starts as 'Z', so an empty result shows that the library
// wrote the NUL itself.
Result Convert(const std::string& source, int32_t from, int32_t to, const std::string& folder,
               int32_t targetSize = 10000) {
  std::vector<unsigned char> src(source.begin(), source.end());
  src.push_back(0);
  std::vector<unsigned char> dst(static_cast<size_t>(targetSize) + 1, 'Z');
  // boxShown is read from this record after the call, so a failure left by an earlier conversion
  // has to go first.
  karvelo::clearLastFailure();
  int32_t n = GlyphRecoderInFolder(src.data(), static_cast<int32_t>(src.size()), dst.data(), targetSize, from, to,
                                   folder.c_str());
  Result r{n, reinterpret_cast<const char*>(dst.data()), {}, {}, karvelo::lastFailure().has_value()};
  char title[200], text[400];
  // Both strings stay empty when no failure is recorded, which lets tests compare title with ""
  // after a success.
  if (GlyphRecoderLastFailure(title, sizeof title, text, sizeof text)) {
    r.title = title;
    r.failureText = text;
  }
  return r;
}

// The engines of "kruti" (sl30 group, 128) and "swadeshpremier" (suchi group, 169) stand in for the real ones:
// each records its input and adds a byte of its own, so a test sees which engines ran, on what, in what order.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}
// The output is the input plus one mark, so marks line up in running order: 160 through KrutiIn
// and then KrutiOut becomes 160, 150, 151.
void Record(FontConverter& fc, const char* name, uint8_t mark) {
  Log().push_back(std::string(name) + ":" + fc.InputText);
  fc.OutputBuffer.assign(fc.InputText);
  fc.OutputBuffer.push_back(mark);
}
void KrutiIn(FontConverter& fc) { Record(fc, "KrutiToSl30", 150); }
void KrutiOut(FontConverter& fc) { Record(fc, "Sl30ToKruti", 151); }
void SwadeshIn(FontConverter& fc) { Record(fc, "SwadeshpremierToSuchi", 153); }
void SwadeshOut(FontConverter& fc) { Record(fc, "SuchiToSwadeshpremier", 154); }

class StandInEngines {
 public:
  StandInEngines() {
    for (auto [name, engine] : kEngines) saved_.push_back(ReplaceEngine(name, engine));
    Log().clear();
  }
  ~StandInEngines() {
    // saved_ was filled in the order of kEngines, so the same index pairs each name with its own
    // former engine.
    for (size_t i = 0; i < std::size(kEngines); ++i) ReplaceEngine(kEngines[i].first, saved_[i]);
  }

 private:
  static constexpr std::pair<const char*, Engine> kEngines[] = {{"KrutiToSl30", KrutiIn},
                                                                {"Sl30ToKruti", KrutiOut},
                                                                {"SwadeshpremierToSuchi", SwadeshIn},
                                                                {"SuchiToSwadeshpremier", SwadeshOut}};
  std::vector<Engine> saved_;
};

class EntryTest : public ::testing::Test {
 protected:
  EntryTest() {
    folder.WriteBlank({"krudev01.prv", "krudev02.prv", "krudev03.prv", "swddev01.prv", "swddev03.prv"});
    folder.WriteIdentityHubs();
  }
  TempFolder folder;
  StandInEngines engines;
};

TEST(Entry, CopyThroughReadsNoFile) {
  TempFolder empty;
  const std::string text = Bytes({65, 200, 66});
  // Family 110 is refused as a source in RefusalsFailWithoutABox, yet 1100004 to itself copies.
  // Equal codes alone do not mean a copy, though: 1280103 to itself runs both of its engines in
  // RoutesRunTheirEnginesInOrder.
  for (int32_t code : {1100004, 1160101, 1180102, 1000105, 1010106, 1020107}) {
    Result r = Convert(text, code, code, empty.path());
    EXPECT_EQ(r.length, 3) << code;
    EXPECT_EQ(r.text, text) << code;
  }
}

TEST(Entry, NullSourceGivesAnEmptyText) {
  // Filled beforehand, so the zero in target[0] must have been written by the call.
  unsigned char target[8] = "xyz";
  EXPECT_EQ(GlyphRecoder(nullptr, target, 1180102, 1160101), 0);
  EXPECT_EQ(target[0], 0);
}

TEST(Entry, LegacyEntryKeepsTheTenThousandByteContract) {
  TempFolder empty;
  CurrentDirectory cwd(empty.path());  // the table files are read from the current directory
  std::string text(9999, 'a');
  // The text with its NUL.
  std::vector<unsigned char> source(text.c_str(), text.c_str() + text.size() + 1);
  std::vector<unsigned char> target(10000, 'Z');
  EXPECT_EQ(GlyphRecoder(source.data(), target.data(), 1160101, 1160101), 9999);
  EXPECT_EQ(target[9999], 0);

  source.insert(source.begin(), 'a');  // 10,000 bytes and the NUL do not fit
  EXPECT_EQ(GlyphRecoder(source.data(), target.data(), 1160101, 1160101), -1);
  // The call before left 'a' here, so a refused result has to overwrite the old text with an empty
  // one.
  EXPECT_EQ(target[0], 0);
}

TEST(Entry, ResultThatDoesNotFitTheGivenBufferFails) {
  TempFolder empty;
  // The size includes the NUL: four letters need 5 bytes and fit, five letters need 6 and fail.
  Result fits = Convert("abcd", 1180102, 1180102, empty.path(), 5);
  EXPECT_EQ(fits.length, 4);
  Result r = Convert("abcde", 1180102, 1180102, empty.path(), 5);
  EXPECT_EQ(r.length, -1);
  EXPECT_EQ(r.text, "");
  // This title marks a failure the entry reports itself. It leaves no karvelo record, hence no
  // box.
  EXPECT_EQ(r.title, "GlyphRecoder");
  EXPECT_FALSE(r.boxShown);
}

// The family is the code without its last four digits: 1480103 / 10000 = 148. The cases cover the
// two gaps in the family table, the ids just outside its ends, codes that do not have seven
// digits, and pairs within one family that have no route.
TEST(Entry, RefusalsFailWithoutABox) {
  TempFolder folder;
  folder.WriteBlank({"tbddev01.prv"});
  const struct {
    int32_t from, to;
    const char* text;
  } cases[] = {
      {1480103, 1160101, "Font family 148 has no converter."},
      {1630104, 1180102, "Font family 163 has no converter."},
      {1100004, 1160101, "Font family 110 has no converter."},
      {1760103, 1160101, "Font family 176 has no converter."},
      {116010, 1180102, "Font code 116010 is not a seven-digit font code."},
      {1160101, -1180102, "Font code -1180102 is not a seven-digit font code."},
      {1160101, 1160201, "There is no conversion from font code 1160101 to font code 1160201."},
      {1180102, 1180002, "There is no conversion from font code 1180102 to font code 1180002."},
      {1160101, 1160100, "There is no conversion from font code 1160101 to font code 1160100."},
      {1160110, 1160101, "There is no conversion from font code 1160110 to font code 1160101."},
  };
  for (const auto& c : cases) {
    Result r = Convert("a", c.from, c.to, folder.path());
    EXPECT_EQ(r.length, -1) << c.from << " " << c.to;
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(r.title, "GlyphRecoder");
    EXPECT_EQ(r.failureText, c.text);
    EXPECT_FALSE(r.boxShown);
  }
}

// Family 157 is in the table, so the code passes the family check and the call fails only at the
// engine that is absent. The message has to name that engine.
TEST(Entry, ClassesWithoutEnginesAreNotBuilt) {
  TempFolder folder;
  folder.WriteBlank({"tbddev01.prv"});
  ReplaceEngine("TarunbharatToSl30", nullptr);  // in case a build has it: the test is about its absence
  Result r = Convert("a", 1570103, 1160101, folder.path());
  EXPECT_EQ(r.length, -1);
  EXPECT_NE(r.failureText.find("TarunbharatToSl30"), std::string::npos) << r.failureText;
}

TEST(Entry, LastFailureIsClearedBySuccess) {
  TempFolder folder;
  // Run only to leave a failure on record. Convert clears karvelo's record but not the library's
  // own, so the empty title below is the library's doing.
  Convert("a", 1480103, 1160101, folder.path());
  Result ok = Convert("a", 1160101, 1160101, folder.path());
  EXPECT_EQ(ok.length, 1);
  EXPECT_EQ(ok.title, "");
  char title[4] = "x", text[4] = "x";
  EXPECT_EQ(GlyphRecoderLastFailure(title, 4, text, 4), 0);
  EXPECT_STREQ(title, "");
}

// The folder is empty, and the first failure reported is the one for the settings, ahead of any
// table's.
TEST(Entry, MissingSettingsFailWithTheirBox) {
  TempFolder folder;
  Result r = Convert("a", 1160101, 1180102, folder.path());
  EXPECT_EQ(r.length, -1);
  EXPECT_EQ(r.title, "Error@0");
  EXPECT_EQ(r.failureText, "File not found!");
  EXPECT_TRUE(r.boxShown);
  EXPECT_EQ(karvelo::lastFailure()->title, "Error@0");
}

TEST(Entry, HubTextsInEmptyTables) {
  TempFolder e;
  e.WriteBlank({"sucdev01.prv", "sucdev02.prv", "sucdev03.prv"});
  // Suchi to sl30 puts a run of English in marks, and one pair spans the space: "a b" becomes
  // "(((a b)))", 3 + 6 = 9 bytes. In the other direction a run already marked is copied with its
  // marks.
  const struct {
    int32_t from, to;
    std::string in, out;
  } cases[] = {
      {1180102, 1160101, Bytes({97, 32, 98}), Bytes({40, 40, 40, 97, 32, 98, 41, 41, 41})},
      {1180102, 1160101, Bytes({35, 137, 128, 228}), Bytes({149, 239, 62, 196, 79, 81, 62, 158, 62})},
      {1160101, 1180102, std::string(1000, ' '), std::string(1000, ' ')},
      {1160101, 1180102, "(((ab)))", "(((ab)))"},
  };
  for (const auto& c : cases) {
    Result r = Convert(c.in, c.from, c.to, e.path());
    EXPECT_EQ(Values(r.text), Values(c.out)) << c.from << " " << c.to;
    EXPECT_EQ(r.length, static_cast<int32_t>(c.out.size()));
  }
  // 1000 spaces still convert. One more fails under one title and two more under another, so both
  // limits are pinned to the exact byte.
  const std::pair<size_t, const char*> overflows[] = {{1001, "Error@Suc_K_S"}, {1002, "Error@S_2_Suc"}};
  for (const auto& [spaces, title] : overflows) {
    Result r = Convert(std::string(spaces, ' '), 1160101, 1180102, e.path());
    EXPECT_EQ(r.length, -1);
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(r.title, title);
    EXPECT_EQ(r.failureText, "Array out of bound!");
    EXPECT_TRUE(r.boxShown);
  }
}

TEST(Entry, ReadsTheCurrentDirectoryWhenNoFolderIsNamed) {
  TempFolder e;
  e.WriteBlank({"sucdev01.prv", "sucdev02.prv"});
  // Declared after the folder and so destroyed before it, while the directory still exists.
  CurrentDirectory cwd(e.path());
  unsigned char source[] = "ab";
  std::vector<unsigned char> target(10000);
  // Two letters and six mark bytes. This direction needs no sucdev03.prv; the opposite one does,
  // as the next test shows by removing it.
  EXPECT_EQ(GlyphRecoder(source, target.data(), 1180102, 1160101), 8);
  EXPECT_STREQ(reinterpret_cast<char*>(target.data()), "(((ab)))");
}

// Guards against keeping tables between calls: the same text gives 150, then 151, then a failure,
// as the file is changed and removed.
TEST(Entry, ChangedAndDeletedTablesTakeEffectAtTheNextCall) {
  TempFolder folder;
  folder.WriteBlank({});
  folder.WriteIdentityHubs();
  std::string text = Bytes({150});
  EXPECT_EQ(Values(Convert(text, 1160101, 1180102, folder.path()).text), Values(text));
  std::string rows = engine_test::IdentityRows();
  rows[rows.find('\x96')] = '\x97';  // row 150 now holds 151
  folder.Write("sucdev03.prv", rows);
  EXPECT_EQ(Values(Convert(text, 1160101, 1180102, folder.path()).text), Values(Bytes({151})));
  folder.Remove("sucdev03.prv");
  Result r = Convert(text, 1160101, 1180102, folder.path());
  EXPECT_EQ(r.length, -1);
  EXPECT_EQ(r.title, "Error@9");
}

// The number beside each case is its route: the hundreds digit is the kind of the source and the
// last digit that of the target, with 1 for sl30 text, 2 for suchi text, 3 for an sl30 font and 4
// for a suchi font. Kruti to swadeshpremier is thus 304: KrutiToSl30 makes 160, 150, the hub
// converter passes both on, and the target engine adds 154.
TEST_F(EntryTest, RoutesRunTheirEnginesInOrder) {
  const std::string x = Bytes({160});
  const struct {
    int32_t from, to;
    std::vector<std::string> log;
    std::string out;
  } cases[] = {
      {1280103, 1160101, {"KrutiToSl30:" + x}, Bytes({160, 150})},                   // 301
      {1690104, 1180102, {"SwadeshpremierToSuchi:" + x}, Bytes({160, 153})},         // 402
      {1280103, 1180102, {"KrutiToSl30:" + x}, Bytes({160, 150})},                   // 302: on through sl30->suchi
      {1690104, 1160101, {"SwadeshpremierToSuchi:" + x}, Bytes({160, 153})},         // 401
      {1160101, 1280103, {"Sl30ToKruti:" + x}, Bytes({160, 151})},                   // 103
      {1180102, 1690104, {"SuchiToSwadeshpremier:" + x}, Bytes({160, 154})},         // 204
      {1160101, 1690104, {"SuchiToSwadeshpremier:" + x}, Bytes({160, 154})},         // 104
      {1180102, 1280103, {"Sl30ToKruti:" + x}, Bytes({160, 151})},                   // 203
      {1280103, 1280103, {"KrutiToSl30:" + x, "Sl30ToKruti:" + Bytes({160, 150})}, Bytes({160, 150, 151})},  // 303
      {1690104, 1690104,
       {"SwadeshpremierToSuchi:" + x, "SuchiToSwadeshpremier:" + Bytes({160, 153})},
       Bytes({160, 153, 154})},  // 404
      {1280103, 1690104, {"KrutiToSl30:" + x, "SuchiToSwadeshpremier:" + Bytes({160, 150})},
       Bytes({160, 150, 154})},  // 304
      {1690104, 1280103, {"SwadeshpremierToSuchi:" + x, "Sl30ToKruti:" + Bytes({160, 153})},
       Bytes({160, 153, 151})},  // 403
  };
  for (const auto& c : cases) {
    Log().clear();
    Result r = Convert(x, c.from, c.to, folder.path());
    EXPECT_EQ(Log(), c.log) << c.from << " " << c.to << ": " << r.failureText;
    EXPECT_EQ(Values(r.text), Values(c.out)) << c.from << " " << c.to;
  }
}

TEST_F(EntryTest, TargetOfSl30TextIsComposedFirstUnderTheLanguageFlag) {
  const std::string in = Bytes({98, 36});
  Convert(in, 1160101, 1280103, folder.path());
  // The log needs no clearing before this first run, because the StandInEngines constructor has
  // emptied it.
  EXPECT_EQ(Log(), std::vector<std::string>{"Sl30ToKruti:" + in});  // no source converter, no compose

  // The settings are read again at the next call, so the same bytes now reach the engine composed:
  // 98, 36 arrive as the single byte 99.
  folder.Write("setkarvelo.txt", "[Language]\n1\n");
  Log().clear();
  Convert(in, 1160101, 1280103, folder.path());
  EXPECT_EQ(Log(), std::vector<std::string>{"Sl30ToKruti:" + Bytes({99})});
}

TEST_F(EntryTest, TargetOfSuchiTextIsComposedAsSuchiUnderTheLanguageFlag) {
  const std::string in = Bytes({182, 226});  // a suchi half form and its stem: one letter under the flag
  // The counterpart for the other hub: text that is already suchi goes to a suchi font, so the
  // composing follows suchi's rules and not those of sl30.
  Convert(in, 1180102, 1690104, folder.path());
  EXPECT_EQ(Log(), std::vector<std::string>{"SuchiToSwadeshpremier:" + in});

  folder.Write("setkarvelo.txt", "[Language]\n1\n");
  Log().clear();
  Convert(in, 1180102, 1690104, folder.path());
  EXPECT_EQ(Log(), std::vector<std::string>{"SuchiToSwadeshpremier:" + Bytes({156})});
}

// Route 304 with a table of the target font removed. The source engine has already produced text
// by then, and none of it may show up in the caller's buffer.
TEST_F(EntryTest, FailuresOfALaterStepFreeEverythingAndReturnMinusOne) {
  folder.Remove("swddev03.prv");
  Result r = Convert(Bytes({160}), 1280103, 1690104, folder.path());
  EXPECT_EQ(r.length, -1);
  EXPECT_EQ(r.text, "");
  EXPECT_EQ(r.title, "Error@17");
  EXPECT_EQ(Log(), std::vector<std::string>{"KrutiToSl30:" + Bytes({160})});  // the target engine never ran
}

TEST_F(EntryTest, CallsOnSeveralThreadsDoNotMeet) {
  std::vector<std::thread> threads;
  // Each thread counts in its own element, so no lock is needed, and the counts are read only
  // after every join.
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        // Lengths run from 1 to 50 and each thread has its own byte, 160 to 167, so bytes or
        // lengths from another thread's call would show up as a mismatch. The route uses the hub
        // converters alone and leaves the unlocked Log() untouched.
        std::string text(static_cast<size_t>(1 + (t * 7 + i) % 50), static_cast<char>(160 + t));
        if (Convert(text, 1160101, 1180102, folder.path()).text != text) ++wrong[static_cast<size_t>(t)];
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

}  // namespace
}  // namespace glyphrecoder

namespace glyphrecoder {
namespace {

// Arbitrary bytes through both hub converters and their passes, with identity and with empty tables: every call
// either converts (its result is a text of the length it returns) or fails with -1 and "".
TEST(Entry, ArbitraryBytesConvertOrFailCleanly) {
  TempFolder identity, empty;
  identity.WriteBlank({});
  identity.WriteIdentityHubs();
  empty.WriteBlank({"sucdev01.prv", "sucdev02.prv", "sucdev03.prv"});
  // Only the identity folder has the language flag on, so the composing passes are exercised there
  // and skipped with the empty tables.
  identity.Write("setkarvelo.txt", "[Language]\n1\n");
  KarveloSetFailureHook([](int, const char*, const char*, void*) {}, nullptr);  // many boxes: keep them quiet
  // A fixed seed repeats the same texts on every run. The product wraps at 32 bits and bits 16 to
  // 30 are used: the first draw is 21468, which makes the first text 21468 % 1100 = 568 bytes
  // long.
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int i = 0; i < 400; ++i) {
    // Lengths from 0 to 1099 fall on both sides of the 1000-byte limit. The bytes run from 1 to
    // 255, because a zero would end the text early.
    std::string text(next() % 1100, ' ');
    for (char& ch : text) ch = static_cast<char>(1 + next() % 255);
    for (const std::string* folder : {&identity.path(), &empty.path()}) {
      for (auto [from, to] : {std::pair{1160101, 1180102}, std::pair{1180102, 1160101}}) {
        Result r = Convert(text, from, to, *folder);
        if (r.length < 0) {
          EXPECT_EQ(r.text, "");
          EXPECT_FALSE(r.title.empty());
        } else {
          EXPECT_EQ(static_cast<int32_t>(r.text.size()), r.length);
        }
      }
    }
  }
  // The checks above do not abort the test, so this line is reached after a mismatch too and the
  // quiet hook does not stay on for later tests.
  KarveloSetFailureHook(nullptr, nullptr);
}

}  // namespace
}  // namespace glyphrecoder
