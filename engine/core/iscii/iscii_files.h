// What the ISCII family's converters share: the table files, read through the engine's data folder and the
// pair-table row reader, and a few byte helpers.
//
// Line tables: each line is one row of at most 9 bytes (a longer line continues into the next row), read with the
// pair-table row rule. Byte tables: every byte of the file is one entry, line breaks included.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "pair_table.h"
#include "table_file.h"

namespace glyphrecoder::iscii {

// ISCII bytes the converters name.
inline constexpr unsigned char kAnusvara = 162;
inline constexpr unsigned char kRa = 207;
inline constexpr unsigned char kVowelSignI = 219;
inline constexpr unsigned char kHalant = 232;
inline constexpr unsigned char kNukta = 233;

// The byte at i, 0 past the end of the text.
inline unsigned char At(std::string_view s, std::size_t i) {
  return i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
}
inline void Put(std::string& out, unsigned char b) { out += static_cast<char>(b); }
constexpr bool InRange(unsigned b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; }

// The PC-ISCII byte of an ISCII byte: PC-ISCII moves the letters into the code page's upper half, and the ISCII
// digits become the ASCII digits.
constexpr unsigned char ToPcIsciiByte(unsigned char b) {
  if (InRange(b, 161, 208)) return static_cast<unsigned char>(b - 33);
  if (InRange(b, 209, 223)) return static_cast<unsigned char>(b + 16);
  if (InRange(b, 224, 234)) return static_cast<unsigned char>(b + 17);
  if (b == 239) return 224;
  if (InRange(b, 241, 250)) return static_cast<unsigned char>(b - 193);
  return b;
}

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

// The same forms, parsed once per table file (TableFile::Parsed).
template <std::size_t N>
std::vector<std::string> ParseLineRows(std::string_view file) {
  return LineRows(file, N);
}
template <std::size_t N>
inline constexpr Parser<std::vector<std::string>> kLineRows{&ParseLineRows<N>};

template <std::size_t N>
TableSet ParseTableSet(std::string_view file) {
  return TableSet(file, N);
}
template <std::size_t N>
inline constexpr Parser<TableSet> kTableSet{&ParseTableSet<N>};

}  // namespace glyphrecoder::iscii
