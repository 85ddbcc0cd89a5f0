// DuniaToSl30: the Krishna font into sl30. A row search; a letter typed with the nukta after it (+) comes out with
// the hub's nukta before it. Every check is "Error@Sul_2_S".
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rules.h"
#include "family_bytes.h"

namespace glyphrecoder {

using namespace sl30rules;

void DuniaToSl30(FontConverter& fc) {
  WalkInput(fc, {32, kSulS}, [&](size_t i, uint8_t b) -> size_t {
    fc.CheckOverflow(kSulS);
    const int r = FindRow(fc, b);
    if (r < 0) {
      Append(fc, {b});
      return 1;
    }
    if (r <= 255 && fc.InputAt(i + 1) == family_bytes::dunia::kNuktaAfter) {
      Append(fc, {182});
      AppendIndex(fc, r);
      return 2;
    }
    AppendSplit(fc, r);
    return 1;
  });
  fc.CheckOverflow(kSulS);
  ComposeSl30Conjuncts(fc);
}

GLYPHRECODER_ENGINE(DuniaToSl30);

}  // namespace glyphrecoder
