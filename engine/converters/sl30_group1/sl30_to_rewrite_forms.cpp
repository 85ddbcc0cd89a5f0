// The two hub-to-font forms that fold a reph or an anusvara into the pre-base i written before the cluster:
// form A (Sl30ToAalekh, Sl30ToPrakashak, Sl30ToShree1SilverComm) and form M (Sl30ToMahatimes, Sl30ToMgshree).
//
// sl30 writes the i (110-112) before its cluster and the reph or anusvara (167-170) after it. The i's output
// position is the slot; a glyph of the arm set after it (or a sequence rule) arms it, and the sign that follows an
// armed slot is folded into the i's byte there instead of being written. Any other byte meeting an armed slot
// closes it. Form M also arms after every glyph of its second set, slot or no slot.
//
// The trail marks 36 and 62 carry no text and go; after क and फ (and ऊ in form M) the font's spacer takes their
// place. The nukta, which sl30 writes before its letter, follows the next looked-up glyph as the trail byte.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_group1.h"

namespace glyphrecoder {
namespace {

using namespace sl30_group;

struct Fold {
  ByteSet signs;
  uint8_t into;
};

struct RewriteForm {
  ByteSet spacerAfter;  // tested on the byte one and two places before the mark
  uint8_t spacer;
  std::span<const Fold> folds;
  const ByteRules* rules;
  ByteSet armAfterLookup;  // empty in form A
  uint8_t trail;
};

constexpr ByteSet kSlotBytes = {110, 111, 112};
constexpr ByteSet kArm = SpanSet({{65, 108}, {131, 143}, 152, {155, 156}, {184, 186}, 188, 190, 195, {197, 201}, 204,
                                  {208, 219}, 222, {224, 225}, 231, {233, 234}, {239, 240}, {242, 243}, {245, 248},
                                  {252, 253}});

void Sl30ToRewriteForm(FontConverter& fc, const RewriteForm& form) {
  RewriteState rewrite;
  bool trailPending = false;
  WalkInput(fc, [&](size_t i) -> size_t {
    if (size_t run = CopyRunAt(fc, i)) return run;
    const uint8_t b = fc.InputAt(i);
    if (b <= 32) {
      AppendChecked(fc, kS3S4, {b});
      return 1;
    }
    if (b == 36 || b == 62) {
      if (form.spacerAfter.contains(Behind(fc, i, 1)) || form.spacerAfter.contains(Behind(fc, i, 2))) {
        Append(fc, {form.spacer});
      }
      return 1;
    }
    if (b == 181 || b == 182) {
      trailPending = true;
      return 1;
    }
    if (rewrite.Ready()) {
      for (const Fold& f : form.folds) {
        if (f.signs.contains(b)) {
          rewrite.Rewrite(fc, kSucS, f.into);
          return 1;
        }
      }
      rewrite.Clear();
    }
    if (kSlotBytes.contains(b)) rewrite.slot = fc.OutputBuffer.size();
    if (rewrite.slot != RewriteState::kNone && kArm.contains(b)) rewrite.armed = true;
    size_t n = 0;
    if (const ByteRule* rule = MatchByteRule(fc, i, *form.rules, n)) {
      AppendRule(fc, *rule, kSSul);
      if (rule->arm == Arm::Set) rewrite.armed = true;
      if (rule->arm == Arm::Clear) rewrite.armed = false;
      return n;
    }
    ForwardLookupChecked(fc, kS3S4, b);
    if (form.armAfterLookup.contains(b)) rewrite.armed = true;
    if (trailPending) {
      AppendChecked(fc, kSISf, {form.trail});
      trailPending = false;
    }
    return 1;
  });
}

constexpr Fold kFoldsA[] = {{{167, 168}, 122}, {{169}, 115}, {{170}, 171}};

constexpr ByteRule kRuleRowsA[] = {
    {{{99}, {165}}, {167}},
    {{{34}, {34}}, {190}},
    {{{223}, {90}}, {202, 107}},
    {{{223}, {221}}, {202}, Arm::Keep},
    {{{241}, {90}}, {206, 107}},
    {{{241}, {221}}, {206}, Arm::Keep},
    {{{72}, {171}}, {211}},
    {{{92}, {171}}, {232}},
};
constexpr ByteRules kRulesA{kRuleRowsA};

constexpr RewriteForm kFormA{{72, 92}, 249, kFoldsA, &kRulesA, {}, 105};

constexpr Fold kFoldsM[] = {{{169}, 237}, {{170}, 236}};

constexpr ByteRule kRuleRowsM[] = {
    {{{196}, {109}}, {64}},
    {{{183}, {77}}, {66}},
    {{{38}, {38}}, {72}},
    {{{78}, {158}}, {74}},
    {{{72}, {171}}, {82}},
    {{{196}, {79}}, {84}},
    {{{251}, {109}}, {111}},
    {{{83}, {84}}, {98}, Arm::Clear},
    {{{76}, {178}, {186}}, {150}},
    {{{107}, {178}}, {153}},
    {{{177}, {178}}, {154}},
    {{{108}, {178}}, {159}},
    {{{178}, {99}}, {163}},
    {{{239}, {158}}, {166}},
    {{{71}, {165}}, {172}},
    {{{99}, {165}}, {173}},
    {{{187}, {90}}, {175}},
    {{{218}, {178}}, {178}, Arm::Clear},
    {{{215}, {171}}, {181}},
    {{{83}, {178}, {81}}, {189}},
    {{{109}, {123}}, {244}, Arm::Clear},
    {{{109}, {161}}, {245}, Arm::Clear},
};
constexpr ByteRules kRulesM{kRuleRowsM};

constexpr RewriteForm kFormM{
    {72, 92, 68},
    164,
    kFoldsM,
    &kRulesM,
    SpanSet({35, 37, 64, {66, 71}, {73, 82}, 84, {86, 89}, 92, {94, 98}, {100, 110}, {112, 117}, 132, 150, 157,
             {165, 167}, {169, 173}, {175, 178}, {181, 183}, {185, 194}, {197, 201}, {204, 207}, {213, 218},
             {220, 221}, 223, {225, 227}, 246}),
    184};

}  // namespace

void Sl30ToAalekh(FontConverter& fc) { Sl30ToRewriteForm(fc, kFormA); }
void Sl30ToPrakashak(FontConverter& fc) { Sl30ToRewriteForm(fc, kFormA); }
void Sl30ToShree1SilverComm(FontConverter& fc) { Sl30ToRewriteForm(fc, kFormA); }
void Sl30ToMahatimes(FontConverter& fc) { Sl30ToRewriteForm(fc, kFormM); }
void Sl30ToMgshree(FontConverter& fc) { Sl30ToRewriteForm(fc, kFormM); }

GLYPHRECODER_ENGINE(Sl30ToAalekh);
GLYPHRECODER_ENGINE(Sl30ToPrakashak);
GLYPHRECODER_ENGINE(Sl30ToShree1SilverComm);
GLYPHRECODER_ENGINE(Sl30ToMahatimes);
GLYPHRECODER_ENGINE(Sl30ToMgshree);

}  // namespace glyphrecoder
