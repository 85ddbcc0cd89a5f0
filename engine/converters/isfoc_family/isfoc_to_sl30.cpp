// IsfocToSl30 (isfoc and isfocdvmar) and DvwToSl30: the DV-TT and DVW-TT fonts into sl30. A font byte is found by
// its row; the multi-glyph letters and a letter completed by the AA glyph 201 read their hub text from the second
// file. The pre-base i glyphs with a reph or an anusvara write the i at once and hold the mark for the next letter.
// The nukta 195, typed after its letter (or the letter's vowel sign), goes before it.
// Every append is checked "Error@ISf_2_S".
#include <array>

#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rules.h"
#include "family_bytes.h"
#include "typed_nukta.h"

namespace glyphrecoder {
namespace {

using namespace sl30rules;

constexpr ByteSet kDroppedRange = family_bytes::isfoc::kDropped;  // spacers without text

// The pre-base i glyphs that carry a mark: the i (111) is written at once, the mark after the next letter.
struct HeldMark {
  ByteSet glyphs;
  uint8_t mark;
};
template <class Bytes>
constexpr std::array<HeldMark, 3> HeldMarks() {
  return {{{Bytes::kIReph, 169}, {ByteSet{Bytes::kIAnusvara}, 167}, {Bytes::kIRephAnusvara, 170}}};
}
struct IsfocBytes {  // isfoc and isfocdvmar, which read alike
  static constexpr ByteSet kIReph = family_bytes::isfoc::kIReph, kIRephAnusvara = family_bytes::isfoc::kIRephAnusvara;
  static constexpr uint8_t kIAnusvara = family_bytes::isfoc::kIAnusvara;
};
struct DvwBytes {
  static constexpr ByteSet kIReph = family_bytes::dvw::kIReph, kIRephAnusvara = family_bytes::dvw::kIRephAnusvara;
  static constexpr uint8_t kIAnusvara = family_bytes::dvw::kIAnusvara;
};
constexpr auto kHeldMarksIsfoc = HeldMarks<IsfocBytes>(), kHeldMarksDvw = HeldMarks<DvwBytes>();

// The glyphs whose hub text is their second-file row; dvw reads 132 as a plain letter.
constexpr ByteSet kTargetIsfoc = family_bytes::isfoc::kTargets;
constexpr ByteSet kTargetDvw = family_bytes::dvw::kTargets;

void IsfocStyleToSl30(FontConverter& fc, bool dvw) {
  uint8_t suffix = 0;  // 0: none pending
  const ByteSet& targets = dvw ? kTargetDvw : kTargetIsfoc;
  const auto& heldMarks = dvw ? kHeldMarksDvw : kHeldMarksIsfoc;
  WalkInput(fc, {32, kISfS}, [&](size_t i, uint8_t b) -> size_t {
    if (kDroppedRange.contains(b)) return 1;
    if (b == 195 && PlaceTypedNukta(fc)) return 1;
    for (const HeldMark& h : heldMarks) {
      if (h.glyphs.contains(b)) {
        AppendChecked(fc, kISfS, {111});
        suffix = h.mark;
        return 1;
      }
    }
    size_t consumed = 1;
    bool glyph = false;
    const int r = FindRow(fc, b);
    if (r >= 0) {
      const uint8_t next = fc.InputAt(i + 1);
      fc.CheckOverflow(kISfS);
      if (dvw && b == 133 && next == 201) {
        Append(fc, {156});  // श्व: the half श and the AA glyph
        consumed = 2;
      } else if (targets.contains(b)) {
        AppendTarget(fc, r);
      } else if (fc.IsLeadByte(b) && next == 201) {
        AppendTarget(fc, r);
        consumed = 2;
      } else {
        AppendIndex(fc, r);
        glyph = CompletesLetter(r);
      }
      if (consumed == 2 || targets.contains(b)) glyph = true;
      if (suffix != 0 && glyph) {
        AppendChecked(fc, kISfS, {suffix});
        suffix = 0;
      }
    } else {
      AppendChecked(fc, kISfS, {b});
    }
    return consumed;
  });
  fc.CheckOverflow(kISfS);
  ComposeSl30Conjuncts(fc);
}

}  // namespace

void IsfocToSl30(FontConverter& fc) { IsfocStyleToSl30(fc, false); }
void DvwToSl30(FontConverter& fc) { IsfocStyleToSl30(fc, true); }

GLYPHRECODER_ENGINE(IsfocToSl30);
GLYPHRECODER_ENGINE(DvwToSl30);

}  // namespace glyphrecoder
