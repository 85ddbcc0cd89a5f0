// ByteSet: a constant set of byte values, for the byte sets and ranges the engine rules test.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace glyphrecoder {

class ByteSet {
 public:
  constexpr ByteSet() = default;
  constexpr ByteSet(std::initializer_list<int> members) {
    for (int m : members) add(m);
  }
  // The bytes lo to hi, both included.
  static constexpr ByteSet Range(int lo, int hi) {
    ByteSet s;
    for (int m = lo; m <= hi; ++m) s.add(m);
    return s;
  }
  constexpr ByteSet operator|(const ByteSet& other) const {
    ByteSet s = *this;
    for (int w = 0; w < 4; ++w) s.words_[w] |= other.words_[w];
    return s;
  }
  constexpr bool contains(uint8_t b) const { return (words_[b >> 6] >> (b & 63)) & 1u; }
  constexpr bool empty() const { return (words_[0] | words_[1] | words_[2] | words_[3]) == 0; }

 private:
  constexpr void add(int m) { words_[(m & 255) >> 6] |= uint64_t{1} << (m & 63); }
  uint64_t words_[4] = {0, 0, 0, 0};
};

}  // namespace glyphrecoder
