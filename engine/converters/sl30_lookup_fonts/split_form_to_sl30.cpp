// SulipiToSl30, KautilyaToSl30 and KesariToSl30: a row search whose rows up to 255 are the hub byte and later rows
// the hub text of the second file. sulipi types its nukta ($) after the letter; kautilya drops a byte that no row
// holds, kesari copies it; kesari reads क़ and फ़, its letter glyph and the nukta stem 129, as the letter with the
// nukta. kautilya types its nukta "+" after the letter, as Kruti Dev does.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rules.h"
#include "family_bytes.h"
#include "typed_nukta.h"

namespace glyphrecoder {

using namespace sl30rules;

void SulipiToSl30(FontConverter& fc) {
  using namespace family_bytes::sulipi;
  WalkInput(fc, {32, kSulS}, [&](size_t i, uint8_t b) -> size_t {
    if (b == kSecondSpacer || b == kSpacer) return 1;
    if (fc.InputAt(i + 1) == kNuktaAfter) AppendChecked(fc, kAkrSuc, {182});
    if (b == kNuktaAfter) return 1;
    fc.CheckOverflow(kSulS);
    const int r = FindRow(fc, b);
    if (r < 0) {
      Append(fc, {b});
    } else {
      AppendSplit(fc, r);
    }
    return 1;
  });
  fc.CheckOverflow(kSulS);
  ComposeSl30Conjuncts(fc);
}

void KautilyaToSl30(FontConverter& fc) {
  WalkInput(fc, {32, kSulS}, [&](size_t, uint8_t b) -> size_t {
    if (b == 43 && PlaceTypedNukta(fc)) return 1;  // the nukta "+" typed after its letter
    fc.CheckOverflow(kISfS);
    const int r = FindRow(fc, b);
    if (r >= 0) AppendSplit(fc, r);
    return 1;
  });
  fc.CheckOverflow(kS4S3);
  ComposeSl30Conjuncts(fc);
}

void KesariToSl30(FontConverter& fc) {
  WalkInput(fc, {32, kSulS}, [&](size_t i, uint8_t b) -> size_t {
    // क़ and फ़ are the letter's glyph (130, 215) and the nukta stem 129, ख़ the half ख़् 247 and the stem 114: the
    // nukta goes before the letter.
    if ((b == 130 || b == 215) && fc.InputAt(i + 1) == 129) {
      AppendChecked(fc, kISfS, {181, static_cast<uint8_t>(b == 130 ? 72 : 92)});
      return 2;
    }
    if (b == 247 && fc.InputAt(i + 1) == 114) {
      AppendChecked(fc, kISfS, {181, 73});
      return 2;
    }
    const int r = FindRow(fc, b);
    if (r >= 0) {
      fc.CheckOverflow(kISfS);
      AppendSplit(fc, r);
    } else {
      AppendChecked(fc, kSISf, {b});
    }
    return 1;
  });
  fc.CheckOverflow(kS4S3);
  ComposeSl30Conjuncts(fc);
}

GLYPHRECODER_ENGINE(SulipiToSl30);
GLYPHRECODER_ENGINE(KautilyaToSl30);
GLYPHRECODER_ENGINE(KesariToSl30);

}  // namespace glyphrecoder
