// ReorderDvbMarks: the end of SuchiToDvb. The glyphs 141 and 177 take their spacer 250 after the sign that follows
// them: 141 250 X becomes 141 X 250 for the signs X of the list.
#include <algorithm>
#include <string_view>
#include <utility>

#include "suchi_dvb_winkey.h"

namespace glyphrecoder {

void ReorderDvbMarks(FontConverter& fc) {
  // Each sign is tried in turn at the position the signs before it have left, so a chain 250 X1 250 X2 after the
  // glyph is turned pair by pair only while X2 stands later in the list than X1.
  static constexpr uint8_t kSigns[] = {227, 204, 205, 229, 230, 232, 233, 234, 235, 236,
                                       237, 238, 239, 240, 241, 242, 209, 212, 213};
  const ByteText& out = fc.OutputBuffer;
  const std::string_view text = out.view();
  // The position of the first of the two glyphs from `from` on (the end of the text when there is none).
  auto nextGlyph = [text](size_t from) {
    auto isGlyph = [](char c) { return c == '\x8d' || c == '\xb1'; };  // 141, 177
    return static_cast<size_t>(std::find_if(text.begin() + static_cast<ptrdiff_t>(from), text.end(), isGlyph) -
                               text.begin());
  };
  size_t i = nextGlyph(0);
  if (i == text.size()) return;  // a text without the two glyphs stays as it is
  ByteText& work = fc.WorkBuffer;
  work.clear();
  work.append_text(text.substr(0, i));
  while (i < text.size()) {
    work.push_back(out.at(i));  // the glyph
    for (uint8_t x : kSigns) {
      if (out.at(i + 1) == 250 && out.at(i + 2) == x) {
        work.push_back(x);
        work.push_back(250);
        i += 2;
      }
    }
    // The bytes up to the next of the two glyphs are copied as they stand.
    const size_t next = nextGlyph(std::min(i + 1, text.size()));
    work.append_text(text.substr(i + 1, next - i - 1));
    i = next;
  }
  std::swap(fc.OutputBuffer, work);
}

}  // namespace glyphrecoder
