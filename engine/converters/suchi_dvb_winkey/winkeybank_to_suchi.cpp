// WinkeybankToSuchi: Winkeybank text into suchi. Only the bytes up to 32 pass through; the nukta 246 that
// SuchiToWinkeybank writes after a letter is read back as the nukta before it.
#include "engine_frame.h"
#include "engine_registry.h"
#include "suchi_dvb_winkey.h"

namespace glyphrecoder {
namespace {

// Appended without a check.
constexpr SequenceRule kRules[] = {
    {{{206}, {199}, {237, 223}}, {222}},
    {{{167}, {198}}, {233}},
};

// The sign I with anusvara (226) stands before its letter: the sign, the letter, the anusvara, without a check.
// A control or space byte after the sign is kept as it is: its table row is empty, and a line break after the
// sign would vanish.
size_t SignIWithAnusvara(FontConverter& fc, uint8_t letter) {
  Append(fc, {249});
  if (letter != 0 && letter <= 32) {
    Append(fc, {letter});
  } else {
    fc.ForwardLookup(letter);
  }
  Append(fc, {139});
  return 2;
}

}  // namespace

void WinkeybankToSuchi(FontConverter& fc) {
  WalkInput(fc, {32, kS3S4}, [&fc](size_t i, uint8_t b) -> size_t {
    const uint8_t next = fc.InputAt(i + 1);
    if (b == kWrittenNukta) return 1;  // the nukta itself: written already, before its letter
    if (next == kWrittenNukta) AppendChecked(fc, kS3S4, {245});
    if (size_t n = ApplySequence(fc, i, kRules)) return n;
    if (b == 226) return SignIWithAnusvara(fc, next);
    ForwardLookupChecked(fc, kS3S4, b);
    return 1;
  });
  ComposeSuchiConjuncts(fc);
}

GLYPHRECODER_ENGINE(WinkeybankToSuchi);

}  // namespace glyphrecoder
