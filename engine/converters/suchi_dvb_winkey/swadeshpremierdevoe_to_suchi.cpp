// SwadeshpremierdevoeToSuchi: swadeshpremierdevoe text into suchi. It is on the main road: the conversion front
// turns text of swadeshpremierdevoe into suchi before anything else happens to it.
//
// Only the bytes up to 32 pass through: the printable ASCII bytes are glyphs of the font and go through the
// lookup like the others. The nukta 246 that SuchiToSwadeshpremierdevoe writes after a letter is read back as the
// nukta before it.
#include "engine_frame.h"
#include "engine_registry.h"
#include "suchi_dvb_winkey.h"

namespace glyphrecoder {
namespace {

// Font sequences with a suchi text of their own.
constexpr SequenceRule kRules[] = {
    {{{212}, {233}}, {212}, kSSul},
    {{{239}, {212}}, {252, 153}, kSSul},
    {{{202}, {233}}, {152}, kSSul},
    {{{202}, {242}, {233}}, {152, 254}, kSSul},
    {{{218}, {242}, {233}}, {253, 229}, kSSul},
    {{{218}, {244}, {233}}, {253, 254}, kSSul},
    {{{219}, {194}}, {204}, kSSul},
    {{{166}, {233}}, {207}, kSSul},
    {{{186}, {193}, {226, 251}}, {211}, kSSul},
};

}  // namespace

void SwadeshpremierdevoeToSuchi(FontConverter& fc) {
  WalkInput(fc, {32, kS3S4}, [&fc](size_t i, uint8_t b) -> size_t {
    if (b == kWrittenNukta) return 1;  // the nukta itself: written already, before its letter
    if (fc.InputAt(i + 1) == kWrittenNukta) AppendChecked(fc, kSSul, {245});
    return ApplySequenceOrLookUp(fc, i, kRules, kS3S4);
  });
  ComposeSuchiConjuncts(fc);
}

GLYPHRECODER_ENGINE(SwadeshpremierdevoeToSuchi);

}  // namespace glyphrecoder
