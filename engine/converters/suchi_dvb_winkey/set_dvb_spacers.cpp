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
#include "suchi_dvb_winkey.h"

namespace glyphrecoder {
namespace {

constexpr ByteSet kSpacers = ByteSet::Range(250, 254);
constexpr ByteSet kMarksBeforeSpacer = ByteSet{204, 205, 206, 207, 208, 209, 210, 212, 213, 227, 230, 232, 233} |
                                       ByteSet::Range(234, 242);

}  // namespace

void SetDvbSpacers(FontConverter& fc) {
  const std::string_view text = fc.OutputBuffer.view();
  // The position of the first spacer from `from` on (the end of the text when there is none).
  auto nextSpacer = [text](size_t from) {
    auto isSpacer = [](char c) { return kSpacers.contains(static_cast<uint8_t>(c)); };
    return static_cast<size_t>(std::find_if(text.begin() + static_cast<ptrdiff_t>(from), text.end(), isSpacer) -
                               text.begin());
  };
  size_t i = nextSpacer(0);
  if (i == text.size()) return;  // a text without spacers stays as it is
  ByteText& work = fc.WorkBuffer;
  work.clear();
  work.append_text(text.substr(0, i));
  while (i < text.size()) {
    const uint8_t b = static_cast<uint8_t>(text[i++]);
    while (i < text.size() && kMarksBeforeSpacer.contains(static_cast<uint8_t>(text[i]))) {
      work.push_back(static_cast<uint8_t>(text[i++]));
    }
    work.push_back(b);
    while (i < text.size() && static_cast<uint8_t>(text[i]) == b) ++i;  // the same spacer written twice
    // The bytes up to the next spacer are copied as they stand.
    const size_t spacer = nextSpacer(i);
    work.append_text(text.substr(i, spacer - i));
    i = spacer;
  }
  std::swap(fc.OutputBuffer, work);
}

}  // namespace glyphrecoder
