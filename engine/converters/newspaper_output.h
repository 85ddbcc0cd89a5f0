// NewspaperOutput: what the passes of the newspaper layout (MahatimesToSl30, UniToSl30 and the writer of the six
// newspaper faces) write, in room on the stack, through a pointer.
//
// The overflow checks stop a text once it is longer than 1000 bytes, and no step of these passes writes more than
// kMostPerByte bytes for each byte it reads after its check: so one block on the stack holds all that a pass writes
// up to the failure, and the text takes it in one copy at the end. A byte read while the text is still far from
// the limit cannot make a check fail: SafeEnd gives the stretch of the text where that holds, over which a pass
// writes without checks. Everywhere else the checks are made as before, at the same points with the same titles.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "byte_text.h"
#include "font_converter.h"
#include "pair_table.h"

namespace glyphrecoder::newspaper {

// The most bytes one step of these passes writes for each byte it reads: a row (9), the nukta before or after it,
// the halant or the vowel sign of a half form, the spacing glyph of र and ह and a held sign.
inline constexpr size_t kMostPerByte = 12;

// Room on the stack for a pass's text: a text at the limit, the last step's bytes (kMostPerByte for each byte it
// read, and the spacers that a walk of trail marks adds without a check) and the copy of a row past them. It is a
// local of the pass apart from the writer, so that the writer's pointer stays in a register.
using Room = std::array<uint8_t, FontConverter::kOutputLimit + 8 * kMostPerByte>;

// The forward lookup's rows and their lengths, held by a walk in registers: read through the converter, they would
// be read back from memory after every byte the walk stores. They hold while the pass runs (no pass of the layout
// loads a table or sets a row).
class SourceRows {
 public:
  [[gnu::always_inline]] explicit SourceRows(const FontConverter& fc)
      : rows_(fc.SourceRowData()), lengths_(fc.SourceRowLengths()) {}
  // Copies row b at `to` as kCopied bytes from its start (one move of 16 bytes: the row and the start of the next)
  // and gives the place after the row's bytes.
  [[gnu::always_inline]] uint8_t* Copy(uint8_t* to, uint8_t b) const {
    std::memcpy(to, reinterpret_cast<const uint8_t*>(rows_) + size_t{b} * kRowBytes, kCopied);
    return to + lengths_[b];
  }
  // The bytes Copy writes: past the row's own, whatever the rows after it hold (the table has rows past 255).
  static constexpr size_t kCopied = 16;
  static_assert(sizeof(TokenRow) == kRowBytes && sizeof(TokenTable) == kRowBytes * kTableRows,
                "the rows stand one after the other");
  static_assert(255 * kRowBytes + kCopied <= sizeof(TokenTable), "Copy reads within the table");
  static_assert(kCopied <= 2 * kMostPerByte, "the room has the place of a copy past the last step");
  // Sets the nukta 182 before the glyphs of row b, the last bytes written before `to`, and gives the place after
  // them: the stretch takes a letter without looking at the byte after it, and a nukta after a letter goes before
  // the letter's glyphs, as the long way writes it.
  [[gnu::always_inline]] uint8_t* NuktaBefore(uint8_t* to, uint8_t b) const {
    uint8_t* const glyphs = to - lengths_[b];
    for (uint8_t* g = to; g > glyphs; --g) *g = g[-1];
    *glyphs = 182;
    return to + 1;
  }

 private:
  const TokenRow* rows_;
  const uint8_t* lengths_;
};

// The writer: where the next byte goes and the limit of the checks, kept in registers by the pass that owns it.
class NewspaperOutput {
 public:
  [[gnu::always_inline]] NewspaperOutput(ByteText& text, Room& room) : text_(text), start_(room.data()) {
    TakeUpText();
  }
  NewspaperOutput(const NewspaperOutput&) = delete;
  NewspaperOutput& operator=(const NewspaperOutput&) = delete;

  // The length of the text with the bytes written here.
  [[gnu::always_inline]] size_t size() const { return text_.size() + static_cast<size_t>(at - start_); }

  // The overflow check made before an append (FontConverter::CheckOverflow, on the text as it will be).
  [[gnu::always_inline]] void Check(std::string_view title) const {
    if (at - start_ > limit_) [[unlikely]] FontConverter::FailOverflow(title);
  }
  // Appends b; a 0 appends nothing, as ByteText::push_back.
  [[gnu::always_inline]] void Push(uint8_t b) {
    *at = b;
    at += b != 0;
  }
  // Appends the bytes of a text that holds no NUL (at most a row).
  [[gnu::always_inline]] void PushText(std::string_view bytes) {
    for (char c : bytes) *at++ = static_cast<uint8_t>(c);
  }
  // Appends the output of a rule: its bytes up to the first 0.
  template <size_t N>
  [[gnu::always_inline]] void PushOutput(const uint8_t (&bytes)[N]) {
    for (uint8_t b : bytes) {
      if (b == 0) break;
      *at++ = b;
    }
  }
  // Appends row b of the forward lookup's rows that a walk holds.
  [[gnu::always_inline]] void PushRow(const SourceRows& rows, uint8_t b) { at = rows.Copy(at, b); }
  // Writes b at position i of the text, as ByteText::set, for a b that is not 0 (the slot of a pre-base sign).
  [[gnu::always_inline]] void Set(size_t i, uint8_t b) {
    const size_t from = text_.size();
    if (i >= from && i < size()) {
      start_[i - from] = b;
    } else if (i == size()) {
      Push(b);
    } else {
      Flush();
      text_.set(i, b);
      TakeUpText();
    }
  }

  // The end of the stretch of [p, end) that can be read without checks: every step writes at most kMostPerByte
  // bytes for each byte it reads, so over that many bytes the text stays within the limit and every check passes.
  [[gnu::always_inline]] const uint8_t* SafeEnd(const uint8_t* p, const uint8_t* end) const {
    const ptrdiff_t room = limit_ - (at - start_);
    if (room < static_cast<ptrdiff_t>(kMostPerByte)) return p;
    const size_t safe = static_cast<size_t>(room) / kMostPerByte;
    return static_cast<size_t>(end - p) < safe ? end : p + safe;
  }

  // Copies the English run whose opening mark stands at position i of the converter's text into the text (the
  // converter writes it to OutputBuffer itself) and gives the position after it.
  [[gnu::always_inline]] size_t CopyEngMarkRun(FontConverter& fc, size_t i) {
    Flush();
    const size_t next = fc.CopyEngMarkRun(i);
    TakeUpText();
    return next;
  }

  // Hands the bytes written here to the text: at the end of the pass, and before the converter writes to the text.
  [[gnu::always_inline]] void Flush() {
    text_.append_text(std::string_view(reinterpret_cast<const char*>(start_), static_cast<size_t>(at - start_)));
    at = start_;
  }

  // Where the next byte goes.
  uint8_t* at;

 private:
  // Starts the room afresh behind the text as it stands.
  [[gnu::always_inline]] void TakeUpText() {
    at = start_;
    limit_ = static_cast<ptrdiff_t>(FontConverter::kOutputLimit) - static_cast<ptrdiff_t>(text_.size());
  }

  ByteText& text_;
  uint8_t* const start_;
  ptrdiff_t limit_;  // a check fails when more bytes than this stand in the room
};

}  // namespace glyphrecoder::newspaper
