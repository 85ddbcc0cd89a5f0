// MahatimesToSl30: mahatimes text into sl30.
//
// The marks "$" and ">" carry no text here unless "$" follows a letter, where it is the nukta, as 184 is: sl30
// writes the nukta before its letter. 237 and 236 are the pre-base i with reph (with anusvara): the i is written
// at once and the reph waits for the first glyph of the anchor set. The half forms 114 125 147 153 159 178 take
// the sign after them: the stem 230 makes the full letter, 244 and 245 the full letter with E or AI; before any
// other byte the half form stands as the letter with its halant, and that byte is read as itself.
#include <array>
#include <cstdint>

#include "engine_frame.h"
#include "engine_registry.h"
#include "newspaper_output.h"
#include "sl30_rewrite_forms.h"
#include "family_bytes.h"

namespace glyphrecoder {
namespace {

using namespace sl30_group;
using newspaper::NewspaperOutput;

constexpr ByteSet kHalfForms = family_bytes::mahatimes::kFullRows;
constexpr ByteSet kAnchors = SpanSet({35, 37, 64, {66, 71}, {73, 82}, 84, {86, 89}, 92, {94, 98}, {100, 110},
                                      {112, 117}, 132, 150, 157, {165, 167}, {169, 173}, {175, 178}, {181, 183},
                                      {185, 194}, {197, 201}, {204, 207}, {213, 218}, {220, 221}, 223, {225, 227},
                                      246});

// What a byte is to the walk, as one load.
enum ByteKind : uint8_t {
  kRowOnly = 1,  // takes its row and nothing else while no reph waits and no nukta follows it: most letters and signs
  kBlank = 2,    // a control byte or a blank, written as it stands
  kNukta = 4,    // "$" and 184: the nukta of the byte before them
};
constexpr std::array<uint8_t, 256> kKinds = [] {
  std::array<uint8_t, 256> kinds{};
  for (int b = 0; b < 256; ++b) {
    uint8_t kind = b <= 32 ? kBlank : 0;
    if (b > 32 && b != 36 && b != 62 && b != 184 && b != 236 && b != 237 &&
        !kHalfForms.contains(static_cast<uint8_t>(b))) {
      kind |= kRowOnly;
    }
    if (b == 36 || b == 184) kind |= kNukta;
    kinds[static_cast<size_t>(b)] = kind;
  }
  return kinds;
}();

}  // namespace

// One walk over the text, writing into a NewspaperOutput block: the bytes that take their row alone, and blanks, go
// without checks while the text is far from the limit; every other byte takes the long way with its checks.
void MahatimesToSl30(FontConverter& fc) {
  const std::string_view text = fc.InputText;
  // InputText is a string: the byte after its end reads as 0, as a position past the end does.
  const auto* const start = reinterpret_cast<const uint8_t*>(text.data());
  const uint8_t* const end = start + text.size();
  fc.OutputBuffer.clear();
  newspaper::Room room;
  NewspaperOutput out(fc.OutputBuffer, room);
  const newspaper::SourceRows rows(fc);
  uint8_t held = 0;  // the reph sign waiting for its anchor; 0: none
  const uint8_t* p = start;
  // The stretch read without checks holds while every step, the long way too, writes at most kMostPerByte bytes for
  // each byte it reads: it is worked out again when the walk reaches its end.
  const uint8_t* safe = p;
  while (p < end) {
    if (p >= safe) safe = out.SafeEnd(p, end);
    if (held == 0 && p < safe) {
      const uint8_t* const from = p;
      uint8_t* to = out.at;
      // Two bytes at a time: two letters that take their row alone (the kinds are single bits, so two kinds have
      // kRowOnly in common only when both are kRowOnly), else the first byte alone.
      const uint8_t* const safePairs = safe - 1;  // p < safePairs: p and the byte after it are in the stretch
      while (p < safePairs) {
        const uint8_t b = p[0], c = p[1];
        const uint8_t kind = kKinds[b];
        if ((kind & kKinds[c] & kRowOnly) != 0) [[likely]] {
          to = rows.Copy(to, b);
          to = rows.Copy(to, c);
          p += 2;
        } else if (kind == kRowOnly) {
          to = rows.Copy(to, b);
          ++p;
        } else if (kind == kBlank) {
          *to = b;
          to += b != 0;
          ++p;
        } else {
          break;
        }
      }
      // The last byte of the stretch (or the byte that stopped it).
      while (p < safe) {
        const uint8_t b = *p;
        const uint8_t kind = kKinds[b];
        if (kind == kRowOnly) {
          to = rows.Copy(to, b);
        } else if (kind == kBlank) {
          *to = b;
          to += b != 0;
        } else {
          break;
        }
        ++p;
      }
      // The stretch takes a letter without looking at the byte after it: when that is a nukta, the nukta 182 goes
      // before the letter's glyphs, as the long way writes it.
      if (p > from && (kKinds[*p] & kNukta) && kKinds[p[-1]] == kRowOnly) to = rows.NuktaBefore(to, p[-1]);
      out.at = to;
      if (p >= safe) continue;
    }
    const uint8_t b = *p;
    const uint8_t next = p[1];
    ++p;
    if ((kKinds[b] & kRowOnly) && held == 0 && (kKinds[next] & kNukta) == 0) {
      out.Check(kS3S4);
      out.PushRow(rows, b);
      continue;
    }
    if (b <= 32) {
      out.Check(kS3S4);
      out.Push(b);
      continue;
    }
    if (b == 36 || b == 62) continue;
    if (kKinds[next] & kNukta) {
      out.Check(kAkrSuc);
      out.Push(182);
    }
    if (b == 184) continue;
    if (b == 237 || b == 236) {
      out.Check(kISfS);
      out.Push(111);
      held = b == 237 ? 169 : 170;
      continue;
    }
    out.Check(kS3S4);
    out.PushRow(rows, b);
    uint8_t at = b;
    if (kHalfForms.contains(b)) {
      if (next == 244 || next == 245 || next == 230) {
        if (next != 230) out.Push(next == 244 ? 123 : 161);
        ++p;
        at = next;
      } else {
        // The half form before any other byte: its halant, and the byte is left for its own rules instead of
        // being swallowed with its letter.
        out.Push(178);
      }
    }
    if (held != 0 && kAnchors.contains(at)) {
      out.Check(kISfS);
      out.Push(held);
      held = 0;
    }
  }
  out.Flush();
  ComposeSl30Conjuncts(fc);
}

GLYPHRECODER_ENGINE(MahatimesToSl30);

}  // namespace glyphrecoder
