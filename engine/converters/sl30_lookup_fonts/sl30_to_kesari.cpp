// Sl30ToKesari: sl30 into the Manjusha font. क with a rakar is the glyph 228.
//
// A rakar after any other letter is written as the letter's glyph and then the rakar's, each by its own lookup:
// the font has no joined glyph for it, and the letter must not be lost.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rules.h"

namespace glyphrecoder {

using namespace sl30rules;

void Sl30ToKesari(FontConverter& fc) {
  WalkHubText(fc, kSIsf, [&](size_t i, uint8_t b) -> size_t {
    if (b == 36 || b == 62) return 1;
    const uint8_t next = fc.InputAt(i + 1);
    if (next == 171 || next == 172) {
      fc.CheckOverflow(kSSul);
      if (b == 72) {
        Append(fc, {228});
        return 2;
      }
      fc.ForwardLookup(b);
      return 1;
    }
    ForwardLookupChecked(fc, kSISf, b);
    return 1;
  });
  fc.CheckOverflow(kSISf);
}

GLYPHRECODER_ENGINE(Sl30ToKesari);

}  // namespace glyphrecoder
