// ReorderIsfocMarks (also the end of Sl30ToDvw): the glyphs 69-72 and 161-163 are written with the spacer 242 after
// them; a sign that the table wrote behind the spacer moves in front of it. Reads past the end of the text see 0,
// which no rule takes.
#include "isfoc_family.h"

namespace glyphrecoder {

void ReorderIsfocMarks(FontConverter& fc) {
  static constexpr uint8_t kSigns[] = {228, 229, 230, 231, 232, 233, 234, 235, 236, 196, 214, 218, 222, 199, 200};
  static constexpr ByteSet kSpacedGlyphs = {69, 70, 71, 72, 161, 162, 163};
  const ByteText& out = fc.OutputBuffer;
  ByteText& work = fc.WorkBuffer;
  work.clear();
  for (size_t k = 0; k < out.size(); ++k) {
    work.push_back(out.at(k));
    if (!kSpacedGlyphs.contains(out.at(k))) continue;
    // Each sign is tried once, in the list's order, at the position the signs before it have left.
    for (uint8_t x : kSigns) {
      if (out.at(k + 1) == 242 && out.at(k + 2) == x) {
        work.push_back(x);
        work.push_back(242);
        k += 2;
      }
    }
  }
  fc.OutputBuffer = work;
}

}  // namespace glyphrecoder
