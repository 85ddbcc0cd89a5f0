// The about box and the font-code confirmation of the dictionary font.
#include <QEvent>
#include <QFile>
#include <QMovie>

#include <filesystem>

#include "controls.h"
#include "db.h"
#include "files.h"
#include "pathhand.h"
#include "registry.h"
#include "runner.h"
#include "settings.h"
#include "skin.h"
#include "tooltip.h"

namespace karvelo::pathhand {
using namespace karvelo::ui;

namespace {

// Key under the local-machine hive that both reg and put use, so the version shown in the about
// box and the dictionary font's values sit side by side.
constexpr const char* kKarvelo = "Software\\Karvelo";
std::string reg(const char* name) { return clsRegistry().ReadValue(kHkeyLocalMachine, kKarvelo, name); }
void put(const char* name, const std::string& v) { clsRegistry().WriteValue(kHkeyLocalMachine, kKarvelo, name, v); }
QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// ---- frmAbout ---------------------------------------------------------------------------------------------------------

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
  setObjectName("frmAbout");
  setFixedSize(px(6000), px(4800));
  imgMain = formBackground(this, 6000, 4800);
  Movie1 = make<QLabel>(this, "Image", "ShockwaveFlash1", 240, 240, 5520, 2400);
  Movie1->setAlignment(Qt::AlignCenter);
  lblStatic = make<QLabel>(this, "Label", "lblStatic", 240, 2760, 1800, 300);
  setDesignCaption(lblStatic, "Version");
  lblVer1 = make<QLabel>(this, "Label", "lblVer1", 2100, 2760, 1800, 300);
  swfNew = imageButton(this, "swfNew", 1800, 3600);
  cmdNew = make<QLabel>(this, "CommandButton", "cmdNew", 1560, 4140, 1200, 300);
  setDesignCaption(cmdNew, "What's New");
  swfOk = imageButton(this, "swfOk", 3600, 3600);
  ScriptButton1 = make<ScriptButton>(this, "ScriptButton", "ScriptButton1", 4800, 4200, 1000, 360);
  swfNew->Click = guarded([this] { newClick(); });
  swfOk->Click = guarded([this] { okClick(); });
  // QLabel has no click signal, so this filter turns a mouse release on the caption into the same
  // action as the swfNew button. It returns false so that the label still gets the event.
  struct Filter : QObject {
    frmAbout* f;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::MouseButtonRelease) f->newClick();
      return false;
    }
  };
  auto* filter = new Filter;
  // The label owns the filter, so the two are destroyed together and nothing has to delete it.
  filter->setParent(cmdNew);
  filter->f = this;
  cmdNew->installEventFilter(filter);
}

void frmAbout::load() {
  ChangeWallPaper(this);
  // The about picture: an animated GIF drawn for the product (it takes the place of a Flash movie).
  auto* movie = new QMovie(q(findNoCase(moduleState().appPath / "Butt", "ABTQUEN.gif").string()), QByteArray(), this);
  // setMovie does not take ownership; the movie lives until the dialog, its parent, is destroyed.
  Movie1->setMovie(movie);
  movie->start();
  setWindowTitle("About Karvelo");
  version = reg("Version");
  lblVer1->setText(q(version));
  SetToolTip(this);
  ScriptButton1->RefreshForm("");
}

void frmAbout::activate() {
  AddMoviesToswfButts(this);
  version = reg("Version");
}

void frmAbout::newClick() {
  const std::string file = (moduleState().appPath / "help" / "what's new.txt").string();
  // The viewer is an optional hook. When it is set it gets the resolved path and the help window
  // below is never created.
  if (settingsNeighbours().viewFile) {
    settingsNeighbours().viewFile(resolveNoCase(file).string(), "", "TXT;", "", "");
    return;
  }
  // Until a file viewer is installed the text shows in the help window.
  static ui::HelpWindow* window = new ui::HelpWindow;
  QFile f(q(resolveNoCase(file).string()));
  // Leaving here, before the window is touched, means an unreadable file opens no empty window.
  if (!f.open(QIODevice::ReadOnly)) return;
  // Latin-1 maps each byte to one character, so decoding cannot fail, but bytes above 0x7F show
  // correctly only if the file is in that encoding.
  window->browser->setPlainText(QString::fromLatin1(f.readAll()));
  window->setWindowTitle("What's New");
  formRunner().showModeless(*window);
}

void frmAbout::okClick() { hide(); }

// ---- frmConformFont -----------------------------------------------------------------------------------------------

frmConformFont::frmConformFont(frmSettings& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
  setObjectName("frmConformFont");
  setWindowTitle("Font Code");
  setFixedSize(px(4800), px(4200));
  imgMain = formBackground(this, 4800, 4200);
  lblStatic = make<QLabel>(this, "Label", "lblStatic", 240, 240, 4300, 600);
  lblStatic->setWordWrap(true);
  setDesignCaption(lblStatic, "This font carries several codes. Choose the code of its text:");
  LblFontName = make<QLabel>(this, "Label", "LblFontName", 240, 900, 4300, 300);
  ListFontCode = make<QListWidget>(this, "ListBox", "ListFontCode", 240, 1320, 4300, 1800);
  // Multi-selection lets a plain click clear a chosen row; listClick then holds the choice to one
  // row at most.
  ListFontCode->setSelectionMode(QAbstractItemView::MultiSelection);
  swfOk = imageButton(this, "swfOk", 2160, 3300);
  ScriptButton1 = make<ScriptButton>(this, "ScriptButton", "ScriptButton1", 3600, 3720, 1000, 360);
  connect(ListFontCode, &QListWidget::itemClicked, this, guarded([this](QListWidgetItem* i) { listClick(i); }));
  swfOk->Click = guarded([this] { okClick(); });
  SetToolTip(this);
}

void frmConformFont::activate() {
  try {
    AddMoviesToswfButts(this);
    LblFontName->setText(settings_.CmbFont->currentText());
    // The read position is kept in the settings form and moves with each row, so activating again
    // adds only codes not yet read. With three codes and position 0, the first pass adds three
    // rows and the next adds none.
    while (settings_.fontCodesRead < settings_.fontCodesOfFont.size())
      ListFontCode->addItem(q(settings_.fontCodesOfFont[settings_.fontCodesRead++]));
    ScriptButton1->RefreshForm("");
  } catch (const std::exception&) {
    // Filling ends at the first failure; the rows added so far stay.
  }
}

void frmConformFont::listClick(QListWidgetItem* item) {
  // The click has already changed the selection when this runs, so a second row is the one just
  // clicked and is dropped. With A chosen, clicking B leaves A; A must be clicked off before B can
  // be chosen.
  if (ListFontCode->selectedItems().size() >= 2) item->setSelected(false);
}

void frmConformFont::okClick() {
  const auto selected = ListFontCode->selectedItems();
  // No selection gives an empty code, which skips the lookup and the writes, so the dialog just
  // closes.
  const std::string code = selected.isEmpty() ? std::string() : selected.front()->text().toStdString();
  const std::string font = settings_.CmbFont->currentText().toStdString();
  if (!code.empty() && !font.empty()) {
    // Only a DbError from the data source leads to the fallback, the database file in the program
    // folder. If that fails too, the exception leaves okClick before hide. Both are opened
    // read-only, as only a lookup follows.
    db::Database d = [] {
      try {
        return db::Database::openDataSource("dsn_main", clsRegistry(), {}, {.readOnly = true});
      } catch (const db::DbError&) {
        return db::Database::open(findNoCase(moduleState().appPath, "Main.dll"), {.readOnly = true});
      }
    }();
    db::Recordset rs =
        d.openQuery("SELECT Font_Code_Id FROM FontCode WHERE Font_Code = ? COLLATE NOCASE", {db::Value(code)});
    // The three values are written only once the code is found, so code, font name and id describe
    // the same choice. An unknown code leaves the earlier values in place.
    if (!rs.Eof()) {
      // This stores the code as spelled in the list; the lookup ignores ASCII case, so the table's
      // spelling may differ.
      put("ModaraDictFCode", code);
      put("ModaraDictFName", font);
      put("ModaraDictFCodeId", rs.Field(0).text());
    }
  }
  hide();
}

}  // namespace karvelo::pathhand
