// Sl30ToKruti (kruti and kalakar) and Sl30ToKrutien: sl30 into the Kruti Dev fonts, a forward lookup with the
// glyphs of क्र, फ्र and कृ; the nukta, which sl30 writes before its letter, follows the letter as "+". The trail marks
// carry no glyph in Kruti Dev. The pass-through check is "Error@S_2_Isf", every other "Error@S_2_ISf".
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rules.h"

namespace glyphrecoder {
namespace {

using namespace sl30rules;

constexpr SequenceRule kPairs[] = {
    {{{72}, {171}}, {216}, kSISf},
    {{{92}, {171}}, {221}, kSISf},
    {{{72}, {165}}, {151}, kSISf},
};

}  // namespace

void Sl30ToKruti(FontConverter& fc) {
  bool trail = false;
  WalkHubText(fc, kSIsf, [&](size_t i, uint8_t b) -> size_t {
    if (b == 36 || b == 62) return 1;
    if (b == 181 || b == 182) {
      trail = true;
      return 1;
    }
    if (size_t n = ApplySequence(fc, i, kPairs)) return n;
    ForwardLookupChecked(fc, kSISf, b);
    if (trail) {
      AppendChecked(fc, kSISf, {43});
      trail = false;
    }
    return 1;
  });
  fc.CheckOverflow(kSISf);
}

void Sl30ToKrutien(FontConverter& fc) { Sl30ToKruti(fc); }

GLYPHRECODER_ENGINE(Sl30ToKruti);
GLYPHRECODER_ENGINE(Sl30ToKrutien);

}  // namespace glyphrecoder
