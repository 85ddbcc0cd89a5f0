// SuchiToDvb (dvb and dvb30) and SuchiToDvbw: suchi into the dvb fonts. Both hold the hub's sign 230 or 245, which
// stands before its letter, and write it as 205 or 204 after the output of the next looked-up byte (the later
// sign wins). Every check is titled "Error@Suc_2_Dvb".
//
// Written as real text has it: a letter without a stem is followed by its spacer (the table rows write it, and
// SetDvbSpacers puts the signs of the letter before it); dvbw's क्र and फ्र take the spacer 250 as dvb's do.
#include <array>
#include <cstring>
#include <string_view>

#include "engine_frame.h"
#include "engine_registry.h"
#include "suchi_dvb_winkey.h"

namespace glyphrecoder {
namespace {

constexpr SequenceRule kDvbRows[] = {
    {{{233}}, {166}},  // this row and the next without a check
    {{{151}, {125}}, {166}},
    {{{253}, {125}}, {141, 206, 250}, kSucDvb},
    {{{152}, {125}}, {177, 207, 250}, kSucDvb},
    {{{162}, {226}, {125}}, {245, 214}, kSucDvb},
    {{{168}, {226}, {125}}, {246, 214}, kSucDvb},
    {{{186}, {226}, {125}}, {196, 214}, kSucDvb},
    {{{253}, {190}, {139, 140}}, {141, 235, 250}, kSucDvb},
};
constexpr SequenceTable kDvbRules(kDvbRows);

constexpr SequenceRule kDvbwRows[] = {
    {{{156}}, {187, 214}, kSucDvb},
    {{{253}, {125}}, {219, 206, 250}, kSucDvb},  // with the spacer of क and फ, as real text has them
    {{{152}, {125}}, {177, 207, 250}, kSucDvb},
    {{{168}, {226}, {125}}, {246, 214}, kSucDvb},
    {{{186}, {226}, {125}}, {196, 214}, kSucDvb},
};
constexpr SequenceTable kDvbwRules(kDvbwRows);

// The marks that the hub's signs 230 and 245 become.
constexpr uint8_t kMarkOf230 = 205;
constexpr uint8_t kMarkOf245 = 204;

// SuchiToDvbw's base-letter scan for the mark 244: back from the byte before it over the signs (the skip set) to
// the letter, whose width decides the spacer written (none for any other byte, the signs included). A 244 at the
// start of the text has no letter and writes nothing.
constexpr ByteSet kSkip = ByteSet::Range(123, 126) | ByteSet::Range(138, 140) | ByteSet{155, 158, 190, 194, 221} |
                          ByteSet::Range(229, 231) | ByteSet::Range(234, 238) | ByteSet{245, 254};
struct BaseSpacer {
  ByteSet letters;
  uint8_t spacer;
};
constexpr BaseSpacer kBaseSpacers[] = {
    {ByteSet{137, 144} | ByteSet::Range(147, 151) | ByteSet{153, 157} | ByteSet::Range(198, 201) |
         ByteSet{204, 206, 208, 214, 215, 228, 233, 255},
     252},
    {{142, 152, 207, 247, 253}, 250},
    {{145, 146, 240}, 251},
    {{212}, 253},
    {{213}, 254},
};

// The same two lists as tables of the 256 bytes: the skip set, and the spacer of each letter (0: none).
constexpr std::array<bool, 256> kSkipped = [] {
  std::array<bool, 256> skipped{};
  for (int b = 0; b < 256; ++b) skipped[static_cast<size_t>(b)] = kSkip.contains(static_cast<uint8_t>(b));
  return skipped;
}();
constexpr std::array<uint8_t, 256> kSpacerOf = [] {
  std::array<uint8_t, 256> spacers{};
  for (int b = 0; b < 256; ++b) {
    for (const BaseSpacer& s : kBaseSpacers) {
      if (s.letters.contains(static_cast<uint8_t>(b))) {
        spacers[static_cast<size_t>(b)] = s.spacer;
        break;
      }
    }
  }
  return spacers;
}();

// What the mark 244 writes at position i of the text `in`.
void WriteBaseSpacer(PointerOutput& out, const uint8_t* in, size_t i) {
  if (i == 0) return;
  size_t k = i - 1;
  while (kSkipped[in[k]] && k > 0) --k;
  out.Push(kSpacerOf[in[k]]);  // a 0 writes nothing
}
void WriteNothing(PointerOutput&, const uint8_t*, size_t) {}  // dvb's mark carries no text

// The most bytes one byte of the text writes: a row (9 bytes) and the held mark.
constexpr size_t kMostPerByte = 10;
// The bytes a row copy writes (more than a row holds: the rest is written over or left past the output).
constexpr size_t kCopied = 16;
static_assert(kFinishDvbPad <= kCopied);  // the closing walk's look-ahead fits in the same room

// What the walk does with a byte, by a table of the 256 bytes for each engine's rows.
enum class Op : uint8_t {
  kLookedUp,  // the row of the byte, then the held mark
  kPassed,    // bytes up to 122, unchanged
  kZero,      // the 0 that ends the text (or a NUL inside it)
  kRows,      // the byte starts one of the engine's rows: they are tried first
  kHold,      // the hub's sign 230 or 245 (when no row took it)
  kMark,      // the mark 244 (when no row took it)
  kLookedUpMarked,  // the lookup while a sign is held: the row, then the sign's mark
};
template <size_t N>
constexpr std::array<Op, 256> MakeOps(const SequenceRule (&rules)[N]) {
  std::array<Op, 256> ops{};
  for (int v = 0; v < 256; ++v) {
    const uint8_t b = static_cast<uint8_t>(v);
    bool starts = false;
    for (const SequenceRule& r : rules) starts = starts || r.pattern[0].contains(b);
    ops[b] = b == 0                 ? Op::kZero
             : b <= 122             ? Op::kPassed
             : starts               ? Op::kRows
             : b == 230 || b == 245 ? Op::kHold
             : b == 244             ? Op::kMark
                                    : Op::kLookedUp;
  }
  return ops;
}
// The same table while a sign is held.
constexpr std::array<Op, 256> Marked(std::array<Op, 256> ops) {
  for (Op& op : ops) op = op == Op::kLookedUp ? Op::kLookedUpMarked : op;
  return ops;
}
constexpr std::array<Op, 256> kDvbOps = MakeOps(kDvbRows);
constexpr std::array<Op, 256> kDvbwOps = MakeOps(kDvbwRows);
constexpr std::array<Op, 256> kDvbOpsMarked = Marked(kDvbOps);
constexpr std::array<Op, 256> kDvbwOpsMarked = Marked(kDvbwOps);

// The walk of both engines: `rules` are the font's own sequences (`ops` their table, `marked` the same while a sign
// is held), `onMark` what the mark 244 writes. Gives the output written into the room at `start` (its length).
// Without kChecked the overflow checks are left out: the caller knows that none can fail (the text is short enough
// that the output before any byte stays within the limit).
template <bool kChecked, size_t N, class OnMark>
[[gnu::always_inline]] inline size_t SuchiToDvbStyle(const FontConverter& fc, uint8_t* const start,
                                                     const SequenceTable<N>& rules, const std::array<Op, 256>& ops,
                                                     const std::array<Op, 256>& marked, OnMark onMark) {
  uint8_t mark = 0;  // 0: none
  // The text ends in a NUL (a std::string's): the byte after the last one reads as 0, and that 0 ends the walk.
  const uint8_t* const in = reinterpret_cast<const uint8_t*>(fc.InputText.c_str());
  const size_t size = fc.InputText.size();
  // The rows are copied 16 bytes at a time from the table as a whole (the rows lie one after the other, and the
  // table holds more rows than a byte names); the room has the 16 bytes past its last output byte.
  const uint8_t* const table = fc.SourceRowData()->data();
  const uint8_t* const lengths = fc.SourceRowLengths();
  static_assert(sizeof(TokenTable) >= 256 * sizeof(TokenRow) + kCopied);
  const uint8_t* p = in;
  uint8_t* w = start;
  // An overflow check fails when the text written is longer than this.
  uint8_t* const full = start + FontConverter::kOutputLimit;
  auto check = [&w, full] {
    if constexpr (kChecked) {
      if (w > full) [[unlikely]] FontConverter::FailOverflow(kSucDvb);
    }
  };
  // The table the walk reads: while a sign is held its lookups are kLookedUpMarked, which write the mark too.
  const Op* opsNow = ops.data();
  for (;;) {
    const uint8_t b = *p;
    Op op = opsNow[b];
    if (op == Op::kLookedUp) [[likely]] {
    lookUp:
      // One check before the lookup covers the held mark too. The row is copied whole; its length counts.
      check();
      std::memcpy(w, table + sizeof(TokenRow) * b, kCopied);
      w += lengths[b];
      p += 1;
      continue;
    }
    if (op == Op::kLookedUpMarked) {
    lookUpMarked:
      check();
      std::memcpy(w, table + sizeof(TokenRow) * b, kCopied);
      w += lengths[b];
      *w++ = mark;
      mark = 0;
      opsNow = ops.data();
      p += 1;
      continue;
    }
    if (op == Op::kPassed) {
      check();
      *w++ = b;
      p += 1;
      continue;
    }
    if (op == Op::kRows) {
      PointerOutput out{start, w};
      const size_t n = ApplyRows(fc, out, in, static_cast<size_t>(p - in), rules);
      w = out.w;
      if (n == 0) {  // no row matched: the byte is none of the held signs and marks
        if (mark != 0) goto lookUpMarked;
        goto lookUp;
      }
      p += n;
      continue;
    }
    const size_t i = static_cast<size_t>(p - in);
    p += 1;
    if (op == Op::kHold) {  // a held sign: the later one wins
      mark = b == 230 ? kMarkOf230 : kMarkOf245;
      opsNow = marked.data();
    } else if (op == Op::kMark) {
      PointerOutput out{start, w};
      onMark(out, in, i);
      w = out.w;
    } else {  // the zero
      if (i >= size) break;
      check();  // a NUL of the text appends nothing
    }
  }
  return static_cast<size_t>(w - start);
}

// The walk, without its checks when no check can fail: every byte writes at most kMostPerByte bytes, so before the
// last byte the output is shorter than the limit when the text is short enough.
template <size_t N, class OnMark>
size_t WalkSuchi(const FontConverter& fc, uint8_t* const start, const SequenceTable<N>& rules,
                 const std::array<Op, 256>& ops, const std::array<Op, 256>& marked, OnMark onMark) {
  if (fc.InputText.size() * kMostPerByte <= FontConverter::kOutputLimit) {
    return SuchiToDvbStyle<false>(fc, start, rules, ops, marked, onMark);
  }
  return SuchiToDvbStyle<true>(fc, start, rules, ops, marked, onMark);
}

// The walk into room the thread keeps; the closing steps read its output where it stands and write the text of
// the pass straight into OutputBuffer (at most the walk's bytes, and a run copied 16 bytes at a time).
template <size_t N, class OnMark>
void SuchiToDvbText(FontConverter& fc, const SequenceTable<N>& rules, const std::array<Op, 256>& ops,
                    const std::array<Op, 256>& marked, OnMark onMark, bool reorder) {
  struct Room;
  uint8_t* const text = PassRoom<Room>(kMostPerByte * fc.InputText.size() + kCopied);
  const size_t n = WalkSuchi(fc, text, rules, ops, marked, onMark);
  ByteText& finished = fc.OutputBuffer;
  finished.clear();
  finished.took(FinishDvbText(text, n, finished.room(n + 16), reorder));
}

}  // namespace

void SuchiToDvb(FontConverter& fc) { SuchiToDvbText(fc, kDvbRules, kDvbOps, kDvbOpsMarked, WriteNothing, true); }
void SuchiToDvbw(FontConverter& fc) {
  SuchiToDvbText(fc, kDvbwRules, kDvbwOps, kDvbwOpsMarked, WriteBaseSpacer, false);
}

GLYPHRECODER_ENGINE(SuchiToDvb);
GLYPHRECODER_ENGINE(SuchiToDvbw);

}  // namespace glyphrecoder
