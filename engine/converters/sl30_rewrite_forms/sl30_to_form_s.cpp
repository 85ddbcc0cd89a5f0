// Sl30ToShashwati, Sl30ToShreepireted and Sl30ToWinkeymono: one procedure over the tables of each font.
//
// The trail marks 36 and 62 carry no text: after the letters that need it the fonts have a spacer, "A" after the
// क-type letters and "=" after ङ ल ळ. The nukta, which sl30 writes before its letter, follows the next
// looked-up glyph as the trail byte 201.
#include "engine_frame.h"
#include "engine_registry.h"
#include "pass_output.h"
#include "sl30_rewrite_forms.h"

namespace glyphrecoder {
namespace {

using namespace sl30_group;

constexpr ByteSet kWideSpacerAfter = {72, 70, 71, 92, 186, 233, 234};
constexpr ByteSet kNarrowSpacerAfter = {105, 99, 76};

constexpr ByteRule kRuleRows[] = {
    {{{72}, {171}}, {199}},
    {{{92}, {171}}, {200}},
};
constexpr ByteRules kRules{kRuleRows};

void Sl30ToFormS(FontConverter& fc) {
  const std::string_view text = fc.InputText;
  fc.OutputBuffer.clear();
  PassOutput out(fc.OutputBuffer);
  bool trailPending = false;
  WalkKeepingRuns(fc, out, [&](size_t i, uint8_t b) -> size_t {
    size_t used = 1;
    if (b == 36 || b == 62) {
      const uint8_t before = i >= 1 ? static_cast<uint8_t>(text[i - 1]) : 0;
      if (kWideSpacerAfter.contains(before)) out.Push(65);
      if (kNarrowSpacerAfter.contains(before)) out.Push(61);
      return 1;
    }
    if (b == 181 || b == 182) {
      trailPending = true;
      return 1;
    }
    if (const ByteRule* rule = MatchByteRule(text, i, kRules, used)) {
      out.Check(kSSul);
      out.PushOutput(rule->output);
      return used;
    }
    out.Check(kS3S4);
    out.PushSourceRow(fc, b);
    if (trailPending) {
      out.Check(kSISf);
      out.Push(201);
      trailPending = false;
    }
    return 1;
  });
  out.Sync();
}

}  // namespace

void Sl30ToShashwati(FontConverter& fc) { Sl30ToFormS(fc); }
void Sl30ToShreepireted(FontConverter& fc) { Sl30ToFormS(fc); }
void Sl30ToWinkeymono(FontConverter& fc) { Sl30ToFormS(fc); }

GLYPHRECODER_ENGINE(Sl30ToShashwati);
GLYPHRECODER_ENGINE(Sl30ToShreepireted);
GLYPHRECODER_ENGINE(Sl30ToWinkeymono);

}  // namespace glyphrecoder
