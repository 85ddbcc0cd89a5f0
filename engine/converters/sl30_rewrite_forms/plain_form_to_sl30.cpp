// MgshreeToSl30, Shree1SilverCommToSl30, MarathiSharadaToSl30 and WinkeymonoToSl30: every glyph through its
// table row (the tables differ, the procedure is one); the nukta that mgshree, Shree1SilverComm and winkeymono
// type after its letter goes before it.
#include "engine_frame.h"
#include "engine_registry.h"
#include "pass_output.h"
#include "sl30_rewrite_forms.h"
#include "typed_nukta.h"

namespace glyphrecoder {
namespace {

using namespace sl30_group;

// One walk over the text, on a local view of it; the appends go to a PassOutput block.
void PlainFormToSl30(FontConverter& fc) {
  const std::string_view text = fc.InputText;
  fc.OutputBuffer.clear();
  PassOutput out(fc.OutputBuffer);
  for (const char c : text) {
    const auto b = static_cast<uint8_t>(c);
    out.Check(kS3S4);
    if (b <= 32) {
      out.Push(b);
    } else {
      out.PushSourceRow(fc, b);
    }
  }
  out.Sync();
  ComposeSl30Conjuncts(fc);
}

// The same for a font whose typists put the nukta `nukta` after its letter (or after the letter's vowel sign), where
// its writer sets it too: it goes before the letter.
void PlainFormWithTypedNuktaToSl30(FontConverter& fc, uint8_t nukta) {
  WalkInput(fc, {32, kS3S4}, [&fc, nukta](size_t, uint8_t b) -> size_t {
    if (b == nukta && PlaceTypedNukta(fc)) return 1;
    ForwardLookupChecked(fc, kS3S4, b);
    return 1;
  });
  ComposeSl30Conjuncts(fc);
}

}  // namespace

void MgshreeToSl30(FontConverter& fc) { PlainFormWithTypedNuktaToSl30(fc, 184); }
void Shree1SilverCommToSl30(FontConverter& fc) { PlainFormWithTypedNuktaToSl30(fc, 105); }
void MarathiSharadaToSl30(FontConverter& fc) { PlainFormToSl30(fc); }
void WinkeymonoToSl30(FontConverter& fc) { PlainFormWithTypedNuktaToSl30(fc, 201); }

GLYPHRECODER_ENGINE(MgshreeToSl30);
GLYPHRECODER_ENGINE(Shree1SilverCommToSl30);
GLYPHRECODER_ENGINE(MarathiSharadaToSl30);
GLYPHRECODER_ENGINE(WinkeymonoToSl30);

}  // namespace glyphrecoder
