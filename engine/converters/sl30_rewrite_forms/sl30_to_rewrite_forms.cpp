// The hub-to-font form that folds a reph or an anusvara into the pre-base i written before the cluster: form A
// (Sl30ToAalekh, Sl30ToPrakashak, Sl30ToShree1SilverComm). (Maharashtra Times and MG Shree are written with the
// other faces of the newspaper layout, in sl30_lookup_fonts/sl30_to_jagran.cpp.)
//
// sl30 writes the i (110-112) before its cluster and the reph or anusvara (167-170) after it. The i's output
// position is the slot; a glyph of the arm set after it (or a sequence rule) arms it, and the sign that follows an
// armed slot is folded into the i's byte there instead of being written. Any other byte meeting an armed slot
// closes it.
//
// The trail marks 36 and 62 carry no text and go; after क and फ the font's spacer takes their place. The nukta,
// which sl30 writes before its letter, follows the next looked-up glyph as the trail byte.
#include "engine_frame.h"
#include "engine_registry.h"
#include "pass_output.h"
#include "sl30_rewrite_forms.h"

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
  uint8_t trail;
};

constexpr ByteSet kSlotBytes = {110, 111, 112};
constexpr ByteSet kArm = SpanSet({{65, 108}, {131, 143}, 152, {155, 156}, {184, 186}, 188, 190, 195, {197, 201}, 204,
                                  {208, 219}, 222, {224, 225}, 231, {233, 234}, {239, 240}, {242, 243}, {245, 248},
                                  {252, 253}});

// One walk over the text, on local copies of what it reads; the appends go to a PassOutput block. The form is a
// constant of each instance, so that its sets are tested as constants.
template <const RewriteForm& form>
void Sl30ToRewriteForm(FontConverter& fc) {
  const std::string_view text = fc.InputText;
  const auto before = [text](size_t i, size_t k) -> uint8_t { return i >= k ? static_cast<uint8_t>(text[i - k]) : 0; };
  fc.OutputBuffer.clear();
  PassOutput out(fc.OutputBuffer);
  RewriteState rewrite;
  bool trailPending = false;
  WalkKeepingRuns(fc, out, [&](size_t i, uint8_t b) -> size_t {
    size_t used = 1;
    if (b == 36 || b == 62) {
      if (form.spacerAfter.contains(before(i, 1)) || form.spacerAfter.contains(before(i, 2))) out.Push(form.spacer);
      return 1;
    }
    if (b == 181 || b == 182) {
      trailPending = true;
      return 1;
    }
    if (rewrite.Ready()) {
      const Fold* fold = nullptr;
      for (const Fold& f : form.folds) {
        if (f.signs.contains(b)) {
          fold = &f;
          break;
        }
      }
      if (fold) {
        rewrite.Rewrite(out, kSucS, fold->into);
        return 1;
      }
      rewrite.Clear();
    }
    if (kSlotBytes.contains(b)) rewrite.slot = out.size();
    if (rewrite.slot != RewriteState::kNone && kArm.contains(b)) rewrite.armed = true;
    if (const ByteRule* rule = MatchByteRule(text, i, *form.rules, used)) {
      out.Check(kSSul);
      out.PushOutput(rule->output);
      if (rule->arm == Arm::Set) rewrite.armed = true;
      if (rule->arm == Arm::Clear) rewrite.armed = false;
      return used;
    }
    out.Check(kS3S4);
    out.PushSourceRow(fc, b);
    if (trailPending) {
      out.Check(kSISf);
      out.Push(form.trail);
      trailPending = false;
    }
    return 1;
  });
  out.Sync();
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

constexpr RewriteForm kFormA{{72, 92}, 249, kFoldsA, &kRulesA, 105};

}  // namespace

void Sl30ToAalekh(FontConverter& fc) { Sl30ToRewriteForm<kFormA>(fc); }
void Sl30ToPrakashak(FontConverter& fc) { Sl30ToRewriteForm<kFormA>(fc); }
void Sl30ToShree1SilverComm(FontConverter& fc) { Sl30ToRewriteForm<kFormA>(fc); }

GLYPHRECODER_ENGINE(Sl30ToAalekh);
GLYPHRECODER_ENGINE(Sl30ToPrakashak);
GLYPHRECODER_ENGINE(Sl30ToShree1SilverComm);

}  // namespace glyphrecoder
