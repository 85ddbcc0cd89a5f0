#include "engine_frame.h"

namespace glyphrecoder {
namespace {

// How many bytes the rule matches at position i, or 0.
size_t MatchLength(const FontConverter& fc, size_t i, const SequenceRule& rule) {
  size_t n = 0;
  for (const ByteSet& place : rule.pattern) {
    if (place.empty()) break;
    if (!place.contains(fc.InputAt(i + n))) return 0;
    ++n;
  }
  return n;
}

}  // namespace

size_t ApplySequence(FontConverter& fc, size_t i, std::span<const SequenceRule> rules, uint8_t font) {
  for (const SequenceRule& rule : rules) {
    if (rule.only != 0 && (rule.only & font) == 0) continue;
    const size_t n = MatchLength(fc, i, rule);
    if (n == 0) continue;
    if (!rule.check.empty()) fc.CheckOverflow(rule.check);
    for (uint8_t b : rule.output) {
      if (b == 0) break;
      fc.OutputBuffer.push_back(b);
    }
    return n;
  }
  return 0;
}

size_t ApplySequenceOrLookUp(FontConverter& fc, size_t i, std::span<const SequenceRule> rules,
                             std::string_view lookupCheck) {
  if (size_t n = ApplySequence(fc, i, rules)) return n;
  ForwardLookupChecked(fc, lookupCheck, fc.InputAt(i));
  return 1;
}

}  // namespace glyphrecoder
