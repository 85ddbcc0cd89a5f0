// What the engines of the first suchi-group families share: swadeshpremier, swadeshpremierdevoe, Winkeybank, dvb
// and dvb30, dvbw, winkey and suchi40. Each engine is a file of its own and registers itself by name; this header
// holds their overflow titles, the nukta that the swadeshpremier style writes, and the two post-passes that end
// SuchiToDvb and Suchi30ToSuchi40.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine_frame.h"
#include "font_converter.h"

namespace glyphrecoder {

// The titles of the overflow checks, as the engines have them (titles that name another engine's tag included).
constexpr std::string_view kS3S4 = "Error@S3_2_S4";
constexpr std::string_view kS4S3 = "Error@S4_2_S3";
constexpr std::string_view kSSul = "Error@S_2_Sul";
constexpr std::string_view kSISf = "Error@S_2_ISf";
constexpr std::string_view kAkrSuc = "Error@Akr_2_Suc";
constexpr std::string_view kApsSuc = "Error@Aps_2_Suc";
constexpr std::string_view kISfS = "Error@ISf_2_S";
constexpr std::string_view kDvbS = "Error@Dvb_2_S";
constexpr std::string_view kSucDvb = "Error@Suc_2_Dvb";

// The nukta that the suchi-to-font engines of the swadeshpremier style write after its letter. The font-to-suchi
// engines of those fonts read it as the nukta again (before the letter in suchi) instead of looking it up as a
// glyph behind the letter, so that text written by this system reads back as it was.
constexpr uint8_t kWrittenNukta = 246;

// Moves a sign in front of the spacer 250 that follows the glyph 141 or 177 (the end of SuchiToDvb).
void ReorderDvbMarks(FontConverter& fc);
// Moves the signs that sit on or under a letter in front of its spacer (250-254) and drops a doubled spacer (the
// end of SuchiToDvb and SuchiToDvbw).
void SetDvbSpacers(FontConverter& fc);
// Sets the mark 244 after the signs of the letters 152 and 253 (the end of Suchi30ToSuchi40).
void ReorderSuchi40Marks(FontConverter& fc);

// The same two steps on a text of n bytes at `in`, written at `out`, which may be `in` itself (no byte is written
// ahead of the ones still to be read); they give the length of the result.
size_t ReorderDvbMarks(const uint8_t* in, size_t n, uint8_t* out);
size_t SetDvbSpacers(const uint8_t* in, size_t n, uint8_t* out);
// ReorderDvbMarks at the glyph 141 or 177 at i of the text of n bytes at `text`: the pairs after it turned in place.
void TurnDvbMarkPairs(uint8_t* text, size_t n, size_t i);
// Both steps in one walk over the text of n bytes at `text`, with ReorderDvbMarks first when `reorder`: the same
// text as the two steps one after the other, written at `out` (another buffer). The walk reads 16 bytes at a time:
// `text` has room for kFinishDvbPad bytes past the text, which are written over, and `out` for 16 bytes more than
// the text. Gives the length written.
constexpr size_t kFinishDvbPad = 16;
size_t FinishDvbText(uint8_t* text, size_t n, uint8_t* out, bool reorder);

// The output of a pass written through a pointer into room for all of it (the pass starts on an empty text): its
// length is what the overflow checks test.
struct PointerOutput {
  uint8_t* const start;
  uint8_t* w;
  size_t size() const { return static_cast<size_t>(w - start); }
  void Check(std::string_view title) const {
    if (size() > FontConverter::kOutputLimit) [[unlikely]] FontConverter::FailOverflow(title);
  }
  void Push(uint8_t b) {  // a 0 appends nothing
    *w = b;
    w += b != 0;
  }
};

// The first row of `table` that `font` has and that matches the text `in` (InputText, NUL-terminated) at i:
// appends its output behind its check and gives the bytes it consumed, or 0.
template <size_t N>
[[gnu::always_inline]] inline size_t ApplyRows(const FontConverter& fc, PointerOutput& out, const uint8_t* in,
                                               size_t i, const SequenceTable<N>& table, uint8_t font = 0) {
  for (size_t word = 0; word < SequenceTable<N>::kWords; ++word) {
    for (uint64_t c = table.Candidates(word, in[i], in[i + 1]); c != 0; c &= c - 1) {
      const SequenceRule& rule = table.row(word * 64 + static_cast<size_t>(std::countr_zero(c)));
      const size_t n = MatchLength(fc, i, rule, font);
      if (n == 0) continue;
      if (!rule.check.empty()) out.Check(rule.check);
      for (uint8_t b : rule.output) {
        if (b == 0) break;
        out.Push(b);
      }
      return n;
    }
  }
  return 0;
}

// Room for a pass's output of at most `size` bytes and 16 more, in storage the thread keeps for each of its passes
// (`Tag` names the pass).
template <class Tag>
uint8_t* PassRoom(size_t size) {
  thread_local std::string t_room;
  if (t_room.size() < size + 16) t_room.resize(size + 16);
  return reinterpret_cast<uint8_t*>(t_room.data());
}

// Rewrites OutputBuffer with `rewrite(in, n, out)`, which reads the n bytes at `in`, writes at most n bytes at
// `out` and returns how many it wrote. The bytes are written into storage the thread keeps, then copied back.
template <class Rewrite>
void RewriteOutput(FontConverter& fc, Rewrite rewrite) {
  thread_local std::string t_scratch;
  const std::string_view text = fc.OutputBuffer.view();
  if (t_scratch.size() < text.size()) t_scratch.resize(text.size());
  uint8_t* const out = reinterpret_cast<uint8_t*>(t_scratch.data());
  const size_t n = rewrite(reinterpret_cast<const uint8_t*>(text.data()), text.size(), out);
  fc.OutputBuffer.clear();
  fc.OutputBuffer.append_text(std::string_view(reinterpret_cast<const char*>(out), n));
}

}  // namespace glyphrecoder
