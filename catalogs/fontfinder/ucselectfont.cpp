/*
 * Finds a font code by searching on font name, product and vendor. A change in one of the three
 * boxes runs a query for the grid, narrows the lists of the related boxes and reports an empty
 * result, with fill and fillList opening the database anew for each query. Flags tell the handlers
 * where a text came from: fromGrid_ asks for an exact name search, and the two typing flags
 * separate typed text from text set by a list pick. OK stores the code of the current row and
 * calls Done, and Cancel calls Done with an empty code.
 */
#include "ucselectfont.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <stdexcept>

#include "controls.h"
#include "cp1252.h"
#include "files.h"
#include "registry.h"
#include "skin.h"
#include "textcodec.h"

namespace karvelo::catalogs {
namespace fs = std::filesystem;
using db::Database;
using db::Params;
using db::Value;

namespace {

constexpr int kWidth = 7800, kHeight = 6360;

// The design row sources: every font, product and vendor.
constexpr const char* kAllFonts = "SELECT * FROM FontList";
constexpr const char* kAllProducts = "SELECT * FROM Product";
constexpr const char* kAllVenders = "SELECT * FROM Vender";

QString shown(const std::string& bytes) { return QString::fromStdString(cp1252::toUtf8(bytes)); }
std::string bytes(const QString& text) { return cp1252::fromUtf8(text.toStdString()); }

// "contains" and "equals" as LIKE patterns of a bound value.
Value contains(const std::string& text) { return Value("%" + db::escapeLike(text) + "%"); }
// Without % around it the pattern has to match the whole value. An empty text therefore matches
// only empty values here, while contains turns it into "%%", which matches any value that is not
// null.
Value equals(const std::string& text) { return Value(db::escapeLike(text)); }
constexpr const char* kLike = " LIKE ? ESCAPE '\\'";

std::string like(const char* column) { return std::string(column) + kLike; }

}  // namespace

// Applied to single key presses in the font name box. A name copied from the grid with setText
// does not pass through this test, so it may hold these characters.
bool forbiddenInFontName(char32_t c) {
  switch (c) {
    case '.': case '!': case '`': case '[': case ':': case '*': case '?': case '\\': case ']':
      return true;
    default:
      return false;
  }
}

// ------------------------------------------------------------------------------------------- DataCombo

DataCombo::DataCombo(QWidget* parent) : QComboBox(parent) {
  // Has to come first, because lineEdit() returns null until the combo is editable.
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  lineEdit()->installEventFilter(this);
  // A list pick changes the text before activated is sent, so Change runs first and
  // Click(Area::List) second. The handlers skip that Change, since opening the list has already
  // cleared their typing flag, and search once on the Click.
  connect(this, &QComboBox::activated, this, [this](int) {
    if (Click) Click(Area::List);
  });
  // textChanged also fires for text set by code, so the receiver has to decide whether the user
  // typed it.
  connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString&) {
    if (Change) Change();
  });
}

void DataCombo::setRows(const std::vector<std::string>& rows) {
  const QString keep = lineEdit()->text();
  // Filling the list changes the edit text, and an unblocked signal would start another search
  // from within the search that called this. The line edit is a separate sender and needs its own
  // blocker.
  const QSignalBlocker block(this);
  const QSignalBlocker blockEdit(lineEdit());
  clear();
  for (const std::string& r : rows) addItem(shown(r));
  // The first item added to an empty combo becomes current and puts its name into the edit field,
  // so what the user had there is put back.
  lineEdit()->setText(keep);
}

std::string DataCombo::text() const { return bytes(lineEdit()->text()); }
void DataCombo::setText(const std::string& text) { lineEdit()->setText(shown(text)); }

void DataCombo::showPopup() {
  // Reported before the list opens, so that the typing flag is already off when a pick changes the
  // text.
  if (Click) Click(Area::Button);
  QComboBox::showPopup();
}

bool DataCombo::eventFilter(QObject* watched, QEvent* event) {
  // The press is only reported and then handled as usual, so the cursor still moves to where the
  // user clicked.
  if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress && Click) Click(Area::Edit);
  return QComboBox::eventFilter(watched, event);
}

// ----------------------------------------------------------------------------------------- ucSelectFont

ucSelectFont::ucSelectFont(QWidget* parent) : QWidget(parent) {
  using ui::make;
  setObjectName("ucSelectFont");
  setProperty("karveloUserControl", true);
  resize(ui::px(kWidth), ui::px(kHeight));
  imgMain = ui::formBackground(this, kWidth, kHeight);
  lblHelp1 = make<QLabel>(this, "Label", "lblHelp1", 240, 120, 7320, 660);
  lblName = make<QLabel>(this, "Label", "lblName", 240, 900, 1800, 300);
  txtFontName = make<QLineEdit>(this, "TextBox", "txtFontName", 2100, 870, 5460, 330);
  lblProduct = make<QLabel>(this, "Label", "lblProduct", 240, 1320, 1800, 300);
  dbcProduct = make<DataCombo>(this, "DataCombo", "dbcProduct", 2100, 1290, 5460, 330);
  lblVendor = make<QLabel>(this, "Label", "lblVendor", 240, 1740, 1800, 300);
  dbcVender = make<DataCombo>(this, "DataCombo", "dbcVender", 2100, 1710, 5460, 330);
  lblHelp2 = make<QLabel>(this, "Label", "lblHelp2", 240, 2190, 7320, 660);
  lblDetails = make<QLabel>(this, "Label", "lblDetails", 240, 2880, 3000, 300);
  dbgFontName = make<QTableWidget>(this, "DataGrid", "dbgFontName", 240, 3180, 7320, 2040);
  swfCancel = ui::imageButton(this, "swfCancel", 2400, 5340);
  swfRefresh = ui::imageButton(this, "swfRefresh", 3660, 5340);
  swfOk = ui::imageButton(this, "swfOk", 4920, 5340);
  lblCancel = make<QLabel>(this, "Label", "lblCancel", 2190, 5850, 900, 300);
  Label1 = make<QLabel>(this, "Label", "Label1", 3450, 5850, 900, 300);
  Label2 = make<QLabel>(this, "Label", "Label2", 4710, 5850, 900, 300);
  cmdCancel = make<QPushButton>(this, "CommandButton", "cmdCancel", 0, 0, 15, 15);
  cmdResetAll = make<QPushButton>(this, "CommandButton", "cmdResetAll", 0, 0, 15, 15);
  // Stays hidden, but its enabled state is what doneClick tests, so it is switched together with
  // swfOk.
  cmdDone = make<QPushButton>(this, "CommandButton", "cmdDone", 0, 0, 15, 15);
  ScriptButton1 = new ui::ScriptButton(this);
  ScriptButton1->captionAlso({"Label1", "Label2"});
  ScriptButton1->hide();
  for (QWidget* hidden : {static_cast<QWidget*>(cmdCancel), static_cast<QWidget*>(cmdResetAll),
                          static_cast<QWidget*>(cmdDone)})
    hidden->hide();
  for (QLabel* l : {lblCancel, Label1, Label2}) l->setAlignment(Qt::AlignHCenter);
  lblHelp1->setWordWrap(true);
  lblHelp2->setWordWrap(true);

  ui::setDesignCaption(lblName, "Font Name");
  ui::setDesignCaption(lblProduct, "Product Name");
  ui::setDesignCaption(lblVendor, "Vender Name ");
  ui::setDesignCaption(lblDetails, "Font Details");
  ui::setDesignCaption(lblHelp1,
                       "Enter the font information in any/all textbox(s). As you enter the font information, it will "
                       "display the font information in \"Font Details\" ");
  ui::setDesignCaption(lblHelp2,
                       "Following table dispalys the font details. Double click on any known informatation to select "
                       "the font code");
  ui::setDesignCaption(lblCancel, "Cancel");
  ui::setDesignCaption(Label1, "Refresh");
  ui::setDesignCaption(Label2, "Ok");
  ui::setDesignCaption(cmdCancel, "Cancel");
  ui::setDesignCaption(cmdResetAll, "Reset All");
  ui::setDesignCaption(cmdDone, "Done");

  dbgFontName->setColumnCount(3);
  // Column 2 holds the code. doneClick reads it by that number, and fill writes the three fields
  // in this same order.
  dbgFontName->setHorizontalHeaderLabels({"Font_Name", "Nick_Name", "Font_Code"});
  dbgFontName->setEditTriggers(QAbstractItemView::NoEditTriggers);
  dbgFontName->setSelectionMode(QAbstractItemView::SingleSelection);
  dbgFontName->verticalHeader()->hide();
  dbgFontName->horizontalHeader()->setStretchLastSection(true);
  connect(dbgFontName, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
    // gridDoubleClick works from the current cell, so the clicked cell is made current first.
    dbgFontName->setCurrentCell(row, column);
    gridDoubleClick();
  });

  txtFontName->installEventFilter(this);
  connect(txtFontName, &QLineEdit::textChanged, this, [this](const QString&) { fontNameChanged(); });
  dbcProduct->Click = [this](DataCombo::Area a) { productClick(a); };
  dbcProduct->Change = [this] { productChanged(); };
  dbcVender->Click = [this](DataCombo::Area a) { vendorClick(a); };
  dbcVender->Change = [this] { vendorChanged(); };
  swfOk->Click = [this] { doneClick(); };
  swfCancel->Click = [this] { cancelClick(); };
  swfRefresh->Click = [this] { resetAllClick(); };
  connect(cmdDone, &QPushButton::clicked, this, [this] { doneClick(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cancelClick(); });
  connect(cmdResetAll, &QPushButton::clicked, this, [this] { resetAllClick(); });

  // Creating the control: plain help texts, its pictures, OK off until a font is picked, every font, product
  // and vendor listed.
  for (QLabel* l : findChildren<QLabel*>()) {
    if (!l->objectName().toUpper().startsWith("LBLHELP")) continue;
    QFont f = l->font();
    f.setBold(false);
    l->setFont(f);
  }
  // Must be set before designSources at the end of the constructor, which runs the first queries
  // against it.
  database_ = resolveNoCase(installFolder(reinterpret_cast<const void*>(&forbiddenInFontName)) / "Main.dll");
  try {
    AddMoviesToswfButts(this);
  } catch (const std::exception&) {
    // A control without its pictures still searches; the host's form shows the buttons empty.
  }
  swfOk->setEnabled(false);
  cmdDone->setEnabled(false);
  designSources();
}

std::string ucSelectFont::DataBaseName() const { return database_.string(); }

// The host names a database, but the control always searches Main.dll of the install folder; the call is its
// signal to dress itself for showing.
void ucSelectFont::setDataBaseName(const std::string&) {
  try {
    ui::ChangeWallPaper(this);
  } catch (const std::exception&) {
  }
  ScriptButton1->RefreshForm(clsRegistry().ReadValue(kHkeyLocalMachine, "Software\\Karvelo", "ScriptName"));
  database_ = resolveNoCase(installFolder(reinterpret_cast<const void*>(&forbiddenInFontName)) / "Main.dll");
  if (PropertyChanged) PropertyChanged("DataBaseName");
}

void ucSelectFont::setFont_code(const QVariant&) { throw std::logic_error("Font_code is a read-only property"); }
void ucSelectFont::setFont_id(const QVariant&) { throw std::logic_error("Font_id is a read-only property"); }

void ucSelectFont::AddMoviesToswfButts(QWidget*) {
  // The control's own buttons, whatever form is named; a missing picture fails the call.
  for (ui::QuenButton* b : findChildren<ui::QuenButton*>()) {
    const QString name = b->objectName();
    if (!name.startsWith("swf", Qt::CaseInsensitive)) continue;
    // The picture name is the button name without its first three letters, so "swfRefresh" asks
    // for "Refresh".
    ui::setButtonPictures(b, name.mid(3).toStdString());
  }
}

ui::CMsgBoxDv& ucSelectFont::ScriptMsgBox() {
  if (!msgBox_) msgBox_ = std::make_shared<ui::CMsgBoxDv>();
  return *msgBox_;
}

void ucSelectFont::ReadProperties(const ui::PropertyBag& bag) {
  auto read = [&bag](const char* key) -> QVariant {
    auto it = bag.find(key);
    // A missing key, or a value that is neither an integer nor a text, reads as the integer 0.
    if (it == bag.end()) return 0;
    if (auto* n = std::get_if<int32_t>(&it->second)) return *n;
    if (auto* t = std::get_if<QString>(&it->second)) return *t;
    return 0;
  };
  // DataBaseName is written to the bag but not read back, since the path is worked out from the
  // install folder.
  fontCode_ = read("Font_code");
  fontId_ = read("Font_id");
}

void ucSelectFont::WriteProperties(ui::PropertyBag& bag) const {
  // A text stays a text, even an empty one from Cancel. Anything else is stored as an integer, so
  // a value that was never set becomes 0.
  auto value = [](const QVariant& v) -> ui::PropertyValue {
    if (v.typeId() == QMetaType::QString) return v.toString();
    return static_cast<int32_t>(v.toInt());
  };
  bag["DataBaseName"] = QString::fromStdString(database_.string());
  bag["Font_code"] = value(fontCode_);
  bag["Font_id"] = value(fontId_);
}

bool ucSelectFont::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtFontName && event->type() == QEvent::KeyPress) {
    const QString typed = static_cast<QKeyEvent*>(event)->text();
    if (typed.size() == 1 && forbiddenInFontName(typed.at(0).unicode())) {
      ScriptMsgBox().MsgBoxDv("msg090", "", ui::mbOkOnly);
      // Returning true drops the key press, so the character never reaches the box and no search
      // starts.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

std::string ucSelectFont::fontText() const { return bytes(txtFontName->text()); }

bool ucSelectFont::fill(const Query& fonts) {
  // Rows are collected here first, so a query that fails part way leaves the grid showing its
  // previous result. The callers stop on false and leave the remaining lists alone too.
  std::vector<std::array<std::string, 3>> rows;
  try {
    Database db = Database::open(database_, {.readOnly = true});
    db::Recordset rs = db.openQuery(fonts.sql, fonts.params);
    // The grid's columns are bound to the fields by name; a row source without one leaves its column empty.
    auto field = [&rs](const char* name) -> std::string {
      try {
        return rs.Field(name).text();
      } catch (const db::DbError&) {
        return "";
      }
    };
    for (; !rs.Eof(); rs.MoveNext()) rows.push_back({field("Font_Name"), field("Nick_Name"), field("Font_Code")});
  } catch (const std::exception&) {
    return false;
  }
  dbgFontName->clearContents();
  dbgFontName->setRowCount(static_cast<int>(rows.size()));
  for (size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < 3; ++c) dbgFontName->setItem(int(r), c, new QTableWidgetItem(shown(rows[r][c])));
  // Filling the grid selects its first row, so after a successful search with results there is a
  // current cell to read.
  if (!rows.empty()) dbgFontName->setCurrentCell(0, 0);
  return true;
}

bool ucSelectFont::fillList(DataCombo* combo, const Query& source) {
  std::vector<std::string> rows;
  try {
    Database db = Database::open(database_, {.readOnly = true});
    // Takes the first column, so a query passed to this method has to select the name to be listed
    // first.
    for (db::Recordset rs = db.openQuery(source.sql, source.params); !rs.Eof(); rs.MoveNext())
      rows.push_back(rs.Field(0).text());
  } catch (const std::exception&) {
    return false;
  }
  combo->setRows(rows);
  return true;
}

// Reached only after the queries before it succeeded, so a database that cannot be read is not
// reported as a search without results.
void ucSelectFont::noFontFound() {
  if (dbgFontName->rowCount() == 0) ScriptMsgBox().MsgBoxDv("msg087", "", ui::mbOkOnly);
}

// The results are ignored on purpose of display: a database that cannot be read leaves the grid
// and lists as they are, and the constructor still completes.
void ucSelectFont::designSources() {
  fill({kAllFonts, {}});
  fillList(dbcProduct, {"SELECT Product_Name FROM Product", {}});
  fillList(dbcVender, {"SELECT Vender_Name FROM Vender", {}});
}

void ucSelectFont::fontNameChanged() {
  const std::string name = fontText();
  Query fonts{"SELECT Font_Code, Font_Name, Nick_Name FROM FontList WHERE " + like("Font_Name"),
              {fromGrid_ ? equals(name) : contains(name)}};
  // The exact search is good for one run. Clearing the flag before the query means that a failure
  // cannot make the next typed letter search for an exact name.
  fromGrid_ = false;
  if (!fill(fonts)) return;
  if (!fillList(dbcProduct, {"SELECT DISTINCT Product.Product_Name FROM Product INNER JOIN FontList ON "
                             "Product.Product_Name = FontList.Product_Name WHERE " + like("FontList.Font_Name"),
                             {contains(name)}}))
    return;
  if (!fillList(dbcVender, {"SELECT DISTINCT Vender.Vender_Name FROM Vender INNER JOIN Product ON "
                            "Vender.Vender_Name = Product.Vender_Name WHERE " + like("Product.Product_Name"),
                            {equals(dbcProduct->text())}}))
    return;
  noFontFound();
}

namespace {
std::string fontsOfProduct() {
  // The first parameter is the font name and the second the product. Font_Code is not selected, so
  // fill leaves column 2 empty for these results.
  return "SELECT Font_Name, Nick_Name FROM FontList WHERE " + like("Font_Name") + " AND " + like("Product_Name");
}
std::string fontsOfVendor() {
  // Fonts carry a product name but are not joined to a vendor directly, so the vendor is reached
  // through Product. The font name is again the first parameter, and the code column stays empty.
  return "SELECT Font_Name, Nick_Name FROM FontList WHERE " + like("Font_Name") +
         " AND Product_Name IN (SELECT Product.Product_Name FROM Product INNER JOIN Vender ON "
         "Product.Vender_Name = Vender.Vender_Name WHERE " + like("Vender.Vender_Name") + ")";
}
}  // namespace

void ucSelectFont::productClick(DataCombo::Area area) {
  // A press in the edit field announces typing, and opening the list ends it. Neither searches by
  // itself; only a pick from the list goes on to the queries below.
  if (area == DataCombo::Area::Edit) {
    productTyping_ = true;
    return;
  }
  productTyping_ = false;
  if (area == DataCombo::Area::Button) return;
  const std::string product = dbcProduct->text();
  if (!fill({fontsOfProduct(), {contains(fontText()), contains(product)}})) return;
  if (!fillList(dbcVender, {"SELECT DISTINCT Vender.Vender_Name FROM Vender INNER JOIN Product ON "
                            "Vender.Vender_Name = Product.Vender_Name WHERE " + like("Product.Product_Name"),
                            {equals(product)}}))
    return;
  noFontFound();
}

void ucSelectFont::productChanged() {
  const std::string product = dbcProduct->text();
  // Lets through only typed text. A list pick has cleared the flag and is searched by
  // productClick, and an emptied box, as after a reset, starts no search.
  if (!productTyping_ || product.empty()) return;
  const std::string name = fontText();
  if (!fill({fontsOfProduct(), {contains(name), contains(product)}})) return;
  // The vendor list follows from the fonts that match both boxes, so a vendor whose product fits
  // the text but has no font of the typed name is left out.
  if (!fillList(dbcVender, {"SELECT DISTINCT Vender.Vender_Name FROM Vender INNER JOIN Product ON "
                            "Vender.Vender_Name = Product.Vender_Name WHERE Product.Product_Name IN "
                            "(SELECT Product_Name FROM FontList WHERE " + like("Font_Name") + " AND " +
                            like("Product_Name") + ")",
                            {contains(name), contains(product)}}))
    return;
  noFontFound();
}

void ucSelectFont::vendorClick(DataCombo::Area area) {
  if (area == DataCombo::Area::Edit) {
    vendorTyping_ = true;
    return;
  }
  vendorTyping_ = false;
  if (area == DataCombo::Area::Button) return;
  const std::string vendor = dbcVender->text();
  if (!fill({fontsOfVendor(), {contains(fontText()), contains(vendor)}})) return;
  // The picked vendor is matched as part of a name, so picking "Ab" also lists the products of a
  // vendor called "Abc".
  if (!fillList(dbcProduct, {"SELECT DISTINCT Product.Product_Name FROM Product INNER JOIN Vender ON "
                             "Product.Vender_Name = Vender.Vender_Name WHERE " + like("Vender.Vender_Name"),
                             {contains(vendor)}}))
    return;
  noFontFound();
}

void ucSelectFont::vendorChanged() {
  const std::string vendor = dbcVender->text();
  if (!vendorTyping_ || vendor.empty()) return;
  const std::string name = fontText();
  if (!fill({fontsOfVendor(), {contains(name), contains(vendor)}})) return;
  // The join with FontList limits the products to those that have a font matching the name box,
  // where vendorClick lists the products of the vendor whatever the name box holds.
  if (!fillList(dbcProduct, {"SELECT DISTINCT Product.Product_Name FROM Product, Vender, FontList WHERE "
                             "Product.Product_Name = FontList.Product_Name AND Product.Vender_Name = "
                             "Vender.Vender_Name AND " + like("FontList.Font_Name") + " AND " +
                             like("Vender.Vender_Name"),
                             {contains(name), contains(vendor)}}))
    return;
  noFontFound();
}

void ucSelectFont::gridDoubleClick() {
  // Set before the text, because setText runs fontNameChanged before it returns and the flag has
  // to be seen there.
  fromGrid_ = true;
  if (QTableWidgetItem* cell = dbgFontName->currentItem()) {
    // The exact search runs even when the name box already holds the name: a grid that a product or vendor
    // search filled has no codes, and OK would hand back an empty code as if the user had cancelled.
    if (txtFontName->text() == cell->text()) fontNameChanged();
    else txtFontName->setText(cell->text());
  }
  // Read after the search, which has normally refilled the grid and moved the current cell to row
  // 0. It is -1 when nothing is current.
  const int row = dbgFontName->currentRow();
  if (row >= 0) {
    // Ends on column 0, so that the current cell holds the font name that doneClick copies into
    // the name box.
    dbgFontName->setCurrentCell(row, 2);
    dbgFontName->setCurrentCell(row, 0);
  }
  swfOk->setEnabled(true);
  cmdDone->setEnabled(true);
}

void ucSelectFont::doneClick() {
  if (!cmdDone->isEnabled()) return;
  const int row = dbgFontName->currentRow();
  // Setting the text the box already holds sends no signal, so after a double click the grid stays
  // as it is. A different text starts a search and refills the grid.
  if (QTableWidgetItem* cell = dbgFontName->currentItem()) txtFontName->setText(cell->text());
  // The row number was taken before that possible search, so it is checked against the present row
  // count.
  if (row >= 0 && row < dbgFontName->rowCount()) {
    dbgFontName->setCurrentCell(row, 2);
    QTableWidgetItem* code = dbgFontName->item(row, 2);
    fontCode_ = code ? code->text() : QString();
    dbgFontName->setCurrentCell(row, 0);
  }
  if (Done) Done();
}

void ucSelectFont::cancelClick() {
  // The empty code is how the host tells a cancel from a choice when Done is called.
  fontCode_ = QString();
  if (Done) Done();
}

void ucSelectFont::resetAllClick() {
  txtFontName->setText("");
  // An already empty name box sends no change signal, so a pending exact search would otherwise
  // survive the reset.
  fromGrid_ = false;
  dbcProduct->setText("");
  dbcVender->setText("");
  // Comes last, because clearing the name may have run a search that narrowed the lists, and this
  // puts the full ones back.
  designSources();
}

}  // namespace karvelo::catalogs
