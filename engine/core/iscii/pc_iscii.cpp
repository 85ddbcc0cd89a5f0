// ISCII to PC-ISCII and back: PC-ISCII moves the ISCII letters into the code page's upper half byte by byte.
// ISCII digits become the ASCII digits, which the way back keeps.

#include "iscii.h"

#include "iscii_files.h"

namespace glyphrecoder {

using namespace iscii;

int IsciiToPcIscii(std::string_view input, std::string& output) {
  output.clear();
  output.reserve(input.size());
  for (unsigned char b : input) {
    unsigned char c = b;
    if (InRange(b, 161, 208)) c = b - 33;
    else if (InRange(b, 209, 223)) c = b + 16;
    else if (InRange(b, 224, 234)) c = b + 17;
    else if (b == 239) c = 224;
    else if (InRange(b, 241, 250)) c = b - 193;  // ISCII digits become the ASCII digits
    Put(output, c);
  }
  return static_cast<int>(output.size());
}

int PcIsciiToIscii(std::string_view input, std::string& output) {
  output.clear();
  output.reserve(input.size());
  for (unsigned char b : input) {
    unsigned char c = b;
    if (InRange(b, 128, 175)) c = b + 33;
    else if (b == 224) c = 239;
    else if (InRange(b, 225, 239)) c = b - 16;
    else if (InRange(b, 241, 251)) c = b - 17;
    Put(output, c);
  }
  return static_cast<int>(output.size());
}

}  // namespace glyphrecoder
