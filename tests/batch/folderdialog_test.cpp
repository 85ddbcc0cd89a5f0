// The folder dialog and the new-folder dialog: the folder handed back by OK, by either Cancel and by the close
// box, Enter in the folder list, and new folders, with the names that would reach outside the shown folder
// refused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <filesystem>
#include <fstream>

#include "batch_env.h"
#include "folderdialog.h"

namespace karvelo::batch {
namespace {
namespace fs = std::filesystem;

// Each test gets a temporary tree holding Out/Sub and a test program of its own. A test registers
// scripts with the runner, calls BrowseFolder, which shows the form to the matching script, and
// then checks the returned path and the globals. Those globals live as long as the test, so a
// second BrowseFolder call starts with the selection and form the first one left.
class FolderDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the six X characters, so the template must be a writable
    // array, not a pointer to a literal.
    char tmpl[] = "/tmp/karvelo-folders-XXXXXX";
    root_ = mkdtemp(tmpl);
    fs::create_directories(root_ / "Out" / "Sub");
  }
  void TearDown() override { fs::remove_all(root_); }

  // A script for the folder dialog that runs `act` on the form.
  template <class F>
  void onBrowse(F act) {
    // The cast to a reference throws std::bad_cast if another kind of form arrives under this
    // name. `act` is copied, but locals it captures by reference must outlive the BrowseFolder
    // call.
    p_.runner.on("frmBrowFolder", [act](QDialog& form) { act(dynamic_cast<frmBrowFolder&>(form)); });
  }
  void onCreate(const QString& name) {
    // Register this before BrowseFolder: the form appears only when a browse script clicks
    // cmdNewFolder, inside that call.
    p_.runner.on("frmCreateFolder", [name](QDialog& form) {
      auto& f = dynamic_cast<frmCreateFolder&>(form);
      f.txtNewFolder->setText(name);
      f.cmdOK->click();
    });
  }
  // Every folder under the test's root, so that a folder made anywhere else would show.
  std::vector<fs::path> folders() const {
    std::vector<fs::path> all;
    for (const auto& e : fs::recursive_directory_iterator(root_.parent_path() / root_.filename()))
      if (e.is_directory()) all.push_back(e.path());
    // Directory iteration order is unspecified, so two snapshots can be compared only once sorted.
    std::sort(all.begin(), all.end());
    return all;
  }
  std::string out() const { return (root_ / "Out").string(); }

  fs::path root_;
  test::Program p_;
};

TEST_F(FolderDialog, OkGivesTheOpenFolderNotAHighlightedOne) {
  std::string shownPath;
  onBrowse([&shownPath](frmBrowFolder& f) {
    shownPath = f.Dir1->path();
    // Highlight the subfolder without opening it.
    for (int i = 0; i < f.Dir1->count(); ++i)
      if (f.Dir1->item(i)->text().trimmed() == "Sub") f.Dir1->setCurrentRow(i);
    // Moving the current row does not open a folder, so OK must still answer Out here, not
    // Out/Sub.
    f.swfOk->Click();
  });
  EXPECT_EQ(BrowseFolder(p_.globals, out()), out());
  EXPECT_EQ(shownPath, out());
  EXPECT_EQ(p_.globals.SelectedFolder, out());
}

TEST_F(FolderDialog, EnterInTheFolderListOpensTheHighlightedFolder) {
  onBrowse([](frmBrowFolder& f) {
    for (int i = 0; i < f.Dir1->count(); ++i)
      if (f.Dir1->item(i)->text().trimmed() == "Sub") f.Dir1->setCurrentRow(i);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack and the folder is already open at the next click.
    QApplication::sendEvent(f.Dir1, &enter);
    f.cmdOK->click();
  });
  EXPECT_EQ(BrowseFolder(p_.globals, out()), out() + "/Sub");
}

TEST_F(FolderDialog, EachWayOfLeavingHandsBackItsFolder) {
  // After an OK on Out: the "&Cancel" button and the close box keep Out, the Cancel image button empties it.
  struct Case {
    const char* how;
    std::function<void(frmBrowFolder&)> leave;
    bool keeps, unloads;
  };
  const Case cases[] = {
      {"&Cancel", [](frmBrowFolder& f) { f.Command2->click(); }, true, true},
      {"close box", [](frmBrowFolder& f) { f.close(); }, true, true},
      {"Cancel image button", [](frmBrowFolder& f) { f.swfCancel->Click(); }, false, false},
  };
  for (const Case& c : cases) {
    // The first round leaves Out as the selected folder, giving the second round something to keep
    // or to empty.
    onBrowse([](frmBrowFolder& f) { f.swfOk->Click(); });
    ASSERT_EQ(BrowseFolder(p_.globals, out()), out()) << c.how;
    // Kept only to compare addresses; it is not dereferenced, since the form may be gone after the
    // second round.
    const frmBrowFolder* loaded = p_.globals.browFolder.get();
    onBrowse(c.leave);
    // This round starts at the root, so an answer of Out can come only from the earlier selection,
    // not from the start folder.
    EXPECT_EQ(BrowseFolder(p_.globals, root_.string()), c.keeps ? out() : "") << c.how;
    // An unloaded form is loaded afresh next time; a hidden one stays as it was.
    EXPECT_EQ(p_.globals.browFolder == nullptr, c.unloads) << c.how;
    if (!c.unloads) {
      EXPECT_EQ(p_.globals.browFolder.get(), loaded) << c.how;
    }
  }
}

TEST_F(FolderDialog, AnEmptyStartLeavesTheListsWhereTheyWere) {
  onBrowse([](frmBrowFolder& f) { f.swfCancel->Click(); });
  // Leaving by the Cancel image button hides the form without unloading it, so its lists still
  // stand at Out/Sub for the next call.
  BrowseFolder(p_.globals, out() + "/Sub");
  std::string shownPath = "<not shown>";
  onBrowse([&shownPath](frmBrowFolder& f) { shownPath = f.Dir1->path(); });  // closed without a choice
  // Set after the first call, because that Cancel emptied the selection.
  p_.globals.SelectedFolder = "kept";
  EXPECT_EQ(BrowseFolder(p_.globals, ""), "kept");
  EXPECT_EQ(shownPath, out() + "/Sub");
}

TEST_F(FolderDialog, AStartFolderThatCannotBeOpenedIsThrownToTheCaller) {
  EXPECT_THROW(BrowseFolder(p_.globals, (root_ / "missing").string()), std::system_error);
  // The failure comes before any form is shown.
  EXPECT_TRUE(p_.runner.shown.empty());
}

TEST_F(FolderDialog, NewFolderMakesTheFolderAsTypedAndOpensIt) {
  std::string opened, label;
  onBrowse([&opened](frmBrowFolder& f) {
    // The click returns only after the new-folder form has closed, so the path read next already
    // reflects its outcome.
    f.cmdNewFolder->click();
    opened = f.Dir1->path();
    f.cmdOK->click();
  });
  p_.runner.on("frmCreateFolder", [&label](QDialog& form) {
    auto& f = dynamic_cast<frmCreateFolder&>(form);
    // The outer blanks and the double blank must all survive into the folder's name.
    f.txtNewFolder->setText(" New  one ");
    f.swfOk->Click();
    label = f.lblCurDir->text().toStdString();
  });
  const std::string made = out() + "/ New  one ";
  EXPECT_EQ(BrowseFolder(p_.globals, out()), made);
  EXPECT_TRUE(fs::is_directory(made));
  EXPECT_EQ(opened, made);
  EXPECT_EQ(label, out() + "/");  // the shown folder with its separator added
  EXPECT_EQ(p_.globals.NewFolderPath, made);
  EXPECT_TRUE(p_.runner.messages.empty());
}

TEST_F(FolderDialog, ANameThatCannotBeMadeHereIsRefusedAndNothingIsMade) {
  struct Case {
    const char* name;
    const char* message;
  };
  // "../Escaped" typed in Out would land in the root, where the folder snapshot would catch it.
  // The existing "Sub" gives a different message number from the names refused for their form.
  const Case cases[] = {
      {"../Escaped", "52unable to create specified folder"},
      {"..", "52unable to create specified folder"},
      {".", "52unable to create specified folder"},
      {"a/b", "52unable to create specified folder"},
      {"/tmp/karvelo-elsewhere", "52unable to create specified folder"},
      {"back\\slash", "52unable to create specified folder"},
      {"Sub", "58unable to create specified folder"},  // already there
  };
  const std::vector<fs::path> before = folders();
  for (const Case& c : cases) {
    p_.runner.messages.clear();
    // A leftover value proves that a refusal empties NewFolderPath, rather than that it was never
    // set.
    p_.globals.NewFolderPath = "earlier";
    std::string opened;
    onBrowse([&opened](frmBrowFolder& f) {
      f.cmdNewFolder->click();
      opened = f.Dir1->path();
      f.swfOk->Click();
    });
    onCreate(c.name);
    EXPECT_EQ(BrowseFolder(p_.globals, out()), out()) << c.name;
    EXPECT_EQ(opened, out()) << c.name;  // the list stays where it was
    EXPECT_EQ(p_.globals.NewFolderPath, "") << c.name;
    ASSERT_EQ(p_.runner.messages.size(), 1u) << c.name;
    EXPECT_EQ(p_.runner.messages[0].title, "BatchConverter") << c.name;
    EXPECT_EQ(p_.runner.messages[0].text, c.message) << c.name;
  }
  EXPECT_EQ(folders(), before);
  // This path lies outside the test's root, so the snapshot cannot cover it.
  EXPECT_FALSE(fs::exists("/tmp/karvelo-elsewhere"));
}

TEST_F(FolderDialog, BlanksOnlyOpenTheEarlierNewFolderAgainAndCancelForgetsIt) {
  onBrowse([](frmBrowFolder& f) { f.cmdNewFolder->click(); f.swfOk->Click(); });
  onCreate("First");
  ASSERT_EQ(BrowseFolder(p_.globals, out()), out() + "/First");

  const std::vector<fs::path> before = folders();
  std::string opened;
  // The two clicks use the two frmCreateFolder scripts below in the order they are registered:
  // blanks first, then Cancel.
  onBrowse([&opened](frmBrowFolder& f) {
    f.cmdNewFolder->click();
    opened = f.Dir1->path();
    f.cmdNewFolder->click();
    f.swfOk->Click();
  });
  onCreate("   ");
  p_.runner.on("frmCreateFolder", [](QDialog& form) { dynamic_cast<frmCreateFolder&>(form).Command2->click(); });
  // Cancel empties NewFolderPath but does not move the list, so OK still answers Out/First
  // although browsing began at Out.
  EXPECT_EQ(BrowseFolder(p_.globals, out()), out() + "/First");
  EXPECT_EQ(opened, out() + "/First");
  EXPECT_EQ(folders(), before);
  EXPECT_EQ(p_.globals.NewFolderPath, "");
  EXPECT_TRUE(p_.runner.messages.empty());
}

}  // namespace
}  // namespace karvelo::batch
