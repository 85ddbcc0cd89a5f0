// SetDvbSpacers: the last step of SuchiToDvb and SuchiToDvbw. The DVB-TT faces give a letter without a stem its
// width with a spacer glyph (250-254) that carries no text; the table writes it after the letter, and the signs
// that sit on or under the letter (nukta, rakar, halant, U, UU, the E and AI forms, candra, reph) are typed before
// the spacer in real text: क्र is 219 206 250, ष्ट्र 194 153 210 252. The spacing signs (AA, II, anusvara,
// candrabindu) stay after it. A spacer that the mark 244 writes again for a letter that already has its own is
// dropped.
#include <array>
#include <cstring>

#include "byte_set.h"
#include "suchi_dvb_winkey.h"

namespace glyphrecoder {
namespace {

constexpr ByteSet kSpacers = ByteSet::Range(250, 254);
constexpr ByteSet kMarksBeforeSpacer = ByteSet{204, 205, 206, 207, 208, 209, 210, 212, 213, 227, 230, 232, 233} |
                                       ByteSet::Range(234, 242);

}  // namespace

size_t SetDvbSpacers(const uint8_t* in, size_t n, uint8_t* out) {
  uint8_t* w = out;
  for (size_t i = 0; i < n;) {
    const uint8_t spacer = in[i++];
    if (spacer < 250 || !kSpacers.contains(spacer)) {
      *w++ = spacer;
      continue;
    }
    // The signs behind the spacer go before it (each is read before its byte is written, one place back), and the
    // same spacer written again right after them is dropped.
    while (i < n && kMarksBeforeSpacer.contains(in[i])) *w++ = in[i++];
    *w++ = spacer;
    while (i < n && in[i] == spacer) ++i;
  }
  return static_cast<size_t>(w - out);
}

namespace {

constexpr std::array<bool, 256> kMovedBeforeSpacer = [] {
  std::array<bool, 256> moved{};
  for (int b = 0; b < 256; ++b) moved[static_cast<size_t>(b)] = kMarksBeforeSpacer.contains(static_cast<uint8_t>(b));
  return moved;
}();

template <bool kReorder>
size_t FinishDvb(uint8_t* const text, const size_t n) {
  // The bytes a run of plain bytes stops at: the spacers, the zeros after the text (a zero inside it is let
  // through) and, when the marks are reordered, the glyphs 141 and 177.
  static constexpr std::array<bool, 256> kStops = [] {
    std::array<bool, 256> stops{};
    for (int b = 0; b < 256; ++b) {
      stops[static_cast<size_t>(b)] = b == 0 || kSpacers.contains(static_cast<uint8_t>(b)) ||
                                      (kReorder && (b == 141 || b == 177));
    }
    return stops;
  }();
  const uint8_t* const end = text + n;
  std::memset(text + n, 0, kFinishDvbPad);
  const uint8_t* r = text;
  uint8_t* w = text;
  for (;;) {
    if (w == r) {
      // Nothing dropped yet: the plain bytes stand where they are, and so does a spacer that no sign follows and
      // that is not written again (the zeros after the text stop the run).
      for (;;) {
        while (!kStops[*r]) ++r;
        if (!kSpacers.contains(*r)) break;
        const uint8_t next = r[1];
        if (kMovedBeforeSpacer[next] || next == *r) break;
        ++r;
      }
      w = text + (r - text);
    } else {
      for (uint8_t b = *r; !kStops[b]; b = *++r) *w++ = b;
    }
    if (r >= end) break;
    const uint8_t b = *r++;
    if (!kSpacers.contains(b)) {  // a zero of the text, or a glyph whose pairs are turned first
      if (kReorder && b != 0) TurnDvbMarkPairs(text, n, static_cast<size_t>(r - 1 - text));
      *w++ = b;
      continue;
    }
    // The signs behind the spacer go before it, and the same spacer written again right after them is dropped.
    while (r < end && kMovedBeforeSpacer[*r]) *w++ = *r++;
    *w++ = b;
    while (r < end && *r == b) ++r;
  }
  return static_cast<size_t>(w - text);
}

}  // namespace

size_t FinishDvbText(uint8_t* text, size_t n, bool reorder) {
  return reorder ? FinishDvb<true>(text, n) : FinishDvb<false>(text, n);
}

void SetDvbSpacers(FontConverter& fc) {
  RewriteOutput(fc, [](const uint8_t* in, size_t n, uint8_t* out) { return SetDvbSpacers(in, n, out); });
}

}  // namespace glyphrecoder
