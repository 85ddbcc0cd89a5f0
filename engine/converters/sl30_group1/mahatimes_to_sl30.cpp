// MahatimesToSl30: mahatimes text into sl30.
//
// The marks "$" and ">" carry no text here unless "$" follows a letter, where it is the nukta, as 184 is: sl30
// writes the nukta before its letter. 237 and 236 are the pre-base i with reph (with anusvara): the i is written
// at once and the reph waits for the first glyph of the anchor set. The half forms 114 125 147 153 159 178 take
// the sign after them: the stem 230 makes the full letter, 244 and 245 the full letter with E or AI; before any
// other byte the half form stands as the letter with its halant, and that byte is read as itself.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_group1.h"

namespace glyphrecoder {
namespace {

using namespace sl30_group;

constexpr ByteSet kHalfForms = {114, 125, 147, 153, 159, 178};
constexpr ByteSet kAnchors = SpanSet({35, 37, 64, {66, 71}, {73, 82}, 84, {86, 89}, 92, {94, 98}, {100, 110},
                                      {112, 117}, 132, 150, 157, {165, 167}, {169, 173}, {175, 178}, {181, 183},
                                      {185, 194}, {197, 201}, {204, 207}, {213, 218}, {220, 221}, 223, {225, 227},
                                      246});

}  // namespace

void MahatimesToSl30(FontConverter& fc) {
  uint8_t held = 0;  // the reph sign waiting for its anchor; 0: none
  WalkInput(fc, {32, kS3S4}, [&](size_t i, uint8_t b) -> size_t {
    if (b == 36 || b == 62) return 1;
    const uint8_t next = fc.InputAt(i + 1);
    if (next == 36 || next == 184) AppendChecked(fc, kAkrSuc, {182});
    if (b == 184) return 1;
    if (b == 237 || b == 236) {
      AppendChecked(fc, kISfS, {111});
      held = b == 237 ? 169 : 170;
      return 1;
    }
    ForwardLookupChecked(fc, kS3S4, b);
    size_t used = 1;
    uint8_t at = b;
    if (kHalfForms.contains(b)) {
      if (next == 244 || next == 245 || next == 230) {
        if (next != 230) Append(fc, {static_cast<uint8_t>(next == 244 ? 123 : 161)});
        used = 2;
        at = next;
      } else {
        // The half form before any other byte: its halant, and the byte is left for its own rules instead of
        // being swallowed with its letter.
        Append(fc, {178});
      }
    }
    if (held != 0 && kAnchors.contains(at)) {
      AppendChecked(fc, kISfS, {held});
      held = 0;
    }
    return used;
  });
  ComposeSl30Conjuncts(fc);
}

GLYPHRECODER_ENGINE(MahatimesToSl30);

}  // namespace glyphrecoder
