// Text in a legacy Devanagari face on a Linux screen.
//
// A widget whose font is a legacy 8-bit face keeps its text as the bytes of that face's layout. When the face is
// installed the bytes are shown in it as they stand (each byte through Windows-1252). When it is not, as on a
// stock machine, the bytes are shown as Unicode Devanagari: the engine converts them from the face's font code
// (FontList of Main.dll) to ISCII, and ISCII goes to Unicode by the standard's own table, drawn in a Devanagari
// font from Debian (Noto, else Lohit). Typed text goes the other way. A face that is not in the font list, and
// an English face, are shown as Windows-1252 text in the face itself (or Qt's substitute).
#pragma once

#include <QFont>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

#include "textcodec.h"

namespace karvelo::ui {

// ISCII (IS 13194:1991, Devanagari) and Unicode, for Qt's strings: the standard mapping of platform/iscii.
QString isciiToUnicode(std::string_view iscii);
std::string unicodeToIscii(const QString& text);

// The toolkit's TextCodeConverter over the engine of the install folder as it is now (AppPath, read at each
// call): one converter per install folder, loaded at the folder's first use and kept for the life of the
// process (the engine keeps per-thread state that must not outlive its library).
TextCodeConverter& toolkitConverter();

// The Unicode Devanagari family used in place of a legacy face that is not installed.
QString devanagariFamily();

class LegacyText {
 public:
  // The font code of a face (0 when the face is not in the font list of Main.dll in the install folder). The
  // list is read again when the install folder or its Main.dll changes.
  static int32_t faceCode(const QString& face);
  static bool installed(const QString& face);

  // How bytes in `face` are shown: the text and the font to draw it in (based on `font`, whose family is the
  // legacy face).
  static QString display(std::string_view bytes, const QFont& font, QFont* shownFont = nullptr);
  // Text typed into a widget in `face`, back to that face's bytes.
  static std::string typed(const QString& text, const QFont& font);

  // Forgets the face list, so that the next use reads it again.
  static void reset();
};

}  // namespace karvelo::ui
