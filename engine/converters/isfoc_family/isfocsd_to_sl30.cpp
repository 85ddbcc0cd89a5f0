// IsfocsdToSl30: the SD-TT font into sl30, a forward lookup with the i glyphs that hold a reph, and the half forms
// that take the joiner 204 (an AA stem) or else read as the letter with its halant.
//
// After a half form of the list the font's next byte is either the joiner 204 (the full letter, nothing more to
// write) or the start of the next letter; the halant 178 is written then and the next byte is read as usual, so
// no letter of the text is lost.
#include "engine_frame.h"
#include "engine_registry.h"
#include "typed_nukta.h"
#include "sl30_rules.h"
#include "family_bytes.h"

namespace glyphrecoder {
namespace {

using namespace sl30rules;

constexpr ByteSet kHalfForms = family_bytes::isfocsd::kFullRows;

constexpr ByteSet kConsonants = ByteSet::Range(33, 68) | ByteSet::Range(70, 74) | ByteSet{80} |
                                ByteSet::Range(82, 89) | ByteSet::Range(92, 95) | ByteSet::Range(104, 114) |
                                ByteSet{120} | ByteSet::Range(122, 138) | ByteSet::Range(145, 147) |
                                ByteSet{149, 154} | ByteSet::Range(156, 158) | ByteSet{161, 162, 164, 166, 170} |
                                ByteSet::Range(174, 177) | ByteSet::Range(183, 192) | ByteSet{204};

}  // namespace

void IsfocsdToSl30(FontConverter& fc) {
  uint8_t suffix = 0;  // 0: none pending
  WalkInput(fc, {32, kS3S4}, [&](size_t i, uint8_t b) -> size_t {
    if (b == 184 && PlaceTypedNukta(fc)) return 1;  // the nukta typed after its letter
    if (b == 207 || b == 211 || b == 208 || b == 212) {
      AppendChecked(fc, kISfS, {111});
      suffix = (b == 207 || b == 211) ? 169 : 170;
      return 1;
    }
    if (b == 143 && fc.InputAt(i + 1) == 204 && fc.InputAt(i + 2) == 235) {
      AppendChecked(fc, kISfS, {224});
      return 3;
    }
    ForwardLookupChecked(fc, kS3S4, b);
    size_t consumed = 1;
    uint8_t at = b;
    if (kHalfForms.contains(b)) {
      if (fc.InputAt(i + 1) == 204) {
        consumed = 2;
        at = 204;
      } else {
        Append(fc, {178});
      }
    }
    if (suffix != 0 && kConsonants.contains(at)) {
      AppendChecked(fc, kISfS, {suffix});
      suffix = 0;
    }
    return consumed;
  });
  ComposeSl30Conjuncts(fc);
}

GLYPHRECODER_ENGINE(IsfocsdToSl30);

}  // namespace glyphrecoder
