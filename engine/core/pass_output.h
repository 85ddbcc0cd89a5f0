// PassOutput: the bytes that one pass of an engine appends to a ByteText, gathered in a block on the stack and
// handed to the text when the block fills up and when the pass ends.
//
// The passes append a byte or a table row at nearly every byte they read. Appended to the ByteText one at a time,
// every byte stored might, as far as the compiler can tell, have changed the text's own length and storage, which
// it then reads back from memory before the next append; the block's fill level stays in a register. Its length
// (the text's and the pending bytes') is what the overflow checks test.
//
// While bytes are pending the text itself is behind: a pass that reads or writes the text directly (an English run
// copied by the converter) calls Sync before and after.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "byte_text.h"
#include "font_converter.h"
#include "pair_table.h"

namespace glyphrecoder {

class PassOutput {
 public:
  explicit PassOutput(ByteText& text) : text_(text), synced_(text.size()) {}
  PassOutput(const PassOutput&) = delete;
  PassOutput& operator=(const PassOutput&) = delete;

  // The length of the text with the bytes still pending.
  size_t size() const { return synced_ + pending_; }

  // The overflow check made before an append (FontConverter::CheckOverflow, on the text as it will be).
  void Check(std::string_view title) const {
    if (size() > FontConverter::kOutputLimit) [[unlikely]] FontConverter::FailOverflow(title);
  }

  // Appends b; a 0 appends nothing, as ByteText::push_back.
  void Push(uint8_t b) {
    MakeRoom();
    block_[pending_] = b;
    pending_ += b != 0;
  }
  // Appends the output of a rule: its bytes up to the first 0.
  template <size_t N>
  void PushOutput(const uint8_t (&bytes)[N]) {
    for (uint8_t b : bytes) {
      if (b == 0) break;
      Push(b);
    }
  }
  // Appends the text of a table row (its first `length` bytes, at most 9).
  void PushRow(const TokenRow& row, size_t length) {
    MakeRoom();
    std::memcpy(&block_[pending_], row.data(), row.size());  // the whole row: a fixed-size copy is two moves
    pending_ += length;
  }
  // Appends SourceTokens row b of the converter (its forward lookup).
  void PushSourceRow(const FontConverter& fc, uint8_t b) {
    PushRow(fc.SourceRowStorage(b), fc.SourceRow(b).size());
  }

  // Appends a text that holds no NUL (a run copied from the pass's own text).
  void PushText(std::string_view bytes) {
    if (pending_ + bytes.size() <= block_.size()) {
      std::memcpy(&block_[pending_], bytes.data(), bytes.size());
      pending_ += bytes.size();
    } else {
      Sync();
      text_.append_text(bytes);
      synced_ = text_.size();
    }
  }
  // Writes b at position i of the text, as ByteText::set: 0 ends the text there, the position at its end appends,
  // a position past it changes nothing.
  void Set(size_t i, uint8_t b) {
    if (b != 0 && i >= synced_ && i < size()) {
      block_[i - synced_] = b;
    } else if (b != 0 && i == size()) {
      Push(b);
    } else {
      Sync();
      text_.set(i, b);
      synced_ = text_.size();
    }
  }
  // Whether the text, with the bytes still pending, ends in `tail`.
  bool EndsWith(std::string_view tail) {
    if (pending_ < tail.size()) Sync();
    if (pending_ == 0) return text_.ends_with(tail);
    return std::string_view(reinterpret_cast<const char*>(block_.data()), pending_).ends_with(tail);
  }
  // Overwrites the last byte of the text with b (not 0); an empty text stays empty.
  void SetLast(uint8_t b) {
    if (pending_ > 0) {
      block_[pending_ - 1] = b;
    } else if (synced_ > 0) {
      text_.set(synced_ - 1, b);
    }
  }

  // Copies the English run whose opening mark stands at `i` into the text as it stands (the converter writes it
  // to OutputBuffer itself) and gives the position after it.
  size_t CopyEngMarkRun(FontConverter& fc, size_t i) {
    Sync();
    const size_t next = fc.CopyEngMarkRun(i);
    Sync();
    return next;
  }

  // Hands the pending bytes to the text and takes up its length again: before and after the pass works on the text
  // itself, and at the pass's end.
  void Sync() {
    text_.append_text(std::string_view(reinterpret_cast<const char*>(block_.data()), pending_));
    pending_ = 0;
    synced_ = text_.size();
  }

 private:
  // The most bytes one append adds (a table row is copied whole).
  static constexpr size_t kLargestAppend = sizeof(TokenRow);

  void MakeRoom() {
    if (pending_ > block_.size() - kLargestAppend) [[unlikely]] Sync();
  }

  ByteText& text_;
  size_t synced_;
  size_t pending_ = 0;
  std::array<uint8_t, 512> block_;
};

}  // namespace glyphrecoder
