// WebduniaToSl30: the Webdunia font into sl30. "U" is a spacing glyph without text. The half forms 139, 180 and 210
// are full letters before the stem "t" and read with the halant otherwise; ह followed by the vocalic R sign is the
// hub's हृ. The nukta "+" typed after its letter (or after the letter's vowel sign) goes before it. Every check is
// "Error@Sul_2_S".
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rules.h"
#include "family_bytes.h"
#include "typed_nukta.h"

namespace glyphrecoder {

using namespace sl30rules;

void WebduniaToSl30(FontConverter& fc) {
  static constexpr ByteSet kStemHalfs = family_bytes::webdunia::kFullAfter;
  WalkInput(fc, {32, kSulS}, [&](size_t i, uint8_t b) -> size_t {
    if (b == family_bytes::webdunia::kSpacer) return 1;
    if (b == 43 && PlaceTypedNukta(fc)) return 1;
    const int r = FindRow(fc, b);
    if (r < 0) {
      AppendChecked(fc, kSulS, {b});
      return 1;
    }
    const uint8_t next = fc.InputAt(i + 1);
    if (kStemHalfs.contains(b)) {
      fc.CheckOverflow(kSulS);
      AppendTarget(fc, r);
      if (next == 116) return 2;
      Append(fc, {178});
      return 1;
    }
    if (r <= 255) {
      if (b == 104 && next == 165) {
        Append(fc, {233});
        return 2;
      }
      fc.CheckOverflow(kSulS);
      AppendIndex(fc, r);
      return 1;
    }
    fc.CheckOverflow(kSulS);
    AppendTarget(fc, r);
    return 1;
  });
  fc.CheckOverflow(kSulS);
  ComposeSl30Conjuncts(fc);
}

GLYPHRECODER_ENGINE(WebduniaToSl30);

}  // namespace glyphrecoder
