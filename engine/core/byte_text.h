// ByteText: a growable NUL-free byte string that behaves like the C text buffers the engines are written against.
//
// A byte past the end reads as 0 and matches no rule; appending a 0 byte appends nothing (as strcat of an empty
// string would), and writing 0 into the text ends it there. Unlike a fixed buffer it never overflows: the overflow
// checks of the engines test its length, and a text that passes them always fits.
//
// The engines append to it byte by byte at every step of every call, so it is a plain buffer: an append is a
// store and a length, and clearing keeps the storage for the next text.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace glyphrecoder {

class ByteText {
 public:
  ByteText() = default;
  explicit ByteText(std::string_view text) { append(text); }
  ByteText(const ByteText& other) { append_text(other.view()); }
  ByteText& operator=(const ByteText& other) {
    if (this != &other) assign_text(other.view());
    return *this;
  }
  ByteText(ByteText&&) noexcept = default;
  ByteText& operator=(ByteText&&) noexcept = default;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // The byte at position i, or 0 past the end.
  uint8_t at(size_t i) const { return i < size_ ? data_[i] : 0; }
  uint8_t back() const { return size_ ? data_[size_ - 1] : 0; }

  void push_back(uint8_t b) {
    if (b == 0) return;
    if (size_ == capacity_) Grow(size_ + 1);
    data_[size_++] = b;
  }
  // Appends the bytes of a text up to its first NUL.
  void append(std::string_view text) {
    if (const void* nul = std::memchr(text.data(), 0, text.size())) {
      text = text.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - text.data()));
    }
    append_text(text);
  }
  void append(const ByteText& text) { append_text(text.view()); }
  // Appends a text known to hold no NUL (a table row).
  void append_text(std::string_view text) {
    if (text.empty()) return;
    if (size_ + text.size() > capacity_) Grow(size_ + text.size());
    uint8_t* out = data_.get() + size_;
    if (text.size() <= 16) {
      // Table rows are a few bytes: a loop beats a call.
      for (char c : text) *out++ = static_cast<uint8_t>(c);
    } else {
      std::memcpy(out, text.data(), text.size());
    }
    size_ += text.size();
  }

  // Writes b at position i of the text; 0 ends the text there, a position at the end appends.
  void set(size_t i, uint8_t b) {
    if (i > size_) return;
    if (b == 0) {
      size_ = i;
    } else if (i == size_) {
      push_back(b);
    } else {
      data_[i] = b;
    }
  }

  // Room for `n` more bytes past the text, for a pass to write into directly; `took(k)` then makes the first k
  // of them part of the text. They must hold no 0, and nothing else may change the text in between.
  uint8_t* room(size_t n) {
    if (size_ + n > capacity_) Grow(size_ + n);
    return data_.get() + size_;
  }
  void took(size_t k) { size_ += k; }

  void resize_down(size_t n) {
    if (n < size_) size_ = n;
  }
  bool ends_with(std::string_view tail) const { return view().ends_with(tail); }
  void clear() { size_ = 0; }
  void reserve(size_t n) {
    if (n > capacity_) Grow(n);
  }
  void assign(std::string_view text) {
    clear();
    append(text);
  }

  // A copy of the bytes.
  std::string str() const { return std::string(view()); }
  std::string_view view() const { return {reinterpret_cast<const char*>(data_.get()), size_}; }
  bool operator==(const ByteText& other) const { return view() == other.view(); }

 private:
  void assign_text(std::string_view text) {
    clear();
    append_text(text);
  }
  void Grow(size_t needed) {
    const size_t capacity = std::max({needed, 2 * capacity_, size_t{64}});
    auto data = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    if (size_) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }

  std::unique_ptr<uint8_t[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace glyphrecoder
