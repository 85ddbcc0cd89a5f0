// Sl30ToAu: sl30 into the AU newspaper font. The hub's trail marks become the spacer 164 after the letters that
// need it; the hub's nukta (before its letter) is typed after the next glyph as the font's nukta 184.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_akruti_layouts.h"

namespace glyphrecoder {
namespace {

using namespace sl30_akruti_layouts;

constexpr LongSequenceRule kSequences[] = {
    {{{203}, {90}}, {37}, kSSul},
    {{{196}, {109}}, {64}, kSSul},
    {{{183}, {77}}, {66}, kSSul},
    {{{241}, {90}}, {70}, kSSul},
    {{{78}, {158}}, {74}, kSSul},
    {{{251}, {109}}, {159, 230}, kSSul},  // श्र (111 is the font's श)
    {{{76}, {178}, {186}}, {45}, kSSul},
    {{{107}, {178}}, {153}, kSSul},
    {{{177}, {178}}, {154}, kSSul},
    {{{108}, {178}}, {159}, kSSul},
    {{{178}, {99}}, {163}, kSSul},
    {{{239}, {158}}, {166}, kSSul},
    {{{71}, {165}}, {172}, kSSul},
    {{{99}, {165}}, {173, 173}, kSSul},
    {{{187}, {90}}, {175}, kSSul},
    {{{218}, {178}}, {178}, kSSul},
    {{{215}, {171}}, {181}, kSSul},
    {{{83}, {178}, {81}}, {189}, kSSul},
    {{{109}, {123}}, {244}, kSSul},
    {{{109}, {161}}, {245}, kSSul},
};

// The nukta, typed after its letter. (201 is the font's ढ: written as the nukta it turned ड़ into ड ढ; the au
// reading rules take 184 after a letter as the nukta.)
constexpr uint8_t kNukta = 184;

// The letters whose trail mark the font writes as its spacer 164.
constexpr ByteSet kSpacerLetters = {70, 184, 185, 186, 233};

}  // namespace

void Sl30ToAu(FontConverter& fc) {
  bool reph = false;
  fc.OutputBuffer.clear();
  for (size_t i = 0; i < fc.InputText.size();) {
    if (size_t next = fc.CopyEngMarkRun(i); next != i) {
      i = next;
      continue;
    }
    const uint8_t b = fc.InputAt(i);
    if (b <= 32) {
      AppendChecked(fc, kS3S4, {b});
    } else if (b == 36 || b == 62) {
      const bool after = (i >= 1 && kSpacerLetters.contains(fc.InputAt(i - 1))) ||
                         (i >= 2 && kSpacerLetters.contains(fc.InputAt(i - 2)));
      if (after) Append(fc, {164});
    } else if (b == 181 || b == 182) {
      reph = true;
    } else if (size_t n = ApplyLongSequence(fc, i, kSequences)) {
      i += n;
      continue;
    } else {
      ForwardLookupChecked(fc, kS3S4, b);
      if (reph) {
        AppendChecked(fc, kSISf, {kNukta});
        reph = false;
      }
    }
    ++i;
  }
}

GLYPHRECODER_ENGINE(Sl30ToAu);

}  // namespace glyphrecoder
