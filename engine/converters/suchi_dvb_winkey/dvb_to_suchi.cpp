// DvbToSuchi (dvb and dvb30, which differ only in their table files) and DvbwToSuchi: one engine from the dvb
// fonts into suchi. dvbw lacks a few of dvb's rows (marked kDvb): the Marathi ल 158, the held signs 220-222
// and the pairs 245 214 and 174 214; there its bytes go on to the rows that follow. Every append is checked
// "Error@Dvb_2_S".
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>

#include "compose_suchi_conjuncts.h"
#include "conversion_failure.h"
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

constexpr const HeldSign* FindHeldSign(uint8_t b, uint8_t font) {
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

// What the walk does with a byte, worked out for each font from the rows above when the library is compiled: a
// byte whose first row has one place needs no look at the bytes after it (but for a nukta behind it).
enum class Op : uint8_t {
  kLookedUp,  // the reverse lookup (after a nukta behind it)
  kPassed,    // bytes up to 122, unchanged
  kZero,      // the 0 that ends the text (or a NUL inside it)
  kGlyph,     // a one-place row of kGlyphs: its output, no nukta
  kNukta,     // the nukta and the sign 205: written before the letter in front of them, dropped themselves
  kHeld,      // a held sign (after a nukta behind it)
  kSign,      // a one-place row of kSigns (after a nukta behind it)
  kRows,      // a row of more places comes first: the rules are tried in full
};
struct Action {
  Op op = Op::kLookedUp;
  bool checked = false;  // the output is appended behind a check
  uint8_t count = 0;     // the bytes of the output (kGlyph, kSign), or the sign (kHeld)
  uint8_t out[3] = {};   // the output; for kHeld the sign and the mark
};

// The first row of `rows` that starts with b and that `font` has, or null.
template <size_t N>
constexpr const SequenceRule* FirstRow(const SequenceRule (&rows)[N], uint8_t b, uint8_t font) {
  for (const SequenceRule& r : rows) {
    if (r.pattern[0].contains(b) && (r.only == 0 || (r.only & font) != 0)) return &r;
  }
  return nullptr;
}

constexpr Action OutputAction(Op op, const SequenceRule& r) {
  Action a;
  a.op = r.pattern[1].empty() ? op : Op::kRows;
  a.checked = !r.check.empty();
  for (uint8_t b : r.output) {
    if (b == 0) break;
    a.out[a.count++] = b;
  }
  return a;
}

template <uint8_t kFont>
constexpr std::array<Action, 256> kActions = [] {
  std::array<Action, 256> actions{};
  for (int v = 0; v < 256; ++v) {
    const uint8_t b = static_cast<uint8_t>(v);
    Action& a = actions[b];
    if (b == 0) {
      a.op = Op::kZero;
    } else if (b <= 122) {
      a.op = Op::kPassed;
    } else if (!kRuleBytes.contains(b)) {
      a.op = Op::kLookedUp;
    } else if (const SequenceRule* glyph = FirstRow(kGlyphRows, b, kFont)) {
      a = OutputAction(Op::kGlyph, *glyph);
    } else if (kNuktas.contains(b)) {
      a.op = Op::kNukta;
    } else if (const HeldSign* held = FindHeldSign(b, kFont)) {
      a.op = Op::kHeld;
      a.out[0] = held->sign;
      a.out[1] = held->mark;
    } else if (const SequenceRule* sign = FirstRow(kSignRows, b, kFont)) {
      a = OutputAction(Op::kSign, *sign);
    } else {
      a.op = Op::kLookedUp;  // no row of its own: the nukta behind it, then the lookup
    }
  }
  return actions;
}();

// The operations alone, one byte each: the walk asks for them at every byte.
template <uint8_t kFont>
constexpr std::array<Op, 256> kOps = [] {
  std::array<Op, 256> ops{};
  for (size_t b = 0; b < 256; ++b) ops[b] = kActions<kFont>[b].op;
  return ops;
}();

// The reverse lookup of b: the first suchi row from kSuchiFirstRow up to `lastRow` that starts with b (`index`,
// -1: none); a byte that no row holds comes out unchanged. A letter releases the held mark.
[[gnu::always_inline]] inline void LookUp(const int16_t* index, PointerOutput& out, uint8_t b, int lastRow,
                                          uint8_t& heldMark) {
  out.Check(kDvbS);
  const int row = index[b];
  if (row < 0 || row > lastRow) {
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

// A byte whose rules have more than one place, at `i`, tried in full: writes what it makes and gives the bytes
// consumed.
[[gnu::noinline]] size_t RuleStep(const FontConverter& fc, PointerOutput& out, const uint8_t* in, size_t i,
                                  uint8_t font, const int16_t* index, int lastRow, uint8_t& heldMark) {
  const uint8_t b = in[i];
  if (size_t n = ApplyRows(fc, out, in, i, kGlyphs, font)) return n;
  // A nukta after the letter goes before it in suchi; then the byte's own rule.
  PushNuktaOf(out, in[i + 1]);
  if (kNuktas.contains(b)) return 1;  // the nukta itself, already written
  if (const HeldSign* held = FindHeldSign(b, font)) {
    out.Check(kDvbS);
    out.Push(held->sign);
    heldMark = held->mark;
    return 1;
  }
  if (size_t n = ApplyRows(fc, out, in, i, kSigns, font)) return n;
  LookUp(index, out, b, lastRow, heldMark);
  return 1;
}

// The byte that the step of b writes when the step is that one byte and nothing else, with kPlain set: the bytes
// passed unchanged, and the looked-up bytes whose row is written as the byte of its number while no mark is held.
// kSkipped for a byte that writes nothing and checks nothing (the spacers), 0 for a step that takes the full way.
// Made for the rows (`index` and `lastRow`) from the font's operations.
constexpr uint16_t kPlain = 0x100;
constexpr uint16_t kSkipped = 1;
struct PlainBytes {
  uint64_t indexStamp = 0;  // 0: nothing made
  int lastRow = 0;
  std::array<uint16_t, 256> bytes;
};

template <uint8_t kFont>
const uint16_t* PlainBytesFor(const int16_t* index, uint64_t indexStamp, int lastRow) {
  // The rows differ from call to call only when the tables do: the table of the last rows is kept, and made again
  // when the index it was made from is not this one (FontConverter::SourceRowIndexStamp names an index).
  thread_local PlainBytes t_plain;
  PlainBytes& plain = t_plain;
  if (plain.indexStamp != indexStamp || plain.lastRow != lastRow) [[unlikely]] {
    plain.indexStamp = indexStamp;
    plain.lastRow = lastRow;
    const unsigned lastByteRow = static_cast<unsigned>(std::min(lastRow, 255));
    for (size_t b = 0; b < 256; ++b) {
      const unsigned row = static_cast<unsigned>(static_cast<int>(index[b]));  // -1 (none) turns large
      const Op op = kOps<kFont>[b];
      const Action& a = kActions<kFont>[b];
      plain.bytes[b] = op == Op::kPassed                                     ? static_cast<uint16_t>(kPlain | b)
                       : op == Op::kLookedUp && row <= lastByteRow           ? static_cast<uint16_t>(kPlain | row)
                       : op == Op::kGlyph && a.count == 0 && !a.checked ? kSkipped
                                                                              : 0;
    }
  }
  return plain.bytes.data();
}

// No byte is plain: the table while a mark is held (the full lookup releases it).
constexpr std::array<uint16_t, 256> kNonePlain{};

// The walk. A nukta behind a looked-up letter is written before the letter's output when the walk comes to the
// nukta (the output of the letter moves up one place), so the common letter does not look ahead; its overflow
// check, made before the letter's output, is then made for the length the text had with the sign in it. Without
// kChecked the walk's own checks are left out: the caller knows that none can fail. Gives the length written.
//
// The plain bytes (PlainBytes) take one load and one store. Whether the step before a nukta looked its letter up
// is known from that step: a plain step is the byte before the nukta, any other step records where it ended.
template <uint8_t kFont, bool kChecked>
size_t WalkDvb(const FontConverter& fc, uint8_t* const start) {
  constexpr const std::array<Op, 256>& ops = kOps<kFont>;
  constexpr const std::array<Action, 256>& actions = kActions<kFont>;
  uint8_t heldMark = 0;  // 0: none
  const size_t size = fc.InputText.size();
  const int lastRow = fc.SuchiSourceRows;
  const int16_t* const index = fc.SourceRowIndex(kSuchiFirstRow).data();
  const uint16_t* const plainBytes = PlainBytesFor<kFont>(index, fc.SourceRowIndexStamp(kSuchiFirstRow), lastRow);
  // The table the walk reads: none of the bytes is plain while a mark is held.
  const uint16_t* plain = plainBytes;
  // The text ends in a NUL (a std::string's): the byte after the last one reads as 0, and that 0 ends the walk.
  const uint8_t* const in = reinterpret_cast<const uint8_t*>(fc.InputText.c_str());
  const uint8_t* p = in;
  uint8_t* w = start;
  // An overflow check fails when the text written is longer than this.
  uint8_t* const full = start + FontConverter::kOutputLimit;
  // Where the last step that was not plain ended in the text, and where its output begins when it looked its
  // letter up (null after any other step).
  const uint8_t* stepEnd = in;
  uint8_t* letter = nullptr;
  auto check = [&w, full] {
    if constexpr (kChecked) {
      if (w > full) [[unlikely]] FontConverter::FailOverflow(kDvbS);
    }
  };
  // The sign of a nukta or the sign 205 at `next` behind a byte whose step looks ahead.
  auto pushNuktaOf = [&w, &check](uint8_t next) {
    if ((next & 0xFE) != 204) [[likely]] return;
    check();
    *w++ = next == 204 ? 245 : 230;
  };
  for (;;) {
    const uint8_t b = *p;
    const unsigned out = plain[b];
    if (out >= kPlain) [[likely]] {
      check();
      *w++ = static_cast<uint8_t>(out);
      p += 1;
      continue;
    }
    if (out == kSkipped) {
      p += 1;
      continue;
    }
    // Where the output of the step before this one begins when that step looked its letter up.
    uint8_t* const before = p == stepEnd ? letter : ops[p[-1]] == Op::kLookedUp ? w - 1 : nullptr;
    letter = nullptr;
    const Op op = ops[b];
    const Action& a = actions[b];
    switch (op) {
      case Op::kLookedUp: {
        check();
        letter = w;
        PointerOutput out{start, w};
        uint8_t mark = heldMark;
        LookUp(index, out, b, lastRow, mark);
        heldMark = mark;
        plain = heldMark != 0 ? kNonePlain.data() : plainBytes;
        w = out.w;
        p += 1;
        break;
      }
      case Op::kPassed:
        check();
        *w++ = b;
        p += 1;
        break;
      case Op::kZero:
        if (static_cast<size_t>(p - in) >= size) goto done;
        check();  // a NUL of the text appends nothing
        p += 1;
        break;
      case Op::kGlyph:
        if (a.checked) check();
        for (size_t k = 0; k < a.count; ++k) *w++ = a.out[k];
        p += 1;
        break;
      case Op::kNukta:
        if (before != nullptr) {
          // The sign goes before the letter's output, as if the letter's step had written it first: its check
          // is made with the letter's output in place, one byte more than the text had before the sign.
          if (kChecked && before + 1 > full) [[unlikely]] FontConverter::FailOverflow(kDvbS);
          for (uint8_t* q = w; q > before; --q) *q = q[-1];  // a row's byte and the released mark, at most
          *before = b == 204 ? 245 : 230;
          w += 1;
        }
        pushNuktaOf(p[1]);
        p += 1;
        break;
      case Op::kHeld:
        pushNuktaOf(p[1]);
        check();
        *w++ = a.out[0];
        heldMark = a.out[1];
        plain = kNonePlain.data();
        p += 1;
        break;
      case Op::kSign:
        pushNuktaOf(p[1]);
        if (a.checked) check();
        for (size_t k = 0; k < a.count; ++k) *w++ = a.out[k];
        p += 1;
        break;
      default: {
        PointerOutput out{start, w};
        uint8_t mark = heldMark;
        p += RuleStep(fc, out, in, static_cast<size_t>(p - in), kFont, index, lastRow, mark);
        heldMark = mark;
        plain = heldMark != 0 ? kNonePlain.data() : plainBytes;
        w = out.w;
        break;
      }
    }
    stepEnd = p;
  }
done:
  return static_cast<size_t>(w - start);
}

// The walk, without its checks when no check can fail: every byte writes at most kMostPerByte bytes, so before the
// last byte the output is shorter than the limit when the text is short enough. Then the closing pass over the
// walk's text where it stands; WorkBuffer is left with the walk's text, OutputBuffer with the composed one.
template <uint8_t kFont>
void DvbStyleToSuchi(FontConverter& fc) {
  const size_t size = fc.InputText.size();
  // The walk writes straight into WorkBuffer, and the closing pass from there straight into OutputBuffer.
  ByteText& walked = fc.WorkBuffer;
  walked.clear();
  uint8_t* const start = walked.room(kMostPerByte * size + kComposeSuchiPad);
  const size_t n = size * kMostPerByte <= FontConverter::kOutputLimit ? WalkDvb<kFont, false>(fc, start)
                                                                       : WalkDvb<kFont, true>(fc, start);
  if (n > FontConverter::kOutputLimit) Fail("Error@Suc_K_S", FontConverter::MsgOutOfBound);
  std::memset(start + n, 0, kComposeSuchiPad);
  walked.took(n);
  ByteText& composed = fc.OutputBuffer;
  composed.clear();
  composed.took(ComposeSuchiText(start, n, composed.room(ComposeSuchiRoom(n)), fc.LanguageFlag != 0));
}

}  // namespace

void DvbToSuchi(FontConverter& fc) { DvbStyleToSuchi<kDvb>(fc); }
void DvbwToSuchi(FontConverter& fc) { DvbStyleToSuchi<kDvbw>(fc); }

GLYPHRECODER_ENGINE(DvbToSuchi);
GLYPHRECODER_ENGINE(DvbwToSuchi);

}  // namespace glyphrecoder
