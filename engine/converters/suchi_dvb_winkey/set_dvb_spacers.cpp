// SetDvbSpacers: the last step of SuchiToDvb and SuchiToDvbw. The DVB-TT faces give a letter without a stem its
// width with a spacer glyph (250-254) that carries no text; the table writes it after the letter, and the signs
// that sit on or under the letter (nukta, rakar, halant, U, UU, the E and AI forms, candra, reph) are typed before
// the spacer in real text: क्र is 219 206 250, ष्ट्र 194 153 210 252. The spacing signs (AA, II, anusvara,
// candrabindu) stay after it. A spacer that the mark 244 writes again for a letter that already has its own is
// dropped.
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
static_assert(!kMovedBeforeSpacer[0]);
// The walk tests for a spacer as the bytes 250 to 254.
static_assert([] {
  for (int b = 0; b < 256; ++b) {
    if (kSpacers.contains(static_cast<uint8_t>(b)) != (b >= 250 && b <= 254)) return false;
  }
  return true;
}());

// The place of the first byte of the 16 at `p` that stops a run of plain bytes (16: none): a spacer, a zero and,
// when the marks are reordered, the glyphs 141 and 177.
template <bool kReorder>
[[gnu::always_inline]] inline unsigned FirstStop(const uint8_t* p) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i past = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(250)));  // 0..4 for the spacers
  __m128i stops = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(past, _mm_set1_epi8(4)), past),
                               _mm_cmpeq_epi8(v, _mm_setzero_si128()));
  if constexpr (kReorder) {
    stops = _mm_or_si128(stops, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(141))),
                                             _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(177)))));
  }
  return static_cast<unsigned>(std::countr_zero(static_cast<unsigned>(_mm_movemask_epi8(stops)) | 0x10000u));
#else
  unsigned k = 0;
  while (k < 16 && !(p[k] == 0 || kSpacers.contains(p[k]) || (kReorder && (p[k] == 141 || p[k] == 177)))) ++k;
  return k;
#endif
}

template <bool kReorder>
size_t FinishDvb(uint8_t* const text, const size_t n, uint8_t* const out) {
  const uint8_t* const end = text + n;
  std::memset(text + n, 0, kFinishDvbPad);
  const uint8_t* r = text;
  uint8_t* w = out;
  for (;;) {
    // The plain bytes, 16 at a time: all 16 are copied, and the walk moves on to the first that stops the run
    // (the zero after the text stops it at the end).
    for (;;) {
      const unsigned k = FirstStop<kReorder>(r);
      std::memcpy(w, r, 16);
      r += k;
      w += k;
      if (k < 16) break;
    }
    if (r >= end) break;
    const uint8_t b = *r++;
    if (static_cast<uint8_t>(b - 250) > 4) {  // not a spacer: a zero of the text, or a glyph whose pairs are turned
      // A pair to turn starts with the spacer 250 right after the glyph (the zeros after the text are none).
      if (kReorder && b != 0 && *r == 250) TurnDvbMarkPairs(text, n, static_cast<size_t>(r - 1 - text));
      *w++ = b;
      continue;
    }
    // The signs behind the spacer go before it, and the same spacer written again right after them is dropped. The
    // zeros after the text end both runs: a zero is neither a sign nor a spacer.
    while (kMovedBeforeSpacer[*r]) *w++ = *r++;
    *w++ = b;
    while (*r == b) ++r;
  }
  return static_cast<size_t>(w - out);
}

}  // namespace

size_t FinishDvbText(uint8_t* text, size_t n, uint8_t* out, bool reorder) {
  return reorder ? FinishDvb<true>(text, n, out) : FinishDvb<false>(text, n, out);
}

void SetDvbSpacers(FontConverter& fc) {
  RewriteOutput(fc, [](const uint8_t* in, size_t n, uint8_t* out) { return SetDvbSpacers(in, n, out); });
}

}  // namespace glyphrecoder
