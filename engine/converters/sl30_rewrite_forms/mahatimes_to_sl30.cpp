// MahatimesToSl30: mahatimes text into sl30.
//
// The marks "$" and ">" carry no text here unless "$" follows a letter, where it is the nukta, as 184 is: sl30
// writes the nukta before its letter. 237 and 236 are the pre-base i with reph (with anusvara): the i is written
// at once and the reph waits for the first glyph of the anchor set. The half forms 114 125 147 153 159 178 take
// the sign after them: the stem 230 makes the full letter, 244 and 245 the full letter with E or AI; before any
// other byte the half form stands as the letter with its halant, and that byte is read as itself.
#include <array>
#include <cstdint>

#include "engine_frame.h"
#include "engine_registry.h"
#include "pass_output.h"
#include "sl30_rewrite_forms.h"
#include "family_bytes.h"

namespace glyphrecoder {
namespace {

using namespace sl30_group;

constexpr ByteSet kHalfForms = family_bytes::mahatimes::kFullRows;
constexpr ByteSet kAnchors = SpanSet({35, 37, 64, {66, 71}, {73, 82}, 84, {86, 89}, 92, {94, 98}, {100, 110},
                                      {112, 117}, 132, 150, 157, {165, 167}, {169, 173}, {175, 178}, {181, 183},
                                      {185, 194}, {197, 201}, {204, 207}, {213, 218}, {220, 221}, 223, {225, 227},
                                      246});

// The bytes that take their row and nothing else while no reph waits and no nukta follows them: most letters and
// signs of a text.
constexpr std::array<bool, 256> kRowOnly = [] {
  std::array<bool, 256> rowOnly{};
  for (int b = 33; b < 256; ++b) {
    rowOnly[static_cast<size_t>(b)] =
        b != 36 && b != 62 && b != 184 && b != 236 && b != 237 && !kHalfForms.contains(static_cast<uint8_t>(b));
  }
  return rowOnly;
}();

}  // namespace

// One walk over the text, on local copies of what it reads; the appends go to a PassOutput block.
void MahatimesToSl30(FontConverter& fc) {
  const std::string_view text = fc.InputText;
  fc.OutputBuffer.clear();
  PassOutput out(fc.OutputBuffer);
  uint8_t held = 0;  // the reph sign waiting for its anchor; 0: none
  for (size_t i = 0, used = 1; i < text.size(); i += used) {
    used = 1;
    const uint8_t b = static_cast<uint8_t>(text[i]);
    const uint8_t next = i + 1 < text.size() ? static_cast<uint8_t>(text[i + 1]) : 0;
    if (kRowOnly[b] && held == 0 && next != 36 && next != 184) {
      out.Check(kS3S4);
      out.PushSourceRow(fc, b);
      continue;
    }
    if (PushBlank(out, b)) continue;
    if (b == 36 || b == 62) continue;
    if (next == 36 || next == 184) {
      out.Check(kAkrSuc);
      out.Push(182);
    }
    if (b == 184) continue;
    if (b == 237 || b == 236) {
      out.Check(kISfS);
      out.Push(111);
      held = b == 237 ? 169 : 170;
      continue;
    }
    out.Check(kS3S4);
    out.PushSourceRow(fc, b);
    uint8_t at = b;
    if (kHalfForms.contains(b)) {
      if (next == 244 || next == 245 || next == 230) {
        if (next != 230) out.Push(next == 244 ? 123 : 161);
        used = 2;
        at = next;
      } else {
        // The half form before any other byte: its halant, and the byte is left for its own rules instead of
        // being swallowed with its letter.
        out.Push(178);
      }
    }
    if (held != 0 && kAnchors.contains(at)) {
      out.Check(kISfS);
      out.Push(held);
      held = 0;
    }
  }
  out.Sync();
  ComposeSl30Conjuncts(fc);
}

GLYPHRECODER_ENGINE(MahatimesToSl30);

}  // namespace glyphrecoder
