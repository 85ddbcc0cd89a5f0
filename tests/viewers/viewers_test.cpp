// SourceView and FileViewer. The sample conversions run on the stand-in engine, which marks every call: the text T
// from code S to code D comes back as "{S>D:T}". The forms run offscreen through a scripted form runner; the
// documents that the viewers hand to the desktop are recorded instead of opened.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QTextBlock>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "convfront.h"
#include "cp1252.h"
#include "fakes.h"
#include "fileviewer.h"
#include "legacytext.h"
#include "msgboxdv.h"
#include "panes.h"
#include "paths.h"
#include "programs.h"
#include "registry.h"
#include "runner.h"
#include "sourceview.h"
#include "tables.h"

namespace {

namespace fs = std::filesystem;
using namespace karvelo;
using namespace karvelo::sourceview;
using karvelo::ui::ScriptedRunner;

const fs::path kApp = KARVELO_APP_DIR;
const fs::path kData = fs::path(KARVELO_SOURCE_DIR) / "tests" / "transcoder" / "data";
constexpr int32_t kSl30 = 1160101;

// The application is built once on first use and is never deleted. argc and argv are static
// because QApplication keeps referring to them for its whole life, and the platform variable has
// to be set before the constructor reads it.
QApplication& app() {
  static int argc = 1;
  static char name[] = "viewers_test";
  static char* argv[] = {name, nullptr};
  static QApplication* a = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *a;
}

// Returns the bytes unchanged, with no newline translation. A file that can't be opened also gives
// an empty string, so a test that must tell missing from empty checks fs::exists as well.
std::string readFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << bytes;
}

// The search resumes one position after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
int countOf(const std::string& hay, const std::string& needle) {
  int n = 0;
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

bool hasDevanagari(const QString& s) {
  for (QChar c : s)
    if (c.unicode() >= 0x0900 && c.unicode() <= 0x097F) return true;
  return false;
}

// Gives each test its own folder, registry file, converter front and SourceViewState. The helpers
// write into those, so a test changes its settings or files first and then builds a source with
// textPreview or tablePreview.
class Viewers : public ::testing::Test {
 protected:
  // Kept apart from setUpWith so that a derived fixture can run the same preparation with another
  // engine library.
  void SetUp() override { setUpWith(fakes::Engine::path()); }

  void setUpWith(const fs::path& engineLibrary) {
    app();
    // The process number and the test name keep test programs that run side by side apart. What an
    // earlier run may have left under the same name is removed before the folder is built.
    dir = fs::temp_directory_path() / ("viewers_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "app" / "ConvDll");
    // canonical needs an existing path, so it comes after create_directories. With links in the
    // temporary path resolved here, the paths that tests build from dir can be compared as text
    // with those the viewers report.
    dir = fs::canonical(dir);
    // Both variables point into the test's folder, so the settings and the previews land there and
    // not in the user's own. previews() below relies on the second one.
    setenv("KARVELO_REGISTRY", (dir / "registry.ini").c_str(), 1);
    setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    // Must exist before the first setting() call, which writes through this pointer.
    reg = std::make_unique<clsRegistry>(dir / "registry.ini");
    setting("Software\\Karvelo", "AppPath", kApp.string());
    setting("Software\\Karvelo", "ScriptName", "EN");
    // The fakes' engine works with the empty ConvDll folder made above. For another engine that
    // folder is replaced by a link to the staged one; fs::remove can take it away because it is
    // still empty.
    if (engineLibrary != fakes::Engine::path()) {
      fs::remove(dir / "app" / "ConvDll");
      fs::create_directory_symlink(kApp / "ConvDll", dir / "app" / "ConvDll");
    }
    fs::create_directories(dir / "app" / "Data" / "Hindi");
    ConvFrontOptions o;
    o.appPath = dir / "app";
    o.engineLibrary = engineLibrary;
    o.translitLibrary = kApp / "libtransliterate.so";
    o.registryFile = dir / "registry.ini";
    o.dataFolder = dir / "app" / "Data";
    frontModule = std::make_shared<ConvFrontModule>(o);
    state = std::make_unique<SourceViewState>();
    state->registryFile = dir / "registry.ini";
    state->setConverter(std::make_shared<ClsNewModara>(frontModule));
    // Counts how often a conversion calls the pump; the text sample tests use the count to tell
    // how far the input was read.
    state->pump = [this] { ++pumps; };
    runnerScope = std::make_unique<ui::RunnerScope>(runner);
    // Records the path instead of starting a program, and answers with openAnswer as it stands at
    // the time of the call, so a test can change the answer between two calls.
    viewers::setDocumentOpener([this](const std::string& f) {
      opened.push_back(f);
      return openAnswer;
    });
  }

  // GoogleTest also calls this when SetUp skipped the test, and in that case state is still null.
  // The opener goes first because its lambda holds this fixture, and the forms are unloaded while
  // their state and the runner scope still exist.
  void TearDown() override {
    viewers::setDocumentOpener({});
    if (state) {
      state->unloadViewRtf();
      state->unloadViewData();
    }
    state.reset();
    runnerScope.reset();
    // remove_all deletes a symbolic link and not what it points to, so the staged ConvDll folder
    // survives a test that linked to it.
    fs::remove_all(dir);
  }

  void setting(const std::string& subkey, const std::string& name, const std::string& value) {
    reg->WriteValue(kHkeyLocalMachine, subkey, name, value);
  }
  std::string value(const std::string& subkey, const std::string& name) {
    return reg->ReadValue(kHkeyLocalMachine, subkey, name);
  }
  fs::path previews() const { return dir / "state" / "karvelo" / "preview"; }

  // A preview of a text input in the order the wizard's input page uses.
  std::unique_ptr<MyDataSrc> textPreview(const fs::path& input, const std::string& connect = "TXT;",
                                         int32_t code = kSl30) {
    auto s = std::make_unique<MyDataSrc>(*state);
    s->InputInfo()->FileName = input.string();
    s->InputInfo()->ConnectString = connect;
    s->InputInfo()->FontCode = std::to_string(code);
    // Comes after the input fields because the target is chosen from the connect string: "TXT;"
    // gives an RTF preview, an empty string gives a preview table. Tests that want another output
    // change OutputInfo after this call.
    s->setSetDefaultOutput(true);
    return s;
  }

  // An Access table of `rows` records: a text field of 20, a memo, a number.
  fs::path accessTable(int rows) {
    const fs::path db = dir / "books.mdb";
    {
      // Recordset and database are both closed before the path is returned, so the caller opens
      // the file with no handle of this helper left on it.
      tables::Database d = tables::Workspace::CreateDatabase(db.string(), ";LANGID=0x0409;CP=1252;COUNTRY=0");
      tables::TableDef def = tables::Database::CreateTableDef("Books");
      def.CreateField("Title", tables::dbText, 20);
      def.CreateField("Notes", tables::dbMemo);
      def.CreateField("Pages", tables::dbLong, 4);
      d.AppendTableDef(def);
      tables::Recordset rs = d.OpenRecordset("Books");
      for (int i = 0; i < rows; ++i) {
        rs.AddNew();
        // The second record gets a Null title, which lets a test see how Null text is carried
        // over. It needs at least two rows.
        if (i == 1) rs.SetField(0, tables::Value());
        else rs.SetField(0, tables::Value("book" + std::to_string(i)));
        rs.SetField(1, tables::Value("note" + std::to_string(i)));
        // Pages counts up from 100, so the number also tells which record was read: record 0 has
        // 100, record 1 has 101.
        rs.SetField(2, tables::Value(100 + i));
        rs.Update();
      }
      rs.Close();
      d.Close();
    }
    return db;
  }

  // The empty connect string marks the input as an Access table. The same path goes into FileName
  // and FileDatabase, and TableName matches the table that accessTable builds.
  std::unique_ptr<MyDataSrc> tablePreview(const fs::path& db) {
    auto s = std::make_unique<MyDataSrc>(*state);
    s->InputInfo()->FileName = db.string();
    s->InputInfo()->FileDatabase = db.string();
    s->InputInfo()->TableName = "Books";
    s->InputInfo()->ConnectString = "";
    s->InputInfo()->FontCode = std::to_string(kSl30);
    s->setSetDefaultOutput(true);
    return s;
  }

  // Records the message identifier of the next script-aware message box.
  void expectMessageBox() {
    // The handler is found by the form's name and the cast is unchecked, so name and type must
    // belong together. Pressing OK inside the handler ends the box; the identifier is read before
    // that.
    runner.on("frmMsgBoxDv", [this](QDialog& d) {
      messageIds.push_back(static_cast<ui::frmMsgBoxDv&>(d).ScriptButton1->DEVMsgId);
      static_cast<ui::frmMsgBoxDv&>(d).okClick();
    });
  }

  fs::path dir;
  std::unique_ptr<clsRegistry> reg;
  std::shared_ptr<ConvFrontModule> frontModule;
  std::unique_ptr<SourceViewState> state;
  ScriptedRunner runner;
  std::unique_ptr<ui::RunnerScope> runnerScope;
  std::vector<std::string> opened;
  // With 42 the viewers report nothing. A test that wants the message for a missing application
  // sets 31.
  int32_t openAnswer = 42;
  std::vector<std::string> messageIds;
  int pumps = 0;
};

// ---- the preview target --------------------------------------------------------------------------------------

TEST_F(Viewers, DefaultPreviewOutputByConnectString) {
  struct Case {
    const char* connect;
    bool set;  // whether the output descriptor gets a preview target
    const char* outConnect;
    const char* code;
    const char* font;
  } cases[] = {
      {"TXT;", true, "RTF;", "1360103", "DVW-TTMarvikEN"}, {"RTF;", true, "RTF;", "1360103", "DVW-TTMarvikEN"},
      {"DOC;", false, "", "", ""},                         {"", true, "", "1260104", "DVB-TTMarvik"},
      {"Excel 8.0;", true, "", "1260104", "DVB-TTMarvik"}, {"FoxPro 2.6;", true, "", "1260104", "DVB-TTMarvik"},
      {"P65;", true, "", "1260104", "DVB-TTMarvik"},       {"XLS;", true, "", "1260104", "DVB-TTMarvik"},
      {"txt;", true, "", "1260104", "DVB-TTMarvik"},
  };
  // The table has three groups. "TXT;" and "RTF;" get an RTF preview, "DOC;" gets no target, and
  // the other strings get a preview table. Case matters: "txt;" falls into the table group. A new
  // MyDataSrc per case keeps one result from leaking into the next.
  for (const Case& c : cases) {
    MyDataSrc s(*state);
    s.InputInfo()->ConnectString = c.connect;
    s.setSetDefaultOutput(true);
    auto out = s.OutputInfo();
    // Checked before the branch on c.set because the 10 percent is set for "DOC;" too, which gets
    // no target.
    EXPECT_EQ(s.PercentConvert(), 10) << c.connect;
    EXPECT_EQ(out->ConnectString, c.outConnect) << c.connect;
    EXPECT_EQ(out->FontCode, c.code) << c.connect;
    EXPECT_EQ(out->Font()->Name, c.font) << c.connect;
    if (!c.set) {
      EXPECT_EQ(out->FileName, "") << c.connect;
      continue;
    }
    EXPECT_EQ(out->TableName, "temp") << c.connect;
    EXPECT_EQ(out->Font()->Size, 14);
    // Both names must lie directly in the preview folder and consist of seven or eight digits
    // before .tmp, for example 9123456.tmp or 10123456.tmp.
    for (const std::string& name : {out->FileName, out->FileDatabase}) {
      EXPECT_EQ(fs::path(name).parent_path(), previews()) << c.connect;
      EXPECT_EQ(fs::path(name).extension(), ".tmp") << c.connect;
      EXPECT_TRUE(std::regex_match(fs::path(name).filename().string(), std::regex("[0-9]{1,2}[0-9]{6}\\.tmp")));
    }
  }
  // The preview folder is the user's own, never the install folder.
  struct stat st {};
  // No Convert has run in this test, so the folder must already be there once the targets are
  // chosen. The check is fatal because st holds nothing useful if stat fails.
  ASSERT_EQ(::stat(previews().c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read, write and search for the
  // owner, nothing for group and others.
  EXPECT_EQ(st.st_mode & 0777, 0700);
}

TEST_F(Viewers, SetDefaultOutputFalseChangesNothing) {
  MyDataSrc s(*state);
  s.InputInfo()->ConnectString = "TXT;";
  s.setSetDefaultOutput(false);
  EXPECT_FALSE(s.SetDefaultOutput());
  EXPECT_EQ(s.OutputInfo()->FileName, "");
  EXPECT_EQ(s.PercentConvert(), 0);
}

TEST_F(Viewers, PercentConvertHasAnUpperBoundOnly) {
  MyDataSrc s(*state);
  // A value above the bound is brought down to 100 and reported in a plain message box. The bound
  // itself is allowed, and there is no lower one: -5 is kept as it is, without a message.
  s.setPercentConvert(250);
  EXPECT_EQ(s.PercentConvert(), 100);
  ASSERT_EQ(runner.messages.size(), 1u);
  EXPECT_EQ(runner.messages[0].text, "Invalid Input. value must be less than or equal to 100");
  s.setPercentConvert(-5);
  EXPECT_EQ(s.PercentConvert(), -5);
  s.setPercentConvert(100);
  EXPECT_EQ(s.PercentConvert(), 100);
  EXPECT_EQ(runner.messages.size(), 1u);
  s.setMax(40);
  // decltype only looks at the type and does not call Max(). std::monostate carries no value, so
  // the 40 can't be read back. The extra parentheses keep the macro from splitting its argument at
  // the comma.
  EXPECT_TRUE((std::is_same_v<decltype(s.Max()), std::monostate>));
}

TEST_F(Viewers, NoOptionSelectedGivesAnEmptyChoice) {
  MyDataSrc s(*state);
  EXPECT_EQ(s.GetWhichOptionSelcted(), "");
  // The choice is read from the option buttons of the state's shared form and not from the source,
  // so it changes for s although s itself was not touched.
  state->viewRtf().optWeb->setChecked(true);
  EXPECT_EQ(s.GetWhichOptionSelcted(), "WB");
}

// ---- clean-up deletes only the component's own previews ------------------------------------------------------

TEST_F(Viewers, CleanUpDeletesOnlyItsOwnPreviewFiles) {
  fs::create_directories(previews());
  const fs::path userTmp = dir / "notes.tmp";          // a .tmp of the user's, elsewhere
  const fs::path userFile = dir / "letter.txt";        // any other file
  const fs::path inFolder = previews() / "keep.txt";   // not a preview, even in the folder
  for (const fs::path& p : {userTmp, userFile, inFolder}) writeFile(p, "precious");
  // Each target replaces the name that the default output had chosen, so DeleteTempFiles meets a
  // file name it did not make. The last one begins with the preview folder's path but climbs out
  // through "..", so comparing the beginning of the path would not be enough to refuse it.
  for (const fs::path& target : {userTmp, userFile, inFolder, fs::path("/etc/passwd"),
                                 previews() / ".." / ".." / "x.tmp"}) {
    MyDataSrc s(*state);
    s.InputInfo()->ConnectString = "TXT;";
    s.setSetDefaultOutput(true);
    s.OutputInfo()->FileName = target.string();
    s.DeleteTempFiles();
  }
  for (const fs::path& p : {userTmp, userFile, inFolder}) EXPECT_EQ(readFile(p), "precious") << p;
  EXPECT_TRUE(fs::exists("/etc/passwd"));

  // Its own preview goes; so do the earlier previews when the next sample starts.
  writeFile(dir / "in.txt", "abc");
  auto s = textPreview(dir / "in.txt");
  s->Convert();
  // The name is kept before the clean-up so that the check below doesn't depend on what
  // DeleteTempFiles leaves in the descriptor.
  const std::string preview = s->OutputInfo()->FileName;
  ASSERT_TRUE(fs::exists(preview));
  s->DeleteTempFiles();
  EXPECT_FALSE(fs::exists(preview));
  for (const fs::path& p : {userTmp, userFile, inFolder}) EXPECT_EQ(readFile(p), "precious") << p;
}

TEST_F(Viewers, DocumentInputsAreNeverDeleted) {
  for (const char* connect : {"DOC;", "P65;", "XLS;"}) {
    const fs::path doc = previews() / "report.tmp";  // even one that looks like a preview
    fs::create_directories(previews());
    writeFile(doc, "document");
    MyDataSrc s(*state);
    s.InputInfo()->FileName = doc.string();
    s.InputInfo()->ConnectString = connect;
    s.setSetDefaultOutput(true);
    s.Convert();
    // For these kinds Convert writes no sample but makes the output descriptor name the input
    // itself. The clean-up that follows therefore has the user's document as its target and has to
    // leave it alone.
    EXPECT_EQ(s.OutputInfo()->FileName, doc.string()) << connect;
    EXPECT_EQ(s.OutputInfo()->ConnectString, connect);
    writeFile(doc, "document");  // Convert clears earlier previews of the folder
    s.DeleteTempFiles();
    EXPECT_TRUE(fs::exists(doc)) << connect;
  }
}

TEST_F(Viewers, TableStructureIsNeverBuiltIntoSomeoneElsesDatabase) {
  const fs::path db = accessTable(3);
  const fs::path other = dir / "ledger.tmp";
  writeFile(other, "not ours");
  auto s = tablePreview(db);
  // Set after the default output, so Convert finds a database name that is not one of its own
  // previews. Comparing the whole content shows that nothing was built into the file, appended to
  // it or put in its place.
  s->OutputInfo()->FileDatabase = other.string();
  s->Convert();
  EXPECT_EQ(readFile(other), "not ours");
}

TEST_F(Viewers, SecondConvertReplacesTheFirstPreview) {
  writeFile(dir / "in.txt", "abc def");
  std::time_t now = 1700000000;
  // The lambda refers to the local variable, so raising now below moves the component's clock
  // without setting it again.
  state->clock = [&] { return now; };
  auto first = textPreview(dir / "in.txt");
  first->Convert();
  const std::string p1 = first->OutputInfo()->FileName;
  ASSERT_TRUE(fs::exists(p1));
  // The two previews must have different names here. If the second reused the first name, p1 would
  // still exist after the second Convert and the check below would fail.
  now += 61;
  auto second = textPreview(dir / "in.txt");
  second->Convert();
  EXPECT_FALSE(fs::exists(p1));
  EXPECT_TRUE(fs::exists(second->OutputInfo()->FileName));
}

// ---- the text sample ----------------------------------------------------------------------------------------

TEST(FilterPiece, Rules) {
  // A line feed after a carriage return stays as the line break, while a lone line feed becomes a
  // blank. The codes 1F and EF go together with the character after them if it is one they take:
  // "5" goes with 1F but "A" does not, "7" and "C" go with EF but "Z" does not. The literals are
  // split because a hex escape would swallow the digits that follow it.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"ab\r\ncd", "ab\ncd"},        {"ab\ncd", "ab cd"},          {"ab\r", "ab\r"},
      {"\nab", " ab"},               {"a\x1f" "5b", "ab"},          {"a\x1f" "Ab", "a\x1f" "Ab"},
      {"a\x1f-\x1e" "b", "ab"},      {"a\xef" "7b", "ab"},          {"a\xef" "Cb", "ab"},
      {"a\xef" "Zb", "a\xef" "Zb"},  {"a\x1e" "b", "ab"},           {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FilterPiece(c.in), c.out) << c.in;
}

TEST_F(Viewers, TextSampleStopsAtTwoThousandCharacters) {
  // Pieces of exactly 100 characters: 80, then up to the blank that ends the next 20.
  std::string in;
  // Each round adds 99 equal letters and a blank, so piece i consists of one letter and the output
  // shows which pieces were taken. In all that is 2,500 characters, more than the limit.
  for (int i = 0; i < 25; ++i) in += std::string(99, static_cast<char>('a' + i)) + " ";
  writeFile(dir / "in.txt", in);
  auto s = textPreview(dir / "in.txt");
  // A plain text output replaces the RTF one, so the engine's marks can be counted without RTF
  // codes around them.
  s->OutputInfo()->ConnectString = "TXT;";
  s->Convert();
  const std::string out = readFile(s->OutputInfo()->FileName);
  // The twentieth piece would bring the total to 2,000 and is no longer converted. So 19 pieces,
  // 1,900 characters, remain: "s" is the 19th letter and the last one present, "t" the first one
  // missing.
  EXPECT_EQ(countOf(out, "{1160101>"), 19);
  EXPECT_NE(out.find(std::string(99, 's')), std::string::npos);
  EXPECT_EQ(out.find(std::string(99, 't')), std::string::npos);
  EXPECT_GE(pumps, 20);
}

TEST_F(Viewers, EndlessInputEndsAtTheLimitInTheRtfRoad) {
  // A large input is no reason to read on: the preview holds the first 2,000 characters' worth.
  std::string in;
  // 100,000 characters, fifty times the limit.
  for (int i = 0; i < 20000; ++i) in += "word ";
  writeFile(dir / "in.txt", in);
  auto s = textPreview(dir / "in.txt");
  s->Convert();
  const std::string rtf = readFile(s->OutputInfo()->FileName);
  // rfind with position 0 looks at the beginning only, so this asks whether the file starts with
  // the RTF header.
  EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
  // 2,000 characters hold 400 words of five characters, blank included; the rest is slack for the
  // last piece.
  EXPECT_LT(countOf(rtf, "word"), 420);
  // About 20 pieces of 100 characters reach the limit. Reading the whole input would take about
  // 1,000 and go far past this bound.
  EXPECT_LT(pumps, 40);
}

TEST_F(Viewers, EnglishRunsKeepArialInTheRtfPreview) {
  writeFile(dir / "in.txt", "abc(((Hello)))def");
  auto s = textPreview(dir / "in.txt");
  s->Convert();
  const std::string rtf = readFile(s->OutputInfo()->FileName);
  EXPECT_NE(rtf.find("\\fcharset0 DVW-TTMarvikEN;"), std::string::npos);
  EXPECT_NE(rtf.find("\\fcharset0 Arial;"), std::string::npos);
  // RTF sizes are in half points, so fs28 is the 14 points of the preview face and fs20 is 10
  // points for the English run. The engine's braces must appear escaped, since a bare brace would
  // open or close an RTF group. "Hello" carries no mark because it never went through the engine.
  EXPECT_TRUE(std::regex_search(rtf, std::regex(R"(\\f1\\fs28 \\\{1160101>1360103:abc\\\}\\plain\\f2\\fs20 Hello\\plain\\f1\\fs28 \\\{1160101>1360103:def\\\})")))
      << rtf;
  // The triple parentheses only mark the English run and must not show up in the preview.
  EXPECT_EQ(rtf.find("((("), std::string::npos);
}

TEST_F(Viewers, EnglishInputIsCopiedInTimesNewRoman) {
  writeFile(dir / "in.txt", "plain English");
  auto s = textPreview(dir / "in.txt", "TXT;", 1100004);
  s->Convert();
  const std::string rtf = readFile(s->OutputInfo()->FileName);
  EXPECT_NE(rtf.find("Times New Roman;"), std::string::npos);
  EXPECT_NE(rtf.find("plain English"), std::string::npos);
  // With the English code 1100004 the text must not reach the engine, which would have left its
  // mark around it.
  EXPECT_EQ(rtf.find("{1100004>"), std::string::npos);
}

TEST_F(Viewers, ConversionFailureKeepsWhatWasConverted) {
  // Both pieces are exactly 100 characters: 99 and a blank, then 95 and the five of "FAIL ". The
  // first is therefore converted and written before the engine fails on the second.
  writeFile(dir / "in.txt", std::string(99, 'a') + " " + std::string(95, 'b') + "FAIL ");
  auto s = textPreview(dir / "in.txt");
  s->OutputInfo()->ConnectString = "TXT;";
  s->Convert();
  const std::string out = readFile(s->OutputInfo()->FileName);
  EXPECT_EQ(countOf(out, "{1160101>"), 1);
}

// ---- the RTF sample -----------------------------------------------------------------------------------------

TEST_F(Viewers, RtfSampleConvertsJustUnderThreeThousandCharacters) {
  if (!fs::exists(kApp / "libRtfPlain.so")) GTEST_SKIP() << "the RTF reader is not built";
  std::string body;
  // 10,000 characters, so the sample ends at its limit and not at the end of the input.
  for (int i = 0; i < 1000; ++i) body += "abcdefghi ";
  writeFile(dir / "in.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 " + body + "}");
  auto s = textPreview(dir / "in.rtf", "RTF;");
  s->OutputInfo()->ConnectString = "TXT;";
  s->Convert();
  const std::string out = readFile(s->OutputInfo()->FileName);
  // Takes the engine's marks out again, which leaves the characters that were sampled. The body
  // has no braces of its own, so removing each closing brace loses no text.
  const std::string text = std::regex_replace(out, std::regex("\\{1160101>1360103:|\\}"), "");
  EXPECT_GT(text.size(), 2900u);
  EXPECT_LT(text.size(), 3000u);
  // The sample must be an unbroken beginning of the input; a piece lost, doubled or out of order
  // would show here even if the length were right.
  EXPECT_EQ(text, body.substr(0, text.size()));
}

TEST_F(Viewers, RtfSampleIntoAnRtfPreview) {
  if (!fs::exists(kApp / "libRtfPlain.so")) GTEST_SKIP() << "the RTF reader is not built";
  writeFile(dir / "in.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 abc(((Hi)))def\\par}");
  auto s = textPreview(dir / "in.rtf", "RTF;");
  s->Convert();
  const std::string rtf = readFile(s->OutputInfo()->FileName);
  EXPECT_NE(rtf.find("\\fs20 Hi"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("{1160101>1360103:abc"), std::string::npos) << rtf;
}

// ---- the table sample ---------------------------------------------------------------------------------------

TEST(SampleRecords, RoundingAndTheLimitOfTwentyFive) {
  struct Case {
    int64_t count;
    int32_t percent;
    int64_t n;
  } cases[] = {{100, 10, 100}, {245, 10, 245}, {246, 10, 25}, {250, 10, 25}, {1000, 0, 1000},
               {0, 10, 0},     {255, 10, 25},  {5000, 1, 25}, {2449, 1, 2449}, {2450, 1, 2450}, {2451, 1, 25}};
  // The percentage of the records is rounded first. If it stays below 25 the whole table is taken,
  // otherwise 25 records. 246 at 10 percent is 24.6, rounded to 25, so 25 records; 245 gives 24.5,
  // which rounds to 24, so all 245 are taken. 5,000 at 1 percent is 50 and is cut to 25. Zero
  // percent therefore means the whole table.
  for (const Case& c : cases) EXPECT_EQ(SampleRecords(c.count, c.percent), c.n) << c.count << " at " << c.percent;
}

TEST_F(Viewers, TableSampleFillsThePreviewTable) {
  // 10 percent of 260 is 26, just over the limit, so the preview table must hold 25 records.
  const fs::path db = accessTable(260);
  auto s = tablePreview(db);
  s->Convert();
  auto out = s->OutputInfo();
  ASSERT_TRUE(state->isOwnPreview(out->FileDatabase));
  tables::Database d = tables::Workspace::OpenDatabase(out->FileDatabase, false, true, "");
  const tables::TableDef def = d.GetTableDef("temp");
  ASSERT_EQ(def.Fields.size(), 3u);
  EXPECT_EQ(def.Fields[0].Name, "Title");
  EXPECT_EQ(def.Fields[0].Size, 20);
  tables::Recordset rs = d.OpenRecordset("temp");
  EXPECT_EQ(rs.RecordCount(), 25);
  // The text is converted and cut to the field's 20 characters.
  EXPECT_EQ(rs.FieldValue(0).text(), std::string("{1160101>1260104:book0}").substr(0, 20));
  // A memo has no field size to be cut to, so the mark is complete, closing brace included. The
  // number in the next field is copied without conversion.
  EXPECT_EQ(rs.FieldValue(1).text(), "{1160101>1260104:note0}");
  EXPECT_EQ(rs.FieldValue(2).text(), "100");
  rs.MoveNext();
  EXPECT_EQ(rs.FieldValue(0).text(), " ");  // a Null text becomes one blank
  rs.Close();
  d.Close();
  // The input is as it was.
  tables::Database in = tables::Workspace::OpenDatabase(db.string(), false, true, "");
  EXPECT_EQ(in.OpenRecordset("Books").RecordCount(), 260);
  // sqlite3 reads the preview database as it is: the sample's size and its converted text.
  KARVELO_REQUIRE_PROGRAM("sqlite3");
  const std::string query = "select count(*), min(Pages) from temp; select Title, Notes, Pages from temp limit 2";
  // The single quotes keep the shell from splitting the path or reading the semicolon and brackets
  // of the query. The recordset and database were closed above, before the other program opens the
  // file.
  const std::string command =
      "sqlite3 '" + out->FileDatabase + "' '" + query + "' > '" + (dir / "read.txt").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(readFile(dir / "read.txt"),
            "25|100\n"
            "{1160101>1260104:boo|{1160101>1260104:note0}|100\n"
            " |{1160101>1260104:note1}|101\n");
}

TEST_F(Viewers, EnglishTableIsCopiedAndReportedAsEnglish) {
  const fs::path db = accessTable(2);
  auto s = tablePreview(db);
  // Changed after the default output was chosen, so the target still says 1260104 with its own
  // face. Convert has to correct both on the way, as the next checks show.
  s->InputInfo()->FontCode = "1100004";
  s->Convert();
  EXPECT_EQ(s->OutputInfo()->FontCode, "1100004");
  EXPECT_EQ(s->OutputInfo()->Font()->Name, "Times New Roman");
  tables::Database d = tables::Workspace::OpenDatabase(s->OutputInfo()->FileDatabase, false, true, "");
  EXPECT_EQ(d.OpenRecordset("temp").FieldValue(0).text(), "book0");
}

TEST_F(Viewers, MemoIsConvertedInPiecesOf32768) {
  const fs::path db = dir / "memo.mdb";
  {
    tables::Database d = tables::Workspace::CreateDatabase(db.string(), "");
    tables::TableDef def = tables::Database::CreateTableDef("Books");
    def.CreateField("Notes", tables::dbMemo);
    d.AppendTableDef(def);
    tables::Recordset rs = d.OpenRecordset("Books");
    rs.AddNew();
    // 70,000 characters make two full pieces of 32,768 and a rest of 4,464.
    rs.SetField(0, tables::Value(std::string(70000, 'm')));
    rs.Update();
    rs.Close();
    d.Close();
  }
  fakes::Engine engine;
  // Clears the engine's record so that the calls counted below come from this Convert.
  engine.reset();
  auto s = tablePreview(db);
  s->Convert();
  // The front hands the engine smaller pieces of its own; none of them crosses the memo's piece boundaries.
  std::set<size_t> ends;
  size_t at = 0;
  // Adds up the lengths of the engine's calls and keeps each running total, that is, each position
  // in the memo where a call ended.
  for (int i = 0; i < engine.calls(); ++i) ends.insert(at += engine.text(i).size());
  EXPECT_EQ(at, 70000u);
  // The two offsets can only be in the set if a call ended exactly there. A call that ran across a
  // piece boundary would skip that total.
  EXPECT_TRUE(ends.count(32768) && ends.count(65536));
  tables::Database d = tables::Workspace::OpenDatabase(s->OutputInfo()->FileDatabase, false, true, "");
  tables::Recordset rs = d.OpenRecordset("temp");
  const std::string memo = std::regex_replace(rs.FieldValue(0).text(), std::regex("\\{1160101>1260104:|\\}"), "");
  EXPECT_EQ(memo, std::string(70000, 'm'));
}

TEST_F(Viewers, WorkbookInputIsReadWithItsFirstRowAsData) {
  MyDataSrc s(*state);
  s.InputInfo()->FileName = (dir / "book.xlsx").string();
  s.InputInfo()->FileDatabase = (dir / "book.xlsx").string();
  s.InputInfo()->TableName = "Sheet1$";
  s.InputInfo()->ConnectString = "Excel 8.0;";
  s.InputInfo()->FontCode = std::to_string(kSl30);
  s.setSetDefaultOutput(true);
  s.Convert();  // the workbook is missing: the sample fails quietly
  // The two options are added to the input's own connect string, and they are there although the
  // workbook could not be read. HDR=NO is what makes the first row count as data.
  EXPECT_EQ(s.InputInfo()->ConnectString, "Excel 8.0; HDR=NO; IMEX=1;");
  EXPECT_TRUE(runner.messages.empty());
}

// ---- the input preview --------------------------------------------------------------------------------------

class Preview : public Viewers {
 protected:
  void SetUp() override {
    // The base comes first because it creates the folder and opens the registry that the next two
    // lines write to.
    Viewers::SetUp();
    writeFile(dir / "in.txt", "abc def");
    setting("Software\\Karvelo\\Input", "RefCodeFile", "NW");
  }
  // The wizard's order: Convert, ViewFile (the script runs in the form), DeleteTempFiles.
  std::unique_ptr<MyDataSrc> run(std::function<void(ViewRTF&)> script, const std::string& code = "",
                                 int32_t index = 1) {
    auto s = textPreview(dir / "in.txt");
    s->FontCode = code;
    // The index is the entry of the code list that the form starts with. OK writes it to the Code
    // setting, which is why a test that changes nothing expects "1" there.
    s->FontCodeListIndex = index;
    s->Convert();
    // Kept here because the form can convert again and change the output name, and the tests ask
    // afterwards whether this first file is gone.
    preview = s->OutputInfo()->FileName;
    // Registered before ViewFile, which runs the form and returns when the script has closed it.
    // The script must therefore press a button or close the form.
    runner.on("ViewRTF", [script](QDialog& d) { script(static_cast<ViewRTF&>(d)); });
    s->ViewFile();
    s->DeleteTempFiles();
    return s;
  }
  std::string preview;
  // How the preview's bytes in its face read on the screen.
  static QString shownAs(const std::string& bytes) { return ui::LegacyText::display(bytes, QFont("DVW-TTMarvikEN", 14)); }
};

TEST_F(Preview, OkKeepsTheChoiceAndWritesTheSettings) {
  QString shown, title;
  std::string codeText;
  auto s = run([&](ViewRTF& f) {
    shown = f.RichTextBox1->toPlainText();
    title = f.windowTitle();
    codeText = f.codeText();
    f.swfOk->Click();
  });
  // The pane doesn't show the raw bytes but their reading in the preview face, so the expected
  // text goes through the same display step. trimmed() leaves out blanks and line ends at the
  // edges.
  EXPECT_EQ(shown.trimmed(), shownAs("{1160101>1360103:abc def}").trimmed());
  EXPECT_EQ(title.toStdString(), ui::ShortenFileName((dir / "in.txt").string(), 35));
  EXPECT_TRUE(state->SharedPreviewAccepted);
  EXPECT_EQ(value("Software\\Karvelo\\Input", "RefCodeFile"), "NW");
  EXPECT_EQ(value("Software\\Karvelo\\Input", "Code"), "1");
  EXPECT_EQ(value("Software\\Karvelo\\Input", "PrevRefCodeFile"), "NW");
  EXPECT_EQ(s->FontCode, codeText);
  EXPECT_EQ(s->FontCodeID.size(), 7u);
  EXPECT_FALSE(fs::exists(preview));
}

// Closing the window counts as Cancel. Both rounds use the same state, so a choice left over from
// the first would show up in the second.
TEST_F(Preview, CancelAndClosingDropTheChoice) {
  for (bool close : {false, true}) {
    auto s = run([&](ViewRTF& f) {
      if (close) f.close();
      else f.swfCancel->Click();
    });
    EXPECT_EQ(s->FontCode, "");
    EXPECT_EQ(s->FontCodeID, "");
    // run() had started the form with entry 1, so the 0 shows that the shared index was reset and
    // not just left alone.
    EXPECT_EQ(state->SharedFontCodeListIndex, 0);
    EXPECT_EQ(value("Software\\Karvelo\\Input", "Code"), "");
    EXPECT_FALSE(fs::exists(preview));
  }
}

TEST_F(Preview, OptionsFillTheCodeBoxAndWriteTheirSettings) {
  struct Case {
    const char* option;
    const char* prev;
    const char* refCode;
    const char* direction;
  } cases[] = {{"optWeb", "WB", "NW", ""},
               {"OptEngToMarathi", "NW", "EtoM", "EtoM"},
               {"OptMarathiToEng", "NW", "MtoE", "MtoE"}};
  for (const Case& c : cases) {
    // Choosing an option writes these settings at once, even though the form is then cancelled.
    // Without the reset each case would start from the values of the one before.
    setting("Software\\Karvelo\\Input", "RefCodeFile", "NW");
    setting("Software\\Karvelo\\Input", "EtoM_MtoE", "");
    int count = 0;
    QString first;
    run([&](ViewRTF& f) {
      f.findChild<QRadioButton*>(c.option)->setChecked(true);
      count = f.cmbCodeIp->count();
      first = f.cmbCodeIp->currentText();
      f.swfCancel->Click();
    });
    // The Web option leaves its "WB" in PrevRefCodeFile and keeps RefCodeFile. The two direction
    // options do it the other way round: RefCodeFile takes the direction, and PrevRefCodeFile
    // keeps "NW".
    EXPECT_EQ(value("Software\\Karvelo\\Input", "PrevRefCodeFile"), c.prev) << c.option;
    EXPECT_EQ(value("Software\\Karvelo\\Input", "RefCodeFile"), c.refCode) << c.option;
    EXPECT_EQ(value("Software\\Karvelo\\Input", "EtoM_MtoE"), c.direction) << c.option;
    EXPECT_GT(count, 0) << c.option;
    if (std::string(c.option) == "OptEngToMarathi") {
      EXPECT_EQ(count, 1);
      EXPECT_EQ(first, "Ascii (English) Files");
    }
  }
}

TEST_F(Preview, DirectionLabelsFollowTheLanguage) {
  for (const char* language : {"Hindi", "Marathi"}) {
    // The language changes between two runs on the same state, so the labels have to be set each
    // time the form is shown. The ampersand in a caption marks the shortcut letter.
    setting("Software\\Karvelo", "LanguageOption", language);
    std::string a, b;
    run([&](ViewRTF& f) {
      a = ui::caption(f.lblEngToMarathi);
      b = ui::caption(f.lblMarathiToEnglish);
      f.swfCancel->Click();
    });
    const bool hindi = std::string(language) == "Hindi";
    EXPECT_EQ(a, hindi ? "&Eng to Hindi" : "&Eng to Marathi");
    EXPECT_EQ(b, hindi ? "&Hindi to Eng" : "&Marathi to Eng");
  }
}

TEST_F(Preview, ViewConvertsAgainWithTheChosenCode) {
  fakes::Engine engine;
  QString after;
  run([&](ViewRTF& f) {
    f.setListIndex(0);
    // The first conversion ran before the form opened; clearing its calls here lets the count
    // below prove that the View button converted again.
    engine.reset();
    f.swfView->Click();
    after = f.RichTextBox1->toPlainText();
    f.swfOk->Click();
  });
  ASSERT_GT(engine.calls(), 0);
  // The code of entry 0 depends on the list, so the expected text is built from the identifier
  // that the form left in the state.
  const std::string id = state->SharedFontCodeID;
  EXPECT_FALSE(id.empty());
  EXPECT_EQ(after.trimmed(), shownAs("{" + id + ">1360103:abc def}").trimmed());
  EXPECT_EQ(value("Software\\Karvelo\\Input", "Code"), "0");
  // Only the latest preview is left behind until the caller's clean-up, which removed it.
  EXPECT_TRUE(fs::is_empty(previews()));
}

TEST_F(Preview, TablePreviewInTheGrid) {
  const fs::path db = accessTable(260);
  auto s = tablePreview(db);
  s->Convert();
  int rows = 0;
  std::string cell, title;
  runner.on("ViewData", [&](QDialog& d) {
    auto& f = static_cast<ViewData&>(d);
    rows = f.MSFlexGrid1->rowCount();
    cell = viewers::TableGrid::cellBytes(f.MSFlexGrid1, 0, 1);
    title = f.windowTitle().toStdString();
    f.Combo2->setEditText("abc");  // a size that is not a number: its message, and the preview goes on
    // Registered from inside the running form and before the signal below, because that signal
    // raises the box while the form is still open.
    expectMessageBox();
    emit f.Combo2->activated(0);
    f.swfOk->Click();
  });
  s->ViewFile();
  EXPECT_EQ(rows, 25);
  EXPECT_EQ(cell, "{1160101>1260104:note0}");
  EXPECT_EQ(title, ui::ShortenFileName(db.string(), 35) + ":TABLE-Books");
  EXPECT_EQ(messageIds, std::vector<std::string>{"msg091"});
  EXPECT_TRUE(state->SharedPreviewAccepted);
  // The table form writes the choice on Ok only.
  EXPECT_EQ(value("Software\\Karvelo\\Input", "PrevRefCodeFile"), "");
}

TEST_F(Preview, MessagesOfTheInputPreview) {
  SourceViewer v(*state);
  // With neither a file nor a database name, the viewer stops with a plain box before it tries to
  // open anything.
  v.ViewFile("", "", "TXT;", "");
  ASSERT_EQ(runner.messages.size(), 1u);
  EXPECT_EQ(runner.messages[0].text, "File not exist");
  v.ViewFile("x.mdb", (dir / "missing.mdb").string(), "", "", "temp");
  ASSERT_EQ(runner.messages.size(), 2u);
  EXPECT_EQ(runner.messages[1].text,
            "Unable to view file. If file is not created yet,please create it by Karvelo and then try view");
  // A publication with no application for it.
  openAnswer = 31;
  expectMessageBox();
  v.ViewFile((dir / "book p65.p65").string(), "", "P65;", "");
  EXPECT_EQ(opened, std::vector<std::string>{(dir / "book p65.p65").string()});
  EXPECT_EQ(messageIds, std::vector<std::string>{"msg071"});
  // A document opens in its own program; nothing is shown here.
  v.ViewFile((dir / "a; rm -rf x.docx").string(), "", "DOC;", "");
  EXPECT_EQ(opened.back(), (dir / "a; rm -rf x.docx").string());
  // openAnswer is still 31 for the DOC call, yet the list holds one box, the one from the P65
  // call. A document that can't be opened is thus not reported here.
  EXPECT_EQ(runner.shown, std::vector<QString>{"frmMsgBoxDv"});
}

// ---- the file viewer ----------------------------------------------------------------------------------------

TEST_F(Viewers, FileViewerShowsTextAndTables) {
  fileviewer::Viewer v;
  const fs::path longName = dir / "a-folder-with-a-long-name" / "converted-output.txt";
  fs::create_directories(longName.parent_path());
  writeFile(longName, "line one\r\nline two");
  QString text, title;
  runner.on("ViewRTF", [&](QDialog& d) {
    // Both viewers name their form "ViewRTF" but use different classes. The cast has to name the
    // class of the viewer under test, since nothing checks it.
    auto& f = static_cast<fileviewer::ViewRTF&>(d);
    text = f.RichTextBox1->toPlainText();
    title = f.windowTitle();
    f.hide();
  });
  v.ViewFile(longName.string(), "", "TXT;", "");
  // The carriage return and line feed pair must give one line break, not two.
  EXPECT_EQ(text, "line one\nline two");
  // A long path is shortened to its first 16 and last 15 characters with four dots between them,
  // 35 characters in all.
  EXPECT_EQ(title.toStdString(), longName.string().substr(0, 16) + "...." +
                                     longName.string().substr(longName.string().size() - 15));

  const fs::path db = accessTable(3);
  int rows = 0;
  runner.on("ViewData", [&](QDialog& d) {
    rows = static_cast<fileviewer::ViewData&>(d).MSFlexGrid1->rowCount();
    d.hide();
  });
  v.ViewFile(db.string(), db.string(), "", "", "Books");
  // This viewer shows the whole table, unlike the source preview, which takes a sample.
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(v.TempFileName(), (fs::temp_directory_path() / "~D903F.tmp").string());
}

TEST_F(Viewers, FileViewerPanesFollowTheFormsSize) {
  auto& text = fileviewer::Viewer::viewRtf();
  text.show();
  text.resize(700, 500);
  // The resize must be delivered before the pane has its new size, so the events are run while the
  // form is still visible.
  QApplication::processEvents();
  text.hide();
  // Whole-number division: 200 / 15 is 13 and 1000 / 15 is 66, so a form of 700 by 500 gives a
  // pane of 687 by 434. The grid below follows the same margins.
  EXPECT_EQ(text.RichTextBox1->size(), QSize(700 - 200 / 15, 500 - 1000 / 15));
  auto& table = fileviewer::Viewer::viewData();
  table.show();
  table.resize(640, 420);
  QApplication::processEvents();
  table.hide();
  EXPECT_EQ(table.MSFlexGrid1->size(), QSize(640 - 200 / 15, 420 - 1000 / 15));
}

TEST_F(Viewers, FileViewerMessages) {
  const fs::path db = accessTable(1);
  // The folder exists but holds no table, so the dBASE case fails on the table and not on the
  // folder.
  fs::create_directories(dir / "dbf");
  struct Case {
    std::string file, database, connect, table;
    const char* plain;     // ViewFile: the plain box, or
    const char* viewFile;  // ViewFile: the message, or "" for none
    const char* withLock;  // ViewFileWithLock
  } cases[] = {
      {"", "", "TXT;", "", "File not exist", "", ""},
      {db.string(), db.string(), "", "NoSuchTable", nullptr, "msg083", "msg091"},
      {"x.mdb", (dir / "missing.mdb").string(), "", "temp", nullptr, "msg082", "msg091"},
      {"people.dbf", (dir / "dbf").string(), "dBASE IV;", "people", nullptr, "msg084", "msg091"},
      {(dir / "missing.txt").string(), "", "TXT;", "", nullptr, "", "msg091"},
  };
  fileviewer::Viewer v;
  for (const Case& c : cases) {
    for (bool lock : {false, true}) {
      // The runner and the list add up over the calls, so they are emptied before each one.
      // Otherwise a message from the case before could satisfy the check.
      runner.messages.clear();
      messageIds.clear();
      runner.shown.clear();
      expectMessageBox();
      if (lock) v.ViewFileWithLock(c.file, c.database, c.connect, "", c.table);
      else v.ViewFile(c.file, c.database, c.connect, "", c.table);
      // The plain box is the same with and without the lock, so these cases need no further look.
      // For the others ViewFile has a message per cause, or none for the missing text file, while
      // ViewFileWithLock gives msg091 throughout.
      if (c.plain) {
        ASSERT_EQ(runner.messages.size(), 1u);
        EXPECT_EQ(runner.messages[0].text, c.plain);
        continue;
      }
      const std::string expected = lock ? c.withLock : c.viewFile;
      EXPECT_EQ(messageIds, expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected})
          << c.file << " " << c.table << (lock ? " with lock" : "");
      // No form is shown after a failure.
      for (const QString& s : runner.shown) EXPECT_EQ(s, "frmMsgBoxDv");
    }
  }
}

TEST_F(Viewers, FileViewerOpensDocumentsWithAnArgumentList) {
  fileviewer::Viewer v;
  const std::string odd = (dir / "Budget $(whoami); 'q'.xlsx").string();
  v.ViewFileWithLock(odd, "", "XLS;", "");
  v.ViewFile((dir / "pub.sla").string(), "", "P65;", "");
  v.ViewFile((dir / "letter.docx").string(), "", "DOC;", "");
  // Each path must arrive whole and unchanged, in the order of the calls, with its blanks, quotes
  // and shell characters untouched. No form of the viewer's own may appear for these three kinds.
  EXPECT_EQ(opened, (std::vector<std::string>{odd, (dir / "pub.sla").string(), (dir / "letter.docx").string()}));
  EXPECT_TRUE(runner.shown.empty());
}

TEST_F(Viewers, RichPaneStylesAndFaces) {
  writeFile(dir / "styled.rtf",
            "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil Courier New;}}"
            "\\f0\\fs24 plain \\b bold\\b0  \\f1\\fs20 mono\\par next}");
  QTextEdit pane;
  viewers::RichPane::loadFile(&pane, (dir / "styled.rtf").string());
  EXPECT_EQ(pane.toPlainText(), "plain bold mono\nnext");
  QTextCursor c(pane.document());
  // "plain " takes positions 0 to 5, so 6 to 10 selects exactly the word "bold". Style 0 is the
  // one that \b switches on.
  c.setPosition(6);
  c.setPosition(10, QTextCursor::KeepAnchor);
  pane.setTextCursor(c);
  EXPECT_TRUE(viewers::RichPane::selectionHas(&pane, 0));
  EXPECT_EQ(viewers::RichPane::selectionFace(&pane), "Arial");
  // \fs24 is in half points and so reads as 12 points.
  EXPECT_EQ(viewers::RichPane::selectionSize(&pane), 12);
  c.setPosition(0);
  c.setPosition(15, QTextCursor::KeepAnchor);
  pane.setTextCursor(c);
  // A style counts only if the whole selection has it. This selection runs from "plain" to "mono",
  // and just the middle word is bold.
  EXPECT_FALSE(viewers::RichPane::selectionHas(&pane, 0));
  EXPECT_EQ(viewers::RichPane::selectionFace(&pane), "");  // two faces: the boxes blank
  EXPECT_EQ(viewers::RichPane::selectionSize(&pane), 0);
  viewers::RichPane::setSelectionStyle(&pane, 2, true);
  EXPECT_TRUE(viewers::RichPane::selectionHas(&pane, 2));
}

TEST_F(Viewers, RichPaneTakesDamagedRtfWithoutHarm) {
  const std::string cases[] = {
      "{\\rtf1", "{\\rtf1 abc\\", "{\\rtf1 abc\\'", "{\\rtf1 abc\\'4", "{\\rtf1}}}}} tail",
      "{\\rtf1 " + std::string(20000, '{') + "deep", "{\\rtf1 \\uc9999 \\u-1 x\\u99999999999999999999 y}",
      "{\\rtf1{\\fonttbl{\\f0 A;}{\\f1{\\*\\panose 0}B;}}\\f7 no such font\\f1 b}",
      "{\\rtf1 \\fs-4 \\fs999999999999 big}",
  };
  // One pane takes all the files in turn, so the test also shows that each load replaces what the
  // one before left, whatever state that file ended in.
  QTextEdit pane;
  for (const std::string& c : cases) {
    writeFile(dir / "bad.rtf", c);
    viewers::RichPane::loadFile(&pane, (dir / "bad.rtf").string());
  }
  // Only the text of the last file remains, and its negative and oversized font sizes neither drop
  // the text nor leak into it.
  EXPECT_EQ(pane.toPlainText(), "big");
  // A missing file is an error the caller must catch, while a damaged one is read as far as it
  // goes.
  EXPECT_THROW(viewers::RichPane::loadFile(&pane, (dir / "none.rtf").string()), viewers::ViewError);
}

// ---- a real Marathi sample through the real engine and the display layer ----------------------------------

class Marathi : public Viewers {
 protected:
  // Doesn't call the base SetUp, which would load the fakes' engine. When it skips, state stays
  // null, and TearDown allows for that.
  void SetUp() override {
    if (!fs::exists(kApp / "libGlyphRecoder.so") || !fs::exists(kApp / "libRtfPlain.so"))
      GTEST_SKIP() << "the engine or the RTF reader is not built";
    setUpWith(kApp / "libGlyphRecoder.so");
  }
};

TEST_F(Marathi, TextPreviewReadsAsDevanagari) {
  fs::copy_file(kData / "marathi.dvbw.txt", dir / "in.txt");
  setting("Software\\Karvelo\\Input", "RefCodeFile", "NW");
  auto s = textPreview(dir / "in.txt", "TXT;", 1500104);
  s->Convert();
  QString shown;
  runner.on("ViewRTF", [&](QDialog& d) {
    // The text is taken while the form is up; hiding the form then lets ViewFile return.
    shown = static_cast<ViewRTF&>(d).RichTextBox1->toPlainText();
    d.hide();
  });
  s->ViewFile();
  EXPECT_TRUE(hasDevanagari(shown)) << shown.toStdString();
  // The first check accepts a single Devanagari letter, while this one needs a whole word with
  // conjuncts, so wrongly joined or reordered glyphs are caught too.
  EXPECT_TRUE(shown.contains(QString::fromUtf8("महाराष्ट्र"))) << shown.toStdString();
}

TEST_F(Marathi, RtfPreviewReadsAsDevanagari) {
  fs::copy_file(kData / "marathi.dvbw.rtf", dir / "in.rtf");
  // Same code as the text test but read through the RTF reader, so a failure here alone points to
  // that reader or its pieces and not to the engine.
  auto s = textPreview(dir / "in.rtf", "RTF;", 1500104);
  s->Convert();
  QString shown;
  runner.on("ViewRTF", [&](QDialog& d) {
    shown = static_cast<ViewRTF&>(d).RichTextBox1->toPlainText();
    d.hide();
  });
  s->ViewFile();
  EXPECT_TRUE(shown.contains(QString::fromUtf8("मुंबई"))) << shown.toStdString();
}

}  // namespace
