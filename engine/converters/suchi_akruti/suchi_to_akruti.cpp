// SuchiToAkruti: suchi into akruti. The hub's nukta (230 or 245) stands before its letter; akruti types it after
// the letter (245 or 246), written behind the output of the next looked-up byte. The stem 226 (or 251) with a sign
// after it is one akruti glyph, and so are क्र, फ्र and the rakar forms of ख्, झ् and स्. The mark 244 carries no
// text. Every check is titled "Error@Suc_2_Akr".
#include "engine_registry.h"
#include "suchi_akruti.h"

namespace glyphrecoder {
namespace {

constexpr ByteSet kStems = {226, 251};
constexpr ByteSet kAnusvaras = {139, 140};

constexpr SequenceRule kRules[] = {
    {{{253}, {125}}, {199, 197}, kSucAkr},
    {{{152}, {125}}, {252, 197}, kSucAkr},
    {{{162}, {226}, {125}}, {200, 184}, kSucAkr},
    {{{168}, {226}, {125}}, {203, 184}, kSucAkr},
    {{{186}, {226}, {125}}, {232, 184}, kSucAkr},
    {{{190}, kAnusvaras}, {202}, kSucAkr},
    {{{238}, kAnusvaras}, {255}, kSucAkr},
    {{kStems, {238}, kAnusvaras}, {206}, kSucAkr},
    {{kStems, {125}}, {207}, kSucAkr},
    {{kStems, {190}, kAnusvaras}, {221}, kSucAkr},
    {{kStems, {229, 234}}, {233}, kSucAkr},
    {{kStems, {231, 235}}, {234}, kSucAkr},
    {{kStems, {190}}, {248}, kSucAkr},
    {{kStems, {238}}, {249}, kSucAkr},
};

}  // namespace

void SuchiToAkruti(FontConverter& fc) {
  uint8_t mark = 0;  // the nukta waiting for its letter; 0: none
  WalkInput(fc, [&fc, &mark](size_t i) -> size_t {
    const uint8_t b = fc.InputAt(i);
    if (b == 244) return 1;
    if (b == 34) {
      AppendChecked(fc, kSucAkr, {96});
      return 1;
    }
    if (b <= 122) {
      AppendChecked(fc, kSucAkr, {b});
      return 1;
    }
    if (b == 230) {
      mark = 245;
      return 1;
    }
    if (b == 245) {
      mark = 246;
      return 1;
    }
    if (size_t n = ApplySequence(fc, i, kRules)) return n;
    // One check before the lookup covers the nukta too.
    ForwardLookupChecked(fc, kSucAkr, b);
    if (mark != 0) Append(fc, {mark});
    mark = 0;
    return 1;
  });
}

GLYPHRECODER_ENGINE(SuchiToAkruti);

}  // namespace glyphrecoder
