// What the engines of the Akruti-family suchi-group fonts (akruti, akrutifreebi, akrutioffice2) and aps share: the
// overflow titles of their own (those they share with the first suchi-group engines come from suchi_dvb_winkey.h) and
// the small byte-to-bytes tables their rules read (a sign glyph and the hub bytes it stands for).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine_frame.h"
#include "suchi_dvb_winkey/suchi_dvb_winkey.h"

namespace glyphrecoder {

constexpr std::string_view kSucAkr = "Error@Suc_2_Akr";
constexpr std::string_view kSucS = "Error@Suc_2_S";
constexpr std::string_view kSucAps = "Error@Suc_2_Aps";

// A byte and the bytes it gives (up to four; 0 ends them, so an all-zero output gives nothing).
struct ByteOutput {
  uint8_t byte;
  uint8_t out[4];
};

// The row of `table` for byte b, or null.
inline const ByteOutput* FindOutput(std::span<const ByteOutput> table, uint8_t b) {
  for (const ByteOutput& row : table) {
    if (row.byte == b) return &row;
  }
  return nullptr;
}

// Appends the bytes of an output row (no check: the caller makes the one its rule has).
inline void AppendOutput(FontConverter& fc, const ByteOutput& row) {
  for (uint8_t b : row.out) {
    if (b == 0) break;
    fc.OutputBuffer.push_back(b);
  }
}

}  // namespace glyphrecoder
