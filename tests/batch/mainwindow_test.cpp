// The folder program's window: start, the file list and its mirror in filelog, the buttons' states, removing
// files, the views, the progress bar, the overwrite question and closing.
#include "batch_fixture.h"

#include <QCloseEvent>
#include <QFileDialog>

namespace batch_test {
namespace {

using karvelo::batch::FileListView;

// A window whose state folder held a list of an earlier run.
class WindowAfterAnEarlierRun : public Window {
  void beforeStart() override {
    const fs::path slot = dir / "state" / "BatchConverter" / "1";
    fs::create_directories(slot);
    auto d = karvelo::db::Database::open(slot / "filelist97.dll", {.create = true});
    d.createTable("filelog", {{"FileName", "TEXT(255)"}});
    d.execute("INSERT INTO filelog VALUES ('/old/list.txt')");
  }
};

TEST_F(WindowAfterAnEarlierRun, StartsEmptyWithEverythingButAddFilesWaiting) {
  EXPECT_EQ(registry->ReadValue(karvelo::kHkeyLocalMachine, "SOFTWARE\\Microsoft\\Jet\\4.0\\Engines\\Xbase",
                                "DataCodePage"),
            "ANSI");
  EXPECT_EQ(window->fileList(), dir / "state" / "BatchConverter" / "1" / "filelist97.dll");
  EXPECT_TRUE(filelog().empty());
  EXPECT_EQ(window->windowTitle(), "Karvelo 2.0 - Multiple File Conversion.");
  EXPECT_FALSE(window->cmdConvert->isEnabled());
  EXPECT_FALSE(window->cmdClearAll->isEnabled());
  EXPECT_FALSE(window->cmdClearSel->isEnabled());
  EXPECT_TRUE(window->cmdAddFile->isEnabled());
  EXPECT_FALSE(window->txtDestFolder->isEnabled());
  EXPECT_FALSE(window->cmdBrowFolder->isEnabled());
  EXPECT_TRUE(window->optWeb->isChecked());
  EXPECT_TRUE(window->optSameFolder->isChecked());
  EXPECT_EQ(window->cmbInputFontCode->currentIndex(), 0);
  EXPECT_GT(window->cmbInputFontCode->count(), 0);
  EXPECT_EQ(window->cmbOutputFontCode->currentIndex(), 0);
  EXPECT_EQ(window->cmbOutputFormat->count(), 0);
  EXPECT_EQ(window->lvwIcons->view(), FileListView::Report);
  const auto* model = window->lvwIcons->model();
  EXPECT_EQ(model->horizontalHeaderItem(0)->text(), "File Name");
  EXPECT_EQ(model->horizontalHeaderItem(1)->text(), "In Folder");
  EXPECT_EQ(model->horizontalHeaderItem(2)->text(), "File Type");
}

// Two programs of one user keep lists of their own.
TEST_F(Window, ASecondProgramTakesAStateFolderOfItsOwn) {
  karvelo::batch::UserState second(dir / "state");
  EXPECT_NE(second.folder(), state->folder());
  window->addFiles({file("docs/a.txt")}, "Text Files|*.txt");
  auto other = karvelo::db::Database::open(second.fileList());
  EXPECT_TRUE(other.openQuery("SELECT * FROM filelog").Eof());
  EXPECT_EQ(filelog().size(), 1u);
}

TEST_F(Window, TheFirstFileFixesTheInputFormatAndFillsTheOutputFormats) {
  const std::string a = file("docs/a.txt");
  window->addFiles({a}, "Text Files|*.txt");
  ASSERT_EQ(window->lvwIcons->count(), 1);
  EXPECT_EQ(window->lvwIcons->text(0), "a.txt");
  EXPECT_EQ(window->lvwIcons->key(0), a);
  EXPECT_EQ(window->lvwIcons->subItem(0, 1).toStdString(), (dir / "docs").string());
  EXPECT_FALSE(window->lvwIcons->subItem(0, 2).isEmpty()) << "the desktop's type name";
  EXPECT_EQ(window->strInputFilter, "Text Files|*.txt");
  EXPECT_FALSE(window->bFirstFile);
  ASSERT_EQ(window->cmbOutputFormat->count(), 2);
  EXPECT_EQ(window->cmbOutputFormat->currentText(), "Rich Text Format Files");
  EXPECT_EQ(filelog(), std::vector<std::string>{a});
  EXPECT_TRUE(window->cmdConvert->isEnabled());
  EXPECT_TRUE(window->cmdClearAll->isEnabled());
  EXPECT_FALSE(window->cmdClearSel->isEnabled()) << "nothing is selected";

  // A second file of the same kind takes the first one's type name and images; the format stays.
  const std::string b = file("other/b.txt");
  window->addFiles({b}, "Rich Text Format Files|*.rtf");
  EXPECT_EQ(window->strInputFilter, "Text Files|*.txt");
  EXPECT_EQ(window->lvwIcons->subItem(1, 2), window->lvwIcons->subItem(0, 2));
  EXPECT_EQ(window->cmbOutputFormat->count(), 2);
}

// Add Files through the open dialog: every input format is offered first, then only the one the first files had.
TEST_F(Window, AddFilesOffersTheFormatOfTheListOnly) {
  const std::string a = file("in/a.txt"), b = file("in/b.txt"), c = file("in/c.txt");
  std::vector<QStringList> offered;
  auto choose = [&](const char* filter, const QString& names) {
    return [&offered, filter, names, this](QDialog& form) {
      auto& dialog = dynamic_cast<QFileDialog&>(form);
      offered.push_back(dialog.nameFilters());
      dialog.setDirectory(QString::fromStdString((dir / "in").string()));
      for (const QString& f : dialog.nameFilters())
        if (f.startsWith(filter)) dialog.selectNameFilter(f);
      dialog.selectFile(names);
      form.accept();
    };
  };
  runner.on("clsComdlg", choose("Text Files", "\"a.txt\" \"b.txt\""));
  runner.on("clsComdlg", choose("Text Files", "c.txt"));
  window->addFileClick();
  EXPECT_EQ(listed(), (std::vector<std::string>{a, b}));
  EXPECT_EQ(window->strInputFilter, "Text Files|*.txt");
  window->addFileClick();
  EXPECT_EQ(listed(), (std::vector<std::string>{a, b, c}));
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_GT(offered[0].size(), 5);
  EXPECT_EQ(offered[1].size(), 1) << offered[1].join(", ").toStdString();
  EXPECT_TRUE(offered[1][0].startsWith("Text Files")) << offered[1][0].toStdString();
  EXPECT_EQ(registry->ReadValue(karvelo::kHkeyLocalMachine, "Software\\Karvelo", "WordInstalled"), "FALSE");
  // A cancelled dialog adds nothing.
  runner.on("clsComdlg", [](QDialog& form) { form.reject(); });
  window->addFileClick();
  EXPECT_EQ(window->lvwIcons->count(), 3);
}

TEST_F(Window, AFileIsNeverListedTwice) {
  const std::string a = file("a.txt"), b = file("b.txt");
  window->addFiles({a}, "Text Files|*.txt");
  window->addFiles({a}, "Text Files|*.txt");
  EXPECT_EQ(texts(), std::vector<std::string>{"File Already present."});
  EXPECT_EQ(runner.messages[0].title, "Karvelo 2.0");
  EXPECT_EQ(runner.messages[0].icon, karvelo::ui::BoxIcon::None);
  // Of several files, those listed already are passed over.
  window->addFiles({b, a}, "Text Files|*.txt");
  EXPECT_EQ(listed(), (std::vector<std::string>{a, b}));
  EXPECT_EQ(filelog(), (std::vector<std::string>{a, b}));
}

// The dialog takes any name typed into it; a list keeps the files of its one format and says which it passed
// over, so a Word document never goes down the text road.
TEST_F(Window, AListTakesOnlyFilesOfItsFormat) {
  const std::string docx = file("in/letter.docx"), a = file("in/a.txt"), upper = file("in/B.TXT"),
                    rtf = file("in/note.rtf");
  window->addFiles({docx, a, upper}, "Text Files|*.txt");
  EXPECT_EQ(listed(), (std::vector<std::string>{a, upper}));
  EXPECT_EQ(filelog(), (std::vector<std::string>{a, upper}));
  EXPECT_EQ(window->strInputFilter, "Text Files|*.txt");
  EXPECT_EQ(texts(), std::vector<std::string>{"These files are not Text Files (*.txt) and are not added:\n" + docx});

  // Later files are held to the list's format, whatever the dialog's entry said.
  runner.messages.clear();
  window->addFiles({rtf}, "Rich Text Format Files|*.rtf");
  EXPECT_EQ(listed(), (std::vector<std::string>{a, upper}));
  EXPECT_EQ(texts(), std::vector<std::string>{"These files are not Text Files (*.txt) and are not added:\n" + rtf});

  // A first file of another format leaves the list empty, free for any format.
  runner.answers = {true};
  window->clearAllClick();
  runner.messages.clear();
  window->addFiles({rtf}, "Word Documents|*.docx");
  EXPECT_EQ(window->lvwIcons->count(), 0);
  EXPECT_TRUE(window->bFirstFile);
  EXPECT_EQ(window->cmbOutputFormat->count(), 0);
  EXPECT_FALSE(window->cmdConvert->isEnabled());
  EXPECT_EQ(texts(), std::vector<std::string>{"These files are not Word Documents (*.docx) and are not added:\n" + rtf});
}

TEST_F(Window, ConvertWaitsForEveryChoice) {
  window->addFiles({file("a.txt")}, "Text Files|*.txt");
  ASSERT_TRUE(window->cmdConvert->isEnabled());
  window->optDiffrentFolder->click();
  EXPECT_FALSE(window->optSameFolder->isChecked()) << "one destination at a time";
  EXPECT_TRUE(window->txtDestFolder->isEnabled());
  EXPECT_FALSE(window->cmdConvert->isEnabled()) << "no destination yet";
  window->txtDestFolder->setText(QString::fromStdString(dir.string()));
  window->ValidateForConvertButton();
  EXPECT_TRUE(window->cmdConvert->isEnabled());
  window->optSameFolder->click();
  EXPECT_TRUE(window->cmdConvert->isEnabled());
  EXPECT_EQ(window->txtDestFolder->text().toStdString(), dir.string()) << "the box keeps its text";
  window->cmbOutputFontCode->clear();
  window->ValidateForConvertButton();
  EXPECT_FALSE(window->cmdConvert->isEnabled());
}

TEST_F(Window, ClearSelectedAsksOnceAndRemovesTheSelectedFiles) {
  const std::string a = file("a.txt"), b = file("b.txt"), c = file("c.txt");
  window->addFiles({a, b, c}, "Text Files|*.txt");
  // Nothing selected: no question, nothing removed.
  window->clearSelClick();
  EXPECT_TRUE(runner.messages.empty());
  EXPECT_EQ(window->lvwIcons->count(), 3);

  window->lvwIcons->select(0, true);
  window->lvwIcons->select(2, true);
  window->ValidateForConvertButton();
  EXPECT_TRUE(window->cmdClearSel->isEnabled());
  runner.answers = {false};
  window->clearSelClick();
  EXPECT_EQ(window->lvwIcons->count(), 3) << "No changes nothing";
  runner.answers = {true};
  window->clearSelClick();
  EXPECT_EQ(texts(), (std::vector<std::string>(2, "Do you want to delete selected file(s) from list?")));
  EXPECT_EQ(listed(), std::vector<std::string>{b});
  EXPECT_EQ(filelog(), std::vector<std::string>{b});
  EXPECT_FALSE(window->cmdClearSel->isEnabled()) << "the buttons follow the list";

  // Removing the last file returns the list to its empty state: every input format is offered again.
  window->lvwIcons->select(0, true);
  runner.answers = {true};
  window->clearSelClick();
  EXPECT_EQ(window->lvwIcons->count(), 0);
  EXPECT_TRUE(window->bFirstFile);
  EXPECT_EQ(window->strInputFilter, "");
  EXPECT_EQ(window->cmbOutputFormat->count(), 0);
  EXPECT_FALSE(window->cmdConvert->isEnabled());
  EXPECT_FALSE(window->cmdClearAll->isEnabled());
}

TEST_F(Window, ClearAllAsksAndEmptiesTheList) {
  window->addFiles({file("a.txt"), file("b.txt")}, "Text Files|*.txt");
  runner.answers = {false};
  window->clearAllClick();
  EXPECT_EQ(window->lvwIcons->count(), 2);
  EXPECT_EQ(filelog().size(), 2u);
  runner.answers = {true};
  window->clearAllClick();
  EXPECT_EQ(texts(), (std::vector<std::string>(2, "Do you want to remove all files from the list?")));
  EXPECT_EQ(window->lvwIcons->count(), 0);
  EXPECT_TRUE(filelog().empty());
  EXPECT_TRUE(window->bFirstFile);
  EXPECT_EQ(window->cmbOutputFormat->count(), 0);
  EXPECT_FALSE(window->cmdClearAll->isEnabled());
}

TEST_F(Window, TheViewMenuSwitchesTheListsView) {
  window->listMouseDown(Qt::RightButton, {10, 10});
  EXPECT_FALSE(window->mnuBatchlane->isVisible()) << "no menu over an empty list";
  window->addFiles({file("a.txt")}, "Text Files|*.txt");
  ASSERT_EQ(window->mnuView.size(), 4u);
  const char* captions[] = {"Large Icon", "Icon", "List", "Details"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(window->mnuView[size_t(i)]->text(), captions[i]);
    window->mnuView[size_t(i)]->trigger();
    EXPECT_EQ(window->lvwIcons->view(), static_cast<FileListView::View>(i));
  }
  window->listMouseDown(Qt::RightButton, {10, 10});
  EXPECT_TRUE(window->mnuBatchlane->isVisible());
  window->mnuBatchlane->hide();
}

TEST_F(Window, TheProgressBarStopsAtItsMaximum) {
  window->objFormat = std::make_unique<karvelo::CFormatConv>(module);
  module->progressTotal = 200;
  window->objFormat_NotifyCurValue(50);
  EXPECT_EQ(window->ProgressBar1->maximum(), 200);
  EXPECT_EQ(window->ProgressBar1->value(), 50);
  window->objFormat_NotifyCurValue(500);
  EXPECT_EQ(window->ProgressBar1->value(), 200);
  // Totals past 31 bits still move the bar.
  module->progressTotal = int64_t(1) << 40;
  window->objFormat_NotifyCurValue(int64_t(1) << 39);
  EXPECT_GT(window->ProgressBar1->value(), 0);
  EXPECT_NEAR(double(window->ProgressBar1->value()) / window->ProgressBar1->maximum(), 0.5, 0.01);
}

TEST_F(Window, AnExistingOutputIsReplacedOnlyOnTheUsersWord) {
  struct Case {
    const char* name;
    bool exists;
    bool lockedByLibreOffice;
    bool answer;
    bool asked;
    bool may;
    const char* message;  // after the question
  } cases[] = {
      {"new.txt", false, false, true, false, true, nullptr},
      {"out.txt", true, false, true, true, true, nullptr},
      {"out.docx", true, false, true, true, true, nullptr},
      {"out.xlsx", true, false, false, true, false, nullptr},
      {"out.DOC", true, false, true, true, false, nullptr},  // not one of the product's own output names
      // A workbook the database road wrote under a name with no extension is a .xls file: a second run
      // replaces it.
      {"Quen_Conv_books.xls", true, false, true, true, true, nullptr},
      {"Quen_Conv_books.HTM", true, false, true, true, false, nullptr},
      {"out.exe", true, false, true, true, false, nullptr},
      {"open.docx", true, true, true, true, false, "Output File Is Open."},
      {"Customers_of_2004.dbf", true, false, true, true, true, nullptr},
  };
  for (const Case& c : cases) {
    runner.messages.clear();
    const fs::path path = dir / c.name;
    if (c.exists) writeFile(path, "earlier output");
    if (c.lockedByLibreOffice) writeFile(dir / (std::string(".~lock.") + c.name + "#"), "someone,host");
    runner.answers = {c.answer};
    EXPECT_EQ(window->CanCreateFile(path.string()), c.may) << c.name;
    std::vector<std::string> expected;
    if (c.asked) expected.push_back("File " + path.string() + " already present. Do you want to overwrite it?");
    if (c.message) expected.push_back(c.message);
    EXPECT_EQ(texts(), expected) << c.name;
    // The earlier output is never deleted here: a run that fails leaves it as it was.
    if (c.exists) {
      EXPECT_EQ(readFile(path), "earlier output") << c.name;
    }
  }
  // A long dBASE name is its own file: its 8-character namesake is not looked at.
  writeFile(dir / "Customer.dbf", "another table");
  runner.messages.clear();
  EXPECT_TRUE(window->CanCreateFile((dir / "Customers2004.dbf").string()));
  EXPECT_TRUE(runner.messages.empty());
}

TEST_F(Window, TheFontSearchChoosesTheCodeItFound) {
  struct Case {
    bool input;           // the search beside the input list, else beside the output list
    bool productBefore;   // "Product based" chosen before the search
    const char* found;    // what the search hands back ("" after Cancel)
    bool productAfter;
    const char* chosen;   // the list's text afterwards (nullptr: as it was)
    const char* message;  // nullptr: none
  } cases[] = {
      {true, false, "Unicode", false, "Unicode", nullptr},
      {true, false, "DVBW-TT Surekh", true, "DVBW-TT Surekh", nullptr},  // a product font: the lists switch
      {true, true, "Unicode", false, "Unicode", nullptr},
      {true, false, "", false, nullptr, nullptr},
      {true, false, "No such code", true, nullptr, nullptr},  // switched, and quietly left there
      {false, false, "DVBW-TT Surekh", false, "DVBW-TT Surekh", nullptr},
      {false, false, "No such code", false, nullptr, "Font code not found."},
  };
  for (const Case& c : cases) {
    runner.messages.clear();
    (c.productBefore ? window->optProduct : window->optWeb)->setChecked(true);
    c.productBefore ? window->productClick() : window->webClick();
    QComboBox* list = c.input ? window->cmbInputFontCode : window->cmbOutputFontCode;
    const QString before = list->currentText();
    runner.on("frmSearchFont", [&](QDialog& form) {
      globals->SelectedFontCode = c.found;
      form.hide();
    });
    c.input ? window->inputSearchFontClick() : window->outputSearchFontClick();
    const std::string where = std::string(c.input ? "input " : "output ") + c.found;
    EXPECT_EQ(window->optProduct->isChecked(), c.productAfter) << where;
    if (c.chosen) {
      EXPECT_EQ(list->currentText().toStdString(), c.chosen) << where;
    } else if (c.productAfter == c.productBefore) {
      EXPECT_EQ(list->currentText(), before) << where;
    }
    EXPECT_EQ(texts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << where;
  }
}

TEST_F(Window, ClosingAsksAndIsRefusedWhileConvertIsOff) {
  runner.answers = {false};
  QCloseEvent refused;
  QApplication::sendEvent(window.get(), &refused);
  EXPECT_FALSE(refused.isAccepted());
  EXPECT_EQ(texts(), std::vector<std::string>{"Do You Want To Exit From Software?"});
  runner.messages.clear();
  window->cmdExit->setEnabled(false);
  QCloseEvent running;
  QApplication::sendEvent(window.get(), &running);
  EXPECT_FALSE(running.isAccepted());
  EXPECT_TRUE(runner.messages.empty());
  window->cmdExit->setEnabled(true);
  runner.answers = {true};
  QCloseEvent yes;
  QApplication::sendEvent(window.get(), &yes);
  EXPECT_TRUE(yes.isAccepted());
}

}  // namespace
}  // namespace batch_test
