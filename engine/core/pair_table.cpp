#include "pair_table.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <unordered_map>

namespace glyphrecoder {
namespace {

// The pairs of every family of the family table (data/families/families.toml).
constexpr PairRow kPairs[] = {
#include "pair_rows.inc"
};

// The pieces a line-by-line read of at most `limit` bytes gives: each piece ends after a line break, after
// `limit` bytes, or at the end of the file. `atEnd` tells whether the read ran into the end of the file.
struct Piece {
  std::string_view bytes;  // without the line break
  bool atEnd;
};

Piece NextPiece(std::string_view file, size_t& pos, size_t limit) {
  size_t start = pos;
  while (pos - start < limit) {
    if (pos >= file.size()) return {file.substr(start, pos - start), true};
    if (file[pos] == '\n') {
      ++pos;
      return {file.substr(start, pos - 1 - start), false};
    }
    ++pos;
  }
  return {file.substr(start, pos - start), false};
}

int LeadingInteger(std::string_view line) {
  size_t i = 0;
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
  while (i < line.size() && space(line[i])) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  long long value = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    value = value * 10 + (line[i] - '0');
    if (value > INT_MAX) value = static_cast<long long>(INT_MAX) + 1;  // saturates below
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

std::span<const PairRow> PairTable() { return kPairs; }

const PairRow* FindPair(std::string_view from, std::string_view to) {
  // Every converter looks its pairs up at every call: the table is indexed once.
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  static const auto* const index = [] {
    auto* pairs = new std::unordered_map<std::string, const PairRow*, Hash, std::equal_to<>>;
    for (const PairRow& row : kPairs) pairs->emplace(std::string(row.from) + '\0' + row.to, &row);
    return pairs;
  }();
  char key[64];
  if (from.size() + to.size() + 1 > sizeof key) return nullptr;
  std::memcpy(key, from.data(), from.size());
  key[from.size()] = 0;
  std::memcpy(key + from.size() + 1, to.data(), to.size());
  auto found = index->find(std::string_view(key, from.size() + 1 + to.size()));
  return found == index->end() ? nullptr : found->second;
}

RowImage ParseRows(std::string_view file) {
  RowImage image;
  size_t pos = 0;
  while (image.rows.size() < static_cast<size_t>(kTableRows)) {
    Piece piece = NextPiece(file, pos, kRowBytes - 1);
    TokenRow& row = image.rows.emplace_back();
    row.fill(0);
    std::memcpy(row.data(), piece.bytes.data(), piece.bytes.size());
    image.lengths.push_back(static_cast<uint8_t>(strnlen(reinterpret_cast<const char*>(row.data()), row.size())));
    image.firsts.push_back(row[0]);
    if (piece.atEnd) break;
  }
  return image;
}

void CopyRows(const RowImage& image, TokenTable& table, int& counter) {
  if (counter < 0 || counter >= kTableRows) return;
  const size_t n = std::min(image.rows.size(), static_cast<size_t>(kTableRows - counter));
  std::copy_n(image.rows.begin(), n, table.begin() + counter);
  counter += static_cast<int>(n);
}

void ReadRows(std::string_view file, TokenTable& table, int& counter) { CopyRows(ParseRows(file), table, counter); }

int ReadLanguageValue(std::string_view file) {
  constexpr size_t kPiece = 49;
  int value = 0;
  size_t pos = 0;
  while (pos < file.size()) {
    Piece piece = NextPiece(file, pos, kPiece);
    if (piece.bytes != "[Language]") {
      if (piece.atEnd) break;
      continue;
    }
    if (piece.atEnd || pos >= file.size()) {
      value = 0;  // "[Language]" is the last line: there is no value after it
      break;
    }
    value = LeadingInteger(NextPiece(file, pos, kPiece).bytes);
  }
  return value;
}

}  // namespace glyphrecoder
