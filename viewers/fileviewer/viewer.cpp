/*
 * Shows a finished file in one of two modal forms or hands it to the desktop. Viewer::view picks
 * the way from the connect string: RTF and text go to ViewRTF, Word files, publications and
 * workbooks to openDocument, and the rest to the grid of ViewData. A form is filled before the
 * form runner shows it, so a failed load ends in a message and not in an empty form. The forms
 * hold the controls and pass the work on them to RichPane and TableGrid; both live on between
 * files and keep their state.
 */
#include <QMouseEvent>
#include <QResizeEvent>

#include <filesystem>

#include "controls.h"
#include "cp1252.h"
#include "fileviewer.h"
#include "formats.h"
#include "msgboxdv.h"
#include "panes.h"
#include "paths.h"
#include "runner.h"

namespace karvelo::fileviewer {

using namespace karvelo::ui;
using viewers::RichPane;
using viewers::TableGrid;

namespace {

QString fromBytes(const std::string& s) { return QString::fromStdString(cp1252::toUtf8(s)); }

// Called from catch blocks, so a message box that fails must not throw out of them.
void message(const char* id) {
  try {
    CMsgBoxDv().MsgBoxDv(id, "", mbOkOnly);
  } catch (...) {
  }
}

}  // namespace

// ---- ViewRTF ------------------------------------------------------------------------------------------------------

ViewRTF::ViewRTF() {
  setObjectName("ViewRTF");
  setModal(true);
  // Qt holds back the resize event of a hidden widget until it is shown, so resizeEvent does not
  // run before RichTextBox1 exists.
  resize(px(9000), px(6600));
  Combo1 = make<QComboBox>(this, "ComboBox", "Combo1", 120, 120, 3000, 330);
  Combo1->setEditable(true);
  Combo2 = make<QComboBox>(this, "ComboBox", "Combo2", 3240, 120, 900, 330);
  Combo2->setEditable(true);
  Combo2->addItems(viewers::sizeItems());
  Check1 = make<QCheckBox>(this, "CheckBox", "Check1", 4260, 135, 540, 300);
  Check1->setText("B");
  Check3 = make<QCheckBox>(this, "CheckBox", "Check3", 4860, 135, 540, 300);
  Check3->setText("I");
  Check2 = make<QCheckBox>(this, "CheckBox", "Check2", 5460, 135, 540, 300);
  Check2->setText("U");
  RichTextBox1 = make<QTextEdit>(this, "RichTextBox", "RichTextBox1", 120, 600, 8760, 5600);
  RichTextBox1->setFont(QFont("MS Sans Serif", 10));
  Combo1->addItems(viewers::screenFaces());
  Combo1->setCurrentText(RichTextBox1->font().family());
  Combo2->setCurrentText(QString::number(RichTextBox1->font().pointSize()));
  // The numbers are RichPane's styles: 0 bold, 1 italic, 2 underline. The signal clicked comes
  // from the user's clicks and not from setChecked, so showing the selection's styles does not
  // write them back.
  connect(Check1, &QCheckBox::clicked, this, [this](bool on) { RichPane::setSelectionStyle(RichTextBox1, 0, on); });
  connect(Check3, &QCheckBox::clicked, this, [this](bool on) { RichPane::setSelectionStyle(RichTextBox1, 1, on); });
  connect(Check2, &QCheckBox::clicked, this, [this](bool on) { RichPane::setSelectionStyle(RichTextBox1, 2, on); });
  // The signal activated comes from the user's choice and not from setCurrentText, so paneClick
  // can fill the boxes without changing the text's font.
  connect(Combo1, qOverload<int>(&QComboBox::activated), this, [this] { fontClick(); });
  connect(Combo2, qOverload<int>(&QComboBox::activated), this, [this] { fontClick(); });
  connect(RichTextBox1, &QTextEdit::selectionChanged, this, [this] { selectionChanged(); });
  // A text pane receives its mouse events on its viewport, so a filter on RichTextBox1 itself
  // would miss the button release.
  RichTextBox1->viewport()->installEventFilter(this);
}

// Applies both boxes together, whichever one was used; a failure leaves the form open and says
// nothing.
void ViewRTF::fontClick() {
  try {
    RichPane::setSelectionFont(RichTextBox1, Combo1->currentText(), Combo2->currentText());
  } catch (...) {
  }
}

void ViewRTF::selectionChanged() {
  RichPane::showSelectionStyles(RichTextBox1, Check1, Check3, Check2);
}

// Runs on a mouse release only. A selection moved by keyboard updates the check boxes through
// selectionChanged, but not the font boxes.
void ViewRTF::paneClick() {
  try {
    RichPane::showSelectionFont(RichTextBox1, Combo1, Combo2);
  } catch (...) {
  }
}

bool ViewRTF::eventFilter(QObject* o, QEvent* e) {
  if (o == RichTextBox1->viewport() && e->type() == QEvent::MouseButtonRelease) paneClick();
  return QDialog::eventFilter(o, e);
}

void ViewRTF::resizeEvent(QResizeEvent* e) {
  // The pane starts at 120, 600 twips, so this leaves 80 free at the right and 400 below. The
  // lower bound of 1 keeps a very small form from asking for a negative size.
  QDialog::resizeEvent(e);
  // The pane takes the form's width less 200 twips and its height less 1000.
  RichTextBox1->resize(std::max(1, width() - px(200)), std::max(1, height() - px(1000)));
}

// ---- ViewData -----------------------------------------------------------------------------------------------------

ViewData::ViewData() {
  setObjectName("ViewData");
  setModal(true);
  resize(px(9000), px(6600));
  Combo1 = make<QComboBox>(this, "ComboBox", "Combo1", 120, 120, 3000, 330);
  Combo1->setEditable(true);
  Combo2 = make<QComboBox>(this, "ComboBox", "Combo2", 3240, 120, 900, 330);
  Combo2->setEditable(true);
  Combo2->addItems(viewers::sizeItems());
  MSFlexGrid1 = make<QTableWidget>(this, "MSFlexGrid", "MSFlexGrid1", 120, 600, 8760, 5600);
  MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Also records the face in the grid, where TableGrid::load looks for it after filling the cells.
  TableGrid::setFace(MSFlexGrid1, "MS Sans Serif");
  Combo1->addItems(viewers::screenFaces());
  Combo1->setCurrentText("MS Sans Serif");
  Combo2->setCurrentText("14");
  connect(Combo1, qOverload<int>(&QComboBox::activated), this, [this] { faceClick(); });
  // sizeClick throws on a bad size, and the exception must not leave a slot and enter Qt's event
  // loop.
  connect(Combo2, qOverload<int>(&QComboBox::activated), this, [this] {
    try {
      sizeClick();
    } catch (...) {
      message("msg091");
    }
  });
}

// Reads the three data fields as they stand, so they must be set before the call.
void ViewData::refresh() { TableGrid::load(MSFlexGrid1, Connect, database, recordSource); }

void ViewData::faceClick() {
  try {
    TableGrid::setFace(MSFlexGrid1, Combo1->currentText());
  } catch (...) {
  }
}

void ViewData::sizeClick() {
  bool ok = false;
  const int size = Combo2->currentText().toInt(&ok);
  // Text such as "12.5" or "big" stops here; "0" is a number and is turned down by setSize
  // instead. Both end in msg091 when the size box was used.
  if (!ok) throw viewers::ViewError(13, "Type mismatch");
  TableGrid::setSize(MSFlexGrid1, size);
}

void ViewData::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  MSFlexGrid1->resize(std::max(1, width() - px(200)), std::max(1, height() - px(1000)));
}

// ---- Viewer -------------------------------------------------------------------------------------------------------

ViewRTF& Viewer::viewRtf() {
  // Made at the first call, which needs a running QApplication, and never deleted, so no widget is
  // destroyed after the application object has gone.
  static ViewRTF* f = new ViewRTF;
  return *f;
}

ViewData& Viewer::viewData() {
  static ViewData* f = new ViewData;
  return *f;
}

std::string Viewer::TempFileName() const {
  std::error_code ec;
  // With an error code the call does not throw but returns an empty path, and /tmp takes over. A
  // folder /var/tmp gives /var/tmp/~D903F.tmp.
  std::string folder = std::filesystem::temp_directory_path(ec).string();
  if (folder.empty()) folder = "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder + "~D903F.tmp";
}

void Viewer::ViewFile(const std::string& FileName, const std::string& FileDatabase, const std::string& Connectstr,
                      const std::string&, std::string TableName) {
  view(FileName, FileDatabase, Connectstr, TableName, false);
}

void Viewer::ViewFileWithLock(const std::string& FileName, const std::string& FileDatabase,
                              const std::string& Connectstr, const std::string&, std::string TableName) {
  view(FileName, FileDatabase, Connectstr, TableName, true);
}

void Viewer::view(const std::string& FileName, const std::string& FileDatabase, const std::string& Connectstr,
                  const std::string& TableName, bool withLock) {
  try {
    // Tested before the way is chosen, so both entry points give the same plain message for an
    // empty name.
    if (FileName.empty()) {
      formRunner().plainMessage("", "File not exist", BoxIcon::None);
      return;
    }
    const formats::Road road = formats::roadOf(Connectstr);
    if (road == formats::Road::Rtf || road == formats::Road::Text) {
      ViewRTF& f = viewRtf();
      f.setWindowTitle(fromBytes(ShortenFileName(FileName, 35)));
      RichPane::loadFile(f.RichTextBox1, FileName);
      formRunner().runModal(f);
      return;
    }
    if (road == formats::Road::Word || road == formats::Road::Publication || road == formats::Road::Workbook) {
      // The desktop's application opens the file; a workbook already open elsewhere is left alone.
      viewers::openDocument(FileName);
      return;
    }
    ViewData& f = viewData();
    f.Connect = Connectstr;
    f.setWindowTitle(fromBytes(ShortenFileName(FileName, 35) + ":TABLE-" + TableName));
    f.database = FileDatabase;
    f.recordSource = TableName;
    // Must follow the three assignments above and come before the form is run. A missing workbook
    // or database throws 3025 here.
    f.refresh();
    formRunner().runModal(f);
  } catch (const std::exception& e) {
    if (withLock) {
      message("msg091");
      return;
    }
    // Without the lock only these three numbers are told to the user. A text file that cannot be
    // read carries 75, so it shows nothing here but msg091 with the lock.
    switch (viewers::errorNumber(e)) {
      case 3011: message("msg084"); break;
      case 3025: message("msg082"); break;
      case 3078: message("msg083"); break;
      default: break;
    }
  }
}

}  // namespace karvelo::fileviewer
