// ShashwatiToSl30 and ShreepiretedToSl30: every glyph through its table row, except that "{" takes the "a" after
// it into its own row. The nukta typed after its letter (or after the letter's vowel sign) goes before it.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rewrite_forms.h"
#include "typed_nukta.h"

namespace glyphrecoder {
namespace {

using namespace sl30_group;

void ShashwatiFormToSl30(FontConverter& fc) {
  WalkInput(fc, {32, kS3S4}, [&fc](size_t i, uint8_t b) -> size_t {
    if (b == 201 && PlaceTypedNukta(fc)) return 1;
    ForwardLookupChecked(fc, kS3S4, b);
    return b == 123 && fc.InputAt(i + 1) == 97 ? 2 : 1;
  });
  ComposeSl30Conjuncts(fc);
}

}  // namespace

void ShashwatiToSl30(FontConverter& fc) { ShashwatiFormToSl30(fc); }
void ShreepiretedToSl30(FontConverter& fc) { ShashwatiFormToSl30(fc); }

GLYPHRECODER_ENGINE(ShashwatiToSl30);
GLYPHRECODER_ENGINE(ShreepiretedToSl30);

}  // namespace glyphrecoder
