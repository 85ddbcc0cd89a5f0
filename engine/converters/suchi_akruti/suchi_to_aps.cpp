// SuchiToAps: suchi into aps. क्र and फ्र are written with the join 227 and the end 138, the rakar forms of
// च्, ज्, ख् and स् with the join; the E and AI signs with their anusvara or reph are one glyph each, and so is the
// join with the II forms. The mark 244 carries no text. Every check is titled "Error@Suc_2_Aps".
#include "engine_registry.h"
#include "suchi_akruti.h"

namespace glyphrecoder {
namespace {

constexpr ByteSet kAnusvaras = {139, 140};

constexpr SequenceRule kRules[] = {
    {{{253}, {125}}, {137, 227, 138}, kSucAps},
    {{{167}, {226}, {125}}, {150, 227}, kSucAps},
    {{{168}, {226}, {125}}, {153, 227}, kSucAps},
    {{{162}, {226}, {125}}, {208, 227}, kSucAps},
    {{{186}, {226}, {125}}, {213, 227}, kSucAps},
    {{{244}}, {}},  // the mark carries no text
    {{{190}, kAnusvaras}, {242}, kSucAps},
    {{{190}, {123}}, {243}, kSucAps},
    {{{190}, {124}}, {244}, kSucAps},
    {{{238}, kAnusvaras}, {246}, kSucAps},
    {{{238}, {123}}, {247}, kSucAps},
    {{{238}, {124}}, {248}, kSucAps},
    {{{227, 195}, kAnusvaras}, {227, 233}, kSucAps},
    {{{227, 195}, {123}}, {227, 234}, kSucAps},
    {{{227, 195}, {124}}, {227, 235}, kSucAps},
    {{{227, 195}}, {227, 232}, kSucAps},
};

}  // namespace

void SuchiToAps(FontConverter& fc) {
  WalkInput(fc, [&fc](size_t i) -> size_t {
    const uint8_t b = fc.InputAt(i);
    if (b == 34) {
      AppendChecked(fc, kSucAps, {96});
      return 1;
    }
    if (b <= 122) {
      AppendChecked(fc, kSucAps, {b});
      return 1;
    }
    if (b == 152 && fc.InputAt(i + 1) == 125) {  // फ्र: four bytes, more than a sequence row holds
      AppendChecked(fc, kSucAps, {185, 227, 198, 138});
      return 2;
    }
    return ApplySequenceOrLookUp(fc, i, kRules, kSucAps);
  });
}

GLYPHRECODER_ENGINE(SuchiToAps);

}  // namespace glyphrecoder
