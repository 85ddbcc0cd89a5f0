// XdevngToSl30: the Xdvng font into sl30. A glyph of the direct set, or a lead glyph followed by the stem ":",
// reads its hub text from the second file; other glyphs are their row's hub byte.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rules.h"
#include "family_bytes.h"

namespace glyphrecoder {
namespace {

using namespace sl30rules;

constexpr ByteSet kDirect = family_bytes::xdevng::kTargets;

}  // namespace

void XdevngToSl30(FontConverter& fc) {
  WalkInput(fc, {32, kS4S3}, [&](size_t i, uint8_t b) -> size_t {
    const int r = FindRow(fc, b);
    if (r < 0) {
      AppendChecked(fc, kSISf, {b});
      return 1;
    }
    if (kDirect.contains(b)) {
      fc.CheckOverflow(kSulS);
      AppendTarget(fc, r);
      return 1;
    }
    if (fc.IsLeadByte(b) && fc.InputAt(i + 1) == 58) {
      fc.CheckOverflow(kISfS);
      AppendTarget(fc, r);
      return 2;
    }
    fc.CheckOverflow(kS4S3);
    AppendIndex(fc, r);
    return 1;
  });
  fc.CheckOverflow(kS4S3);
  ComposeSl30Conjuncts(fc);
}

GLYPHRECODER_ENGINE(XdevngToSl30);

}  // namespace glyphrecoder
