/*
 * Applies sequence rules at one input position and keeps the process-wide index of rule tables.
 * ApplySequence has TryRule test the candidate rows until one consumes bytes;
 * ApplySequenceOrLookUp otherwise consumes one byte through the forward lookup. Index readers take
 * no lock, while KeepRuleMasks adds entries under g_indexMutex.
 */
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

std::mutex g_indexMutex;

}  // namespace

size_t TryRule(FontConverter& fc, size_t i, const SequenceRule& rule, uint8_t font) {
  const size_t n = MatchLength(fc, i, rule, font);
  if (n == 0) return 0;
  if (!rule.check.empty()) fc.CheckOverflow(rule.check);
  for (uint8_t b : rule.output) {
    if (b == 0) break;
    fc.OutputBuffer.push_back(b);
  }
  return n;
}

namespace frame_detail {

std::array<IndexSlot, kIndexSlots> g_indexSlots;

bool LivesForTheProcess(const void* data) {
  Dl_info object;
  // A stack or heap address belongs to no loaded object, so dladdr returns 0 for it.
  return data != nullptr && ::dladdr(data, &object) != 0;
}

const RuleMasks* KeepRuleMasks(const void* data, size_t size, RuleMasks masks) {
  std::lock_guard lock(g_indexMutex);
  const size_t home = HomeSlot(data);
  for (size_t probe = 0; probe < kIndexSlots; ++probe) {
    IndexSlot& slot = g_indexSlots[(home + probe) % kIndexSlots];
    const void* key = slot.data.load(std::memory_order_acquire);
    // Another thread may have stored this table since the caller's lookup missed; its masks win
    // and the new ones are dropped.
    if (key == data && slot.size == size) return slot.masks;
    if (key != nullptr) continue;
    slot.size = size;
    slot.masks = new RuleMasks(std::move(masks));
    // Must come last: readers that see the key go on to read the plain fields size and masks.
    slot.data.store(data, std::memory_order_release);
    return slot.masks;
  }
  return nullptr;  // more tables than slots: the rest are walked
}

}  // namespace frame_detail

size_t ApplySequence(FontConverter& fc, size_t i, std::span<const SequenceRule> rules, uint8_t font) {
  size_t consumed = 0;
  ForEachCandidate(rules, fc.InputAt(i), fc.InputAt(i + 1), [&](const SequenceRule& rule) {
    consumed = TryRule(fc, i, rule, font);
    return consumed != 0;
  });
  return consumed;
}

size_t ApplySequenceOrLookUp(FontConverter& fc, size_t i, std::span<const SequenceRule> rules,
                             std::string_view lookupCheck) {
  if (size_t n = ApplySequence(fc, i, rules)) return n;
  ForwardLookupChecked(fc, lookupCheck, fc.InputAt(i));
  return 1;
}

}  // namespace glyphrecoder
