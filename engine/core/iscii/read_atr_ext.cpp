// The two code-extension codes of IS 13194:1991, read out of ISCII text before its letters are converted.
//
//   ATR (239; 224 in PC-ISCII) and one attribute byte:
//     48-63  display attributes (bold, italic, underline, expanded, highlight, outline, shadow, top and bottom
//            halves, double height ...): presentation only, no text; dropped.
//     64     DEF, back to the default script, which for this engine is Devanagari; dropped.
//     66     DEV, the Devanagari script: the letters that follow are what they always are here; dropped. ICU's
//            ISCII converter writes 239 66 at the start of every text and of every line.
//     65     RMN (Roman) and 67-75 (Bengali, Tamil, Telugu, Assamese, Oriya, Kannada, Malayalam, Gujarati,
//            Gurmukhi): the same ISCII letter codes stand for another script from here on. The engine only
//            writes Devanagari, and converting them as Devanagari would put a Bengali or Gujarati text into a
//            Devanagari font as if it had been written so; the conversion fails and names the script.
//     any other byte (and an ATR at the end of the text): no attribute of the standard; the conversion fails.
//   EXT (240 in both forms) and one byte: a character outside the basic set (the Vedic accents, the abbreviation
//   sign ...). Neither hub has a glyph for any of them, and dropping one would lose a character of the text, so
//   the conversion fails and names the code.
//
// Read as letters, an ATR code would become the conjunct that 239 stands for in the sl30 spelling table (ष्ट) and
// its attribute byte an English run ("(((B)))").

#include "iscii.h"

#include <cstring>
#include <string>

#include "conversion_failure.h"
#include "iscii_files.h"

namespace glyphrecoder {
namespace {

using namespace iscii;

constexpr unsigned char kExt = 240;
constexpr unsigned char kIsciiAtr = 239;
constexpr unsigned char kPcIsciiAtr = 224;  // PC-ISCII moves ATR with the letters; EXT stays at 240

constexpr unsigned char kDefaultScript = 64;
constexpr unsigned char kDevanagari = 66;

// The scripts of the attribute bytes 65 (RMN) to 75.
constexpr const char* kScripts[] = {"Roman", "Devanagari", "Bengali",   "Tamil",    "Telugu",  "Assamese",
                                    "Oriya", "Kannada",    "Malayalam", "Gujarati", "Gurmukhi"};

std::string Codes(unsigned char a, unsigned char b) { return std::to_string(a) + " " + std::to_string(b); }

}  // namespace

int ReadAtrExt(std::string_view input, std::string& output, IsciiForm form) {
  const unsigned char atr = form == IsciiForm::kPcIscii ? kPcIsciiAtr : kIsciiAtr;
  const char* const name = form == IsciiForm::kPcIscii ? "PC-ISCII" : "ISCII";
  // Most texts hold neither code: they are copied as they stand.
  if (!std::memchr(input.data(), atr, input.size()) && !std::memchr(input.data(), kExt, input.size())) {
    output.assign(input);
    return static_cast<int>(output.size());
  }
  output.clear();
  output.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    const unsigned char b = At(input, i);
    if (b != atr && b != kExt) {
      Put(output, b);
      continue;
    }
    const std::string where = " at byte " + std::to_string(i + 1) + " of the " + name + " text";
    if (i + 1 == input.size()) {
      FailQuietly(std::string("The ") + name + " text ends in the middle of an " + (b == kExt ? "EXT" : "ATR") +
                  " code: the byte " + std::to_string(b) + where + " has no byte behind it.");
    }
    const unsigned char operand = At(input, i + 1);
    if (b == kExt) {
      FailQuietly("The " + std::string(name) + " text holds an extended character (EXT code " + Codes(b, operand) +
                  where + ", such as a Vedic accent or the abbreviation sign) that this conversion cannot write.");
    }
    const bool dropped = InRange(operand, 48, 63) || operand == kDefaultScript || operand == kDevanagari;
    if (!dropped) {
      if (InRange(operand, 65, 75)) {
        FailQuietly("The " + std::string(name) + " text selects the " + kScripts[operand - 65] +
                    " script (ATR code " + Codes(b, operand) + where +
                    "); only Devanagari text can be converted.");
      }
      FailQuietly("The " + std::string(name) + " text holds an ATR code with an attribute that IS 13194 does not "
                  "define (" + Codes(b, operand) + where + ").");
    }
    ++i;  // the attribute byte goes with its ATR
  }
  return static_cast<int>(output.size());
}

}  // namespace glyphrecoder
