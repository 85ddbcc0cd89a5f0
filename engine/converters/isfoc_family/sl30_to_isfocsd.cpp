// Sl30ToIsfocsd: sl30 into the SD-TT font. The i with anusvara or reph is one glyph in front of its letter: the
// pre-base i written for sl30 110-112 is remembered, and when its letter's reph or reph-with-anusvara (169, 170)
// follows, the i glyph becomes 207 or 208 and the mark is dropped. Some letter pairs have glyphs of their own;
// the nukta is written after its letter (184). The tails of the glyphs are set by AppendIsfocsdTails at the end.
#include "engine_frame.h"
#include "engine_registry.h"
#include "isfoc_family.h"
#include "sl30_rules.h"

namespace glyphrecoder {
namespace {

using namespace sl30rules;

constexpr ByteSet kHubConsonants =
    ByteSet::Range(65, 108) | ByteSet::Range(131, 143) | ByteSet{152, 155, 156, 171, 172, 179, 180} |
    ByteSet::Range(184, 186) | ByteSet{188, 190, 195} | ByteSet::Range(197, 201) | ByteSet{204} |
    ByteSet::Range(208, 219) | ByteSet{222, 224, 225, 231, 233, 234, 239, 240, 242, 243} |
    ByteSet::Range(245, 248) | ByteSet{252, 253};

constexpr ByteSet kNoHalfAfter = {171, 172, 179, 180};

// A letter pair and its glyph; `sets` tells whether the row leaves the consonant flag set or cleared.
struct LetterPair {
  SequenceRule rule;
  bool sets;
};
constexpr ByteSet k98or99 = {98, 99};
constexpr ByteSet kRakar = {171, 172};
constexpr LetterPair kPairs[] = {
    {{{k98or99, {165}}, {66}, kSSul}, true},
    {{{k98or99, {166}}, {67}, kSSul}, true},
    {{{{148, 183}, k98or99}, {73}, kSSul}, true},
    {{{{73}, {179, 180}}, {78, 204}, kSSul}, true},
    {{{{74}, k98or99}, {80}, kSSul}, true},
    {{{{76}, {178}, {186}}, {84}, kSSul}, true},
    {{{{77}, {178}, {90}}, {93}, kSSul}, true},
    {{{{78}, {178}, k98or99}, {94}, kSSul}, false},
    {{{{203}, {90}}, {118}, kSSul}, false},
    {{{{220}, {90}}, {140, 204, 239}, kSSul}, true},
    {{{{204}, {158}}, {120}, kSSul}, true},
    {{{{210}, kRakar}, {124}, kSSul}, true},
    {{{{215}, kRakar}, {131}, kSSul}, true},
    {{{{228}, {218}}, {137}, kSSul}, true},
    {{{{236}, {218}}, {138}, kSSul}, true},
    {{{{223}, {81}}, {145}, kSSul}, true},
    {{{{223}, {82}}, {146}, kSSul}, true},
    {{{{223}, k98or99}, {147}, kSSul}, true},
    {{{{236}, k98or99}, {166}, kSSul}, true},
    {{{{239}, {158}}, {176}, kSSul}, true},
    {{{{240}, {158}}, {177}, kSSul}, false},
    {{{{241}, {90}}, {180, 204}, kSSul}, true},
    {{{{114}, {177}}, {193}, kSSul}, true},
    {{{{117}, {177}}, {194}, kSSul}, false},
};

}  // namespace

void Sl30ToIsfocsd(FontConverter& fc) {
  bool reph = false;
  bool consonant = false;
  long remembered = -1;  // the position of the pre-base i in OutputBuffer, or none
  WalkInput(fc, [&](size_t i) -> size_t {
    const size_t run = fc.CopyEngMarkRun(i);
    if (run != i) return run - i;
    const uint8_t b = fc.InputAt(i);
    if (b >= 1 && b <= 32) {
      AppendChecked(fc, kS3S4, {b});
      return 1;
    }
    if (b == 36 || b == 62) return 1;
    if (b == 181 || b == 182) {
      reph = true;
      return 1;
    }
    if (remembered >= 0 && consonant) {
      if (b == 169 || b == 170) {
        fc.CheckOverflow(kSucS);
        fc.OutputBuffer.set(static_cast<size_t>(remembered), b == 169 ? 207 : 208);
        remembered = -1;
        consonant = false;
        return 1;
      }
      remembered = -1;
      consonant = false;
    }
    if (b == 110 || b == 111 || b == 112) remembered = static_cast<long>(fc.OutputBuffer.size());
    if (remembered >= 0 && kHubConsonants.contains(b)) consonant = !kNoHalfAfter.contains(fc.InputAt(i + 1));
    for (const LetterPair& p : kPairs) {
      if (size_t n = ApplySequence(fc, i, {&p.rule, 1})) {
        consonant = p.sets;
        return n;
      }
    }
    ForwardLookupChecked(fc, kS3S4, b);
    if (reph) {
      AppendChecked(fc, kSISf, {184});
      reph = false;
    }
    return 1;
  });
  AppendIsfocsdTails(fc);
}

GLYPHRECODER_ENGINE(Sl30ToIsfocsd);

}  // namespace glyphrecoder
