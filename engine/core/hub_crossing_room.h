// HubCrossingRoom: the room SuchiToSl30 writes its text into, where the closing pass of sl30 reads it.
//
// The walk can work out how long its text can grow: the appends made behind an overflow check stop a little past
// FontConverter::kOutputLimit, and the appends made without one add at most a byte or so for each byte read. The
// room is reserved once for that bound, so the walk writes through a plain pointer with no test for room. A text of
// the usual length fits in the block on the stack; a longer one gets its room from the heap.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace glyphrecoder {

class HubCrossingRoom {
 public:
  explicit HubCrossingRoom(size_t bytes)
      : data_(bytes <= block_.size() ? block_.data()
                                     : (heap_ = std::make_unique_for_overwrite<uint8_t[]>(bytes)).get()) {}
  HubCrossingRoom(const HubCrossingRoom&) = delete;
  HubCrossingRoom& operator=(const HubCrossingRoom&) = delete;

  uint8_t* data() const { return data_; }

 private:
  std::unique_ptr<uint8_t[]> heap_;
  std::array<uint8_t, 8192> block_;
  uint8_t* data_;
};

}  // namespace glyphrecoder
