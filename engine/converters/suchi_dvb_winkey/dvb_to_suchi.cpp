// DvbToSuchi (dvb and dvb30, which differ only in their table files) and DvbwToSuchi: one engine from the dvb
// fonts into suchi. dvbw lacks a few of dvb's rows (marked kDvb): the Marathi ल 158, the held signs 220-222
// and the pairs 245 214 and 174 214; there its bytes go on to the rows that follow. Every append is checked
// "Error@Dvb_2_S".
#include <array>
#include <bit>
#include <string>
#include <string_view>

#include "engine_frame.h"
#include "engine_registry.h"
#include "suchi_dvb_winkey.h"

namespace glyphrecoder {
namespace {

constexpr uint8_t kDvb = 1;
constexpr uint8_t kDvbw = 2;

constexpr SequenceRule kGlyphRows[] = {
    {{{158}}, {156}, kDvbS, kDvb},
    {{{165}}, {151, 254}, kDvbS},
    {{ByteSet{160} | ByteSet::Range(250, 255)}, {}},  // spacers without text
};
constexpr SequenceTable kGlyphs(kGlyphRows);

// The nukta and the sign 205 typed after their letter, which suchi writes before it.
constexpr ByteSet kNuktas = {204, 205};

// A sign that stands before its letter in the font and carries a mark (140, 123 or 124) that suchi writes after
// the letter: the sign is written at once, the mark waits for the next letter (the release set).
struct HeldSign {
  uint8_t glyph;
  uint8_t sign;
  uint8_t mark;
  uint8_t only = 0;
};
constexpr HeldSign kHeldSigns[] = {
    {216, 252, 140},       {217, 252, 123},       {218, 252, 124},
    {220, 249, 140, kDvb}, {221, 249, 123, kDvb}, {222, 249, 124, kDvb},
};

constexpr SequenceRule kSignRows[] = {
    {{{206, 207, 208}}, {125}, kDvbS},
    {{{224}}, {227, 140}, kDvbS},
    {{{225}}, {227, 123}, kDvbS},
    {{{226}}, {227, 124}, kDvbS},
    {{{235}}, {190, 140}, kDvbS},
    {{{236}}, {190, 123}, kDvbS},
    {{{237}}, {190, 124}, kDvbS},
    {{{239}}, {238, 140}, kDvbS},
    {{{240}}, {238, 123}, kDvbS},
    {{{241}}, {238, 124}, kDvbS},
    {{{193}, {214}}, {222}, kDvbS},
    {{{196}, {214}}, {186, 226, 125}, kDvbS},
    {{{246}, {214}}, {168, 226, 125}, kDvbS},
    {{{245}, {214}}, {162, 226, 125}, kDvbS, kDvb},
    {{{174}, {214}}, {224}, kDvbS, kDvb},
    {{{132}}, {58}, kDvbS},
};
constexpr SequenceTable kSigns(kSignRows);

// Hub bytes that release a held mark (the letters).
constexpr ByteSet kReleaseSet = ByteSet{128} | ByteSet::Range(130, 137) | ByteSet::Range(141, 154) |
                                ByteSet{156, 157} | ByteSet::Range(196, 220) | ByteSet{222} |
                                ByteSet::Range(224, 226) | ByteSet{228, 232, 233} | ByteSet::Range(239, 246) |
                                ByteSet{251} | ByteSet::Range(253, 255);

const HeldSign* FindHeldSign(uint8_t b, uint8_t font) {
  for (const HeldSign& h : kHeldSigns) {
    if (h.glyph == b && (h.only == 0 || (h.only & font) != 0)) return &h;
  }
  return nullptr;
}

// The bytes that start a row of kGlyphs or kSigns, a nukta or a held sign (of either font). Every other byte goes
// through none of them: after a following nukta's sign it is looked up at once. Most bytes of real text are such.
constexpr ByteSet kRuleBytes = [] {
  ByteSet set = kNuktas;
  for (int b = 0; b < 256; ++b) {
    const uint8_t c = static_cast<uint8_t>(b);
    bool starts = false;
    for (const SequenceRule& r : kGlyphRows) starts = starts || r.pattern[0].contains(c);
    for (const SequenceRule& r : kSignRows) starts = starts || r.pattern[0].contains(c);
    for (const HeldSign& h : kHeldSigns) starts = starts || h.glyph == c;
    if (starts) set = set | ByteSet{b};
  }
  return set;
}();

// The most bytes one byte of the text writes: a nukta's sign, a row and a held mark, or a rule's output.
constexpr size_t kMostPerByte = 3;

// The walk's three kinds of byte, by a table of the 256 bytes.
enum class Kind : uint8_t { kPassed, kLookedUp, kRule };
constexpr std::array<Kind, 256> kKinds = [] {
  std::array<Kind, 256> kinds{};
  for (int b = 0; b < 256; ++b) {
    const uint8_t c = static_cast<uint8_t>(b);
    kinds[c] = c <= 122 ? Kind::kPassed : kRuleBytes.contains(c) ? Kind::kRule : Kind::kLookedUp;
  }
  return kinds;
}();

// The reverse lookup of b; a byte that no row holds comes out unchanged. A letter releases the held mark.
[[gnu::always_inline]] inline void LookUp(const FontConverter& fc, PointerOutput& out, uint8_t b, int lastRow,
                                          uint8_t& heldMark) {
  out.Check(kDvbS);
  const int row = fc.FindSourceRow(b, kSuchiFirstRow, lastRow);
  if (row < 0) {
    out.Push(b);
  } else {
    out.Push(static_cast<uint8_t>(row));
    if (heldMark != 0 && kReleaseSet.contains(static_cast<uint8_t>(row))) [[unlikely]] {
      out.Push(heldMark);
      heldMark = 0;
    }
  }
}

// The nukta or the sign 205 typed after the letter at the position, which suchi writes before it.
[[gnu::always_inline]] inline void PushNuktaOf(PointerOutput& out, uint8_t next) {
  if ((next & 0xFE) != 204) [[likely]] return;  // neither 204 nor 205
  out.Check(kDvbS);
  out.Push(next == 204 ? 245 : 230);
}

void DvbStyleToSuchi(FontConverter& fc, uint8_t font) {
  uint8_t heldMark = 0;  // 0: none
  const size_t size = fc.InputText.size();
  struct Room;
  uint8_t* const start = PassRoom<Room>(kMostPerByte * size);
  PointerOutput out{start, start};
  const int lastRow = fc.SuchiSourceRows;
  // The text ends in a NUL (a std::string's): the byte after the last one reads as 0.
  const uint8_t* const in = reinterpret_cast<const uint8_t*>(fc.InputText.c_str());
  for (size_t i = 0; i < size;) {
    const uint8_t b = in[i];
    const Kind kind = kKinds[b];
    if (kind == Kind::kPassed) {
      out.Check(kDvbS);
      out.Push(b);
      i += 1;
      continue;
    }
    const uint8_t next = in[i + 1];
    if (kind == Kind::kLookedUp) [[likely]] {
      PushNuktaOf(out, next);
      LookUp(fc, out, b, lastRow, heldMark);
      i += 1;
      continue;
    }
    if (size_t n = ApplyRows(fc, out, in, i, kGlyphs, font)) {
      i += n;
      continue;
    }
    // A nukta after the letter goes before it in suchi; then the byte's own rule.
    PushNuktaOf(out, next);
    if (kNuktas.contains(b)) {  // the nukta itself, already written
      i += 1;
      continue;
    }
    if (const HeldSign* held = FindHeldSign(b, font)) {
      out.Check(kDvbS);
      out.Push(held->sign);
      heldMark = held->mark;
      i += 1;
      continue;
    }
    if (size_t n = ApplyRows(fc, out, in, i, kSigns, font)) {
      i += n;
      continue;
    }
    LookUp(fc, out, b, lastRow, heldMark);
    i += 1;
  }
  fc.OutputBuffer.clear();
  fc.OutputBuffer.append_text(std::string_view(reinterpret_cast<const char*>(start), static_cast<size_t>(out.w - start)));
  ComposeSuchiConjuncts(fc);
}

}  // namespace

void DvbToSuchi(FontConverter& fc) { DvbStyleToSuchi(fc, kDvb); }
void DvbwToSuchi(FontConverter& fc) { DvbStyleToSuchi(fc, kDvbw); }

GLYPHRECODER_ENGINE(DvbToSuchi);
GLYPHRECODER_ENGINE(DvbwToSuchi);

}  // namespace glyphrecoder
