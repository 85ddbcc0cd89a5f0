/*
 * Reads a whole file with CRLF folded to LF, and cuts text already in memory into short rows, a
 * byte prefix or a membership set.
 */
#include "iscii_files.h"

#include <fstream>
#include <iterator>

namespace karvelo::engine::iscii {

std::optional<std::string> readTextFile(const char* name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text;
  text.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // Only a CR directly before an LF is dropped; a lone one stays, even as the last byte.
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text += raw[i];
  }
  return text;
}

std::vector<std::string> lineRows(const std::string& content, std::size_t maxRows) {
  constexpr std::size_t kRowBytes = 9;
  std::vector<std::string> rows(maxRows);
  std::size_t pos = 0;
  for (std::size_t r = 0; r < maxRows; ++r) {
    std::string& row = rows[r];
    bool atEnd = false;
    // A full row stops before reading the next byte, so a line of exactly 9 bytes leaves its LF to
    // the next row, which comes out empty.
    while (row.size() < kRowBytes) {
      if (pos >= content.size()) {
        atEnd = true;
        break;
      }
      const char c = content[pos++];
      if (c == '\n') break;
      row += c;
    }
    if (atEnd) break;  // the read that met the end of the file stored its row and was the last
  }
  return rows;
}

std::string byteEntries(const std::string& content, std::size_t maxBytes) {
  return content.substr(0, maxBytes);
}

ByteSet::ByteSet(const std::string& members) {
  // Unsigned, so that bytes from 128 up give indexes 128-255, not negative ones.
  for (unsigned char b : members) bits_[b] = true;
}

}  // namespace karvelo::engine::iscii
