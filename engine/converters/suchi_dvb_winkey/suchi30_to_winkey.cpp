// Suchi30ToWinkey: suchi30 text into winkey. The double quote becomes the single quote, and the mark 244 after क
// (253) or क्क (142) becomes a space; WinkeyToSuchi30 drops that space again.
#include "engine_frame.h"
#include "engine_registry.h"
#include "suchi_dvb_winkey.h"

namespace glyphrecoder {
namespace {

constexpr ByteSet kSpacedLetters = {253, 142};

// A mark right after another is the same mark set twice (the closing pass run again over composed text, as the
// Marathi setting does): one space for one letter.
bool WritesSpace(const FontConverter& fc, size_t i) {
  const uint8_t before = i >= 1 ? fc.InputAt(i - 1) : 0, before2 = i >= 2 ? fc.InputAt(i - 2) : 0;
  return before != 244 && (kSpacedLetters.contains(before) || kSpacedLetters.contains(before2));
}

}  // namespace

void Suchi30ToWinkey(FontConverter& fc) {
  WalkInput(fc, [&fc](size_t i) -> size_t {
    const uint8_t b = fc.InputAt(i);
    if (b == 34) {
      Append(fc, {39});
    } else if (b <= 122) {
      AppendChecked(fc, kS3S4, {b});
    } else if (b == 244) {
      fc.CheckOverflow(kS3S4);
      if (WritesSpace(fc, i)) Append(fc, {32});
    } else {
      ForwardLookupChecked(fc, kS3S4, b);
    }
    return 1;
  });
}

GLYPHRECODER_ENGINE(Suchi30ToWinkey);

}  // namespace glyphrecoder
