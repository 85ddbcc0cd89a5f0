// AkrutifreebiToSuchi and Akrutioffice2ToSuchi: one reader from the two later Akruti fonts into suchi, with the
// rows that only one of them has marked kFree or kOffice.
//
// Both fonts read one table whose row b holds the hub text of the font byte b. A letter without its stem (a carrier
// byte) reads as the full letter; the glyph typed after it says how it ends: the stem 251 adds nothing, a stem with
// a sign adds the sign, and any other byte makes it a half form (the halant 221). The i with anusvara 235 writes the
// i at once and holds the anusvara (139) until a letter of the release set has been read. The nukta (245, 246)
// follows its letter in the font and goes before it in suchi.
//
// Where this reader differs from its rules as first written: a carrier byte followed by a byte that is not one of
// its sign glyphs used to swallow that byte (a whole letter in valid text: क्त typed as the carrier of क and the
// letter त); the halant is written and the byte is read on its own.
#include "engine_registry.h"
#include "suchi_akruti.h"

namespace glyphrecoder {
namespace {

constexpr uint8_t kFree = 1;
constexpr uint8_t kOffice = 2;

constexpr SequenceRule kFreeSequences[] = {
    {{{216}, {141}}, {129}, kSSul},
    {{{237}, {155}, {254}}, {133}, kSSul},
    {{{237}, {181}, {254}}, {134}, kSSul},
    {{{237}, {165}, {254}}, {135}, kSSul},
    {{{171}, {217}}, {137}, kSSul},
    {{{141}, {141}, {254}}, {130}, kSSul},
    {{{229}, {165}, {254}}, {141}, kSSul},
    {{{198}, {136}}, {142}, kSSul},
    {{{198}, {168}, {254}}, {143}, kSSul},
    {{{219}, {195}, {129}}, {144}, kSSul},
    {{{165}, {254}}, {156}, kSSul},
    {{{171}, {218}}, {157}, kSSul},
    {{{198}, {183}, {254}}, {197}, kSSul},
    {{{217}, {195}, {217}}, {198}, kSSul},
    {{{218}, {195}, {218}}, {199}, kSSul},
    {{{219}, {195}, {219}}, {200}, kSSul},
    {{{129}, {195}, {129}}, {201}, kSSul},
    {{{231}, {254}}, {211}, kSSul},
    {{{175}, {254}}, {216}, kSSul},
    {{{224}, {254}}, {217}, kSSul},
    {{{229}, {155}, {254}}, {219}, kSSul},
    {{{228}, {254}}, {220}, kSSul},
    {{{155}, {155}, {254}}, {224}, kSSul},
    {{{156}, {183}, {254}}, {225}, kSSul},
    {{{217}, {195}, {254}}, {228}, kSSul},
    {{{184}, {195}, {163}}, {233}, kSSul},
    {{{138}, {155}, {254}}, {239}, kSSul},
    {{{217}, {195}, {218}}, {255}, kSSul},
};

constexpr SequenceRule kOfficeSequences[] = {
    {{{145}, {249}, {184}}, {128}, kSSul},
    {{{145}, {234}}, {129}, kSSul},
    {{{234}, {234}, {184}}, {130}, kSSul},
    {{{165}, {165}, {184}}, {132}, kSSul},
    {{{223}, {146}}, {137}, kSSul},
    {{{144}, {165}, {184}}, {141}, kSSul},
    {{{198}, {136}}, {142}, kSSul},
    {{{198}, {168}, {184}}, {143}, kSSul},
    {{{232}, {195}, {233}}, {144}, kSSul},
    {{{223}, {182}}, {157}, kSSul},
    {{{198}, {166}, {184}}, {197}, kSSul},
    {{{231}, {184}}, {211}, kSSul},
    {{{230}, {184}}, {218}, kSSul},
    {{{144}, {155}, {184}}, {219}, kSSul},
    {{{228}, {184}}, {220}, kSSul},
    {{{155}, {155}, {184}}, {224}, kSSul},
    {{{156}, {166}, {184}}, {225}, kSSul},
    {{{138}, {155}, {184}}, {239}, kSSul},
    {{{146}, {195}, {182}}, {255}, kSSul},
};

// The sequences of four bytes, which the three places of a sequence row cannot hold.
struct LongSequence {
  uint8_t bytes[4];
  uint8_t hub;
};
constexpr LongSequence kFreeLongSequences[] = {{{184, 195, 159, 254}, 210}, {{184, 195, 155, 254}, 232}};
constexpr LongSequence kOfficeLongSequences[] = {{{146, 195, 168, 184}, 228}, {{153, 195, 155, 184}, 232}};

// akrutifreebi's 216 143 (ञ्ज without its end) and the glyph after it, which is then read on its own.
constexpr ByteOutput kNyaJaEnds[] = {
    {248, {128, 190}}, {249, {128, 238}}, {207, {128, 125}}, {223, {128, 155}},      {220, {128, 138}},
    {233, {128, 229}}, {234, {128, 231}}, {221, {128, 190, 139}}, {206, {128, 238, 139}}, {254, {}},
};

// The carrier bytes and the sign glyph typed after them.
constexpr ByteSet kFreeCarriers = {162, 175, 200, 203, 208, 212, 224, 228, 231, 232, 247};
constexpr ByteSet kOfficeCarriers = {162, 175, 208, 212, 224, 231};
constexpr ByteOutput kFreeCarrierSigns[] = {
    {248, {190}}, {249, {238}}, {207, {125}}, {223, {155}}, {220, {138}},
    {233, {229}}, {234, {231}}, {221, {190, 139}}, {206, {238, 139}}, {251, {}},
};
constexpr ByteOutput kOfficeCarrierSigns[] = {{207, {125}}, {192, {125}}, {184, {}}};
constexpr uint8_t kHalant = 221;

constexpr ByteSet kFreeRelease = ByteSet::Range(129, 136) | ByteSet{140, 142, 163, 167, 173} |
                                 ByteSet::Range(178, 180) | ByteSet{184, 199, 205} | ByteSet::Range(208, 211) |
                                 ByteSet::Range(213, 215) | ByteSet::Range(217, 219) | ByteSet{222, 224, 225, 227} |
                                 ByteSet::Range(251, 253);
constexpr ByteSet kOfficeRelease = ByteSet::Range(130, 136) | ByteSet{140, 142, 143, 146, 153, 158, 163, 167, 170} |
                                   ByteSet::Range(178, 180) | ByteSet{182, 184, 187, 199, 205} |
                                   ByteSet::Range(209, 211) | ByteSet::Range(213, 220) |
                                   ByteSet{226, 227, 232, 233, 248} | ByteSet::Range(251, 253);

struct Font {
  uint8_t bit;
  std::span<const SequenceRule> sequences;
  std::span<const LongSequence> longSequences;
  ByteSet carriers;
  std::span<const ByteOutput> carrierSigns;
  ByteSet release;
};

size_t ApplyLongSequence(FontConverter& fc, size_t i, std::span<const LongSequence> sequences) {
  for (const LongSequence& s : sequences) {
    bool match = true;
    for (size_t k = 0; k < 4 && match; ++k) match = fc.InputAt(i + k) == s.bytes[k];
    if (match) {
      AppendChecked(fc, kSSul, {s.hub});
      return 4;
    }
  }
  return 0;
}

// The sequence rows of a font. The four-byte sequences share their first three bytes with no row of three places,
// so trying them first keeps the order of the font's list.
size_t ApplyFontSequences(FontConverter& fc, size_t i, const Font& font) {
  if (size_t n = ApplyLongSequence(fc, i, font.longSequences)) return n;
  return ApplySequence(fc, i, font.sequences);
}

void AkrutiLaterToSuchi(FontConverter& fc, const Font& font) {
  bool pending = false;
  WalkInput(fc, {122, kS3S4}, [&fc, &font, &pending](size_t i, uint8_t b) -> size_t {
    const uint8_t next = fc.InputAt(i + 1);
    if (b == 197) return 1;                                  // a spacer without text
    if (font.bit == kFree && (b == 230 || b == 245)) return 1;  // signs without text in this font
    if (next == 245 || next == 246) AppendChecked(fc, kAkrSuc, {245});
    if (b == 245 || b == 246) return 1;  // the nukta itself, already written
    if (b == 235) {
      AppendChecked(fc, kISfS, {249});
      pending = true;
      return 1;
    }
    if (font.bit == kFree && b == 216 && next == 143) {
      const ByteOutput* end = FindOutput(kNyaJaEnds, fc.InputAt(i + 2));
      if (end) {
        AppendOutput(fc, *end);
      } else {
        Append(fc, {169, 167});
      }
      return 2;
    }
    if (size_t n = ApplyFontSequences(fc, i, font)) return n;
    ForwardLookupChecked(fc, kS3S4, b);
    size_t consumed = 1;
    if (font.carriers.contains(b)) {
      if (const ByteOutput* sign = FindOutput(font.carrierSigns, next)) {
        AppendOutput(fc, *sign);
        consumed = 2;
      } else {
        Append(fc, {kHalant});  // the byte after it is read on its own
      }
    }
    if (pending && font.release.contains(b)) {
      AppendChecked(fc, kISfS, {139});
      pending = false;
    }
    return consumed;
  });
  ComposeSuchiConjuncts(fc);
}

constexpr Font kFreeFont{kFree, kFreeSequences, kFreeLongSequences, kFreeCarriers, kFreeCarrierSigns, kFreeRelease};
constexpr Font kOfficeFont{kOffice,        kOfficeSequences,    kOfficeLongSequences,
                           kOfficeCarriers, kOfficeCarrierSigns, kOfficeRelease};

}  // namespace

void AkrutifreebiToSuchi(FontConverter& fc) { AkrutiLaterToSuchi(fc, kFreeFont); }
void Akrutioffice2ToSuchi(FontConverter& fc) { AkrutiLaterToSuchi(fc, kOfficeFont); }

GLYPHRECODER_ENGINE(AkrutifreebiToSuchi);
GLYPHRECODER_ENGINE(Akrutioffice2ToSuchi);

}  // namespace glyphrecoder
