// ReorderDvbMarks: the end of SuchiToDvb. The glyphs 141 and 177 take their spacer 250 after the sign that follows
// them: 141 250 X becomes 141 X 250 for the signs X of the list.
#include <array>
#include <iterator>

#include "suchi_dvb_winkey.h"

namespace glyphrecoder {

namespace {

// Each sign is tried in turn at the position the signs before it have left, so a chain 250 X1 250 X2 after the
// glyph is turned pair by pair only while X2 stands later in the list than X1.
constexpr uint8_t kSigns[] = {227, 204, 205, 229, 230, 232, 233, 234, 235, 236,
                              237, 238, 239, 240, 241, 242, 209, 212, 213};
// The place of each byte in the list, 0 for a byte that is not in it (the places count from 1).
constexpr std::array<uint8_t, 256> kPlace = [] {
  std::array<uint8_t, 256> place{};
  for (size_t k = 0; k < std::size(kSigns); ++k) place[kSigns[k]] = static_cast<uint8_t>(k + 1);
  return place;
}();

// The pairs after the glyph at i of the text of n bytes at `in`, turned into `out` (which may be `in`): gives the
// position of the last byte they took (i when none was turned).
size_t TurnPairs(const uint8_t* in, size_t n, uint8_t* out, size_t i) {
  auto at = [in, n](size_t k) -> uint8_t { return k < n ? in[k] : 0; };
  // The pairs turned are the ones whose signs stand in the list in the order of the text.
  for (uint8_t after = 0; at(i + 1) == 250 && kPlace[at(i + 2)] > after;) {
    after = kPlace[at(i + 2)];
    out[i + 1] = kSigns[after - 1];  // the sign read (the text may be written in place)
    out[i + 2] = 250;
    i += 2;
  }
  return i;
}

}  // namespace

void TurnDvbMarkPairs(uint8_t* text, size_t n, size_t i) { TurnPairs(text, n, text, i); }

size_t ReorderDvbMarks(const uint8_t* in, size_t n, uint8_t* out) {
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = in[i];
    out[i] = b;  // the text keeps its length: every byte has a place of its own
    if (b == 141 || b == 177) i = TurnPairs(in, n, out, i);
  }
  return n;
}

void ReorderDvbMarks(FontConverter& fc) {
  RewriteOutput(fc, [](const uint8_t* in, size_t n, uint8_t* out) { return ReorderDvbMarks(in, n, out); });
}

}  // namespace glyphrecoder
