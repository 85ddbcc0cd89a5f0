// SetDvbSpacers: the last step of SuchiToDvb and SuchiToDvbw. The DVB-TT faces give a letter without a stem its
// width with a spacer glyph (250-254) that carries no text; the table writes it after the letter, and the signs
// that sit on or under the letter (nukta, rakar, halant, U, UU, the E and AI forms, candra, reph) are typed before
// the spacer in real text: क्र is 219 206 250, ष्ट्र 194 153 210 252. The spacing signs (AA, II, anusvara,
// candrabindu) stay after it. A spacer that the mark 244 writes again for a letter that already has its own is
// dropped.
#include <algorithm>
#include <string_view>
#include <utility>

#include "byte_set.h"
#include "suchi_group1.h"

namespace glyphrecoder {
namespace {

constexpr ByteSet kSpacers = ByteSet::Range(250, 254);
constexpr ByteSet kMarksBeforeSpacer = ByteSet{204, 205, 206, 207, 208, 209, 210, 212, 213, 227, 230, 232, 233} |
                                       ByteSet::Range(234, 242);

}  // namespace

void SetDvbSpacers(FontConverter& fc) {
  const ByteText& out = fc.OutputBuffer;
  // A text without spacers stays as it is.
  const std::string_view text = out.view();
  if (std::none_of(text.begin(), text.end(), [](char c) { return kSpacers.contains(static_cast<uint8_t>(c)); })) return;
  ByteText& work = fc.WorkBuffer;
  work.clear();
  for (size_t i = 0; i < out.size();) {
    const uint8_t b = out.at(i++);
    if (!kSpacers.contains(b)) {
      work.push_back(b);
      continue;
    }
    while (i < out.size() && kMarksBeforeSpacer.contains(out.at(i))) work.push_back(out.at(i++));
    work.push_back(b);
    while (i < out.size() && out.at(i) == b) ++i;  // the same spacer written twice
  }
  std::swap(fc.OutputBuffer, work);
}

}  // namespace glyphrecoder
