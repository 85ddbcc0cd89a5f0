// MilanToSl30: the milan font into sl30. The font types its nukta 165 after the letter, where sl30 writes it
// before; its conjuncts and the hooked letters are sequences of plain glyphs.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_akruti_layouts.h"

namespace glyphrecoder {
namespace {

using namespace sl30_akruti_layouts;

constexpr LongSequenceRule kSequences[] = {
    {{{107}, {58}}, {72}, kSSul},
    {{{107}, {101}, {58}}, {72, 123}, kSSul},
    {{{107}, {69}, {58}}, {72, 161}, kSSul},
    {{{102}, {58}}, {92}, kSSul},
    {{{112}, {59}, {58}}, {92}, kSSul},
    {{{74}, {99}}, {129}, kSSul},
    {{{106}, {106}}, {130}, kSSul},
    {{{99}, {99}, {59}}, {131}, kSSul},
    {{{72}, {110}, {59}}, {133}, kSSul},
    {{{72}, {91}, {59}}, {134}, kSSul},
    {{{72}, {108}}, {135}, kSSul},
    {{{72}, {118}, {59}}, {129}, kSSul},
    {{{86}, {60}, {107}, {58}}, {137}, kSSul},
    {{{86}, {60}, {75}, {59}}, {138}, kSSul},
    {{{86}, {60}, {103}, {59}}, {139}, kSSul},
    {{{86}, {60}, {71}, {59}}, {140}, kSSul},
    {{{86}, {60}, {109}, {59}}, {141}, kSSul},
    {{{86}, {60}, {90}, {59}}, {142}, kSSul},
    {{{35}, {60}, {36}}, {78}, kSSul},
    {{{35}, {59}, {165}}, {152}, kSSul},
    {{{75}, {165}}, {153}, kSSul},
    {{{83}, {108}}, {155}, kSSul},
    {{{83}, {118}, {59}}, {156}, kSSul},
    {{{107}, {107}, {58}}, {184}, kSSul},
    {{{107}, {118}, {59}}, {185}, kSSul},
    {{{75}, {62}, {59}}, {188}, kSSul},
    {{{103}, {110}, {59}}, {190}, kSSul},
    {{{122}, {59}, {62}}, {195}, kSSul},
    {{{33}, {60}, {36}}, {198}, kSSul},
    {{{70}, {59}}, {204}, kSSul},
    {{{100}, {38}}, {209}, kSSul},
    {{{100}, {60}, {103}, {59}}, {211}, kSSul},
    {{{100}, {60}, {110}, {59}}, {214}, kSSul},
    {{{100}, {60}, {98}, {59}}, {215}, kSSul},
    {{{112}, {62}, {59}}, {224}, kSSul},
    {{{112}, {116}, {59}}, {225}, kSSul},
    {{{123}, {33}}, {239}, kSSul},
    {{{123}, {64}}, {240}, kSSul},
    {{{125}, {59}, {62}}, {242}, kSSul},
    {{{115}, {70}, {59}}, {243}, kSSul},
    {{{72}, {70}, {59}}, {245}, kSSul},
};

}  // namespace

void MilanToSl30(FontConverter& fc) {
  WalkInput(fc, {32, kS3S4}, [&fc](size_t i, uint8_t b) -> size_t {
    // The nukta after a letter goes before it in sl30 (a consonant followed by 165 gets 182 before its own
    // output); the nukta itself is then dropped.
    if (fc.InputAt(i + 1) == 165) AppendChecked(fc, kAkrSuc, {182});
    if (b == 165) return 1;
    if (size_t n = ApplyLongSequence(fc, i, kSequences)) return n;
    ForwardLookupChecked(fc, kS3S4, b);
    return 1;
  });
  ComposeSl30Conjuncts(fc);
}

GLYPHRECODER_ENGINE(MilanToSl30);

}  // namespace glyphrecoder
