// What the engines of the sl30-group families tarunbharat, udgam, uni, jmjteleprinter and the nine families of the
// shared forms (mahatimes, mgshree, Shree1SilverComm, Aalekh, prakashak, MarathiSharada, winkeymono, shashwati,
// shreepireted) share: their overflow titles, byte sets written as spans, and byte rules of up to four places.
//
// A byte rule is a sequence rule whose pattern may run to four bytes (the longest rules of these engines match
// four), with the effect a matched row has on a rewrite flag. The matcher only finds the row; the engine makes
// the check and the appends, since the effect on its own state differs from engine to engine.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "byte_set.h"
#include "engine_frame.h"
#include "font_converter.h"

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

// The first row of `rules` that matches InputText at position i, with the number of bytes it matched; null when
// none does. Bytes past the end of the text read as 0, which no row holds.
inline const ByteRule* MatchByteRule(const FontConverter& fc, size_t i, std::span<const ByteRule> rules,
                                     size_t& length) {
  return ForEachCandidate(rules, fc.InputAt(i), fc.InputAt(i + 1), [&](const ByteRule& rule) {
    size_t n = 0;
    for (const ByteSet& place : rule.pattern) {
      if (place.empty()) break;
      if (!place.contains(fc.InputAt(i + n))) return false;
      ++n;
    }
    if (n == 0) return false;
    length = n;
    return true;
  });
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
};

}  // namespace glyphrecoder::sl30_group
