/*
 * Converts the text cells of the chosen worksheets from the codes of their fonts to one output
 * code and saves the result as another workbook. The choice comes first: SelectSheet or TakeSheets
 * fills the per-thread SelectedSheets flags, and xl2xl must then run on the same thread to see
 * them. xl2xl brings a legacy input to .xlsx, opens the package and hands it to a Walk, which
 * loads strings, styles and chosen sheets, converts cell by cell in memory and puts the changed
 * parts back before the package is saved. Clearing flgConvert while the walk runs stops it at the
 * next cell.
 */
#include "sheetconv.h"

#include <QEvent>
#include <QString>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "controls.h"
#include "cp1252.h"
#include "frmconvmode.h"
#include "db.h"
#include "iscii.h"
#include "msgboxdv.h"
#include "ooxml.h"
#include "registry.h"
#include "runner.h"
#include "skin.h"
#include "tooltip.h"

namespace fs = std::filesystem;

namespace karvelo {


using office::kCodeUnicode;

namespace {

std::u16string u16(const std::string& utf8) {
  QString q = QString::fromUtf8(utf8);
  return std::u16string(reinterpret_cast<const char16_t*>(q.utf16()), size_t(q.size()));
}
std::string utf8(std::u16string_view text) {
  return QString::fromUtf16(text.data(), qsizetype(text.size())).toUtf8().toStdString();
}

// Looks at the first four characters only, so callers pass the rest of the text from the first
// digit on and check the closing underscore themselves.
bool hex4(std::u16string_view s) {
  return s.size() >= 4 && std::all_of(s.begin(), s.begin() + 4, [](char16_t c) {
           return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
         });
}

// Cell text in a workbook writes characters that XML cannot hold as _xHHHH_.
std::u16string unescape(const std::u16string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // The closing underscore sits six places after the opening one, hence the bound. "_x0009_"
    // becomes one tab: the six added here and the loop's own step pass all seven characters. An
    // incomplete pattern is copied as plain text.
    if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' &&
        hex4(std::u16string_view(text).substr(i + 2)) && text[i + 6] == u'_') {
      out += char16_t(std::stoi(utf8(text.substr(i + 2, 4)), nullptr, 16));
      i += 6;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::u16string escape(const std::u16string& text) {
  std::u16string out;
  char buffer[8];
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // Plain text that happens to look like an escape must have its underscore escaped, or reading
    // it back would change it: "_x0041_" is written "_x005F_x0041_", which unescape turns into
    // "_x0041_" again and not into "A".
    const bool looksEscaped = c == u'_' && i + 6 < text.size() && text[i + 1] == u'x' &&
                              hex4(std::u16string_view(text).substr(i + 2)) && text[i + 6] == u'_';
    // Tab, line feed and carriage return are allowed in XML and stay as they are; the other
    // control characters are not.
    if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || looksEscaped) {
      // Only control characters and the underscore get here, so four hex digits always suffice,
      // and the seven characters with their terminator fill the buffer exactly.
      std::snprintf(buffer, sizeof buffer, "_x%04X_", unsigned(c));
      for (const char* p = buffer; *p; ++p) out += char16_t(*p);
    } else {
      out += c;
    }
  }
  return out;
}

std::u16string textOf(pugi::xml_node t) { return unescape(u16(t.text().get())); }

void setText(pugi::xml_node t, const std::u16string& text) {
  // Without this attribute a reader may drop blanks at the ends of the text. One that is already
  // there keeps its value.
  if (!t.attribute("xml:space")) t.append_attribute("xml:space") = "preserve";
  t.text().set(utf8(escape(text)).c_str());
}

// The last row and column a worksheet can have (XFD1048576).
constexpr int64_t kLastRow = 1048576;
// XFD in the counting of parseRef: 24 * 676 + 6 * 26 + 4 = 16384.
constexpr int64_t kLastColumn = 16384;

// "BC12" -> column 55, row 12. The counting stops past the format's limits, so a hostile address cannot
// overflow; the caller refuses it.
bool parseRef(const char* ref, int64_t& column, int64_t& row) {
  // Each letter is a digit from 1 to 26 in base 26: B gives 2, then C gives 2 * 26 + 3 = 55. Once
  // a number is past its limit further characters are read but not counted, so it stays past the
  // limit and the caller can still tell.
  column = 0;
  row = 0;
  const char* p = ref;
  while (*p >= 'A' && *p <= 'Z') {
    if (column <= kLastColumn) column = column * 26 + (*p - 'A' + 1);
    ++p;
  }
  while (*p >= '0' && *p <= '9') {
    if (row <= kLastRow) row = row * 10 + (*p - '0');
    ++p;
  }
  // Both parts must be there and nothing may follow: "BC", "12", "A0", "a1" and "$A$1" all fail,
  // and the caller then places the cell by its position in the file.
  return column > 0 && row > 0 && *p == '\0';
}

void showMessage(const std::string& id) { ui::CMsgBoxDv().MsgBoxDv(id, "", ui::mbOkOnly); }

// One entry of the workbook's sheet list. `part` stays empty when the relationship is missing or
// external; `worksheet` is true only for a worksheet whose part exists, so a chart sheet is listed
// but not converted.
struct Sheet {
  std::string name, part;
  bool worksheet = false;
};

struct Book {
  std::string workbookPart, sharedStringsPart, stylesPart;
  std::vector<Sheet> sheets;
};

Book readBook(const ooxml::Package& package) {
  Book book;
  book.workbookPart = package.packageTarget("/officeDocument");
  // The content type is checked too, so that another kind of office package is refused here and
  // not read as a workbook without sheets.
  if (book.workbookPart.empty() || !package.has(book.workbookPart) ||
      package.contentType(book.workbookPart).find("spreadsheetml") == std::string::npos) {
    throw ooxml::OoxmlError(package.name() + " is not a workbook");
  }
  std::map<std::string, ooxml::Relationship> rels;
  for (ooxml::Relationship& rel : package.relationships(book.workbookPart)) {
    // Only the end of the type is compared, because the transitional and strict forms of the
    // format use different addresses before it.
    if (rel.type.ends_with("/sharedStrings")) book.sharedStringsPart = rel.target;
    if (rel.type.ends_with("/styles")) book.stylesPart = rel.target;
    rels[rel.id] = rel;
  }
  pugi::xml_document doc = package.readXml(book.workbookPart);
  for (pugi::xml_node s : doc.child("workbook").child("sheets").children("sheet")) {
    Sheet sheet;
    sheet.name = s.attribute("name").value();
    auto it = rels.find(s.attribute("r:id").value());
    if (it != rels.end() && !it->second.external) {
      sheet.part = it->second.target;
      sheet.worksheet = it->second.type.ends_with("/worksheet") && package.has(sheet.part);
    }
    // Sheets that cannot be converted are kept as well: the flags of SelectedSheets count every
    // sheet of the workbook, and leaving one out would shift all that follow.
    book.sheets.push_back(std::move(sheet));
  }
  return book;
}

}  // namespace

// Entry k stands for the k-th sheet of the workbook, counted from 1; entry 0 is unused. The flags
// outlive a conversion and belong to the calling thread, so a choice made on one thread is not
// seen on another.
std::vector<bool>& SelectedSheets() {
  thread_local std::vector<bool> selected(201, false);
  return selected;
}

namespace {

// Reads only the sheet list. A legacy file is converted to a temporary .xlsx for this, and again
// by xl2xl when the conversion itself runs.
std::vector<Sheet> sheetsOf(const fs::path& workbook) {
  fs::path converted;
  if (office::isLegacyOfficeFile(workbook)) converted = office::convertWithLibreOffice(workbook, "xlsx");
  // Removes the temporary copy on every way out, also when opening it throws. It is declared
  // before the package, so the package is destroyed first.
  struct Cleanup {
    fs::path path;
    ~Cleanup() { office::removeConverted(path); }
  } cleanup{converted};
  ooxml::Package package = ooxml::Package::open(converted.empty() ? workbook : converted);
  return readBook(package).sheets;
}

// Spreadsheet programs treat sheet names that differ only in case as the same name, so names given
// by the caller are matched that way.
bool sameName(const std::string& a, const std::string& b) {
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

std::vector<std::string> SheetNames(const fs::path& workbook) {
  std::vector<std::string> names;
  for (const Sheet& s : sheetsOf(workbook)) names.push_back(s.name);
  return names;
}

// ---- the walk over one workbook ----------------------------------------------------------------------------

class clsSheetConv::Walk {
 public:
  Walk(clsSheetConv& owner, ooxml::Package& package, int32_t inputCode, int32_t outputCode)
      : owner_(owner), package_(package), inputCode_(inputCode), outputCode_(outputCode), lookup_(*owner.fonts_) {
    // Strings and styles are loaded before the sheets because collect already resolves shared
    // strings through items_ to see which cells have content.
    book_ = readBook(package_);
    if (!book_.sharedStringsPart.empty() && package_.has(book_.sharedStringsPart)) {
      strings_ = package_.readXml(book_.sharedStringsPart);
      // The place in items_ is the index that cells store, so the order of the file must be kept.
      // The same holds for fonts_ and xfs_ below.
      for (pugi::xml_node si : strings_.child("sst").children("si")) items_.push_back(si);
    }
    if (!book_.stylesPart.empty() && package_.has(book_.stylesPart)) {
      styles_ = package_.readXml(book_.stylesPart);
      for (pugi::xml_node f : styles_.child("styleSheet").child("fonts").children("font")) fonts_.push_back(f);
      for (pugi::xml_node x : styles_.child("styleSheet").child("cellXfs").children("xf")) xfs_.push_back(x);
    }
    const std::vector<bool>& chosen = SelectedSheets();
    for (size_t i = 0; i < book_.sheets.size(); ++i) {
      // The flags count from 1 and the sheets from 0. A sheet past the end of the flags counts as
      // not chosen, and a ticked sheet that is not a worksheet is passed over.
      if (i + 1 >= chosen.size() || !chosen[i + 1] || !book_.sheets[i].worksheet) continue;
      Chosen& c = chosen_.emplace_back();
      c.part = book_.sheets[i].part;
      c.doc = package_.readXml(c.part);
      collect(c);
    }
  }

  // A formula counts as content although it is never converted. With no sheet chosen the answer is
  // also true, so xl2xl reports "EmptyExcel" in that case too.
  bool empty() const {
    for (const Chosen& c : chosen_)
      for (const Cell& cell : c.cells)
        if (cell.hasContent) return false;
    return true;
  }

  // The size of the progress scale: the whole used block of each sheet with its gaps, not just the
  // cells listed in the file. run reports exactly this total when it is not stopped.
  int64_t blockCells() const {
    int64_t total = 0;
    for (const Chosen& c : chosen_) total += c.rows * c.columns;
    return total;
  }

  // Visits every chosen sheet's cells; false when the caller stopped.
  bool run() {
    for (Chosen& c : chosen_) {
      int64_t visited = 0;  // block cells passed, the current one included
      for (Cell& cell : c.cells) {
        // Asked before each cell, so a stop set from the progress callback takes effect at the
        // next cell and leaves no cell half converted.
        if (!owner_.flgConvert) return false;
        // The place of the cell in its block, counted down the columns. In the block B2:C4, with
        // three rows, C3 is (3 - 2) * 3 + (3 - 2) + 1 = 5; if B4, place 3, came before it, count
        // is 2: the unlisted C2 and C3 itself.
        const int64_t position = (cell.column - c.firstColumn) * c.rows + (cell.row - c.firstRow) + 1;
        int64_t count = position - visited;
        visited = position;
        // A failure here (the engine or the font lists unreadable) ends the conversion and writes nothing:
        // going on would leave every later cell unconverted and still report success.
        if (convertCell(cell)) {
          c.changed = true;
          ++owner_.ConvertedCells;
        }
        if (owner_.ConvertStatusForExcel) owner_.ConvertStatusForExcel(count);
      }
      // The places after the last listed cell, when the last column ends above the last row of the
      // block. Without them the progress would stop short of its maximum.
      int64_t rest = c.rows * c.columns - visited;
      if (rest > 0 && owner_.ConvertStatusForExcel) owner_.ConvertStatusForExcel(rest);
    }
    return true;
  }

  void store() {
    // Only parts that changed are put back, so the other sheets, the strings and the styles stay
    // as they were read.
    for (Chosen& c : chosen_)
      if (c.changed) package_.replaceXml(c.part, c.doc);
    if (stringsChanged_) {
      pugi::xml_node sst = strings_.child("sst");
      // Converted strings were added at the end and the old ones kept, so the number of distinct
      // items has grown.
      sst.remove_attribute("uniqueCount");
      sst.append_attribute("uniqueCount") = std::to_string(items_.size()).c_str();
      package_.replaceXml(book_.sharedStringsPart, strings_);
    }
    if (stylesChanged_) package_.replaceXml(book_.stylesPart, styles_);
  }

 private:
  // A handle into the document of its Chosen entry, valid only as long as that document. `column`
  // and `row` count from 1.
  struct Cell {
    pugi::xml_node node;
    int64_t column = 0, row = 0;
    bool hasContent = false;
  };
  // A sheet taken for conversion with its parsed XML. The last four numbers describe the used
  // block and stay 0 when the sheet lists no cells, so it adds nothing to the progress.
  struct Chosen {
    std::string part;
    pugi::xml_document doc;
    std::vector<Cell> cells;  // column by column, top to bottom
    int64_t firstRow = 0, firstColumn = 0, rows = 0, columns = 0;
    bool changed = false;
  };

  // The cells of a sheet and its used range: the smallest block that holds every cell the sheet lists.
  void collect(Chosen& c) {
    int64_t lastRow = 0;
    int64_t minRow = INT64_MAX, maxRow = 0, minCol = INT64_MAX, maxCol = 0;
    const auto beyond = [&](const std::string& where) {
      return ooxml::OoxmlError(package_.name() + ": the worksheet " + c.part + " has a cell " + where +
                               ", past the last row (1048576) or column (XFD) a workbook can have; it is refused");
    };
    for (pugi::xml_node row : c.doc.child("worksheet").child("sheetData").children("row")) {
      // A row without a number follows the one before it, as the format allows. A number that
      // cannot be read comes out as 0 and is refused with the rest.
      int64_t r = row.attribute("r").as_llong(lastRow + 1);
      if (r < 1 || r > kLastRow) throw beyond(std::string("in row ") + row.attribute("r").value());
      lastRow = r;
      int64_t lastCol = 0;
      for (pugi::xml_node cell : row.children("c")) {
        Cell entry;
        entry.node = cell;
        int64_t col = 0, rr = 0;
        // The cell's own address wins over the number of the row around it. Without a usable
        // address the cell comes right after the previous one: after C5 in row 5 it is D5.
        if (cell.attribute("r") && parseRef(cell.attribute("r").value(), col, rr)) {
          entry.column = col;
          entry.row = rr;
        } else {
          entry.column = lastCol + 1;
          entry.row = r;
        }
        if (entry.row > kLastRow || entry.column > kLastColumn) {
          throw beyond(cell.attribute("r") ? std::string(cell.attribute("r").value())
                                           : "after column " + std::to_string(lastCol) + " of row " + std::to_string(r));
        }
        lastCol = entry.column;
        // Text of blanks alone is no content, but a formula is, even when no result is stored with
        // it.
        entry.hasContent = !valueText(cell).empty() || cell.child("f");
        minRow = std::min(minRow, entry.row);
        maxRow = std::max(maxRow, entry.row);
        minCol = std::min(minCol, entry.column);
        maxCol = std::max(maxCol, entry.column);
        c.cells.push_back(entry);
      }
    }
    if (c.cells.empty()) return;
    c.firstRow = minRow;
    c.firstColumn = minCol;
    c.rows = maxRow - minRow + 1;
    c.columns = maxCol - minCol + 1;
    // run depends on this order: its positions must never go down, or the progress counts would
    // turn negative.
    std::stable_sort(c.cells.begin(), c.cells.end(), [](const Cell& a, const Cell& b) {
      return a.column != b.column ? a.column < b.column : a.row < b.row;
    });
  }

  // The string item a text cell shows (a shared string or its own inline string), or nothing.
  pugi::xml_node stringItem(pugi::xml_node cell) const {
    const std::string_view type = cell.attribute("t").value();
    if (type == "s") {
      // A missing value reads as -1 and an index past the list gives an empty node, so a damaged
      // cell is treated as having no text and is left alone.
      const long index = cell.child("v").text().as_llong(-1);
      return index >= 0 && size_t(index) < items_.size() ? items_[size_t(index)] : pugi::xml_node();
    }
    if (type == "inlineStr") return cell.child("is");
    return {};
  }

  // The cell's value as text, blank-trimmed, for the emptiness check.
  std::u16string valueText(pugi::xml_node cell) const {
    std::u16string text;
    if (pugi::xml_node item = stringItem(cell)) {
      // Takes the plain text or the text of each rich run. Phonetic hints also hold text, but
      // under another element, and are not picked up.
      for (pugi::xpath_node t : item.select_nodes("t | r/t")) text += textOf(t.node());
    } else {
      text = u16(cell.child("v").text().get());
    }
    const auto b = text.find_first_not_of(u' ');
    return b == std::u16string::npos ? std::u16string() : text.substr(b, text.find_last_not_of(u' ') - b + 1);
  }

  // Follows the cell's style index to its cell format and from there to the font. A cell without a
  // style uses style 0; an index outside the lists gives an empty name.
  std::string cellFont(pugi::xml_node cell) const {
    const size_t xf = size_t(cell.attribute("s").as_uint(0));
    if (xf >= xfs_.size()) return {};
    const size_t font = size_t(xfs_[xf].attribute("fontId").as_uint(0));
    return font < fonts_.size() ? fonts_[font].child("name").attribute("val").value() : std::string();
  }

  std::string outputFace() {
    // Worked out once per walk, at the first converted cell that needs it. The FontName value in
    // the registry wins, then the default font of the output code in the main list. If both fail
    // the name is empty: text is still converted, but fonts are left as they are.
    if (!outputFace_) {
      std::string face = clsRegistry().ReadValue(kHkeyLocalMachine, "Software\\Karvelo\\Output", "FontName");
      if (face.empty()) {
        try {
          db::Database main = db::Database::open(office::mainDatabase(clsRegistry()), {.readOnly = true});
          db::Recordset rs = main.openQuery("SELECT DefaultFont FROM FontCode WHERE Font_Code_Id = ?", {outputCode_});
          if (!rs.Eof()) face = rs.Field(0).text();
        } catch (const db::DbError&) {
        }
      }
      outputFace_ = cp1252::toUtf8(face);
    }
    return *outputFace_;
  }

  // A text converted from the code of its font, or nothing when it is to stay as it is.
  std::optional<std::u16string> convert(const std::u16string& text, const std::string& font) {
    // Blank text is turned away before the lookup, so an empty run never makes the user answer a
    // question about its font.
    const auto b = text.find_first_not_of(u' ');
    if (b == std::u16string::npos) return std::nullopt;
    std::u16string corrected = owner_.WriteUnicodeCorrection(text);
    // May open the font dialogs. No answer means the text stays as it is, while a database that
    // cannot be read throws and ends the whole conversion.
    std::optional<std::string> code = lookup_.GetFontCode(cp1252::fromUtf8(font));
    if (!code) return std::nullopt;
    int32_t from = std::stoi(*code);
    // English text is transliterated only in a workbook given as English; elsewhere it is English among the
    // Devanagari and stays as it is.
    if (from == office::kCodeEnglish && inputCode_ != office::kCodeEnglish) {
      office::noteUnsettled(*owner_.fonts_, cp1252::fromUtf8(font), "an English font");
      return std::nullopt;
    }
    std::string bytes;
    // The engine is never given the Unicode code: such text goes in as ISCII, and Unicode output
    // is requested as ISCII and widened afterwards. Text in any other code holds one byte per
    // character, shown as cp1252, and narrow gives those bytes back.
    if (from == kCodeUnicode) {
      bytes = iscii::fromUtf16(corrected);
      from = kCodeIscii;
    } else {
      bytes = cp1252::narrow(corrected);
    }
    ClsNewModara front(owner_.front_);
    const std::string result = front.ConvertCode(bytes, from, outputCode_ == kCodeUnicode ? kCodeIscii : outputCode_);
    return outputCode_ == kCodeUnicode ? iscii::toUtf16(result) : cp1252::widen(result);
  }

  // The cell style with the output font in place of the cell's own (one new style for each old one).
  uint32_t styleWithFont(uint32_t xf, const std::string& face) {
    // Each old style is rebuilt once and then reused. With 4 fonts and 10 formats in the file, the
    // first restyled cell adds font 4 and format 10, and every later cell of the same old style
    // gets 10 as well.
    if (auto it = restyled_.find(xf); it != restyled_.end()) return it->second;
    pugi::xml_node sheet = styles_.child("styleSheet");
    pugi::xml_node fonts = sheet.child("fonts");
    pugi::xml_node xfs = sheet.child("cellXfs");
    // Without the lists, or with an index outside them, the cell keeps its style.
    if (!fonts || !xfs || xf >= xfs_.size()) return xf;
    const size_t oldFont = size_t(xfs_[xf].attribute("fontId").as_uint(0));
    // New entries go at the end and the old ones stay untouched, because cells that are not
    // converted still refer to them by index.
    pugi::xml_node font = oldFont < fonts_.size() ? fonts.append_copy(fonts_[oldFont]) : fonts.append_child("font");
    pugi::xml_node nameNode = font.child("name");
    if (!nameNode) nameNode = font.append_child("name");
    if (!nameNode.attribute("val")) nameNode.append_attribute("val");
    nameNode.attribute("val").set_value(face.c_str());
    font.remove_child("scheme");  // a theme font scheme would override the name
    // The vectors must grow together with the XML lists: the new index is taken from their size.
    fonts_.push_back(font);
    pugi::xml_node copy = xfs.append_copy(xfs_[xf]);
    if (!copy.attribute("fontId")) copy.append_attribute("fontId");
    copy.attribute("fontId").set_value(unsigned(fonts_.size() - 1));
    // Marks the font of this format as one to apply, so that the named style behind the cell does
    // not prevail.
    if (!copy.attribute("applyFont")) copy.append_attribute("applyFont");
    copy.attribute("applyFont").set_value("1");
    xfs_.push_back(copy);
    // The stored counts must agree with the lists after the additions.
    for (pugi::xml_node list : {fonts, xfs}) {
      if (!list.attribute("count")) list.append_attribute("count");
      list.attribute("count").set_value(unsigned(std::distance(list.begin(), list.end())));
    }
    stylesChanged_ = true;
    const uint32_t index = uint32_t(xfs_.size() - 1);
    restyled_[xf] = index;
    return index;
  }

  // Returns true when at least part of the cell's text was converted. The sheet, string and style
  // documents change in memory only; store hands them to the package.
  bool convertCell(Cell& entry) {
    pugi::xml_node cell = entry.node;
    // A formula keeps its formula; numbers, dates, truth values and errors are values, not text.
    if (cell.child("f")) return false;
    pugi::xml_node item = stringItem(cell);
    if (!item) return false;
    std::u16string whole;
    // The number test sees the joined text, so a rich text such as "12" followed by "ab" is judged
    // as "12ab" and not run by run.
    for (pugi::xpath_node t : item.select_nodes("t | r/t")) whole += textOf(t.node());
    if (isNumericText(cp1252::narrow(whole))) return false;
    const std::string font = cellFont(cell);

    // The converted item: a copy of the old one (a shared string may be shown by other cells too).
    pugi::xml_document scratch;
    pugi::xml_node fresh = scratch.append_copy(item);
    bool changed = false;
    if (fresh.child("r")) {
      // Each run is looked up by its own font, or by the cell's font when it names none, so one
      // cell can mix several codes. A run that gives no result keeps its text and font while the
      // others go on.
      for (pugi::xml_node r : fresh.children("r")) {
        pugi::xml_node t = r.child("t");
        pugi::xml_node rFont = r.child("rPr").child("rFont");
        auto converted = convert(textOf(t), rFont ? rFont.attribute("val").value() : font);
        if (!converted) continue;
        setText(t, *converted);
        // Only a run with a font of its own is renamed here; the others follow the cell style,
        // which is replaced below.
        if (rFont && !outputFace().empty()) rFont.attribute("val").set_value(outputFace().c_str());
        changed = true;
      }
    } else if (pugi::xml_node t = fresh.child("t")) {
      auto converted = convert(textOf(t), font);
      if (converted) {
        setText(t, *converted);
        changed = true;
      }
    }
    if (!changed) return false;

    if (std::string_view(cell.attribute("t").value()) == "s") {
      // The new item gets the next free index, and only this cell is pointed at it: with 120 items
      // in the list it becomes item 120. Other cells that show the old string keep it until their
      // own turn.
      pugi::xml_node si = strings_.child("sst").append_copy(fresh);
      items_.push_back(si);
      cell.child("v").text().set(unsigned(items_.size() - 1));
      stringsChanged_ = true;
    } else {
      // The copy goes in first because the old item marks its place; only then can the old one be
      // removed.
      cell.insert_copy_after(fresh, item);
      cell.remove_child(item);
    }
    if (!outputFace().empty() && !xfs_.empty()) {
      // A cell without a style attribute shows style 0, so it gets the restyled form of style 0
      // and the attribute is added.
      const uint32_t xf = styleWithFont(cell.attribute("s").as_uint(0), outputFace());
      if (!cell.attribute("s")) cell.append_attribute("s");
      cell.attribute("s").set_value(xf);
    }
    return true;
  }

  clsSheetConv& owner_;
  ooxml::Package& package_;
  int32_t inputCode_;
  int32_t outputCode_;
  office::FontLookup lookup_;
  Book book_;
  // These documents own the nodes that items_, fonts_ and xfs_ point to, so they must not be
  // reloaded while the walk is in use.
  pugi::xml_document strings_, styles_;
  std::vector<pugi::xml_node> items_, fonts_, xfs_;
  std::vector<Chosen> chosen_;
  // From the old style index to the one with the output font.
  std::map<uint32_t, uint32_t> restyled_;
  std::optional<std::string> outputFace_;
  bool stringsChanged_ = false, stylesChanged_ = false;
};

// ---- clsSheetConv ------------------------------------------------------------------------------------------

clsSheetConv::clsSheetConv() : clsSheetConv(ConvFrontModule::process()) {
  // In interactive mode the phrases of English text are chosen among in the word-choice dialog.
  installWordChoiceDialog(*front_);
}
// Works with the engine module it is given and installs no word-choice dialog; the default
// constructor adds that.
clsSheetConv::clsSheetConv(std::shared_ptr<ConvFrontModule> front)
    : front_(std::move(front)),
      fonts_(std::make_shared<office::OfficeFontState>(office::ConverterKind::Workbook)) {}
clsSheetConv::~clsSheetConv() = default;

// Answers "True" when the output is complete, "EmptyExcel" when the chosen sheets hold nothing,
// "OpFileOpen" when the output cannot be written and "False" for other failures, with the reason
// in lastError_. A stopped run returns the plain value false instead of a text, so callers can
// tell it from a failure.
OfficeResult clsSheetConv::xl2xl(const std::string& strInputFile, const std::string& strOutputFile,
                                 const std::string& input_fcode, const std::string& output_fcode) {
  lastError_.clear();
  flgConvert = true;
  ConvertedCells = 0;
  fonts_->unsettled.clear();
  const fs::path input = strInputFile;
  const fs::path output = strOutputFile;
  int32_t inputCode = 0, outputCode = 0;
  try {
    inputCode = std::stoi(input_fcode);
    outputCode = std::stoi(output_fcode);
  } catch (const std::exception&) {
    lastError_ = "The font codes must be numbers.";
    return std::string("False");
  }
  fonts_->documentCode = inputCode;
  fs::path converted;
  try {
    if (office::isLegacyOfficeFile(input)) converted = office::convertWithLibreOffice(input, "xlsx");
  } catch (const office::LegacyFormatError& e) {
    lastError_ = e.what();
    // msg130 when LibreOffice is not installed, msg131 when it is there but could not convert the
    // file.
    showMessage(office::libreOfficeProgram().empty() ? "msg130" : "msg131");
    return std::string("False");
  }
  struct Cleanup {
    fs::path path;
    ~Cleanup() { office::removeConverted(path); }
  } cleanup{converted};
  try {
    ooxml::Package package = ooxml::Package::open(converted.empty() ? input : converted);
    Walk walk(*this, package, inputCode, outputCode);
    if (walk.empty()) return std::string("EmptyExcel");
    // Asked before the walk, so that a locked output is reported at once and not after a long
    // conversion with its font questions. Saving can still fail later and is handled there.
    if (!office::outputWritable(input, output)) {
      lastError_ = output.string() + " is open in another program, protected or the input itself.";
      showMessage("msg034");
      return std::string("OpFileOpen");
    }
    MaxValueForProBar = walk.blockCells();
    const bool finished = walk.run();
    // A stopped run leaves an earlier output of that name as it was; with none, what it converted is saved.
    if (!finished && office::outputExists(output)) return false;
    // Nothing reaches the package before this point, so an exception during the walk leaves the
    // output file untouched.
    walk.store();
    try {
      package.save(output);
    } catch (const ooxml::DiskFullError& e) {
      // Not a file held elsewhere: the run fails with the disk's own reason, as every road does.
      lastError_ = e.what();
      return std::string("False");
    } catch (const ooxml::OoxmlError& e) {
      lastError_ = e.what();
      showMessage("msg034");
      return std::string("OpFileOpen");
    }
    // The output was saved, but with the remaining cells as they were in the input, so the caller
    // still hears that the run was stopped.
    if (!finished) return false;
    return std::string("True");
  } catch (const ooxml::OoxmlError& e) {
    lastError_ = e.what();
    showMessage("msg131");
  } catch (const std::exception& e) {
    // Other failures, such as unreadable font lists, show no message here; the reason is left in
    // lastError_ for the caller.
    lastError_ = e.what();
  }
  return std::string("False");
}

std::u16string clsSheetConv::WriteUnicodeCorrection(const std::u16string& strOutput) const {
  std::u16string text = strOutput;
  // Rewrites only characters that cp1252 maps to 142 or 158, giving them the form toUnicode has
  // for that code. All others, also those outside cp1252, stay, and the length does not change.
  for (char16_t& c : text) {
    auto code = cp1252::fromUnicode(c);
    if (code && (*code == 142 || *code == 158)) c = cp1252::toUnicode(*code);
  }
  return text;
}

// The dialog itself writes the choice to SelectedSheets when OK is clicked. If the sheet list
// cannot be read, no dialog appears and the flags keep their earlier values.
void clsSheetConv::SelectSheet(const std::string& ExcelFileName) {
  std::vector<std::string> names;
  try {
    names = SheetNames(ExcelFileName);
  } catch (const office::LegacyFormatError& e) {
    lastError_ = e.what();
    showMessage(office::libreOfficeProgram().empty() ? "msg130" : "msg131");
    return;
  } catch (const std::exception& e) {
    lastError_ = e.what();
    showMessage("msg131");
    return;
  }
  FrmSelectSheet dialog(names);
  ui::formRunner().runModal(dialog);
}

// The choice without a dialog: an empty list of names takes every worksheet. The names taken are
// returned in workbook order, each sheet once even if it was named twice.
std::vector<std::string> clsSheetConv::TakeSheets(const std::string& ExcelFileName,
                                                  const std::vector<std::string>& names) {
  const std::vector<Sheet> sheets = sheetsOf(ExcelFileName);
  // All names are checked before the flags are touched, so a wrong name throws and leaves the
  // earlier choice in place.
  for (const std::string& name : names) {
    const auto it = std::find_if(sheets.begin(), sheets.end(), [&](const Sheet& s) { return sameName(s.name, name); });
    if (it == sheets.end()) throw std::invalid_argument(ExcelFileName + " has no sheet \"" + name + "\"");
    if (!it->worksheet)
      throw std::invalid_argument("the sheet \"" + name + "\" of " + ExcelFileName + " is not a worksheet");
  }
  std::vector<bool>& selected = SelectedSheets();
  // Clears every flag of an earlier workbook and makes room for the last sheet: 250 sheets need
  // 251 entries, since entry 0 is unused.
  selected.assign(std::max<size_t>(selected.size(), sheets.size() + 1), false);
  std::vector<std::string> taken;
  for (size_t i = 0; i < sheets.size(); ++i) {
    const bool named = std::any_of(names.begin(), names.end(),
                                   [&](const std::string& n) { return sameName(sheets[i].name, n); });
    if (!sheets[i].worksheet || (!names.empty() && !named)) continue;
    selected[i + 1] = true;
    taken.push_back(sheets[i].name);
  }
  return taken;
}

// ---- FrmSelectSheet ----------------------------------------------------------------------------------------

FrmSelectSheet::FrmSelectSheet(const std::vector<std::string>& sheets, QWidget* parent) : QDialog(parent) {
  using namespace karvelo::ui;
  setObjectName("FrmSelectSheet");
  setWindowTitle("Select SpreadSheet");
  setFixedSize(px(4800), px(5100));
  imgMain = formBackground(this, 4800, 5100);
  lblSelFields = make<QLabel>(this, "Label", "lblSelFields", 240, 180, 4300, 300);
  setDesignCaption(lblSelFields, "Convert Following Fields");
  lstSelFields = make<QListWidget>(this, "ListBox", "lstSelFields", 240, 540, 4300, 3000);
  lstSelFields->setSelectionMode(QAbstractItemView::MultiSelection);
  optSelAllFields = make<QCheckBox>(this, "CheckBox", "optSelAllFields", 240, 3700, 240, 240);
  lblSelAllFields = make<QLabel>(this, "Label", "lblSelAllFields", 540, 3680, 2000, 300);
  setDesignCaption(lblSelAllFields, "Select All");
  swfOk = imageButton(this, "swfOk", 3360, 4260);
  swfCancel = imageButton(this, "swfCancel", 4080, 4260);
  cmdOk = make<QLabel>(this, "Label", "cmdOk", 0, 0, 0, 0);
  cmdCancel = make<QLabel>(this, "Label", "cmdCancel", 0, 0, 0, 0);
  setDesignCaption(cmdCancel, "Cancel");
  cmdOk->hide();
  cmdCancel->hide();
  cmdOk1 = make<QPushButton>(this, "CommandButton", "cmdOk1", 0, 0, 0, 0);
  cmdOk1->setText("&OK");
  cmdOk1->hide();
  ScriptButton1 = make<ScriptButton>(this, "ScriptButton", "ScriptButton1", 0, 0, 0, 0);
  ScriptButton1->hide();
  // The rows follow the workbook order, non-worksheets included, because okClick turns row numbers
  // straight into sheet numbers.
  for (const std::string& s : sheets) lstSelFields->addItem(QString::fromStdString(s));
  connect(lstSelFields, &QListWidget::itemClicked, this, [this] { listClick(); });
  // clicked is sent for the user's clicks but not for setChecked, so when listClick changes the
  // box the rows are not all selected or cleared in turn.
  connect(optSelAllFields, &QCheckBox::clicked, this, [this] { allClick(); });
  lblSelAllFields->installEventFilter(this);
  swfOk->Click = [this] { okClick(); };
  swfCancel->Click = [this] { cancelClick(); };
  AddMoviesToswfButts(this);
  ScriptButton1->RefreshForm("");
  SetToolTip(this);
}

bool FrmSelectSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lblSelAllFields && event->type() == QEvent::MouseButtonPress) {
    // setChecked does not send clicked, so allClick has to be called here for a click on the label
    // to act like one on the box.
    optSelAllFields->setChecked(!optSelAllFields->isChecked());
    allClick();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void FrmSelectSheet::listClick() {
  for (int i = 0; i < lstSelFields->count(); ++i) {
    // One unselected row is enough to untick "Select All"; the box is ticked only when the loop
    // finds none.
    if (!lstSelFields->item(i)->isSelected()) {
      if (optSelAllFields->isChecked()) untickedByList_ = true;
      optSelAllFields->setChecked(false);
      untickedByList_ = false;
      return;
    }
  }
  optSelAllFields->setChecked(true);
}

void FrmSelectSheet::allClick() {
  const bool all = optSelAllFields->isChecked();
  if (!all && untickedByList_) return;
  for (int i = 0; i < lstSelFields->count(); ++i) lstSelFields->item(i)->setSelected(all);
}

void FrmSelectSheet::okClick() {
  std::vector<bool>& selected = SelectedSheets();
  const size_t count = size_t(lstSelFields->count());
  // The flags only grow here. Row 0 goes to entry 1, and entries past the last row keep their
  // values.
  if (selected.size() < count + 1) selected.resize(count + 1, false);
  // The selection must be copied before the list is cleared below, which would lose it.
  for (size_t k = 1; k <= count; ++k) selected[k] = lstSelFields->item(int(k - 1))->isSelected();
  hide();
  lstSelFields->clear();
}

// SelectedSheets is not touched, so the choice made before the dialog opened still holds.
void FrmSelectSheet::cancelClick() {
  hide();
  lstSelFields->clear();
}

}  // namespace karvelo
