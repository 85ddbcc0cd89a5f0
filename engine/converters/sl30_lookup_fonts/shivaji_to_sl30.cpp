// ShivajiToSl30: the Shivaji01 font into sl30. A glyph of the target set, or a lead glyph followed by the AA stem
// "a", reads its hub text from the second file; other glyphs are their row's hub byte. The nukta "," typed after its
// letter (or after the letter's vowel sign) goes before it.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rules.h"
#include "typed_nukta.h"
#include "family_bytes.h"

namespace glyphrecoder {
namespace {

using namespace sl30rules;

constexpr ByteSet kTargets = family_bytes::shivaji::kTargets;

}  // namespace

void ShivajiToSl30(FontConverter& fc) {
  WalkInput(fc, {32, kS4S3}, [&](size_t i, uint8_t b) -> size_t {
    if (b == 44 && PlaceTypedNukta(fc)) return 1;
    const int r = FindRow(fc, b);
    if (r < 0) {
      AppendChecked(fc, kSISf, {b});
      return 1;
    }
    if (kTargets.contains(b)) {
      fc.CheckOverflow(kISfS);
      AppendTarget(fc, r);
      return 1;
    }
    if (fc.IsLeadByte(b) && fc.InputAt(i + 1) == 97) {
      fc.CheckOverflow(kISfS);
      AppendTarget(fc, r);
      return 2;
    }
    fc.CheckOverflow(kS4S3);
    AppendIndex(fc, r);
    return 1;
  });
  fc.CheckOverflow(kS4S3);
  ComposeSl30Conjuncts(fc);
}

GLYPHRECODER_ENGINE(ShivajiToSl30);

}  // namespace glyphrecoder
