// Shreelipi10BhiwandiToSl30: the shreelipi10_bhiwandi font into sl30. The nukta 255 is typed after its letter;
// the pre-base i (60, 174, 237) followed by a consonant and 42 or 165 is the i with anusvara, so the i already
// written becomes 113 and the anusvara glyph is dropped.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_akruti_layouts.h"

namespace glyphrecoder {
namespace {

using namespace sl30_akruti_layouts;

// Every row also marks that a consonant was written.
constexpr LongSequenceRule kSequences[] = {
    {{{228}, {42, 165}}, {116}, kSSul}, {{{228}, {168}}, {117}, kSSul}, {{{228}, {82}}, {118}, kSSul},
    {{{236}, {42, 165}}, {124}, kSSul}, {{{236}, {168}}, {125}, kSSul}, {{{236}, {82}}, {126}, kSSul},
    {{{217}, {42, 165}}, {162}, kSSul}, {{{217}, {168}}, {163}, kSSul}, {{{217}, {82}}, {164}, kSSul},
    {{{69}, {114}}, {188}, kSSul},      {{{223}, {114}}, {195}, kSSul}, {{{78}, {114}}, {224}, kSSul},
    {{{88}, {114}}, {242}, kSSul},
};

constexpr ByteSet kConsonants =
    ByteSet{64, 66} | ByteSet::Range(68, 70) | ByteSet{73, 75} | ByteSet::Range(78, 81) | ByteSet{84, 85, 87, 88} |
    ByteSet{90, 91} | ByteSet::Range(93, 95) | ByteSet::Range(98, 100) | ByteSet{102, 104, 105} |
    ByteSet::Range(107, 111) | ByteSet{113, 116, 118, 123} | ByteSet::Range(126, 143) | ByteSet{159, 163, 166, 167} |
    ByteSet{172, 173} | ByteSet::Range(175, 177) | ByteSet::Range(179, 184) | ByteSet{188, 189, 191, 192, 195, 196} |
    ByteSet{198} | ByteSet::Range(200, 202) | ByteSet::Range(204, 206) | ByteSet::Range(209, 212) |
    ByteSet{215, 216} | ByteSet::Range(219, 221) | ByteSet::Range(223, 225) | ByteSet::Range(229, 231) |
    ByteSet{234, 235, 239, 241} | ByteSet::Range(243, 254);

constexpr ByteSet kPreBaseI = {60, 174, 237};
constexpr ByteSet kDropped = {171, 34, 181, 182};  // marks and spacers without text

}  // namespace

void Shreelipi10BhiwandiToSl30(FontConverter& fc) {
  constexpr size_t kNone = static_cast<size_t>(-1);
  size_t remembered = kNone;
  bool consonant = false;
  WalkInput(fc, {32, kS3S4}, [&](size_t i, uint8_t b) -> size_t {
    if (kDropped.contains(b)) return 1;
    if (fc.InputAt(i + 1) == 255) AppendChecked(fc, kAkrSuc, {182});
    if (b == 255) return 1;
    if (remembered != kNone && consonant) {
      if (b == 42 || b == 165) {
        fc.CheckOverflow(kSucS);
        fc.OutputBuffer.set(remembered, 113);  // the i written at the remembered place
        remembered = kNone;
        consonant = false;
        return 1;
      }
      remembered = kNone;
      consonant = false;
    }
    if (kPreBaseI.contains(b)) remembered = fc.OutputBuffer.size();
    if (remembered != kNone && kConsonants.contains(b)) consonant = true;
    if (size_t n = ApplyLongSequence(fc, i, kSequences)) {
      consonant = true;
      return n;
    }
    ForwardLookupChecked(fc, kS3S4, b);
    return 1;
  });
  ComposeSl30Conjuncts(fc);
}

GLYPHRECODER_ENGINE(Shreelipi10BhiwandiToSl30);

}  // namespace glyphrecoder
