// What the font engines share: the walk over InputText, appends behind the overflow check, and sequence rules
// kept as table rows that one matcher walks.
//
// A sequence rule turns the bytes at the walk's position into fixed bytes. Each place of its pattern is a set of
// bytes (a place that accepts two bytes names both); the rule matches when the byte at the position and the ones
// after it are each in the set of their place, appends its output behind the overflow check of its title (an empty
// title marks an append that the engine makes without a check) and consumes the bytes it matched. The rows of a
// table are tried in their order and the first that matches wins.
//
// An engine that serves two fonts which differ in a few rows names each font with a bit; a row whose `only` holds
// bits is tried for those fonts alone.
#pragma once

#include <cstddef>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <vector>
#include <initializer_list>
#include <span>
#include <utility>
#include <string_view>

#include "byte_set.h"
#include "font_converter.h"
#include "pass_output.h"

namespace glyphrecoder {

// Clears OutputBuffer and walks InputText: `step` handles the byte at position i (and those after it that it
// consumes) and returns how many bytes it consumed, at least 1.
template <class Step>
void WalkInput(FontConverter& fc, Step step) {
  fc.OutputBuffer.clear();
  for (size_t i = 0; i < fc.InputText.size();) i += step(i);
}

inline void Append(FontConverter& fc, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) fc.OutputBuffer.push_back(b);
}

inline void AppendChecked(FontConverter& fc, std::string_view title, std::initializer_list<uint8_t> bytes) {
  fc.CheckOverflow(title);
  Append(fc, bytes);
}

// The forward lookup of b behind the overflow check titled `title`.
inline void ForwardLookupChecked(FontConverter& fc, std::string_view title, uint8_t b) {
  fc.CheckOverflow(title);
  fc.ForwardLookup(b);
}

// The pass-through bytes of an engine: the bytes from 1 up to `limit`, appended unchanged behind the check titled
// `check`.
struct PassThrough {
  uint8_t limit;
  std::string_view check;
};

// WalkInput for an engine whose first rule is its pass-through: `step` sees the position i and the byte b there
// only when b is above the limit.
template <class Step>
void WalkInput(FontConverter& fc, PassThrough pass, Step step) {
  WalkInput(fc, [&fc, pass, &step](size_t i) -> size_t {
    const uint8_t b = fc.InputAt(i);
    if (b > pass.limit) return step(i, b);
    AppendChecked(fc, pass.check, {b});
    return 1;
  });
}

struct SequenceRule {
  ByteSet pattern[3];           // the byte at the position, then the next two; an empty set ends the pattern
  uint8_t output[3];            // the bytes appended, up to the first 0
  std::string_view check = {};  // the title of the overflow check made before the append; empty: no check
  uint8_t only = 0;             // the fonts of the engine that have the row; 0: all of them
};

// Rule tables are tried row by row and the first row that matches wins; a row can match only where the text holds
// a byte of its first place. ForEachCandidate hands `tryRule` the rows of a table whose first place holds `first`,
// in their order, until it returns true, and returns that row (null when none did): the same row the walk over
// every row finds. The rows that may match each byte are worked out once per table and kept for the life of the
// process; that holds for the engines' constant tables, which live as long as the library. A table made on the
// stack or the heap (as tests make them) could be another table at the same address later: it is walked row by row.
namespace frame_detail {
struct RuleMasks {
  std::vector<std::array<uint64_t, 256>> chunks;  // for each byte, the rows (64 to a chunk) that may match there
  std::vector<std::array<uint64_t, 256>> seconds;  // the same for the byte after it (a one-byte row: every byte)
};
// The indexes by the address of their table, in open addressing; a slot's data is published last. The lookup is
// made for every byte the engines walk, so it is inline: most tables are found at their home slot.
struct IndexSlot {
  std::atomic<const void*> data{nullptr};
  size_t size = 0;
  const RuleMasks* masks = nullptr;
};
inline constexpr size_t kIndexSlots = 1024;
extern std::array<IndexSlot, kIndexSlots> g_indexSlots;
inline size_t HomeSlot(const void* data) { return (reinterpret_cast<uintptr_t>(data) / 8) % kIndexSlots; }
inline const RuleMasks* FindRuleMasks(const void* data, size_t size) {
  const size_t home = HomeSlot(data);
  for (size_t probe = 0; probe < kIndexSlots; ++probe) {
    const IndexSlot& slot = g_indexSlots[(home + probe) % kIndexSlots];
    const void* key = slot.data.load(std::memory_order_acquire);
    if (key == nullptr) return nullptr;
    if (key == data && slot.size == size) [[likely]] return slot.masks;
  }
  return nullptr;
}
bool LivesForTheProcess(const void* data);
const RuleMasks* KeepRuleMasks(const void* data, size_t size, RuleMasks masks);
}  // namespace frame_detail

namespace frame_detail {
// The index of a table met for the first time (null for a table that does not live for the process).
template <class Rule>
[[gnu::noinline]] const RuleMasks* MakeRuleMasks(std::span<const Rule> rules) {
  if (!LivesForTheProcess(rules.data())) return nullptr;
  RuleMasks made;
  made.chunks.resize((rules.size() + 63) / 64);
  made.seconds.resize(made.chunks.size());
  for (size_t r = 0; r < rules.size(); ++r) {
    for (int b = 0; b < 256; ++b) {
      if (rules[r].pattern[0].contains(static_cast<uint8_t>(b))) {
        made.chunks[r / 64][static_cast<size_t>(b)] |= uint64_t{1} << (r % 64);
      }
      if (rules[r].pattern[1].empty() || rules[r].pattern[1].contains(static_cast<uint8_t>(b))) {
        made.seconds[r / 64][static_cast<size_t>(b)] |= uint64_t{1} << (r % 64);
      }
    }
  }
  return KeepRuleMasks(rules.data(), rules.size(), std::move(made));
}
}  // namespace frame_detail

// Inline into every rule matcher: it runs at nearly every byte, and a call would pass the matcher's state
// through memory. With `second` (the byte after the position; 0 past the end of the text) the rows whose second
// place cannot hold it are left out too: they could not match.
template <class Rule, class Try>
[[gnu::always_inline]] inline const Rule* ForEachCandidate(std::span<const Rule> rules, uint8_t first,
                                                           int second, Try tryRule) {
  using frame_detail::RuleMasks;
  if (rules.empty()) return nullptr;
  const RuleMasks* masks = frame_detail::FindRuleMasks(rules.data(), rules.size());
  if (!masks) [[unlikely]] masks = frame_detail::MakeRuleMasks(rules);
  if (!masks) {
    for (const Rule& rule : rules) {
      if (tryRule(rule)) return &rule;
    }
    return nullptr;
  }
  for (size_t c = 0; c < masks->chunks.size(); ++c) {
    uint64_t candidates = masks->chunks[c][first];
    if (second >= 0) candidates &= masks->seconds[c][static_cast<size_t>(second)];
    for (; candidates != 0; candidates &= candidates - 1) {
      const Rule& rule = rules[c * 64 + static_cast<size_t>(std::countr_zero(candidates))];
      if (tryRule(rule)) return &rule;
    }
  }
  return nullptr;
}

template <class Rule, class Try>
[[gnu::always_inline]] inline const Rule* ForEachCandidate(std::span<const Rule> rules, uint8_t first, Try tryRule) {
  return ForEachCandidate(rules, first, -1, tryRule);
}

// Applies the first row of `rules` that `font` has and that matches InputText at position i; returns the bytes
// it consumed, or 0 when no row matches.
size_t ApplySequence(FontConverter& fc, size_t i, std::span<const SequenceRule> rules, uint8_t font = 0);

// How many bytes `rule` matches at position i when `font` has it, or 0.
[[gnu::always_inline]] inline size_t MatchLength(const FontConverter& fc, size_t i, const SequenceRule& rule,
                                                 uint8_t font) {
  if (rule.only != 0 && (rule.only & font) == 0) return 0;
  size_t n = 0;
  for (const ByteSet& place : rule.pattern) {
    if (place.empty()) break;
    if (!place.contains(fc.InputAt(i + n))) return 0;
    ++n;
  }
  return n;
}

// Applies `rule` at position i when `font` has it and it matches there; returns the bytes it consumed, or 0.
size_t TryRule(FontConverter& fc, size_t i, const SequenceRule& rule, uint8_t font);

// A constant rule table with its index, both made when the library is compiled: for each byte, the rows whose
// first place holds it and the rows whose second place holds it (a one-place row: every byte), as bit masks of 64
// rows to a word. The engines ask their tables at nearly every byte and most bytes start no row, so the answer
// "no row can match here" is two loads, with no search for the table's index.
//
//   constexpr SequenceRule kSignRows[] = {...};
//   constexpr SequenceTable kSigns(kSignRows);
template <size_t N>
class SequenceTable {
 public:
  static constexpr size_t kWords = (N + 63) / 64;
  using Masks = std::array<std::array<uint64_t, kWords>, 256>;

  constexpr explicit SequenceTable(std::span<const SequenceRule, N> rows) {
    for (size_t r = 0; r < N; ++r) {
      rows_[r] = rows[r];
      for (int b = 0; b < 256; ++b) {
        const uint64_t bit = uint64_t{1} << (r % 64);
        if (rows[r].pattern[0].contains(static_cast<uint8_t>(b))) firsts_[static_cast<size_t>(b)][r / 64] |= bit;
        if (rows[r].pattern[1].empty() || rows[r].pattern[1].contains(static_cast<uint8_t>(b))) {
          seconds_[static_cast<size_t>(b)][r / 64] |= bit;
        }
      }
    }
  }

  const SequenceRule& row(size_t r) const { return rows_[r]; }
  std::span<const SequenceRule> rows() const { return rows_; }
  // The rows (of word w) that may match where the text holds `first` and then `second`.
  uint64_t Candidates(size_t w, uint8_t first, uint8_t second) const { return firsts_[first][w] & seconds_[second][w]; }

 private:
  std::array<SequenceRule, N> rows_{};
  Masks firsts_{};
  Masks seconds_{};
};

template <size_t N>
SequenceTable(const SequenceRule (&)[N]) -> SequenceTable<N>;
template <size_t N>
SequenceTable(const std::array<SequenceRule, N>&) -> SequenceTable<N>;

// ApplySequence over an indexed table: the same row as the scan over its rows (rows are tried in their order).
template <size_t N>
[[gnu::always_inline]] inline size_t ApplySequence(FontConverter& fc, size_t i, const SequenceTable<N>& table,
                                                   uint8_t font = 0) {
  const uint8_t first = fc.InputAt(i), second = fc.InputAt(i + 1);
  for (size_t w = 0; w < SequenceTable<N>::kWords; ++w) {
    for (uint64_t c = table.Candidates(w, first, second); c != 0; c &= c - 1) {
      if (size_t n = TryRule(fc, i, table.row(w * 64 + static_cast<size_t>(std::countr_zero(c))), font)) return n;
    }
  }
  return 0;
}

// ApplySequence over an indexed table for a pass whose appends go to a PassOutput block: the same row, the same
// check and the same bytes.
template <size_t N>
[[gnu::always_inline]] inline size_t ApplySequence(const FontConverter& fc, PassOutput& out, size_t i,
                                                   const SequenceTable<N>& table, uint8_t font = 0) {
  const uint8_t first = fc.InputAt(i), second = fc.InputAt(i + 1);
  for (size_t w = 0; w < SequenceTable<N>::kWords; ++w) {
    for (uint64_t c = table.Candidates(w, first, second); c != 0; c &= c - 1) {
      const SequenceRule& rule = table.row(w * 64 + static_cast<size_t>(std::countr_zero(c)));
      const size_t n = MatchLength(fc, i, rule, font);
      if (n == 0) continue;
      if (!rule.check.empty()) out.Check(rule.check);
      out.PushOutput(rule.output);
      return n;
    }
  }
  return 0;
}

// ApplySequenceOrLookUp over an indexed table.
template <size_t N>
inline size_t ApplySequenceOrLookUp(FontConverter& fc, size_t i, const SequenceTable<N>& table,
                                    std::string_view lookupCheck) {
  if (size_t n = ApplySequence(fc, i, table)) return n;
  ForwardLookupChecked(fc, lookupCheck, fc.InputAt(i));
  return 1;
}

// ApplySequence, and when no row matches the forward lookup of the byte at i behind the check titled
// `lookupCheck`; returns the bytes consumed.
size_t ApplySequenceOrLookUp(FontConverter& fc, size_t i, std::span<const SequenceRule> rules,
                             std::string_view lookupCheck);

}  // namespace glyphrecoder
