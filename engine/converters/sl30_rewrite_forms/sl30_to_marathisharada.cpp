// Sl30ToMarathiSharada: sl30 into the Marathi Sharada font. A few glyphs are spelled in two of its bytes (प्र as
// "p/", ष्ट as "*3"); its i with anusvara is the i, the glyph after it and the dot "." as the anusvara.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rewrite_forms.h"

namespace glyphrecoder {
namespace {

using namespace sl30_group;

struct Replacement {
  uint8_t hub;
  uint8_t font[2];
};
constexpr Replacement kReplacements[] = {
    {224, {112, 47}}, {239, {42, 51}}, {110, {105}}, {115, {73}}, {156, {157, 118}},
};

bool IsNukta(uint8_t b) { return b == 181 || b == 182; }

}  // namespace

void Sl30ToMarathiSharada(FontConverter& fc) {
  WalkInput(fc, [&fc](size_t i) -> size_t {
    if (size_t run = CopyRunAt(fc, i)) return run;
    const uint8_t b = fc.InputAt(i);
    if (b <= 32) {
      AppendChecked(fc, kS3S4, {b});
      return 1;
    }
    for (const Replacement& r : kReplacements) {
      if (r.hub == b) {
        for (uint8_t f : r.font) fc.OutputBuffer.push_back(f);
        return 1;
      }
    }
    if (b == 113) {
      // The glyph after the i is looked up here (the end of the text has the empty row 0). A nukta there stands
      // before its letter (as sl30 writes it), so the letter comes with it: the anusvara written between them would
      // land before the letter. A blank or a line break is not taken: its row is empty, and it would be lost.
      Append(fc, {105});
      const uint8_t next = fc.InputAt(i + 1);
      const size_t taken = next >= 1 && next <= 32 ? 0 : IsNukta(next) ? 2 : 1;
      for (size_t k = 1; k <= taken; ++k) fc.ForwardLookup(fc.InputAt(i + k));
      Append(fc, {46});
      return 1 + taken;
    }
    if (b == 92 && fc.InputAt(i + 1) == 171) {
      AppendChecked(fc, kSSul, {200});
      return 2;
    }
    ForwardLookupChecked(fc, kS3S4, b);
    return 1;
  });
}

GLYPHRECODER_ENGINE(Sl30ToMarathiSharada);

}  // namespace glyphrecoder
