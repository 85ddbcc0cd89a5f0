/*
 * Searches the font database by font name, product and vendor and hands the chosen font's code
 * back in g_.SelectedFontCode. User actions build queries with bound values, and setFontList,
 * setProductList and setVenderList run them and refill the grid and the two boxes. Only the name
 * search and the unfiltered list fill the grid's code column, so gridDoubleClick and doneClick go
 * back through nameChange to get a code. The flags productTyping_ and venderTyping_ tell typing
 * from choosing in a list, and fontPicked_ turns the next name search into a whole-name match. The
 * constructor must set database_ before it fills a list.
 */
#include "fontsearch.h"

#include <QAbstractItemView>
#include <QHeaderView>

#include <array>
#include <stdexcept>

#include "controls.h"
#include "cp1252.h"
#include "files.h"
#include "runner.h"
#include "skin.h"
#include "textcodec.h"

namespace karvelo::batch {
namespace {

using db::Database;
using db::Value;

constexpr const char* kTitle = "BatchConverter";
constexpr int kWidth = 8160, kHeight = 7080;

// The data controls' design record sources.
constexpr const char* kAllFonts = "select * from fontlist";
constexpr const char* kAllProducts = "select * from product";
constexpr const char* kAllVenders = "select * from vender";

// Every text the user gives enters as a bound value; its own % and _ are escaped so that it is matched as it
// stands.
constexpr const char* kLike = " LIKE ? ESCAPE '\\'";
// Each call adds one "?", so the bound values must stand in the order in which the like() parts
// appear in the finished statement.
std::string like(const char* column) { return std::string(column) + kLike; }
// The outer % signs let the text stand anywhere in a name: "50%" becomes "%50\%%". An empty text
// gives "%%", which fits every name that is not Null, so an empty box does not narrow the search.
Value contains(const std::string& text) { return Value("%" + db::escapeLike(text) + "%"); }
// Without the outer % signs the pattern has to cover the entire name: "Arial" no longer finds
// "Arial Narrow".
Value whole(const std::string& text) { return Value(db::escapeLike(text)); }

// Database text is Windows-1252 and Qt's is Unicode, so grid texts go out through shown() and
// typed texts come back through bytes(). A pattern bound without bytes() would miss names with
// accented letters.
QString shown(const std::string& bytes) { return QString::fromStdString(cp1252::toUtf8(bytes)); }
std::string bytes(const QString& text) { return cp1252::fromUtf8(text.toStdString()); }

// The vendors of the products that a product query gives.
std::string vendersOfProducts(const std::string& productCondition) {
  // productCondition becomes part of the SQL text, so it may hold only column names and
  // placeholders; the values travel in Source::params. DISTINCT gives a vendor with several
  // products one row.
  return "SELECT DISTINCT vender.vender_name FROM vender INNER JOIN product ON product.vender_name = "
         "vender.vender_name WHERE " + productCondition;
}

// Takes the font pattern first, then the product pattern. It selects no font_code, so setFontList
// leaves the third grid column empty.
std::string fontsOfProduct() {
  return "SELECT font_name, nick_name FROM fontlist WHERE " + like("font_name") + " AND " + like("product_name");
}

// Takes the font pattern first, then the vendor pattern. Fonts carry a product name but are not
// joined to a vendor directly, so the subquery finds the vendor's products first. No font_code is
// selected here either.
std::string fontsOfVender() {
  return "SELECT font_name, nick_name FROM fontlist WHERE " + like("font_name") +
         " AND product_name IN (SELECT DISTINCT product.product_name FROM product INNER JOIN vender ON "
         "vender.vender_name = product.vender_name WHERE " + like("vender.vender_name") + ")";
}

}  // namespace

void AddMoviesToswfButts(QWidget* form) {
  // The picture name is the object name without its first three letters, "swfOk" giving "Ok", so
  // renaming a control's object also changes the files it needs.
  for (ui::QuenButton* b : form->findChildren<ui::QuenButton*>()) {
    const QString name = b->objectName();
    if (!name.startsWith("swf")) continue;
    ui::setButtonPictures(b, name.mid(3).toStdString());
  }
}

// Builds the controls, connects them and then loads pictures and lists. Nothing is caught here, so
// a failure in loading leaves the constructor as an exception and no form exists.
frmSearchFont::frmSearchFont(Globals& globals, QWidget* parent) : QDialog(parent), g_(globals) {
  using ui::make;
  setObjectName("frmSearchFont");
  setWindowTitle("Search Font");
  setFixedSize(ui::px(kWidth), ui::px(kHeight));
  lblHelp1 = ui::captionLabel(this, "lblHelp1", 240, 120, 7680, 600,
                              "Enter the font information in any/all textbox(s). As you enter the font information, "
                              "\"Font Details\" will display the information accordingly. ");
  lblName = ui::captionLabel(this, "lblName", 240, 840, 1800, 315, "Font Name");
  txtFontName = make<QLineEdit>(this, "TextBox", "txtFontName", 2160, 810, 5760, 360);
  lblProduct = ui::captionLabel(this, "lblProduct", 240, 1290, 1800, 315, "Product Name");
  dbcProduct = make<DataCombo>(this, "DataCombo", "dbcProduct", 2160, 1260, 5760, 360);
  lblVendor = ui::captionLabel(this, "lblVendor", 240, 1740, 1800, 315, "Vender Name ");
  dbcVender = make<DataCombo>(this, "DataCombo", "dbcVender", 2160, 1710, 5760, 360);
  lblDetails = ui::captionLabel(this, "lblDetails", 240, 2220, 3000, 315, "Font Details");
  dbgFontName = make<QTableWidget>(this, "DataGrid", "dbgFontName", 240, 2550, 7680, 2880);
  lblHelp2 = ui::captionLabel(this, "lblHelp2", 240, 5520, 7680, 600,
                              "Above table displays font details. Double click on any known font name to select the "
                              "font code.");
  swfOk = ui::imageButton(this, "swfOk", 240, 6360);
  swfCancel = ui::imageButton(this, "swfCancel", 840, 6360);
  swfRefresh = ui::imageButton(this, "swfRefresh", 1440, 6360);
  cmdDone = make<QPushButton>(this, "CommandButton", "cmdDone", 3600, 6420, 1320, 390);
  cmdCancel = make<QPushButton>(this, "CommandButton", "cmdCancel", 5040, 6420, 1320, 390);
  cmdResetAll = make<QPushButton>(this, "CommandButton", "cmdResetAll", 6480, 6420, 1440, 390);
  ui::setDesignCaption(cmdDone, "Done");
  ui::setDesignCaption(cmdCancel, "Cancel");
  ui::setDesignCaption(cmdResetAll, "Reset All");
  // doneClick tests cmdDone alone, so cmdDone and swfOk have to be switched together, here and in
  // gridDoubleClick.
  cmdDone->setEnabled(false);
  lblHelp1->setWordWrap(true);
  lblHelp2->setWordWrap(true);

  dbgFontName->setColumnCount(3);
  dbgFontName->setHorizontalHeaderLabels({"Font_Name", "Nick_Name", "Font_Code"});
  // The cells must stay read-only: their texts are used again as the search text and as the code
  // handed back.
  dbgFontName->setEditTriggers(QAbstractItemView::NoEditTriggers);
  dbgFontName->setSelectionMode(QAbstractItemView::SingleSelection);
  dbgFontName->verticalHeader()->hide();
  dbgFontName->horizontalHeader()->setStretchLastSection(true);
  dbgFontName->setColumnWidth(0, ui::px(2880));
  dbgFontName->setColumnWidth(1, ui::px(2160));

  // textChanged also fires when the program sets the text, and the handler runs before setText
  // returns. gridDoubleClick and doneClick rely on both.
  connect(txtFontName, &QLineEdit::textChanged, this, [this](const QString&) { nameChange(); });
  dbcProduct->Change = [this] { productChange(); };
  dbcProduct->Click = [this](DataCombo::Area a) { productClick(a); };
  dbcVender->Change = [this] { vendorChange(); };
  dbcVender->Click = [this](DataCombo::Area a) { vendorClick(a); };
  connect(dbgFontName, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
    // gridDoubleClick reads the current item, so the cell that was hit has to become current
    // first.
    dbgFontName->setCurrentCell(row, column);
    gridDoubleClick();
  });
  swfOk->Click = [this] { doneClick(); };
  swfCancel->Click = [this] { cancelClick(); };
  swfRefresh->Click = [this] { resetAllClick(); };
  connect(cmdDone, &QPushButton::clicked, this, [this] { doneClick(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cancelClick(); });
  connect(cmdResetAll, &QPushButton::clicked, this, [this] { resetAllClick(); });

  // Loading: plain help texts, the install folder, the pictures, OK off, and every font, product and vendor.
  for (QLabel* l : findChildren<QLabel*>()) {
    if (!l->objectName().toUpper().startsWith("LBLHELP")) continue;
    QFont f = l->font();
    f.setBold(false);
    l->setFont(f);
  }
  // The three list setters below open this path, so it has to be set before them. The file is
  // looked up without regard to case.
  database_ = resolveNoCase(installFolder(reinterpret_cast<const void*>(&AddMoviesToswfButts)) / "main.dll");
  AddMoviesToswfButts(this);
  swfOk->setEnabled(false);
  setFontList({kAllFonts, {}});
  setProductList({kAllProducts, {}});
  setVenderList({kAllVenders, {}});
}

void frmSearchFont::Show() { ui::formRunner().runModal(*this); }

// ----------------------------------------------------------------------------------------------- the lists

void frmSearchFont::setFontList(Source source) {
  Database db = Database::open(database_, {.readOnly = true});
  db::Recordset rs = db.openQuery(source.sql, source.params);
  // The grid's columns are bound to the fields by name: a record source without one leaves its column empty.
  std::array<int, 3> fields{};
  const std::array<const char*, 3> names{"Font_Name", "Nick_Name", "Font_Code"};
  for (size_t c = 0; c < names.size(); ++c) {
    // -1 marks a column that the query does not supply; its cells become empty strings below.
    fields[c] = -1;
    // Case is ignored because the searches write font_name where the grid says Font_Name.
    for (int f = 0; f < rs.FieldCount(); ++f)
      if (QString::fromStdString(rs.FieldName(f)).compare(names[c], Qt::CaseInsensitive) == 0) fields[c] = f;
  }
  std::vector<std::array<std::string, 3>> rows;
  for (; !rs.Eof(); rs.MoveNext()) {
    std::array<std::string, 3> row;
    for (size_t c = 0; c < names.size(); ++c) row[c] = fields[c] < 0 ? std::string() : rs.Field(fields[c]).text();
    rows.push_back(std::move(row));
  }
  fontList_ = std::move(source);
  dbgFontName->clearContents();
  dbgFontName->setRowCount(int(rows.size()));
  // The table owns the items given to setItem, and clearContents deletes them at the next refill.
  // A QTableWidgetItem pointer therefore must not be used after a search.
  for (size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < 3; ++c) dbgFontName->setItem(int(r), c, new QTableWidgetItem(shown(rows[r][size_t(c)])));
  // An empty result has no current row, which doneClick has to allow for.
  if (!rows.empty()) dbgFontName->setCurrentCell(0, 0);
}

namespace {
// Reads the column by its name, not its position, because the unfiltered queries select whole
// tables while the searches select one field.
std::vector<std::string> firstColumn(const std::filesystem::path& database, const frmSearchFont::Source& source,
                                     const char* column) {
  Database db = Database::open(database, {.readOnly = true});
  db::Recordset rs = db.openQuery(source.sql, source.params);
  const int field = rs.FieldIndex(column);
  std::vector<std::string> rows;
  for (; !rs.Eof(); rs.MoveNext()) rows.push_back(rs.Field(field).text());
  return rows;
}
}  // namespace

void frmSearchFont::setProductList(Source source) {
  // The rows are read before the box or product_ changes, so a failed query leaves both as they
  // were.
  dbcProduct->setRows(firstColumn(database_, source, "Product_Name"));
  product_ = std::move(source);
}

void frmSearchFont::setVenderList(Source source) {
  dbcVender->setRows(firstColumn(database_, source, "Vender_Name"));
  vender_ = std::move(source);
}

void frmSearchFont::noRecords() {
  // Only the grid counts: an empty product or vendor list beside found fonts gives no message.
  if (dbgFontName->rowCount() == 0) ui::formRunner().plainMessage(kTitle, "No records found", ui::BoxIcon::None);
}

// A search runs from the user's action, where nothing can pass an error on: a database that can no longer be
// read is said in a message, and the lists stay as the failed step left them.
template <class Search>
void frmSearchFont::search(Search&& steps, bool marked) {
  try {
    steps();
  } catch (const std::exception& e) {
    ui::formRunner().plainMessage(kTitle, QString("The font database cannot be read: ") + e.what(),
                                  ui::BoxIcon::Critical);
    // After a failure the grid may still show an earlier search, so its row count says nothing
    // about this one.
    return;
  }
  if (marked) noRecords();
}

// ------------------------------------------------------------------------------------------------ searches

void frmSearchFont::nameChange() {
  search([this] {
    const std::string t = bytes(txtFontName->text());
    // font_code is selected here so that the grid can supply the code to doneClick.
    setFontList({"SELECT font_code, font_name, nick_name FROM fontlist WHERE " + like("font_name"),
                 {fontPicked_ ? whole(t) : contains(t)}});
    // The whole-name match holds for one search only. After a pick of "Arial" the grid shows that
    // name alone, and the next typed change matches parts of names again.
    fontPicked_ = false;
    setProductList({"SELECT DISTINCT product.product_name FROM product INNER JOIN fontlist ON "
                    "fontlist.product_name = product.product_name WHERE " + like("font_name"),
                    {contains(t)}});
    setVenderList({vendersOfProducts("product.product_name = ?"), {Value(dbcProduct->text())}});
  });
}

void frmSearchFont::productChange() {
  const std::string p = dbcProduct->text();
  // Runs only while the last click was in the edit part. A choice from the list is handled by
  // productClick, and an emptied box leaves the lists unchanged.
  if (!productTyping_ || p.empty()) return;
  search([this, &p] {
    const std::string t = bytes(txtFontName->text());
    setFontList({fontsOfProduct(), {contains(t), contains(p)}});
    // The product list is left alone, as the user is typing in that very box. Vendors are limited
    // to products that have a font fitting both patterns.
    setVenderList({vendersOfProducts("product_name IN (SELECT product.product_name FROM product INNER JOIN "
                                     "fontlist ON fontlist.product_name = product.product_name WHERE " +
                                     like("font_name") + " AND " + like("fontlist.product_name") + ")"),
                   {contains(t), contains(p)}});
  });
}

void frmSearchFont::productClick(DataCombo::Area area) {
  // Clicks outside the edit part end typing, so a text change that follows them does not start
  // productChange's search.
  productTyping_ = false;
  if (area == DataCombo::Area::Edit) productTyping_ = true;
  if (area != DataCombo::Area::List) return;
  search([this] {
    const std::string t = bytes(txtFontName->text()), p = dbcProduct->text();
    setFontList({fontsOfProduct(), {contains(t), contains(p)}});
    // A product taken from the list is a complete name, so the vendors are matched with whole();
    // the font list above still uses contains().
    setVenderList({vendersOfProducts(like("product_name")), {whole(p)}});
  });
}

void frmSearchFont::vendorChange() {
  const std::string v = dbcVender->text();
  // The same guard as in productChange, with the vendor box's own flag.
  if (!venderTyping_ || v.empty()) return;
  search([this, &v] {
    const std::string t = bytes(txtFontName->text());
    setFontList({fontsOfVender(), {contains(t), contains(v)}});
    setProductList({"SELECT DISTINCT product.product_name FROM product, vender, fontlist WHERE "
                    "fontlist.product_name = product.product_name AND vender.vender_name = product.vender_name "
                    "AND " + like("font_name") + " AND " + like("vender.vender_name"),
                    {contains(t), contains(v)}});
  });
}

void frmSearchFont::vendorClick(DataCombo::Area area) {
  venderTyping_ = false;
  if (area == DataCombo::Area::Edit) venderTyping_ = true;
  if (area != DataCombo::Area::List) return;
  search([this] {
    const std::string t = bytes(txtFontName->text()), v = dbcVender->text();
    setFontList({fontsOfVender(), {contains(t), contains(v)}});
    // Unlike vendorChange, the products here depend on the vendor alone and not on the font name
    // box.
    setProductList({"SELECT DISTINCT product.product_name FROM product INNER JOIN vender ON "
                    "vender.vender_name = product.vender_name WHERE " + like("vender.vender_name"),
                    {contains(v)}});
  });
}

// --------------------------------------------------------------------------------------------- the choice

void frmSearchFont::gridDoubleClick() {
  // Has to be set before the text changes, because the name search that follows reads the flag and
  // clears it.
  fontPicked_ = true;
  if (QTableWidgetItem* cell = dbgFontName->currentItem()) {
    // The whole-name search runs even when the box holds that text already: after a product or vendor search
    // the grid has no codes, and Done would hand back an empty code as if the user had cancelled.
    if (txtFontName->text() == cell->text()) nameChange();
    else txtFontName->setText(cell->text());
  }
  // The search has refilled the grid, so the row is asked for again; cell may already be deleted
  // here.
  const int row = dbgFontName->currentRow();
  if (row >= 0) dbgFontName->setCurrentCell(row, 0);
  swfOk->setEnabled(true);
  cmdDone->setEnabled(true);
}

void frmSearchFont::doneClick() {
  if (!cmdDone->isEnabled()) return;
  if (QTableWidgetItem* cell = dbgFontName->currentItem()) {
    const int row = dbgFontName->currentRow();
    const QTableWidgetItem* code = dbgFontName->item(row, 2);
    // A grid without codes (a product or vendor search) gets them back from the name search, as a changed
    // name box would.
    if (txtFontName->text() != cell->text()) txtFontName->setText(cell->text());
    else if (!code || code->text().isEmpty()) nameChange();
  }
  // Read again because a search above may have replaced the rows. It is -1 when the grid is empty.
  const int row = dbgFontName->currentRow();
  const QTableWidgetItem* code = row >= 0 ? dbgFontName->item(row, 2) : nullptr;
  // Nothing to take (the search found no font): the form stays open for another search.
  if (!code || code->text().isEmpty()) return;
  g_.SelectedFontCode = bytes(code->text());
  dbgFontName->setCurrentCell(row, 0);
  unload();
}

void frmSearchFont::cancelClick() {
  // An empty code is how the caller recognises a cancelled search.
  g_.SelectedFontCode.clear();
  unload();
}

void frmSearchFont::resetAllClick() {
  // Fires nameChange when the box held text, so the full lists have to be loaded after this.
  txtFontName->clear();
  // If the box was empty already, no search ran to clear the flag.
  fontPicked_ = false;
  dbcProduct->setText("");
  dbcVender->setText("");
  // Passed as unmarked, so an empty font table brings no message on a reset.
  search([this] {
    setFontList({kAllFonts, {}});
    setProductList({kAllProducts, {}});
    setVenderList({kAllVenders, {}});
  }, false);
}

void frmSearchFont::unload() {
  // Hiding does not destroy the form; its creator still owns it and can read this flag after Show
  // returns.
  unloaded_ = true;
  hide();
}

}  // namespace karvelo::batch
