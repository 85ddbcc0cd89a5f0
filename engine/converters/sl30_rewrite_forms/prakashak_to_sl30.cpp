// PrakashakToSl30: prakashak text into sl30.
//
// The nukta "i" or "j" follows its letter (sl30 writes it before), after the stem "k" where the letter has one.
// 115 and 171 are the pre-base i with reph (with anusvara): the i is written at once and the reph waits for the
// first glyph of the anchor set. The half forms 101 195 198 200 201 203 204 205 207 251 become full letters with
// the stem "k"; before any other byte a half form stands as the letter with its halant, and that byte is read as
// itself.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rewrite_forms.h"
#include "family_bytes.h"

namespace glyphrecoder {
namespace {

using namespace sl30_group;

constexpr ByteSet kNukta = {105, 106};
constexpr ByteSet kHalfForms = family_bytes::prakashak::kFullRows;
constexpr ByteSet kAnchors = SpanSet({{43, 44}, {46, 47}, 60, 62, 65, 69, 71, {76, 78}, 80, 82, {85, 86}, 93, 99, 107,
                                      {161, 167}, {209, 214}, {216, 227}, {230, 238}, {241, 246}, 252, 255});

}  // namespace

void PrakashakToSl30(FontConverter& fc) {
  uint8_t held = 0;  // the reph sign waiting for its anchor; 0: none
  WalkInput(fc, {32, kS3S4}, [&](size_t i, uint8_t b) -> size_t {
    const uint8_t next = fc.InputAt(i + 1);
    if ((kNukta.contains(next) && b != 107) || (next == 107 && kNukta.contains(fc.InputAt(i + 2)))) {
      AppendChecked(fc, kAkrSuc, {182});
    }
    if (kNukta.contains(b)) return 1;
    if (b == 115 || b == 171) {
      AppendChecked(fc, kISfS, {111});
      held = b == 115 ? 169 : 170;
      return 1;
    }
    ForwardLookupChecked(fc, kS3S4, b);
    size_t used = 1;
    uint8_t at = b;
    if (kHalfForms.contains(b)) {
      if (next == 107) {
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

GLYPHRECODER_ENGINE(PrakashakToSl30);

}  // namespace glyphrecoder
