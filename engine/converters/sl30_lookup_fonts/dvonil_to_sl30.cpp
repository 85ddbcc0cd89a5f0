// DvonilToSl30: the DVONIL-LIGHT font into sl30, a forward lookup; the eyelash RA "o" before 216 is the hub's
// eyelash RA and YA; the nukta 201 typed after its letter (or after the letter's vowel sign) goes before it. Every
// check is "Error@S3_2_S4".
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rules.h"
#include "typed_nukta.h"

namespace glyphrecoder {

using namespace sl30rules;

void DvonilToSl30(FontConverter& fc) {
  WalkInput(fc, {32, kS3S4}, [&](size_t i, uint8_t b) -> size_t {
    if (b == 201 && PlaceTypedNukta(fc)) return 1;
    fc.CheckOverflow(kS3S4);
    if (b == 111 && fc.InputAt(i + 1) == 216) {
      Append(fc, {232, 96});
      return 2;
    }
    fc.ForwardLookup(b);
    return 1;
  });
  ComposeSl30Conjuncts(fc);
}

GLYPHRECODER_ENGINE(DvonilToSl30);

}  // namespace glyphrecoder
