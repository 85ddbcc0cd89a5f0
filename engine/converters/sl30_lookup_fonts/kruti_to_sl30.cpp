// KrutiToSl30 (kruti and kalakar) and KrutienToSl30: the Kruti Dev fonts into sl30.
//
// Kruti Dev types the nukta (+) after its letter, which sl30 writes before it; the pre-base i with a reph (198) or
// with a reph and an anusvara (201) writes the i at once and holds the mark until the next glyph completes a
// letter. The half forms of the pair set followed by the AA stem "k" are full letters, read from the second file.
// Every check is "Error@ISf_2_S" but that of the nukta.
#include <array>
#include <cstdint>

#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rules.h"
#include "family_bytes.h"
#include "pass_output.h"

namespace glyphrecoder {
namespace {

using namespace sl30rules;

constexpr ByteSet kPairSetKruti = family_bytes::kruti::kFullAfter;
constexpr ByteSet kPairSetKrutien = family_bytes::krutien::kFullAfter;

// One walk over the text through a local pointer (the text ends in the NUL of its std::string, so the byte after
// the last one reads as 0); the appends go to a PassOutput block.
void KrutiStyleToSl30(FontConverter& fc, bool kruti) {
  const ByteSet& pairSet = kruti ? kPairSetKruti : kPairSetKrutien;
  const uint8_t* const in = reinterpret_cast<const uint8_t*>(fc.InputText.c_str());
  const size_t size = fc.InputText.size();
  fc.OutputBuffer.clear();
  PassOutput out(fc.OutputBuffer);
  uint8_t held = 0;  // 0: none pending
  // FindRow's rows, asked at nearly every byte.
  const std::array<int16_t, 256>& rowIndex = fc.SourceRowIndex(0);
  const int lastRow = fc.SourceRows;
  size_t i = 0;
  while (i < size) {
    uint8_t b = in[i];
    if (b <= 32) {
      out.Check(kISfS);
      out.Push(b);
      i += 1;
      continue;
    }
    // ख़ typed as "[k+": the letter with its nukta; the + is then handled as b. (A 107 after b is a byte of the
    // text, so the byte after it is one too or the closing NUL.)
    if (b == 91 && in[i + 1] == 107 && in[i + 2] == 43) {
      out.Push(152);
      i += 2;
      b = 43;
    }
    const uint8_t next = in[i + 1];
    if (kruti && b == 122 && next == 126) {
      out.Push(173);
      i += 2;
      continue;
    }
    if (next == 43) {
      out.Check(kAkrSuc);
      out.Push(182);
    }
    if (b == 43) {
      i += 1;
      continue;
    }
    if (b == 198 || b == 201) {
      out.Check(kISfS);
      out.Push(111);
      held = b == 198 ? 169 : 170;
      i += 1;
      continue;
    }
    const int r = rowIndex[b] <= lastRow ? rowIndex[b] : -1;  // FindRow(fc, b)
    out.Check(kISfS);
    if (r < 0) {
      out.Push(b);
      i += 1;
      continue;
    }
    bool anchor = true;
    if (pairSet.contains(b) && next == 107) {
      out.PushRow(fc.TargetRowStorage(r), fc.TargetRow(r).size());
      i += 2;
    } else {
      if (r <= 255) {
        out.Push(static_cast<uint8_t>(r));  // row 0 appends nothing
        anchor = CompletesLetter(r);
      } else {
        out.PushRow(fc.TargetRowStorage(r), fc.TargetRow(r).size());
      }
      i += 1;
    }
    if (anchor && held != 0) {
      out.Check(kISfS);
      out.Push(held);
      held = 0;
    }
  }
  out.Check(kISfS);
  out.Sync();
  ComposeSl30Conjuncts(fc);
}

}  // namespace

void KrutiToSl30(FontConverter& fc) { KrutiStyleToSl30(fc, true); }
void KrutienToSl30(FontConverter& fc) { KrutiStyleToSl30(fc, false); }

GLYPHRECODER_ENGINE(KrutiToSl30);
GLYPHRECODER_ENGINE(KrutienToSl30);

}  // namespace glyphrecoder
