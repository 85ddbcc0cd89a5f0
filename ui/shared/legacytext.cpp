#include "legacytext.h"

#include <QFontDatabase>

#include <array>
#include <map>
#include <mutex>

#include "cp1252.h"
#include "db.h"
#include "registry.h"
#include "textcodec.h"

namespace karvelo::ui {
namespace {

constexpr unsigned char kHalant = 0xE8, kNukta = 0xE9, kDanda = 0xEA, kInv = 0xD9;
constexpr char16_t kVirama = 0x094D, kZwnj = 0x200C, kZwj = 0x200D;

// The single bytes of IS 13194:1991 (Devanagari) from 0xA1; 0 marks a byte the standard leaves undefined.
constexpr std::array<char16_t, 0x5A> kUpper = {
    /* A1 */ 0x0901, 0x0902, 0x0903, 0x0905, 0x0906, 0x0907, 0x0908, 0x0909, 0x090A, 0x090B, 0x090E, 0x090F,
    /* AD */ 0x0910, 0x090D, 0x0912, 0x0913, 0x0914, 0x0911,
    /* B3 */ 0x0915, 0x0916, 0x0917, 0x0918, 0x0919, 0x091A, 0x091B, 0x091C, 0x091D, 0x091E,
    /* BD */ 0x091F, 0x0920, 0x0921, 0x0922, 0x0923, 0x0924, 0x0925, 0x0926, 0x0927, 0x0928, 0x0929,
    /* C8 */ 0x092A, 0x092B, 0x092C, 0x092D, 0x092E, 0x092F, 0x095F, 0x0930, 0x0931, 0x0932, 0x0933, 0x0934,
    /* D4 */ 0x0935, 0x0936, 0x0937, 0x0938, 0x0939, kZwj,
    /* DA */ 0x093E, 0x093F, 0x0940, 0x0941, 0x0942, 0x0943, 0x0946, 0x0947, 0x0948, 0x0945, 0x094A, 0x094B,
    /* E6 */ 0x094C, 0x0949, kVirama, 0x093C, 0x0964, 0, 0, 0, 0, 0, 0,
    /* F1 */ 0x0966, 0x0967, 0x0968, 0x0969, 0x096A, 0x096B, 0x096C, 0x096D, 0x096E, 0x096F};

// A byte followed by the nukta that stands for a letter of its own (the engine spells ॲ as ऍ + nukta).
constexpr std::pair<unsigned char, char16_t> kNuktaForms[] = {
    {0xA1, 0x0950}, {0xA6, 0x090C}, {0xA7, 0x0961}, {0xAA, 0x0960}, {0xDB, 0x0962}, {0xDC, 0x0963},
    {0xDF, 0x0944}, {0xEA, 0x093D}, {0xAE, 0x0972}};

char16_t upper(unsigned char b) { return b >= 0xA1 && b <= 0xFA ? kUpper[b - 0xA1] : 0; }

}  // namespace

QString isciiToUnicode(std::string_view iscii) {
  QString out;
  for (size_t i = 0; i < iscii.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(iscii[i]);
    const unsigned char next = i + 1 < iscii.size() ? static_cast<unsigned char>(iscii[i + 1]) : 0;
    if (b < 0x80) {
      out += QChar(b);
      continue;
    }
    if (b == kHalant && next == kHalant) {  // explicit halant: the full letter with a visible virama
      out += QChar(kVirama);
      out += QChar(kZwnj);
      ++i;
      continue;
    }
    if (b == kHalant && next == kNukta) {  // soft halant: the half form
      out += QChar(kVirama);
      out += QChar(kZwj);
      ++i;
      continue;
    }
    if (b == kDanda && next == kDanda) {
      out += QChar(0x0965);
      ++i;
      continue;
    }
    if (next == kNukta) {
      bool done = false;
      for (auto [base, letter] : kNuktaForms) {
        if (base == b) {
          out += QChar(letter);
          ++i;
          done = true;
          break;
        }
      }
      if (done) continue;
    }
    if (b == kInv) {
      out += QChar(kZwj);
      continue;
    }
    if (char16_t u = upper(b)) out += QChar(u);
  }
  return out;
}

std::string unicodeToIscii(const QString& text) {
  static const std::map<char16_t, std::string> back = [] {
    std::map<char16_t, std::string> m;
    for (unsigned b = 0xA1; b <= 0xFA; ++b)
      if (char16_t u = upper(static_cast<unsigned char>(b)); u && u != kZwj) m.emplace(u, std::string(1, char(b)));
    for (auto [base, letter] : kNuktaForms) m[letter] = std::string{char(base), char(kNukta)};
    for (auto [letter, base] : {std::pair<char16_t, unsigned char>{0x0958, 0xB3}, {0x0959, 0xB4}, {0x095A, 0xB5},
                                {0x095B, 0xBA}, {0x095C, 0xBF}, {0x095D, 0xC0}, {0x095E, 0xC9}})
      m[letter] = std::string{char(base), char(kNukta)};
    m[0x0965] = "\xEA\xEA";
    return m;
  }();
  std::string out;
  const QString s = text.normalized(QString::NormalizationForm_C);
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    if (c < 0x80) {
      out += char(c);
    } else if (c == kZwnj || c == kZwj) {
      if (!out.empty() && static_cast<unsigned char>(out.back()) == kHalant)
        out += char(c == kZwnj ? kHalant : kNukta);
      else if (c == kZwj)
        out += char(kInv);
    } else if (auto it = back.find(c); it != back.end()) {
      out += it->second;
    }
  }
  return out;
}

TextCodeConverter& toolkitConverter() {
  static TextCodeConverter* c = new TextCodeConverter;  // never unloaded, see the header
  return *c;
}

QString devanagariFamily() {
  static const QString family = [] {
    for (const char* f : {"Noto Sans Devanagari", "Lohit Devanagari", "Lohit Marathi", "Lohit Hindi"})
      if (QFontDatabase::hasFamily(f)) return QString(f);
    return QString("Lohit Devanagari");
  }();
  return family;
}

namespace {

std::mutex faceMutex;
std::map<QString, int32_t>* faceCodes = nullptr;

const std::map<QString, int32_t>& faces() {
  std::lock_guard lock(faceMutex);
  if (!faceCodes) {
    faceCodes = new std::map<QString, int32_t>;
    try {
      auto db = db::Database::open(installFolder(reinterpret_cast<const void*>(&devanagariFamily)) / "Main.dll",
                                   {.readOnly = true});
      auto rs = db.openQuery(
          "SELECT FontList.Font_Name, FontCode.Font_Code_Id FROM FontList JOIN FontCode "
          "ON FontList.Font_Code = FontCode.Font_Code");
      while (!rs.Eof()) {
        auto code = rs.Field(1).integer();
        QString name = QString::fromStdString(cp1252::toUtf8(rs.Field(0).text())).toLower();
        if (code) faceCodes->emplace(name, static_cast<int32_t>(*code));
        rs.MoveNext();
      }
    } catch (const std::exception&) {
      // Without the font list every face is shown as it stands.
    }
  }
  return *faceCodes;
}

TextCodeConverter& converter() { return toolkitConverter(); }

QString widen(std::string_view bytes) {
  std::u16string w = cp1252::widen(bytes);
  return QString::fromUtf16(w.data(), qsizetype(w.size()));
}

}  // namespace

void LegacyText::reset() {
  std::lock_guard lock(faceMutex);
  delete faceCodes;
  faceCodes = nullptr;
}

int32_t LegacyText::faceCode(const QString& face) {
  const auto& f = faces();
  auto it = f.find(face.toLower());
  return it == f.end() ? 0 : it->second;
}

bool LegacyText::installed(const QString& face) { return QFontDatabase::hasFamily(face); }

namespace {
bool devanagariCode(int32_t code) { return code != 0 && code != kCodeEnglish && code != 1040109; }

// The engine carries a run of English letters through between "(((" and ")))"; on screen the run shows
// without its marks (an opening mark without a closing one is dropped too).
std::string withoutEnglishMarks(std::string_view text) {
  std::string out;
  bool open = false;
  for (size_t i = 0; i < text.size();) {
    if (!open && text.substr(i, 3) == "(((") {
      open = true;
      i += 3;
    } else if (open && text.substr(i, 3) == ")))") {
      open = false;
      i += 3;
    } else {
      out += text[i++];
    }
  }
  return out;
}
}  // namespace

QString LegacyText::display(std::string_view bytes, const QFont& font, QFont* shownFont) {
  const int32_t code = faceCode(font.family());
  if (shownFont) *shownFont = font;
  if (!devanagariCode(code) || installed(font.family())) return widen(bytes);
  std::string iscii;
  try {
    iscii = code == kCodeIscii ? std::string(bytes) : converter().ConvertText(bytes, code, kCodeIscii);
  } catch (const ConversionError&) {
    return widen(bytes);
  }
  if (shownFont) shownFont->setFamily(devanagariFamily());
  return isciiToUnicode(withoutEnglishMarks(iscii));
}

std::string LegacyText::typed(const QString& text, const QFont& font) {
  const int32_t code = faceCode(font.family());
  if (!devanagariCode(code) || installed(font.family())) return cp1252::narrow(std::u16string_view(
      reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())));
  const std::string iscii = unicodeToIscii(text);
  if (code == kCodeIscii) return iscii;
  try {
    return converter().ConvertText(iscii, kCodeIscii, code);
  } catch (const ConversionError&) {
    return {};
  }
}

}  // namespace karvelo::ui
