// Sl30ToTarunbharat and Sl30ToJmjteleprinter: sl30 into the fonts whose pre-base i with anusvara is two glyphs, the
// i before the cluster and the anusvara after it (UNI, which writes it so too, is written with the newspaper layout).
//
// The sl30 sign 113 writes the font's i at once and holds the anusvara until a glyph of the anchor set has been
// written (a sequence rule counts as one); the nukta, which sl30 writes before its letter, follows the next
// looked-up glyph as the font's trail byte: the byte that the font's own reader takes for the nukta after its
// letter ("$" for jmjteleprinter, ")" for tarunbharat). The trail marks 36 and 62 of sl30 carry no text: tarunbharat
// writes its spacer for them after the letters that need it, jmjteleprinter looks them up.
#include "engine_frame.h"
#include "engine_registry.h"
#include "pass_output.h"
#include "sl30_rewrite_forms.h"

namespace glyphrecoder {
namespace {

using namespace sl30_group;

struct HeldSignFont {
  bool marksTakeSpacer;  // false: 36 and 62 take their lookup
  ByteSet behind1, behind2;
  uint8_t spacer;
  uint8_t slotByte, heldByte;
  const ByteRules* rules;
  ByteSet anchors;
  uint8_t trail;
};

// One walk over the text, on local copies of what it reads; the appends go to a PassOutput block.
void Sl30ToHeldSignFont(FontConverter& fc, const HeldSignFont& font) {
  const std::string_view text = fc.InputText;
  const auto before = [text](size_t i, size_t k) -> uint8_t { return i >= k ? static_cast<uint8_t>(text[i - k]) : 0; };
  fc.OutputBuffer.clear();
  PassOutput out(fc.OutputBuffer);
  bool trailPending = false, held = false, anchorSeen = false;
  WalkKeepingRuns(fc, out, [&](size_t i, uint8_t b) -> size_t {
    size_t used = 1;
    if (font.marksTakeSpacer && (b == 36 || b == 62)) {
      if (font.behind1.contains(before(i, 1)) || font.behind2.contains(before(i, 2))) out.Push(font.spacer);
      return 1;
    }
    if (b == 181 || b == 182) {
      trailPending = true;
      return 1;
    }
    if (b == 113) {
      out.Check(kISfS);
      out.Push(font.slotByte);
      held = true;
      return 1;
    }
    if (const ByteRule* rule = MatchByteRule(text, i, *font.rules, used)) {
      out.Check(kSSul);
      out.PushOutput(rule->output);
      anchorSeen = true;
      return used;
    }
    out.Check(kS3S4);
    out.PushSourceRow(fc, b);
    if (font.anchors.contains(b)) anchorSeen = true;
    if (trailPending) {
      out.Check(kSISf);
      out.Push(font.trail);
      trailPending = false;
    }
    if (held && anchorSeen) {
      out.Check(kISfS);
      out.Push(font.heldByte);
      held = anchorSeen = false;
    }
    return 1;
  });
  out.Sync();
}

constexpr ByteRule kTarunbharatRuleRows[] = {
    {{{109}, {123}}, {60}},
    {{{109}, {161}}, {62}},
    {{{109}, {171, 172}}, {92}},
    {{{72}, {171, 172}}, {129}},
    {{{92}, {171, 172}}, {131}},
};
constexpr ByteRules kTarunbharatRules{kTarunbharatRuleRows};

// jmjteleprinter's 230 is क्र; क् followed by त्र (क्त्र) is not given it, as that would write क्त्र as क्र: its two
// glyphs are looked up.
constexpr ByteRule kJmjteleprinterRuleRows[] = {
    {{{193}, {150}}, {205}},
    {{{83}, {178}, {81}}, {222}},
    {{{72}, {171, 172}}, {230}},
};
constexpr ByteRules kJmjteleprinterRules{kJmjteleprinterRuleRows};

}  // namespace

// The glyphs after which jmjteleprinter writes the held anusvara: every letter and conjunct.
constexpr ByteSet kLetters = SpanSet({{65, 108}, {131, 143}, 152, {155, 156}, {184, 186}, 188, 190, 195, {197, 201},
                                      204, {208, 219}, 222, {224, 225}, 231, {233, 234}, {239, 240}, {242, 243},
                                      {245, 248}, {252, 253}});

void Sl30ToTarunbharat(FontConverter& fc) {
  // Tarunbharat's own anchor glyphs leave out most letters (क ख ग ज ह ...): the anusvara of किंवा would wait for
  // the व and be written after it. The letters anchor it here as in jmjteleprinter, so it follows the letter it belongs to.
  static constexpr HeldSignFont kFont{
      true,
      {72, 92, 70, 71, 184},
      {72, 92, 70, 71},
      97,
      112,
      39,
      &kTarunbharatRules,
      SpanSet({58, 64, {66, 68}, 71, 75, {77, 78}, 86, 88, 94, {96, 101}, 103, {105, 107}, 110, {112, 114},
               {116, 122}, 125, 163, {251, 253}}) | kLetters,
      41};
  Sl30ToHeldSignFont(fc, kFont);
}

void Sl30ToJmjteleprinter(FontConverter& fc) {
  static constexpr HeldSignFont kFont{
      false,
      {},
      {},
      0,
      91,
      95,
      &kJmjteleprinterRules,
      SpanSet({{64, 108}, {131, 143}, 152, {155, 156}, {184, 188}, 190, {195, 201}, 204, {208, 219}, 222, {224, 225},
               {233, 234}, {239, 240}, {242, 248}, {252, 253}}),
      36};
  Sl30ToHeldSignFont(fc, kFont);
}

GLYPHRECODER_ENGINE(Sl30ToTarunbharat);
GLYPHRECODER_ENGINE(Sl30ToJmjteleprinter);

}  // namespace glyphrecoder
