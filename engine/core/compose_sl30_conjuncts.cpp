// ComposeSl30Conjuncts: the closing pass of every text in sl30. It rewrites the text in OutputBuffer into its
// composed form: a letter followed by a sign or by the joining byte becomes one conjunct glyph, some signs change
// places, and the trail marks 36 ("$") and 62 (">") are set after the letters that carry them.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

#include "compose_sl30_conjuncts.h"

#include "byte_set.h"
#include "conversion_failure.h"
#include "font_converter.h"

namespace glyphrecoder {
namespace {

constexpr ByteSet kFollowerSigns = ByteSet::Range(119, 126) | ByteSet::Range(161, 170) | ByteSet{176, 177};
constexpr ByteSet kSignsAfter171 = {119, 121, 123, 124, 125, 161, 162, 163, 164, 167, 176, 177};
constexpr ByteSet kDollarLetters = {68, 70, 71, 72, 92, 184, 185, 186, 234};
constexpr ByteSet kAngleLetters = {76, 78, 81, 82, 83, 84, 137, 158, 197, 198, 199, 200, 201, 239, 240};

// A letter in its half form followed by the bar 109 is the full letter.
constexpr std::array<std::pair<uint8_t, uint8_t>, 23> kHalfWithBar = {{
    {187, 73}, {189, 74}, {191, 75}, {192, 77}, {193, 79}, {194, 80}, {202, 85}, {203, 86},
    {205, 204}, {207, 87}, {220, 89}, {221, 90}, {223, 91}, {227, 93}, {228, 94}, {229, 95},
    {230, 96}, {235, 98}, {236, 100}, {237, 101}, {238, 102}, {241, 103}, {250, 106},
}};

// A full letter followed by the halant 178 (and a letter) is its half form.
constexpr std::array<std::pair<uint8_t, uint8_t>, 24> kFullWithHalant = {{
    {72, 183}, {73, 187}, {74, 189}, {75, 191}, {77, 192}, {79, 193}, {80, 194}, {85, 202},
    {86, 203}, {87, 207}, {89, 220}, {90, 221}, {91, 223}, {93, 227}, {94, 228}, {95, 229},
    {96, 230}, {98, 235}, {100, 236}, {101, 237}, {102, 238}, {103, 241}, {106, 250}, {204, 205},
}};

// The two tables by their first byte (0: none), as the pass asks them at most bytes of the text.
template <size_t N>
constexpr std::array<uint8_t, 256> ByFirstByte(const std::array<std::pair<uint8_t, uint8_t>, N>& table) {
  std::array<uint8_t, 256> index{};
  for (size_t i = N; i-- > 0;) index[table[i].first] = table[i].second;  // the first pair of a byte wins
  return index;
}
constexpr std::array<uint8_t, 256> kHalfWithBarIndex = ByFirstByte(kHalfWithBar);
constexpr std::array<uint8_t, 256> kFullWithHalantIndex = ByFirstByte(kFullWithHalant);

uint8_t Lookup(const std::array<uint8_t, 256>& index, uint8_t b) { return index[b]; }

// A joining rule: b0 and b1 (and b2 when the rule has three bytes) in their sets give the output.
enum class Emit : uint8_t {
  Bytes,         // the fixed bytes out[0], out[1]
  ByB1,          // out[i] where b1 is keys[i]
  ByB2,          // out[i] where b2 is keys[i]
  B1ThenB0,      // the two bytes change places
  FixedThenB1,   // out[0], then b1
  PrevTo111,     // rule 6.36: the 110, 111 or 112 appended last becomes 111; then 237 77
  Permutation,   // rules 6.39 and 6.40: the three bytes in any order
};

struct JoinRule {
  int number;  // 6.N
  ByteSet b0, b1, b2;
  int consumed;
  Emit emit;
  std::array<uint8_t, 9> keys;
  std::array<uint8_t, 9> out;
};

constexpr JoinRule Pair(int n, ByteSet b0, ByteSet b1, uint8_t o0, uint8_t o1 = 0) {
  return {n, b0, b1, {}, 2, Emit::Bytes, {}, {o0, o1}};
}
constexpr JoinRule Triple(int n, ByteSet b0, ByteSet b1, ByteSet b2, uint8_t o0) {
  return {n, b0, b1, b2, 3, Emit::Bytes, {}, {o0}};
}
constexpr ByteSet SetOf(const std::array<uint8_t, 9>& keys) {
  ByteSet s;
  for (uint8_t k : keys) {
    if (k) s = s | ByteSet{k};
  }
  return s;
}
constexpr JoinRule PairByB1(int n, ByteSet b0, std::array<uint8_t, 9> keys, std::array<uint8_t, 9> out) {
  return {n, b0, SetOf(keys), {}, 2, Emit::ByB1, keys, out};
}
constexpr JoinRule TripleByB2(int n, ByteSet b0, ByteSet b1, std::array<uint8_t, 9> keys,
                              std::array<uint8_t, 9> out) {
  return {n, b0, b1, SetOf(keys), 3, Emit::ByB2, keys, out};
}

constexpr ByteSet k167or168 = {167, 168};
constexpr ByteSet k171or172 = {171, 172};
constexpr ByteSet k110to112 = {110, 111, 112};

constexpr JoinRule kJoinRules[] = {
    Pair(1, {196}, {192}, 129),
    Pair(2, {193}, {193}, 130),
    Pair(3, {192}, {77}, 131),
    Pair(4, {235}, {98}, 132),
    PairByB1(5, {244}, {90, 85, 98, 100, 97, 165, 95, 96}, {133, 134, 135, 136, 245, 246, 247, 248}),
    TripleByB2(6, {104}, {178}, {90, 85, 98, 100, 97, 165, 95, 96}, {133, 134, 135, 136, 245, 246, 247, 248}),
    Pair(7, {104}, {165}, 246),
    // ङ् before क ख ग घ म क्ष. The glyph 141 is ङ्म (as the ISCII tables read it); ङ्ङ has no glyph of its own and
    // stays as it is written.
    TripleByB2(8, {76}, {178}, {72, 73, 74, 75, 95, 106}, {137, 138, 139, 140, 141, 142}),
    Triple(9, {83}, {178}, {84}, 143),
    Pair(10, {237}, {98, 99}, 155),
    Pair(11, {148, 183}, {72}, 184, 36),
    Pair(12, {148, 183}, {100}, 185, 36),
    Pair(13, {148, 183}, {86}, 186, 36),
    Pair(14, {73}, {177, 172}, 188),
    Pair(15, {189}, {90}, 190),
    Pair(16, {80}, {177, 178}, 195),
    Triple(17, {81}, {178}, {81}, 197),
    Triple(18, {81}, {178}, {82}, 198),
    Triple(19, {82}, {178}, {82}, 199),
    Triple(20, {83}, {178}, {83}, 200),
    Triple(21, {84}, {178}, {84}, 201),
    Pair(22, {203}, {86}, 206, 109),
    Pair(23, {88}, k171or172, 208),
    Pair(24, {88}, {165}, 209),
    TripleByB2(25, {88}, {178}, {74, 75, 88, 89, 90, 93, 94, 95, 96}, {210, 211, 212, 213, 214, 215, 216, 217, 218}),
    Pair(26, {88}, {231}, 218),
    Triple(27, {88}, {178}, {100}, 219),
    Pair(28, {92}, {178}, 226),
    Pair(29, {178}, {96}, 231),
    Pair(30, {236}, {88}, 219),
    Pair(31, {221}, {90}, 222),
    Pair(32, {91}, k171or172, 224),
    Pair(33, {223}, {86}, 225),
    Pair(34, {103}, k171or172, 242),
    Pair(35, {241}, {204}, 243),
    {36, {237}, {77}, {}, 2, Emit::PrevTo111, {}, {237, 77}},
    Pair(37, {105}, {178}, 249),
    {38, {91}, ByteSet::Range(119, 126) | ByteSet::Range(161, 168) | ByteSet{176, 177}, k171or172, 3,
     Emit::FixedThenB1, {}, {224}},
    {39, {}, {}, {}, 3, Emit::Permutation, {123, 169}, {126}},
    {40, {}, {}, {}, 3, Emit::Permutation, {176}, {177}},
    Pair(41, k167or168, {176}, 177),
    Pair(42, {176}, k167or168, 177),
    Pair(43, {173}, {119, 120, 254}, 174),
    Pair(44, {173}, {121, 122, 255}, 175),
    Pair(45, {123}, k171or172, 171, 123),
    Pair(46, {123}, {169}, 125),
    Pair(47, {169}, {123}, 125),
    Pair(48, {169}, {167}, 170),
    Pair(49, {114, 115}, k167or168, 116),
    Pair(50, k167or168, {114, 115}, 116),
    Pair(51, {44}, {162}, 162, 44),
    Pair(52, {161}, {167}, 162),
    Pair(53, {167}, {161}, 162),
    Pair(54, k110to112, {97}, 110, 97),
    Pair(55, {97}, {114, 115}, 97, 114),
    {56, k167or168, k171or172, {}, 2, Emit::B1ThenB0, {}, {}},
};

static_assert(std::size(kJoinRules) <= 64, "the rules that may match a byte are kept in one 64-bit mask");

// The rules that may match with b0 as the first byte, as a mask of rule positions: the joining rules are tried
// in their order, and only these can match, so the first of them that matches is the first rule that matches.
// The bytes of rules 6.39 and 6.40, which take their three bytes in any order: every one of the three is one of
// these (PermutationMatches).
constexpr ByteSet PermutationBytes(const JoinRule& rule) {
  return rule.number == 39 ? ByteSet{123, 169, 167, 168} : ByteSet{176, 167, 168};
}

constexpr std::array<uint64_t, 256> kRulesByFirstByte = [] {
  std::array<uint64_t, 256> masks{};
  for (size_t r = 0; r < std::size(kJoinRules); ++r) {
    const JoinRule& rule = kJoinRules[r];
    for (int b = 0; b < 256; ++b) {
      const auto byte = static_cast<uint8_t>(b);
      const bool candidate =
          rule.emit == Emit::Permutation ? PermutationBytes(rule).contains(byte) : rule.b0.contains(byte);
      if (candidate) masks[static_cast<size_t>(b)] |= uint64_t{1} << r;
    }
  }
  return masks;
}();

// The rules that may match with b1 as the second byte, and with b2 as the third: a rule left out of either fails
// the tests below. The three masks together leave most bytes of a text without a candidate.
constexpr std::array<uint64_t, 256> kRulesBySecondByte = [] {
  std::array<uint64_t, 256> masks{};
  for (size_t r = 0; r < std::size(kJoinRules); ++r) {
    const JoinRule& rule = kJoinRules[r];
    for (int b = 0; b < 256; ++b) {
      const auto byte = static_cast<uint8_t>(b);
      const bool candidate =
          rule.emit == Emit::Permutation ? PermutationBytes(rule).contains(byte) : rule.b1.contains(byte);
      if (candidate) masks[static_cast<size_t>(b)] |= uint64_t{1} << r;
    }
  }
  return masks;
}();
constexpr std::array<uint64_t, 256> kRulesByThirdByte = [] {
  std::array<uint64_t, 256> masks{};
  for (size_t r = 0; r < std::size(kJoinRules); ++r) {
    const JoinRule& rule = kJoinRules[r];
    for (int b = 0; b < 256; ++b) {
      const auto byte = static_cast<uint8_t>(b);
      const bool candidate = rule.emit == Emit::Permutation ? PermutationBytes(rule).contains(byte)
                                                            : rule.consumed != 3 || rule.b2.contains(byte);
      if (candidate) masks[static_cast<size_t>(b)] |= uint64_t{1} << r;
    }
  }
  return masks;
}();

// The mark step 8 sets after a letter that no sign follows: 36 ("$"), 62 (">") or none.
constexpr std::array<uint8_t, 256> kMarkAfter = [] {
  std::array<uint8_t, 256> marks{};
  for (int b = 0; b < 256; ++b) {
    if (kDollarLetters.contains(static_cast<uint8_t>(b))) marks[static_cast<size_t>(b)] = 36;
    if (kAngleLetters.contains(static_cast<uint8_t>(b))) marks[static_cast<size_t>(b)] = 62;
  }
  return marks;
}();

// The pairs of bytes b0 b1 that no step of the pass takes up but step 7 and the plain case of step 8, whatever
// byte follows them: the pass writes b0 as it stands, then its mark (kMarkAfter), and moves on. They are most
// pairs of a text: a letter before a sign or a blank, a sign before a letter. One bit for each pair,
// b0 * 256 + b1.
constexpr std::array<uint64_t, 1024> kPlainPairs = [] {
  std::array<uint64_t, 1024> plain{};
  for (int p = 0; p < 65536; ++p) {
    const auto b0 = static_cast<uint8_t>(p >> 8), b1 = static_cast<uint8_t>(p & 255);
    const bool taken = b0 == '(' || b0 == 36 || b0 == 62 ||                                         // 2, 3
                       (b1 == 109 && (kHalfWithBarIndex[b0] != 0 || kFollowerSigns.contains(b0))) ||  // 4
                       (b1 == 178 && kFullWithHalantIndex[b0] != 0) ||                              // 5
                       (kRulesByFirstByte[b0] & kRulesBySecondByte[b1]) != 0 ||                      // 6
                       ((b0 == 72 || b0 == 92) && b1 == 171) ||                                      // 8
                       (kDollarLetters.contains(b0) && kFollowerSigns.contains(b1)) ||
                       (kAngleLetters.contains(b0) && (kFollowerSigns.contains(b1) || b1 == 173));
    if (!taken) plain[static_cast<size_t>(p) / 64] |= uint64_t{1} << (p % 64);
  }
  return plain;
}();

// The first byte of a step as the pass reads it: every byte as it stands, or with the Marathi shape of the letter
// la (98) as its Marathi form 99.
constexpr std::array<uint8_t, 256> kTypedShapes = [] {
  std::array<uint8_t, 256> shapes{};
  for (int b = 0; b < 256; ++b) shapes[static_cast<size_t>(b)] = static_cast<uint8_t>(b);
  return shapes;
}();
constexpr std::array<uint8_t, 256> kMarathiShapes = [] {
  std::array<uint8_t, 256> shapes = kTypedShapes;
  shapes[98] = 99;
  return shapes;
}();

constexpr bool IsPlainPair(uint8_t b0, uint8_t b1) {
  const size_t p = static_cast<size_t>(b0) << 8 | b1;
  return (kPlainPairs[p / 64] >> (p % 64)) & 1;
}

// The plain pairs again, as two masks that a pair of bytes tests with one AND: the pair b0 b1 is plain when
// FirstMask(b0) & kSecondMasks[b1] has no bit but kBitWritesOther. The joining rules take the low bits (the masks
// above); each of the other tests that takes a pair up has a bit of its own, set on the first byte's side for the
// bytes it looks at first and on the second byte's side for the bytes it looks at next, so the bits of a pair
// that is not plain say which steps may take it. The first byte's mask is that of the byte as the pass reads it
// (with the Marathi la), so the loop indexes it by the byte of the text. The byte 0 is never plain as a first
// byte: the text ends in it.
constexpr int kBitAlways = static_cast<int>(std::size(kJoinRules));  // 2, 3 and the end of the text
constexpr int kBitBar = kBitAlways + 1;                                // 4
constexpr int kBitHalant = kBitAlways + 2;                             // 5
constexpr int kBitAfter171 = kBitAlways + 3;                           // 8: 72 or 92 before 171
constexpr int kBitFollower = kBitAlways + 4;                           // 8: a marked letter before a sign
constexpr int kBitNukta = kBitAlways + 5;                              // 8: a letter of 62 before 173
// Not a test of the pass: the first byte of a plain pair that writes more than itself or another byte (a letter
// with its mark, the Marathi la). Set on the second byte's side for every byte, it stops a run of bytes that are
// copied as they stand (kRunMasks).
constexpr int kBitWritesOther = kBitAlways + 6;
static_assert(kBitWritesOther < 64, "the tests of a pair are kept in one 64-bit mask");

constexpr uint64_t Bit(int n) { return uint64_t{1} << n; }

constexpr uint64_t FirstMask(uint8_t b0) {
  uint64_t mask = kRulesByFirstByte[b0];
  if (b0 == 0 || b0 == '(' || b0 == 36 || b0 == 62) mask |= Bit(kBitAlways);
  if (kHalfWithBarIndex[b0] != 0 || kFollowerSigns.contains(b0)) mask |= Bit(kBitBar);
  if (kFullWithHalantIndex[b0] != 0) mask |= Bit(kBitHalant);
  if (b0 == 72 || b0 == 92) mask |= Bit(kBitAfter171);
  if (kDollarLetters.contains(b0) || kAngleLetters.contains(b0)) mask |= Bit(kBitFollower);
  if (kAngleLetters.contains(b0)) mask |= Bit(kBitNukta);
  return mask;
}
constexpr uint64_t SecondMask(uint8_t b1) {
  uint64_t mask = kRulesBySecondByte[b1] | Bit(kBitAlways) | Bit(kBitWritesOther);
  if (b1 == 109) mask |= Bit(kBitBar);
  if (b1 == 178) mask |= Bit(kBitHalant);
  if (b1 == 171) mask |= Bit(kBitAfter171);
  if (kFollowerSigns.contains(b1)) mask |= Bit(kBitFollower);
  if (b1 == 173) mask |= Bit(kBitNukta);
  return mask;
}

constexpr std::array<uint64_t, 256> FirstMasks(const std::array<uint8_t, 256>& shapes) {
  std::array<uint64_t, 256> masks{};
  for (int b = 0; b < 256; ++b) masks[static_cast<size_t>(b)] = FirstMask(shapes[static_cast<size_t>(b)]);
  return masks;
}
constexpr std::array<uint64_t, 256> kSecondMasks = [] {
  std::array<uint64_t, 256> masks{};
  for (int b = 0; b < 256; ++b) masks[static_cast<size_t>(b)] = SecondMask(static_cast<uint8_t>(b));
  return masks;
}();

// The two forms agree on every pair whose first byte is not 0.
static_assert([] {
  for (int b0 = 1; b0 < 256; ++b0) {
    for (int b1 = 0; b1 < 256; ++b1) {
      const size_t p = static_cast<size_t>(b0) << 8 | static_cast<size_t>(b1);
      const bool plain = (kPlainPairs[p / 64] >> (p % 64)) & 1;
      const uint64_t tests = FirstMask(static_cast<uint8_t>(b0)) & kSecondMasks[static_cast<size_t>(b1)];
      if (plain != ((tests & ~Bit(kBitWritesOther)) == 0)) {
        return false;
      }
    }
  }
  return true;
}());

static_assert([] {
  for (int b1 = 0; b1 < 256; ++b1) {
    if (!IsPlainPair(0, static_cast<uint8_t>(b1))) return false;
  }
  return true;
}());

// What a plain pair writes, by the byte of the text: the byte as the pass reads it and its mark (kMarkAfter) in
// the low bytes, stored at once as four bytes, and in the high byte the number of them that count (1 or 2).
constexpr std::array<uint32_t, 256> PlainWrites(const std::array<uint8_t, 256>& shapes) {
  std::array<uint32_t, 256> writes{};
  for (int b = 0; b < 256; ++b) {
    const uint8_t shaped = shapes[static_cast<size_t>(b)];
    const uint8_t mark = kMarkAfter[shaped];
    writes[static_cast<size_t>(b)] = uint32_t{shaped} | uint32_t{mark} << 8 | uint32_t{mark != 0 ? 2u : 1u} << 24;
  }
  return writes;
}
constexpr std::array<uint32_t, 256> kPlainWritesTyped = PlainWrites(kTypedShapes);
constexpr std::array<uint32_t, 256> kPlainWritesMarathi = PlainWrites(kMarathiShapes);

// The first byte's masks that the pass reads, by the byte of the text: FirstMask of the byte as the pass reads it,
// and kBitWritesOther where a plain pair does not write the byte as it stands. A pair b0 b1 whose masks have no bit
// in common is plain and copied as it stands; one whose only common bit is kBitWritesOther is plain and writes
// kPlainWrites.
constexpr std::array<uint64_t, 256> RunMasks(const std::array<uint8_t, 256>& shapes) {
  std::array<uint64_t, 256> masks = FirstMasks(shapes);
  const std::array<uint32_t, 256> writes = PlainWrites(shapes);
  for (int b = 0; b < 256; ++b) {
    if (writes[static_cast<size_t>(b)] != (uint32_t{1} << 24 | static_cast<uint32_t>(b))) {
      masks[static_cast<size_t>(b)] |= Bit(kBitWritesOther);
    }
  }
  return masks;
}
constexpr std::array<uint64_t, 256> kRunMasksTyped = RunMasks(kTypedShapes);
constexpr std::array<uint64_t, 256> kRunMasksMarathi = RunMasks(kMarathiShapes);
constexpr uint64_t kRuleBits = Bit(kBitAlways) - 1;

// Rule 6.39: 123, 169 and one of 167 and 168, in any order. Rule 6.40: 176 and two bytes each 167 or 168.
bool PermutationMatches(const JoinRule& rule, uint8_t b0, uint8_t b1, uint8_t b2) {
  const uint8_t bytes[3] = {b0, b1, b2};
  if (rule.number == 39) {
    int reph = 0, e = 0, anusvara = 0;
    for (uint8_t b : bytes) {
      if (b == 123) ++e;
      else if (b == 169) ++reph;
      else if (k167or168.contains(b)) ++anusvara;
    }
    return e == 1 && reph == 1 && anusvara == 1;
  }
  int candra = 0, anusvara = 0;
  for (uint8_t b : bytes) {
    if (b == 176) ++candra;
    else if (k167or168.contains(b)) ++anusvara;
  }
  return candra == 1 && anusvara == 2;
}

int KeyIndex(const JoinRule& rule, uint8_t b) {
  for (size_t i = 0; i < rule.keys.size(); ++i) {
    if (rule.keys[i] == b) return static_cast<int>(i);
  }
  return -1;
}

// The text the pass writes: at most two bytes for each byte it reads (step 8 adds a mark after a letter; a run
// copied as it stands adds its closing marks), in room past OutputBuffer's emptied text that the pass's input
// cannot overflow, taken into the text when the pass ends. The pass writes through a local pointer `o`, which
// stays in a register (a byte stored through a member pointer could, as far as the compiler can tell, change the
// pointer itself). A plain pair that writes a mark stores four bytes at once, and a run is copied sixteen bytes at
// a time: the room has sixteen bytes to spare past the longest text.
constexpr size_t kRunBlock = 16;
constexpr size_t kComposedRoom = 2 * FontConverter::kOutputLimit + kRunBlock;
static_assert(kTextPadding >= kRunBlock, "a run copied in blocks reads up to a block past it");

// Appends b; a 0 appends nothing, as ByteText::push_back.
[[gnu::always_inline]] inline void Put(uint8_t*& o, uint8_t b) {
  *o = b;
  o += b != 0;
}
// Overwrites the last byte with b (not 0); an empty text stays empty.
[[gnu::always_inline]] inline void PutLast(uint8_t*& o, const uint8_t* start, uint8_t b) {
  if (o != start) o[-1] = b;
}

// Tries the joining rules in `matching` (those whose bytes b0, b1 and b2 may match) at p of the text (b0 with the
// Marathi la); appends to o and returns the bytes consumed, or 0 when no rule matches.
[[gnu::always_inline]] inline int ApplyJoiningRules(uint64_t matching, const uint8_t* text, size_t p, uint8_t b0,
                                                   uint8_t b1, uint8_t b2, uint8_t*& o, const uint8_t* start) {
  for (uint64_t candidates = matching; candidates != 0; candidates &= candidates - 1) {
    const JoinRule& rule = kJoinRules[static_cast<size_t>(std::countr_zero(candidates))];
    if (rule.emit == Emit::Permutation) {
      if (b2 == 0 || !PermutationMatches(rule, b0, b1, b2)) continue;
    } else {
      if (!rule.b0.contains(b0) || !rule.b1.contains(b1)) continue;
      if (rule.consumed == 3 && !rule.b2.contains(b2)) continue;
      if (rule.emit == Emit::PrevTo111 && (p == 0 || !k110to112.contains(text[p - 1]))) continue;
    }
    switch (rule.emit) {
      case Emit::Bytes:
      case Emit::Permutation:
        Put(o, rule.out[0]);
        Put(o, rule.out[1]);
        break;
      case Emit::ByB1:
        Put(o, rule.out[static_cast<size_t>(KeyIndex(rule, b1))]);
        break;
      case Emit::ByB2:
        Put(o, rule.out[static_cast<size_t>(KeyIndex(rule, b2))]);
        break;
      case Emit::B1ThenB0:
        Put(o, b1);
        Put(o, b0);
        break;
      case Emit::FixedThenB1:
        Put(o, rule.out[0]);
        Put(o, b1);
        break;
      case Emit::PrevTo111:
        // The letter before has been appended already (b-1 is a byte of the text, not of a run).
        PutLast(o, start, 111);
        Put(o, 237);
        Put(o, 77);
        break;
    }
    return rule.consumed;
  }
  return 0;
}

// Copies the n bytes at from to o a block at a time (the first block whatever n is): it reads and writes up to a
// block past them (the text is followed by kTextPadding bytes of its own, and the room written has a block to
// spare).
[[gnu::always_inline]] inline void CopyRun(uint8_t* o, const uint8_t* from, size_t n) {
  std::memcpy(o, from, kRunBlock);
  for (size_t i = kRunBlock; i < n; i += kRunBlock) std::memcpy(o + i, from + i, kRunBlock);
}

// Composes the `size` bytes at `in` (followed by kTextPadding zero bytes) into `text`, emptied first; `in` does not
// lie in `text`.
void ComposeInto(ByteText& text, bool marathiLa, const uint8_t* in, size_t size) {
  const std::string_view view(reinterpret_cast<const char*>(in), size);
  text.clear();
  uint8_t* const start = text.room(kComposedRoom);
  uint8_t* o = start;
  const uint8_t* const shape = marathiLa ? kMarathiShapes.data() : kTypedShapes.data();
  const uint64_t* const runMasks = marathiLa ? kRunMasksMarathi.data() : kRunMasksTyped.data();
  const uint32_t* const plainWrites = marathiLa ? kPlainWritesMarathi.data() : kPlainWritesTyped.data();
  const uint8_t* const end = in + size;

  const uint8_t* q = in;
  for (;;) {
    // Most bytes: runs of plain pairs whose first byte is written as it stands, one test a byte, copied whole when
    // the run ends (the byte after one is the first of the next pair). A plain pair that writes its letter's mark
    // or the Marathi la goes on the run after it; the end of the text, whose 0 is never plain, stops it.
    uint64_t tests;
    for (;;) {
      const uint8_t* const run = q;
      for (uint64_t first = runMasks[*q];;) {  // two pairs a turn
        tests = first & kSecondMasks[q[1]];
        if (tests) break;
        const uint64_t second = runMasks[q[1]];
        tests = second & kSecondMasks[q[2]];
        if (tests) {
          q += 1;
          break;
        }
        q += 2;
        first = runMasks[*q];
      }
      const auto copied = static_cast<size_t>(q - run);
      CopyRun(o, run, copied);
      o += copied;
      if (tests != Bit(kBitWritesOther)) break;
      const uint32_t write = plainWrites[q[0]];
      std::memcpy(o, &write, 4);
      o += write >> 24;
      q += 1;
    }
    if (q >= end) break;
    // The tests of the pair at q that take it up (the common bits of its masks), which say which steps to try.
    tests &= ~Bit(kBitWritesOther);
    // 1. Marathi shape of the letter la.
    const uint8_t b0 = shape[q[0]];
    const uint8_t b1 = q[1];
    const uint8_t b2 = q[2];
    if (tests & Bit(kBitAlways)) [[unlikely]] {
      // The one plain pair that the runs leave: a 0 inside the text (plain before any byte).
      if (b0 == 0) {
        *o++ = b0;
        q += 1;
        continue;
      }
      // 2. An English run is copied as it stands.
      if (b0 == '(' && b1 == '(' && b2 == '(') {
        const auto p = static_cast<size_t>(q - in);
        size_t close = view.find(")))", p + 3);
        size_t stop = close == std::string_view::npos ? size : close;
        std::memcpy(o, q, stop - p);
        o += stop - p;
        std::memcpy(o, ")))", 3);
        o += 3;
        q = in + (close == std::string_view::npos ? size : close + 3);
        continue;
      }
      // 3. Marks already in the text are dropped; step 8 sets them again.
      if (b0 == 36 || b0 == 62) {
        q += 1;
        continue;
      }
    }
    // 4. Half form and bar; a follower sign before the bar changes places with it.
    if (tests & Bit(kBitBar)) {
      if (uint8_t full = Lookup(kHalfWithBarIndex, b0)) {
        *o++ = full;
      } else {
        o[0] = 109;
        o[1] = b0;
        o += 2;
      }
      q += 2;
      continue;
    }
    // 5. Full letter and halant before a letter: the half form (the letter is examined next on its own).
    if ((tests & Bit(kBitHalant)) && b2 >= 65 && b2 <= 127) {
      *o++ = Lookup(kFullWithHalantIndex, b0);
      q += 2;
      continue;
    }
    // 6. Joining rules.
    if (const uint64_t rules = tests & kRuleBits & kRulesByThirdByte[b2]) {
      if (int consumed = ApplyJoiningRules(rules, in, static_cast<size_t>(q - in), b0, b1, b2, o, start)) {
        q += consumed;
        continue;
      }
    }
    // 7. No rule: the byte as it is (not 0: the byte 0 is taken above).
    *o++ = b0;
    // 8. The marks after the letter.
    const uint8_t mark = kMarkAfter[b0];
    if (tests & Bit(kBitAfter171)) {  // 72 or 92 before 171
      *o++ = 171;
      if (kSignsAfter171.contains(b2)) {
        *o++ = b2;
        q += 3;
      } else {
        q += 2;
      }
      *o++ = 36;
    } else if (tests & (Bit(kBitFollower) | Bit(kBitNukta))) {  // a letter with its mark before a sign
      *o++ = b1;
      if (b2 == 169) {
        if (mark == 36 && (b0 == 72 || b0 == 92) && b1 == 123) {
          o[-1] = 125;
        } else {
          *o++ = 169;
        }
        q += 3;
      } else {
        q += 2;
      }
      *o++ = mark;
    } else {
      Put(o, mark);
      q += 1;
    }
  }
  text.took(static_cast<size_t>(o - start));
}

}  // namespace

void ComposeSl30Conjuncts(FontConverter& fc) {
  ByteText& text = fc.OutputBuffer;
  // 9. The check is made on the text the pass was given; as nothing in the pass can fail, it is made first.
  if (text.size() > FontConverter::kOutputLimit) Fail("Error@Sl3_K_S", FontConverter::MsgOutOfBound);

  // The pass reads the text where it stands, with kTextPadding zero bytes set in the room after it (not taken
  // into the text), writes the new text into WorkBuffer, and then the two change places: OutputBuffer holds the
  // new text and WorkBuffer is left empty, as the pass leaves them.
  const size_t size = text.size();
  std::memset(text.room(kTextPadding), 0, kTextPadding);
  ComposeInto(fc.WorkBuffer, fc.LanguageFlag != 0, reinterpret_cast<const uint8_t*>(text.view().data()), size);
  std::swap(fc.OutputBuffer, fc.WorkBuffer);
  fc.WorkBuffer.clear();
}

void ComposeSl30Text(FontConverter& fc, const uint8_t* in, size_t size) {
  if (size > FontConverter::kOutputLimit) Fail("Error@Sl3_K_S", FontConverter::MsgOutOfBound);
  fc.WorkBuffer.clear();
  ComposeInto(fc.OutputBuffer, fc.LanguageFlag != 0, in, size);
}

}  // namespace glyphrecoder
