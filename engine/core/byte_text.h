// ByteText: a growable NUL-free byte string that behaves like the C text buffers the engines are written against.
//
// A byte past the end reads as 0 and matches no rule; appending a 0 byte appends nothing (as strcat of an empty
// string would), and writing 0 into the text ends it there. Unlike a fixed buffer it never overflows: the overflow
// checks of the engines test its length, and a text that passes them always fits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace glyphrecoder {

class ByteText {
 public:
  ByteText() = default;
  explicit ByteText(std::string_view text) { append(text); }

  size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }

  // The byte at position i, or 0 past the end.
  uint8_t at(size_t i) const { return i < text_.size() ? static_cast<uint8_t>(text_[i]) : 0; }
  uint8_t back() const { return text_.empty() ? 0 : static_cast<uint8_t>(text_.back()); }

  void push_back(uint8_t b) {
    if (b != 0) text_.push_back(static_cast<char>(b));
  }
  // Appends the bytes of a text up to its first NUL.
  void append(std::string_view text) { text_.append(text.substr(0, text.find('\0'))); }
  void append(const ByteText& text) { text_.append(text.text_); }

  // Writes b at position i of the text; 0 ends the text there, a position at the end appends.
  void set(size_t i, uint8_t b) {
    if (i > text_.size()) return;
    if (b == 0) {
      text_.resize(i);
    } else if (i == text_.size()) {
      text_.push_back(static_cast<char>(b));
    } else {
      text_[i] = static_cast<char>(b);
    }
  }

  void resize_down(size_t n) {
    if (n < text_.size()) text_.resize(n);
  }
  bool ends_with(std::string_view tail) const { return std::string_view(text_).ends_with(tail); }
  void clear() { text_.clear(); }
  void assign(std::string_view text) {
    text_.clear();
    append(text);
  }

  const std::string& str() const { return text_; }
  std::string_view view() const { return text_; }
  bool operator==(const ByteText& other) const = default;

 private:
  std::string text_;
};

}  // namespace glyphrecoder
