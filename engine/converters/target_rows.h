// The reverse search on TargetTokens that FontConverter::FindSourceRow makes on SourceTokens: the first row from
// `first` up to and including `last` (never beyond the table's last row) whose first byte is b, or -1. Engines
// call this instead of walking the table themselves, so a faster index can take its place behind one name.
#pragma once

#include <algorithm>
#include <cstdint>

#include "font_converter.h"

namespace glyphrecoder {

inline int FindTargetRow(const FontConverter& fc, uint8_t b, int first, int last) {
  last = std::min(last, kTableRows - 1);
  for (int row = std::max(first, 0); row <= last; ++row) {
    const std::string_view t = fc.TargetRow(row);
    if (!t.empty() && static_cast<uint8_t>(t[0]) == b) return row;
  }
  return -1;
}

}  // namespace glyphrecoder
