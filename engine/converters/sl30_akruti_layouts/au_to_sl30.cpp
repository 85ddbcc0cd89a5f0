// AuToSl30: the AU newspaper font into sl30. The nukta (36 or 184) is typed after its letter and goes before it in
// sl30; 237 and 236 are the pre-base i with a reph (and anusvara) that sl30 writes after the next consonant; a
// few half conjuncts take the sign or the AA bar that follows them.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_akruti_layouts.h"

namespace glyphrecoder {
namespace {

using namespace sl30_akruti_layouts;

constexpr LongSequenceRule kSequences[] = {
    {{{232}, {162, 180}}, {116}, kSSul},
    {{{232}, {252}}, {117}, kSSul},
    {{{232}, {90}}, {118}, kSSul},
    {{{126, 212, 240}, {162, 180}}, {124}, kSSul},
    {{{126, 212, 240}, {252}}, {125}, kSSul},
    {{{126, 212, 240}, {90}}, {126}, kSSul},
    {{{190}, {247}, {215}}, {141}, kSSul},
    {{{190}, {247}, {255}, {230}}, {142}, kSSul},
    {{{159}, {220}}, {155}, kSSul},
    {{{241}, {162, 180}}, {162}, kSSul},
    {{{241}, {252}}, {163}, kSSul},
    {{{241}, {90}}, {164}, kSSul},
    {{{130}, {217}}, {190}, kSSul},
    {{{159}, {217}}, {253}, kSSul},
};

constexpr ByteSet kConsonants =
    ByteSet{35, 37, 64} | ByteSet::Range(66, 71) | ByteSet{73, 74} | ByteSet::Range(76, 82) | ByteSet{84} |
    ByteSet::Range(86, 89) | ByteSet::Range(94, 98) | ByteSet::Range(100, 110) | ByteSet::Range(112, 117) |
    ByteSet{132, 150, 157} | ByteSet::Range(165, 167) | ByteSet::Range(169, 173) | ByteSet{175, 176} |
    ByteSet::Range(181, 183) | ByteSet::Range(185, 194) | ByteSet::Range(197, 201) | ByteSet::Range(204, 207) |
    ByteSet::Range(213, 218) | ByteSet{220, 221, 223} | ByteSet::Range(225, 227) | ByteSet{246};

// Half conjuncts that take the O or AU sign or the AA bar after them; before anything else they get a halant.
constexpr ByteSet kHalfConjuncts = {114, 153, 159, 178};

}  // namespace

void AuToSl30(FontConverter& fc) {
  uint8_t suffix = 0;  // 0: none pending
  WalkInput(fc, {32, kS3S4}, [&fc, &suffix](size_t i, uint8_t b) -> size_t {
    const uint8_t b1 = fc.InputAt(i + 1);
    if (b == 60) return 1;
    if (b1 == 36 || b1 == 184) AppendChecked(fc, kAkrSuc, {182});
    if (b == 36 || b == 184) return 1;
    if (b == 237 || b == 236) {
      AppendChecked(fc, kISfS, {111});
      suffix = b == 237 ? 169 : 170;
      return 1;
    }
    if (size_t n = ApplyLongSequence(fc, i, kSequences)) return n;
    ForwardLookupChecked(fc, kS3S4, b);
    const bool consonant = kConsonants.contains(b);
    size_t consumed = 1;
    if (kHalfConjuncts.contains(b)) {
      if (b1 == 244) {
        Append(fc, {123});
        consumed = 2;
      } else if (b1 == 245) {
        Append(fc, {161});
        consumed = 2;
      } else if (b1 == 230) {
        consumed = 2;
      } else {
        Append(fc, {178});  // the byte after it keeps its own turn
      }
    }
    if (suffix != 0 && consonant) {
      AppendChecked(fc, kISfS, {suffix});
      suffix = 0;
    }
    return consumed;
  });
  ComposeSl30Conjuncts(fc);
}

GLYPHRECODER_ENGINE(AuToSl30);

}  // namespace glyphrecoder
