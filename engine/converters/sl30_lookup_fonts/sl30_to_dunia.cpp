// Sl30ToDunia, Sl30ToShivaji and Sl30ToItr: sl30 into the Krishna, Shivaji01 and ITRMNatraj fonts, forward lookups
// with the glyphs of क and फ with a rakar (and with vocalic R), the nukta written after its letter (Krishna,
// Shivaji01) and the spacer that the font sets after the letters that carry a trail mark.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rules.h"
#include "family_bytes.h"

namespace glyphrecoder {
namespace {

using namespace sl30rules;

constexpr SequenceRule kDuniaPairs[] = {
    {{{72}, {171}}, {216}, kSSul},
    {{{92}, {171}}, {221}, kSSul},
};

constexpr SequenceRule kShivajiPairs[] = {
    {{{72}, {171}}, {203}, kSISf},
    {{{72}, {165}}, {204}, kSISf},
    {{{92}, {171}}, {205}, kSISf},
    {{{92}, {165}}, {206}, kSISf},
};

constexpr SequenceRule kItrPairs[] = {{{{104}, {119, 120}}, {243}, kISfS}};

// The trail mark after a letter that carries one (one set at the byte before, a smaller one two bytes before).
bool Spaced(const FontConverter& fc, size_t i, const ByteSet& before1, const ByteSet& before2) {
  return before1.contains(Before(fc, i, 1)) || before2.contains(Before(fc, i, 2));
}

}  // namespace

void Sl30ToDunia(FontConverter& fc) {
  bool trail = false;
  WalkHubText(fc, kSSul, [&](size_t i, uint8_t b) -> size_t {
    if (b == 36 || b == 62) return 1;
    if (size_t n = ApplySequence(fc, i, kDuniaPairs)) return n;
    if (b == 181 || b == 182) {
      trail = true;
      return 1;
    }
    ForwardLookupChecked(fc, kSSul, b);
    if (trail) {
      AppendChecked(fc, kSISf, {family_bytes::dunia::kNuktaAfter});
      trail = false;
    }
    return 1;
  });
}

// Shivaji01 types the nukta "," (44) after its letter; फ़ is a glyph of its own (212).
void Sl30ToShivaji(FontConverter& fc) {
  bool trail = false;
  WalkHubText(fc, kS3S4, [&](size_t i, uint8_t b) -> size_t {
    if (b == 181 || b == 182) {
      if (fc.InputAt(i + 1) == 92 && fc.InputAt(i + 2) != 171 && fc.InputAt(i + 2) != 165) {
        AppendChecked(fc, kS3S4, {212});
        return 2;
      }
      trail = true;
      return 1;
    }
    const size_t n = ApplySequenceOrLookUp(fc, i, kShivajiPairs, kS3S4);
    if (trail) {
      AppendChecked(fc, kSISf, {44});
      trail = false;
    }
    return n;
  });
}

void Sl30ToItr(FontConverter& fc) {
  static constexpr ByteSet kBefore1 = {72, 92, 186}, kBefore2 = {72, 92};
  WalkHubText(fc, kSSul, [&](size_t i, uint8_t b) -> size_t {
    if (b == 36 || b == 62) {
      if (Spaced(fc, i, kBefore1, kBefore2)) Append(fc, {family_bytes::itr::kSpacer});
      return 1;
    }
    return ApplySequenceOrLookUp(fc, i, kItrPairs, kSSul);
  });
}

GLYPHRECODER_ENGINE(Sl30ToDunia);
GLYPHRECODER_ENGINE(Sl30ToShivaji);
GLYPHRECODER_ENGINE(Sl30ToItr);

}  // namespace glyphrecoder
