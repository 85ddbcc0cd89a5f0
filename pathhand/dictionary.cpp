// The dictionary page of the settings dialog: an English word, its Devanagari spelling in the chosen font and
// the alternatives the transliteration library proposes; pairs stored in or deleted from the user's
// dictionary through libtransliterate.so.
#include <QFontDatabase>

#include <filesystem>
#include <fstream>
#include <optional>

#include "controls.h"
#include "convfront.h"
#include "db.h"
#include "files.h"
#include "legacytext.h"
#include "loader.h"
#include "pathhand.h"
#include "registry.h"
#include "runner.h"
#include "settings.h"

namespace karvelo::pathhand {
namespace fs = std::filesystem;
using namespace karvelo::ui;

namespace {

// Looks up the typed English word, shows its spelling in the chosen font with the proposed
// alternatives, and stores or deletes pairs in the user's dictionary. englishChange drives the
// lookup: it asks the transliterator, converts the answer from kIscii to the font's code, and has
// AddToCombo fill the list from comb.txt. The font choice travels through the ModaraDict registry
// values, which FillFontCombo and GetOutPutFont write and the conversions read. Storing runs the
// other way: the Devanagari text goes back to kIscii, the English word becomes a key, and
// storablePair must accept both before the library writes.
constexpr const char* kKarvelo = "Software\\Karvelo";
constexpr int32_t kIscii = 1000105;
constexpr int32_t kEnglish = 1100004;
// The lookup result that marks a word as already stored: it enables the delete control in
// englishChange and makes saveDictClick refuse with msg076.
constexpr int32_t kFromDictionary = 20;

std::string reg(const char* name) { return clsRegistry().ReadValue(kHkeyLocalMachine, kKarvelo, name); }
void put(const char* name, const std::string& v) { clsRegistry().WriteValue(kHkeyLocalMachine, kKarvelo, name, v); }
QString q(const std::string& s) { return QString::fromStdString(s); }
// Strips blanks but not tabs or line ends; a text of blanks alone gives "". For "  ab " the first
// non-blank is at 2 and the last at 3, so 3 - 2 + 1 = 2 characters are kept.
std::string trim(const std::string& t) {
  const auto b = t.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : t.substr(b, t.find_last_not_of(' ') - b + 1);
}
// Unreadable registry text must not throw into the form, so an empty, non-numeric or out-of-range
// value becomes 0. std::stoi stops at the first non-digit, so "12x" gives 12.
int32_t wholeNumber(const std::string& v) {
  try {
    return std::stoi(trim(v));
  } catch (...) {
    return 0;
  }
}

// ---- libtransliterate.so, loaded by file name ----------------------------------------------------------------

using Asc = int32_t (*)(const unsigned char*, unsigned char*, int32_t, const unsigned char*, int32_t,
                        const unsigned char*, const unsigned char*);
using Asc1 = int32_t (*)(const unsigned char*, unsigned char*, int32_t);
using Add = int32_t (*)(unsigned char*, const unsigned char*, int32_t, const unsigned char*);
using Del = int32_t (*)(unsigned char*, int32_t, const unsigned char*, int32_t, const unsigned char*);

const unsigned char* u(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.c_str()); }

// Loads the library on first use, not on construction, so a missing library shows up as a
// runtime_error from the first lookup, store or delete. Each override calls bind() before it
// touches an entry pointer, and a new one must do the same.
class LibraryTransliterator : public Transliterator {
 public:
  explicit LibraryTransliterator(std::string appPath) : appPath_(std::move(appPath)) {}
  int32_t get_isc_frm_asc(const std::string& word, std::string& out, const std::string& folder, int32_t flag,
                          const std::string& language) override {
    bind();
    // The sized entry says how much room a long reading needs; nothing is ever cut off.
    std::vector<unsigned char> buf(256);
    int32_t r = asc_(u(word), buf.data(), int32_t(buf.size()), u(folder), flag, u(""), u(language));
    // A negative result is the needed size with its sign turned: -600 makes the buffer 600 zero
    // bytes and the call is repeated once. If the repeat is negative too, the caller gets 0, so
    // sizes never leak out as results.
    if (r < 0) {
      buf.assign(size_t(-r), 0);
      r = asc_(u(word), buf.data(), int32_t(buf.size()), u(folder), flag, u(""), u(language));
    }
    out.assign(reinterpret_cast<const char*>(buf.data()));
    return r < 0 ? 0 : r;
  }
  int32_t get_isc_frm_asc1(const std::string& word, std::string& out) override {
    bind();
    std::vector<unsigned char> buf(256);
    int32_t r = asc1_(u(word), buf.data(), int32_t(buf.size()));
    if (r < 0) {
      buf.assign(size_t(-r), 0);
      r = asc1_(u(word), buf.data(), int32_t(buf.size()));
    }
    out.assign(reinterpret_cast<const char*>(buf.data()));
    return r < 0 ? 0 : r;
  }
  int32_t add_to_dict(const std::string& english, const std::string& iscii, int32_t which,
                      const std::string& folder) override {
    bind();
    std::vector<unsigned char> word(english.begin(), english.end());
    // The entry takes a writable word, hence the copy; a vector built from begin() to end() lacks
    // the terminating zero, which is added by hand.
    word.push_back(0);
    return add_(word.data(), u(iscii), which, u(folder));
  }
  int32_t delete_from_dict(const std::string& english, const std::string& iscii, int32_t which,
                           const std::string& folder) override {
    bind();
    // Room for the library to write the address-expanded word back.
    std::vector<unsigned char> word(english.begin(), english.end());
    // The zero fill both terminates the word and leaves 256 bytes beyond its length; the full size
    // is passed so that the library knows its limit.
    word.resize(english.size() + 256, 0);
    return del_(word.data(), int32_t(word.size()), u(iscii), which, u(folder));
  }

 private:
  void bind() {
    // A filled handle_ means that all four entries were found, so later calls return at once.
    if (handle_) return;
    const fs::path file = findNoCase(appPath_, "libtransliterate.so");
    handle_ = Library(file);
    if (!handle_) throw std::runtime_error("The transliteration library " + file.string() + " cannot be loaded");
    asc_ = handle_.symbol<Asc>("get_isc_frm_asc_n");
    asc1_ = handle_.symbol<Asc1>("get_isc_frm_asc1_n");
    add_ = handle_.symbol<Add>("add_to_dict");
    del_ = handle_.symbol<Del>("delete_from_dict_n");
    if (!asc_ || !asc1_ || !add_ || !del_) {
      // Dropping the handle keeps that meaning true: with it left set, the next bind() would
      // return early and a null entry could be called. The next call tries the load again instead.
      handle_.reset();
      throw std::runtime_error("The transliteration library " + file.string() + " lacks its dictionary entries");
    }
  }
  std::string appPath_;
  Library handle_;
  Asc asc_ = nullptr;
  Asc1 asc1_ = nullptr;
  Add add_ = nullptr;
  Del del_ = nullptr;
};

class FrontConverter : public CodeConverter {
 public:
  std::string ConvertCode(const std::string& text, int32_t in, int32_t out) override {
    return front_.ConvertCode(text, in, out);
  }
  std::string RemoveEngMark(const std::string& text) override { return front_.RemoveEngMark(text); }

 private:
  ClsNewModara front_;
};

// The font database of the data source "dsn_main"; an installation that registered no data source reads
// Main.dll of the install folder.
db::Database fontDatabase() {
  try {
    return db::Database::openDataSource("dsn_main", clsRegistry(), {}, {.readOnly = true});
  } catch (const db::DbError&) {
    return db::Database::open(findNoCase(moduleState().appPath, "Main.dll"), {.readOnly = true});
  }
}

// Returns the first field of each matching row as text, and an empty vector when nothing matches.
// The value is bound to the placeholder, so a quote in a font name cannot break the statement.
std::vector<std::string> column(db::Database& d, std::string_view sql, const std::string& value) {
  std::vector<std::string> rows;
  db::Recordset rs = d.openQuery(sql, {db::Value(value)});
  while (!rs.Eof()) {
    rows.push_back(rs.Field(0).text());
    rs.MoveNext();
  }
  return rows;
}

// No match gives nullopt rather than a number, which lets callers tell an unknown font code from a
// stored id; of several matches the first counts.
std::optional<std::string> fontCodeId(db::Database& d, const std::string& fontCode) {
  const auto ids = column(d, "SELECT Font_Code_Id FROM FontCode WHERE Font_Code = ? COLLATE NOCASE", fontCode);
  if (ids.empty()) return std::nullopt;
  return ids.front();
}

// The library pairs a phrase's words with the Devanagari words in order, splitting both at blanks and full
// stops. The same pairing here tells, before anything is written, whether every pair can be stored.
std::vector<std::pair<std::string, std::string>> pairsOf(const std::string& english, const std::string& iscii) {
  auto delimiter = [](char c) { return c == ' ' || c == '.'; };
  std::vector<std::pair<std::string, std::string>> pairs;
  std::string e, d;
  size_t ip = 0;
  bool collecting = false;
  for (char c : english) {
    if (!delimiter(c)) {
      e += c;
      continue;
    }
    while (ip < iscii.size() && !delimiter(iscii[ip])) d += iscii[ip++];
    if (ip < iscii.size()) {
      pairs.emplace_back(e, d);
      e.clear();
      d.clear();
      ++ip;
      collecting = false;
    } else {
      // e and d are deliberately not cleared here: the following English words are appended to e,
      // and the pair is emitted after the loop.
      collecting = true;
    }
  }
  if (collecting) pairs.emplace_back(e, d);
  else if (!english.empty() && !delimiter(english.back())) pairs.emplace_back(e, iscii.substr(ip));
  return pairs;
}

}  // namespace

std::unique_ptr<Transliterator> makeLibraryTransliterator(const std::string& appPath) {
  return std::make_unique<LibraryTransliterator>(appPath);
}
std::unique_ptr<CodeConverter> makeConvFront() { return std::make_unique<FrontConverter>(); }

// One bad pair refuses the whole phrase, as does a phrase without pairs. Neither half may be
// empty, the Devanagari half may hold no line break, and key bytes must lie in 0x21 to 0x8F: "a"
// (0x61) passes, a tab (0x09) fails.
bool frmSettings::storablePair(const std::string& english, const std::string& iscii) const {
  const auto pairs = pairsOf(english, iscii);
  if (pairs.empty()) return false;
  for (const auto& [e, d] : pairs) {
    if (e.empty() || d.empty() || d.find_first_of("\r\n") != std::string::npos) return false;
    // The unsigned type matters: as signed char, bytes 0x80 to 0x8F would be negative and fail the
    // lower bound.
    for (unsigned char c : e)
      if (c < 0x21 || c > 0x8F) return false;
  }
  return true;
}

// The user's own copy of the dictionary folder (the install folder is read-only), with its separator.
std::string frmSettings::dictionaryFolder() const {
  // The comparison is exact; any other value, an empty one included, selects the plain Data
  // folder.
  const bool hindi = reg("LanguageOption") == "Hindi";
  const fs::path folder = seededStateFolder(moduleState().appPath, hindi ? "Data/Hindi" : "Data");
  std::string f = folder.string();
  if (f.empty() || f.back() != '/') f += '/';
  return f;
}

// Offers the fonts that are both on the system and in FontList, spelled as the database spells
// them, then selects the first and stores it as the dictionary font.
void frmSettings::FillFontCombo() {
  db::Database d = fontDatabase();
  std::vector<std::string> families;
  if (settingsNeighbours().screenFonts) {
    families = settingsNeighbours().screenFonts();
  } else {
    for (const QString& f : QFontDatabase::families()) families.push_back(f.toStdString());
  }
  CmbFont->clear();
  for (const std::string& family : families) {
    const auto names = column(d, "SELECT Font_Name FROM FontList WHERE Font_Name = ? COLLATE NOCASE", family);
    if (!names.empty()) CmbFont->addItem(q(names.front()));
  }
  if (CmbFont->count() == 0) return;  // no installed font is known to the font database
  setListIndex(CmbFont, 0);
  const std::string name = CmbFont->currentText().toStdString();
  const auto codes = column(d, "SELECT Font_Code FROM FontList WHERE Font_Name = ? COLLATE NOCASE", name);
  if (codes.empty()) return;
  // The three values describe one font, so they are written together once the id is known;
  // otherwise the stored font stays as it was.
  if (const auto id = fontCodeId(d, codes.front())) {
    put("ModaraDictFCode", codes.front());
    put("ModaraDictFName", name);
    put("ModaraDictFCodeId", *id);
  }
}

// Returns the code id for a font name. A font with several codes is settled by a modal form that
// receives this form, and the answer is read back from the registry after it closes, so the code
// list must be filled before that.
int32_t frmSettings::GetOutPutFont(const std::string& FontName) {
  db::Database d = fontDatabase();
  fontCodesOfFont = column(d, "SELECT Font_Code FROM FontList WHERE Font_Name = ? COLLATE NOCASE", FontName);
  fontCodesRead = 0;
  if (fontCodesOfFont.size() > 1) {
    frmConformFont confirm(*this, this);
    confirm.activate();
    formRunner().runModal(confirm);
    return wholeNumber(reg("ModaraDictFCodeId"));
  }
  if (fontCodesOfFont.empty()) return 0;  // a font the database does not know keeps the stored font
  const std::optional<std::string> id = fontCodeId(d, fontCodesOfFont.front());
  put("ModaraDictFCode", fontCodesOfFont.front());
  put("ModaraDictFName", FontName);
  put("ModaraDictFCodeId", id.value_or("0"));
  return id ? wholeNumber(*id) : 0;
}

// Applies a new font without a new lookup: the English text is converted straight to the new code,
// and the alternatives are read again from the comb.txt of the last lookup.
void frmSettings::fontClick() {
  if (!OptChangeDict->isChecked()) return;
  const int32_t c = GetOutPutFont(CmbFont->currentText().toStdString());
  const QFont font(CmbFont->currentText(), txtNameDV->font().pointSize());
  txtNameDV->setFont(font);
  setText(txtNameDV, converter().ConvertCode(text(txtNameEN), kEnglish, c));
  if (!text(txtNameEN).empty()) AddToCombo(OptionList);
  OptionList->setFont(font);
}

void frmSettings::englishChange() {
  txtNameDV->setEnabled(true);
  if (trim(text(txtNameEN)).empty()) {
    txtNameDV->clear();
    OptionList->clear();
    txtNameDV->setEnabled(false);
    swfDelFromDict->setEnabled(false);
    return;
  }
  dictionaryFontCode = wholeNumber(reg("ModaraDictFCodeId"));
  const std::string folder = dictionaryFolder();
  std::error_code ec;
  // Must come before the lookup: a list left by an earlier word would otherwise be shown if this
  // lookup wrote none. With the error code, a missing file does not throw.
  fs::remove(findNoCase(folder, "comb.txt"), ec);
  std::string out;
  const int32_t r = transliterator().get_isc_frm_asc(text(txtNameEN), out, folder, 1, reg("LanguageOption"));
  std::string shown = trim(out);
  shown = converter().ConvertCode(shown, kIscii, dictionaryFontCode);
  shown = converter().RemoveEngMark(shown);
  // Set from the raw result before the font check, so the delete control follows the dictionary
  // even when no font is selected.
  swfDelFromDict->setEnabled(r == kFromDictionary);
  if (trim(CmbFont->currentText().toStdString()).empty()) {
    txtNameDV->clear();
    OptionList->clear();
    return;
  }
  const QFont font(CmbFont->currentText(), txtNameDV->font().pointSize());
  txtNameDV->setFont(font);
  setText(txtNameDV, shown);
  AddToCombo(OptionList);
  OptionList->setFont(font);
}

// Rebuilds the list from comb.txt, one alternative a line, converted with the font code now in the
// registry. A missing file leaves the list empty.
void frmSettings::AddToCombo(QListWidget* o) {
  o->clear();
  const fs::path file = findNoCase(dictionaryFolder(), "comb.txt");
  std::ifstream in(file, std::ios::binary);
  if (!in) return;
  std::string line;
  while (std::getline(in, line)) {
    // The stream is binary and getline drops just the line feed, so "ab" ended by CR LF arrives
    // with its CR, which would otherwise be converted as text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string item = converter().ConvertCode(line, kIscii, wholeNumber(reg("ModaraDictFCodeId"))).substr(0, 255);
    item = converter().RemoveEngMark(item).substr(0, 255);
    item = trim(item);
    item.erase(std::remove(item.begin(), item.end(), char(127)), item.end());
    // The second trim is needed because removing byte 127 can expose a blank: "x", blank, 127
    // becomes "x" and a blank.
    auto* entry = new QListWidgetItem(LegacyText::display(trim(item), o->font()), o);
    // The font's own bytes are kept beside the display form, since optionListClick puts these back
    // into the Devanagari field for later conversion.
    entry->setData(Qt::UserRole, QByteArray::fromStdString(trim(item)));
  }
}

void frmSettings::optionListClick() {
  QListWidgetItem* item = OptionList->currentItem();
  if (item) setText(txtNameDV, item->data(Qt::UserRole).toByteArray().toStdString());
}

void frmSettings::saveDictClick() {
  if (trim(text(txtNameEN)).empty() || trim(text(txtNameDV)).empty()) {
    askMessage("msg073", 0);
    return;
  }
  std::string out;
  // Looks the word up again just before storing, so a word already in the dictionary is refused
  // rather than added twice.
  const int32_t r =
      transliterator().get_isc_frm_asc(text(txtNameEN), out, dictionaryFolder(), 1, reg("LanguageOption"));
  if (r == kFromDictionary) {
    askMessage("msg076", 0);
    return;
  }
  AddToDatabase(text(txtNameEN), text(txtNameDV));
  // A fresh lookup brings the spelling, the alternatives and the delete control in line with the
  // dictionary as it now stands.
  englishChange();
}

// The devanagari argument is tested for emptiness, but the text converted is read from txtNameDV,
// so callers must pass that field's content.
void frmSettings::AddToDatabase(const std::string& english, const std::string& devanagari) {
  if (devanagari.empty()) {
    askMessage("msg073", 0);
    return;
  }
  const std::string iscii = converter().ConvertCode(text(txtNameDV), wholeNumber(reg("ModaraDictFCodeId")), kIscii);
  std::string key;
  transliterator().get_isc_frm_asc1(english, key);
  // The key is trimmed because pairsOf splits at blanks: a leading one could split off an empty
  // first word and get the phrase refused.
  key = trim(key);
  // The library stores what it can and drops the rest of a phrase pair by pair; a pair it cannot hold is
  // refused whole here, before any of it is written.
  if (!storablePair(key, iscii)) {
    askMessage("msg101", 0);
    return;
  }
  // The selector 1 is the one deleteDictMouseDown passes too; AddInMainDict stores with 0.
  transliterator().add_to_dict(key, iscii, 1, dictionaryFolder());
  askMessage("msg074", 0);
}

// Follows the steps of AddToDatabase, including the conversion from txtNameDV, but stores with
// selector 0 and reports mostly through plain messages. It makes no check for a word already
// stored.
void frmSettings::AddInMainDict(const std::string& english, const std::string& devanagari) {
  // An empty English word would be stored as a pair without a key, damaging the dictionary: it is refused
  // as an empty Devanagari word is.
  if (devanagari.empty() || trim(english).empty()) {
    plainMessage("Null String");
    return;
  }
  const std::string iscii = converter().ConvertCode(text(txtNameDV), wholeNumber(reg("ModaraDictFCodeId")), kIscii);
  std::string key;
  transliterator().get_isc_frm_asc1(english, key);
  key = trim(key);
  if (!storablePair(key, iscii)) {
    askMessage("msg101", 0);
    return;
  }
  transliterator().add_to_dict(key, iscii, 0, dictionaryFolder());
  plainMessage("Stored In Dictionary Successfully");
}

void frmSettings::deleteDictMouseDown() {
  if (trim(text(txtNameEN)).empty()) return;
  const std::string folder = dictionaryFolder();
  // The deletion must name the pair in the library's code, so the shown spelling is converted back
  // with dictionaryFontCode, the code englishChange remembered.
  const std::string iscii =
      converter().RemoveEngMark(converter().ConvertCode(trim(text(txtNameDV)), dictionaryFontCode, kIscii));
  // A result of 0 brings msg075 and a new lookup; any other leaves the fields as they are. Focus
  // returns to the English field either way.
  if (transliterator().delete_from_dict(text(txtNameEN), iscii, 1, folder) == 0) {
    askMessage("msg075", 0);
    englishChange();
  }
  txtNameEN->setFocus();
}

}  // namespace karvelo::pathhand
