// SuchiToSwadeshpremier, SuchiToWinkeybank and SuchiToSwadeshpremierdevoe: one engine from suchi into the fonts of
// the swadeshpremier style, with the pass-through limit 122 for the first two and 32 for swadeshpremierdevoe.
//
// English runs in "(((" and ")))" are copied as they stand. The hub's signs 230 and 245 stand before their letter;
// these fonts take the nukta after it, written as 246 (kWrittenNukta), behind the output of the next looked-up
// byte however many pass-through bytes and English runs lie between.
#include "engine_frame.h"
#include "engine_registry.h"
#include "suchi_dvb_winkey.h"

namespace glyphrecoder {
namespace {

// The mark 244 and the sl30 trail mark 62 (which reaches this test only under the limit 32) carry no text.
constexpr ByteSet kNoText = {244, 62};
constexpr ByteSet kSigns = {230, 245};

void SuchiToSwadeshpremierStyle(FontConverter& fc, uint8_t limit) {
  bool sign = false;
  WalkInput(fc, [&fc, &sign, limit](size_t i) -> size_t {
    if (size_t after = fc.CopyEngMarkRun(i); after != i) return after - i;
    const uint8_t b = fc.InputAt(i);
    if (b <= limit) {
      AppendChecked(fc, kS3S4, {b});
    } else if (kNoText.contains(b)) {
      // nothing to write
    } else if (kSigns.contains(b)) {
      sign = true;
    } else {
      ForwardLookupChecked(fc, kS3S4, b);
      if (sign) AppendChecked(fc, kSISf, {kWrittenNukta});
      sign = false;
    }
    return 1;
  });
}

}  // namespace

void SuchiToSwadeshpremier(FontConverter& fc) { SuchiToSwadeshpremierStyle(fc, 122); }
void SuchiToWinkeybank(FontConverter& fc) { SuchiToSwadeshpremierStyle(fc, 122); }
void SuchiToSwadeshpremierdevoe(FontConverter& fc) { SuchiToSwadeshpremierStyle(fc, 32); }

GLYPHRECODER_ENGINE(SuchiToSwadeshpremier);
GLYPHRECODER_ENGINE(SuchiToWinkeybank);
GLYPHRECODER_ENGINE(SuchiToSwadeshpremierdevoe);

}  // namespace glyphrecoder
