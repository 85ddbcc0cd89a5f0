// MithiToSl30 and LokToSl30: one procedure with the constants of each font. The pre-base i glyphs that carry a reph
// or an anusvara write the i at once and hold the mark until the next glyph completes a letter. A glyph of the
// target set, or a lead glyph followed by the font's AA stem, reads its hub text from the second file. Every check
// is "Error@ISf_2_S".
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rules.h"
#include "family_bytes.h"
#include "typed_nukta.h"

namespace glyphrecoder {
namespace {

using namespace sl30rules;

struct Opening {
  ByteSet glyphs;
  uint8_t output;
  uint8_t sign;
};

struct HeldSignFont {
  ByteSet dropped;
  Opening openings[3];
  ByteSet targets;
  uint8_t pairByte;
  uint8_t typedNukta;  // the nukta typed after its letter (or its vowel sign), which goes before it; 0: none
};

constexpr HeldSignFont kMithi = {
    family_bytes::mithi::kDropped,
    {{family_bytes::mithi::kIReph, 111, 169},
     {family_bytes::mithi::kIRephAnusvara, 111, 170},
     {ByteSet{family_bytes::mithi::kIAnusvara}, 112, 168}},
    family_bytes::mithi::kTargets,
    116,
    0,
};

constexpr HeldSignFont kLok = {
    family_bytes::lok::kDropped,
    {{family_bytes::lok::kIReph, 111, 169},
     {ByteSet{family_bytes::lok::kIAnusvara}, 111, 167},
     {family_bytes::lok::kIRephAnusvara, 111, 170}},
    family_bytes::lok::kTargets,
    201,
    195,
};

void HeldSignToSl30(FontConverter& fc, const HeldSignFont& font) {
  uint8_t held = 0;  // 0: none pending
  WalkInput(fc, {32, kISfS}, [&](size_t i, uint8_t b) -> size_t {
    if (font.dropped.contains(b)) return 1;
    if (font.typedNukta != 0 && b == font.typedNukta && PlaceTypedNukta(fc)) return 1;
    for (const Opening& o : font.openings) {
      if (o.glyphs.contains(b)) {
        AppendChecked(fc, kISfS, {o.output});
        held = o.sign;
        return 1;
      }
    }
    const int r = FindRow(fc, b);
    if (r < 0) {
      AppendChecked(fc, kISfS, {b});
      return 1;
    }
    size_t consumed = 1;
    bool anchor = true;
    fc.CheckOverflow(kISfS);
    if (font.targets.contains(b)) {
      AppendTarget(fc, r);
    } else if (fc.IsLeadByte(b) && fc.InputAt(i + 1) == font.pairByte) {
      AppendTarget(fc, r);
      consumed = 2;
    } else {
      AppendIndex(fc, r);
      anchor = CompletesLetter(r);
    }
    if (anchor && held != 0) {
      AppendChecked(fc, kISfS, {held});
      held = 0;
    }
    return consumed;
  });
  fc.CheckOverflow(kISfS);
  ComposeSl30Conjuncts(fc);
}

}  // namespace

void MithiToSl30(FontConverter& fc) { HeldSignToSl30(fc, kMithi); }
void LokToSl30(FontConverter& fc) { HeldSignToSl30(fc, kLok); }

GLYPHRECODER_ENGINE(MithiToSl30);
GLYPHRECODER_ENGINE(LokToSl30);

}  // namespace glyphrecoder
