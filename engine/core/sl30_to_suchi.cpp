// Sl30ToSuchi: sl30 text in InputText to composed suchi text in OutputBuffer, by the table of the pair
// ("sl30", "suchi"), whose row b holds the suchi text of sl30 byte b. English runs are copied as they stand.
#include "byte_set.h"
#include "font_converter.h"

namespace glyphrecoder {
namespace {

// The letters after which the anusvara of a pre-base i with anusvara (113) is set.
constexpr ByteSet kMarkCarriers =
    ByteSet::Range(72, 108) | ByteSet::Range(131, 143) | ByteSet{152, 155, 156, 184, 185, 186, 188, 190, 195} |
    ByteSet::Range(197, 201) | ByteSet{204} | ByteSet::Range(208, 219) | ByteSet{222, 224, 225, 239, 240} |
    ByteSet::Range(242, 248) | ByteSet{252, 253};
constexpr std::string_view kCheck = "Error@S_2_Suc";

}  // namespace

void Sl30ToSuchi(FontConverter& fc) {
  ByteText& out = fc.OutputBuffer;
  out.clear();
  bool markNextLetter = false;
  size_t i = 0;
  while (i < fc.InputText.size()) {
    const uint8_t c = fc.InputAt(i);
    if (c <= 32) {  // 1
      fc.CheckOverflow(kCheck);
      out.push_back(c);
    } else if (IsEngMarkOpen(fc.InputText, i)) {  // 2
      i = fc.CopyEngMarkRun(i);
      continue;
    } else if (c == 36 || c == 62) {  // 3: the sl30 trail marks have no suchi glyph
    } else {  // 4
      if (c == 113) markNextLetter = true;
      fc.CheckOverflow(kCheck);
      fc.ForwardLookup(c);
      if (markNextLetter && kMarkCarriers.contains(c)) {
        out.push_back(139);
        markNextLetter = false;
      }
    }
    i += 1;
  }
  ComposeSuchiConjuncts(fc);
}

}  // namespace glyphrecoder
