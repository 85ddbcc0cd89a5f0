// MgshreeToSl30, Shree1SilverCommToSl30, MarathiSharadaToSl30 and WinkeymonoToSl30: every glyph through its
// table row (the tables differ, the procedure is one); the nukta that mgshree ($ and 184), Shree1SilverComm ("i")
// and winkeymono (201) type after its letter goes before it.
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

// The same for a font whose typists put the nukta (a glyph of `nukta`) after its letter (or after the letter's vowel
// sign), where its writer sets it too: it goes before the letter.
void PlainFormWithTypedNuktaToSl30(FontConverter& fc, const ByteSet& nukta) {
  WalkInput(fc, {32, kS3S4}, [&fc, &nukta](size_t, uint8_t b) -> size_t {
    if (nukta.contains(b) && PlaceTypedNukta(fc)) return 1;
    ForwardLookupChecked(fc, kS3S4, b);
    return 1;
  });
  ComposeSl30Conjuncts(fc);
}

}  // namespace

void MgshreeToSl30(FontConverter& fc) { PlainFormWithTypedNuktaToSl30(fc, {36, 184}); }
void Shree1SilverCommToSl30(FontConverter& fc) { PlainFormWithTypedNuktaToSl30(fc, {105}); }
void MarathiSharadaToSl30(FontConverter& fc) { PlainFormToSl30(fc); }
void WinkeymonoToSl30(FontConverter& fc) { PlainFormWithTypedNuktaToSl30(fc, {201}); }

GLYPHRECODER_ENGINE(MgshreeToSl30);
GLYPHRECODER_ENGINE(Shree1SilverCommToSl30);
GLYPHRECODER_ENGINE(MarathiSharadaToSl30);
GLYPHRECODER_ENGINE(WinkeymonoToSl30);

}  // namespace glyphrecoder
