// The converter base: the row reader, the settings file, the pair-table loader and the commit between steps.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>

#include "conversion_failure.h"
#include "engine_fixture.h"
#include "failure.h"
#include "font_converter.h"
#include "plain_converter.h"

namespace glyphrecoder {
namespace {

using engine_test::Bytes;
using engine_test::PlainConverter;
using engine_test::TempFolder;

// One input of the row reader and what it must leave: the number of rows is also the expected
// counter, so a trailing empty row has to be listed.
struct RowCase {
  const char* name;
  std::string file;
  std::vector<std::string> rows;  // the rows read, in order
};

// A row ends at a line break, after nine bytes, or at the end of the file, and none of these
// swallows the next. So "ABCDEFGHI" with a break gives three rows: the nine bytes, an empty row
// closed by the break, and an empty row closed by the end of the file.
TEST(RowReader, ReadsLinesNineBytesAndTheRowAtTheEnd) {
  const RowCase cases[] = {
      {"three lines and a break give an empty fourth row", "ab\ncd\nef\n", {"ab", "cd", "ef", ""}},
      {"a last line without a break is the last row", "ab\ncd", {"ab", "cd"}},
      {"ten bytes are a row of nine and a row of one", "ABCDEFGHIJ\n", {"ABCDEFGHI", "J", ""}},
      {"nine bytes are followed by an empty row", "ABCDEFGHI\n", {"ABCDEFGHI", "", ""}},
      {"nine bytes at the end of the file", "ABCDEFGHI", {"ABCDEFGHI", ""}},
      {"an empty file is one empty row", "", {""}},
      {"blank lines are rows", "\n\n", {"", "", ""}},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    TokenTable table{};
    int counter = 0;
    // The counter goes in as the row to start at and comes out as the row after the last one read,
    // so from 0 it equals the number of rows.
    ReadRows(c.file, table, counter);
    ASSERT_EQ(counter, static_cast<int>(c.rows.size()));
    for (size_t r = 0; r < c.rows.size(); ++r) {
      // The row is compared as a C string, so a zero byte has to follow its text even when the row
      // holds nine bytes.
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(table[r].data())), c.rows[r]) << "row " << r;
    }
  }
}

TEST(RowReader, StopsAtRow399) {
  std::string file;
  // 450 lines are 50 more than the table has rows; the surplus must be dropped without a failure
  // and without moving the counter past 400.
  for (int i = 0; i < 450; ++i) file += "r" + std::to_string(i) + "\n";
  TokenTable table{};
  int counter = 0;
  ReadRows(file, table, counter);
  EXPECT_EQ(counter, 400);
  EXPECT_STREQ(reinterpret_cast<const char*>(table[399].data()), "r399");

  TokenTable suchi{};
  // Starting at 123 leaves 400 - 123 = 277 rows, so the last line that fits is r276, in row 399.
  int suchiCounter = kSuchiFirstRow;
  ReadRows(file, suchi, suchiCounter);
  EXPECT_EQ(suchiCounter, 400);  // 277 rows from row 123
  EXPECT_STREQ(reinterpret_cast<const char*>(suchi[123].data()), "r0");
  EXPECT_STREQ(reinterpret_cast<const char*>(suchi[399].data()), "r276");
  // The row just before the start must stay untouched.
  EXPECT_EQ(suchi[122][0], 0);
}

// The value is the number on the line after a heading that matches byte for byte; blanks before it
// and letters after it are ignored, and a line without digits gives 0. Each later heading replaces
// the value, even when no number follows it.
TEST(Settings, ReadsTheLanguageValue) {
  const std::pair<std::string, int> cases[] = {
      {"[Language]\n1\n", 1},
      {"[Language]\n  -2x\n", -2},
      {"[Language]\n1\n[Language]", 0},  // the last one wins, and at the end of the file it has no value
      {"[Language]\n1\n[Language]\n", 0},
      {std::string(49, 'x') + "[Language]\n5\n", 5},  // the second 49-byte piece of a line is a line
      {"[Language] \n1\n", 0},
      {"[language]\n1\n", 0},
      {"other\n[Language]\nno digits\n", 0},
      {"[Language]\n3\n[Language]\n4\n", 4},
      {"", 0},
  };
  for (const auto& [file, value] : cases) {
    EXPECT_EQ(ReadLanguageValue(file), value) << file;
  }
}

// Each converter here stands for a call of its own, which looks at the folder when it starts.
TEST(Settings, ConverterReadsTheFileOrFails) {
  TempFolder folder;
  // The line breaks are CR LF here: the CR must be gone before the heading is compared, since a
  // heading with even one extra byte, such as a trailing blank, is not recognised.
  folder.Write("setkarvelo.txt", "[Language]\r\n1\r\n");
  const DataFolder first(folder.path());
  PlainConverter marathi("text", first);
  EXPECT_EQ(marathi.LanguageFlag, 1);
  EXPECT_TRUE(marathi.HasLanguageFlag());

  folder.Write("setkarvelo.txt", "nothing\n");
  const DataFolder second(folder.path());
  PlainConverter plain("text", second);
  EXPECT_FALSE(plain.HasLanguageFlag());

  folder.Remove("setkarvelo.txt");
  // Clearing first makes sure that the failure checked at the end was recorded by this converter
  // and is not left from an earlier test.
  karvelo::clearLastFailure();
  try {
    const DataFolder third(folder.path());
    PlainConverter missing("text", third);
    FAIL() << "a converter without the settings file";
  } catch (const ConversionFailure& f) {
    EXPECT_EQ(f.title, "Error@0");
    EXPECT_EQ(f.text, "File not found!");
  }
  // The failure is reported twice, as the exception and as the stored last failure, and both must
  // carry the same title.
  ASSERT_TRUE(karvelo::lastFailure().has_value());
  EXPECT_EQ(karvelo::lastFailure()->title, "Error@0");
}

TEST(Settings, InstalledFileSelectsTheMarathiVariants) {
  const DataFolder folder(KARVELO_APP_DIR "/ConvDll");
  PlainConverter installed("text", folder);
  EXPECT_EQ(installed.LanguageFlag, 1);
}

TEST(DataFolder, ResolvesNamesWithoutRegardToCase) {
  TempFolder folder;
  folder.Write("SETKARVELO.TXT", "[Language]\n7\n");
  folder.Write("sdiscii.prv", "x");
  DataFolder data(folder.path());
  EXPECT_EQ(data.ReadText("setkarvelo.txt"), std::optional<std::string>("[Language]\n7\n"));
  EXPECT_EQ(data.ReadText("Sdiscii.prv"), std::optional<std::string>("x"));
  EXPECT_FALSE(data.ReadText("missing.prv").has_value());
  EXPECT_FALSE(data.ReadText("../x").has_value());
  // Only a CR directly before an LF is dropped; the lone CR between b and c stays.
  EXPECT_EQ(TextModeBytes("a\r\nb\rc\r\n"), "a\nb\rc\n");
}

// The settings file is written empty because a converter cannot be constructed without one; its
// language value is then 0. The folder member must stay declared before the data member, which is
// initialised from its path.
class LoaderTest : public ::testing::Test {
 protected:
  LoaderTest() { folder.Write("setkarvelo.txt", ""); }
  TempFolder folder;
  DataFolder data{folder.path()};
};

// A source row gives its first byte as a lead byte unless the target row of the same number is
// "/". Here rows 0 and 1 are "/" and row 2 is "x", so 'A' is passed over and 'B' takes slot 0.
TEST_F(LoaderTest, LeadBytesSkipSlashRowsAndTakeTheRowAfterTheCounter) {
  folder.Write("krudev01.prv", "\nA\nB");
  folder.Write("krudev02.prv", "/\n/\nx");
  PlainConverter c("", data);
  c.LoadPairTables("kruti", "sl30");
  EXPECT_EQ(c.SourceRows, 3);
  EXPECT_EQ(c.TargetRows, 3);
  EXPECT_EQ(c.IsLeadByte('B'), 1);
  EXPECT_EQ(c.IsLeadByte('A'), 0);
  EXPECT_EQ(c.LeadBytes()[0], 'B');
  EXPECT_EQ(c.LeadBytes()[1], 0);  // row 3, after the last row read, has no "/"
}

TEST_F(LoaderTest, SuchiStyleStartsAtRow123) {
  folder.Write("akrdev01.prv", "a\nb\nc\n");
  folder.Write("akrdev02.prv", "/\nX\n/\n");
  PlainConverter c("", data);
  c.LoadPairTables("akruti", "suchi");
  // Three lines and the empty row after the last break fill rows 123 to 126, so the counter stops
  // at 127.
  EXPECT_EQ(c.SuchiSourceRows, 127);
  EXPECT_EQ(c.SuchiTargetRows, 127);
  EXPECT_EQ(c.SourceRow(123), "a");
  EXPECT_EQ(c.TargetRow(124), "X");
  EXPECT_EQ(c.SourceRow(0), "");
  EXPECT_EQ(c.IsLeadByte('b'), 1);
  EXPECT_EQ(c.IsLeadByte('a'), 0);
  EXPECT_EQ(c.IsLeadByte('c'), 0);
}

// The target name alone does not decide the first row: this pair also leads to suchi, yet fills
// from row 0 and still counts in the suchi counter. Only one file is written, as the pair loads
// without a second table.
TEST_F(LoaderTest, RowZeroSuchiPairsStartAtRowZero) {
  folder.Write("swddev05.prv", "a\nb");
  PlainConverter c("", data);
  c.LoadPairTables("swadeshpremierdevoe", "suchi");
  EXPECT_EQ(c.SuchiSourceRows, 2);
  EXPECT_EQ(c.SourceRow(0), "a");
}

// Pair names are compared with regard to case, unlike file names, so "Kruti" is as unknown as a
// pair that does not exist. An unknown pair is no failure: rows, lead bytes and counters all stay
// as the earlier load left them.
TEST_F(LoaderTest, UnknownPairChangesNothing) {
  folder.Write("krudev01.prv", "p\nq\n");
  folder.Write("krudev02.prv", "/\nz\n");
  PlainConverter c("", data);
  c.LoadPairTables("kruti", "sl30");
  // These are copies, so that the later comparison is against the state before the unknown pairs
  // were asked for.
  const TokenTable source = c.SourceTokens(), target = c.TargetTokens();
  const auto lead = c.LeadBytes();
  c.LoadPairTables("kruti", "suchi");
  c.LoadPairTables("Kruti", "sl30");
  EXPECT_EQ(c.SourceTokens(), source);
  EXPECT_EQ(c.TargetTokens(), target);
  EXPECT_EQ(c.LeadBytes(), lead);
  EXPECT_EQ(c.SourceRows, 3);
  EXPECT_EQ(c.TargetRows, 3);
}

// Loading writes over rows but clears none. Five rows are followed by a table of two, so rows 0
// and 1 change and row 2 still reads "3" although the counter says 2. The counter therefore does
// not bound the rows that hold text.
TEST_F(LoaderTest, LoadsOverlayEarlierRows) {
  folder.Write("krudev01.prv", "1\n2\n3\n4\n5");
  folder.Write("krudev02.prv", "/");
  folder.Write("sucdev03.prv", "x\ny");
  PlainConverter c("", data);
  c.LoadPairTables("kruti", "sl30");
  c.CommitOutput();
  c.LoadPairTables("sl30", "suchi");
  EXPECT_EQ(c.SourceRow(0), "x");
  EXPECT_EQ(c.SourceRow(1), "y");
  EXPECT_EQ(c.SourceRow(2), "3");  // kept from the earlier load, across the commit
  EXPECT_EQ(c.SourceRows, 2);
}

TEST_F(LoaderTest, MissingFilesFailWithTheirTitlesFirstFileFirst) {
  const struct {
    const char* present;  // the one file of the pair that exists, or null
    // The title names the table that failed: Error@3 for the source file, Error@4 for the target
    // file. With both gone the source title wins, because that file is opened first.
    const char* title;
  } cases[] = {{nullptr, "Error@3"}, {"krudev01.prv", "Error@4"}, {"krudev02.prv", "Error@3"}};
  for (const auto& c : cases) {
    folder.Remove("krudev01.prv");
    folder.Remove("krudev02.prv");
    if (c.present) folder.Write(c.present, "\n");
    const DataFolder call(folder.path());
    PlainConverter conv("", call);
    try {
      conv.LoadPairTables("kruti", "sl30");
      FAIL() << "no failure";
    } catch (const ConversionFailure& f) {
      EXPECT_EQ(f.title, c.title);
      EXPECT_EQ(f.text, "File not found!");
    }
  }
}

// No target row is "/", so all 150 rows offer a lead byte, but there is room for 100. The source
// bytes run from 33 to 122 and then repeat, so slot 99 holds 33 + 9 = 42, the same byte as slot 9:
// duplicates take slots of their own.
TEST_F(LoaderTest, MoreThanHundredLeadBytesKeepTheFirstHundred) {
  std::string source, target;
  for (int i = 0; i < 150; ++i) {
    source += static_cast<char>(33 + (i % 90));
    source += "\n";
    target += "t\n";
  }
  folder.Write("krudev01.prv", source);
  folder.Write("krudev02.prv", target);
  PlainConverter c("", data);
  c.LoadPairTables("kruti", "sl30");
  EXPECT_EQ(c.LeadBytes()[99], 33 + 99 % 90);
}

// A commit ends one step and prepares the next: the output moves to the input, and both buffers,
// the lead bytes and the counters are reset. The suchi counter goes back to 123, its first row,
// and not to 0. The text of 1500 bytes shows that the commit itself applies no length limit.
TEST_F(LoaderTest, CommitMakesTheOutputTheInput) {
  PlainConverter c("ab", data);
  c.OutputBuffer.assign(std::string(1500, 'x'));
  c.WorkBuffer.assign("w");
  c.SetLeadByte(0, 'q');
  c.SourceRows = 9;
  c.SuchiSourceRows = 300;
  c.CommitOutput();
  EXPECT_EQ(c.InputText, std::string(1500, 'x'));
  EXPECT_TRUE(c.OutputBuffer.empty());
  EXPECT_TRUE(c.WorkBuffer.empty());
  EXPECT_EQ(c.LeadBytes()[0], 0);
  EXPECT_EQ(c.SourceRows, 0);
  EXPECT_EQ(c.SuchiSourceRows, 123);
}

TEST_F(LoaderTest, ComposedInputBecomesTheInputAndLeavesNoScratch) {
  PlainConverter c("", data);
  // The flag is set by hand, since the empty settings file of the fixture leaves it at 0.
  c.LanguageFlag = 1;
  c.ComposeSl30Input(Bytes({98, 72}));
  // Composing can lengthen a text as well as shorten it: two bytes become three here, while the
  // suchi call below makes one byte of two.
  EXPECT_EQ(c.InputText, Bytes({99, 72, 36}));
  EXPECT_TRUE(c.WorkBuffer.empty());  // a post-pass of the next engine starts from an empty scratch buffer
  c.ComposeSuchiInput(Bytes({182, 226}));
  EXPECT_EQ(c.InputText, Bytes({156}));
  EXPECT_TRUE(c.WorkBuffer.empty());
}

TEST_F(LoaderTest, RowsOutsideTheTableReadEmpty) {
  PlainConverter c("", data);
  EXPECT_EQ(c.SourceRow(400), "");
  EXPECT_EQ(c.SourceRow(-1), "");
  // The arguments are the byte, the first row and the last row. An empty row counts as starting
  // with 0, so searching for 0 finds row 0, and -1 means that no row in the range matches.
  EXPECT_EQ(c.FindSourceRow(0, 0, 5000), 0);  // empty rows begin with 0; the search stops at 399
  EXPECT_EQ(c.FindSourceRow('z', 0, 5000), -1);
}

// The limit is inclusive: 1000 bytes pass and 1001 fail. The title comes from the caller, which is
// how a failure tells the step it happened in, while the text is fixed.
TEST_F(LoaderTest, OverflowCheckPassesAtOneThousandBytes) {
  PlainConverter c("", data);
  c.OutputBuffer.assign(std::string(1000, 'a'));
  EXPECT_NO_THROW(c.CheckOverflow("Error@X"));
  c.OutputBuffer.push_back('a');
  try {
    c.CheckOverflow("Error@X");
    FAIL();
  } catch (const ConversionFailure& f) {
    EXPECT_EQ(f.title, "Error@X");
    EXPECT_EQ(f.text, "Array out of bound!");
  }
}

}  // namespace
}  // namespace glyphrecoder

namespace glyphrecoder {
namespace {

// A converter that can be started again on a new text, as a converter kept from an earlier call is.
class RestartableConverter : public PlainConverter {
 public:
  using PlainConverter::PlainConverter;
  // Passes on to the base's Start, after which the converter holds none of its earlier rows; the
  // lookup and stamp tests use this to check that nothing kept for those rows survives.
  void Restart(std::string_view text, const DataFolder& folder) { Start(text, folder); }
};

// Converters that make the same loads read the same rows, made once; a row set by hand in one of them is its own.
TEST_F(LoaderTest, ARowSetByHandChangesNoOtherConverter) {
  folder.Write("krudev01.prv", "1\n2\n3");
  folder.Write("krudev02.prv", "/\nx");
  folder.Write("sucdev03.prv", "p\nq");
  PlainConverter a("", data), b("", data);
  a.LoadPairTables("kruti", "sl30");
  b.LoadPairTables("kruti", "sl30");
  // Both converters have made the same load and may share its rows, so a write has to go to a copy
  // that belongs to b alone; otherwise a would read "Z" as well.
  b.SetSourceRow(0, "Z");
  b.SetTargetRow(1, "W");
  EXPECT_EQ(a.SourceRow(0), "1");
  EXPECT_EQ(a.TargetRow(1), "x");
  // The reverse lookup must be separated along with the rows: 'Z' is found through b and not
  // through a.
  EXPECT_EQ(a.FindSourceRow('Z', 0, 399), -1);
  EXPECT_EQ(b.SourceRow(0), "Z");
  EXPECT_EQ(b.SourceRow(1), "2");
  EXPECT_EQ(b.FindSourceRow('Z', 0, 399), 0);

  // Later loads go over the hand-set rows; the others keep theirs.
  b.CommitOutput();
  b.LoadPairTables("sl30", "suchi");
  EXPECT_EQ(b.SourceRow(0), "p");
  EXPECT_EQ(b.SourceRow(2), "3");
  // The second load has no target table, so the target row set by hand survives it, while source
  // rows 0 and 1 are replaced.
  EXPECT_EQ(b.TargetRow(1), "W");
  PlainConverter c("", data);
  // A converter made after b's changes must still get the rows of the files, which shows that the
  // writes did not reach the kept tables.
  c.LoadPairTables("kruti", "sl30");
  EXPECT_EQ(c.SourceTokens(), a.SourceTokens());
  EXPECT_EQ(c.TargetTokens(), a.TargetTokens());
}

// The reverse lookup as the engines' rule states it: the first row from `first` to `last` whose first byte is b.
int ScanRows(const FontConverter& c, uint8_t b, int first, int last) {
  for (int r = std::max(first, 0); r <= std::min(last, kTableRows - 1); ++r) {
    const std::string_view row = c.SourceRow(r);
    // An empty row is taken to start with 0. The cast to unsigned is needed for bytes above 127,
    // which would compare as negative where char is signed.
    if (static_cast<uint8_t>(row.empty() ? 0 : row[0]) == b) return r;
  }
  return -1;
}

// The limits lie around row 123, where suchi rows begin, and around both ends of the table; some
// ranges are empty or reach outside it, and must give what the clamped scan gives. The assertion
// leaves only this helper, so the calling test goes on to its next state.
void ExpectLookupsAsTheScan(const FontConverter& c, const char* when) {
  for (int first : {0, 1, 122, 123, 124, 300, 399, 400}) {
    for (int last : {-1, 0, 5, 122, 123, 250, 399, 1000}) {
      for (int b = 0; b < 256; ++b) {
        ASSERT_EQ(c.FindSourceRow(static_cast<uint8_t>(b), first, last), ScanRows(c, static_cast<uint8_t>(b), first, last))
            << when << ": byte " << b << " rows " << first << ".." << last;
      }
    }
  }
}

TEST_F(LoaderTest, ReverseLookupsAnswerAsTheScanThroughEveryChange) {
  RestartableConverter c("", data);
  ExpectLookupsAsTheScan(c, "no rows");
  // The seed is fixed, so every run makes the same rows.
  uint32_t x = 12345;
  for (int r = 0; r < 260; ++r) {
    x = x * 1664525u + 1013904223u;
    const int kind = static_cast<int>(x >> 28);
    if (kind < 3) continue;  // an empty row
    // Kinds 3 to 8 draw from the eight letters A to H, which makes many rows share a first byte
    // and so tests that the lowest row wins. The other kinds draw from 1 to 255, never 0, which is
    // left to the empty rows.
    c.SetSourceRow(r, std::string(1, static_cast<char>(kind < 9 ? 'A' + (x >> 20) % 8 : 1 + (x >> 16) % 255)) + "x");
  }
  ExpectLookupsAsTheScan(c, "rows set");
  // Lookups have already been answered by now, so these writes, one of them emptying a row, must
  // also renew whatever was kept to answer them.
  c.SetSourceRow(7, "Zy");
  c.SetSourceRow(200, "");
  ExpectLookupsAsTheScan(c, "rows changed");

  // The letter a stands in the first and the fifth line, rows 123 and 127, so a search from 123
  // must give 123 and one from 124 must give 127.
  folder.Write("ismdev16.prv", "a\nb\n\nc\na\n");
  c.LoadPairTables("dvbw", "suchi");  // suchi style: rows from 123 on, over the rows set before
  ExpectLookupsAsTheScan(c, "a table loaded over them");

  c.Restart("text", data);  // a kept converter starting a new call has no rows
  ExpectLookupsAsTheScan(c, "started again");
  c.LoadPairTables("dvbw", "suchi");
  ExpectLookupsAsTheScan(c, "a table loaded after the start");
  c.CommitOutput();
  ExpectLookupsAsTheScan(c, "after a commit");
}

// A pass keeps what it makes of a row index by the index's stamp: equal stamps must mean equal indexes, on any
// converter, through loads, rows set by hand, restarts and commits; the same loads give the same stamp again.
TEST_F(LoaderTest, AnIndexStampNamesOneIndexThroughEveryChange) {
  // Holds the first index seen under each stamp, across both converters, for later sightings to be
  // compared with.
  std::map<uint64_t, std::array<int16_t, 256>> seen;
  auto record = [&](const FontConverter& c, int first, const char* when) {
    const uint64_t stamp = c.SourceRowIndexStamp(first);
    const std::array<int16_t, 256>& index = c.SourceRowIndex(first);
    // The insertion does nothing when the stamp is already known, and then the stored index must
    // equal the new one. Two stamps for equal indexes are allowed; one stamp for two different
    // indexes is not.
    auto [at, added] = seen.emplace(stamp, index);
    EXPECT_TRUE(added || at->second == index) << when << ": stamp " << stamp << " names two indexes";
    return stamp;
  };
  folder.Write("krudev01.prv", "1\n2\n3\n1\n");
  folder.Write("krudev02.prv", "/\nx");
  folder.Write("sucdev03.prv", "p\nq");
  RestartableConverter a("", data), b("", data);
  a.LoadPairTables("kruti", "sl30");
  b.LoadPairTables("kruti", "sl30");
  const uint64_t loaded = record(a, 0, "loaded");
  EXPECT_EQ(record(b, 0, "the same loads"), loaded);
  // The stamp covers the first row of the search as well as the rows, because an index from 123
  // leaves out whatever stands before it.
  EXPECT_NE(record(a, 123, "another first row"), loaded);

  b.SetSourceRow(0, "Z");
  const uint64_t byHand = record(b, 0, "a row set by hand");
  EXPECT_NE(byHand, loaded);
  b.SetSourceRow(1, "Y");
  // Each write by hand needs a new stamp of its own; one shared mark for "changed by hand" would
  // let a pass reuse what it made before the second write.
  EXPECT_NE(record(b, 0, "another row set by hand"), byHand);
  EXPECT_EQ(record(a, 0, "the other converter"), loaded);

  b.Restart("text", data);
  record(b, 0, "started again");
  b.LoadPairTables("kruti", "sl30");
  // The rows set by hand are gone after the restart, so the same load leads back to the first
  // stamp, and work kept under it can be used again.
  EXPECT_EQ(record(b, 0, "the same loads after a start"), loaded);
  b.CommitOutput();
  b.LoadPairTables("sl30", "suchi");
  EXPECT_NE(record(b, 0, "a load over them"), loaded);
  folder.Write("ismdev16.prv", "a\nb\n\nc\na\n");
  b.LoadPairTables("dvbw", "suchi");
  record(b, 0, "a table loaded over them");
  record(b, 123, "a table loaded over them, from 123");
}

}  // namespace
}  // namespace glyphrecoder
