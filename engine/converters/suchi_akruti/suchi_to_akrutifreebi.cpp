// SuchiToAkrutifreebi and SuchiToAkrutioffice2: one writer from suchi into the two later Akruti fonts.
//
// English runs in "(((" and ")))" are copied as they stand. The hub's nukta (230, 245) stands before its letter and
// is written as 246 after the output of the next looked-up byte. The i 249 with the anusvara after its letter is one
// font glyph, 235: the writer remembers where the output of the 249 starts and turns its first byte into 235 when
// the letter after it (a consonant, the consonant flag) is followed by the anusvara, which is then dropped.
#include "engine_registry.h"
#include "suchi_akruti.h"

namespace glyphrecoder {
namespace {

constexpr uint8_t kFree = 1;
constexpr uint8_t kOffice = 2;

constexpr ByteSet kAnusvaras = {139, 140};
constexpr ByteSet kStems = {226, 251};

// akrutifreebi's rows before and after its rule for the half forms with stem and rakar.
constexpr SequenceRule kFreeHead[] = {
    {{{151}, {254}}, {180}, kSSul},
    {{{253}, {125}}, {199}, kSSul},
    {{{162}, {125}}, {200}, kSSul},
};
constexpr ByteSet kRakarHalves = ByteSet::Range(162, 168) | ByteSet::Range(171, 175) | ByteSet::Range(177, 180) |
                                 ByteSet::Range(184, 186);
constexpr SequenceRule kFreeTail[] = {
    {{{190}, kAnusvaras}, {202}, kSSul},
    {{{168}, {125}}, {203}, kSSul},
    {{{151}, {125}}, {205}, kSSul},
    {{{251}, {238}, kAnusvaras}, {206}, kSSul},
    {{{251}, {125}}, {207}, kSSul},
    {{{202}, {221}}, {212}, kSSul},
    {{{251}, {138}}, {220}, kSSul},
    {{{251}, {190}, kAnusvaras}, {221}, kSSul},
    {{{251}, {155}}, {223}, kSSul},
    {{{154}, {254}}, {225}, kSSul},
    {{{220}, {221}}, {228}, kSSul},
    {{{211}, {221}}, {231}, kSSul},
    {{{186}, {125}}, {232}, kSSul},
    {{{251}, {234}}, {233}, kSSul},
    {{{251}, {235}}, {234}, kSSul},
    {{{227}, kAnusvaras}, {236}, kSSul},
    {{{251}, {190}}, {248}, kSSul},
    {{{251}, {238}}, {249}, kSSul},
    {{{152}, {125}}, {252}, kSSul},
    {{{238}, kAnusvaras}, {255}, kSSul},
};

constexpr SequenceRule kOfficeRules[] = {
    {{{151}, {254}}, {180}, kSSul},  {{{253}, {125}}, {199}, kSSul},  {{{162}, {125}}, {200}, kSSul},
    {{{168}, {125}}, {203}, kSSul},  {{{251}, {125}}, {207}, kSSul},  {{{226}, {125}}, {207}, kSSul},
    {{{202}, {221}}, {212}, kSSul},  {{{154}, {254}}, {225}, kSSul},  {{{220}, {221}}, {228}, kSSul},
    {{{211}, {221}}, {231}, kSSul},  {{{227}, kAnusvaras}, {236}, kSSul}, {{{174}, {174}}, {247}, kSSul},
    {{{152}, {125}}, {252}, kSSul},  {{{238}, kAnusvaras}, {255}, kSSul},
};

// akrutifreebi's consonants: a letter after a remembered i that can take the merged glyph.
constexpr ByteSet kConsonants = ByteSet{128} | ByteSet::Range(130, 137) | ByteSet::Range(141, 154) |
                                ByteSet{156, 157} | ByteSet::Range(197, 220) | ByteSet{222, 224, 225, 228, 232, 233} |
                                ByteSet{239, 240, 242, 243, 246, 247, 253, 255};

// The mark 244 writes the spacer 197 after these letters (the byte before it, or the one before that).
constexpr ByteSet kFreeSpaced1 = {142, 143, 145, 152, 207, 247, 253};
constexpr ByteSet kFreeSpaced2 = kFreeSpaced1 | ByteSet{197};
constexpr ByteSet kOfficeSpaced = {142, 253};

size_t ApplyFreeSequences(FontConverter& fc, size_t i) {
  if (size_t n = ApplySequence(fc, i, kFreeHead)) return n;
  const uint8_t b = fc.InputAt(i);
  if (kRakarHalves.contains(b) && kStems.contains(fc.InputAt(i + 1)) && fc.InputAt(i + 2) == 125) {
    fc.CheckOverflow(kSSul);  // one check before both
    fc.ForwardLookup(b);
    Append(fc, {207});
    return 3;
  }
  return ApplySequence(fc, i, kFreeTail);
}

void SuchiToAkrutiLater(FontConverter& fc, uint8_t font) {
  bool sign = false, consonant = false;
  size_t saved = 0;
  bool hasSaved = false;
  // Steps 3 to 10 for the byte at i.
  auto handle = [&](size_t i) -> size_t {
    const uint8_t b = fc.InputAt(i);
    if (b <= 122) {
      AppendChecked(fc, kS3S4, {b});
      return 1;
    }
    if (b == 244) {
      const ByteSet& l1 = font == kFree ? kFreeSpaced1 : kOfficeSpaced;
      const ByteSet& l2 = font == kFree ? kFreeSpaced2 : kOfficeSpaced;
      if ((i >= 1 && l1.contains(fc.InputAt(i - 1))) || (i >= 2 && l2.contains(fc.InputAt(i - 2)))) {
        Append(fc, {197});
      }
      return 1;
    }
    if (b == 230 || b == 245) {
      sign = true;
      return 1;
    }
    if (hasSaved && consonant) {
      hasSaved = consonant = false;
      if (kAnusvaras.contains(b)) {
        fc.CheckOverflow(kSucS);
        if (saved < fc.OutputBuffer.size()) fc.OutputBuffer.set(saved, 235);
        return 1;
      }
    }
    if (b == 249) {
      saved = fc.OutputBuffer.size();
      hasSaved = true;
    }
    if (font == kFree && hasSaved && kConsonants.contains(b)) consonant = true;
    if (size_t n = font == kFree ? ApplyFreeSequences(fc, i) : ApplySequence(fc, i, kOfficeRules)) {
      consonant = true;
      return n;
    }
    ForwardLookupChecked(fc, kS3S4, b);
    if (b == 253 || (font == kOffice && b == 226)) consonant = true;
    if (sign) {
      AppendChecked(fc, kSISf, {246});
      sign = false;
    }
    return 1;
  };
  WalkInput(fc, [&](size_t i) -> size_t {
    if (size_t after = fc.CopyEngMarkRun(i); after != i) return after - i;
    if (fc.InputAt(i) == 35) {
      AppendChecked(fc, kSSul, {font == kFree ? uint8_t{192} : uint8_t{58}});
      // the byte after it is handled at once, without the tests for an English run or another 35
      return i + 1 < fc.InputText.size() ? 1 + handle(i + 1) : 1;
    }
    return handle(i);
  });
}

}  // namespace

void SuchiToAkrutifreebi(FontConverter& fc) { SuchiToAkrutiLater(fc, kFree); }
void SuchiToAkrutioffice2(FontConverter& fc) { SuchiToAkrutiLater(fc, kOffice); }

GLYPHRECODER_ENGINE(SuchiToAkrutifreebi);
GLYPHRECODER_ENGINE(SuchiToAkrutioffice2);

}  // namespace glyphrecoder
