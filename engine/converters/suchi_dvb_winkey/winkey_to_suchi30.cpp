// WinkeyToSuchi30: winkey text into suchi30 (suchi text, read by the second hop as such).
//
// The sign I with anusvara (226) stands before its letter: the sign 252 is written at once and the anusvara 140
// waits until a glyph has been written (the attach flag), so it follows the output of the next byte that the
// lookup reaches after a glyph.
//
// The space that Suchi30ToWinkey writes after क and क्क is dropped here, so that the text reads back as it was
// written instead of gaining a word break after every such letter.
#include "engine_frame.h"
#include "engine_registry.h"
#include "suchi_dvb_winkey.h"

namespace glyphrecoder {
namespace {

constexpr SequenceRule kLigatures[] = {
    {{{206}, {199}, {223, 237}}, {222}},  // without a check
};

// Where Suchi30ToWinkey's space stands: right after the letter, or after the letter and one sign (read back: the
// sign set A of the suchi closing pass after क, any sign after क्क).
struct SpacedLetter {
  uint8_t letter;
  ByteSet signs;
};
constexpr ByteSet kSuchiSignsA = {229, 230, 231, 234, 235, 254};
constexpr ByteSet kSuchiSigns = kSuchiSignsA | ByteSet{123, 124, 125, 126, 138, 139, 140, 155, 158, 190, 194, 221,
                                                       236, 237, 238, 245};
// (क्र that a font reader writes with the mark after it, as aps and akruti do, takes the space after its rakar.)
constexpr SpacedLetter kSpacedLetters[] = {{253, kSuchiSignsA | ByteSet{125}}, {142, kSuchiSigns}};

bool IsWrittenSpace(const FontConverter& fc, size_t i) {
  if (fc.InputAt(i) != 32) return false;
  const uint8_t before = i >= 1 ? fc.InputAt(i - 1) : 0, before2 = i >= 2 ? fc.InputAt(i - 2) : 0;
  for (const SpacedLetter& s : kSpacedLetters) {
    if (before == s.letter || (before2 == s.letter && s.signs.contains(before))) return true;
  }
  return false;
}

}  // namespace

void WinkeyToSuchi30(FontConverter& fc) {
  bool pending = false, attach = false;
  WalkInput(fc, [&](size_t i) -> size_t {
    const uint8_t b = fc.InputAt(i);
    if (b == 128) return 1;  // a spacer without text
    if (b == 96) {
      Append(fc, {149});
      attach = true;
      return 1;
    }
    if (IsWrittenSpace(fc, i)) return 1;
    if (b <= 122) {
      AppendChecked(fc, kS4S3, {b});
      return 1;
    }
    if (size_t n = ApplySequence(fc, i, kLigatures)) {
      attach = true;
      return n;
    }
    if (b == 226) {
      AppendChecked(fc, kApsSuc, {252});
      pending = true;
      return 1;
    }
    // The reverse lookup; a row above 255 writes its TargetTokens row.
    const int row = fc.FindSourceRow(b, 0, fc.SuchiSourceRows);
    if (row >= 0 && row <= 255) {
      AppendChecked(fc, kS4S3, {static_cast<uint8_t>(row)});
      attach = true;
    } else if (row > 255) {
      fc.CheckOverflow(kAkrSuc);
      fc.OutputBuffer.append(fc.TargetRow(row));
      attach = true;
    }
    if (pending && attach) {
      AppendChecked(fc, kISfS, {140});
      pending = attach = false;
    }
    if (row < 0) AppendChecked(fc, kSISf, {b});
    return 1;
  });
  fc.CheckOverflow(kS4S3);  // the last check, after the last byte
  ComposeSuchiConjuncts(fc);
}

GLYPHRECODER_ENGINE(WinkeyToSuchi30);

}  // namespace glyphrecoder
