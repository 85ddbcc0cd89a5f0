// Sl30ToKesari: sl30 into the Manjusha font. क with a rakar is the glyph 228.
//
// Manjusha has no nukta glyph: it draws क़ ख़ ग़ ज़ ड़ ढ़ फ़ (and the half forms ख़् ग़् ज़्) in glyphs of their own, which the
// nukta before the letter in sl30 (181, 182) selects; before any other letter the nukta is left out.
//
// A rakar after any other letter is written as the letter's glyph and then the rakar's, each by its own lookup:
// the font has no joined glyph for it, and the letter must not be lost.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rules.h"

namespace glyphrecoder {

using namespace sl30rules;

struct NuktaForm {
  uint8_t letter;  // the sl30 letter
  uint8_t glyph[2];  // its nukta form in the font (a second byte of 0: one glyph)
};
constexpr NuktaForm kNuktaForms[] = {
    {72, {130, 129}}, {73, {247, 114}}, {74, {239, 114}}, {79, {175, 114}}, {83, {217, 0}},
    {84, {246, 0}},   {92, {215, 129}}, {187, {247, 0}},  {189, {239, 0}},  {193, {175, 0}},
};

void Sl30ToKesari(FontConverter& fc) {
  WalkHubText(fc, kSIsf, [&](size_t i, uint8_t b) -> size_t {
    if (b == 36 || b == 62) return 1;
    const uint8_t next = fc.InputAt(i + 1);
    // A half form, the nukta and the AA bar (ज़ as some faces' readers spell it) is the full nukta letter.
    if (next == 181 || next == 182) {
      const uint8_t full = b == 187 ? 73 : b == 189 ? 74 : b == 193 ? 79 : 0;
      if (full != 0 && fc.InputAt(i + 2) == 109) {
        for (const NuktaForm& n : kNuktaForms) {
          if (n.letter == full) {
            fc.CheckOverflow(kSISf);
            Append(fc, {n.glyph[0], n.glyph[1]});
            return 3;
          }
        }
      }
    }
    if (b == 181 || b == 182) {
      for (const NuktaForm& n : kNuktaForms) {
        if (n.letter == next) {
          fc.CheckOverflow(kSISf);
          Append(fc, {n.glyph[0]});
          if (n.glyph[1] != 0) Append(fc, {n.glyph[1]});
          return 2;
        }
      }
      return 1;
    }
    if (next == 171 || next == 172) {
      fc.CheckOverflow(kSSul);
      if (b == 72) {
        Append(fc, {228});
        return 2;
      }
      fc.ForwardLookup(b);
      return 1;
    }
    ForwardLookupChecked(fc, kSISf, b);
    return 1;
  });
  fc.CheckOverflow(kSISf);
}

GLYPHRECODER_ENGINE(Sl30ToKesari);

}  // namespace glyphrecoder
