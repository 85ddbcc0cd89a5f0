// ItrToSl30: the ITRMNatraj font into sl30. The spacer that its writer sets for a trail mark carries no text; a
// few glyph pairs with the joiner 231 are conjuncts; the rest is a row search in split form.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rules.h"
#include "family_bytes.h"

namespace glyphrecoder {
namespace {

using namespace sl30rules;

constexpr SequenceRule kPairs[] = {
    {{{family_bytes::itr::kSpacer}}, {}},
    {{{162}, {122}, {192}}, {92, 171, 123}, kISfS},
    {{{145}, {231}}, {222}, kISfS},
    {{{207}, {231}}, {242}, kISfS},
    {{{199}, {215}, {231}}, {253}, kISfS},
    {{{215}}, {222}, kISfS},
    {{{179}, {231}}, {252}, kISfS},
};

}  // namespace

void ItrToSl30(FontConverter& fc) {
  WalkInput(fc, {32, kSulS}, [&](size_t i, uint8_t b) -> size_t {
    if (size_t n = ApplySequence(fc, i, kPairs)) return n;
    fc.CheckOverflow(kSulS);
    const int r = FindRow(fc, b);
    if (r < 0) {
      Append(fc, {b});
    } else {
      AppendSplit(fc, r);
    }
    return 1;
  });
  fc.CheckOverflow(kSulS);
  ComposeSl30Conjuncts(fc);
}

GLYPHRECODER_ENGINE(ItrToSl30);

}  // namespace glyphrecoder
