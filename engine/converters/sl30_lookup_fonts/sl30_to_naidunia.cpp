// Sl30ToNaidunia, Sl30ToTamvo, Sl30ToSahara and Sl30ToDvonil: sl30 into fonts that write the nukta after its letter
// (201). The first three write the hub's i with anusvara (113) as their pre-base i and hold the anusvara until a
// letter has been written.
//
// Sahara's glyphs of a letter with a rakar replace the pair; a letter without such a glyph is written with its
// rakar by their own lookups, so that the letter is not lost.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rules.h"

namespace glyphrecoder {
namespace {

using namespace sl30rules;

constexpr ByteSet kAnchors = ByteSet::Range(64, 111) | ByteSet::Range(162, 176) | ByteSet{184} |
                             ByteSet::Range(187, 196) | ByteSet{198};
constexpr ByteSet kRakar = {171, 172};

struct LookBack {
  ByteSet set;
  uint8_t spacer;
};

struct HeldSignFont {
  LookBack lookBack[2];  // an empty set: none
  bool hasLookBack;
  uint8_t iGlyph;
  uint8_t heldSign;
};

constexpr HeldSignFont kNaidunia = {{{{68, 72, 92}, 85}, {{}, 0}}, true, 212, 207};
constexpr HeldSignFont kTamvo = {{{{68, 70, 71, 72, 92, 186, 233, 234}, 60}, {{76, 78, 99, 105}, 61}}, true, 212, 207};
constexpr HeldSignFont kSahara = {{{{}, 0}, {{}, 0}}, false, 103, 105};

constexpr SequenceRule kTamvoPairs[] = {
    {{{72}, {171}}, {199}, kSSul},
    {{{92}, {171}}, {200}, kSSul},
};

constexpr SequenceRule kSaharaPairs[] = {
    {{{72}, kRakar}, {225}, kSSul},       {{{92}, kRakar}, {167}, kSSul},       {{{87}, kRakar}, {140}, kSSul},
    {{{93}, kRakar}, {164}, kSSul},       {{{89}, kRakar}, {191}, kSSul},       {{{100}, kRakar}, {202}, kSSul},
    {{{79}, kRakar}, {203}, kSSul},       {{{94}, kRakar}, {245}, kSSul},       {{{95}, kRakar}, {251}, kSSul},
    {{{73}, kRakar}, {183, 212}, kSSul},  {{{74}, kRakar}, {238, 212}, kSSul},  {{{75}, kRakar}, {200, 212}, kSSul},
    {{{77}, kRakar}, {133, 212}, kSSul},  {{{86}, kRakar}, {244}, kSSul},       {{{90}, kRakar}, {239, 212}, kSSul},
    {{{91}, kRakar}, {216, 212}, kSSul},  {{{96}, kRakar}, {247, 212}, kSSul},  {{{98}, kRakar}, {241, 212}, kSSul},
    {{{101}, kRakar}, {152, 212}, kSSul}, {{{102}, kRakar}, {155, 212}, kSSul}, {{{103}, kRakar}, {163}, kSSul},
};

void HeldSignFromSl30(FontConverter& fc, const HeldSignFont& font, std::span<const SequenceRule> pairs,
                      bool pairsAnchor) {
  bool trail = false;
  bool anchor = false;
  uint8_t held = 0;  // 0: none pending
  WalkHubText(fc, kS3S4, [&](size_t i, uint8_t b) -> size_t {
    if (font.hasLookBack && (b == 36 || b == 62)) {
      for (const LookBack& l : font.lookBack) {
        if (!l.set.empty() && EitherBefore(fc, i, l.set)) Append(fc, {l.spacer});
      }
      return 1;
    }
    if (b == 181 || b == 182) {
      trail = true;
      return 1;
    }
    if (b == 113) {
      AppendChecked(fc, kISfS, {font.iGlyph});
      held = font.heldSign;
      return 1;
    }
    if (size_t n = ApplySequence(fc, i, pairs)) {
      anchor = pairsAnchor;
      return n;
    }
    ForwardLookupChecked(fc, kS3S4, b);
    if (kAnchors.contains(b)) anchor = true;
    if (trail) {
      AppendChecked(fc, kSISf, {201});
      trail = false;
    }
    if (anchor && held != 0) {
      AppendChecked(fc, kISfS, {held});
      held = 0;
      anchor = false;
    }
    return 1;
  });
}

}  // namespace

void Sl30ToNaidunia(FontConverter& fc) { HeldSignFromSl30(fc, kNaidunia, {}, false); }
void Sl30ToTamvo(FontConverter& fc) { HeldSignFromSl30(fc, kTamvo, kTamvoPairs, false); }
void Sl30ToSahara(FontConverter& fc) { HeldSignFromSl30(fc, kSahara, kSaharaPairs, true); }

void Sl30ToDvonil(FontConverter& fc) {
  static constexpr SequenceRule kPairs[] = {
      {{{72}, {171}}, {199}, kSSul},
      {{{92}, {171}}, {200}, kSSul},
  };
  bool trail = false;
  WalkHubText(fc, kS3S4, [&](size_t i, uint8_t b) -> size_t {
    if (b == 36 || b == 62) return 1;
    if (b == 181 || b == 182) {
      trail = true;
      return 1;
    }
    if (size_t n = ApplySequence(fc, i, kPairs)) return n;
    ForwardLookupChecked(fc, kS3S4, b);
    if (trail) {
      AppendChecked(fc, kSISf, {201});
      trail = false;
    }
    return 1;
  });
}

GLYPHRECODER_ENGINE(Sl30ToNaidunia);
GLYPHRECODER_ENGINE(Sl30ToTamvo);
GLYPHRECODER_ENGINE(Sl30ToSahara);
GLYPHRECODER_ENGINE(Sl30ToDvonil);

}  // namespace glyphrecoder
