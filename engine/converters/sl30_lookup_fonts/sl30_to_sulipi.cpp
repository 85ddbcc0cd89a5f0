// Sl30ToSulipi and Sl30ToKautilya: sl30 into the DV-001 and Kautilya fonts. Both write the sign I with anusvara
// (sl30 113) as the font's pre-base i and set the anusvara after the next letter. Sulipi joins the nukta with the
// letters that have a nukta glyph and otherwise writes it ($) after the letter; kautilya writes its spacer after the
// letters that take a trail mark.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rules.h"
#include "family_bytes.h"

namespace glyphrecoder {
namespace {

using namespace sl30rules;

// The letters that release the anusvara of sl30 113.
constexpr ByteSet kQSet = ByteSet::Range(72, 108) | ByteSet::Range(131, 143) | ByteSet{152, 155, 156} |
                          ByteSet::Range(184, 186) | ByteSet{188, 190, 195} | ByteSet::Range(197, 201) |
                          ByteSet{204} | ByteSet::Range(208, 219) | ByteSet{222, 224, 225, 239, 240} |
                          ByteSet::Range(242, 248) | ByteSet{252, 253};

constexpr SequenceRule kSulipiPairs[] = {
    {{{72}, {171}}, {88, family_bytes::sulipi::kSpacer}, kSSul},
    {{{92}, {171}}, {89, family_bytes::sulipi::kSpacer}, kSSul},
};

constexpr ByteSet kKautilyaSpacedA = {68, 70, 71, 72, 92, 186, 233, 234};
constexpr ByteSet kKautilyaSpacedB = {76, 78, 99, 105};

}  // namespace

void Sl30ToSulipi(FontConverter& fc) {
  bool trail = false;
  bool q = false;
  WalkHubText(fc, kSSul, [&](size_t i, uint8_t b) -> size_t {
    if (b == 36 || b == 62) return 1;
    if (b == 181 || b == 182) {
      if (AppendJoinedGlyph(fc, fc.InputAt(i + 1)) == 1) return 2;
      trail = true;
      return 1;
    }
    if (b == 113) q = true;
    if (q) {
      ForwardLookupChecked(fc, kSSuc, b);
      if (kQSet.contains(b)) {
        Append(fc, {162});
        q = false;
      }
      return 1;
    }
    if (size_t n = ApplySequence(fc, i, kSulipiPairs)) return n;
    ForwardLookupChecked(fc, kSSul, b);
    if (trail) {
      AppendChecked(fc, kSISf, {family_bytes::sulipi::kNuktaAfter});
      trail = false;
    }
    return 1;
  });
}

// Kautilya is typed as Kruti Dev is: the nukta "+" (43) after its letter glyph.
void Sl30ToKautilya(FontConverter& fc) {
  bool q = false;
  bool trail = false;
  WalkHubText(fc, kSIsf, [&](size_t i, uint8_t b) -> size_t {
    if (b == 113) {
      q = true;
      Append(fc, {120});
      return 1;
    }
    if (b == 181 || b == 182) {
      trail = true;
      return 1;
    }
    const auto nukta = [&] {
      if (!trail) return;
      AppendChecked(fc, kSISf, {43});
      trail = false;
    };
    if (q && kQSet.contains(b)) {
      ForwardLookupChecked(fc, kSSuc, b);
      nukta();
      Append(fc, {242});
      q = false;
      return 1;
    }
    if (b == 36 || b == 62) {
      if (EitherBefore(fc, i, kKautilyaSpacedA)) Append(fc, {family_bytes::kautilya::kSpacer});
      if (EitherBefore(fc, i, kKautilyaSpacedB)) Append(fc, {family_bytes::kautilya::kSpacer});
      return 1;
    }
    ForwardLookupChecked(fc, kSISf, b);
    nukta();
    return 1;
  });
  fc.CheckOverflow(kSISf);
}

GLYPHRECODER_ENGINE(Sl30ToSulipi);
GLYPHRECODER_ENGINE(Sl30ToKautilya);

}  // namespace glyphrecoder
