// AppendIsfocsdTails: the end of Sl30ToIsfocsd. The SD-TT glyphs of the list are drawn without their right part;
// the font's tail glyph follows the letter's signs. The text grows by one byte for each such glyph.
#include "isfoc_family.h"

namespace glyphrecoder {
namespace {

constexpr ByteSet kSigns = ByteSet::Range(195, 203) | ByteSet::Range(217, 239);

// The tail of a glyph, 0 for none (a glyph outside the list, or 150-155, which are in it without one).
uint8_t TailOf(uint8_t c) {
  struct Tail {
    uint8_t lo, hi, tail;
  };
  static constexpr Tail kTails[] = {
      {62, 62, 240},   {64, 67, 32},    {92, 95, 32},    {70, 74, 242},   {149, 149, 242}, {82, 88, 243},
      {104, 107, 245}, {145, 145, 245}, {174, 174, 245}, {176, 176, 245}, {108, 109, 246}, {146, 146, 246},
      {175, 175, 246}, {177, 177, 246}, {110, 112, 247}, {113, 114, 248}, {122, 126, 249}, {128, 132, 249},
      {135, 136, 249}, {156, 156, 250}, {157, 157, 251}, {158, 158, 252}, {161, 162, 244}, {183, 185, 254},
      {188, 192, 254},
  };
  for (const Tail& t : kTails) {
    if (c >= t.lo && c <= t.hi) return t.tail;
  }
  return 0;
}

}  // namespace

void AppendIsfocsdTails(FontConverter& fc) {
  const ByteText& out = fc.OutputBuffer;
  ByteText& work = fc.WorkBuffer;
  work.clear();
  for (size_t k = 0; k < out.size(); ++k) {
    const uint8_t c = out.at(k);
    work.push_back(c);
    const uint8_t tail = TailOf(c);
    if (tail == 0) continue;
    while (kSigns.contains(out.at(k + 1))) work.push_back(out.at(++k));
    work.push_back(tail);
  }
  fc.OutputBuffer = work;
}

}  // namespace glyphrecoder
