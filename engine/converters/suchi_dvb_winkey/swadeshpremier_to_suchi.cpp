// SwadeshpremierToSuchi: swadeshpremier text into suchi. It is on the main road: the conversion front turns text
// of swadeshpremier into suchi before anything else happens to it.
//
// The nukta stands after its letter in the font, typed as 226 or written as 246 by SuchiToSwadeshpremier; suchi
// writes it (245) before the letter.
#include "engine_frame.h"
#include "engine_registry.h"
#include "suchi_dvb_winkey.h"

namespace glyphrecoder {
namespace {

constexpr ByteSet kNuktas = {226, kWrittenNukta};

constexpr SequenceRule kRules[] = {
    {{kNuktas}, {}},  // the nukta itself: written already, before its letter
    {{{213}, {162}}, {212}, kSSul},
    {{{191}, {162}}, {152}, kSSul},
    {{{219}, {162}, {201, 216}}, {211}, kSSul},
};

}  // namespace

void SwadeshpremierToSuchi(FontConverter& fc) {
  WalkInput(fc, {122, kS3S4}, [&fc](size_t i, uint8_t) -> size_t {
    // The nukta after this byte goes before its output; then the byte's own rule.
    if (kNuktas.contains(fc.InputAt(i + 1))) AppendChecked(fc, kAkrSuc, {245});
    return ApplySequenceOrLookUp(fc, i, kRules, kS3S4);
  });
  ComposeSuchiConjuncts(fc);
}

GLYPHRECODER_ENGINE(SwadeshpremierToSuchi);

}  // namespace glyphrecoder
