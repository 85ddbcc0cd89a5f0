// The table files of the ISCII family, read through the engine's data folder and the pair-table row reader.
//
// Line tables: each line is one row of at most 9 bytes (a longer line continues into the next row), read with the
// pair-table row rule. Byte tables: every byte of the file is one entry, line breaks included.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "pair_table.h"

namespace glyphrecoder::iscii {

// The first maxRows rows of a line table (in text mode); rows that the file does not reach are empty.
inline std::vector<std::string> LineRows(std::string_view file, std::size_t maxRows) {
  TokenTable table{};
  int counter = 0;
  ReadRows(file, table, counter);
  std::vector<std::string> rows(maxRows);
  for (std::size_t r = 0; r < maxRows && r < table.size(); ++r) {
    rows[r] = reinterpret_cast<const char*>(table[r].data());
  }
  return rows;
}

// The members of a byte table used as a set: the first maxBytes bytes of the file.
class TableSet {
 public:
  TableSet() = default;
  TableSet(std::string_view file, std::size_t maxBytes) {
    for (unsigned char b : file.substr(0, maxBytes)) members_[b] = true;
  }
  bool contains(unsigned char b) const { return members_[b]; }

 private:
  std::array<bool, 256> members_{};
};

}  // namespace glyphrecoder::iscii
