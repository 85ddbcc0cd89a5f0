// MgshreeToSl30, Shree1SilverCommToSl30, MarathiSharadaToSl30 and WinkeymonoToSl30: every glyph through its
// table row (the tables differ, the procedure is one). MG Shree's nukta glyphs 184 and 36, which its typists and
// its writer put right after the letter, are read as sl30 writes the nukta, before the letter (read through their
// row they went to the next letter).
#include "engine_frame.h"
#include "engine_registry.h"
#include "pass_output.h"
#include "sl30_rewrite_forms.h"

namespace glyphrecoder {
namespace {

using namespace sl30_group;

constexpr ByteSet kNuktaAfter = {36, 184};
constexpr uint8_t kSl30Nukta = 182;

// One walk over the text, on a local view of it; the appends go to a PassOutput block. `nuktaAfter`: the nukta
// glyphs typed after their letter (none: an empty set).
void PlainFormToSl30(FontConverter& fc, const ByteSet& nuktaAfter = {}) {
  const std::string_view text = fc.InputText;
  fc.OutputBuffer.clear();
  PassOutput out(fc.OutputBuffer);
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<uint8_t>(text[i]);
    out.Check(kS3S4);
    if (b <= 32) {
      out.Push(b);
      continue;
    }
    if (nuktaAfter.contains(b) && i > 0 && !nuktaAfter.contains(static_cast<uint8_t>(text[i - 1])) &&
        static_cast<uint8_t>(text[i - 1]) > 32) {
      continue;
    }
    if (!nuktaAfter.contains(b) && i + 1 < text.size() && nuktaAfter.contains(static_cast<uint8_t>(text[i + 1]))) {
      out.Push(kSl30Nukta);
      out.Check(kS3S4);
    }
    out.PushSourceRow(fc, b);
  }
  out.Sync();
  ComposeSl30Conjuncts(fc);
}

}  // namespace

void MgshreeToSl30(FontConverter& fc) { PlainFormToSl30(fc, kNuktaAfter); }
void Shree1SilverCommToSl30(FontConverter& fc) { PlainFormToSl30(fc); }
void MarathiSharadaToSl30(FontConverter& fc) { PlainFormToSl30(fc); }
void WinkeymonoToSl30(FontConverter& fc) { PlainFormToSl30(fc); }

GLYPHRECODER_ENGINE(MgshreeToSl30);
GLYPHRECODER_ENGINE(Shree1SilverCommToSl30);
GLYPHRECODER_ENGINE(MarathiSharadaToSl30);
GLYPHRECODER_ENGINE(WinkeymonoToSl30);

}  // namespace glyphrecoder
