// NaiduniaToSl30, TamvoToSl30 and SaharaToSl30: forward lookups with the nukta typed after its letter and the i with
// anusvara typed as the pre-base i (212, 213), the letter and the anusvara 207: the anusvara then turns the i into
// the hub's i with anusvara (113) in its place. Sahara's nukta 201, which its writer types after the letter, goes
// before the letter as well.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rules.h"
#include "typed_nukta.h"

namespace glyphrecoder {
namespace {

using namespace sl30rules;

struct RewriteFont {
  ByteSet dropped;
  ByteSet signs;
  uint8_t typedNukta = 0;  // the nukta glyph its writer types after the letter (sahara's 201); 0: none
};

constexpr RewriteFont kNaidunia = {{36, 62, 181, 182}, {200, 201, 245}};
constexpr RewriteFont kTamvo = {{60, 61, 181, 182}, {200, 201, 245}};
constexpr RewriteFont kSahara = {{}, {92}, 201};

constexpr ByteSet kArmSet = ByteSet::Range(64, 111) | ByteSet::Range(162, 176) | ByteSet{184} |
                            ByteSet::Range(187, 196) | ByteSet{198};

void RewriteSlotToSl30(FontConverter& fc, const RewriteFont& font) {
  long slot = -1;  // the position of the pre-base i in OutputBuffer, or none
  bool armed = false;
  WalkInput(fc, {32, kS3S4}, [&](size_t i, uint8_t b) -> size_t {
    if (font.dropped.contains(b)) return 1;
    if (font.typedNukta != 0 && b == font.typedNukta && PlaceTypedNukta(fc)) return 1;
    if (font.signs.contains(fc.InputAt(i + 1))) AppendChecked(fc, kAkrSuc, {182});
    if (font.signs.contains(b)) return 1;
    if (slot >= 0 && armed) {
      const long at = slot;
      slot = -1;
      armed = false;
      if (b == 207) {
        fc.CheckOverflow(kSucS);
        fc.OutputBuffer.set(static_cast<size_t>(at), 113);
        return 1;
      }
    }
    if (b == 212 || b == 213) slot = static_cast<long>(fc.OutputBuffer.size());
    if (slot >= 0 && kArmSet.contains(b)) armed = true;
    ForwardLookupChecked(fc, kS3S4, b);
    return 1;
  });
  ComposeSl30Conjuncts(fc);
}

}  // namespace

void NaiduniaToSl30(FontConverter& fc) { RewriteSlotToSl30(fc, kNaidunia); }
void TamvoToSl30(FontConverter& fc) { RewriteSlotToSl30(fc, kTamvo); }
void SaharaToSl30(FontConverter& fc) { RewriteSlotToSl30(fc, kSahara); }

GLYPHRECODER_ENGINE(NaiduniaToSl30);
GLYPHRECODER_ENGINE(TamvoToSl30);
GLYPHRECODER_ENGINE(SaharaToSl30);

}  // namespace glyphrecoder
