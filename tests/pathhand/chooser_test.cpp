// The chooser run as the wizard's pages run it, with doubles for the file dialog and the format converter:
// cancel, the output that is the input, an existing output, a missing remembered folder, a picked file that
// keeps its extension, the table names of each format, and the database of a choice.
#include <gtest/gtest.h>

#include <fstream>

#include "dialogs.h"
#include "env.h"
#include "runner.h"

namespace karvelo::pathhand {
namespace {

namespace fs = std::filesystem;

// The test fills in the answers (browsed, file, connect, format, pattern, dirExists) and the
// dialog writes back what it was told (tag, title, titles). It is kept apart from the dialog
// because the handler gets a dialog it owns through a unique_ptr, so the record has to outlive
// that object.
struct DialogScript {
  std::string tag, title, browsed, file, connect, format, pattern = "*.txt";
  // The title field holds just the last title set, so a test that needs the first one, such as
  // "Open" or "Save As", reads titles.front().
  std::vector<std::string> titles;
  bool dirExists = true;
  int shown = 0;
};

// Answers from the script without showing a window. It holds the script by reference, so the
// script must outlive the dialog.
class FakeDialog : public ChooserDialog {
 public:
  explicit FakeDialog(DialogScript& s) : s_(s) {}
  void setTag(const std::string& tag) override { s_.tag = tag; }
  void setDialogTitle(const std::string& title) override {
    s_.title = title;
    s_.titles.push_back(title);
  }
  bool DirExists(const std::string&) override { return s_.dirExists; }
  std::string BrowseForFolder(const std::string&) override { return s_.browsed; }
  void ShowOpen() override { ++s_.shown; }
  std::string FileName() override { return s_.file; }
  std::string ConnectStr() override { return s_.connect; }
  std::string FormateSelected() override { return s_.format; }
  std::string GetDefPattern() override { return s_.pattern; }

 private:
  DialogScript& s_;
};

// The dialogs field counts requests for a table name, which lets a test tell a name picked by the
// user from one worked out without asking.
struct TableScript {
  bool valid = true;
  std::string table = "People";
  int dialogs = 0;
};

class FakeTables : public TableChooser {
 public:
  explicit FakeTables(TableScript& s) : s_(s) {}
  // The verdict is the same for any file, so a file accepted while valid is false was accepted
  // without regard to it.
  bool IsValidFormat(const std::string&, const std::string&) override { return s_.valid; }
  std::string GetTableNameDialog(const std::string&, std::string&, bool) override {
    ++s_.dialogs;
    return s_.table;
  }

 private:
  TableScript& s_;
};

// Swaps the dialog and table chooser factories for ones that build a new double at each call. All
// the doubles share the fixture's two scripts, so what they record adds up over several choices in
// one test unless the test clears it.
class Chooser : public ::testing::Test {
 protected:
  test::Scope scope;
  test::Messages messages;
  DialogScript dialog;
  TableScript tables;
  void SetUp() override {
    neighbours().dialog = [this] { return std::make_unique<FakeDialog>(dialog); };
    neighbours().tables = [this] { return std::make_unique<FakeTables>(tables); };
    scope.set("Software\\Karvelo\\Input", "RefFormatFile", "IP");
  }
  // Both factories capture the fixture's this pointer, so they must be replaced before the fixture
  // is destroyed; a later call would otherwise reach dead scripts.
  void TearDown() override {
    neighbours().dialog = makeToolkitDialog;
    neighbours().tables = nullptr;
  }
  std::string out(const char* name) { return scope.get("Software\\Karvelo\\Output", name); }
  // Really creates the file, since several outcomes turn on whether the picked file is on disk.
  // The temporary stream closes at the end of its statement, so the content is written before the
  // path is returned. For a file that must not exist, build the path from scope.work instead.
  fs::path file(const std::string& name, const std::string& content = "x") {
    std::ofstream(scope.work / name) << content;
    return scope.work / name;
  }
};

TEST_F(Chooser, CancelEmptiesTheChoice) {
  PathHandler h;
  // An old name is set first, so the empty name below shows that cancelling clears the choice and
  // doesn't just leave it untouched.
  h.setFileName("/old");
  dialog.file = "";
  h.GetFileTableName("OP");
  EXPECT_EQ(h.FileName(), "");
  EXPECT_EQ(h.ConnectString(), "");
  EXPECT_EQ(h.TableName(), "");
  EXPECT_EQ(h.FormatSelected(), "");
  EXPECT_FALSE(h.DisplayTable());
  EXPECT_EQ(out("OverWriteFile"), "0");
  EXPECT_EQ(dialog.title, "");
}

TEST_F(Chooser, InputSideTakesTheInputListAndOpensAsOpen) {
  PathHandler h;
  dialog.file = file("in.txt").string();
  dialog.connect = "TXT;";
  dialog.format = "Text file";
  h.GetFileTableName("IP");
  EXPECT_EQ(dialog.tag, "IP");
  EXPECT_EQ(dialog.titles.front(), "Open");
  EXPECT_EQ(h.FileName(), (scope.work / "in.txt").string());
  EXPECT_EQ(h.TableName(), "Not a Database File___/");
  EXPECT_EQ(h.FormatSelected(), "Text file");
  // "ip" in lower case is not an input type: the dialog saves, with no same-file check.
  dialog.titles.clear();
  // The titles were cleared above because the list grows with each choice; its front would still
  // be the "Open" of the first call.
  h.GetFileTableName("ip");
  EXPECT_EQ(dialog.titles.front(), "Save As");
}

TEST_F(Chooser, AnOutputThatIsTheInputIsRefusedBeforeAnythingIsWritten) {
  const fs::path in = file("same.txt");
  // The input to compare with comes from the stored settings; the handler itself is given no file
  // name here.
  scope.set("Software\\Karvelo\\Input", "FileName", in.string());
  PathHandler h;
  dialog.connect = "TXT;";
  // The very path, and a path that reaches the same file another way.
  for (const std::string& picked : {in.string(), (scope.work / "." / "same.txt").string()}) {
    messages.asked.clear();
    dialog.file = picked;
    h.GetFileTableName("OP");
    EXPECT_EQ(h.FileName(), "") << picked;
    EXPECT_EQ(h.TableName(), "");
    EXPECT_EQ(messages.asked, std::vector<std::string>{"msg020"});
    // The picked file does exist, yet the flag stays "0": the refusal comes before the overwrite
    // mark.
    EXPECT_EQ(out("OverWriteFile"), "0");
  }
  // On Linux letter case names another file: SAME.TXT is a new output.
  messages.asked.clear();
  dialog.file = (scope.work / "SAME.TXT").string();
  h.GetFileTableName("OP");
  // SAME.TXT is not on disk, so it counts as a new name and takes its extension from the pattern
  // "*.txt", giving SAME.txt.
  EXPECT_EQ(h.FileName(), (scope.work / "SAME.txt").string());
  EXPECT_TRUE(messages.asked.empty());
}

TEST_F(Chooser, AnExistingOutputIsMarkedForOverwriting) {
  PathHandler h;
  dialog.connect = "TXT;";
  dialog.file = file("exists.txt").string();
  h.GetFileTableName("OP");
  EXPECT_EQ(out("OverWriteFile"), "1");
  // The flag was just set to "1", so this second choice shows that it is written afresh for a new
  // file and not left over.
  dialog.file = (scope.work / "fresh.txt").string();
  h.GetFileTableName("OP");
  EXPECT_EQ(out("OverWriteFile"), "0");
  EXPECT_EQ(h.FileName(), (scope.work / "fresh.txt").string());
}

TEST_F(Chooser, AMissingRememberedFolderIsReplaced) {
  PathHandler h;
  dialog.dirExists = false;
  // The script's file is empty, so both choices here end as cancelled; the folder settings are
  // stored all the same.
  messages.answers = {"Cancel"};
  h.GetFileTableName("OP");
  EXPECT_EQ(messages.asked.front(), "msg032");
  EXPECT_EQ(out("PrevFolder"), scope.work.string());  // the home folder
  EXPECT_EQ(out("Folder"), scope.work.string());
  messages.answers = {"Ok"};
  dialog.browsed = "/tmp";
  h.GetFileTableName("IP");
  EXPECT_EQ(scope.get("Software\\Karvelo\\Input", "Folder"), "/tmp");
}

TEST_F(Chooser, APickedFileKeepsItsOwnExtension) {
  PathHandler h;
  dialog.connect = "TXT;";
  struct Case {
    std::string name, pattern, expected;
  };
  const Case cases[] = {
      {"notes.ACI", "*.txt;*.aci", "notes.ACI"},  // an existing file in another letter case
      {"notes.data", "*.*", "notes.data"},         // any file under "*.*"
      {"new.doc", "*.txt", "new.txt"},             // a new name gets the format's extension
      {"plain", "*.txt", "plain.txt"},
  };
  // Just these two files are created. new.doc and plain stay absent, and that is why their
  // extensions are replaced or added.
  file("notes.ACI");
  file("notes.data");
  for (const Case& c : cases) {
    dialog.file = (scope.work / c.name).string();
    dialog.pattern = c.pattern;
    h.GetFileTableName("IP");
    EXPECT_EQ(h.FileName(), (scope.work / c.expected).string()) << c.name;
  }
}

TEST_F(Chooser, TableNamesFollowTheConnectString) {
  struct Case {
    std::string name, connect, table;
    bool displayTable;
    int dialogs;
  };
  file("book.xls");
  file("dbf4.dbf");
  file("customers2005.dbf");
  file("page.htm");
  file("people.csv");
  // The connect string decides, not the extension: book.xls gets a fixed name under "XLS;" but
  // asks for a table under "Excel 8.0;". customers2005 and new_long_name both have 13 characters
  // and the same format, and differ in that only the first is on disk, so it keeps its file name
  // while the other ends up empty.
  const Case cases[] = {
      {"book.xls", "XLS;", "EXCEL_USING_MS_EXCEL", false, 0},
      {"report.rtf", "RTF;", "Not a Database File___/", false, 0},
      {"report.p65", "weird;", "Not a Database File___/", false, 0},
      {"dbf4.dbf", "FoxPro 2.6;", "dbf4", false, 0},
      {"customers2005.dbf", "dBASE IV;", "customers2005.dbf", false, 0},
      {"new_long_name.dbf", "dBASE IV;", "", false, 0},  // no short form of a missing file: dropped
      {"page.htm", "HTML Import;", "page.htm", false, 0},
      {"data.mdb", "", "People", true, 1},
      {"book.xls", "Excel 8.0;", "People", true, 1},
      {"people.csv", "Text;", "people.csv", false, 0},
  };
  PathHandler h;
  for (const Case& c : cases) {
    // The count is shared by all rows, so it restarts for each one.
    tables.dialogs = 0;
    h.setFileName((scope.work / c.name).string());
    dialog.connect = c.connect;
    dialog.file = (scope.work / c.name).string();
    dialog.pattern = "*.*";
    h.GetFileTableName("IP");
    EXPECT_EQ(h.TableName(), c.table) << c.name << " " << c.connect;
    EXPECT_EQ(h.DisplayTable(), c.displayTable) << c.name;
    EXPECT_EQ(tables.dialogs, c.dialogs) << c.name;
  }
}

TEST_F(Chooser, DelimitedTextSplitsItsDelimiterFromTheConnectString) {
  PathHandler h;
  dialog.file = (scope.work / "people.txt").string();
  // The string is cut after the semicolon: "Text;" stays as the connect string and "TAB" becomes
  // the delimiter.
  dialog.connect = "Text;TAB";
  h.GetFileTableName("OP");
  EXPECT_EQ(h.ConnectString(), "Text;");
  EXPECT_EQ(h.Delimiter(), "TAB");
  EXPECT_EQ(h.TableName(), "people.txt");
}

TEST_F(Chooser, AnExistingFileTheConverterRefusesIsDropped) {
  PathHandler h;
  tables.valid = false;
  dialog.connect = "TXT;";
  dialog.file = file("bad.txt").string();
  h.GetFileTableName("IP");
  EXPECT_EQ(messages.asked, std::vector<std::string>{"msg072"});
  EXPECT_EQ(h.FileName(), "");
  EXPECT_EQ(h.TableName(), "");
  // A file yet to be made passes whatever the converter says.
  messages.asked.clear();
  dialog.file = (scope.work / "new.txt").string();
  h.GetFileTableName("OP");
  EXPECT_TRUE(messages.asked.empty());
  EXPECT_EQ(h.TableName(), "Not a Database File___/");
}

TEST_F(Chooser, FileDatabaseIsTheFileOrItsFolderByFormat) {
  struct Case {
    std::string file, connect, database;
  };
  // An Access or Excel file is its own database, while FoxPro and text files use their folder. For
  // "/book.dbf" that folder is "/", not an empty string. The Excel row carries an extra "HDR=NO;",
  // so the format must be recognised without matching the whole string.
  const Case cases[] = {{"/book.mdb", "", "/book.mdb"},
                        {"/book.dbf", "FoxPro 2.6;", "/"},
                        {"/data/book.dbf", "FoxPro 2.6;", "/data"},
                        {"/data/book.xls", "Excel 8.0; HDR=NO;", "/data/book.xls"},
                        {"/data/t.txt", "Text;", "/data"}};
  for (const Case& c : cases) {
    PathHandler h;
    dialog.file = c.file;
    dialog.connect = c.connect;
    dialog.pattern = "*.*";
    h.GetFileTableName("IP");
    // Sets the exact path again, because the choice may have changed or dropped the name; the
    // connect string still comes from the choice.
    h.setFileName(c.file);
    EXPECT_EQ(h.FileDatabase(), c.database) << c.file;
  }
}

TEST_F(Chooser, FileExistSeesOnlyFiles) {
  PathHandler h;
  EXPECT_TRUE(h.FileExist(file("here.txt").string()));
  // scope.work exists but is a folder, so a check for mere existence would wrongly accept it.
  for (const std::string& name : {std::string(), std::string("   "), scope.work.string(), std::string("/nodrive/x")})
    EXPECT_FALSE(h.FileExist(name)) << name;
}

}  // namespace
}  // namespace karvelo::pathhand

namespace karvelo::pathhand {
namespace {

// Gives the same two formats for whichever list is asked for, so index 0 in the form is the text
// format.
class SampleFormats : public ui::FormatLists {
 public:
  std::vector<Entry> list(const std::string&) override {
    return {{"Text file", "TXT;", "*.txt", 2}, {"Access table", "", "*.mdb", 1}};
  }
};

// The chooser with the toolkit's own file dialog, its form answered through the form runner.
TEST(ChooserRun, TheToolkitDialogChoosesANewOutputFile) {
  test::Scope scope;
  test::Messages messages;
  ui::ScriptedRunner runner;
  ui::RunnerScope runnerScope(runner);
  ui::setFormatLists(std::make_shared<SampleFormats>());
  // The dialog state is shared beyond this test, so it is reset to keep earlier choices from
  // showing up here.
  ui::dialogState() = ui::DialogState{};
  TableScript tables;
  neighbours().tables = [&tables] { return std::make_unique<FakeTables>(tables); };
  scope.set("Software\\Karvelo\\Output", "PrevFolder", scope.work.string());
  scope.set("Software\\Karvelo\\Output", "PrevRefFormatFile", "02");
  // Must be registered before GetFileTableName, which shows the form and returns once it has been
  // answered. The cast is sound as long as the name "frmDialog" belongs to that form class.
  runner.on("frmDialog", [](QDialog& d) {
    auto& f = static_cast<ui::frmDialog&>(d);
    f.cmbFormat->setCurrentIndex(0);
    // Typed without folder or extension: "report" comes back as report.txt in scope.work, with the
    // extension of the chosen format's "*.txt".
    f.txtFileNm->setText("report");
    f.okClick();
  });
  PathHandler h;
  h.GetFileTableName("OP");
  // The factory refers to the local tables variable, so it is removed before that goes out of
  // scope.
  neighbours().tables = nullptr;
  EXPECT_EQ(runner.shown.front(), "frmDialog");
  EXPECT_EQ(h.FileName(), (scope.work / "report.txt").string());
  EXPECT_EQ(h.ConnectString(), "TXT;");
  EXPECT_EQ(h.FormatSelected(), "Text file");
  EXPECT_EQ(h.TableName(), "Not a Database File___/");
  EXPECT_EQ(scope.get("Software\\Karvelo\\Output", "OverWriteFile"), "0");
  EXPECT_TRUE(messages.asked.empty());
}

}  // namespace
}  // namespace karvelo::pathhand
