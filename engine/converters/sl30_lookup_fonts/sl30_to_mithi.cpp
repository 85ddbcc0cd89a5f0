// Sl30ToMithi and Sl30ToLok: sl30 into the MARmith0 and LokWeb fonts. The trail marks ($ and >) become the font's
// spacer where a letter that carries one stands before them; क and फ with a rakar have glyphs of their own; other
// letters with a rakar whose half-rakar glyph the second file names are written as that glyph and the AA stem. Lok
// writes the nukta (sl30 181, 182, before its letter) after the letter. The pass-through check is "Error@S_2_Isf",
// every other "Error@S_2_ISf".
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rules.h"

namespace glyphrecoder {
namespace {

using namespace sl30rules;

constexpr ByteSet kRakar = {171, 172};
constexpr ByteSet kMithiSpacedA = {68, 70, 71, 72, 92, 186, 233, 234};
constexpr ByteSet kMithiSpacedB = {76, 78, 99, 105};
constexpr ByteSet kLokSpaced = {72, 92};

// The rakar step shared by both fonts: the half-rakar glyph of the letter from the second file and the stem.
// Returns the bytes consumed: 2, or 1 when the letter has no such glyph (its forward lookup is made then).
size_t HalfRakarOrLookUp(FontConverter& fc, uint8_t b, uint8_t stem) {
  const int r = FindTargetRowFrom256(fc, b);
  if (r < 0) {
    fc.ForwardLookup(b);
    return 1;
  }
  const std::string_view glyph = fc.SourceRow(r);
  if (!glyph.empty()) Append(fc, {static_cast<uint8_t>(glyph[0])});
  Append(fc, {stem});
  return 2;
}

}  // namespace

// MARmith0 has no nukta glyph: ख़ is a glyph of its own (the half form 220, and with the stem 116 the full letter),
// which the nukta before ख in sl30 selects; before any other letter the nukta is left out.
void Sl30ToMithi(FontConverter& fc) {
  WalkHubText(fc, kSIsf, [&](size_t i, uint8_t b) -> size_t {
    const uint8_t next = fc.InputAt(i + 1);
    if (b == 181 || b == 182) {
      if (next == 73 || next == 187) {
        AppendChecked(fc, kSISf, {220});
        if (next == 73) Append(fc, {116});
        return 2;
      }
      return 1;
    }
    if (b == 36 || b == 62) {
      if (EitherBefore(fc, i, kMithiSpacedA)) Append(fc, {242});
      if (EitherBefore(fc, i, kMithiSpacedB)) Append(fc, {242});
      return 1;
    }
    if (b == 72 && next == 171) {
      AppendChecked(fc, kSISf, {110});
      return 2;
    }
    if (b == 92 && next == 171) {
      AppendChecked(fc, kSISf, {194});
      return 2;
    }
    fc.CheckOverflow(kSISf);
    if (kRakar.contains(next)) return HalfRakarOrLookUp(fc, b, 116);
    fc.ForwardLookup(b);
    return 1;
  });
  fc.CheckOverflow(kSISf);
}

void Sl30ToLok(FontConverter& fc) {
  bool trail = false;
  WalkHubText(fc, kSIsf, [&](size_t i, uint8_t b) -> size_t {
    const uint8_t next = fc.InputAt(i + 1);
    if (b == 36 || b == 62) {
      if (EitherBefore(fc, i, kLokSpaced)) Append(fc, {241});
      return 1;
    }
    if (b == 72 && next == 171) {
      AppendChecked(fc, kSISf, {71, 241});
      return 2;
    }
    if (b == 92 && next == 171) {
      AppendChecked(fc, kSISf, {163, 241});
      return 2;
    }
    if (b == 181 || b == 182) {
      trail = true;
      return 1;
    }
    if (b == 91 && kRakar.contains(next)) {
      Append(fc, {124, 201});
      return 2;
    }
    size_t consumed = 1;
    fc.CheckOverflow(kSISf);
    if (kRakar.contains(next)) {
      if (b == 218) {
        Append(fc, {112, 249, 172});
        return 2;
      }
      consumed = HalfRakarOrLookUp(fc, b, 201);
    } else {
      fc.ForwardLookup(b);
    }
    if (trail) {
      AppendChecked(fc, kSISf, {195});
      trail = false;
    }
    return consumed;
  });
  fc.CheckOverflow(kSISf);
}

GLYPHRECODER_ENGINE(Sl30ToMithi);
GLYPHRECODER_ENGINE(Sl30ToLok);

}  // namespace glyphrecoder
