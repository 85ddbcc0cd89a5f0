// The pair table: for each (from, to) pair of keys that a converter loads, the table files it reads, the row
// counter they are counted in, the titles of their "File not found!" boxes and whether the lead bytes are filled.
// And the readers of the two file formats: pair-table rows and the settings file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "table_file.h"

namespace glyphrecoder {

// How a pair counts its rows: sl30 style from row 0 (SourceRows, TargetRows), suchi style from row 123
// (SuchiSourceRows, SuchiTargetRows).
enum class RowStyle : uint8_t { Sl30, Suchi };

struct PairRow {
  const char* from;
  const char* to;
  const char* file1;
  RowStyle style;
  int firstRow;  // the row file 1 starts at: 0, or 123 in the suchi style
  const char* title1;
  const char* file2;  // null when the pair has one file
  const char* title2;
  bool leadBytes;
};

inline constexpr int kTableRows = 400;
inline constexpr int kRowBytes = 10;  // a row holds at most 9 bytes and its NUL
inline constexpr int kSuchiFirstRow = 123;

using TokenRow = std::array<uint8_t, kRowBytes>;
using TokenTable = std::array<TokenRow, kTableRows>;

std::span<const PairRow> PairTable();

// The row of the pair (from, to), matched exactly, or null when the table has none.
const PairRow* FindPair(std::string_view from, std::string_view to);

// Reads the rows of a pair-table file (already in text mode) into table from row `counter` on, adding one to
// counter for every row read. A row ends at a line break (consumed, not stored), after 9 bytes, or at the end of
// the file; the read that meets the end of the file is the last and its row is stored too; no row lies beyond 399.
void ReadRows(std::string_view file, TokenTable& table, int& counter);

// The rows a file gives as ReadRows stores them from row 0 on (at most 400), parsed once per file.
struct RowImage {
  std::vector<TokenRow> rows;
  std::vector<uint8_t> lengths;  // the length of each row's text (up to its first NUL)
  std::vector<uint8_t> firsts;   // the first byte of each row (0 for an empty row)
};
RowImage ParseRows(std::string_view file);
inline constexpr Parser<RowImage> kRowImage{&ParseRows};

// ReadRows from parsed rows: the rows go into table from row `counter` on, as many as fit below row 400.
void CopyRows(const RowImage& image, TokenTable& table, int& counter);

// The "[Language]" value of a settings file (already in text mode): lines are read in pieces of at most 49 bytes;
// the line after the last piece that is exactly "[Language]" gives its leading decimal integer, 0 when there is
// none; without such a piece the value is 0.
int ReadLanguageValue(std::string_view file);
inline constexpr Parser<int> kLanguageValue{&ReadLanguageValue};

}  // namespace glyphrecoder
