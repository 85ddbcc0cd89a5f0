// Sl30ToShreelipi10Bhiwandi: sl30 into the shreelipi10_bhiwandi font. A trail mark after the hooked letters
// becomes 171; the hub's nukta is typed after the next glyph, and the anusvara of the pre-base i after the next
// consonant.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_akruti_layouts.h"

namespace glyphrecoder {
namespace {

using namespace sl30_akruti_layouts;

// Every row also clears the consonant flag.
constexpr LongSequenceRule kSequences[] = {
    {{{216}, {203}}, {90}, kSSul},  {{{196}, {109}}, {105}, kSSul}, {{{81}, {158}}, {126}, kSSul},
    {{{196}, {79}}, {128}, kSSul},  {{{129}, {109}}, {129}, kSSul}, {{{130}, {109}}, {131}, kSSul},
    {{{251}, {109}}, {155}, kSSul}, {{{78}, {158}}, {159}, kSSul},  {{{82}, {231}}, {184}, kSSul},
    {{{81}, {231}}, {198}, kSSul},  {{{206}, {109}}, {220}, kSSul}, {{{84}, {231}}, {235}, kSSul},
};

constexpr ByteSet kHubConsonants = ByteSet::Range(64, 108) | ByteSet::Range(131, 143) | ByteSet{152, 155, 156} |
                                   ByteSet::Range(184, 188) | ByteSet{190} | ByteSet::Range(195, 201) |
                                   ByteSet{204} | ByteSet::Range(208, 219) | ByteSet{222, 224, 225, 233, 234} |
                                   ByteSet{239, 240} | ByteSet::Range(242, 248) | ByteSet{252, 253};

// The nukta, typed after its letter: 255, which the shreelipi10_bhiwandi reading rules take as the nukta (201, the
// byte the rule first wrote, they read as a glyph of its own).
constexpr uint8_t kNukta = 255;

constexpr ByteSet kHookedLetters = {70, 71, 72, 92, 184, 185, 186, 234};

}  // namespace

void Sl30ToShreelipi10Bhiwandi(FontConverter& fc) {
  bool reph = false, consonant = false;
  uint8_t suffix = 0;  // 0: none pending
  fc.OutputBuffer.clear();
  for (size_t i = 0; i < fc.InputText.size();) {
    if (size_t next = fc.CopyEngMarkRun(i); next != i) {
      i = next;
      continue;
    }
    const uint8_t b = fc.InputAt(i);
    if (b <= 32) {
      AppendChecked(fc, kS3S4, {b});
      ++i;
      continue;
    }
    if (b == 36 || b == 62) {
      const bool after = (i >= 1 && kHookedLetters.contains(fc.InputAt(i - 1))) ||
                         (i >= 2 && kHookedLetters.contains(fc.InputAt(i - 2)));
      if (after) Append(fc, {171});
      // the mark itself goes on to the lookup
    }
    if (b == 181 || b == 182) {
      reph = true;
      ++i;
      continue;
    }
    if (b == 113) {
      AppendChecked(fc, kISfS, {60});
      suffix = 165;
      ++i;
      continue;
    }
    if (size_t n = ApplyLongSequence(fc, i, kSequences)) {
      consonant = false;
      i += n;
      continue;
    }
    ForwardLookupChecked(fc, kS3S4, b);
    if (kHubConsonants.contains(b)) consonant = true;
    if (reph) {
      AppendChecked(fc, kSISf, {kNukta});
      reph = false;
    }
    if (suffix != 0 && consonant) {
      AppendChecked(fc, kISfS, {suffix});
      suffix = 0;
      consonant = false;
    }
    ++i;
  }
}

GLYPHRECODER_ENGINE(Sl30ToShreelipi10Bhiwandi);

}  // namespace glyphrecoder
