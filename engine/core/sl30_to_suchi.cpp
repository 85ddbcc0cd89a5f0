// Sl30ToSuchi: sl30 text in InputText to composed suchi text in OutputBuffer, by the table of the pair
// ("sl30", "suchi"), whose row b holds the suchi text of sl30 byte b. English runs are copied as they stand.
#include <array>
#include <cstdint>

#include "byte_set.h"
#include "font_converter.h"
#include "pass_output.h"

namespace glyphrecoder {
namespace {

// The letters after which the anusvara of a pre-base i with anusvara (113) is set.
constexpr ByteSet kMarkCarriers =
    ByteSet::Range(72, 108) | ByteSet::Range(131, 143) | ByteSet{152, 155, 156, 184, 185, 186, 188, 190, 195} |
    ByteSet::Range(197, 201) | ByteSet{204} | ByteSet::Range(208, 219) | ByteSet{222, 224, 225, 239, 240} |
    ByteSet::Range(242, 248) | ByteSet{252, 253};
constexpr std::string_view kCheck = "Error@S_2_Suc";

// The bytes that go through step 4 alone while no anusvara waits for its letter: the row of the byte, appended
// behind the check. Any other byte (a blank or control byte, "(" that may open an English run, the trail marks,
// the i with anusvara 113) takes the steps in order.
constexpr std::array<bool, 256> kRowOnly = [] {
  std::array<bool, 256> rowOnly{};
  for (int c = 33; c < 256; ++c) rowOnly[static_cast<size_t>(c)] = c != '(' && c != 36 && c != 62 && c != 113;
  return rowOnly;
}();

}  // namespace

// One walk over the text, on local copies of what it reads; the appends go to a PassOutput block.
void Sl30ToSuchi(FontConverter& fc) {
  const std::string_view text = fc.InputText;
  fc.OutputBuffer.clear();
  PassOutput out(fc.OutputBuffer);
  bool markNextLetter = false;
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t c = static_cast<uint8_t>(text[i]);
    if (kRowOnly[c] && !markNextLetter) {  // most letters and signs: step 4 with nothing to mark
      out.Check(kCheck);
      out.PushSourceRow(fc, c);
      i += 1;
      continue;
    }
    if (c <= 32) {  // 1
      out.Check(kCheck);
      out.Push(c);
    } else if (IsEngMarkOpen(text, i)) {  // 2
      out.Sync();
      i = fc.CopyEngMarkRun(i);
      out.Sync();
      continue;
    } else if (c == 36 || c == 62) {  // 3: the sl30 trail marks have no suchi glyph
    } else {  // 4
      if (c == 113) markNextLetter = true;
      out.Check(kCheck);
      out.PushSourceRow(fc, c);
      if (markNextLetter && kMarkCarriers.contains(c)) {
        out.Push(139);
        markNextLetter = false;
      }
    }
    i += 1;
  }
  out.Sync();
  ComposeSuchiConjuncts(fc);
}

}  // namespace glyphrecoder
