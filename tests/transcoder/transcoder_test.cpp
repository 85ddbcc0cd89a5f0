// The format converter with the stand-in engine, which marks every call: "{S>D:T}" for the text T from code S to
// code D, and refuses a text holding "FAIL". The descriptors, the format queries, the text and RTF roads, the
// dispatch by format with the office and publication hooks.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include <QCoreApplication>

#include "fakes.h"
#include "fixture.h"
#include "runner.h"
#include "transcoder_internal.h"
#include "txtprogress.h"

namespace {

using namespace transcoder_test;
using karvelo::CFileInfo;
using karvelo::ConvertResult;

// The two code numbers that most conversions below run between. mark() and several expected
// strings spell the same digits out, so a change here has to be made in those literals too.
constexpr int32_t kSl30 = 1160101, kSuchi = 1180102;

std::string mark(const std::string& t) { return "{1160101>1180102:" + t + "}"; }

// The line that closes the heading in text output, leading blank included. Some tests search for
// it to find where the body starts.
const std::string kRule = " ----------------------------------------------------";

// Fixture for the tests that run whole conversions: it adds the recording engine to the shared
// set-up, so a test can check what reached the engine as well as what was written.
class Roads : public TranscoderTest {
 protected:
  // The engine's record is cleared before the rest is set up, so calls() and text(i) count from
  // zero in each test. Tests that convert in a loop and look at the record reset it again
  // themselves.
  void SetUp() override {
    engine.reset();
    setUpWith(fakes::Engine::path(), false);
  }
  // Copies the recorded texts in call order. That order is what lets a test join them and compare
  // the result with the output body.
  std::vector<std::string> engineTexts() const {
    std::vector<std::string> t;
    for (int i = 0; i < engine.calls(); ++i) t.push_back(engine.text(i));
    return t;
  }
  fakes::Engine engine;
};

// ---- The descriptor and its path routines ------------------------------------------------------------------------

TEST(FileDescriptor, DerivesFolderDatabaseAndTableByConnectString) {
  // One row gives a connect string and a file name, then the four values expected from them. The
  // same file gives different tables by connect string: people.txt becomes "people#txt" under
  // "Text;" but stays "people.txt" under "TXT;".
  struct Case {
    const char* connect;
    const char* file;
    const char* path;
    const char* nameOnly;
    const char* database;
    const char* table;  // "=" keeps the earlier value
  } cases[] = {
      {"Excel 8.0;", "C:\\data\\book.xls", "C:\\data", "book.xls", "C:\\data\\book.xls", "="},
      {"FoxPro 2.6;", "C:\\book.dbf", "C:", "book.dbf", "C:\\", "book"},
      {"HTML Export;", "C:\\web\\report.htm", "C:\\web", "report.htm", "C:\\web", "report.htm"},
      {"HTML Import;", "C:\\web\\report.htm", "C:\\web", "report.htm", "C:\\web\\report.htm", "report"},
      {"Text;", "D:\\in\\people.txt", "D:\\in", "people.txt", "D:\\in", "people#txt"},
      {"TXT;", "D:\\in\\people.txt", "D:\\in", "people.txt", "D:\\in", "people.txt"},
      // The same on POSIX paths; a file in the root keeps the root as its folder.
      {"Excel 8.0;", "/data/book.xls", "/data", "book.xls", "/data/book.xls", "="},
      {"FoxPro 2.6;", "/book.dbf", "/", "book.dbf", "/", "book"},
      {"Text;", "/in/people.txt", "/in", "people.txt", "/in", "people#txt"},
      {"", "/home/u/db/sales.mdb", "/home/u/db", "sales.mdb", "/home/u/db/sales.mdb", "="},
      // Forward slashes split as backslashes do.
      {"Excel 8.0;", "C:/data/book.xls", "C:/data", "book.xls", "C:/data/book.xls", "="},
  };
  // The order of the setters matters. The connect string has to be in place when the file name is
  // set, because the folder, database and table are derived at that moment. The table name is set
  // first so that a row with "=" can show it was left alone.
  for (const Case& k : cases) {
    CFileInfo f;
    f.setTableName("earlier");
    f.setConnectStr(k.connect);
    f.setFileName(k.file);
    const std::string where = std::string(k.connect) + " " + k.file;
    EXPECT_EQ(f.FilePath(), k.path) << where;
    EXPECT_EQ(f.FileNameOnly(), k.nameOnly) << where;
    EXPECT_EQ(f.FileDatabase(), k.database) << where;
    EXPECT_EQ(f.TableName(), std::string(k.table) == "=" ? "earlier" : k.table) << where;
  }
}

// Shows that the derivation belongs to setFileName: changing the connect string from "TXT;" to
// "Text;" afterwards does not turn "book.txt" into "book#txt".
TEST(FileDescriptor, BareNameTakesTheCurrentFolderAndLaterConnectChangesNothing) {
  CFileInfo f;
  f.setConnectStr("TXT;");
  f.setFileName("book.txt");
  EXPECT_EQ(f.FilePath(), std::filesystem::current_path().string());
  f.setConnectStr("Text;");
  EXPECT_EQ(f.TableName(), "book.txt");
  // A path that ends in a separator has no file name, so the answer is empty and not the last
  // folder.
  EXPECT_EQ(karvelo::GetFileName("C:\\data\\"), "");
  // A dot in a folder name does not count as the start of an extension.
  EXPECT_EQ(karvelo::GetExtension("C:\\x.y\\name"), "");
  // The last dot decides: "a.b.txt" has the extension "txt", and stripping it leaves "a.b".
  // StripExtension also drops the blanks around the name.
  EXPECT_EQ(karvelo::GetExtension("a.b.txt"), "txt");
  EXPECT_EQ(karvelo::StripExtension("  a.b.txt "), "a.b");
}

// "MDB" is passed to setFormatType in every row, yet the type read back depends on the connect
// string: "RTF;" gives "TXT" and "DOC;" gives "DBF". The options count as well, since the Excel
// string with HDR=NO gives "DBF" and the one with HDR=YES and IMEX=0 gives "MDB".
TEST(FileDescriptor, FormatTypeCodeAndFont) {
  struct {
    const char* connect;
    const char* type;
  } cases[] = {{"Excel 8.0; HDR=NO;", "DBF"}, {"", "MDB"}, {"RTF;", "TXT"}, {"DOC;", "DBF"},
               {"Excel 8.0; HDR=YES; IMEX=0;", "MDB"}, {"Lotus WK4;", "MDB"}, {"Text;", "DBF"}};
  for (const auto& k : cases) {
    CFileInfo f;
    f.setConnectStr(k.connect);
    f.setFormatType("MDB");
    EXPECT_EQ(f.FormatType(), k.type) << k.connect;
  }
  CFileInfo f;
  // Written as try and catch, not EXPECT_THROW, because the error number has to be checked too:
  // 13, the type mismatch that Convert also reports when a code was never set.
  try {
    (void)f.Code();
    ADD_FAILURE() << "a fresh descriptor has no code";
  } catch (const karvelo::RunTimeError& e) {
    EXPECT_EQ(e.number(), 13);
  }
  f.setCode(1160101);
  EXPECT_EQ(f.Code(), 1160101);
  EXPECT_EQ(f.Font()->Size, 0);
  // Two calls must hand out the same font object. A caller that keeps the pointer would otherwise
  // change a copy which the descriptor never sees.
  EXPECT_EQ(f.Font(), f.Font());
}

// A dBASE or FoxPro name given to the descriptor leaves the file as it was: bytes, header and permissions.
TEST(FileDescriptor, XbaseNameNeverWritesTheFile) {
  // mkdtemp replaces the X characters in place, so the template has to be a writable array and not
  // a pointer to a literal.
  char tmpl[] = "/tmp/transcoder-dbf-XXXXXX";
  const std::filesystem::path d = mkdtemp(tmpl);
  // This test does not use the fixture, so it points the registry variable at a file in its own
  // folder before the descriptor is used.
  setenv("KARVELO_REGISTRY", (d / "registry.ini").c_str(), 1);
  const std::filesystem::path file = d / "notes.txt";
  // Forty equal bytes, longer than the 32-byte header of an xBase file, so that a rewritten header
  // byte would show in the comparison below.
  const std::string bytes(40, 'x');
  writeFile(file, bytes);
  ::chmod(file.c_str(), 0444);
  CFileInfo f;
  f.setConnectStr("dBASE IV;");
  f.setFileName(file.string());
  EXPECT_EQ(readFile(file), bytes);
  struct stat st {};
  ::stat(file.c_str(), &st);
  // The mask removes the file type bits that st_mode also carries. The mode must still be 0444,
  // which shows that the file was not made writable and left that way.
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  EXPECT_EQ(f.TableName(), "notes");
  std::filesystem::remove_all(d);
}

// ---- Format queries ----------------------------------------------------------------------------------------------

TEST_F(Roads, FormatQueries) {
  // None of these files exists, so the answer comes from the name alone. Case is ignored
  // ("book.XLS"), and a dot in a folder name is no extension. The empty string is the answer for
  // an Access file as well as for an unknown or missing extension, so a caller cannot tell these
  // apart by it.
  struct {
    const char* name;
    const char* connect;
  } cases[] = {{"book.XLS", "Excel 8.0;"}, {"a.wk4", "Lotus WK4;"}, {"a.WKS", "Lotus WK1;"}, {"letter.docx", "DOC;"},
               {"pub.p65", ""},            {"C:\\dir.txt\\file", ""}, {"noext", ""},          {"x.aci", "TXT;"},
               {"t.rtf", "RTF;"},          {"d.dbf", "FoxPro 2.6;"}, {"s.xlsx", "Excel 8.0;"}, {"m.mdb", ""}};
  for (const auto& k : cases) EXPECT_EQ(conv->GetConnectStr(k.name), k.connect) << k.name;

  conv->IsCancelTableName = "True";
  EXPECT_TRUE(conv->MakeCancelTrue());
  // The comparison is exact: "True" counts, while "true" and the empty string do not.
  for (const char* v : {"true", ""}) {
    conv->IsCancelTableName = v;
    EXPECT_FALSE(conv->MakeCancelTrue());
  }
  // A name of this kind is a capital F followed by a number. The letter alone, a small f and a
  // letter after the F are all turned down.
  EXPECT_TRUE(conv->CheckForFNumeric("F7"));
  EXPECT_TRUE(conv->CheckForFNumeric("F12"));
  for (const char* n : {"F", "f7", "FX", ""}) EXPECT_FALSE(conv->CheckForFNumeric(n)) << n;

  // rfind with position 0 can match only at the very start, so this asks whether the filter string
  // begins with the given text.
  EXPECT_EQ(conv->FilterString().rfind("All Supported File Format |*.mdb;*.dbf;*.xls;*.wk*;*.txt;*.rtf;*.aci|", 0), 0u);
  EXPECT_NE(conv->FilterString().find("|Execl files (*.xls)|*.xls|"), std::string::npos);

  const std::filesystem::path temp = conv->TempFileName();
  EXPECT_EQ(temp.filename(), "~D903F.tmp");
  // A doubled separator would mean that the folder and the name were joined without looking at a
  // slash already there.
  EXPECT_EQ(temp.string().find("//"), std::string::npos);
  struct stat st {};
  // The folder has to exist for the mode check to mean anything, so a failed stat ends the test
  // here.
  ASSERT_EQ(::stat(temp.parent_path().c_str(), &st), 0);
  // Mode 0700 keeps the temporary folder to its owner.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The function only gives out a name; creating the file is left to the caller.
  EXPECT_FALSE(std::filesystem::exists(temp));
}

TEST_F(Roads, IsValidFormatDecidesOpenOptionsPerFile) {
  const auto missing = dir / "none.txt", text = dir / "a.txt", locked = dir / "b.txt";
  // A missing file is turned down whatever format is asked for; the last line of this test checks
  // the same for a delimited text table.
  EXPECT_FALSE(conv->IsValidFormat(missing.string(), "TXT;"));
  writeFile(text, "x");
  writeFile(locked, "y");
  ::chmod(locked.c_str(), 0444);
  // The file holds a single "x" and still passes as each of these document formats, so for them
  // the check does not read the content.
  for (const char* c : {"TXT;", "RTF;", "DOC;", "XLS;", "P65;"}) EXPECT_TRUE(conv->IsValidFormat(text.string(), c));
  if (::access(locked.c_str(), W_OK) != 0) {  // not when the tests run as root
    EXPECT_TRUE(conv->IsValidFormat(locked.string(), "TXT;"));
    // A file that cannot be written is still valid, but it has to be opened read-only and
    // exclusive. The answer travels through these two module flags and not through the return
    // value.
    EXPECT_TRUE(module->dbReadOnly);
    EXPECT_TRUE(module->dbExclusive);
  }
  // A writable file afterwards is opened normally: the options do not stick.
  EXPECT_TRUE(conv->IsValidFormat(text.string(), "TXT;"));
  EXPECT_FALSE(module->dbReadOnly);
  EXPECT_FALSE(module->dbExclusive);
  // A dBASE table is opened by its folder, which the table layer reads; a text file is no Access database.
  EXPECT_TRUE(conv->IsValidFormat(text.string(), "FoxPro 2.6;"));
  EXPECT_FALSE(conv->IsValidFormat(text.string(), ""));
  // So is a delimited text table (the file itself is no folder the text driver could open).
  const auto csv = dir / "people.csv";
  // For a delimited table the path names the file while the driver works on a folder, so this
  // needs a real table with a heading row and one record.
  writeFile(csv, "Name,Town\r\nAsha,Pune\r\n");
  EXPECT_TRUE(conv->IsValidFormat(csv.string(), "Text;"));
  EXPECT_FALSE(conv->IsValidFormat((dir / "none.csv").string(), "Text;"));
}

// ---- Cleaning and cutting of pieces --------------------------------------------------------------------------------

TEST(TextPieces, Cleaning) {
  // The rules the rows pin down: 0x1E is dropped wherever it stands; 0x1F and 0xEF are dropped
  // together with the next byte, but only for certain next bytes. So "\xef\x30q" leaves "q", while
  // "\xef\x7a" stays whole, and either lead byte at the very end is kept. Line ends pass
  // unchanged. The literal "a\x1e" "b" is written in two parts because b is a hex digit and would
  // be read into the escape.
  struct {
    std::string in, out;
  } cases[] = {
      {"A\r\nB", "A\r\nB"},        {"A\nB", "A\nB"},        {"A\rB", "A\rB"},
      {"A\n\nB", "A\n\nB"},        {"AB\r", "AB\r"},        {"\x1f\x35\x1e", ""},
      {"\x1f\x35x", "x"},          {"\x1fx", "\x1fx"},      {"a\x1f\x2d", "a"},
      {"\xef\x42", ""},            {"\xef\x7a", "\xef\x7a"}, {"\xef\x30q", "q"},
      {"a\x1e" "b", "ab"},         {"\x1f", "\x1f"},        {"\xef", "\xef"},
  };
  for (const auto& k : cases) EXPECT_EQ(karvelo::CleanPiece(k.in), k.out) << k.in;
}

TEST_F(Roads, PiecesAreEightyBytesExtendedToTheFirstBlank) {
  struct Case {
    std::string text;
    std::vector<size_t> pieces;
  };
  std::string noBlank(200, 'a');
  std::string blankAt85(200, 'a');
  // Index 84 is the 85th byte. The piece takes its 80 bytes, reads on to this blank and includes
  // it, which gives 85 and leaves 115 of the 200.
  blankAt85[84] = ' ';
  std::string tabAt140(200, 'a');
  // A tab ends a piece as a blank does: index 139 gives a first piece of 140 bytes and a second of
  // 60.
  tabAt140[139] = '\t';
  const Case cases[] = {{std::string(80, 'a'), {80}},
                        {std::string(60, 'b'), {60}},
                        {noBlank, {200}},
                        {blankAt85, {85, 115}},
                        {tabAt140, {140, 60}}};
  for (const Case& k : cases) {
    // Both records are cleared on each turn, because the piece counts and the progress list are
    // compared as whole lists.
    engine.reset();
    notified.clear();
    writeFile(dir / "in.txt", k.text);
    sides("TXT;", dir / "in.txt", kSl30, "TXT;", dir / "out.txt", kSuchi);
    ASSERT_EQ(conv->Convert(), ConvertResult(true));
    const auto texts = engineTexts();
    ASSERT_EQ(texts.size(), k.pieces.size()) << k.text.size();
    // Progress is reported once as 0 before the first piece, then as the running total after each.
    // With the blank at byte 85 the list is 0, 85, 200.
    std::vector<int64_t> counts{0};
    int64_t sum = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(texts[i].size(), k.pieces[i]);
      // The assignment inside the call both advances the total and hands over its new value.
      counts.push_back(sum += static_cast<int64_t>(k.pieces[i]));
    }
    EXPECT_EQ(notified, counts);
    // The upper end of the progress is the size of the input in bytes, the same unit as the
    // running total, so the last notice reaches it exactly.
    EXPECT_EQ(conv->Max(), static_cast<int64_t>(k.text.size()));
    EXPECT_EQ(conv->TypeOfRecord(), "Byte");
  }
  // A run far longer than any word is cut all the same, so that a piece stays small.
  notified.clear();
  // The sides set on the last turn of the loop still hold, so replacing the input is enough. The
  // expected list has just one cut between 0 and 2000: the rest after kLongestWord goes out as a
  // single piece. A much smaller limit would add entries here.
  writeFile(dir / "in.txt", std::string(2000, 'a'));
  ASSERT_EQ(conv->Convert(), ConvertResult(true));
  EXPECT_EQ(notified, (std::vector<int64_t>{0, int64_t{karvelo::detail::kLongestWord}, 2000}));
}

// ---- The text road -----------------------------------------------------------------------------------------------

TEST_F(Roads, TextToTextWritesTheHeadingAndTheConvertedPieces) {
  // The selected code name is what the heading ends with, here "X".
  setting("Software\\Karvelo\\Output", "CodeSelected", "X");
  const std::string text = "ka kha\r\nga (((Hello))) gha";
  writeFile(dir / "in.txt", text);
  sides("TXT;", dir / "in.txt", kSl30, "TXT;", dir / "out.txt", kSuchi);
  ASSERT_EQ(conv->Convert(), ConvertResult(true));
  // The line ends after the name and after the rule are compared byte for byte, six bytes in each
  // place. The road from RTF to text writes a plain pair of CR LF instead, so the two headings
  // cannot share one constant.
  const std::string heading = std::string(karvelo::kHeadingA) + "X\r\n\n\r\r\n" + kRule + "\r\n\n\r\r\n";
  // The English run goes through unconverted and without its marks.
  EXPECT_EQ(readFile(dir / "out.txt"), heading + mark("ka kha") + "\r\n" + mark("ga ") + "Hello" + mark(" gha"));
  EXPECT_EQ(readFile(dir / "in.txt"), text);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(reporter->errors.empty());
}

// Every line end of the body comes out as it went in, whatever the cut of the pieces; no line end reaches the
// engine, and no word is cut however long the line.
TEST_F(Roads, LineEndsComeOutAsTheyWentInAndNoWordIsCut) {
  // Sixty short words, where every seventh line ends in a lone LF and the others in CR LF.
  // Together they are several times longer than a piece, so cuts fall in many places relative to
  // the line ends.
  std::string words;
  for (int i = 0; i < 60; ++i) words += "word" + std::to_string(i) + (i % 7 == 6 ? "\n" : "\r\n");
  std::string longLines;
  // Each line is 70 x, a blank and 30 y, so counting 80 bytes from its start ends inside the y
  // run. The line ends alternate between CR LF and a lone CR.
  for (int i = 0; i < 20; ++i) longLines += std::string(70, 'x') + " " + std::string(30, 'y') + (i % 2 ? "\r" : "\r\n");
  // The short cases cover line ends in a row, a file that stops on a CR and a file that is nothing
  // but one line end.
  const std::string cases[] = {words, longLines, "\r\n\r\n\n\r\rlast", "a\r", "\n"};
  // CodeSelected is not set in this test, so no name follows the first heading text.
  const std::string heading = std::string(karvelo::kHeadingA) + "\r\n\n\r\r\n" + kRule + "\r\n\n\r\r\n";
  for (const std::string& text : cases) {
    engine.reset();
    writeFile(dir / "in.txt", text);
    sides("TXT;", dir / "in.txt", kSl30, "TXT;", dir / "out.txt", kSuchi);
    ASSERT_EQ(conv->Convert(), ConvertResult(true));
    std::string unmarked;
    // Takes the body apart again. At an opening mark it keeps the text up to the next closing
    // brace; otherwise it moves one byte over. This works only because none of the input texts
    // contains a brace.
    for (std::string out = readFile(dir / "out.txt").substr(heading.size()); !out.empty();) {
      const std::string open = "{1160101>1180102:";
      if (out.rfind(open, 0) == 0) {
        const size_t close = out.find('}');
        unmarked += out.substr(open.size(), close - open.size());
        out.erase(0, close + 1);
      } else {
        unmarked += out.front();
        out.erase(0, 1);
      }
    }
    EXPECT_EQ(unmarked, text);
    for (const std::string& t : engineTexts()) {
      EXPECT_EQ(t.find_first_of("\r\n"), std::string::npos) << t;
      // A text that starts in the middle of a word, such as "rd12", would fail here. The two
      // single words of the short cases are allowed by name.
      EXPECT_TRUE(t.rfind("word", 0) == 0 || t[0] == 'x' || t[0] == 'y' || t == "last" || t == "a") << t;
    }
  }
}

// Code 1040109 is UTF-8 text: the byte-order mark is dropped, and the engine is given ISCII.
TEST_F(Roads, UnicodeTextReachesTheEngineAsIscii) {
  // The mark is a literal of its own because the letter a after it is a hex digit and would be
  // taken into the last escape.
  writeFile(dir / "in.txt", "\xEF\xBB\xBF" "ab \xE0\xA4\x95\r\n");
  sides("TXT;", dir / "in.txt", 1040109, "TXT;", dir / "out.txt", kSuchi);
  ASSERT_EQ(conv->Convert(), ConvertResult(true));
  // The three UTF-8 bytes of the letter KA, U+0915, arrive as the single ISCII byte 0xB3, and the
  // byte-order mark does not arrive at all.
  EXPECT_EQ(engineTexts(), std::vector<std::string>{"ab \xB3"});
  const std::string out = readFile(dir / "out.txt");
  // The body starts after the rule and its six bytes of line ends. The engine was given 1000105 as
  // the source code, not the 1040109 of the descriptor, since the text was already recoded.
  EXPECT_EQ(out.substr(out.find(kRule + "\r\n\n\r\r\n") + kRule.size() + 6), "{1000105>1180102:ab \xB3}\r\n");
  // The count is in bytes of the file as read: 3 for the byte-order mark, 3 for "ab ", 3 for the
  // letter and 2 for the line end make 11.
  EXPECT_EQ(conv->runningCount(), 11);
}

// A Unicode text file that is not UTF-8 is refused with words that name it and its line; nothing is written, and
// an earlier output stays as it was.
TEST_F(Roads, UnicodeTextThatIsNotUtf8IsRefused) {
  writeFile(dir / "out.txt", "earlier");
  for (const std::string& out : {std::string("out.txt"), std::string("out.rtf")}) {
    // 0xE0 0xA4 opens a three-byte sequence, and the blank that follows cannot finish it. The bad
    // bytes stand on the third line, the number the message has to name.
    writeFile(dir / "in.txt", "line one\r\nline two\r\nbad \xE0\xA4 byte\r\n");
    sides("TXT;", dir / "in.txt", 1040109, out == "out.txt" ? "TXT;" : "RTF;", dir / out, kSuchi);
    // The last failure outlives a run, so without this the second turn could pass on the message
    // of the first.
    karvelo::clearLastFailure();
    EXPECT_EQ(conv->Convert(), ConvertResult());
    const auto failure = karvelo::lastFailure();
    ASSERT_TRUE(failure.has_value());
    EXPECT_NE(failure->text.find((dir / "in.txt").string()), std::string::npos) << failure->text;
    EXPECT_NE(failure->text.find("line 3"), std::string::npos) << failure->text;
    EXPECT_NE(failure->text.find("UTF-8"), std::string::npos) << failure->text;
  }
  // The two outputs cover both situations: out.txt existed before and must keep its text, while
  // out.rtf did not exist and must not appear.
  EXPECT_EQ(readFile(dir / "out.txt"), "earlier");
  EXPECT_FALSE(fs::exists(dir / "out.rtf"));
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_NE(e.path().filename().string().rfind(".out", 0), 0u) << "a temporary file is left: " << e.path();
}

TEST_F(Roads, CreateFileAndMissingCodeName) {
  conv->Create_File((dir / "c.txt").string(), "True");
  // Create_File ends both lines with a plain CR LF, unlike the heading that a text conversion
  // writes.
  EXPECT_EQ(readFile(dir / "c.txt"), std::string(karvelo::kHeadingA) + "\r\n" + kRule + "\r\n");
  // The heading text ends in "was " because the code name is added straight after it.
  EXPECT_EQ(std::string(karvelo::kHeadingA).substr(std::string(karvelo::kHeadingA).size() - 4), "was ");
  // "False" as the second argument raises an error that reaches the caller; it does not quietly
  // give a heading without a name.
  EXPECT_THROW(conv->Create_File((dir / "c.txt").string(), "False"), karvelo::RunTimeError);
}

TEST_F(Roads, EmptyInput) {
  writeFile(dir / "in.txt", "");
  sides("TXT;", dir / "in.txt", kSl30, "TXT;", dir / "out.txt", kSuchi);
  // Into text, an empty input has a result of its own, the string "NoData", and one message. The
  // file with the heading is written all the same.
  EXPECT_EQ(conv->Convert(), ConvertResult(std::string("NoData")));
  EXPECT_EQ(messages, std::vector<std::string>{"msg036"});
  EXPECT_EQ(readFile(dir / "out.txt"), std::string(karvelo::kHeadingA) + "\r\n\n\r\r\n" + kRule + "\r\n\n\r\r\n");

  messages.clear();
  sides("TXT;", dir / "in.txt", kSl30, "RTF;", dir / "out.rtf", kSuchi);
  // The same empty input into RTF counts as a success, with no message and just the heading as
  // content. Callers therefore cannot use "NoData" to detect an empty input on both roads.
  EXPECT_EQ(conv->Convert(), ConvertResult(true));
  EXPECT_TRUE(messages.empty());
  const std::string rtf = readFile(dir / "out.rtf");
  EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
  EXPECT_NE(rtf.find("This file is created using Karvelo."), std::string::npos);
}

TEST_F(Roads, APieceThatConvertsToNothingIsWrittenAsOneBlank) {
  // CleanPiece drops all three bytes, so nothing is left to convert and the engine is not called.
  writeFile(dir / "in.txt", "\x1e\x1e\x1e");
  sides("TXT;", dir / "in.txt", kSl30, "TXT;", dir / "out.txt", kSuchi);
  ASSERT_EQ(conv->Convert(), ConvertResult(true));
  const std::string out = readFile(dir / "out.txt");
  // The heading ends in a line feed, so a blank as the last byte can only come from the body.
  EXPECT_EQ(out.back(), ' ');
  EXPECT_EQ(engine.calls(), 0);
}

TEST_F(Roads, StopKeepsWhatWasConvertedAndTheNextConvertClearsTheFlag) {
  std::string text;
  // Ten blocks of 79 letters and a blank make ten pieces of exactly 80 bytes, each with its own
  // letter.
  for (int i = 0; i < 10; ++i) text += std::string(79, 'a' + i) + " ";
  writeFile(dir / "in.txt", text);
  sides("TXT;", dir / "in.txt", kSl30, "TXT;", dir / "out.txt", kSuchi);
  onPump = [this] {
    // The pump hook runs while Convert is working, which is how a press of Stop would arrive. At
    // the third pump two pieces are through the engine, and the third is not started.
    if (pumps == 3) conv->setStopProcess(true);
  };
  EXPECT_EQ(conv->Convert(), ConvertResult(false));
  // An ASSERT, because the lines below read the texts of calls 0 and 1.
  ASSERT_EQ(engine.calls(), 2);
  const std::string out = readFile(dir / "out.txt");
  const std::string heading = std::string(karvelo::kHeadingA) + "\r\n\n\r\r\n" + kRule + "\r\n\n\r\r\n";
  EXPECT_EQ(out, heading + mark(engine.text(0)) + mark(engine.text(1)));
  // The flag stays set after the run, so a caller can still see that it was stopped.
  EXPECT_TRUE(conv->StopProcess());

  // A stop set before Convert is cleared at its start.
  onPump = nullptr;
  engine.reset();
  EXPECT_EQ(conv->Convert(), ConvertResult(true));
  EXPECT_GT(engine.calls(), 2);
  EXPECT_EQ(conv->runningCount(), static_cast<int64_t>(text.size()));
}

// A stop leaves an earlier output of the same name as it was, on the text and the RTF roads into text and RTF
// (with none, the output holds what was converted, as above), and leaves no temporary file beside it; a run that
// finishes then replaces it.
TEST_F(Roads, AStopLeavesAnEarlierOutputAsItWasAndNoTemporaryFile) {
  std::string text;
  for (int i = 0; i < 10; ++i) text += std::string(79, 'a' + i) + " ";
  writeFile(dir / "in.txt", text);
  writeFile(dir / "in.rtf", "{\\rtf1 " + text + "}");
  fs::create_directories(dir / "out");
  // Collects the names in a set, because a directory is listed in no fixed order and the listings
  // before and after are compared as a whole.
  const auto namesInOut = [&] {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "out")) names.insert(e.path().filename().string());
    return names;
  };
  struct Case {
    const char *inTag, *in, *outTag, *out;
  } cases[] = {{"TXT;", "in.txt", "TXT;", "a.txt"},
               {"TXT;", "in.txt", "RTF;", "b.rtf"},
               {"RTF;", "in.rtf", "TXT;", "c.txt"},
               {"RTF;", "in.rtf", "RTF;", "d.rtf"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.in) + " into " + c.out);
    const fs::path out = dir / "out" / c.out;
    writeFile(out, "the earlier output");
    // Taken after the earlier output is in place, so both a leftover temporary file and a lost
    // output would show as a difference.
    const auto before = namesInOut();
    // The counter runs on over conversions, and the hook tests for exactly 3. Without the reset it
    // would be past 3 on later turns and the stop would not come.
    pumps = 0;
    onPump = [this] {
      if (pumps == 3) conv->setStopProcess(true);
    };
    sides(c.inTag, dir / c.in, kSl30, c.outTag, out, kSuchi);
    EXPECT_EQ(conv->Convert(), ConvertResult(false));
    EXPECT_EQ(readFile(out), "the earlier output");
    EXPECT_EQ(namesInOut(), before);
    // Without the hook the second run goes to its end, which shows that an output is kept because
    // of the stop and not because it can never be replaced.
    onPump = nullptr;
    EXPECT_EQ(conv->Convert(), ConvertResult(true));
    EXPECT_NE(readFile(out), "the earlier output");
    EXPECT_EQ(namesInOut(), before);
  }
}

// A run killed while it writes (here at its thousandth piece, with some 80 KB of output written) leaves the folder
// as it was: the earlier output, and no hidden file beside it.
TEST_F(Roads, AKilledRunLeavesTheEarlierOutputAndNothingBesideIt) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += std::string(79, 'a' + i % 26) + " ";
  writeFile(dir / "in.txt", text);
  writeFile(dir / "in.rtf", "{\\rtf1 " + text + "}");
  fs::create_directories(dir / "out");
  const auto namesInOut = [&] {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "out")) names.insert(e.path().filename().string());
    return names;
  };
  struct Case {
    const char *inTag, *in, *outTag, *out;
  } cases[] = {{"TXT;", "in.txt", "TXT;", "a.txt"},
               {"TXT;", "in.txt", "RTF;", "b.rtf"},
               {"RTF;", "in.rtf", "TXT;", "c.txt"},
               {"RTF;", "in.rtf", "RTF;", "d.rtf"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.in) + " into " + c.out);
    const fs::path out = dir / "out" / c.out;
    writeFile(out, "the earlier output");
    const auto before = namesInOut();
    // Flushes the buffered output before the fork, so the child gets no copy of pending text that
    // could be printed a second time.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child works on its own copy of the fixture, so neither the counter nor the hook set
      // here touches the parent.
      pumps = 0;
      onPump = [this] {
        // SIGKILL cannot be caught, so no destructor or handler gets to tidy up. The folder has to
        // be in order at this moment already.
        if (pumps == 1000) raise(SIGKILL);
      };
      sides(c.inTag, dir / c.in, kSl30, c.outTag, out, kSuchi);
      conv->Convert();
      // Reached only if the run ended without being killed. _exit skips exit handlers and keeps
      // the child from going on as a second test runner; the status 3 shows up in the parent's
      // message.
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Without this check a child that finished or failed early would make the comparisons below
    // say nothing about a killed run.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run was not killed: exit " << WEXITSTATUS(status);
    EXPECT_EQ(readFile(out), "the earlier output");
    EXPECT_EQ(namesInOut(), before);
  }
}

TEST_F(Roads, AFailedPieceFailsTheRunAndKeepsTheEarlierOutput) {
  // The first piece is the 80 letters and the blank, 81 bytes, and converts well. The refused text
  // comes in the second piece, so the failure strikes when output is already under way.
  writeFile(dir / "in.txt", std::string(80, 'a') + " " + "FAIL and more text");
  writeFile(dir / "out.txt", "an earlier good output");
  for (const char* out : {"TXT;", "RTF;"}) {
    reporter->errors.clear();
    const auto file = dir / (std::string("out.") + (out[0] == 'T' ? "txt" : "rtf"));
    writeFile(file, "an earlier good output");
    sides("TXT;", dir / "in.txt", kSl30, out, file, kSuchi);
    EXPECT_TRUE(karvelo::isEmpty(conv->Convert())) << out;
    ASSERT_EQ(reporter->errors.size(), 1u);
    // The error is reported under the name of the road that ran, and these names differ between
    // text and RTF output.
    EXPECT_EQ(reporter->errors[0].first, out[0] == 'T' ? "convfor_contxt2txt" : "convfor_txt2rtf");
    EXPECT_EQ(readFile(file), "an earlier good output");
  }
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_NE(e.path().filename().string()[0], '.') << "a temporary file is left: " << e.path();
}

// A disk that fills up during the run (a file size limit stands in for it): a failure, the earlier output kept,
// no temporary file left behind.
TEST_F(Roads, AFullDiskIsAFailureAndKeepsTheEarlierOutput) {
  std::string text;
  // 400 times 16 bytes make 6400, well over the limit of 2048 set below, so the output cannot fit.
  for (int i = 0; i < 400; ++i) text += "kaka kha ga gha ";
  writeFile(dir / "in.txt", text);
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default SIGXFSZ ends the process when the limit is passed. Ignored, it lets the write fail
  // with an error that the converter has to handle.
  auto* previous = signal(SIGXFSZ, SIG_IGN);
  for (const char* out : {"TXT;", "RTF;"}) {
    const auto file = dir / (std::string("out.") + (out[0] == 'T' ? "txt" : "rtf"));
    writeFile(file, "an earlier good output");
    reporter->errors.clear();
    sides("TXT;", dir / "in.txt", kSl30, out, file, kSuchi);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be put back
    // without privileges.
    small.rlim_cur = 2048;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const ConvertResult r = conv->Convert();
    // The limit holds for the whole process, so it is lifted before the checks, whose own output
    // it would hit as well.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_TRUE(karvelo::isEmpty(r)) << out << " " << karvelo::describe(r);
    ASSERT_EQ(reporter->errors.size(), 1u) << out;
    EXPECT_EQ(reporter->errors[0].second, 75);
    EXPECT_EQ(readFile(file), "an earlier good output");
  }
  // Puts the earlier handling back, since a signal disposition also lasts for the tests that
  // follow.
  signal(SIGXFSZ, previous);
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_NE(e.path().filename().string()[0], '.') << "a temporary file is left: " << e.path();
}

TEST_F(Roads, AMissingInputOrAnUnwritableOutputIsAFailure) {
  sides("TXT;", dir / "none.txt", kSl30, "TXT;", dir / "out.txt", kSuchi);
  EXPECT_TRUE(karvelo::isEmpty(conv->Convert()));
  EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
  // On this road a missing input gives an empty result without an entry in the reporter; into RTF,
  // below, the same mistake is reported with number 75.
  EXPECT_TRUE(reporter->errors.empty());

  // RTF output: a failure too, never a finished file holding the heading alone.
  sides("TXT;", dir / "none.txt", kSl30, "RTF;", dir / "out.rtf", kSuchi);
  EXPECT_TRUE(karvelo::isEmpty(conv->Convert()));
  EXPECT_FALSE(std::filesystem::exists(dir / "out.rtf"));
  ASSERT_EQ(reporter->errors.size(), 1u);
  EXPECT_EQ(reporter->errors[0], std::make_pair(std::string("convfor_txt2rtf"), 75));

  writeFile(dir / "in.txt", "abc");
  // The folders "no" and "such" do not exist, and the conversion is expected to fail, not to
  // create them.
  sides("TXT;", dir / "in.txt", kSl30, "TXT;", dir / "no" / "such" / "out.txt", kSuchi);
  EXPECT_TRUE(karvelo::isEmpty(conv->Convert()));
}

// The output is the input under any name (itself, a symbolic or a hard link, a path through "." or ".."): the
// document roads refuse it before anything is opened, and the input keeps every byte.
TEST_F(Roads, TheOutputIsNeverTheInput) {
  struct Road {
    const char* connect;
    const char* file;
  };
  // The contents written below are plain words and no real documents. That is enough, because the
  // refusal has to come before a file is parsed.
  const Road roads[] = {{"TXT;", "in.txt"}, {"RTF;", "in.rtf"}, {"DOC;", "in.docx"}, {"P65;", "in.sla"}};
  for (const Road& road : roads) {
    const fs::path in = dir / road.file;
    const std::string text = std::string("ka kha ga ") + road.connect;
    writeFile(in, text);
    // The folder has to be there for the path through "sub/..": the system resolves the dots only
    // by way of an existing folder.
    fs::create_directories(dir / "sub");
    const fs::path symlink = dir / ("link-" + std::string(road.file)), hardlink = dir / ("hard-" + std::string(road.file));
    fs::create_symlink(in, symlink);
    fs::create_hard_link(in, hardlink);
    // Five names for one file. Tidying up the path text would settle the two with dots, but the
    // hard link can be recognised only by comparing the files themselves.
    const fs::path aliases[] = {in, symlink, hardlink, dir / "." / road.file, dir / "sub" / ".." / road.file};
    for (const fs::path& out : aliases) {
      SCOPED_TRACE(std::string(road.connect) + " " + out.string());
      messages.clear();
      sides(road.connect, in, kSl30, road.connect, out, kSuchi);
      EXPECT_TRUE(karvelo::isEmpty(conv->Convert()));
      EXPECT_EQ(messages, std::vector<std::string>{"msg020"});
      EXPECT_EQ(readFile(in), text);
      // The input and its hard link make two. If the input were replaced by renaming a new file
      // over it, the count would fall to 1 even with the same bytes inside.
      EXPECT_EQ(fs::hard_link_count(in), 2u);
    }
  }
  EXPECT_EQ(engine.calls(), 0);
}

TEST_F(Roads, ConvertResetsTheOutputFont) {
  setting("Software\\Karvelo\\Output", "FontName", "DVB-TTSurekh");
  writeFile(dir / "in.txt", "ka");
  sides("TXT;", dir / "in.txt", kSl30, "TXT;", dir / "out.txt", kSuchi);
  // The pointer is taken before Convert and read after it, so the run has to reset this very
  // object; putting a new font in its place would not pass.
  auto font = conv->FileOp().Font();
  font->Bold = font->Italic = font->UnderLine = true;
  font->Size = 30;
  ASSERT_EQ(conv->Convert(), ConvertResult(true));
  EXPECT_EQ(font->Name, "DVB-TTSurekh");
  // 14 is the size a run starts with, whatever was left in the font; the name comes from the
  // setting.
  EXPECT_EQ(font->Size, 14);
  EXPECT_FALSE(font->Bold || font->Italic || font->UnderLine);
  // The module keeps an output font too, and it must hold the same name and size.
  EXPECT_EQ(module->OutputFont->Name, "DVB-TTSurekh");
  EXPECT_EQ(module->OutputFont->Size, 14);
}

TEST_F(Roads, ConvertTrapsErrorsAndRoutesByConnectString) {
  writeFile(dir / "in.txt", "ka");
  // The descriptors are filled by hand here because sides() would also set the output code, which
  // this case needs to be absent.
  conv->FileIp().setConnectStr("TXT;");
  conv->FileIp().setFileName((dir / "in.txt").string());
  conv->FileIp().setCode(kSl30);
  conv->FileOp().setConnectStr("TXT;");
  conv->FileOp().setFileName((dir / "out.txt").string());
  // No output code: a type mismatch, reported under "Convert", and nothing converted.
  EXPECT_TRUE(karvelo::isEmpty(conv->Convert()));
  ASSERT_EQ(reporter->errors.size(), 1u);
  EXPECT_EQ(reporter->errors[0], std::make_pair(std::string("Convert"), 13));
  EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));

  // An output format the text road does not write: nothing converted, an empty result.
  reporter->errors.clear();
  sides("TXT;", dir / "in.txt", kSl30, "DOC;", dir / "out.doc", kSuchi);
  // An empty result without a report differs from the case above: nothing was raised, there was
  // just no road for this pair of formats.
  EXPECT_TRUE(karvelo::isEmpty(conv->Convert()));
  EXPECT_TRUE(reporter->errors.empty());
  EXPECT_EQ(engine.calls(), 0);

  // Table formats go to the database road; a file that is no table of that kind is a reported failure.
  for (const char* c : {"Excel 8.0;", ""}) {
    reporter->errors.clear();
    sides(c, dir / "in.txt", kSl30, c, dir / "out.txt", kSuchi);
    // The database road answers false on a failure, where the text and RTF roads return an empty
    // result. A caller has to treat both as not converted.
    EXPECT_EQ(conv->Convert(), ConvertResult(false)) << c;
    ASSERT_EQ(reporter->errors.size(), 1u) << c;
    EXPECT_EQ(reporter->errors[0], std::make_pair(std::string("convfor_lumbo"), 3343));
  }
}

// ---- RTF output --------------------------------------------------------------------------------------------------

TEST_F(Roads, TextToRtfSetsEnglishRunsInArialTen) {
  setting("Software\\Karvelo\\Output", "CodeSelected", "X");
  setting("Software\\Karvelo\\Output", "FontName", "SHREE708");
  // The braces and the backslash have a meaning in RTF, so the text also checks that they are
  // escaped on the way out.
  writeFile(dir / "in.txt", "ka (((Hello))) kha {x}\\");
  sides("TXT;", dir / "in.txt", kSl30, "RTF;", dir / "out.rtf", kSuchi);
  ASSERT_EQ(conv->Convert(), ConvertResult(true));
  const std::string rtf = readFile(dir / "out.rtf");
  // Font 1 is Arial, for the heading and the English runs, and font 2 the chosen output font. The
  // \f numbers expected below refer to this order.
  EXPECT_NE(rtf.find("{\\f1\\fnil\\fcharset0 Arial;}{\\f2\\fnil\\fcharset0 SHREE708;}"), std::string::npos) << rtf;
  // The heading: text B, the code name and a full stop, in Arial at the box's size, not bold.
  EXPECT_NE(rtf.find("\\plain\\f1\\fs17 This file is created using Karvelo."), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("conversion was X.\\par"), std::string::npos) << rtf;
  // RTF gives sizes in half points: fs28 is 14 points, fs20 is 10 and fs17 is 8.5. The braces of
  // the engine's mark are escaped like any others.
  EXPECT_NE(rtf.find("\\plain\\f2\\fs28 \\{1160101>1180102:ka \\}"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\plain\\f1\\fs20 Hello\\plain\\f2\\fs28 \\{1160101>1180102: kha \\{x\\}\\\\\\}"),
            std::string::npos)
      << rtf;
  EXPECT_EQ(rtf.find("((("), std::string::npos);
}

TEST_F(Roads, EnglishRunCutByAPieceBoundaryIsFoundWhole) {
  // The first piece ends inside the English run: its closing mark comes in the next piece.
  const std::string text = std::string(70, 'k') + " (((Hel" + std::string(60, 'l') + " lo))) kha";
  writeFile(dir / "in.txt", text);
  sides("TXT;", dir / "in.txt", kSl30, "TXT;", dir / "out.txt", kSuchi);
  ASSERT_EQ(conv->Convert(), ConvertResult(true));
  // Two calls, one for the text before the English run and one for " kha". A third would mean that
  // part of the run had gone to the engine.
  ASSERT_EQ(engine.calls(), 2);
  const std::string out = readFile(dir / "out.txt");
  EXPECT_EQ(out.find(")))"), std::string::npos) << out;
  EXPECT_EQ(out.find("((("), std::string::npos) << out;
}

// ---- RTF input ---------------------------------------------------------------------------------------------------

const std::string kRtf =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 DVBW-TTSurekh;}}\\f0\\fs28 "
    "kaka kha ga gha \\'e0\\'e1 nga cha chha ja jha nya\\par ta tha da dha na pa pha ba bha ma ya ra la va sha ssa "
    "sa ha}";

TEST_F(Roads, RtfToTextAndRtfToRtf) {
  setting("Software\\Karvelo\\Output", "CodeSelected", "X");
  writeFile(dir / "in.rtf", kRtf);
  sides("RTF;", dir / "in.rtf", kSl30, "TXT;", dir / "out.txt", kSuchi);
  ASSERT_EQ(conv->Convert(), ConvertResult(true));
  const std::string out = readFile(dir / "out.txt");
  // This road writes CR LF twice after the name and after the rule, unlike the road from text to
  // text.
  const std::string heading = std::string(karvelo::kHeadingA) + "X\r\n\r\n" + kRule + "\r\n\r\n";
  ASSERT_EQ(out.rfind(heading, 0), 0u);
  // Every run came back through the engine, in order, with nothing added between runs.
  std::string joined;
  for (const std::string& t : engineTexts()) joined += t;
  // The hex escapes \'e0 and \'e1 reach the engine as raw bytes, with the text around them in one
  // run.
  EXPECT_NE(joined.find("kaka kha ga gha \xe0\xe1 nga"), std::string::npos);
  std::string expected;
  for (const std::string& t : engineTexts()) expected += mark(t);
  EXPECT_EQ(out.substr(heading.size()), expected);
  // Apart from the starting 0, reading RTF sends nothing to this hook; its progress shows in the
  // window tested further down.
  EXPECT_EQ(notified, std::vector<int64_t>{0});
  // The upper end counts the characters read from the document, not the size of the file, which
  // also holds the markup.
  EXPECT_EQ(conv->Max(), static_cast<int64_t>(joined.size()));

  sides("RTF;", dir / "in.rtf", kSl30, "RTF;", dir / "out.rtf", kSuchi);
  ASSERT_EQ(conv->Convert(), ConvertResult(true));
  const std::string rtf = readFile(dir / "out.rtf");
  EXPECT_NE(rtf.find("\\plain\\f1\\fs17\\b This file was created using Karvelo."), std::string::npos) << rtf;
  // Bytes above 0x7F are written back as hex escapes, which keeps the RTF file itself in plain
  // ASCII here.
  EXPECT_NE(rtf.find("\\'e0\\'e1"), std::string::npos);
  EXPECT_EQ(rtf.substr(rtf.size() - 3), "}\r\n");
}

// English in a face of the English list, a face no font list knows, Devanagari in a bold legacy face.
const std::string kMixedRtf =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}{\\f1 DVBW-TTSurekh;}{\\f2 Nowhere Sans;}}"
    "\\f0 Test document, 12.5\\u8217\\'92 {\\f1\\b kaka \\'e0\\'e1}{\\f2  kept}\\par}";

TEST_F(Roads, RtfRoadConvertsOnlyDevanagariAndWritesItInTheOutputFace) {
  writeFile(dir / "in.rtf", kMixedRtf);
  sides("RTF;", dir / "in.rtf", kSl30, "RTF;", dir / "out.rtf", kSuchi);
  ASSERT_EQ(conv->Convert(), ConvertResult(true));
  // Of the three faces only the Devanagari one goes to the engine. Text in the unknown face is
  // kept as well, so a font that is not recognised does not get its text garbled.
  EXPECT_EQ(engineTexts(), std::vector<std::string>{"kaka \xe0\xe1"});
  const std::string rtf = readFile(dir / "out.rtf");
  // Without a chosen output font, the output code's default face; the kept runs keep theirs and their text.
  EXPECT_NE(rtf.find("{\\f2\\fnil\\fcharset0 SUCHI708;}{\\f3\\fnil\\fcharset0 Liberation Serif;}"
                     "{\\f4\\fnil\\fcharset0 Nowhere Sans;}"),
            std::string::npos)
      << rtf;
  EXPECT_NE(rtf.find("\\plain\\f3\\fs28 Test document, 12.5\\u8217? "), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\plain\\f2\\fs28\\b \\{1160101>1180102:kaka \\'e0\\'e1\\}"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\plain\\f4\\fs28  kept"), std::string::npos) << rtf;

  // To text: the kept runs as they were, the converted one marked by the engine.
  sides("RTF;", dir / "in.rtf", kSl30, "TXT;", dir / "out.txt", kSuchi);
  ASSERT_EQ(conv->Convert(), ConvertResult(true));
  const std::string out = readFile(dir / "out.txt");
  // In text output the same character is the single byte 0x92, and \par becomes a lone line feed.
  EXPECT_EQ(out.substr(out.find(kRule) + kRule.size()),
            "\r\n\r\nTest document, 12.5\x92 {1160101>1180102:kaka \xe0\xe1} kept\n");

  // A chosen output font wins over the code's default face.
  setting("Software\\Karvelo\\Output", "FontName", "SHREE708");
  sides("RTF;", dir / "in.rtf", kSl30, "RTF;", dir / "out.rtf", kSuchi);
  ASSERT_EQ(conv->Convert(), ConvertResult(true));
  // The default face must be gone from the whole file, the font table included.
  EXPECT_EQ(readFile(dir / "out.rtf").find("SUCHI708"), std::string::npos);
}

TEST_F(Roads, ADamagedOrMissingRtfIsAFailureAndWritesNothing) {
  // Half of a sound document: the group opened at its start is never closed.
  writeFile(dir / "cut.rtf", kRtf.substr(0, kRtf.size() / 2));
  // Twenty thousand open groups check that deep nesting ends in an ordinary failure and not in an
  // exhausted stack.
  writeFile(dir / "deep.rtf", std::string(20000, '{'));
  for (const char* in : {"cut.rtf", "deep.rtf", "none.rtf"}) {
    for (const char* out : {"TXT;", "RTF;"}) {
      reporter->errors.clear();
      const auto file = dir / (std::string("out.") + (out[0] == 'T' ? "txt" : "rtf"));
      // An earlier output is laid down on each turn, so "writes nothing" can be checked by its
      // content.
      writeFile(file, "good");
      sides("RTF;", dir / in, kSl30, out, file, kSuchi);
      EXPECT_TRUE(karvelo::isEmpty(conv->Convert())) << in << " " << out;
      ASSERT_EQ(reporter->errors.size(), 1u);
      EXPECT_EQ(reporter->errors[0].first, out[0] == 'T' ? "convrtf2txt" : "convfor_rtf2rtf");
      EXPECT_EQ(readFile(file), "good");
    }
  }
}

TEST_F(Roads, AFailedRunFailsTheRtfReading) {
  writeFile(dir / "in.rtf", "{\\rtf1 " + std::string(60, 'a') + " FAIL " + std::string(60, 'b') + "}");
  sides("RTF;", dir / "in.rtf", kSl30, "TXT;", dir / "out.txt", kSuchi);
  EXPECT_TRUE(karvelo::isEmpty(conv->Convert()));
  // The failure is reported twice or more on its way up: first where the run was converted, last
  // by the road as a whole. Only the two ends are fixed, so reports in between are allowed.
  ASSERT_GE(reporter->errors.size(), 2u);
  EXPECT_EQ(reporter->errors[0].first, "convfor_readrtfstr");
  EXPECT_EQ(reporter->errors.back().first, "convrtf2txt");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
}

TEST_F(Roads, ProgressWindowShowsTheReadingAndItsStopButtonStopsIt) {
  karvelo::ui::ScriptedRunner runner;
  // While this object lives, windows go to the scripted runner, which notes their names in shown
  // and does not wait for a user.
  karvelo::ui::RunnerScope scope(runner);
  std::string body;
  // Twenty words of 30 equal letters, from a to t. The last one serves below to show that the end
  // of the document was not written.
  for (int i = 0; i < 20; ++i) body += std::string(30, 'a' + i) + " ";
  writeFile(dir / "in.rtf", "{\\rtf1 " + body + "}");
  // The start value of -1 makes it visible if the hook never found the window.
  int bar = -1, barMax = -1;
  onPump = [&] {
    // The window need not be the active modal one, so the loop after this also looks through the
    // visible top-level windows by object name.
    auto* w = qobject_cast<karvelo::frmTxtProgress*>(QApplication::activeModalWidget());
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t->objectName() == "frmTxtProgress" && t->isVisible()) w = static_cast<karvelo::frmTxtProgress*>(t);
    if (!w) return;
    EXPECT_EQ(w->windowTitle(), "Progress");
    EXPECT_FALSE(w->imgMain->pixmap().isNull());
    bar = w->ProgressBar1->value();
    barMax = w->ProgressBar1->maximum();
    // The press comes in the middle of the reading, late enough for at least one run to be
    // converted.
    if (pumps == 6) w->Command1->click();
  };
  sides("RTF;", dir / "in.rtf", kSl30, "TXT;", dir / "out.txt", kSuchi);
  EXPECT_EQ(conv->Convert(), ConvertResult(false));
  EXPECT_EQ(runner.shown, std::vector<QString>{"frmTxtProgress"});
  // The bar is given five steps more than the characters to be read.
  EXPECT_EQ(barMax, static_cast<int>(conv->Max()) + 5);
  EXPECT_GT(bar, 0);
  // Runs after the press are read but neither converted nor written; the output keeps the ones before.
  const int converted = engine.calls();
  // The bounds are loose because how the reader divides the text into runs is not fixed by this
  // test.
  EXPECT_GE(converted, 1);
  EXPECT_LT(converted, 10);
  const std::string out = readFile(dir / "out.txt");
  EXPECT_NE(out.find(mark(engine.text(0))), std::string::npos);
  EXPECT_EQ(out.find(std::string(30, 't')), std::string::npos);
  for (QWidget* t : QApplication::topLevelWidgets())
    if (t->objectName() == "frmTxtProgress") {
      // The window object may still exist after the run; what counts is that it is no longer on
      // the screen.
      EXPECT_FALSE(t->isVisible());
    }
}

TEST_F(Roads, ReadRtfStringRaisesTheRunningCount) {
  // Each call adds the length of its text to a total and reports that total: 3 for "abc", then 3 +
  // 2 = 5.
  conv->ReadRtfString("abc");
  conv->ReadRtfString("de");
  EXPECT_EQ(notified, (std::vector<int64_t>{3, 5}));
}

// ---- The office roads --------------------------------------------------------------------------------------------

struct FakeWord : karvelo::WordConverter {
  // Borrowed from the test, which owns the list; it has to outlive the converter.
  std::vector<std::string>* log;
  bool flg = true;
  explicit FakeWord(std::vector<std::string>* l) : log(l) {}
  // Plays a document of 50 characters in five steps of 10 and looks at the flag before each step,
  // so a stop takes effect between steps. On success it returns the string "True" and not a bool,
  // which lets the test see that the result is handed on unchanged.
  ConvertResult WordConv(const std::string& in, int32_t s, const std::string& out, int32_t t) override {
    log->push_back(in + "|" + std::to_string(s) + "|" + out + "|" + std::to_string(t));
    for (int i = 0; i < 5; ++i) {
      if (!flg) return false;
      int64_t n = 10;
      ConvertStatus(n);
    }
    return std::string("True");
  }
  void setFlgConvert(bool v) override { flg = v; }
  // Matches the five steps of 10 above, so the last progress notice equals the maximum.
  int64_t CharacterCount() const override { return 50; }
  void answerUnattended(int32_t, bool) override {}
  karvelo::OfficeRunReport report() const override { return {}; }
};

struct FakeSheet : karvelo::SheetConverter {
  std::vector<std::string>* log;
  explicit FakeSheet(std::vector<std::string>* l) : log(l) {}
  // Notes the four arguments and also the name of the current folder, since a change of folder
  // during the call could not be seen afterwards. One notice of 7 matches the maximum below.
  ConvertResult xl2xl(const std::string& in, const std::string& out, const std::string& s,
                      const std::string& t) override {
    log->push_back(in + "|" + out + "|" + s + "|" + t + "|" + std::filesystem::current_path().filename().string());
    int64_t n = 7;
    ConvertStatusForExcel(n);
    return std::string("EmptyExcel");
  }
  void setFlgConvert(bool) override {}
  int64_t MaxValueForProBar() const override { return 7; }
  std::vector<std::string> TakeSheets(const std::string&, const std::vector<std::string>&) override { return {}; }
  void answerUnattended(int32_t, bool) override {}
  karvelo::OfficeRunReport report() const override { return {}; }
};

TEST_F(Roads, OfficeRoadsForwardProgressAndStop) {
  std::vector<std::string> log;
  // The converters are made by factories on demand, so a test can put in its own or take the
  // factory away.
  module->wordFactory = [&] { return std::make_unique<FakeWord>(&log); };
  module->sheetFactory = [&] { return std::make_unique<FakeSheet>(&log); };
  sides("DOC;", dir / "in.docx", kSl30, "DOC;", dir / "out.docx", kSuchi);
  EXPECT_EQ(conv->Convert(), ConvertResult(std::string("True")));
  EXPECT_EQ(log.back(), (dir / "in.docx").string() + "|1160101|" + (dir / "out.docx").string() + "|1180102");
  // The converter reports steps of 10; the conversion adds them up and passes on the running
  // total.
  EXPECT_EQ(notified, (std::vector<int64_t>{10, 20, 30, 40, 50}));
  EXPECT_EQ(conv->Max(), 50);
  EXPECT_EQ(conv->TypeOfRecord(), "Word");

  // A stop reaches the Word converter at its next event, which is still passed on.
  notified.clear();
  // This replaces the fixture's hook for the rest of the test, so it has to go on recording the
  // values itself.
  conv->NotifyCurValue = [&](int64_t v) {
    notified.push_back(v);
    if (v == 20) conv->setStopProcess(true);
  };
  EXPECT_EQ(conv->Convert(), ConvertResult(false));
  // The stop is set at 20. The third step still reports, which gives the 30, and hands the stop to
  // the converter; before the fourth step the converter finds its flag down and returns false.
  EXPECT_EQ(notified, (std::vector<int64_t>{10, 20, 30}));

  notified.clear();
  sides("XLS;", dir / "in.xlsx", kSl30, "XLS;", dir / "out.xlsx", kSuchi);
  EXPECT_EQ(conv->Convert(), ConvertResult(std::string("EmptyExcel")));
  // The workbook road leaves the current folder as it was: the engine is told where its tables are.
  EXPECT_EQ(log.back(), (dir / "in.xlsx").string() + "|" + (dir / "out.xlsx").string() + "|1160101|1180102|" +
                            start.filename().string());
  EXPECT_EQ(conv->TypeOfRecord(), "Record");
  EXPECT_EQ(conv->Max(), 7);

  // Without the office library the road is a reported failure.
  module->wordFactory = nullptr;
  sides("DOC;", dir / "in.docx", kSl30, "DOC;", dir / "out.docx", kSuchi);
  EXPECT_TRUE(karvelo::isEmpty(conv->Convert()));
  EXPECT_EQ(reporter->errors.back(), std::make_pair(std::string("Convert"), 429));
}

// ---- The publication road ----------------------------------------------------------------------------------------

TEST_F(Roads, PublicationRoadResults) {
  // Both values are captured by reference, so the table below can change the answers without
  // installing the hooks again.
  int32_t shell = 42, pm = 1;
  std::vector<std::string> calls;
  module->openPublication = [&](const std::string& f) {
    calls.push_back("open " + f);
    return shell;
  };
  // The name of the current folder is noted with the arguments, because the call has to run inside
  // the table folder, ConvDll.
  module->pm2pm = [&](const std::string& in, const std::string& out, int32_t s, int32_t t) {
    calls.push_back("pm2pm " + in + " " + out + " " + std::to_string(s) + " " + std::to_string(t) + " " +
                    std::filesystem::current_path().filename().string());
    return pm;
  };
  module->closePublication = [&] { calls.push_back("close"); };
  writeFile(dir / "in.sla", "<x/>");
  sides("P65;", dir / "in.sla", kSl30, "P65;", dir / "out.sla", kSuchi);

  EXPECT_EQ(conv->Convert(), ConvertResult(true));
  // The list fixes the order as well: open the publication, convert it, close it.
  EXPECT_EQ(calls, (std::vector<std::string>{"open " + (dir / "in.sla").string(),
                                             "pm2pm " + (dir / "in.sla").string() + " " + (dir / "out.sla").string() +
                                                 " 1160101 1180102 ConvDll",
                                             "close"}));
  EXPECT_EQ(std::filesystem::current_path(), start) << "the table folder is current only while Pm2Pm runs";
  // With 42 from opening, the second number decides: 1 was true above, 2 is false, 150 brings the
  // message, and 0 or 7 give an empty result. With 31 or 3 the opening itself has failed, so the 1
  // in the second column does not count.
  struct {
    int32_t shell, pm;
    ConvertResult result;
    bool message, flagCleared;
  } cases[] = {{31, 1, std::string("NoPageMaker"), true, false},
               {3, 1, ConvertResult{}, false, false},  // the publication cannot be read: said, and Empty
               {42, 150, std::string("NoPageMaker"), true, true},
               {42, 2, ConvertResult(false), false, true},
               {42, 0, ConvertResult{}, false, true},
               {42, 7, ConvertResult{}, false, true}};
  for (const auto& k : cases) {
    messages.clear();
    // Set again on every turn, since a case that gets as far as the conversion clears it. The rows
    // with 31 and 3 show that it stays set when the opening fails.
    module->fieldSelection[0] = true;
    shell = k.shell;
    pm = k.pm;
    EXPECT_EQ(conv->Convert(), k.result) << k.shell << " " << k.pm;
    EXPECT_EQ(messages, k.message ? std::vector<std::string>{"msg071"} : std::vector<std::string>{});
    EXPECT_EQ(module->fieldSelection[0], !k.flagCleared);
  }
}

}  // namespace
