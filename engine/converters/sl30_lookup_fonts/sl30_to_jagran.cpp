// Sl30ToIndica, Sl30ToJagran and Sl30ToWebdunia: sl30 into the Chanakya, Jagran and Webdunia fonts, forward lookups
// with the glyph of क्र (and फ्र in Webdunia).
// Chanakya and Jagran are written as their typists type them: the spacer 164 after the letters that carry a trail
// mark, the spacing glyph 85 after र and ह (behind the signs under them), the O and AU signs as the glyphs 244 and
// 245 (not the AA bar and the E or AI sign), and the nukta 184 right after its letter (sl30 sets it before).
// Webdunia writes "U" for every "$" and the nukta after its letter.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rules.h"
#include "family_bytes.h"

namespace glyphrecoder {
namespace {

using namespace sl30rules;

constexpr ByteSet kIndicaSpaced1 = {68, 72, 92, 186}, kIndicaSpaced2 = {72, 92};
constexpr ByteSet kJagranSpacedA = {68, 71, 92, 186, 233, 234};
constexpr ByteSet kJagranSpacedB = {76, 78, 99, 105};
constexpr SequenceRule kNewspaperPairs[] = {
    {{{72}, {171}}, {82}, kSSul},
    // the AA bar and an E or AI sign (with the anusvara or the reph) are the O or AU glyph
    {{{109}, {123}}, {244}, kS3S4},
    {{{109}, {124}}, {244, 162}, kS3S4},
    {{{109}, {125}}, {244, 252}, kS3S4},
    {{{109}, {126}}, {244, 90}, kS3S4},
    {{{109}, {161}}, {245}, kS3S4},
    {{{109}, {162}}, {245, 162}, kS3S4},
    {{{109}, {163}}, {245, 252}, kS3S4},
    {{{109}, {164}}, {245, 90}, kS3S4},
    // ई with the anusvara: इ and the glyph of the reph with the anusvara
    {{{66}, {169}, {167}}, {167, 90}, kS3S4},
};
constexpr SequenceRule kWebduniaPairs[] = {
    {{{72}, {171}}, {216}, kSSul},
    {{{92}, {171}}, {221}, kSSul},
};

// र and ह, which typists follow with the spacing glyph 85, and the signs that sit under them (the U and UU signs,
// vocalic R): the spacing glyph comes after those.
constexpr ByteSet kSpacedBy85 = {97, 104};
constexpr ByteSet kSignsUnder = {119, 120, 121, 122, 165, 254, 255};
constexpr uint8_t kNukta = family_bytes::indica::kNuktaAfter, kSpacer85 = family_bytes::jagran::kSpacer;
static_assert(family_bytes::jagran::kNuktaAfter == kNukta, "the two faces of the layout share their nukta glyph");
constexpr ByteSet kSpacers = {kSpacer85, family_bytes::indica::kSpacer};

// The nukta right after the letter that the step from `start` wrote, before the spacing glyphs that close it (Jagran's
// क is 183 and three 85).
void AppendNuktaAfterLetter(FontConverter& fc, size_t start) {
  ByteText& out = fc.OutputBuffer;
  size_t at = out.size();
  while (at > start + 1 && kSpacers.contains(out.at(at - 1))) --at;
  fc.CheckOverflow(kS3S4);
  out.push_back(kNukta);
  for (size_t j = out.size() - 1; j > at; --j) out.set(j, out.at(j - 1));
  out.set(at, kNukta);
}

// `trailSpacer` writes the spacer of a trail mark (36 or 62) at position i.
template <class TrailSpacer>
void Sl30ToNewspaper(FontConverter& fc, TrailSpacer trailSpacer) {
  bool nukta = false;
  WalkHubText(fc, kS3S4, [&](size_t i, uint8_t b) -> size_t {
    if (b == 36 || b == 62) {
      trailSpacer(i);
      return 1;
    }
    if (b == 181 || b == 182) {
      nukta = true;
      return 1;
    }
    const size_t start = fc.OutputBuffer.size();
    size_t n = ApplySequenceOrLookUp(fc, i, kNewspaperPairs, kS3S4);
    if (nukta) {
      AppendNuktaAfterLetter(fc, start);
      nukta = false;
    }
    if (n == 1 && kSpacedBy85.contains(b)) {
      while (kSignsUnder.contains(fc.InputAt(i + n))) {
        ForwardLookupChecked(fc, kS3S4, fc.InputAt(i + n));
        ++n;
      }
      AppendChecked(fc, kS3S4, {kSpacer85});
    }
    return n;
  });
}

}  // namespace

void Sl30ToIndica(FontConverter& fc) {
  Sl30ToNewspaper(fc, [&fc](size_t i) {
    if (kIndicaSpaced1.contains(Before(fc, i, 1)) || kIndicaSpaced2.contains(Before(fc, i, 2)))
      Append(fc, {family_bytes::indica::kSpacer});
  });
}

void Sl30ToJagran(FontConverter& fc) {
  Sl30ToNewspaper(fc, [&fc](size_t i) {
    if (EitherBefore(fc, i, kJagranSpacedA)) Append(fc, {164});
    if (EitherBefore(fc, i, kJagranSpacedB)) Append(fc, {164});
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

GLYPHRECODER_ENGINE(Sl30ToIndica);
GLYPHRECODER_ENGINE(Sl30ToJagran);
GLYPHRECODER_ENGINE(Sl30ToWebdunia);

}  // namespace glyphrecoder
