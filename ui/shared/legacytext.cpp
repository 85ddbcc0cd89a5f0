#include "legacytext.h"

#include <QFontDatabase>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

#include "cp1252.h"
#include "db.h"
#include "files.h"
#include "iscii.h"
#include "registry.h"
#include "textcodec.h"

namespace karvelo::ui {

QString isciiToUnicode(std::string_view iscii) {
  const std::u16string text = iscii::toUtf16(iscii);
  return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

std::string unicodeToIscii(const QString& text) {
  return iscii::fromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())));
}

namespace {

namespace fs = std::filesystem;

// The install folder of the moment, read afresh at each use: a change of AppPath takes effect at once.
fs::path appFolder() { return installFolder(reinterpret_cast<const void*>(&devanagariFamily)); }

}  // namespace

TextCodeConverter& toolkitConverter() {
  // Never freed, so no converter is ever unloaded (see the header); a folder used again finds its converter.
  static std::mutex mutex;
  static auto* converters = new std::map<fs::path, std::unique_ptr<TextCodeConverter>>;
  const fs::path folder = appFolder();
  std::lock_guard lock(mutex);
  std::unique_ptr<TextCodeConverter>& converter = (*converters)[folder];
  if (!converter) {
    converter = std::make_unique<TextCodeConverter>(findNoCase(folder, "libGlyphRecoder.so"),
                                                    findNoCase(folder, "ConvDll"));
  }
  return *converter;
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

// The face list as read from one font database: which file, and its time of writing then.
struct FaceList {
  fs::path database;
  fs::file_time_type written;
  std::map<QString, int32_t> codes;
};

std::mutex faceMutex;
std::unique_ptr<FaceList> faceList;  // guarded by faceMutex

// The face list of the install folder's font database, read again when either has changed since.
const std::map<QString, int32_t>& faces() {
  const fs::path database = appFolder() / "Main.dll";
  std::error_code ec;
  const fs::file_time_type written = fs::last_write_time(database, ec);
  if (faceList && faceList->database == database && faceList->written == written) return faceList->codes;
  faceList = std::make_unique<FaceList>(FaceList{database, written, {}});
  try {
    auto db = db::Database::open(database, {.readOnly = true});
    auto rs = db.openQuery(
        "SELECT FontList.Font_Name, FontCode.Font_Code_Id FROM FontList JOIN FontCode "
        "ON FontList.Font_Code = FontCode.Font_Code");
    while (!rs.Eof()) {
      auto code = rs.Field(1).integer();
      QString name = QString::fromStdString(cp1252::toUtf8(rs.Field(0).text())).toLower();
      if (code) faceList->codes.emplace(name, static_cast<int32_t>(*code));
      rs.MoveNext();
    }
  } catch (const std::exception&) {
    // Without the font list every face is shown as it stands.
  }
  return faceList->codes;
}

TextCodeConverter& converter() { return toolkitConverter(); }

QString widen(std::string_view bytes) {
  std::u16string w = cp1252::widen(bytes);
  return QString::fromUtf16(w.data(), qsizetype(w.size()));
}

}  // namespace

void LegacyText::reset() {
  std::lock_guard lock(faceMutex);
  faceList.reset();
}

int32_t LegacyText::faceCode(const QString& face) {
  std::lock_guard lock(faceMutex);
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
  // A widget holds its text composed (NFC), as an input method types it: क़, which ISCII reads as U+0958, is
  // held as क + U+093C, the same text, so what is shown compares equal to what was typed.
  return isciiToUnicode(withoutEnglishMarks(iscii)).normalized(QString::NormalizationForm_C);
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
