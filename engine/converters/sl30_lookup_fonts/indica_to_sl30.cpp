// IndicaToSl30 and JagranToSl30: the Chanakya and Jagran fonts into sl30, one procedure with the bytes of each
// font's rules: the spacing glyph it drops (164 in Chanakya, "U" in Jagran) and the nukta, typed after its letter.
// A half form of the pair set followed by the AA glyph 230 is the full letter of the second file.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rules.h"
#include "family_bytes.h"

namespace glyphrecoder {
namespace {

using namespace sl30rules;

constexpr ByteSet kPairSet = family_bytes::indica::kFullAfter;

struct NewspaperFont {
  uint8_t dropped;  // the spacing glyph without text
  uint8_t nukta;    // typed after its letter
};

constexpr NewspaperFont kIndica = {family_bytes::indica::kSpacer, family_bytes::indica::kNuktaAfter};
constexpr NewspaperFont kJagran = {family_bytes::jagran::kSpacer, family_bytes::jagran::kNuktaAfter};

void NewspaperToSl30(FontConverter& fc, const NewspaperFont& font) {
  WalkInput(fc, {32, kS4S3}, [&](size_t i, uint8_t b) -> size_t {
    if (b == font.dropped) return 1;
    const uint8_t next = fc.InputAt(i + 1);
    if (next == font.nukta) AppendChecked(fc, kAkrSuc, {182});
    if (b == font.nukta) return 1;
    const int r = FindRow(fc, b);
    if (r < 0) {
      AppendChecked(fc, kSISf, {b});
      return 1;
    }
    if (kPairSet.contains(b) && next == 230) {
      fc.CheckOverflow(kSulS);
      AppendTarget(fc, r);
      return 2;
    }
    if (r <= 255) {
      fc.CheckOverflow(kS4S3);
      AppendIndex(fc, r);
    } else {
      fc.CheckOverflow(kSulS);
      AppendTarget(fc, r);
    }
    return 1;
  });
  fc.CheckOverflow(kS4S3);
  ComposeSl30Conjuncts(fc);
}

}  // namespace

void IndicaToSl30(FontConverter& fc) { NewspaperToSl30(fc, kIndica); }
void JagranToSl30(FontConverter& fc) { NewspaperToSl30(fc, kJagran); }

GLYPHRECODER_ENGINE(IndicaToSl30);
GLYPHRECODER_ENGINE(JagranToSl30);

}  // namespace glyphrecoder
