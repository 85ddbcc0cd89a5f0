#include "engine_frame.h"

#include <dlfcn.h>

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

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

// For one table of rules: for each byte, the rules whose first place holds it, as masks of rule positions in
// chunks of 64. The rules are tried in their order and only these can match at a byte, so the first of them that
// matches is the first rule of the table that matches.
struct SequenceIndex {
  std::vector<std::array<uint64_t, 256>> chunks;

  explicit SequenceIndex(std::span<const SequenceRule> rules) : chunks((rules.size() + 63) / 64) {
    for (size_t r = 0; r < rules.size(); ++r) {
      for (int b = 0; b < 256; ++b) {
        if (rules[r].pattern[0].contains(static_cast<uint8_t>(b))) {
          chunks[r / 64][static_cast<size_t>(b)] |= uint64_t{1} << (r % 64);
        }
      }
    }
  }
};

// The index of a table, built at its first use, or null for a table that does not live for the whole process.
// The engines' rule tables are constants of the library, so their index is kept for the life of the process, in
// slots that are filled once and never change, which a call reads without a lock. A table elsewhere (made on the
// stack or the heap, as tests do) could be another table at the same address next time: it is walked without an
// index.
const SequenceIndex* IndexOf(std::span<const SequenceRule> rules) {
  struct Slot {
    std::atomic<const SequenceRule*> data{nullptr};  // published last
    size_t size = 0;
    const SequenceIndex* index = nullptr;
  };
  constexpr size_t kSlots = 1024;
  static std::array<Slot, kSlots> slots;
  const size_t home = (reinterpret_cast<uintptr_t>(rules.data()) / alignof(SequenceRule)) % kSlots;
  for (size_t probe = 0; probe < kSlots; ++probe) {
    const Slot& slot = slots[(home + probe) % kSlots];
    const SequenceRule* data = slot.data.load(std::memory_order_acquire);
    if (data == nullptr) break;
    if (data == rules.data() && slot.size == rules.size()) return slot.index;
  }

  Dl_info object;
  if (rules.empty() || ::dladdr(rules.data(), &object) == 0) return nullptr;  // not in a loaded object's image
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  for (size_t probe = 0; probe < kSlots; ++probe) {
    Slot& slot = slots[(home + probe) % kSlots];
    const SequenceRule* data = slot.data.load(std::memory_order_acquire);
    if (data == rules.data() && slot.size == rules.size()) return slot.index;
    if (data != nullptr) continue;
    slot.size = rules.size();
    slot.index = new SequenceIndex(rules);
    slot.data.store(rules.data(), std::memory_order_release);
    return slot.index;
  }
  return nullptr;  // more tables than slots: the rest are walked
}

// Applies the rule when it is one of the font's and matches at i; returns the bytes it consumed, or 0.
size_t TryRule(FontConverter& fc, size_t i, const SequenceRule& rule, uint8_t font) {
  if (rule.only != 0 && (rule.only & font) == 0) return 0;
  const size_t n = MatchLength(fc, i, rule);
  if (n == 0) return 0;
  if (!rule.check.empty()) fc.CheckOverflow(rule.check);
  for (uint8_t b : rule.output) {
    if (b == 0) break;
    fc.OutputBuffer.push_back(b);
  }
  return n;
}

}  // namespace

size_t ApplySequence(FontConverter& fc, size_t i, std::span<const SequenceRule> rules, uint8_t font) {
  const SequenceIndex* index = IndexOf(rules);
  if (!index) {
    for (const SequenceRule& rule : rules) {
      if (size_t n = TryRule(fc, i, rule, font)) return n;
    }
    return 0;
  }
  const uint8_t first = fc.InputAt(i);
  for (size_t c = 0; c < index->chunks.size(); ++c) {
    for (uint64_t candidates = index->chunks[c][first]; candidates != 0; candidates &= candidates - 1) {
      const size_t r = c * 64 + static_cast<size_t>(std::countr_zero(candidates));
      if (size_t n = TryRule(fc, i, rules[r], font)) return n;
    }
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
