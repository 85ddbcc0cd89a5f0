// JmjteleprinterToSl30: jmjteleprinter text into sl30.
//
// The font's capital Latin letters are Roman text: each goes into an EngMark run, and a capital right after a run
// joins it, so a word of capitals becomes one run. The nukta ("$" or 150) follows its letter (sl30 writes it
// before). The rules of ख and half ख with the nukta come after the nukta has been written before the letter: they
// write the letter alone (a glyph that carries the nukta again would put it in twice). The pre-base i "[" takes the anusvara "_" after its cluster: the i's output byte becomes the sl30 i with
// anusvara, once a glyph of the arm set or a sequence rule has armed the slot; any other byte closes it.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rewrite_forms.h"

namespace glyphrecoder {
namespace {

using namespace sl30_group;

constexpr ByteSet kCapitals = ByteSet::Range(65, 90);
constexpr ByteSet kNukta = {36, 150};
constexpr ByteSet kArm = SpanSet({33, 35, 59, 64, {97, 103}, {105, 126}, {161, 162}, 164, 174, 176, 197,
                                  {199, 202}, 204, {207, 215}, {217, 227}, {229, 230}, 232, 234});

constexpr ByteRule kRuleRows[] = {
    {{{41}, {95}}, {116}},
    {{{41}, {40}}, {117}},
    {{{41}, {166}}, {118}},
    {{{39}, {40}}, {125}},
    {{{39}, {166}}, {126}},
    {{{37}, {175}}, {129}},
    {{{231}, {47}}, {222}},
    {{{177}, {177}}, {130}},
    {{{175}, {101}}, {131}},
    {{{191}, {121}}, {132}},
    {{{196}, {114}}, {133}},
    {{{196}, {109}}, {134}},
    {{{196}, {122}}, {136}},
    {{{174}, {96}, {97}}, {137}},
    {{{174}, {96}, {98}}, {138}},
    {{{174}, {96}, {99}}, {139}},
    {{{174}, {96}, {100}}, {140}},
    {{{174}, {96}, {118}}, {141}},
    {{{174}, {96}, {167}, {47}}, {142}},
    {{{98}, {36, 150}}, {73}},
    {{{171}, {36, 150}}, {187}},
    {{{193}, {121}}, {155}},
    {{{34}, {95}}, {162}},
    {{{34}, {40}}, {163}},
    {{{34}, {166}}, {164}},
    {{{98}, {94}}, {188}},
    {{{172}, {114}}, {190}},
    {{{104, 178}, {47}, {94}}, {195}},
    {{{160}, {47}}, {204}},
    {{{112}, {60}}, {209}},
    {{{112}, {96}, {99}}, {210}},
    {{{112}, {96}, {114}}, {214}},
    {{{112}, {96}, {118}}, {217}},
    {{{184}, {114}}, {222}},
    {{{115}, {94}}, {224}},
    {{{185}, {110}}, {225}},
    {{{125}, {94}}, {242}},
    {{{195}, {160}, {47}}, {243}},
    {{{216}, {47}}, {247}},
    {{{196}, {119}}, {248}},
    {{{193}, {101}}, {252}},
    {{{193}, {114}}, {253}},
};
constexpr ByteRules kRules{kRuleRows};

// A capital joins the EngMark run that ends the output, or opens one of its own.
void AppendCapital(FontConverter& fc, uint8_t b) {
  fc.CheckOverflow(kSucS);
  if (fc.OutputBuffer.ends_with(")))")) {
    fc.OutputBuffer.set(fc.OutputBuffer.size() - 3, b);
    Append(fc, {41});
  } else {
    Append(fc, {40, 40, 40, b, 41, 41, 41});
  }
}

}  // namespace

void JmjteleprinterToSl30(FontConverter& fc) {
  RewriteState rewrite;
  WalkInput(fc, {32, kS3S4}, [&](size_t i, uint8_t b) -> size_t {
    if (kCapitals.contains(b)) {
      AppendCapital(fc, b);
      return 1;
    }
    if (kNukta.contains(b)) return 1;
    if (kNukta.contains(fc.InputAt(i + 1))) AppendChecked(fc, kAkrSuc, {182});  // before its letter
    if (rewrite.Ready()) {
      if (b == 95) {
        rewrite.Rewrite(fc, kSucS, 113);
        return 1;
      }
      rewrite.Clear();
    }
    if (b == 91) rewrite.slot = fc.OutputBuffer.size();
    if (rewrite.slot != RewriteState::kNone && kArm.contains(b)) rewrite.armed = true;
    size_t n = 0;
    if (const ByteRule* rule = MatchByteRule(fc, i, kRules, n)) {
      AppendRule(fc, *rule, kSSul);
      rewrite.armed = true;
      return n;
    }
    ForwardLookupChecked(fc, kS3S4, b);
    return 1;
  });
  ComposeSl30Conjuncts(fc);
}

GLYPHRECODER_ENGINE(JmjteleprinterToSl30);

}  // namespace glyphrecoder
