/*
 * Switches a form between scripts by reading its captions from a database table named after the
 * form. A menu choice or an outside call leads to RefreshForm, which matches the table's rows to
 * controls by name, converts each text to the script's display code and sets it with the script's
 * font. Titles, grid headings and the button's own label take a side path through captionOwnText,
 * and the message box text comes from a second database. font_ and registry_ are shared by these
 * steps; RefreshForm creates registry_, so the private helpers that read fonts may only run after
 * it has.
 */
#include "scriptbutton.h"

#include <QMouseEvent>
#include <QTableWidget>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "cp1252.h"
#include "db.h"
#include "iscii.h"
#include "runner.h"
#include "legacytext.h"
#include "tooltip.h"

namespace karvelo::ui {
namespace {

constexpr const char* kLanguageKey = "Software\\Karvelo\\Settings\\Language\\";
// Runs parallel to kScripts and to items_, all indexed by menu item; the fillers at 2 and 3 keep
// English at 4.
const char* const kMenuCaptions[] = {"Marathi", "Hindi", "-", "-", "English"};
const char* const kScripts[] = {"DV", "HN", "", "", "EN"};

std::string upper(std::string s) {
  // toupper is undefined for negative values, which legacy bytes above 127 would be as plain char.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The leading decimal number of a text, rounded; nothing when the text has none.
std::optional<int> number(const std::string& text) {
  // Halves round away from zero: "2.5" gives 3 and "-2.5" gives -3.
  std::istringstream in(trim(text));
  double v;
  if (!(in >> v)) return std::nullopt;
  return int(v < 0 ? v - 0.5 : v + 0.5);
}
// "True", "False" or a number, nonzero meaning true.
std::optional<bool> boolean(const std::string& text) {
  const std::string t = upper(trim(text));
  if (t == "TRUE") return true;
  if (t == "FALSE") return false;
  // The number is rounded before the test, so "-1" is true but "0.4" becomes 0 and is false.
  if (auto n = number(t)) return *n != 0;
  return std::nullopt;
}

std::filesystem::path dataFolder() { return installFolder(reinterpret_cast<const void*>(&ReadScriptFont)); }

// Uses the runner's plain message, because a CMsgBoxDv would load its own text through
// LoadMessageText and could fail the same way again.
void plainError(const db::DbError& e) {
  formRunner().plainMessage("Karvelo", QString::number(e.number()) + "\n" + QString::fromStdString(e.what()),
                            BoxIcon::None);
}

}  // namespace

void ReadScriptFont(const clsRegistry& registry, const std::string& script, ScriptFont& font) {
  const std::string key = kLanguageKey + script;
  auto read = [&](const char* name) { return registry.ReadValue(kHkeyLocalMachine, key, name); };
  // Assigned before any check, so a missing name empties FontName; applyFont then keeps the family
  // the control already has.
  font.FontName = read("FontName");
  auto size = number(read("FontSize"));
  if (!size) return;
  font.FontSize = *size;
  for (auto [name, target] : {std::pair{"FontItalic", &font.FontItalic}, {"FontBold", &font.FontBold},
                              {"FontUnderline", &font.FontUnderline}, {"FontStrikeThru", &font.FontStrikeThru}}) {
    auto b = boolean(read(name));
    // Leaves the whole function, not just the loop, so the two font codes are not read either.
    if (!b) return;
    *target = *b;
  }
  auto ip = number(read("FontCodeIP"));
  if (!ip) return;
  font.FontCodeIP = *ip;
  auto op = number(read("FontCodeOP"));
  if (!op) return;
  font.FontCodeOP = *op;
}

void seedScriptFonts(clsRegistry& registry, const std::filesystem::path& languageFile) {
  static const char* const names[] = {"FontName", "FontSize", "FontItalic", "FontBold", "FontUnderline",
                                      "FontStrikeThru", "FontCodeIP", "FontCodeOP"};
  std::ifstream in(languageFile);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells;
    std::stringstream ss(line);
    for (std::string cell; std::getline(ss, cell, '\t');) cells.push_back(cell);
    // A line is the script followed by eight values in the order of names: cells[0] is "DV",
    // cells[1] its FontName, cells[8] its FontCodeOP. getline yields no cell after a final tab, so
    // a line with an empty last value has eight cells and is skipped.
    if (cells.size() != 9) continue;
    const std::string key = kLanguageKey + cells[0];
    // Each value is checked by itself, so settings already in the registry survive and only the
    // gaps are filled.
    for (int i = 0; i < 8; ++i)
      if (registry.ReadValue(kHkeyLocalMachine, key, names[i]).empty())
        registry.WriteValue(kHkeyLocalMachine, key, names[i], cells[i + 1]);
  }
}

ScriptButton::ScriptButton(QWidget* parent) : QWidget(parent) {
  setProperty("karveloType", "ScriptButton");
  setObjectName("ScriptButton1");
  label_ = new QLabel("DevScr", this);
  label_->setObjectName("cmdMnuScr");
  label_->setAlignment(Qt::AlignCenter);
  // Lets clicks on the caption fall through to mousePressEvent of this widget, which opens the
  // menu.
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  label_->setStyleSheet("color: #23466e; font-weight: bold;");
  menu_ = new QMenu(this);
  menu_->setObjectName("mnuScriptContext");
  for (int i = 0; i < 5; ++i) {
    if (i == 2) {
      items_.push_back(nullptr);  // no item 2 in the array
      continue;
    }
    QAction* a = i == 3 ? menu_->addSeparator() : menu_->addAction(kMenuCaptions[i]);
    a->setCheckable(i != 3);
    items_.push_back(a);
    if (i != 3) connect(a, &QAction::triggered, this, [this, i] { choose(i); });
  }
  const std::string name = upper(clsRegistry().ReadValue(kHkeyLocalMachine, "Software\\Karvelo", "ScriptName"));
  // An unknown or missing ScriptName gives -1: the label keeps "DevScr" and Marathi is ticked,
  // matching current_'s initial 0.
  int index = name == "DV" ? 0 : name == "HN" ? 1 : name == "EN" ? 4 : -1;
  if (index >= 0) {
    showCaption(kMenuCaptions[index]);
    items_[0]->setChecked(false);
    items_[index]->setChecked(true);
    current_ = index;
  } else {
    items_[0]->setChecked(true);
  }
  // Placed 8 pixels left of and 4 above the form's corner; the label's inset of the same size
  // brings the caption back to the corner, 71 by 15 pixels inside a control of 79 by 19.
  setGeometry(px(-120), px(-60), px(1185), px(285));
  // Set here as well as in resizeEvent, since Qt may hold back the resize event of a hidden widget
  // until it is shown.
  label_->setGeometry(px(120), px(60), px(1185) - px(120), px(285) - px(60));
}

void ScriptButton::showCaption(const QString& text) {
  label_->setText(text);
  fitCaption();
}

void ScriptButton::resizeEvent(QResizeEvent*) {
  label_->setGeometry(px(120), px(60), std::max(0, width() - px(120)), std::max(0, height() - px(60)));
  fitCaption();
}

void ScriptButton::fitCaption() {
  // A control of no size is one the form keeps out of sight.
  if (width() <= 0 || height() <= 0 || !parentWidget()) return;
  const int needed = px(120) + label_->sizeHint().width();
  // A negative x adds room: at x = -8 in a form 298 pixels wide there are 306 pixels up to the
  // right edge.
  const int room = parentWidget()->width() - x();
  const int wanted = std::min(needed, room);
  // A Devanagari caption stands taller than the design's height for it: its matras would be cut off.
  const int tall = std::min(px(60) + label_->sizeHint().height(), parentWidget()->height() - y());
  // Only ever grows; max keeps one side from shrinking when just the other is too small. The
  // resize comes back here through resizeEvent, finds the size sufficient and ends there.
  if (wanted > width() || tall > height()) resize(std::max(wanted, width()), std::max(tall, height()));
}

void ScriptButton::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // popup returns at once; the choice arrives later through the triggered signal and choose.
  menu_->popup(label_->mapToGlobal(QPoint(-1, label_->height() - 1)));
}

void ScriptButton::choose(int index) {
  if (index < 0 || index > 4 || !items_[index] || index == 3) return;
  // The actions are in no exclusive group, so the old tick is removed by hand. Unticking before
  // ticking keeps the mark when the current item is chosen again.
  if (items_[current_]) items_[current_]->setChecked(false);
  items_[index]->setChecked(true);
  current_ = index;
  showCaption(kMenuCaptions[index]);
  // An exception must not leave a slot and enter Qt's event loop. The tick and caption have
  // already changed by then.
  try {
    RefreshForm(kScripts[index]);
  } catch (const std::exception&) {
  }
}

QWidget* ScriptButton::host() const {
  // A user control (the font search control) is captioned from its own table, whichever form hosts it.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (w->property("karveloUserControl").toBool()) return w;
  return window();
}

TextCodeConverter& ScriptButton::converter() { return toolkitConverter(); }

void ScriptButton::RefreshForm(const std::string& Scrpt) {
  if (!registry_) registry_ = std::make_unique<clsRegistry>();
  std::string s = upper(Scrpt);
  if (s.empty()) s = upper(registry_->ReadValue(kHkeyLocalMachine, "Software\\Karvelo", "ScriptName"));
  for (int i : {0, 1, 4})
    if (s == kScripts[i]) showCaption(kMenuCaptions[i]);

  QWidget* form = host();
  std::string hostName = form->objectName().toStdString();
  if (hostName.empty()) hostName = "ucSelectFont";
  // Loaded before the captions because the form may have no table, in which case the method
  // returns below.
  if (hostName == "frmMsgBoxDv") LoadMessageText(DEVMsgId, s);

  std::optional<db::Recordset> rs;
  try {
    auto database = db::Database::open(dataFolder() / "captions.dll", {.readOnly = true});
    // A table name cannot be bound as a parameter, so it is quoted as an identifier instead.
    rs.emplace(database.openQuery("select * from " + db::quoteIdentifier(hostName)));
  } catch (const db::DbError& e) {
    // A form without a caption table is an ordinary case and passes silently; other database
    // errors are reported.
    if (e.number() != db::kTableNotFound) plainError(e);
    return;
  }

  static const QStringList captioned = {"Label", "CommandButton", "OptionButton", "CheckBox", "Frame", "QuenButton"};
  const QList<QWidget*> controls = form->findChildren<QWidget*>();
  const std::string column = "CAP" + trim(s);
  for (; !rs->Eof(); rs->MoveNext()) {
    std::string capid;
    try {
      capid = rs->Field("CAPID").text();
    } catch (const db::DbError&) {
      continue;
    }
    // Has its own try, so a failure here does not keep the row from captioning controls below.
    try {
      captionOwnText(form, capid, rs->Field(column).text(), s);
    } catch (const std::exception&) {
      // The text keeps what it had.
    }
    // The search does not stop at the first match: controls that share a name all get the caption.
    for (QWidget* c : controls) {
      if (!captioned.contains(typeName(c)) || c->objectName().toStdString() != capid) continue;
      const std::string prefix = capid.substr(0, 3);
      try {
        if (prefix == "lbl" || prefix == "chk" || prefix == "cmd" || prefix == "fra" || prefix == "opt" ||
            alsoCaptioned_.contains(c->objectName())) {
          ReadScriptFont(*registry_, s, font_);
          applyFont(c, font_);
          const db::Value& v = rs->Field(column);
          // For English a null leaves the present caption standing, while in the other scripts a
          // blank text clears it, so that no text of the previous script remains.
          if (s == "EN") {
            if (!v.isNull()) setCaption(c, v.text());
          } else if (!trim(v.text()).empty()) {
            setCaption(c, converter().ConvertText(v.text(), font_.FontCodeIP, font_.FontCodeOP));
          } else {
            setCaption(c, "");
          }
        } else if (prefix == "swf" && s == "EN") {
          ReadScriptFont(*registry_, "EN", font_);
          AddCustomToolTip(c, rs->Field("CAPEN").text(), form);
        }
      } catch (const std::exception&) {
        // The control keeps what it had.
      }
    }
  }
  // Loaded again because a row named lblMsgDv would have replaced the message with its caption.
  if (hostName == "frmMsgBoxDv") LoadMessageText(DEVMsgId, s);
}

// Sorts a row by its name into window title, this button's label or grid heading; a name that fits
// none of these is ignored, as is a blank text.
void ScriptButton::captionOwnText(QWidget* form, const std::string& capid, const std::string& stored,
                                  const std::string& script) {
  if (trim(stored).empty()) return;
  // A user control's table may name the window that hosts it.
  QWidget* titled = capid == form->objectName().toStdString() ? form
                    : capid == form->window()->objectName().toStdString() ? form->window()
                                                                          : nullptr;
  const bool title = titled != nullptr;
  const bool own = capid == objectName().toStdString();
  // Splits at the last dot, so "a.b.2" means column 2, counted from zero, of the grid "a.b".
  const auto dot = capid.rfind('.');
  QTableWidget* grid = nullptr;
  std::optional<int> column;
  if (!title && !own && dot != std::string::npos) {
    grid = form->findChild<QTableWidget*>(QString::fromStdString(capid.substr(0, dot)));
    column = number(capid.substr(dot + 1));
    if (grid == nullptr || !column || *column < 0 || *column >= grid->columnCount()) return;
  } else if (!title && !own) {
    return;
  }
  if (title) {
    // A title bar has no legacy face: the title is Unicode, from the ISCII the Devanagari captions are kept in.
    titled->setWindowTitle(QString::fromStdString(script == "EN" ? cp1252::toUtf8(stored) : iscii::toUtf8(stored)));
    return;
  }
  ReadScriptFont(*registry_, script, font_);
  const std::string shown = script == "EN" ? stored : converter().ConvertText(stored, font_.FontCodeIP, font_.FontCodeOP);
  if (own) {
    applyFont(label_, font_);
    setCaption(label_, shown);
    fitCaption();
    return;
  }
  // Only the family comes from the script; size and styles stay those of the grid.
  QFont face = grid->font();
  if (!font_.FontName.empty()) face.setFamily(QString::fromStdString(cp1252::toUtf8(font_.FontName)));
  QFont drawn;
  auto* item = new QTableWidgetItem(LegacyText::display(shown, face, &drawn));
  item->setFont(drawn);
  // The table takes ownership of the item and deletes the heading it replaces.
  grid->setHorizontalHeaderItem(*column, item);
}

void ScriptButton::LoadMessageText(const std::string& id, const std::string& s) {
  // Set before the database is opened, so Script names the new script even when loading fails.
  Script = QString::fromStdString(s);
  try {
    auto database = db::Database::open(dataFolder() / "Devmsg.dll", {.readOnly = true});
    auto rs = database.openQuery("select * from MsgSrvr where MSGID = ?", {id});
    for (QWidget* c : host()->findChildren<QWidget*>()) {
      if (typeName(c) != "Label" || c->objectName() != "lblMsgDv") continue;
      if (s != "EN") {
        // Must precede ConvertText, which needs the two font codes of this script.
        ReadScriptFont(*registry_, s, font_);
        const std::string text = rs.Field("MSG" + s).text();
        setCaption(c, converter().ConvertText(text, font_.FontCodeIP, font_.FontCodeOP));
        applyFont(c, font_);
      } else {
        setCaption(c, rs.Field("MSGEN").text());
        ReadScriptFont(*registry_, "EN", font_);
        applyFont(c, font_);
      }
    }
  } catch (const db::DbError& e) {
    plainError(e);
  } catch (const ConversionError& e) {
    formRunner().plainMessage("Karvelo", QString::fromStdString(e.title() + "\n" + e.text()), BoxIcon::None);
  }
}

void CSetApp::SetApp() {
  formRunner().plainQuestion("Karvelo", "Would you like menu or help messages while using Karvelo");
}

}  // namespace karvelo::ui
