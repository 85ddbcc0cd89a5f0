// AkrutiToSuchi: akruti text into suchi.
//
// akruti builds a letter from parts: a half form, the stem 184 and, for क-type letters, the hook 128 after the signs
// typed inside the letter (156 184 128 is फ, 156 184 186 128 फु). A half form that the table marks as a lead byte
// and the stem 184 read as the full letter (its TargetTokens row). The nukta follows its letter in the font (245,
// 246 or 125) and goes before it in suchi; the i with anusvara 235 writes the i at once and holds the anusvara
// until a glyph of the release set has been read.
//
// Where this reader differs from its rules as first written: the sign glyph between 156 184 and the hook 128 that
// no rule names used to drop the फ with it; the फ is kept and the glyph is read on its own. And a nukta typed after
// the last byte of फ or क्त (which the writer puts there) was dropped, because the rules that read these letters
// whole consume the byte the nukta test looks from; it is read as the nukta before the letter, as after any other.
#include "engine_registry.h"
#include "suchi_akruti.h"
#include "family_bytes.h"

namespace glyphrecoder {
namespace {

// फ with a stem sign glyph in the place of the stem, the hook 128 after it.
constexpr ByteOutput kPhaStemSigns[] = {
    {206, {152, 238, 139}}, {207, {152, 125, 244}}, {221, {152, 190, 139}}, {233, {152, 229}},
    {234, {152, 231}},      {248, {152, 190}},      {249, {152, 238}},
};

// फ with its stem, a sign glyph and the hook 128.
constexpr ByteOutput kPhaSigns[] = {
    {191, {152, 139}}, {186, {152, 229}},      {187, {152, 231}}, {188, {152, 254}},      {189, {152, 190}},
    {202, {152, 190, 139}}, {190, {152, 238}}, {255, {152, 238, 139}}, {193, {152, 155}}, {194, {152, 138}},
    {195, {176}},
};

// Glyphs that read as fixed hub text: the stem with a sign, and signs with their anusvara.
constexpr ByteOutput kSignGlyphs[] = {
    {202, {190, 140}}, {206, {251, 238, 140}}, {207, {251, 125}}, {221, {251, 190, 140}}, {233, {251, 229}},
    {234, {251, 231}}, {236, {227, 140}},      {248, {251, 190}}, {249, {251, 238}},      {255, {238, 140}},
};

// The font bytes whose reading releases a held anusvara (the letters), and those that always read as their
// TargetTokens row.
constexpr ByteSet kReleaseSet = ByteSet::Range(130, 136) | ByteSet{140, 142} | ByteSet::Range(146, 148) |
                                ByteSet{150, 153, 163, 167, 173} | ByteSet::Range(178, 180) |
                                ByteSet{184, 199, 205} | ByteSet::Range(209, 211) | ByteSet::Range(213, 220) |
                                ByteSet{222, 223, 227} | ByteSet::Range(251, 253);
constexpr ByteSet kTargetGlyphs = family_bytes::akruti::kAlwaysTarget;
constexpr ByteSet kNuktaAfter = {245, 125};  // read as suchi 230 before the letter
constexpr ByteSet kNuktas = {245, 246, 125};

constexpr uint8_t kStem = 184;
constexpr uint8_t kHook = 128;
constexpr uint8_t kPha = 156;

// The nukta typed after a letter, written before it in suchi (the look-ahead of the byte at `last`, the letter's
// last byte).
void WriteNuktaBefore(FontConverter& fc, size_t last) {
  const uint8_t after = fc.InputAt(last + 1);
  if (kNuktaAfter.contains(after)) {
    AppendChecked(fc, kAkrSuc, {230});
  } else if (after == 246) {
    AppendChecked(fc, kAkrSuc, {245});
  }
}

}  // namespace

void AkrutiToSuchi(FontConverter& fc) {
  bool pending = false, release = false;
  WalkInput(fc, [&](size_t i) -> size_t {
    const uint8_t b = fc.InputAt(i), next = fc.InputAt(i + 1), next2 = fc.InputAt(i + 2);
    if (b == 36) {
      AppendChecked(fc, kAkrSuc, {245, 163});
      return 1;
    }
    if (b <= 122) {
      // the space that follows 136 188 is part of that glyph
      if (b == 32 && i >= 2 && fc.InputAt(i - 2) == 136 && fc.InputAt(i - 1) == 188) return 1;
      AppendChecked(fc, kAkrSuc, {b});
      return 1;
    }
    if (b == kPha && next == kStem && next2 == kHook) {
      WriteNuktaBefore(fc, i + 2);
      AppendChecked(fc, kApsSuc, {152});
      return 3;
    }
    if (b == kPha && next2 == kHook) {
      if (const ByteOutput* row = FindOutput(kPhaStemSigns, next)) {
        WriteNuktaBefore(fc, i + 2);
        fc.CheckOverflow(kApsSuc);
        AppendOutput(fc, *row);
        return 3;
      }
    }
    if (b == kPha && next == kStem && fc.InputAt(i + 3) == kHook) {
      const ByteOutput* row = FindOutput(kPhaSigns, next2);
      if (row) WriteNuktaBefore(fc, i + 3);
      fc.CheckOverflow(kApsSuc);
      if (row) {
        AppendOutput(fc, *row);
        return 4;
      }
      Append(fc, {152});  // keep the letter; the glyph and the hook are read on their own
      return 2;
    }
    if (b == 238 && next == kStem && next2 == kHook) {
      WriteNuktaBefore(fc, i + 2);
      AppendChecked(fc, kApsSuc, {197});
      return 3;
    }
    if (b == 197) return 1;  // a spacer without text
    WriteNuktaBefore(fc, i);
    if (kNuktas.contains(b)) return 1;  // the nukta itself, already written
    if (b == 166) {
      AppendChecked(fc, kAkrSuc, {154});
      return 1;
    }
    if (b == 183) {
      AppendChecked(fc, kAkrSuc, {171});
      return 1;
    }
    if (b == 235) {
      AppendChecked(fc, kAkrSuc, {249});
      pending = true;
      return 1;
    }
    if (kReleaseSet.contains(b)) release = true;
    if (const ByteOutput* row = FindOutput(kSignGlyphs, b)) {
      fc.CheckOverflow(kAkrSuc);
      AppendOutput(fc, *row);
      return 1;
    }
    // The reverse lookup: a glyph of the target set, or a lead byte with the stem, reads as its TargetTokens row.
    size_t consumed = 1;
    const int row = fc.FindSourceRow(b, 0, fc.SuchiSourceRows);
    if (row >= 0) {
      fc.CheckOverflow(kAkrSuc);
      if (kTargetGlyphs.contains(b)) {
        fc.OutputBuffer.append(fc.TargetRow(row));
        release = true;
      } else if (fc.IsLeadByte(b) && next == kStem) {
        fc.OutputBuffer.append(fc.TargetRow(row));
        release = true;
        consumed = 2;
      } else {
        Append(fc, {static_cast<uint8_t>(row)});
      }
    }
    if (pending && release) {
      AppendChecked(fc, kAkrSuc, {140});
      pending = release = false;
    }
    if (row < 0) AppendChecked(fc, kAkrSuc, {b});
    return consumed;
  });
  fc.CheckOverflow(kAkrSuc);  // the last check, after the last byte
  ComposeSuchiConjuncts(fc);
}

GLYPHRECODER_ENGINE(AkrutiToSuchi);

}  // namespace glyphrecoder
