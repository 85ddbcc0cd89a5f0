// The file dialog component and its forms, run with scripted answers: the filter parser and the path
// operations, a whole open dialog that checks and completes a name, creates a missing folder and writes its
// settings, the new-folder dialog, the font form and the format list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dialogs.h"
#include "msgboxdv.h"
#include "runner.h"
#include "ui_env.h"

namespace karvelo::ui {
namespace {

namespace fs = std::filesystem;

// The work folder lies inside the registry scope's own folder, so work must stay declared after
// registry.
class Dialogs : public ::testing::Test {
 protected:
  test::RegistryScope registry{KARVELO_APP_DIR, "EN"};
  ScriptedRunner runner;
  RunnerScope scope{runner};
  fs::path work = registry.folder() / "work";
  std::vector<std::string> asked;

  void SetUp() override {
    fs::create_directories(work);
    // The dialog state is shared by all dialogs of the program; without this a test would start
    // with the folder, font and connect string of the one before.
    dialogState() = DialogState{};
    registry.set("Software\\Karvelo\\Output", "PrevFolder", work.string());
    registry.set("Software\\Karvelo\\Input", "PrevFolder", work.string());
    // These values choose the format list that a dialog opens with: 02 for the output side and IP
    // for the input side.
    registry.set("Software\\Karvelo\\Output", "PrevRefFormatFile", "02");
    registry.set("Software\\Karvelo\\Input", "PrevRefFormatFile", "IP");
  }
  // Answers the next message box with a button, noting its message.
  void answer(const std::string& button) {
    // The button name is captured by value, because the handler runs after answer() has returned.
    runner.on("frmMsgBoxDv", [this, button](QDialog& d) {
      auto& box = static_cast<frmMsgBoxDv&>(d);
      // The number is noted before the click, so a test can compare the messages and their order
      // with what it expects.
      asked.push_back(box.ScriptButton1->DEVMsgId);
      if (button == "Ok") box.swfOk->Click();
      else if (button == "Cancel") box.swfCancel->Click();
    });
  }
  std::string reg(const char* key, const char* name) { return clsRegistry().ReadValue(kHkeyLocalMachine, key, name); }
};

TEST_F(Dialogs, FilterSplitsIntoDescriptionsAndPatterns) {
  struct Case {
    std::string filter;
    std::vector<std::string> descriptions, patterns;
  };
  // The parts are read in pairs. A bar at the end opens one more pair with both halves empty, and
  // a description without a bar gets an empty pattern.
  const Case cases[] = {{"Text|*.txt|All files|*.*", {"Text", "All files"}, {"*.txt", "*.*"}},
                        {"Text|*.txt|", {"Text", ""}, {"*.txt", ""}},
                        {"Text", {"Text"}, {""}}};
  for (const Case& c : cases) {
    CDialog d;
    d.setFilter(c.filter);
    std::vector<std::string> descriptions, patterns;
    // Reads as many entries as are expected; the count of the combo box below shows that there are
    // no more.
    for (size_t i = 0; i < c.descriptions.size(); ++i) {
      descriptions.push_back(d.descriptions()[i]);
      patterns.push_back(d.patterns()[i]);
    }
    EXPECT_EQ(descriptions, c.descriptions) << c.filter;
    EXPECT_EQ(patterns, c.patterns) << c.filter;
    EXPECT_EQ(d.form().cmbFormat->count(), int(c.descriptions.size())) << c.filter;
    EXPECT_EQ(d.FilterIndex(), 0) << c.filter;
  }
  std::string tooMany;
  // 102 pairs are more than the filter can hold, and this must throw instead of dropping some.
  for (int i = 0; i < 102; ++i) tooMany += "F|*.f|";
  CDialog d;
  EXPECT_THROW(d.setFilter(tooMany), std::out_of_range);
}

TEST_F(Dialogs, PathOperations) {
  struct Case {
    std::string in, result, trimmed;
  };
  const Case cases[] = {{"  report.final.txt  ", "report.final", "report.final.txt"},
                        {"/data/my.dir/file", "/data/my.dir/file", "/data/my.dir/file"},
                        {"noext", "noext", "noext"},
                        {"   ", "", ""}};
  for (const Case& c : cases) {
    // StripExt trims its argument in place and returns the name without extension, so it gets a
    // copy. For "  report.final.txt  " the copy becomes "report.final.txt" and the result is
    // "report.final", cut at the last dot. A dot in a folder name, as in my.dir, does not count.
    std::string v = c.in;
    EXPECT_EQ(CDialog::StripExt(v), c.result) << c.in;
    EXPECT_EQ(v, c.trimmed) << c.in;
  }
  EXPECT_TRUE(CDialog::WriteAccess(work.string() + "/"));
  // WriteAccess tries the folder with a file of this name, which must be gone afterwards.
  EXPECT_FALSE(fs::exists(work / "~p~t.~~~"));
  EXPECT_FALSE(CDialog::WriteAccess((work / "missing").string()));
  { std::ofstream(work / "~p~t.~~~") << "the user's"; }
  EXPECT_FALSE(CDialog::WriteAccess(work.string()));  // a file of that name is left alone
  EXPECT_TRUE(fs::exists(work / "~p~t.~~~"));
  EXPECT_TRUE(CDialog::DirExists(work.string()));
  EXPECT_FALSE(CDialog::DirExists((work / "missing").string()));

  CDialog d;
  d.FileName = "kept";
  // A new title clears the file name; giving the same title again, as below, keeps it.
  d.setDialogTitle("Input");
  EXPECT_EQ(d.FileName, "");
  d.FileName = "kept";
  d.setDialogTitle("Input");
  EXPECT_EQ(d.FileName, "kept");
  d.setConnectStr("ignored");
  // The setter changes nothing. The getter answers from the shared dialog state.
  EXPECT_EQ(d.ConnectStr(), dialogState().connectString);
  EXPECT_EQ(d.FontName(), "");
  EXPECT_EQ(d.FontSize(), 0);
}

TEST_F(Dialogs, OpenDialogChecksCompletesAndCreatesTheFolder) {
  answer("Ok");  // msg029: create the missing folder
  answer("Ok");  // msg030 would follow only through msg039; nothing else is asked
  runner.on("frmDialog", [](QDialog& d) {
    auto& f = static_cast<frmDialog&>(d);
    // A relative name is taken from the previous folder, here work. Its folder part is missing,
    // which brings up msg029, and the name without extension gets the one of the chosen pattern:
    // june becomes june.txt.
    f.txtFileNm->setText("reports/june");
    f.okClick();
  });
  CDialog dialog;
  dialog.Tag = "OP";
  dialog.ShowOpen();
  // One question only: the second answer prepared above is left over.
  EXPECT_EQ(asked, std::vector<std::string>{"msg029"});
  EXPECT_TRUE(fs::is_directory(work / "reports"));
  EXPECT_FALSE(dialog.IsCancelClick);
  EXPECT_EQ(dialog.FileName, (work / "reports/june.txt").string());
  EXPECT_EQ(dialog.Path, (work / "reports").string());
  EXPECT_EQ(dialog.FileNameOnly, "june.txt");
  EXPECT_EQ(dialog.GetDefPattern(), "*.txt");
  EXPECT_EQ(dialog.ConnectStr(), "TXT;");
  EXPECT_EQ(dialog.FormateSelected(), "Text file");
  // The folder of the chosen file, and not the one the dialog opened in, becomes the start of the
  // next dialog.
  EXPECT_EQ(reg("Software\\Karvelo\\Output", "PrevFolder"), (work / "reports").string());
  EXPECT_EQ(reg("Software\\Karvelo\\Output", "PrevFormat"), "0");
}

TEST_F(Dialogs, TheNameBoxRefusesBadNames) {
  fs::create_directories(work / "inner");
  struct Case {
    const char* typed;
    std::vector<std::string> asked;
    bool staysOpenInInner;
  };
  // A forbidden character and a lone dot each bring a message. The name of an existing folder
  // brings none: the dialog moves into it and waits for a file name.
  const Case cases[] = {{"bad?name", {"msg028"}, false}, {".", {"msg070"}, false}, {"inner", {}, true}};
  registry.set("Software\\Karvelo\\Output", "PrevRefFormatFile", "01");  // the installed list of tables
  for (const Case& c : cases) {
    asked.clear();
    answer("Ok");
    std::string folderAfter;
    bool visible = false;
    runner.on("frmDialog", [&](QDialog& d) {
      auto& f = static_cast<frmDialog&>(d);
      // The table format lets any typed text through to OK, which does its own checks.
      f.cmbFormat->setCurrentIndex(1);
      f.txtFileNm->setText(c.typed);
      f.okClick();
      // Folder and visibility are taken before the cancel, which is there only to end the dialog
      // so that ShowOpen returns.
      folderAfter = f.Dir1->path();
      visible = f.isVisible();
      f.cancelClick();
    });
    CDialog dialog;
    dialog.ShowOpen();
    EXPECT_EQ(asked, c.asked) << c.typed;
    EXPECT_TRUE(visible) << c.typed;
    // Checks both ways: the typed folder is entered, and a refused name leaves the dialog where it
    // was.
    EXPECT_EQ(folderAfter == (work / "inner").string(), c.staysOpenInInner) << c.typed;
    EXPECT_TRUE(dialog.IsCancelClick) << c.typed;
    EXPECT_EQ(dialog.FileName, "") << c.typed;
  }
}

TEST_F(Dialogs, ACancelledOrClosedDialogGivesNoFile) {
  registry.set("Software\\Karvelo\\Output", "PrevRefFormatFile", "01");
  for (bool closeBox : {false, true}) {
    runner.on("frmDialog", [closeBox](QDialog& d) {
      auto& f = static_cast<frmDialog&>(d);
      f.cmbFormat->setCurrentIndex(1);
      f.txtFileNm->setText("half typed");
      // Closing by the window frame must give the same result as the Cancel button.
      if (closeBox) f.close();
      else f.cancelClick();
    });
    CDialog dialog;
    dialog.ShowOpen();
    EXPECT_TRUE(dialog.IsCancelClick);
    EXPECT_EQ(dialog.FileName, "");
    EXPECT_EQ(dialog.Path, "");
    EXPECT_EQ(dialog.ConnectStr(), "dBASE IV;");  // the dBASE table format, as last selected
    EXPECT_EQ(dialog.FormateSelected(), "dBASE table");
    // The chosen format is remembered even though the dialog was cancelled; only the file is given
    // up.
    EXPECT_EQ(reg("Software\\Karvelo\\Output", "PrevFormat"), "1");
  }
}

TEST_F(Dialogs, TheInputSideRecordsTheOutputListType) {
  { std::ofstream(work / "in.docx") << "x"; }
  // Starts from another list type, so that the 03 expected below can only come from this dialog.
  registry.set("Software\\Karvelo\\Output", "PrevRefFormatFile", "02");
  runner.on("frmDialog", [](QDialog& d) {
    auto& f = static_cast<frmDialog&>(d);
    EXPECT_FALSE(f.txtFileNm->isEnabled());
    // The format comes before the row, since its pattern decides which files are listed; row 0 is
    // then in.docx.
    f.cmbFormat->setCurrentIndex(2);  // the installed input list's Word documents
    f.File1->setCurrentRow(0);
    f.fileDoubleClick();
  });
  CDialog dialog;
  dialog.Tag = "IP";
  dialog.ShowOpen();
  EXPECT_EQ(reg("Software\\Karvelo\\Output", "PrevRefFormatFile"), "03");
  // Tells the output side that its list type was changed from the input side.
  EXPECT_EQ(reg("Software\\Karvelo\\Output", "IpFormatChanged"), "1");
  EXPECT_EQ(dialog.FileName, (work / "in.docx").string());
  EXPECT_EQ(dialog.ConnectStr(), "DOC;");
  EXPECT_EQ(reg("Software\\Karvelo\\Input", "PrevFormat"), "2");
}

TEST_F(Dialogs, NewFolderIsMadeInsideTheCurrentFolderOnly) {
  struct Case {
    std::string typed;
    bool made;           // the folder exists inside afterwards
    std::string result;  // the new folder of the dialog state ("" none)
    size_t plainMessages;
  };
  // A blank name does nothing and leaves the earlier result. A name that would lead elsewhere or
  // make more than one level is refused with one plain message and clears the result.
  const Case cases[] = {{"fresh", true, "fresh", 0}, {"   ", false, "<earlier>", 0},
                        {"../escape", false, "", 1}, {"..", false, "", 1}, {"a/b", false, "", 1}};
  for (const Case& c : cases) {
    runner.messages.clear();
    // A marker that tells a result left untouched from one that was cleared.
    dialogState().newFolder = "<earlier>";
    runner.on("frmCreateFolder", [&](QDialog& d) {
      auto& f = static_cast<frmCreateFolder&>(d);
      f.txtNewFolder->setText(QString::fromStdString(c.typed));
      f.okClick();
    });
    ShowCreateFolder(work.string());
    // The state holds the full path of the new folder and not the name as typed.
    const std::string expected = c.result == "fresh" ? (work / "fresh").string() : c.result;
    EXPECT_EQ(dialogState().newFolder, expected) << c.typed;
    EXPECT_EQ(runner.messages.size(), c.plainMessages) << c.typed;
    if (c.made) {
      EXPECT_TRUE(fs::is_directory(work / c.typed)) << c.typed;
    }
  }
  // Looks where ../escape would have landed, beside the work folder.
  EXPECT_FALSE(fs::exists(work.parent_path() / "escape"));
  EXPECT_FALSE(fs::exists(work / "a"));

  // An existing name asks msg056: OK takes it, Cancel keeps the dialog open.
  for (const std::string button : {"Ok", "Cancel"}) {
    answer(button);
    bool open = false;
    runner.on("frmCreateFolder", [&](QDialog& d) {
      auto& f = static_cast<frmCreateFolder&>(d);
      // This folder was made by the first case above, so the name is already taken.
      f.txtNewFolder->setText("fresh");
      f.okClick();
      open = f.isVisible();
    });
    // Emptied so that the Cancel round can show that no folder was handed over.
    dialogState().newFolder.clear();
    ShowCreateFolder(work.string());
    EXPECT_EQ(open, button == "Cancel");
    EXPECT_EQ(dialogState().newFolder, button == "Ok" ? (work / "fresh").string() : "");
  }
}

TEST_F(Dialogs, FolderDialogReturnsTheFolderOnOkOnly) {
  fs::create_directories(work / "pick");
  runner.on("frmBrowFolder", [](QDialog& d) { static_cast<frmBrowFolder&>(d).okClick(); });
  CDialog dialog;
  dialog.Tag = "WI";
  EXPECT_EQ(dialog.BrowseForFolder((work / "pick").string()), (work / "pick").string());
  runner.on("frmBrowFolder", [](QDialog& d) {
    auto& f = static_cast<frmBrowFolder&>(d);
    // isVisibleTo asks whether the button would show along with the form, which holds even while
    // the form itself is not on screen.
    EXPECT_TRUE(f.swfNewFold->isVisibleTo(&f));  // "WI" shows New Folder here
    f.cancelClick();
  });
  EXPECT_EQ(dialog.BrowseForFolder((work / "pick").string()), "");
}

TEST_F(Dialogs, FontFormOffersTheSizesAndKeepsTheChoiceOnOk) {
  frmFonts form;
  std::vector<std::string> sizes;
  for (int i = 0; i < form.List1->count(); ++i) sizes.push_back(form.List1->item(i)->text().toStdString());
  EXPECT_EQ(sizes, (std::vector<std::string>{"12", "13", "14", "16"}));
  EXPECT_EQ(form.lstSearch->count(), 0);
  EXPECT_EQ(form.txtSearch->parentWidget(), form.fraFont);
  EXPECT_EQ(form.Text1->parentWidget(), form.fraFont);
  // Positions count from the parent, so they can be compared only because the boxes share a frame,
  // as checked above for the search boxes.
  EXPECT_LT(form.txtSearch->y(), form.lstSearch->y());
  EXPECT_LT(form.Text1->y(), form.List1->y());

  form.lstSearch->addItems({"DVB-TTSurekh", "DejaVu Sans"});
  struct Case {
    int nameRow, sizeRow;
    std::string name;
    int32_t size;
  };
  // Row -1 is no selection, which gives an empty name or size 0.
  const Case cases[] = {{0, 2, "DVB-TTSurekh", 14}, {1, 3, "DejaVu Sans", 16}, {-1, 0, "", 12}, {1, -1, "DejaVu Sans", 0}};
  for (const Case& c : cases) {
    // Old values that OK must overwrite, with empty ones too when nothing is selected.
    dialogState().fontName = "stale";
    dialogState().fontSize = 99;
    form.lstSearch->setCurrentRow(c.nameRow);
    form.List1->setCurrentRow(c.sizeRow);
    // OK hides the form, so it is shown again for each case.
    form.show();
    form.cmdOk->click();
    EXPECT_EQ(dialogState().fontName, c.name) << c.nameRow << "," << c.sizeRow;
    EXPECT_EQ(dialogState().fontSize, c.size) << c.nameRow << "," << c.sizeRow;
    EXPECT_TRUE(form.isHidden());
  }
  // The component never shows the form: its font stays unset.
  CDialog d;
  d.ShowFont();
  // The dialog state still holds the name from the last case above, so an empty answer shows that
  // the component does not take its font from there.
  EXPECT_EQ(d.FontName(), "");
  EXPECT_EQ(d.FontSize(), 0);
}

TEST(FormatInfo, AddStringSplitsAtTheFirstCommaWithinTheHundredAndOneEntries) {
  struct Case {
    std::string input;
    int index;
    std::string connect, pattern;
  };
  // Only the first comma divides: the FoxPro entry keeps "*.dbf,*.DBF" whole as its pattern.
  // Without a comma the whole text is the connect string, and with one at the start the connect
  // string is empty.
  const Case cases[] = {{"TXT;,*.txt", 0, "TXT;", "*.txt"},
                        {"FoxPro 2.6;,*.dbf,*.DBF", 100, "FoxPro 2.6;", "*.dbf,*.DBF"},
                        {",*.doc", 7, "", "*.doc"},
                        {"RTF;,", 8, "RTF;", ""},
                        {"no comma", 9, "no comma", ""},
                        {"", 10, "", ""}};
  CFormatInfo info;
  for (const Case& c : cases) {
    info.AddString(c.input, c.index);
    EXPECT_EQ(info.ConnectStr(c.index), c.connect) << c.input;
    EXPECT_EQ(info.Pattern(c.index), c.pattern) << c.input;
  }
  // An entry that was never set reads as empty and does not throw.
  EXPECT_EQ(info.ConnectStr(50), "");
  EXPECT_EQ(info.Pattern(50), "");
  // Outside 0..100 nothing is written and nothing is read.
  for (int index : {-1, 101, 1 << 20}) {
    EXPECT_THROW(info.AddString("X;,*.x", index), std::out_of_range) << index;
    EXPECT_THROW(info.ConnectStr(index), std::out_of_range) << index;
    EXPECT_THROW(info.Pattern(index), std::out_of_range) << index;
  }
  // The refused calls must not have touched the entries at either end.
  EXPECT_EQ(info.ConnectStr(100), "FoxPro 2.6;");
  EXPECT_EQ(info.ConnectStr(0), "TXT;");
}

}  // namespace
}  // namespace karvelo::ui

namespace karvelo::ui {
namespace {

// A list of one format that gives the same answer for any list type asked for.
class SampleFormats : public FormatLists {
 public:
  std::vector<Entry> list(const std::string&) override { return {{"Sample text", "TXT;", "*.smp", 2}}; }
};

// The lists the dialogs offer are the installed ones, read through the format catalog, unless a tool has put
// lists of its own in their place.
TEST_F(Dialogs, FormatListsAreTheInstalledOnesUnlessReplaced) {
  const auto inputs = formatLists().list("IP");
  // Fatal, because the entries are read by index below.
  ASSERT_GE(inputs.size(), 3u);
  EXPECT_EQ(inputs[0].name, "Text file");
  EXPECT_EQ(inputs[0].connect, "TXT;");
  EXPECT_EQ(inputs[0].pattern, "*.txt");
  EXPECT_EQ(inputs[0].itemData, 2);
  EXPECT_EQ(formatLists().list("1").front().connect, "");  // an Access table
  // The replacement holds for the whole program, so it has to be taken back before the test ends,
  // or later dialogs would offer the sample too.
  setFormatLists(std::make_shared<SampleFormats>());
  runner.on("frmDialog", [](QDialog& d) {
    auto& f = static_cast<frmDialog&>(d);
    EXPECT_EQ(f.cmbFormat->count(), 1);
    EXPECT_EQ(f.cmbPatt->currentText(), "*.smp");
    f.cancelClick();
  });
  CDialog dialog;
  dialog.ShowOpen();
  // With null the installed lists are back. The dialog must still answer with the format chosen
  // while the sample was in place.
  setFormatLists(nullptr);
  EXPECT_EQ(dialog.FormateSelected(), "Sample text");
  EXPECT_EQ(dialog.ConnectStr(), "TXT;");
}

}  // namespace
}  // namespace karvelo::ui
