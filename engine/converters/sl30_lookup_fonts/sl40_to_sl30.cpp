// Sl40ToSl30 and Shree51ToSl30: the SHREE-DEV-0708 font into sl30, a row search whose row is the hub byte. Shree51
// reads the rakar caret 180 as the hub's caret rakar 173.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rules.h"

namespace glyphrecoder {
namespace {

using namespace sl30rules;

void ShreeToSl30(FontConverter& fc, bool shree51) {
  WalkInput(fc, {32, kS4S3}, [&](size_t, uint8_t b) -> size_t {
    if (shree51 && b == 180) {
      Append(fc, {173});
      return 1;
    }
    const int r = FindRow(fc, b);
    if (r < 0) {
      AppendChecked(fc, kSISf, {b});
    } else {
      fc.CheckOverflow(kS4S3);
      AppendIndex(fc, r);
    }
    return 1;
  });
  fc.CheckOverflow(kS4S3);
  ComposeSl30Conjuncts(fc);
}

}  // namespace

void Sl40ToSl30(FontConverter& fc) { ShreeToSl30(fc, false); }
void Shree51ToSl30(FontConverter& fc) { ShreeToSl30(fc, true); }

// One engine writes sl40, xdevng and Shree51: a forward lookup.
void Sl30ToSl40(FontConverter& fc) {
  WalkHubText(fc, kS3S4, [&](size_t, uint8_t b) -> size_t {
    ForwardLookupChecked(fc, kS3S4, b);
    return 1;
  });
}
void Sl30ToXdevng(FontConverter& fc) { Sl30ToSl40(fc); }
void Sl30ToShree51(FontConverter& fc) { Sl30ToSl40(fc); }

GLYPHRECODER_ENGINE(Sl40ToSl30);
GLYPHRECODER_ENGINE(Shree51ToSl30);
GLYPHRECODER_ENGINE(Sl30ToSl40);
GLYPHRECODER_ENGINE(Sl30ToXdevng);
GLYPHRECODER_ENGINE(Sl30ToShree51);

}  // namespace glyphrecoder
