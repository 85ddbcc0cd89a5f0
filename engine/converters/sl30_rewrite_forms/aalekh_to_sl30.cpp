// AalekhToSl30: Aalekh text into sl30. The glyph 180 carries the caret rakar (sl30 173) in front of its own row;
// रु and प्र are two glyphs each in the font. The nukta "i" typed after its letter (or after the letter's vowel
// sign) goes before it.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rewrite_forms.h"
#include "typed_nukta.h"

namespace glyphrecoder {
namespace {

using namespace sl30_group;

constexpr SequenceRule kPairs[] = {
    {{{114}, {140}}, {233}, kS3S4},
    {{{225}, {65}}, {224}, kS3S4},
};

}  // namespace

void AalekhToSl30(FontConverter& fc) {
  WalkInput(fc, {32, kS3S4}, [&fc](size_t i, uint8_t b) -> size_t {
    if (b == 105 && PlaceTypedNukta(fc)) return 1;
    if (b == 180) Append(fc, {173});  // and the byte goes on to its row
    return ApplySequenceOrLookUp(fc, i, kPairs, kS3S4);
  });
  ComposeSl30Conjuncts(fc);
}

GLYPHRECODER_ENGINE(AalekhToSl30);

}  // namespace glyphrecoder
