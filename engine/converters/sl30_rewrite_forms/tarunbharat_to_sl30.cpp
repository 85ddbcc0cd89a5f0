// TarunbharatToSl30: tarunbharat text into sl30.
//
// The font types the nukta ")" after its letter (sl30 writes it before) and has the spacer "a" without text. The
// rules of ख and half ख with the nukta come after the nukta has been written before the letter: they write the
// letter alone (a glyph that carries the nukta again would put it in twice). Its
// pre-base i "p" takes the anusvara "'" that follows the letter: the i's output byte becomes the sl30 i with
// anusvara. The slot is armed by a glyph of the arm set right after the "p" or by a sequence rule; any other byte
// that meets an armed slot closes it.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rewrite_forms.h"

namespace glyphrecoder {
namespace {

using namespace sl30_group;

constexpr ByteSet kArmNext = SpanSet({35, 37, 47, {66, 67}, 73, {77, 78}, 86, 88, 94, {98, 102}, {106, 107}, 110,
                                      {114, 119}, {121, 122}, {129, 137}, {140, 141}});

constexpr ByteRule kRuleRows[] = {
    {{{67}, {124}}, {68}},
    {{{40}, {92}}, {108}},
    {{{91}, {39}}, {116}},
    {{{91}, {34}}, {117}},
    {{{91}, {61}}, {118}},
    {{{59}, {34}}, {125}},
    {{{59}, {61}}, {126}},
    {{{42}, {105}}, {129}},
    {{{111}, {111}}, {130}},
    {{{105}, {105}, {104}}, {131}},
    {{{89}, {121}}, {132}},
    {{{74}, {100}}, {133}},
    {{{74}, {109}, {104}}, {134}},
    {{{74}, {121}}, {135}},
    {{{74}, {117}}, {136}},
    {{{94}, {45}, {102}}, {137}},
    {{{94}, {45}, {71}, {104}}, {138}},
    {{{94}, {45}, {103}, {104}}, {139}},
    {{{94}, {45}, {72}, {104}}, {140}},
    {{{94}, {45}, {47}}, {141}},
    {{{94}, {45}, {64}, {104}}, {140}},
    {{{71}, {41}, {104}}, {73}},
    {{{71}, {41}}, {187}},
    {{{40}, {121}}, {155}},
    {{{40}, {117}}, {156}},
    {{{58}, {39}}, {162}},
    {{{58}, {34}}, {163}},
    {{{58}, {61}}, {164}},
    {{{70}, {102}}, {184}},
    {{{70}, {117}}, {185}},
    {{{70}, {115}}, {186}},
    {{{71}, {104}, {96}}, {188}},
    {{{103}, {100}}, {190}},
    {{{79}, {104}, {96}}, {195}},
    {{{98}, {45}, {66}}, {198}},
    {{{78}, {45}, {78}}, {201}},
    {{{122}, {96}}, {208}},
    {{{122}, {95}}, {209}},
    {{{122}, {45}, {103}, {104}}, {210}},
    {{{122}, {45}, {72}, {104}}, {211}},
    {{{122}, {45}, {100}}, {214}},
    {{{122}, {45}, {113}, {104}}, {215}},
    {{{122}, {45}, {81}, {104}}, {216}},
    {{{68}, {100}}, {222}},
    {{{119}, {96}}, {224}},
    {{{87}, {115}}, {225}},
    {{{116}, {124}}, {233}},
    {{{76}, {98}}, {239}},
    {{{76}, {66}}, {240}},
    {{{107}, {96}}, {242}},
    {{{75}, {33}, {104}}, {243}},
    {{{74}, {33}, {104}}, {245}},
    {{{74}, {114}}, {248}},
    {{{74}, {47}}, {247}},
    {{{40}, {105}, {104}}, {252}},
    {{{40}, {100}}, {253}},
};
constexpr ByteRules kRules{kRuleRows};

}  // namespace

void TarunbharatToSl30(FontConverter& fc) {
  RewriteState rewrite;
  WalkInput(fc, {32, kS3S4}, [&](size_t i, uint8_t b) -> size_t {
    if (b == 97) return 1;  // the spacer
    const uint8_t next = fc.InputAt(i + 1);
    if (next == 41) AppendChecked(fc, kAkrSuc, {182});  // the nukta, before its letter
    if (b == 41) return 1;
    if (rewrite.Ready()) {
      if (b == 39) {
        rewrite.Rewrite(fc, kSucS, 113);
        return 1;
      }
      rewrite.Clear();
    }
    if (b == 112) rewrite.slot = fc.OutputBuffer.size();
    if (rewrite.slot != RewriteState::kNone && kArmNext.contains(next)) rewrite.armed = true;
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

GLYPHRECODER_ENGINE(TarunbharatToSl30);

}  // namespace glyphrecoder
