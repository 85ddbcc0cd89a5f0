// Reading the ISCII family's table files.
//
// Files are read as text: a CR LF pair reads as one line break. Two styles occur:
//   - line tables: each line is one row of at most 9 bytes; a longer line continues into the next row, and a
//     read that meets the end of the file stores its (possibly empty) row too;
//   - byte tables: every byte of the file is one entry, line breaks included.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace karvelo::engine::iscii {

// The whole file, CR LF folded to LF; nullopt when it cannot be opened.
std::optional<std::string> readTextFile(const char* name);

// Up to maxRows rows of a line table; rows that the file does not reach are empty.
std::vector<std::string> lineRows(const std::string& content, std::size_t maxRows);

// Up to maxBytes bytes of a byte table.
std::string byteEntries(const std::string& content, std::size_t maxBytes);

// A byte set read from a byte table.
class ByteSet {
 public:
  ByteSet() = default;
  explicit ByteSet(const std::string& members);
  bool contains(unsigned char b) const { return bits_[b]; }

 private:
  bool bits_[256] = {};
};

}  // namespace karvelo::engine::iscii
