// UniToSl30: uni text into sl30.
//
// The spacer 164 and the glyphs 181 and 182 carry no text; the nukta "$" follows its letter (sl30 writes it
// before). ख and half ख with the nukta after them have rules of their own, which come after the nukta has been
// written before the letter: they write the letter alone (a glyph that carries the nukta again would put it in
// twice). The pre-base i 231 takes the anusvara 162 that comes after its cluster: the i's output byte becomes the
// sl30 i with anusvara. A glyph of the arm set, or a sequence rule, arms the slot, and the slot stays open over the
// glyphs of the arm set (the letters of the cluster). A glyph outside the set (a vowel sign, the reph) ends the
// cluster and closes the slot: an anusvara after it belongs to a later syllable, and folding it into the i would
// move it there (स्त्रियां read as स्त्रिंया).
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_group1.h"

namespace glyphrecoder {
namespace {

using namespace sl30_group;

constexpr ByteSet kArm = SpanSet({35, 37, 60, 62, 64, {66, 67}, {69, 74}, {76, 82}, 84, {86, 90}, 92, {94, 98},
                                  {100, 110}, {112, 113}, {115, 117}, 132, {146, 148}, {154, 157}, 163, {165, 171},
                                  173, {175, 176}, 179, 183, {185, 194}, {197, 201}, {204, 207}, {213, 218},
                                  {220, 221}, 223, {225, 227}, 246});

constexpr ByteRule kRuleRows[] = {
    {{{232}, {162}}, {116}},
    {{{134}, {145}}, {129}},
    {{{133}, {133}}, {130}},
    {{{145}, {191}}, {131}},
    {{{190}, {247}, {185}}, {138}},
    {{{190}, {247}, {187}}, {139}},
    {{{190}, {247}, {60}}, {140}},
    {{{190}, {247}, {215}}, {141}},
    {{{190}, {247}, {67}}, {142}},
    {{{183}, {247}}, {148}},
    {{{185}, {36}}, {73}},
    {{{129}, {36}}, {187}},
    {{{159}, {62, 220}}, {155}},
    {{{130}, {217}}, {190}},
    {{{35}, {177}}, {195}},
    {{{206}, {235}}, {209}},
    {{{243}, {230}}, {222}},
    {{{194}, {177}}, {224}},
    {{{140}, {204}}, {225}},
    {{{99}, {197}}, {239}},
    {{{99}, {198}}, {240}},
    {{{226}, {177}}, {242}},
    {{{227}, {247}}, {244}},
    {{{114}, {230}}, {247}},
    {{{178}, {230}}, {218}},
};
constexpr ByteRules kRules{kRuleRows};

}  // namespace

void UniToSl30(FontConverter& fc) {
  RewriteState rewrite;
  WalkInput(fc, {32, kS3S4}, [&](size_t i, uint8_t b) -> size_t {
    if (b == 164 || b == 181 || b == 182) return 1;
    if (fc.InputAt(i + 1) == 36) AppendChecked(fc, kAkrSuc, {182});  // the nukta, before its letter
    if (b == 36) return 1;
    if (rewrite.Ready()) {
      if (b == 162) {
        rewrite.Rewrite(fc, kSucS, 113);
        return 1;
      }
      if (!kArm.contains(b)) rewrite.Clear();
    }
    if (b == 231) rewrite.slot = fc.OutputBuffer.size();
    size_t n = 0;
    if (const ByteRule* rule = MatchByteRule(fc, i, kRules, n)) {
      AppendRule(fc, *rule, kSSul);
      rewrite.armed = true;
      return n;
    }
    ForwardLookupChecked(fc, kS3S4, b);
    if (kArm.contains(b)) rewrite.armed = true;
    return 1;
  });
  ComposeSl30Conjuncts(fc);
}

GLYPHRECODER_ENGINE(UniToSl30);

}  // namespace glyphrecoder
