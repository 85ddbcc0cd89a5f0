/*
 * Fills a text pane from an RTF or plain file and a grid from a database table, and changes their
 * fonts afterwards. Text stored in a legacy face may have to be converted for drawing, so two
 * things are kept apart: the face asked for, in kFaceProperty or karveloFace, and the font that
 * LegacyText::display chose. Plain files and grid cells also keep their raw bytes, because a new
 * face must convert those and not the text on show. RTF goes through RtfImporter, which gathers
 * bytes of one look into runs; both file kinds draw through insertBytes.
 */
#include "panes.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QProcess>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cctype>
#include <QFile>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "cp1252.h"
#include "legacytext.h"
#include "tables.h"

namespace karvelo::viewers {

using ui::LegacyText;

// The number is what Viewer::view chooses its message by. An exception of another type counts as
// 5, for which no message is listed there.
int32_t errorNumber(const std::exception& e) {
  if (auto* v = dynamic_cast<const ViewError*>(&e)) return v->number();
  if (auto* t = dynamic_cast<const tables::TableError*>(&e)) return t->number();
  return 5;
}

namespace {

std::string readAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ViewError(75, "cannot read " + file);
  std::stringstream s;
  s << in.rdbuf();
  // Only a real read error counts. An empty file sets the fail flag of s, not the bad flag of in,
  // and comes back as an empty string.
  if (in.bad()) throw ViewError(75, "cannot read " + file);
  return s.str();
}

// The character format that draws `bytes` written in `face` at `points`: the face itself when it is installed
// (or not a legacy face), else the display layer's Devanagari face over the converted text.
QTextCharFormat faceFormat(const QString& face, double points, bool bold, bool italic, bool underline, bool strike) {
  QTextCharFormat f;
  f.setFontFamilies({face});
  // A font set in pixels reports a point size of -1; the size is then left out of the format.
  if (points > 0) f.setFontPointSize(points);
  f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
  f.setFontItalic(italic);
  f.setFontUnderline(underline);
  f.setFontStrikeOut(strike);
  // insertBytes replaces the family by the one drawn with, so this property is where the requested
  // name survives.
  f.setProperty(kFaceProperty, face);
  return f;
}

// The format is a copy, so the new family does not reach the caller. The bytes are converted as
// one string, which is why the importer collects a whole run first.
void insertBytes(QTextCursor& cursor, const std::string& bytes, QTextCharFormat format) {
  if (bytes.empty()) return;
  const QString face = format.property(kFaceProperty).toString();
  QFont font(face);
  if (format.fontPointSize() > 0) font.setPointSizeF(format.fontPointSize());
  QFont shown;
  const QString text = LegacyText::display(bytes, font, &shown);
  format.setFontFamilies({shown.family()});
  cursor.insertText(text, format);
}

// The RTF subset the system writes and the usual word-processor files: fonts, sizes, bold, italic, underline,
// strike-through, paragraphs, line breaks, tabs, \'hh bytes and \uN characters; destinations, pictures and
// tables of colours and styles are skipped.
class RtfImporter {
 public:
  RtfImporter(QTextEdit* pane, const std::string& rtf) : cursor_(pane->document()), rtf_(rtf) {}

  // Walks the bytes once. An opening brace saves the state and a closing one restores it: in "{\b
  // Hi} x" the word Hi is drawn bold at the brace, and " x" follows with the weight from before
  // the group.
  void run() {
    cursor_.movePosition(QTextCursor::Start);
    size_t i = 0;
    while (i < rtf_.size()) {
      const char c = rtf_[i];
      if (c == '{') {
        flush();
        stack_.push_back(st_);
        ++i;
      } else if (c == '}') {
        flush();
        // A closing brace without an open group ends the import; what follows it is not read.
        if (stack_.empty()) break;
        st_ = stack_.back();
        stack_.pop_back();
        // A group nested in the font table closes back into the table, and the name gathered so
        // far must then be kept.
        if (!st_.fontTable) fontName_.clear();
        ++i;
      } else if (c == '\\') {
        i = control(i + 1);
      } else if (c == '\r' || c == '\n') {
        // Raw line ends only wrap the source; paragraphs come from control words.
        ++i;
      } else {
        text(static_cast<unsigned char>(c));
        ++i;
      }
    }
    flush();
  }

 private:
  struct State {
    int font = 0;
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false;
    bool skip = false, fontTable = false;
    int uc = 1;
  };

  void text(unsigned char c) {
    if (pendingSkip_ > 0) {
      --pendingSkip_;
      return;
    }
    if (st_.skip) return;
    if (st_.fontTable) {
      if (c == ';') {
        std::string name = fontName_;
        while (!name.empty() && name.back() == ' ') name.pop_back();
        // The semicolon ends an entry: "Arial ;" after \f2 is stored as font 2, Arial, without the
        // trailing space.
        fonts_[fontIndex_] = name;
        fontName_.clear();
      } else {
        fontName_ += static_cast<char>(c);
      }
      return;
    }
    if (runBytes_.empty()) runState_ = st_;
    else if (!sameLook(runState_, st_)) {
      flush();
      runState_ = st_;
    }
    runBytes_ += static_cast<char>(c);
  }

  // Compares only what changes the drawing; skip, fontTable and uc do not.
  static bool sameLook(const State& a, const State& b) {
    return a.font == b.font && a.halfPoints == b.halfPoints && a.bold == b.bold && a.italic == b.italic &&
           a.underline == b.underline && a.strike == b.strike;
  }

  // Uses the look saved with the run, not the current state, which may have changed since. A font
  // number missing from the table falls back to MS Sans Serif, and 21 half points become 10.5.
  void flush() {
    if (runBytes_.empty()) return;
    auto f = fonts_.find(runState_.font);
    const QString face = f == fonts_.end() ? QString("MS Sans Serif") : QString::fromStdString(cp1252::toUtf8(f->second));
    insertBytes(cursor_, runBytes_,
                faceFormat(face, runState_.halfPoints / 2.0, runState_.bold, runState_.italic, runState_.underline,
                           runState_.strike));
    runBytes_.clear();
  }

  // Takes the index just after the backslash and returns the next one to read. For "\fs28 x" the
  // word is fs, the parameter 28, and reading goes on at x.
  size_t control(size_t i) {
    if (i >= rtf_.size()) return i;
    const char c = rtf_[i];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      if (c == '\'') {
        if (i + 2 < rtf_.size()) {
          const std::string hex = rtf_.substr(i + 1, 2);
          text(static_cast<unsigned char>(std::strtol(hex.c_str(), nullptr, 16)));
        }
        // Steps over the quote and two digits: \'e9 adds the byte 0xE9. At a cut-off end the index
        // may pass the size, which ends the loop in run.
        return i + 3;
      }
      if (c == '*') {
        // The rest of the group is dropped, until its closing brace restores the saved state.
        st_.skip = true;
        return i + 1;
      }
      if (c == '~') text(0xA0);
      else if (c == '-' || c == '_') {
      } else if (c == '\r' || c == '\n') paragraph();
      else text(static_cast<unsigned char>(c));
      return i + 1;
    }
    size_t j = i;
    while (j < rtf_.size() && std::isalpha(static_cast<unsigned char>(rtf_[j]))) ++j;
    const std::string word = rtf_.substr(i, j - i);
    bool hasParam = false;
    long param = 0;
    size_t k = j;
    if (k < rtf_.size() && (rtf_[k] == '-' || std::isdigit(static_cast<unsigned char>(rtf_[k])))) {
      size_t e = k + 1;
      while (e < rtf_.size() && std::isdigit(static_cast<unsigned char>(rtf_[e]))) ++e;
      param = std::strtol(rtf_.substr(k, e - k).c_str(), nullptr, 10);
      hasParam = true;
      k = e;
    }
    // One space ends a control word and belongs to it; a second one is text.
    if (k < rtf_.size() && rtf_[k] == ' ') ++k;
    word_(word, hasParam, param);
    return k;
  }

  void paragraph() {
    if (st_.skip || st_.fontTable) return;
    // The waiting run belongs to the paragraph being left, so it is drawn before the new block is
    // made.
    flush();
    cursor_.insertBlock();
  }

  // Tests in order: a skipped destination, the font table, a font number, and then the look.
  // Within the font table the remaining words are ignored, so they cannot change the state of the
  // text.
  void word_(const std::string& w, bool hasParam, long p) {
    static const char* const kSkipped[] = {"colortbl", "stylesheet", "info", "pict", "header", "footer",
                                           "headerl", "headerr", "footerl", "footerr", "footnote", "object",
                                           "listtable", "listoverridetable", "rsidtbl", "xmlnstbl", "generator",
                                           "themedata", "latentstyles", "datastore", "fldinst", "bkmkstart",
                                           "bkmkend", "revtbl", "filetbl", "nonshppict", "shppict"};
    for (const char* s : kSkipped)
      if (w == s) {
        st_.skip = true;
        return;
      }
    if (w == "fonttbl") {
      st_.fontTable = true;
      return;
    }
    if (w == "f") {
      // In the font table the number names the entry being defined; elsewhere it selects a font.
      if (st_.fontTable) fontIndex_ = static_cast<int>(p);
      else
        st_.font = static_cast<int>(p);
      return;
    }
    if (st_.fontTable) return;
    // A bare \b turns bold on, as does \b1; \b0 turns it off.
    const bool on = !hasParam || p != 0;
    if (w == "par") paragraph();
    else if (w == "line") paragraph();
    else if (w == "tab") text('\t');
    else if (w == "fs") st_.halfPoints = hasParam && p > 0 ? static_cast<int>(p) : 24;
    else if (w == "b") st_.bold = on;
    else if (w == "i") st_.italic = on;
    else if (w == "ul") st_.underline = on;
    else if (w == "ulnone") st_.underline = false;
    else if (w == "strike") st_.strike = on;
    else if (w == "plain") {
      st_.font = 0;
      st_.halfPoints = 24;
      st_.bold = st_.italic = st_.underline = st_.strike = false;
    } else if (w == "uc") st_.uc = static_cast<int>(p);
    else if (w == "u") {
      if (st_.skip) return;
      // The character goes straight into the document, so the bytes waiting before it must be
      // drawn first.
      flush();
      // RTF writes the code as a signed 16-bit number: -3913 means 61623, while 8212 stays as it
      // is.
      const char16_t ch = static_cast<char16_t>(p < 0 ? p + 65536 : p);
      QTextCharFormat f = cursor_.charFormat();
      cursor_.insertText(QString(QChar(ch)), f);
      pendingSkip_ = st_.uc;
    } else if (w == "emdash") text(0x97);
    else if (w == "endash") text(0x96);
    else if (w == "lquote") text(0x91);
    else if (w == "rquote") text(0x92);
    else if (w == "ldblquote") text(0x93);
    else if (w == "rdblquote") text(0x94);
    else if (w == "bullet") text(0x95);
  }

  QTextCursor cursor_;
  // Only a reference: the caller's string must outlive the importer, as bytes does in loadFile.
  const std::string& rtf_;
  State st_;
  State runState_;
  std::vector<State> stack_;
  std::map<int, std::string> fonts_;
  int fontIndex_ = 0;
  std::string fontName_;
  std::string runBytes_;
  int pendingSkip_ = 0;
};

// Walks the fragments of the selection (or the character before the caret when nothing is selected).
template <class F>
void eachSelectedFormat(const QTextEdit* pane, F f) {
  const QTextCursor c = pane->textCursor();
  if (!c.hasSelection()) {
    f(c.charFormat());
    return;
  }
  // Blocks without text have no fragments, so a selection of empty paragraphs alone does not call
  // f at all.
  const int from = c.selectionStart(), to = c.selectionEnd();
  for (QTextBlock b = pane->document()->findBlock(from); b.isValid() && b.position() <= to; b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      // Both ends are half open: for a selection from 5 to 8, a fragment covering 0 to 5 is left
      // out, and so is one starting at 8.
      if (frag.position() + frag.length() <= from || frag.position() >= to) continue;
      f(frag.charFormat());
    }
  }
}

// Prefers the face asked for, so the font box shows the legacy name and not the family that draws
// it.
QString faceOf(const QTextCharFormat& f) {
  const QVariant v = f.property(kFaceProperty);
  if (v.isValid()) return v.toString();
  const QStringList fam = f.fontFamilies().toStringList();
  return fam.isEmpty() ? f.font().family() : fam.first();
}

// One opener for the whole process, empty until setDocumentOpener fills it.
DocumentOpener& opener() {
  static DocumentOpener o;
  return o;
}

}  // namespace

namespace {

void renderPlain(QTextEdit* pane, const std::string& bytes) {
  pane->clear();
  QTextCursor c(pane->document());
  const QFont font = pane->font();
  std::string line;
  bool first = true;
  // Runs one step past the last byte, so a last line without a line end is drawn too. "a\r\nb"
  // gives the blocks a and b.
  for (size_t i = 0; i <= bytes.size(); ++i) {
    if (i == bytes.size() || bytes[i] == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!first) c.insertBlock();
      insertBytes(c, line, faceFormat(font.family(), font.pointSizeF(), font.bold(), font.italic(), font.underline(),
                                      false));
      line.clear();
      first = false;
    } else {
      line += bytes[i];
    }
  }
}

}  // namespace

void RichPane::loadFile(QTextEdit* pane, const std::string& file) {
  pane->clear();
  // An invalid value removes the property. If it stayed after a plain file, setSelectionFont would
  // redraw the old bytes over a newly loaded RTF file.
  pane->setProperty("karveloPlainBytes", QVariant());
  if (file.empty()) return;
  const std::string bytes = readAll(file);
  // The content decides, not the file's extension, and the mark must be the very first bytes.
  if (bytes.rfind("{\\rtf", 0) == 0) {
    RtfImporter(pane, bytes).run();
  } else {
    // A plain text file has one face, the pane's: its bytes are kept so that another face draws them anew.
    pane->setProperty("karveloPlainBytes", QByteArray(bytes.data(), static_cast<int>(bytes.size())));
    renderPlain(pane, bytes);
  }
  // The fresh cursor puts the caret at the top of the text.
  QTextCursor start(pane->document());
  start.movePosition(QTextCursor::Start);
  pane->setTextCursor(start);
}

QString RichPane::selectionFace(const QTextEdit* pane) {
  QString face;
  bool mixed = false, first = true;
  eachSelectedFormat(pane, [&](const QTextCharFormat& f) {
    const QString fa = faceOf(f);
    if (first) face = fa;
    else if (fa != face) mixed = true;
    first = false;
  });
  // An empty name means that the selection holds more than one face.
  return mixed ? QString() : face;
}

int RichPane::selectionSize(const QTextEdit* pane) {
  double size = 0;
  bool mixed = false, first = true;
  eachSelectedFormat(pane, [&](const QTextCharFormat& f) {
    // Text without a size of its own is drawn in the pane's, so that one counts.
    const double s = f.fontPointSize() > 0 ? f.fontPointSize() : pane->font().pointSizeF();
    if (first) size = s;
    else if (s != size) mixed = true;
    first = false;
  });
  // 0 means several sizes; otherwise the size is rounded, so 10.5 gives 11.
  return mixed ? 0 : static_cast<int>(size + 0.5);
}

// True only when no part of the selection lacks the style, so a half bold selection leaves the box
// unchecked.
bool RichPane::selectionHas(const QTextEdit* pane, int style) {
  bool all = true;
  eachSelectedFormat(pane, [&](const QTextCharFormat& f) {
    const bool has = style == 0 ? f.fontWeight() >= QFont::Bold : style == 1 ? f.fontItalic() : f.fontUnderline();
    all = all && has;
  });
  return all;
}

void RichPane::showSelectionStyles(const QTextEdit* pane, QCheckBox* bold, QCheckBox* italic, QCheckBox* underline) {
  // setChecked emits toggled; the blockers keep a mere display from looking like a change to
  // listeners.
  const QSignalBlocker a(bold), b(italic), c(underline);
  bold->setChecked(selectionHas(pane, 0));
  italic->setChecked(selectionHas(pane, 1));
  underline->setChecked(selectionHas(pane, 2));
}

void RichPane::showSelectionFont(const QTextEdit* pane, QComboBox* face, QComboBox* size) {
  const QString name = selectionFace(pane);
  if (name.isEmpty()) {
    face->setCurrentText("");
    size->setCurrentText("");
    return;
  }
  face->setCurrentText(name);
  const int points = selectionSize(pane);
  // One face in several sizes sets the face and leaves the size box as it was.
  if (points > 0) size->setCurrentText(QString::number(points));
}

void RichPane::setSelectionStyle(QTextEdit* pane, int style, bool on) {
  // Holds a single property, so merging it leaves the face, size and other styles of the text
  // alone.
  QTextCharFormat f;
  if (style == 0) f.setFontWeight(on ? QFont::Bold : QFont::Normal);
  else if (style == 1) f.setFontItalic(on);
  else f.setFontUnderline(on);
  QTextCursor c = pane->textCursor();
  c.mergeCharFormat(f);
  pane->mergeCurrentCharFormat(f);
}

void RichPane::setSelectionFont(QTextEdit* pane, const QString& face, const QString& size) {
  bool ok = false;
  const double points = size.toDouble(&ok);
  const QVariant plain = pane->property("karveloPlainBytes");
  // A plain file has one font for all its text, so the selection plays no part here: the pane's
  // font is changed and the file drawn again from its bytes.
  if (plain.isValid()) {
    QFont font = pane->font();
    if (!face.isEmpty()) font.setFamily(face);
    if (ok && points > 0) font.setPointSizeF(points);
    pane->setFont(font);
    const QByteArray b = plain.toByteArray();
    renderPlain(pane, std::string(b.constData(), b.size()));
    return;
  }
  QTextCharFormat f;
  if (!face.isEmpty()) {
    QFont shown;
    // Converts nothing; the empty text is passed only to learn which font would draw this face.
    LegacyText::display({}, QFont(face), &shown);
    f.setFontFamilies({shown.family()});
    f.setProperty(kFaceProperty, face);
  }
  if (ok && points > 0) f.setFontPointSize(points);
  QTextCursor c = pane->textCursor();
  c.mergeCharFormat(f);
  pane->mergeCurrentCharFormat(f);
}

void TableGrid::clear(QTableWidget* grid) {
  // This removes the items and headings but not the rows and columns, hence the two counts below.
  grid->clear();
  grid->setRowCount(0);
  grid->setColumnCount(0);
}

void TableGrid::load(QTableWidget* grid, const std::string& connect, const std::string& database,
                     const std::string& table) {
  clear(grid);
  // For the three kinds named below, the file is looked for before opening, so a missing one gives
  // 3025, which Viewer::view turns into msg082. The grid is already empty by then.
  const tables::Connect kind = tables::Connect::parse(connect);
  if ((kind.kind == tables::Connect::Access || kind.kind == tables::Connect::Workbook ||
       kind.kind == tables::Connect::HtmlImport) &&
      !std::filesystem::exists(database))
    throw ViewError(3025, "Could not find file " + database);
  tables::Database db = tables::Workspace::OpenDatabase(database, false, true, connect);
  tables::Recordset rs = db.OpenRecordset(table);
  const int n = rs.FieldCount();
  grid->setColumnCount(n);
  QStringList heads;
  for (int i = 0; i < n; ++i) heads << QString::fromStdString(cp1252::toUtf8(rs.FieldInfo(i).Name));
  grid->setHorizontalHeaderLabels(heads);
  const QFont font = grid->font();
  int row = 0;
  for (; !rs.Eof(); rs.MoveNext(), ++row) {
    // The number of records is not known beforehand, so the grid grows by a row for each one.
    grid->setRowCount(row + 1);
    for (int i = 0; i < n; ++i) {
      const std::string bytes = rs.FieldValue(i).text();
      auto* item = new QTableWidgetItem(LegacyText::display(bytes, font));
      // The raw bytes stay with the cell: setFace converts them anew and cellBytes returns them.
      item->setData(Qt::UserRole, QByteArray(bytes.data(), static_cast<int>(bytes.size())));
      item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      grid->setItem(row, i, item);
    }
  }
  db.Close();
  // The grid's font may be the drawing one, so the face asked for comes from karveloFace when it
  // is set.
  setFace(grid, grid->property("karveloFace").isValid() ? grid->property("karveloFace").toString() : font.family());
}

// Starts from the grid's present font, so a size chosen earlier through setSize is kept when the
// face changes.
void TableGrid::setFace(QTableWidget* grid, const QString& face) {
  QFont font = grid->font();
  font.setFamily(face);
  QFont shown;
  LegacyText::display({}, font, &shown);
  grid->setProperty("karveloFace", face);
  grid->setFont(shown);
  for (int r = 0; r < grid->rowCount(); ++r)
    for (int c = 0; c < grid->columnCount(); ++c)
      if (auto* item = grid->item(r, c)) {
        const QByteArray b = item->data(Qt::UserRole).toByteArray();
        item->setText(LegacyText::display(std::string_view(b.constData(), b.size()), font));
        item->setFont(shown);
      }
  grid->resizeColumnsToContents();
  grid->resizeRowsToContents();
}

void TableGrid::setSize(QTableWidget* grid, int size) {
  // Turned down here because QFont ignores such a size and the grid would stay unchanged without
  // any error.
  if (size <= 0) throw ViewError(380, "Invalid property value");
  QFont f = grid->font();
  f.setPointSize(size);
  grid->setFont(f);
  for (int r = 0; r < grid->rowCount(); ++r)
    for (int c = 0; c < grid->columnCount(); ++c)
      if (auto* item = grid->item(r, c)) {
        // setFace gave the cells fonts of their own, so changing the grid's font alone would not
        // reach them.
        QFont g = item->font();
        g.setPointSize(size);
        item->setFont(g);
      }
  grid->resizeRowsToContents();
}

// Gives the bytes as stored, not the text drawn. A position without an item gives an empty string.
std::string TableGrid::cellBytes(const QTableWidget* grid, int row, int column) {
  const QTableWidgetItem* item = grid->item(row, column);
  if (!item) return {};
  const QByteArray b = item->data(Qt::UserRole).toByteArray();
  return std::string(b.constData(), b.size());
}

// An installed opener replaces the desktop altogether, and its result is passed on. Otherwise 31
// means that xdg-open was not found or did not start, and 42 that it started, which does not yet
// say that the document opened.
int32_t openDocument(const std::string& file) {
  if (opener()) return opener()(file);
  const QString program = QStandardPaths::findExecutable("xdg-open");
  if (program.isEmpty()) return 31;
  // An argument list: the file name reaches xdg-open as one argument, whatever characters it holds.
  return QProcess::startDetached(program, {QFile::decodeName(QByteArray::fromStdString(file))}) ? 42 : 31;
}

// An empty opener brings xdg-open back.
void setDocumentOpener(DocumentOpener o) { opener() = std::move(o); }

QStringList screenFaces() {
  QStringList out;
  for (const QString& f : QFontDatabase::families())
    if (!f.isEmpty()) out << f;
  return out;
}

QStringList sizeItems() { return {"10", "12", "14", "18", "20", "24", "28", "40", "48", "72"}; }

}  // namespace karvelo::viewers
