// AppendRephLigature: the nukta letters that DV-TT and DVW-TT draw as one glyph (some of them with the AA glyph 201
// or the spacer 242). Called by Sl30ToIsfoc and Sl30ToDvw for the letter after a nukta.
#include "engine_frame.h"
#include "isfoc_family.h"
#include "sl30_rules.h"

namespace glyphrecoder {

int AppendRephLigature(FontConverter& fc, uint8_t letter) {
  struct Ligature {
    uint8_t letter;
    uint8_t glyph[2];
  };
  static constexpr Ligature kLigatures[] = {
      {72, {70}},       {73, {75, 201}}, {74, {78, 201}}, {79, {87, 201}},  {83, {99}},
      {84, {103}},      {92, {162, 242}}, {148, {68}},     {226, {126}},
  };
  fc.CheckOverflow(sl30rules::kIsfNC);
  for (const Ligature& l : kLigatures) {
    if (l.letter == letter) {
      for (uint8_t g : l.glyph) fc.OutputBuffer.push_back(g);
      return 1;
    }
  }
  return 0;
}

}  // namespace glyphrecoder
