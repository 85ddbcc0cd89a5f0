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
#include <array>
#include <cstdint>
#include <type_traits>

#include "engine_frame.h"
#include "engine_registry.h"
#include "newspaper_output.h"
#include "sl30_rewrite_forms.h"

namespace glyphrecoder {
namespace {

using namespace sl30_group;
using newspaper::NewspaperOutput;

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

// What a byte is to the walk, as one load: its kind in the low bits, and two flags.
enum ByteKind : uint8_t {
  kRow = 1,       // takes its row (no rule starts with it): most letters and signs
  kRowOrRule,     // its row when no rule can match with the byte after it
  kBlank,         // a control byte or a blank, written as it stands
  kNoText,        // 164, 181 and 182: left out
  kOther,         // the nukta "$" and the pre-base i 231: the long way
  kKindBits = 7,
  kArms = 8,      // a glyph of the arm set
  kNukta = 16,    // "$": the byte before it takes the nukta 182 before its glyphs
  // The tests of the stretch, as one bit each: the kind is kRow (and the glyph is of the arm set).
  kPlain = 32,
  kPlainArm = 64,
};
constexpr std::array<uint8_t, 256> kKinds = [] {
  std::array<uint8_t, 256> kinds{};
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    uint8_t kind = kRow;
    if (b <= 32) {
      kind = kBlank;
    } else if (b == 164 || b == 181 || b == 182) {
      kind = kNoText;
    } else if (b == 36 || b == 231) {
      kind = kOther;
    } else if (kRules.byFirst[byte] != 0) {
      kind = kRowOrRule;
    }
    if (kArm.contains(byte)) kind |= kArms;
    if (b == 36) kind |= kNukta;
    if ((kind & kKindBits) == kRow) kind |= (kind & kArms) != 0 ? kPlain | kPlainArm : kPlain;
    kinds[static_cast<size_t>(b)] = kind;
  }
  return kinds;
}();

}  // namespace

// One walk over the text, writing into a NewspaperOutput block: while the text is far from the limit, the bytes that
// take their row (only the glyphs of the arm set while a slot is open), blanks and the glyphs that carry no text go
// without checks; every other byte takes the long way with its checks.
void UniToSl30(FontConverter& fc) {
  const std::string_view text = fc.InputText;
  // InputText is a string: the byte after its end reads as 0, as a position past the end does.
  const auto* const start = reinterpret_cast<const uint8_t*>(text.data());
  const uint8_t* const end = start + text.size();
  fc.OutputBuffer.clear();
  newspaper::Room room;
  NewspaperOutput out(fc.OutputBuffer, room);
  const newspaper::SourceRows rows(fc);
  RewriteState rewrite;
  const uint8_t* p = start;
  // The stretch read without checks holds while every step, the long way too, writes at most kMostPerByte bytes for
  // each byte it reads: it is worked out again when the walk reaches its end.
  const uint8_t* safe = p;
  while (p < end) {
    if (p >= safe) safe = out.SafeEnd(p, end);
    if (p < safe) {
      const uint8_t* const from = p;
      uint8_t* to = out.at;
      uint8_t seen = 0;  // the flags of the bytes taken: whether a glyph of the arm set armed the slot
      // While a slot is open, the glyphs of the arm set alone (and blanks, and glyphs that carry no text) keep it
      // as it is: any other byte takes the long way.
      const auto stretch = [&](auto slotOpen) {
        constexpr uint8_t kNeeds = decltype(slotOpen)::value ? kArms : 0;
        constexpr uint8_t kTakes = decltype(slotOpen)::value ? kPlainArm : kPlain;
        while (p < safe) {
          const uint8_t b = *p;
          const uint8_t kind = kKinds[b];
          if ((kind & kTakes) != 0) [[likely]] {
            to = rows.Copy(to, b);
          } else if ((kind & (kKindBits | kNeeds)) == (kRowOrRule | kNeeds) &&
                     (kRules.byFirst[b] & kRules.bySecond[p[1]]) == 0) {
            to = rows.Copy(to, b);
          } else if ((kind & kKindBits) == kBlank) {
            *to = b;
            to += b != 0;
          } else if ((kind & kKindBits) != kNoText) {
            break;
          }
          seen |= kind;
          ++p;
        }
      };
      if (rewrite.slot == RewriteState::kNone) {
        stretch(std::false_type{});
      } else {
        stretch(std::true_type{});
      }
      rewrite.armed = rewrite.armed || (seen & kArms) != 0;
      // The stretch takes a glyph without looking at the byte after it: when that is the nukta, the nukta 182 goes
      // before the glyph's bytes, as the long way writes it.
      if (p > from && (kKinds[*p] & kNukta)) {
        const uint8_t last = kKinds[p[-1]] & kKindBits;
        if (last == kRow || last == kRowOrRule) to = rows.NuktaBefore(to, p[-1]);
      }
      out.at = to;
      if (p >= safe) continue;
    }
    const size_t i = static_cast<size_t>(p - start);
    const uint8_t b = *p;
    size_t used = 1;
    // The pre-base i with no nukta after it, the most common byte of the long way: what the steps below do with it
    // (no row starts with it and it is not of the arm set), without them.
    static_assert(kRules.byFirst[231] == 0 && !kArm.contains(231), "231 takes its row and opens the slot");
    if (b == 231 && p[1] != 36) {
      if (rewrite.Ready()) rewrite.Clear();
      rewrite.slot = out.size();
      out.Check(kS3S4);
      out.PushRow(rows, b);
      ++p;
      continue;
    }
    // A glyph that closes an armed slot without the anusvara: the slot is closed, and the glyph is taken again as
    // any glyph while no slot is open (the stretch takes it when it can), as the steps below would take it.
    if (rewrite.Ready() && b > 32 && b != 36 && b != 162 && b != 164 && b != 181 && b != 182 && !kArm.contains(b)) {
      rewrite.Clear();
      continue;
    }
    if (b <= 32) {
      out.Check(kS3S4);
      out.Push(b);
      ++p;
      continue;
    }
    if (b == 164 || b == 181 || b == 182) {
      ++p;
      continue;
    }
    if (p[1] == 36) {  // the nukta, before its letter
      out.Check(kAkrSuc);
      out.Push(182);
    }
    if (b == 36) {
      ++p;
      continue;
    }
    if (rewrite.Ready()) {
      if (b == 162) {
        out.Check(kSucS);
        out.Set(rewrite.slot, 113);
        rewrite.Clear();
        ++p;
        continue;
      }
      if (!kArm.contains(b)) rewrite.Clear();
    }
    if (b == 231) rewrite.slot = out.size();
    if (const ByteRule* rule = MatchByteRule(text, i, kRules, used)) {
      out.Check(kSSul);
      out.PushOutput(rule->output);
      rewrite.armed = true;
      p += used;
      continue;
    }
    out.Check(kS3S4);
    out.PushRow(rows, b);
    if (kArm.contains(b)) rewrite.armed = true;
    ++p;
  }
  out.Flush();
  ComposeSl30Conjuncts(fc);
}

GLYPHRECODER_ENGINE(UniToSl30);

}  // namespace glyphrecoder
