// Sl30ToJagran and Sl30ToWebdunia: sl30 into the Jagran and Webdunia fonts, forward lookups with the glyph of क्र
// (and फ्र in Webdunia). Jagran writes its spacer 164 after the letters that carry a trail mark; Webdunia writes
// "U" for every "$" and the nukta after its letter.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rules.h"
#include "family_bytes.h"

namespace glyphrecoder {
namespace {

using namespace sl30rules;

constexpr ByteSet kJagranSpacedA = {68, 71, 92, 186, 233, 234};
constexpr ByteSet kJagranSpacedB = {76, 78, 99, 105};
constexpr SequenceRule kJagranPairs[] = {{{{72}, {171}}, {82}, kSSul}};
constexpr SequenceRule kWebduniaPairs[] = {
    {{{72}, {171}}, {216}, kSSul},
    {{{92}, {171}}, {221}, kSSul},
};

}  // namespace

void Sl30ToJagran(FontConverter& fc) {
  WalkHubText(fc, kS3S4, [&](size_t i, uint8_t b) -> size_t {
    if (b == 36 || b == 62) {
      if (EitherBefore(fc, i, kJagranSpacedA)) Append(fc, {164});
      if (EitherBefore(fc, i, kJagranSpacedB)) Append(fc, {164});
      return 1;
    }
    return ApplySequenceOrLookUp(fc, i, kJagranPairs, kS3S4);
  });
}

void Sl30ToWebdunia(FontConverter& fc) {
  bool trail = false;
  WalkHubText(fc, kSSul, [&](size_t i, uint8_t b) -> size_t {
    if (b == 36) {
      Append(fc, {family_bytes::webdunia::kSpacer});
      return 1;
    }
    if (b == 62) return 1;
    if (size_t n = ApplySequence(fc, i, kWebduniaPairs)) return n;
    if (b == 181 || b == 182) {
      trail = true;
      return 1;
    }
    ForwardLookupChecked(fc, kSSul, b);
    if (trail) {
      AppendChecked(fc, kSISf, {43});
      trail = false;
    }
    return 1;
  });
}

GLYPHRECODER_ENGINE(Sl30ToJagran);
GLYPHRECODER_ENGINE(Sl30ToWebdunia);

}  // namespace glyphrecoder
