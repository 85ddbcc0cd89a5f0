// clsComdlg: the filter as written and read back, the flags, the results of a dialog's return, and Qt's file
// dialog driven through the scripted runner on real files.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "comdlg.h"
#include "runner.h"
#include "ui_env.h"

namespace karvelo::batch {
namespace {
namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Both ways of writing the filter must end in the same list of pairs. The index counts pairs from
// 1, and 0 means that none is chosen, which reads back as nullopt and not as an empty string.
TEST(Comdlg, FilterWrittenAsTextOrAsPartsReadsBackThePairAtTheIndex) {
  struct Case {
    int32_t index;
    std::optional<std::string> expected;
  };
  // Index 2 stands for the parts at positions 2 and 3 of the list, "All" and "*.*", joined again
  // with a bar.
  const Case cases[] = {{0, std::nullopt}, {1, "Text|*.txt"}, {2, "All|*.*"}};
  clsComdlg asText, asParts;
  asText.setFilter("Text|*.txt|All|*.*");
  asParts.setFilter(Strings{"Text", "*.txt", "All", "*.*"});
  for (const Case& c : cases) {
    asText.setFilterIndex(c.index);
    asParts.setFilterIndex(c.index);
    EXPECT_EQ(asText.Filter(), c.expected) << c.index;
    EXPECT_EQ(asParts.Filter(), c.expected) << c.index;
  }
  // With two pairs, 3 is the first index past the end. The setter takes any of these values; it is
  // the reading of the filter that throws.
  for (int32_t past : {3, 4, -1}) {
    asText.setFilterIndex(past);
    EXPECT_THROW(asText.Filter(), std::out_of_range) << past;
  }
}

// Follows the flag word through its setters: first all switched on, then all switched off, with
// the exist flags added in between.
TEST(Comdlg, FlagsStartExplorerStyleAndFollowTheirProperties) {
  clsComdlg d;
  EXPECT_EQ(d.Flags(), 0x280004);
  d.setAllowMultiSelect(true);
  d.setRestoreCurDir(true);
  d.setCheckBoxVisible(true);
  d.setCheckBoxSelected(true);
  // The starting 0x4 is gone once the check box is visible, and the other three setters add one
  // bit each, which makes 0x280209.
  EXPECT_EQ(d.Flags(), 0x280000 | 0x200 | 0x8 | 0x1);
  EXPECT_TRUE(d.CheckBoxSelected());
  d.setExistFlags(0x1000);
  d.setAllowMultiSelect(false);
  d.setRestoreCurDir(false);
  d.setCheckBoxVisible(false);
  d.setCheckBoxSelected(false);
  d.setExistFlags(0);  // never clears a bit
  // The four setters have brought back the starting value, 0x4 included, while 0x1000 stays
  // because setExistFlags only adds bits: 0x281004.
  EXPECT_EQ(d.Flags(), 0x280004 | 0x1000);
  EXPECT_FALSE(d.CheckBoxSelected());
}

// What a dialog hands back, and what the results hold after it.
struct ReturnCase {
  // Names the case in a failure message.
  const char* what;
  // Holds, in order, the file text, the title, the offset of the name and the offset of the
  // extension, both counted from 0. In "C:\x.doc" the name starts at 3 and the extension, after
  // its dot, at 5; an extension offset of 0 means there is none.
  DialogReturn r;
  std::string fileName, directory, extension;
  Strings fileNames, fileTitles;
};

TEST(Comdlg, ADialogsReturnBecomesTheResults) {
  using namespace std::string_literals;
  // Several files come as the folder and the names with a NUL between them, so those texts need
  // the s suffix: a plain literal would end at the first NUL. "C:\Data" takes positions 0 to 6 and
  // its NUL position 7, hence the offset 8. A root keeps its separator, and joining must not
  // double it. With several files the single name and the extension stay empty.
  const ReturnCase cases[] = {
      {"several files in a folder", {"C:\\Data\0a.txt\0b.txt"s, "", 8, 0},
       "", "C:\\Data", "", {"C:\\Data\\a.txt", "C:\\Data\\b.txt"}, {"a.txt", "b.txt"}},
      {"several files at a drive's root", {"C:\\\0a.txt\0b.txt"s, "", 4, 0},
       "", "C:\\", "", {"C:\\a.txt", "C:\\b.txt"}, {"a.txt", "b.txt"}},
      {"one file at a drive's root", {"C:\\x.doc", "x.doc", 3, 5},
       "C:\\x.doc", "C:\\", "doc", {"C:\\x.doc"}, {"x.doc"}},
      {"one file in a folder", {"C:\\Data\\Sub\\r.rtf", "r.rtf", 12, 14},
       "C:\\Data\\Sub\\r.rtf", "C:\\Data\\Sub", "rtf", {"C:\\Data\\Sub\\r.rtf"}, {"r.rtf"}},
      {"a name given with its own path", {"C:\\Data\0a.txt\0D:\\b.txt"s, "", 8, 0},
       "", "C:\\Data", "", {"C:\\Data\\a.txt", "D:\\b.txt"}, {"a.txt", "D:\\b.txt"}},
      {"several files in a POSIX folder", {"/data/in\0a.txt\0b.txt"s, "", 9, 0},
       "", "/data/in", "", {"/data/in/a.txt", "/data/in/b.txt"}, {"a.txt", "b.txt"}},
      {"several files at the POSIX root", {"/\0a.txt\0b.txt"s, "", 2, 0},
       "", "/", "", {"/a.txt", "/b.txt"}, {"a.txt", "b.txt"}},
      {"one file at the POSIX root", {"/x.doc", "x.doc", 1, 3}, "/x.doc", "/", "doc", {"/x.doc"}, {"x.doc"}},
  };
  for (const ReturnCase& c : cases) {
    // A new object for each case, since takeReturn adds to the file lists of the object it is
    // called on.
    clsComdlg d;
    d.takeReturn(c.r);
    EXPECT_EQ(d.FileName(), c.fileName) << c.what;
    EXPECT_EQ(d.Directory(), c.directory) << c.what;
    EXPECT_EQ(d.Extension(), c.extension) << c.what;
    EXPECT_EQ(d.FileNames(), c.fileNames) << c.what;
    EXPECT_EQ(d.FileTitles(), c.fileTitles) << c.what;
  }
}

// The second return has the extension offset 0, which leaves "txt" from the first one in place.
// The file list grows with each return and is not replaced.
TEST(Comdlg, AFileWithoutExtensionKeepsTheEarlierExtension) {
  clsComdlg d;
  d.takeReturn({"/in/a.txt", "a.txt", 4, 6});
  d.takeReturn({"/in/Makefile", "Makefile", 4, 0});
  EXPECT_EQ(d.Extension(), "txt");
  EXPECT_EQ(d.FileNames(), (Strings{"/in/a.txt", "/in/Makefile"}));
}

// The opposite direction of takeReturn: from plain paths to the file text and offsets that
// takeReturn reads.
TEST(Comdlg, TheReturnOfChosenPathsIsTheCommonDialogs) {
  using namespace std::string_literals;
  struct Case {
    Strings chosen;
    std::string file, title;
    int offset, extension;
  };
  // "/data/in" is 8 characters long, so the name starts at 9 whether a slash or a NUL comes before
  // it, and the extension of "a.txt" at 11. The folder is that of the first path; a file from
  // another folder keeps its full path in the list.
  const Case cases[] = {
      {{"/data/in/a.txt"}, "/data/in/a.txt", "a.txt", 9, 11},
      {{"/data/in/Makefile"}, "/data/in/Makefile", "Makefile", 9, 0},
      {{"/x.doc"}, "/x.doc", "x.doc", 1, 3},
      {{"/data/in/a.txt", "/data/in/b.txt"}, "/data/in\0a.txt\0b.txt"s, "", 9, 0},
      {{"/a.txt", "/b.txt"}, "/\0a.txt\0b.txt"s, "", 2, 0},
      {{"/data/in/a.txt", "/other/b.txt"}, "/data/in\0a.txt\0/other/b.txt"s, "", 9, 0},
  };
  for (const Case& c : cases) {
    const DialogReturn r = dialogReturn(c.chosen);
    EXPECT_EQ(r.file, c.file) << c.chosen.front();
    EXPECT_EQ(r.fileTitle, c.title) << c.chosen.front();
    EXPECT_EQ(r.nFileOffset, c.offset) << c.chosen.front();
    EXPECT_EQ(r.nFileExtension, c.extension) << c.chosen.front();
  }
}

// Qt's dialog on a folder of real files, answered by the scripted runner.
class ComdlgDialog : public ::testing::Test {
 protected:
  // The current folder is remembered here because an accepted dialog may change it, and the tests
  // that follow in the same process would inherit the change.
  void SetUp() override {
    ui::test::app();
    char tmpl[] = "/tmp/karvelo-comdlg-XXXXXX";
    folder_ = mkdtemp(tmpl);
    for (const char* name : {"a.txt", "b.txt", "c.rtf"}) std::ofstream(folder_ / name) << name;
    fs::create_directory(folder_ / "Sub");
    cwd_ = fs::current_path();
  }
  void TearDown() override {
    // Goes back before the folder is deleted: in a deleted current folder, fs::current_path()
    // throws.
    fs::current_path(cwd_);
    fs::remove_all(folder_);
  }
  // A script that chooses the names (quoted, as the name box takes several) and accepts the dialog.
  static ui::ScriptedRunner::Script choose(const QString& names, int filter = 0) {
    // Captures by value, because the script runs when the dialog is shown, long after choose has
    // returned. The filter counts from 1 like FilterIndex, and 0 leaves the dialog's own choice.
    // The cast to a reference throws if the form is not a QFileDialog.
    return [names, filter](QDialog& form) {
      auto& dialog = dynamic_cast<QFileDialog&>(form);
      if (filter > 0) dialog.selectNameFilter(dialog.nameFilters().at(filter - 1));
      dialog.selectFile(names);
      form.accept();
    };
  }
  std::string path(const char* name) const { return (folder_ / name).string(); }

  fs::path folder_, cwd_;
  ui::ScriptedRunner runner_;
};

// Checks a multiple choice from the dialog through to the results. The script picks the second
// filter, so "*.txt" files are on offer, and RestoreCurDir is left off so that the change of the
// current folder can be seen.
TEST_F(ComdlgDialog, AMultipleChoiceGivesTheFolderAndEveryFileInOrder) {
  ui::RunnerScope scope(runner_);
  runner_.on("clsComdlg", choose("\"a.txt\" \"b.txt\"", 2));
  clsComdlg d;
  d.setAllowMultiSelect(true);
  d.setFilter("Rich text|*.rtf|Text|*.txt;*.aci");
  d.setDirectory(folder_.string());
  ASSERT_TRUE(d.ShowOpen());
  // With several files there is no single name or title; the choice is found in the lists alone.
  EXPECT_EQ(d.FileName(), "");
  EXPECT_EQ(d.FileTitle(), "");
  EXPECT_EQ(d.Directory(), folder_.string());
  EXPECT_EQ(d.FileNames(), (Strings{path("a.txt"), path("b.txt")}));
  EXPECT_EQ(d.FileTitles(), (Strings{"a.txt", "b.txt"}));
  // The pair the user chose in the dialog.
  EXPECT_EQ(d.FilterIndex(), 2);
  // The pair reads back as it was set, not in the form the dialog offered it.
  EXPECT_EQ(d.Filter(), "Text|*.txt;*.aci");
  // The dialog changed the current folder to the chosen one.
  EXPECT_EQ(fs::current_path(), folder_);
}

// Qt matches a pattern with the file system's case: each pattern is offered with its upper-case twin, and the
// pair the user chose still reads back as it was written.
TEST_F(ComdlgDialog, APatternOffersTheFilesWrittenInCapitalsToo) {
  ui::RunnerScope scope(runner_);
  // The file exists only in capitals, so on a case-sensitive file system "*.txt" alone would not
  // match it.
  std::ofstream(folder_ / "D.TXT") << "capitals";
  QStringList offered;
  runner_.on("clsComdlg", [&offered](QDialog& form) {
    auto& dialog = dynamic_cast<QFileDialog&>(form);
    offered = dialog.nameFilters();
    dialog.selectNameFilter(offered.at(0));
    dialog.selectFile("D.TXT");
    form.accept();
  });
  clsComdlg d;
  d.setFilter("Text|*.txt;*.aci|Everything|*|Upper|*.RTF");
  d.setDirectory(folder_.string());
  ASSERT_TRUE(d.ShowOpen());
  // "*.txt" gains "*.TXT"; "*" has no letters and gains nothing; "*.RTF" is already in capitals
  // and gets no lower-case twin.
  EXPECT_EQ(offered, (QStringList{"Text (*.txt *.TXT *.aci *.ACI)", "Everything (*)", "Upper (*.RTF)"}));
  EXPECT_EQ(d.FileName(), path("D.TXT"));
  EXPECT_EQ(d.Filter(), "Text|*.txt;*.aci");
}

// Names typed beside a selection in the view: every typed name is the choice, also one the filter hides (Qt would answer with the view's selection alone).
TEST_F(ComdlgDialog, TypedNamesAreTheChoiceEvenWhereTheViewHasASelection) {
  ui::RunnerScope scope(runner_);
  runner_.on("clsComdlg", [](QDialog& form) {
    auto& dialog = dynamic_cast<QFileDialog&>(form);
    dialog.selectFile("b.txt");
    // "fileNameEdit" is the object name Qt gives the name box of its own dialog. The text is set
    // after selectFile, so that it replaces the name which the selection put there.
    dialog.findChild<QLineEdit*>("fileNameEdit")->setText("\"a.txt\" \"b.txt\" \"c.rtf\"");
    form.accept();
  });
  clsComdlg d;
  d.setAllowMultiSelect(true);
  d.setFilter("Text|*.txt");
  d.setDirectory(folder_.string());
  ASSERT_TRUE(d.ShowOpen());
  // Qt writes the box again as its view's selection follows the typing; the names stay the ones typed.
  Strings chosen = d.FileNames();
  // Sorted because the test fixes which files are chosen, not their order.
  std::sort(chosen.begin(), chosen.end());
  EXPECT_EQ(chosen, (Strings{path("a.txt"), path("b.txt"), path("c.rtf")}));
}

// Three dialogs on one object, answered in the order the scripts were added: a choice, a cancel,
// another choice. The single results follow the latest choice, while the lists collect the files
// of both.
TEST_F(ComdlgDialog, EverySuccessfulDialogOfTheObjectAddsItsFilesAndACancelChangesNothing) {
  ui::RunnerScope scope(runner_);
  runner_.on("clsComdlg", choose("a.txt"));
  runner_.on("clsComdlg", [](QDialog& form) { form.reject(); });
  runner_.on("clsComdlg", choose("c.rtf"));
  clsComdlg d;
  d.setRestoreCurDir(true);
  d.setDirectory(folder_.string());
  ASSERT_TRUE(d.ShowOpen());
  // A cancel returns false, and the next two checks show that the first choice is still there.
  EXPECT_FALSE(d.ShowOpen());
  EXPECT_EQ(d.FileName(), path("a.txt"));
  EXPECT_EQ(d.FileNames(), Strings{path("a.txt")});
  ASSERT_TRUE(d.ShowOpen());
  EXPECT_EQ(d.FileName(), path("c.rtf"));
  EXPECT_EQ(d.FileTitle(), "c.rtf");
  EXPECT_EQ(d.Extension(), "rtf");
  EXPECT_EQ(d.Directory(), folder_.string());
  EXPECT_EQ(d.FileNames(), (Strings{path("a.txt"), path("c.rtf")}));
  EXPECT_EQ(d.FileTitles(), (Strings{"a.txt", "c.rtf"}));
  EXPECT_EQ(fs::current_path(), cwd_);  // RestoreCurDir kept the current folder
}

// Each script records what the dialog shows on opening and then rejects it, so the presets can be
// checked without any result being stored.
TEST_F(ComdlgDialog, TheDialogOpensWithThePresetNameTitleAndDefaultExtension) {
  ui::RunnerScope scope(runner_);
  struct Seen {
    QString name, title, suffix;
  };
  std::vector<Seen> seen;
  auto look = [&seen](QDialog& form) {
    auto& dialog = dynamic_cast<QFileDialog&>(form);
    auto* box = dialog.findChild<QLineEdit*>("fileNameEdit");
    // The placeholder text makes a missing name box show up as a failed comparison instead of a
    // null dereference.
    seen.push_back({box ? box->text() : QString("<no name box>"), dialog.windowTitle(), dialog.defaultSuffix()});
    dialog.reject();
  };
  for (int i = 0; i < 3; ++i) runner_.on("clsComdlg", look);
  clsComdlg d;
  d.setDirectory(folder_.string());
  d.setDialogTitle("Add Files");
  d.setFileName("n" + std::string(259, 'x'));  // 260 characters: used
  d.setExtension(".TXT");
  d.ShowOpen();
  // One character over the limit: the call has no effect, so the second dialog still opens with
  // the 260-character name.
  d.setFileName(std::string(261, 'y'));  // 261: ignored
  d.setExtension("jpeg");
  d.ShowSave();
  d.setFileName("short.doc");
  // The dots are dropped and the first three letters kept: "docx" becomes "doc", just as "jpeg"
  // becomes "jpe" in the dialog before.
  d.setExtension("..d.o.c.x");
  d.ShowSave();
  // An ASSERT, as the lines below index into the list.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].name, "n" + QString(259, 'x'));
  EXPECT_EQ(seen[0].title, "Add Files");
  EXPECT_EQ(seen[0].suffix, "txt");
  EXPECT_EQ(seen[1].name, "n" + QString(259, 'x'));
  EXPECT_EQ(seen[1].suffix, "jpe");
  EXPECT_EQ(seen[2].name, "short.doc");
  EXPECT_EQ(seen[2].suffix, "doc");
  // Nothing was chosen: the results are as they were.
  EXPECT_EQ(d.FileName(), "");
  EXPECT_TRUE(d.FileNames().empty());
  // ShowSave turned multiple selection off and the path and overwrite checks on.
  EXPECT_EQ(d.Flags() & (0x200 | 0x800 | 0x2), 0x800 | 0x2);
}

// "new" has no extension, so the preset "txt" is added to it and appears in the name, the title
// and the extension alike. Multiple selection is switched on first to show that a save still gives
// a single name.
TEST_F(ComdlgDialog, SaveNamesANewFileWithTheDefaultExtension) {
  ui::RunnerScope scope(runner_);
  runner_.on("clsComdlg", choose("new"));
  clsComdlg d;
  d.setAllowMultiSelect(true);
  d.setDirectory(folder_.string());
  d.setExtension("txt");
  ASSERT_TRUE(d.ShowSave());
  EXPECT_EQ(d.FileName(), path("new.txt"));
  EXPECT_EQ(d.FileTitle(), "new.txt");
  EXPECT_EQ(d.Extension(), "txt");
  EXPECT_FALSE(fs::exists(folder_ / "new.txt"));  // the dialog names it; nothing writes it
}

TEST_F(ComdlgDialog, TheReadOnlyBoxShowsWhenTickedAndReportsTheUsersChoice) {
  ui::RunnerScope scope(runner_);
  std::vector<int> boxes;  // -1 no box, else ticked
  auto untick = [&boxes](QDialog& form) {
    auto* box = form.findChild<QCheckBox*>("chkReadOnly");
    // Looked up by object name; a null pointer means that the dialog was built without the box,
    // which is recorded as -1.
    boxes.push_back(box ? int(box->isChecked()) : -1);
    if (box) box->setChecked(false);
    dynamic_cast<QFileDialog&>(form).selectFile("a.txt");
    form.accept();
  };
  runner_.on("clsComdlg", untick);
  runner_.on("clsComdlg", untick);
  clsComdlg d;
  d.setDirectory(folder_.string());
  d.setCheckBoxSelected(true);  // with the box hidden: a ticked box is shown all the same
  ASSERT_TRUE(d.ShowOpen());
  // The user's untick is carried back into the object. The second dialog therefore starts with the
  // box neither ticked nor visible, and has none: the record reads 1, then -1.
  EXPECT_FALSE(d.CheckBoxSelected());
  d.setCheckBoxVisible(false);
  ASSERT_TRUE(d.ShowOpen());
  EXPECT_EQ(boxes, (std::vector<int>{1, -1}));
}

// The folder comes back as the return value: the full path when accepted, an empty string when
// cancelled.
TEST_F(ComdlgDialog, GetFolderGivesTheChosenFolderOrNothing) {
  ui::RunnerScope scope(runner_);
  std::string title;
  runner_.on("clsComdlg", [this, &title](QDialog& form) {
    auto& dialog = dynamic_cast<QFileDialog&>(form);
    title = dialog.windowTitle().toStdString();
    dialog.setDirectory(QString::fromStdString(folder_.string()));
    dialog.selectFile("Sub");
    form.accept();
  });
  runner_.on("clsComdlg", [](QDialog& form) { form.reject(); });
  clsComdlg d;
  EXPECT_EQ(d.GetFolder(nullptr, "Destination"), path("Sub"));
  EXPECT_EQ(title, "Destination");
  // The same object has just returned "Sub"; a cancel must not hand out that earlier folder again.
  EXPECT_EQ(d.GetFolder(nullptr, "Destination"), "");
}

}  // namespace
}  // namespace karvelo::batch
