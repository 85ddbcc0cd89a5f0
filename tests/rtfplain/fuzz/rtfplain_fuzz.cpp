// libFuzzer target: any bytes as an RTF file. The reader must end with 0 or 1, never read past its input,
// and deliver well-formed chunks of at most 51 characters.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "rtf_reader.h"

namespace {

void checkChunk(const uint16_t* chunk) {
  uint32_t n = RtfChunkLength(chunk);
  if (n > 51 || chunk[n] != 0) std::abort();
  volatile uint16_t sum = 0;
  for (uint32_t i = 0; i < n; ++i) sum = static_cast<uint16_t>(sum + chunk[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // fmemopen refuses an empty buffer; an empty file is read from an empty temporary stream instead.
  std::vector<uint8_t> copy(data, data + size);
  std::FILE* stream = size ? fmemopen(copy.data(), copy.size(), "rb") : std::tmpfile();
  if (!stream) return 0;
  int32_t result = karvelo::rtf::readRtfStream(stream, checkChunk);
  std::fclose(stream);
  if (result != 0 && result != 1) std::abort();
  return 0;
}
