// MgshreeToSl30, Shree1SilverCommToSl30, MarathiSharadaToSl30 and WinkeymonoToSl30: every glyph through its
// table row (the tables differ, the procedure is one).
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_group1.h"

namespace glyphrecoder {
namespace {

using namespace sl30_group;

void PlainFormToSl30(FontConverter& fc) {
  WalkInput(fc, {32, kS3S4}, [&fc](size_t, uint8_t b) -> size_t {
    ForwardLookupChecked(fc, kS3S4, b);
    return 1;
  });
  ComposeSl30Conjuncts(fc);
}

}  // namespace

void MgshreeToSl30(FontConverter& fc) { PlainFormToSl30(fc); }
void Shree1SilverCommToSl30(FontConverter& fc) { PlainFormToSl30(fc); }
void MarathiSharadaToSl30(FontConverter& fc) { PlainFormToSl30(fc); }
void WinkeymonoToSl30(FontConverter& fc) { PlainFormToSl30(fc); }

GLYPHRECODER_ENGINE(MgshreeToSl30);
GLYPHRECODER_ENGINE(Shree1SilverCommToSl30);
GLYPHRECODER_ENGINE(MarathiSharadaToSl30);
GLYPHRECODER_ENGINE(WinkeymonoToSl30);

}  // namespace glyphrecoder
