// Sl30ToUdgam: sl30 into udgam. The trail marks 36 and 62 carry no text and go; the nukta, which sl30 writes
// before its letter, follows the next looked-up glyph as the font's 187.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rewrite_forms.h"

namespace glyphrecoder {
namespace {

using namespace sl30_group;

constexpr ByteRule kRuleRows[] = {
    {{{196}, {109}}, {64}},
    {{{72}, {171}}, {251}},
    {{{72}, {165}}, {252}},
};
constexpr ByteRules kRules{kRuleRows};

}  // namespace

void Sl30ToUdgam(FontConverter& fc) {
  bool trailPending = false;
  WalkInput(fc, [&](size_t i) -> size_t {
    if (size_t run = CopyRunAt(fc, i)) return run;
    const uint8_t b = fc.InputAt(i);
    if (b <= 32) {
      AppendChecked(fc, kS3S4, {b});
      return 1;
    }
    if (b == 36 || b == 62) return 1;
    if (b == 181 || b == 182) {
      trailPending = true;
      return 1;
    }
    size_t n = 0;
    if (const ByteRule* rule = MatchByteRule(fc, i, kRules, n)) {
      AppendRule(fc, *rule, kSSul);
      return n;
    }
    ForwardLookupChecked(fc, kS3S4, b);
    if (trailPending) {
      AppendChecked(fc, kSISf, {187});
      trailPending = false;
    }
    return 1;
  });
}

GLYPHRECODER_ENGINE(Sl30ToUdgam);

}  // namespace glyphrecoder
