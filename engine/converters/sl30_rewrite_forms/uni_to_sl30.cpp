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
#include "pass_output.h"
#include "sl30_rewrite_forms.h"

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

// One walk over the text, on local copies of what it reads; the appends go to a PassOutput block.
void UniToSl30(FontConverter& fc) {
  const std::string_view text = fc.InputText;
  fc.OutputBuffer.clear();
  PassOutput out(fc.OutputBuffer);
  RewriteState rewrite;
  for (size_t i = 0, used = 1; i < text.size(); i += used) {
    used = 1;
    const uint8_t b = static_cast<uint8_t>(text[i]);
    if (PushBlank(out, b)) continue;
    if (b == 164 || b == 181 || b == 182) continue;
    if (i + 1 < text.size() && text[i + 1] == 36) {  // the nukta, before its letter
      out.Check(kAkrSuc);
      out.Push(182);
    }
    if (b == 36) continue;
    if (rewrite.Ready()) {
      if (b == 162) {
        rewrite.Rewrite(out, kSucS, 113);
        continue;
      }
      if (!kArm.contains(b)) rewrite.Clear();
    }
    if (b == 231) rewrite.slot = out.size();
    if (const ByteRule* rule = MatchByteRule(text, i, kRules, used)) {
      out.Check(kSSul);
      out.PushOutput(rule->output);
      rewrite.armed = true;
      continue;
    }
    out.Check(kS3S4);
    out.PushSourceRow(fc, b);
    if (kArm.contains(b)) rewrite.armed = true;
  }
  out.Sync();
  ComposeSl30Conjuncts(fc);
}

GLYPHRECODER_ENGINE(UniToSl30);

}  // namespace glyphrecoder
