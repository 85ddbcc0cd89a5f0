// The writers of the newspaper layout (Chanakya, Jagran, AU, Maharashtra Times, MG Shree, UNI) and of Webdunia:
// sl30 into each face by forward lookups, with the glyph of क्र (and फ्र in Webdunia).
// The faces of the newspaper layout are written as their typists type them, through one routine: the spacer 164
// after the letters that carry a trail mark (Jagran: its own spacers), the spacing glyph 85 after र and ह (behind
// the signs under them), the O and AU signs as the glyphs 244 and 245 (not the AA bar and the E or AI sign), and the
// nukta right after its letter (sl30 sets it before). What a face does otherwise is its own: the glyphs of its map
// (the family table's rows), the conjunct glyphs its rules write, the byte of its nukta (UNI's "$"), and UNI's
// i with anusvara, whose anusvara follows the letter (its 168 is ई).
// Webdunia writes "U" for every "$" and the nukta after its letter.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rules.h"
#include "family_bytes.h"

namespace glyphrecoder {
namespace {

using namespace sl30rules;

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
constexpr uint8_t kSpacer85 = family_bytes::jagran::kSpacer;
static_assert(family_bytes::jagran::kNuktaAfter == family_bytes::indica::kNuktaAfter,
              "the two faces of the layout share their nukta glyph");
constexpr ByteSet kSpacers = {kSpacer85, family_bytes::indica::kSpacer};

// The sl30 letters and conjuncts after which UNI writes the anusvara of its held i with anusvara.
constexpr ByteSet kLetters =
    ByteSet::Range(65, 108) | ByteSet::Range(131, 143) | ByteSet{152, 155, 156} | ByteSet::Range(184, 186) |
    ByteSet{188, 190, 195} | ByteSet::Range(197, 201) | ByteSet{204} | ByteSet::Range(208, 219) |
    ByteSet{222, 224, 225, 231, 233, 234, 239, 240, 242, 243} | ByteSet::Range(245, 248) | ByteSet{252, 253};

// What a face of the layout writes in its own way.
struct NewspaperFace {
  std::span<const SequenceRule> ownPairs;  // its conjunct glyphs, tried before the layout's pairs
  uint8_t nukta;                           // the nukta glyph, typed right after its letter
  std::string_view nuktaCheck;             // the overflow check made before it
  uint8_t heldSlot = 0, heldSign = 0;      // sl30's i with anusvara as the i now and the anusvara after the letter
                                           // (0: the i with anusvara is looked up)
};

// The nukta right after the letter that the step from `start` wrote, before the spacing glyphs that close it (Jagran's
// क is 183 and three 85).
void AppendNuktaAfterLetter(FontConverter& fc, size_t start, const NewspaperFace& face) {
  ByteText& out = fc.OutputBuffer;
  size_t at = out.size();
  while (at > start + 1 && kSpacers.contains(out.at(at - 1))) --at;
  fc.CheckOverflow(face.nuktaCheck);
  out.push_back(face.nukta);
  for (size_t j = out.size() - 1; j > at; --j) out.set(j, out.at(j - 1));
  out.set(at, face.nukta);
}

// `trailSpacer` writes the spacer of a trail mark (36 or 62) at position i.
template <class TrailSpacer>
void Sl30ToNewspaper(FontConverter& fc, const NewspaperFace& face, TrailSpacer trailSpacer) {
  bool nukta = false, held = false;
  WalkHubText(fc, kS3S4, [&](size_t i, uint8_t b) -> size_t {
    if (b == 36 || b == 62) {
      trailSpacer(i);
      return 1;
    }
    if (b == 181 || b == 182) {
      nukta = true;
      return 1;
    }
    if (b == 113 && face.heldSlot != 0) {
      AppendChecked(fc, kISfS, {face.heldSlot});
      held = true;
      return 1;
    }
    const size_t start = fc.OutputBuffer.size();
    size_t n = ApplySequence(fc, i, face.ownPairs);
    if (n == 0) n = ApplySequenceOrLookUp(fc, i, kNewspaperPairs, kS3S4);
    if (nukta) {
      AppendNuktaAfterLetter(fc, start, face);
      nukta = false;
    }
    if (n == 1 && kSpacedBy85.contains(b)) {
      while (kSignsUnder.contains(fc.InputAt(i + n))) {
        ForwardLookupChecked(fc, kS3S4, fc.InputAt(i + n));
        ++n;
      }
      AppendChecked(fc, kS3S4, {kSpacer85});
    }
    if (held && (n > 1 || kLetters.contains(b))) {
      AppendChecked(fc, kISfS, {face.heldSign});
      held = false;
    }
    return n;
  });
}

// The Chanakya spacer of a trail mark: after क फ ऊ क्त, and two places after क and फ.
constexpr ByteSet kIndicaSpaced1 = {68, 72, 92, 186}, kIndicaSpaced2 = {72, 92};
void ChanakyaSpacer(FontConverter& fc, size_t i, uint8_t spacer) {
  if (kIndicaSpaced1.contains(Before(fc, i, 1)) || kIndicaSpaced2.contains(Before(fc, i, 2))) Append(fc, {spacer});
}

// The faces' own conjunct glyphs: the glyphs the layout has for these clusters, which their rules write.
constexpr SequenceRule kAuPairs[] = {
    {{{203}, {90}}, {37}, kSSul},
    {{{196}, {109}}, {64}, kSSul},
    {{{183}, {77}}, {66}, kSSul},
    {{{241}, {90}}, {70}, kSSul},
    {{{78}, {158}}, {74}, kSSul},
    {{{251}, {109}}, {159, 230}, kSSul},  // श्र (111 is the font's श)
    {{{76}, {178}, {186}}, {45}, kSSul},
    {{{107}, {178}}, {153}, kSSul},
    {{{177}, {178}}, {154}, kSSul},
    {{{108}, {178}}, {159}, kSSul},
    {{{178}, {99}}, {163}, kSSul},
    {{{239}, {158}}, {166}, kSSul},
    {{{71}, {165}}, {172}, kSSul},
    {{{99}, {165}}, {173, 173}, kSSul},
    {{{187}, {90}}, {175}, kSSul},
    {{{218}, {178}}, {178}, kSSul},
    {{{215}, {171}}, {181}, kSSul},
    {{{83}, {178}, {81}}, {189}, kSSul},
};

// Maharashtra Times and MG Shree (one layout): their 111 is श्र.
constexpr SequenceRule kMahatimesPairs[] = {
    {{{196}, {109}}, {64}, kSSul},
    {{{183}, {77}}, {66}, kSSul},
    {{{38}, {38}}, {72}, kSSul},
    {{{78}, {158}}, {74}, kSSul},
    {{{196}, {79}}, {84}, kSSul},
    {{{251}, {109}}, {111}, kSSul},
    {{{83}, {84}}, {98}, kSSul},
    {{{76}, {178}, {186}}, {150}, kSSul},
    {{{107}, {178}}, {153}, kSSul},
    {{{177}, {178}}, {154}, kSSul},
    {{{108}, {178}}, {159}, kSSul},
    {{{178}, {99}}, {163}, kSSul},
    {{{239}, {158}}, {166}, kSSul},
    {{{71}, {165}}, {172}, kSSul},
    {{{99}, {165}}, {173}, kSSul},
    {{{187}, {90}}, {175}, kSSul},
    {{{218}, {178}}, {178}, kSSul},
    {{{215}, {171}}, {181}, kSSul},
    {{{83}, {178}, {81}}, {189}, kSSul},
};

// UNI: a local change of the layout (its 89 is फ्र, 90 ट्व, 168 ई, 240 न्न्, 253 the AA bar with the rakar).
constexpr SequenceRule kUniPairs[] = {
    {{{203}, {90}}, {37}, kSSul},
    {{{129}, {109}}, {64}, kSSul},
    {{{109}, {179}}, {65}, kSSul},
    {{{103}, {179}}, {70}, kSSul},
    {{{78}, {158}}, {74}, kSSul},
    {{{78}, {178}, {100}}, {74}, kSSul},
    {{{72}, {171, 172}}, {82}, kSSul},
    {{{196}, {79}}, {84}, kSSul},
    {{{92}, {171, 172}}, {89}, kSSul},
    {{{81}, {178}, {100}}, {90}, kSSul},
    {{{81}, {158}}, {90}, kSSul},
    {{{72}, {179}}, {147}, kSSul},
    {{{72}, {178}, {90}}, {147}, kSSul},
    {{{66}, {169}}, {168}, kSSul},
    {{{73}, {179}}, {175}, kSSul},
    {{{73}, {178}, {90}}, {175}, kSSul},
    {{{83}, {178}, {81}}, {189}, kSSul},
    {{{221}, {221}}, {240}, kSSul},
    {{{109}, {171}}, {253}, kSSul},
    // the O and AU glyphs with the reph and the anusvara: the reph 252 and the anusvara 162 (90 is ट्व)
    {{{109}, {126}}, {244, 252, 162}, kS3S4},
    {{{109}, {164}}, {245, 252, 162}, kS3S4},
};

constexpr NewspaperFace kIndica{{}, family_bytes::indica::kNuktaAfter, kS3S4};
constexpr NewspaperFace kJagran{{}, family_bytes::jagran::kNuktaAfter, kS3S4};
constexpr NewspaperFace kAu{kAuPairs, family_bytes::au::kNuktaAfter, kSISf};
constexpr NewspaperFace kMahatimes{kMahatimesPairs, family_bytes::mahatimes::kNuktaAfter, kSISf};
constexpr NewspaperFace kMgshree{kMahatimesPairs, family_bytes::mgshree::kNuktaAfter, kSISf};
constexpr NewspaperFace kUni{kUniPairs, family_bytes::uni::kNuktaAfter, kSISf, family_bytes::uni::kHeldI,
                             family_bytes::uni::kHeldAnusvara};

}  // namespace

void Sl30ToIndica(FontConverter& fc) {
  Sl30ToNewspaper(fc, kIndica, [&fc](size_t i) { ChanakyaSpacer(fc, i, family_bytes::indica::kSpacer); });
}

void Sl30ToJagran(FontConverter& fc) {
  Sl30ToNewspaper(fc, kJagran, [&fc](size_t i) {
    if (EitherBefore(fc, i, kJagranSpacedA)) Append(fc, {164});
    if (EitherBefore(fc, i, kJagranSpacedB)) Append(fc, {164});
  });
}

void Sl30ToAu(FontConverter& fc) {
  Sl30ToNewspaper(fc, kAu, [&fc](size_t i) { ChanakyaSpacer(fc, i, family_bytes::au::kSpacer); });
}

void Sl30ToMahatimes(FontConverter& fc) {
  Sl30ToNewspaper(fc, kMahatimes, [&fc](size_t i) { ChanakyaSpacer(fc, i, family_bytes::mahatimes::kSpacer); });
}

void Sl30ToMgshree(FontConverter& fc) {
  Sl30ToNewspaper(fc, kMgshree, [&fc](size_t i) { ChanakyaSpacer(fc, i, family_bytes::mgshree::kSpacer); });
}

void Sl30ToUni(FontConverter& fc) {
  Sl30ToNewspaper(fc, kUni, [&fc](size_t i) { ChanakyaSpacer(fc, i, family_bytes::uni::kSpacer); });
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
GLYPHRECODER_ENGINE(Sl30ToAu);
GLYPHRECODER_ENGINE(Sl30ToMahatimes);
GLYPHRECODER_ENGINE(Sl30ToMgshree);
GLYPHRECODER_ENGINE(Sl30ToUni);
GLYPHRECODER_ENGINE(Sl30ToWebdunia);

}  // namespace glyphrecoder
