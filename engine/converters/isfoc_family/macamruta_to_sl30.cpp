// MacamrutaToSl30: the AmritaRajiv font into sl30, a forward lookup with the i glyph that holds a reph (224) and the
// joiner 203, which after its letter reads with the next byte: the O sign (58), the AU sign (171), nothing (107,
// the letter is whole) or else the halant.
//
// When 203 stands before any other byte, that byte starts the next letter: the halant is written and the byte is
// read as usual, so no letter of the text is lost.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rules.h"

namespace glyphrecoder {
namespace {

using namespace sl30rules;

constexpr ByteSet kConsonants =
    ByteSet{34, 39, 43, 47, 48, 59, 60, 62, 63, 66} | ByteSet::Range(69, 83) | ByteSet{85, 87, 89, 91, 94, 95} |
    ByteSet::Range(98, 101) | ByteSet{103, 105, 106} | ByteSet::Range(108, 112) | ByteSet{114} |
    ByteSet::Range(116, 118) | ByteSet{120, 121} | ByteSet::Range(123, 125) |
    ByteSet{132, 137, 149, 150, 193, 198, 200, 202} | ByteSet::Range(204, 207) | ByteSet::Range(210, 212) |
    ByteSet{216, 218, 219, 223, 228};

}  // namespace

void MacamrutaToSl30(FontConverter& fc) {
  uint8_t suffix = 0;  // 0: none pending
  WalkInput(fc, {32, kS3S4}, [&](size_t i, uint8_t b) -> size_t {
    if (b == 224) {
      AppendChecked(fc, kISfS, {111});
      suffix = 169;
      return 1;
    }
    ForwardLookupChecked(fc, kS3S4, b);
    size_t consumed = 1;
    uint8_t at = b;
    if (b == 203) {
      const uint8_t next = fc.InputAt(i + 1);
      if (next == 58 || next == 171 || next == 107) {
        if (next == 58) Append(fc, {123});
        if (next == 171) Append(fc, {161});
        consumed = 2;
        at = next;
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

GLYPHRECODER_ENGINE(MacamrutaToSl30);

}  // namespace glyphrecoder
