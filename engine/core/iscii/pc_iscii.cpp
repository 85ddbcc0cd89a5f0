// ISCII to PC-ISCII and back: PC-ISCII moves the ISCII letters into the code page's upper half byte by byte.
// ISCII digits become the ASCII digits, which the way back keeps.

#include "iscii.h"

#include <array>

#include "iscii_files.h"

namespace glyphrecoder {

using namespace iscii;

namespace {

constexpr unsigned char ToPcIscii(unsigned char b) { return ToPcIsciiByte(b); }

constexpr unsigned char FromPcIscii(unsigned char b) {
  if (InRange(b, 128, 175)) return b + 33;
  if (b == 224) return 239;
  if (InRange(b, 225, 239)) return b - 16;
  if (InRange(b, 241, 251)) return b - 17;
  return b;
}

// Both maps as tables of the 256 bytes, made when the library is compiled: a text goes over byte by byte.
template <unsigned char (*Map)(unsigned char)>
constexpr std::array<unsigned char, 256> ByteMap() {
  std::array<unsigned char, 256> map{};
  for (int b = 0; b < 256; ++b) map[static_cast<size_t>(b)] = Map(static_cast<unsigned char>(b));
  return map;
}
constexpr std::array<unsigned char, 256> kToPcIscii = ByteMap<ToPcIscii>();
constexpr std::array<unsigned char, 256> kFromPcIscii = ByteMap<FromPcIscii>();

int MapBytes(std::string_view input, std::string& output, const std::array<unsigned char, 256>& map) {
  output.resize(input.size());
  for (size_t i = 0; i < input.size(); ++i) {
    output[i] = static_cast<char>(map[static_cast<unsigned char>(input[i])]);
  }
  return static_cast<int>(output.size());
}

}  // namespace

int IsciiToPcIscii(std::string_view input, std::string& output) { return MapBytes(input, output, kToPcIscii); }

int PcIsciiToIscii(std::string_view input, std::string& output) { return MapBytes(input, output, kFromPcIscii); }

}  // namespace glyphrecoder
