// KrutiToSl30 (kruti and kalakar) and KrutienToSl30: the Kruti Dev fonts into sl30.
//
// Kruti Dev types the nukta (+) after its letter, which sl30 writes before it; the pre-base i with a reph (198) or
// with a reph and an anusvara (201) writes the i at once and holds the mark until the next glyph completes a
// letter. The half forms of the pair set followed by the AA stem "k" are full letters, read from the second file.
// Every check is "Error@ISf_2_S" but that of the nukta.
#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rules.h"
#include "family_bytes.h"

namespace glyphrecoder {
namespace {

using namespace sl30rules;

constexpr ByteSet kPairSetKruti = family_bytes::kruti::kFullAfter;
constexpr ByteSet kPairSetKrutien = family_bytes::krutien::kFullAfter;

void KrutiStyleToSl30(FontConverter& fc, bool kruti) {
  const ByteSet& pairSet = kruti ? kPairSetKruti : kPairSetKrutien;
  uint8_t held = 0;  // 0: none pending
  WalkInput(fc, {32, kISfS}, [&](size_t i, uint8_t b) -> size_t {
    size_t skipped = 0;
    // ख़ typed as "[k+": the letter with its nukta; the + is then handled as b.
    if (b == 91 && fc.InputAt(i + 1) == 107 && fc.InputAt(i + 2) == 43) {
      Append(fc, {152});
      skipped = 2;
      i += 2;
      b = 43;
    }
    const uint8_t next = fc.InputAt(i + 1);
    if (kruti && b == 122 && next == 126) {
      Append(fc, {173});
      return skipped + 2;
    }
    if (next == 43) AppendChecked(fc, kAkrSuc, {182});
    if (b == 43) return skipped + 1;
    if (b == 198 || b == 201) {
      AppendChecked(fc, kISfS, {111});
      held = b == 198 ? 169 : 170;
      return skipped + 1;
    }
    const int r = FindRow(fc, b);
    if (r < 0) {
      AppendChecked(fc, kISfS, {b});
      return skipped + 1;
    }
    size_t consumed = 1;
    bool anchor = true;
    fc.CheckOverflow(kISfS);
    if (pairSet.contains(b) && next == 107) {
      AppendTarget(fc, r);
      consumed = 2;
    } else if (r <= 255) {
      AppendIndex(fc, r);
      anchor = CompletesLetter(r);
    } else {
      AppendTarget(fc, r);
    }
    if (anchor && held != 0) {
      AppendChecked(fc, kISfS, {held});
      held = 0;
    }
    return skipped + consumed;
  });
  fc.CheckOverflow(kISfS);
  ComposeSl30Conjuncts(fc);
}

}  // namespace

void KrutiToSl30(FontConverter& fc) { KrutiStyleToSl30(fc, true); }
void KrutienToSl30(FontConverter& fc) { KrutiStyleToSl30(fc, false); }

GLYPHRECODER_ENGINE(KrutiToSl30);
GLYPHRECODER_ENGINE(KrutienToSl30);

}  // namespace glyphrecoder
