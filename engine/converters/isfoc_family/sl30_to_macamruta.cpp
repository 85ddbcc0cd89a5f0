// Sl30ToMacamruta: sl30 into the AmritaRajiv font, a forward lookup with the letter pairs that the font draws as one
// glyph (क्र 207, कृ 206, ज्र 202, फ्र 204, ध्ध 130, the O and AU signs on the bar ...).
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rules.h"

namespace glyphrecoder {
namespace {

using namespace sl30rules;

constexpr SequenceRule kPairs[] = {
    {{{109}, {123}}, {58}, kSSul}, {{{66}, {169}}, {66}, kSSul},  {{{89}, {89}}, {130}, kSSul},
    {{{109}, {161}}, {171}, kSSul}, {{{34}, {34}}, {183}, kSSul}, {{{79}, {171}}, {202}, kSSul},
    {{{92}, {171}}, {204}, kSSul},  {{{72}, {165}}, {206}, kSSul}, {{{72}, {171}}, {207}, kSSul},
    {{{69}, {123}}, {223}, kSSul},
};

}  // namespace

void Sl30ToMacamruta(FontConverter& fc) {
  WalkInput(fc, [&](size_t i) -> size_t {
    const size_t run = fc.CopyEngMarkRun(i);
    if (run != i) return run - i;
    const uint8_t b = fc.InputAt(i);
    if (b >= 1 && b <= 32) {
      AppendChecked(fc, kS3S4, {b});
      return 1;
    }
    if (b == 36 || b == 62) return 1;
    return ApplySequenceOrLookUp(fc, i, kPairs, kS3S4);
  });
}

GLYPHRECODER_ENGINE(Sl30ToMacamruta);

}  // namespace glyphrecoder
