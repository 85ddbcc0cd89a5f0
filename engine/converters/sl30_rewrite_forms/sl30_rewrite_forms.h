// What the engines of the sl30-group families tarunbharat, udgam, uni, jmjteleprinter and the nine families of the
// shared forms (mahatimes, mgshree, Shree1SilverComm, Aalekh, prakashak, MarathiSharada, winkeymono, shashwati,
// shreepireted) share: their overflow titles, byte sets written as spans, and byte rules of up to four places.
//
// A byte rule is a sequence rule whose pattern may run to four bytes (the longest rules of these engines match
// four), with the effect a matched row has on a rewrite flag. The matcher only finds the row; the engine makes
// the check and the appends, since the effect on its own state differs from engine to engine.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <span>
#include <string_view>

#include "byte_set.h"
#include "engine_frame.h"
#include "font_converter.h"
#include "pass_output.h"

namespace glyphrecoder::sl30_group {

// The titles of the overflow checks, as the engines have them (titles that name another engine's tag included).
constexpr std::string_view kS3S4 = "Error@S3_2_S4";
constexpr std::string_view kSSul = "Error@S_2_Sul";
constexpr std::string_view kSISf = "Error@S_2_ISf";
constexpr std::string_view kAkrSuc = "Error@Akr_2_Suc";
constexpr std::string_view kISfS = "Error@ISf_2_S";
constexpr std::string_view kSucS = "Error@Suc_2_S";

// One byte or a span of bytes, both ends included.
struct ByteSpan {
  int lo, hi;
  constexpr ByteSpan(int b) : lo(b), hi(b) {}  // NOLINT: a single byte reads as itself
  constexpr ByteSpan(int l, int h) : lo(l), hi(h) {}
};

constexpr ByteSet SpanSet(std::initializer_list<ByteSpan> spans) {
  ByteSet s;
  for (const ByteSpan& span : spans) s = s | ByteSet::Range(span.lo, span.hi);
  return s;
}

// What a matched row does to the engine's rewrite flag.
enum class Arm : uint8_t { Set, Keep, Clear };

struct ByteRule {
  ByteSet pattern[4];  // the byte at the position and up to three after it; an empty set ends the pattern
  uint8_t output[2];   // the bytes appended, up to the first 0
  Arm arm = Arm::Set;
};

// A table of byte rules with its index, made when the library is compiled: for each byte, the rows (row r as bit
// r) whose first place holds it, and the rows whose second place holds it or that have no second place. A row can
// match only where the byte at the position and the one after it are in both, so the matcher tries those rows
// alone, in their order, and the first of them that matches is the first row of the table that matches.
struct ByteRules {
  template <size_t N>
  constexpr explicit ByteRules(const ByteRule (&table)[N]) : rows(table) {
    static_assert(N <= 64, "the rows that may match a byte are kept in one 64-bit mask");
    for (size_t r = 0; r < N; ++r) {
      for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<uint8_t>(b);
        if (table[r].pattern[0].contains(byte)) byFirst[byte] |= uint64_t{1} << r;
        if (table[r].pattern[1].empty() || table[r].pattern[1].contains(byte)) bySecond[byte] |= uint64_t{1} << r;
      }
    }
  }
  constexpr ByteRules() = default;  // no rows

  std::span<const ByteRule> rows;
  std::array<uint64_t, 256> byFirst{};
  std::array<uint64_t, 256> bySecond{};
};

// The first row of `rules` that matches the text at position i, with the number of bytes it matched; null when
// none does. Bytes past the end of the text read as 0, which no row holds.
inline const ByteRule* MatchByteRule(std::string_view text, size_t i, const ByteRules& rules, size_t& length) {
  const auto at = [text](size_t k) -> uint8_t { return k < text.size() ? static_cast<uint8_t>(text[k]) : 0; };
  for (uint64_t candidates = rules.byFirst[at(i)] & rules.bySecond[at(i + 1)]; candidates != 0;
       candidates &= candidates - 1) {
    const ByteRule& rule = rules.rows[static_cast<size_t>(std::countr_zero(candidates))];
    size_t n = 0;
    for (const ByteSet& place : rule.pattern) {
      if (place.empty() || !place.contains(at(i + n))) break;
      ++n;
    }
    if (n == std::size(rule.pattern) || rule.pattern[n].empty()) {
      length = n;
      return &rule;
    }
  }
  return nullptr;
}

// The same at position i of InputText.
inline const ByteRule* MatchByteRule(const FontConverter& fc, size_t i, const ByteRules& rules, size_t& length) {
  return MatchByteRule(std::string_view(fc.InputText), i, rules, length);
}

// Appends the output of a matched row behind the check titled `title`.
inline void AppendRule(FontConverter& fc, const ByteRule& rule, std::string_view title) {
  fc.CheckOverflow(title);
  for (uint8_t b : rule.output) {
    if (b == 0) break;
    fc.OutputBuffer.push_back(b);
  }
}

// The byte one or two places before position i (`back` 1 or 2), or 0 before the start of the text; 0 is in no
// set that a look-behind tests.
inline uint8_t Behind(const FontConverter& fc, size_t i, size_t back) { return i >= back ? fc.InputAt(i - back) : 0; }

// The common head of the walks whose appends go to a PassOutput block: a control byte or a blank is written as
// it stands behind the check kS3S4. Returns whether the byte was one.
inline bool PushBlank(PassOutput& out, uint8_t b) {
  if (b > 32) return false;
  out.Check(kS3S4);
  out.Push(b);
  return true;
}

// The same for a walk that keeps English runs: the run that opens at position i is copied first. Returns the bytes
// taken, 0 when the byte at i is neither.
inline size_t CopyRunOrBlank(FontConverter& fc, PassOutput& out, std::string_view text, size_t i) {
  const auto b = static_cast<uint8_t>(text[i]);
  if (b == '(' && IsEngMarkOpen(text, i)) return out.CopyEngMarkRun(fc, i) - i;
  return PushBlank(out, b) ? 1 : 0;
}

// The walk of a pass whose appends go to the block `out` and that keeps English runs: runs and blanks are written
// as they stand (CopyRunOrBlank); `step` sees the position i and the byte b of every other byte of InputText and
// returns the bytes it took, at least 1.
template <class Step>
[[gnu::always_inline]] inline void WalkKeepingRuns(FontConverter& fc, PassOutput& out, Step step) {
  const std::string_view text = fc.InputText;
  for (size_t i = 0; i < text.size();) {
    if (const size_t n = CopyRunOrBlank(fc, out, text, i)) {
      i += n;
      continue;
    }
    i += step(i, static_cast<uint8_t>(text[i]));
  }
}

// When an EngMark run opens at position i, copies it and returns the bytes it took; 0 otherwise.
inline size_t CopyRunAt(FontConverter& fc, size_t i) { return fc.CopyEngMarkRun(i) - i; }

// The rewrite of a pre-base sign: the position of the slot glyph's output and whether a later glyph has armed it.
struct RewriteState {
  static constexpr size_t kNone = static_cast<size_t>(-1);
  size_t slot = kNone;
  bool armed = false;

  bool Ready() const { return slot != kNone && armed; }
  void Clear() {
    slot = kNone;
    armed = false;
  }
  // Overwrites the slot glyph's first output byte behind the check titled `title`; a slot glyph whose row was
  // empty has no byte there, and the byte then stands at the end of the text.
  void Rewrite(FontConverter& fc, std::string_view title, uint8_t b) {
    fc.CheckOverflow(title);
    fc.OutputBuffer.set(slot, b);
    Clear();
  }
  // The same for a pass whose appends go to a PassOutput block.
  void Rewrite(PassOutput& out, std::string_view title, uint8_t b) {
    out.Check(title);
    out.Set(slot, b);
    Clear();
  }
};

}  // namespace glyphrecoder::sl30_group
