// Sl30ToIsfoc (isfoc and isfocdvmar) and Sl30ToDvw: sl30 into the DV-TT and DVW-TT fonts. क and फ with a rakar,
// the nukta letters and प्र have glyphs of their own; a letter with a rakar that the font draws as the half-rakar
// glyph of the second file is written with the AA glyph 201. The nukta (sl30 181 or 182, before its letter) joins
// the letter where the font has a ligature, and is written after it (195) elsewhere. The pass-through check is
// "Error@S_2_Isf", every other "Error@S_2_ISf".
#include "engine_frame.h"
#include "engine_registry.h"
#include "isfoc_family.h"
#include "sl30_rules.h"

namespace glyphrecoder {
namespace {

using namespace sl30rules;

constexpr uint8_t kIsfoc = 1;

constexpr ByteSet kRakar = {171, 172};

constexpr SequenceRule kLetterRows[] = {
    {{{72}, {171}}, {71, 242}, kSISf},
    {{{72}, {36}, {171}}, {71, 242}, kSISf, kIsfoc},
    {{{72}, {124}}, {69, 229, 242}, kSISf},
    {{{92}, {171}}, {163, 242}, kSISf},
};

void Sl30ToIsfocStyle(FontConverter& fc, uint8_t font) {
  bool reph = false;  // a nukta waiting for its letter's glyph
  WalkInput(fc, {32, kSIsf}, [&](size_t i, uint8_t b) -> size_t {
    const size_t run = fc.CopyEngMarkRun(i);
    if (run != i) return run - i;
    if (b == 36 || b == 62) return 1;
    if (size_t n = ApplySequence(fc, i, kLetterRows, font)) return n;
    const uint8_t next = fc.InputAt(i + 1);
    if (b == 181 || b == 182) {
      if (AppendRephLigature(fc, next) == 1) return 2;
      reph = true;
      return 1;
    }
    if (b == 91 && kRakar.contains(next)) {
      Append(fc, {124, 201});
      return 2;
    }
    size_t consumed = 1;
    if (kRakar.contains(next)) {
      fc.CheckOverflow(kSISf);
      if (b == 218) {
        Append(fc, {112, 249, 172});
        return 2;
      }
      const int r = FindTargetRowFrom256(fc, b);
      if (r >= 0) {
        const std::string_view glyph = fc.SourceRow(r);
        if (!glyph.empty()) Append(fc, {static_cast<uint8_t>(glyph[0])});
        Append(fc, {201});
        consumed = 2;
      } else {
        ForwardLookupChecked(fc, kSISf, b);
      }
    } else {
      ForwardLookupChecked(fc, kSISf, b);
    }
    if (reph) {
      AppendChecked(fc, kSISf, {195});
      reph = false;
    }
    return consumed;
  });
  fc.CheckOverflow(kSISf);
  ReorderIsfocMarks(fc);
}

}  // namespace

void Sl30ToIsfoc(FontConverter& fc) { Sl30ToIsfocStyle(fc, kIsfoc); }
void Sl30ToDvw(FontConverter& fc) { Sl30ToIsfocStyle(fc, 2); }

GLYPHRECODER_ENGINE(Sl30ToIsfoc);
GLYPHRECODER_ENGINE(Sl30ToDvw);

}  // namespace glyphrecoder
