// ISCII to sl30.
//
// sl30 is a glyph encoding: a consonant cluster is written as half forms, conjunct glyphs, rakar forms and reph
// glyphs, the vowel sign I stands before its cluster and the reph after it. The converter reads the ISCII text in
// steps; a step handles one byte or a whole cluster. Four flags carry what a cluster still owes from step to step:
// a vowel sign I already written ahead of it, a reph to write at its end, where the cluster ends, and whether the RA
// of the last RA-halant was written out in full. English letters leave in "(((...)))" runs.
//
// ISCII bytes: 162 anusvara, 179-216 consonants (179 KA, 183 NGA, 185 CHA, 189 TTA, 190 TTHA, 191 DDA, 192 DDHA,
// 201 PHA, 207 RA, 214 SSA, 216 HA), 218-231 vowel signs (218 AA, 219 I, 220 II, 221 U, 222 UU, 223 vocalic R,
// 225 E, 226 AI, 229 O, 230 AU), 232 halant, 233 nukta.

#include "iscii.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "byte_set.h"

namespace glyphrecoder {
namespace {

using namespace std::string_view_literals;

// The sl30 spelling of an ISCII byte on its own (rows 161-255), of a consonant's half form and of a consonant
// with a rakar (rows 179-216).
//
// Mended rows (the glyphs these rows first had read back as other text): ऑ (178) has one candra sign, not two;
// the ISCII digits 241-250 are the digits 0-9; the half forms of the letters without a half glyph (ङ छ ट ठ ड ढ द)
// are the letter with an explicit halant rather than the bare letter (ङ's was even ड); the rakar forms of ञ (188)
// and ळ (210, 211) are the letter with the rakar sign; य़ (206, and 205 with the nukta) is the nukta and य, as every
// other nukta letter is, where it once lost its nukta.
// clang-format off
constexpr std::string_view kFull[95] = {
    /* 161 */ "\xB1"sv, "\xA7"sv, "\x3A"sv, "\x41"sv, "\x41\x6D"sv, "\x42"sv, "\x42\xA9"sv, "\x43"sv,
    /* 169 */ "\x44"sv, "\x46"sv, "\x45\x7B"sv, "\x45"sv, "\x45\x7B"sv, "\x45\xB0"sv, "\x41\x6D\x7B"sv, "\x41\x6D\x7B"sv,
    /* 177 */ "\x41\x6D\xA1"sv, "\x41\x6D\xB0"sv, "\x48"sv, "\x49"sv, "\x4A"sv, "\x4B"sv, "\x4C"sv, "\x4D"sv,
    /* 185 */ "\x4E"sv, "\x4F"sv, "\x50"sv, "\xC4\x6D"sv, "\x51"sv, "\x52"sv, "\x53"sv, "\x54"sv,
    /* 193 */ "\x55"sv, "\x56"sv, "\x57"sv, "\x58"sv, "\x59"sv, "\x5A"sv, "\x5A"sv, "\x5B"sv,
    /* 201 */ "\x5C"sv, "\x5D"sv, "\x5E"sv, "\x5F"sv, "\x60"sv, "\xB5\x60"sv, "\x61"sv, "\x61"sv,
    /* 209 */ "\x62"sv, "\x69"sv, "\x69"sv, "\x64"sv, "\x65"sv, "\x66"sv, "\x67"sv, "\x68"sv,
    /* 217 */ ""sv, "\x6D"sv, "\x6E"sv, "\x72"sv, "\x77"sv, "\x79"sv, "\xA5"sv, "\x7B"sv,
    /* 225 */ "\x7B"sv, "\xA1"sv, "\xB0"sv, "\x6D\x7B"sv, "\x6D\x7B"sv, "\x6D\xA1"sv, "\x6D\xB0"sv, "\xB2"sv,
    /* 233 */ "\xB5"sv, "\x26"sv, "\xD1\xE8"sv, "\xD4\xE8"sv, "\xD5\xE8"sv, "\xD6\xE8"sv, "\xD6\xE8\xBD"sv, "\xD6\xE8\xBE"sv,
    /* 241 */ "\x30"sv, "\x31"sv, "\x32"sv, "\x33"sv, "\x34"sv, "\x35"sv, "\x36"sv, "\x37"sv,
    /* 249 */ "\x38"sv, "\x39"sv, "\xD5\xE8\xCF\xE8"sv, "\xD5\xE8\xCF\xE8\xB8"sv, "\xD5\xE8\xCF\xE8\xC6"sv, "\xDD"sv, "\xDE"sv,
};
constexpr std::string_view kHalf[38] = {
    /* 179 */ "\xB7"sv, "\xBB"sv, "\xBD"sv, "\xBF"sv, "\x4C\xB2"sv, "\xC0"sv, "\x4E\xB2"sv, "\xC1"sv,
    /* 187 */ "\xC2"sv, "\xC4"sv, "\x51\xB2"sv, "\x52\xB2"sv, "\x53\xB2"sv, "\x54\xB2"sv, "\xCA"sv, "\xCB"sv,
    /* 195 */ "\xCF"sv, "\x58\xB2"sv, "\xDC"sv, "\xDD"sv, "\xDD"sv, "\xDF"sv, "\xE2"sv, "\xE3"sv,
    /* 203 */ "\xE4"sv, "\xE5"sv, "\xE6"sv, "\xB5\xE6"sv, "\xE8"sv, "\xE8"sv, "\xEB"sv, "\xF9"sv,
    /* 211 */ "\xF9"sv, "\xEC"sv, "\xED"sv, "\xEE"sv, "\xF1"sv, "\xF4"sv,
};
constexpr std::string_view kRakar[38] = {
    /* 179 */ "\x48\xAB\x24"sv, "\xBC"sv, "\x4A\xAB"sv, "\x4B\xAB"sv, "\x53\xFD"sv, "\x4D\xAB"sv, "\x4E\xFD"sv, "\x4F\xAB"sv,
    /* 187 */ "\xC3"sv, "\xC4\x6D\xAB"sv, "\x51\xAD"sv, "\x52\xAD"sv, "\x53\xAD"sv, "\x54\xAD\x3E"sv, "\x55\xAB"sv, "\xCC"sv,
    /* 195 */ "\x57\xAB"sv, "\xD0"sv, "\x59\xAB"sv, "\x5A\xAB"sv, "\x5A\xAB"sv, "\xE0"sv, "\x5C\xAB"sv, "\x5D\xAB"sv,
    /* 203 */ "\x5E\xAB"sv, "\x5F\xAB"sv, "\x60\xAB"sv, "\xB5\x60\xAB"sv, "\x61"sv, "\xAB"sv, "\x62\xAB"sv, "\x69\xAB"sv,
    /* 211 */ "\x69\xAB"sv, "\x64\xAB"sv, "\x6C"sv, "\x66\xAB"sv, "\xF2"sv, "\xF5"sv,
};
// clang-format on

std::string_view fullForm(unsigned char b) { return b >= 161 ? kFull[b - 161] : std::string_view(); }
std::string_view halfForm(unsigned char b) { return b >= 179 && b <= 216 ? kHalf[b - 179] : std::string_view(); }
std::string_view rakarForm(unsigned char b) { return b >= 179 && b <= 216 ? kRakar[b - 179] : std::string_view(); }

// The conjunct glyphs of द and of ह with the letter after the halant: {letter, glyph}.
struct Join {
  unsigned char letter, glyph;
};
constexpr Join kDaJoins[] = {{181, 210}, {182, 211}, {196, 212}, {197, 213}, {198, 214},
                             {202, 215}, {203, 216}, {204, 217}, {205, 218}, {212, 219}};
constexpr Join kHaJoins[] = {{198, 133}, {193, 134}, {209, 135}, {212, 136}, {204, 247}, {205, 248}};

// The glyph of the join with `letter`, 0 when the table has none.
template <std::size_t N>
unsigned char joinGlyph(const Join (&joins)[N], unsigned char letter) {
  for (const Join& j : joins)
    if (j.letter == letter) return j.glyph;
  return 0;
}

constexpr bool isPunctuation(unsigned char b) { return (b >= 32 && b <= 34) || (b >= 39 && b <= 41) || (b >= 43 && b <= 63); }

// A step that needs nothing but its own byte: the byte is no vowel sign I and no halant, no reph is pending, and
// the next byte starts nothing that the byte's cluster would take (a halant, a nukta, or a vowel sign that the
// cluster rules join with their letter; after RA the U and UU signs too). Such a step writes the byte's spelling
// and its trail mark.
constexpr bool StartsNothing(unsigned char b) {
  return b != 232 && b != 219 && b != 220 && b != 223 && b != 225 && b != 226 && b != 229 && b != 230 && b != 233;
}
// What the byte after a letter must be for the letter's short step: kAny for most letters; RA takes the U and UU
// signs into a glyph of its own, so they end its short step too.
constexpr unsigned char kAny = 1, kNotUForRa = 2;

// What the main walk does with a byte before it asks the step rules.
enum class Short : unsigned char {
  kNone,     // the step rules decide
  kPlain,    // the spelling and the trail mark, when the next byte starts nothing and no reph is pending
  kControl,  // a control byte, written as it stands
  kPunctuation  // written as it stands after a byte of Devanagari (or at the start of the text)
};
struct alignas(16) Plain {  // sixteen bytes: an entry is found with a shift
  char text[8] = {};  // the spelling and the trail mark, copied whole
  unsigned char length = 0;
  Short kind = Short::kNone;
  unsigned char spelling = 0;  // the length of the spelling alone
  char trail = 0;              // the trail mark, 0 for none
  bool sign = false;           // a letter whose vowel signs the sign rules write (bytes from 161 on)
  unsigned char iGlyph = 0;    // the glyph of a vowel sign I that goes ahead of a cluster starting here (0: none)
  unsigned char next = 0;      // the mask of kNext that the byte after it must match for the short step
};
constexpr std::array<Plain, 256> kPlain = [] {
  std::array<Plain, 256> t{};
  for (int b = 0; b < 256; ++b) {
    Plain& p = t[static_cast<std::size_t>(b)];
    if (b <= 31) {
      p.kind = Short::kControl;
      continue;
    }
    if (b <= 122) {
      if (isPunctuation(static_cast<unsigned char>(b))) p.kind = Short::kPunctuation;
      continue;
    }
    if (b == 219 || b == 232) continue;
    p.kind = Short::kPlain;
    p.next = b == 207 ? kNotUForRa : kAny;
    if (b <= 160) {
      p.text[0] = static_cast<char>(b);
      p.length = 1;
      continue;
    }
    std::string_view text;
    if (b == 221) text = "\x77"sv;
    else if (b == 222) text = "\x79"sv;
    else text = kFull[b - 161];
    std::size_t n = 0;
    for (char c : text) p.text[n++] = c;
    p.spelling = static_cast<unsigned char>(n);
    if (b == 179 || b == 201) p.trail = '$';
    else if (b == 183 || b == 185 || (b >= 189 && b <= 192)) p.trail = '>';
    if (p.trail) p.text[n++] = p.trail;
    p.length = static_cast<unsigned char>(n);
    p.sign = b != 221 && b != 222;
    // The cluster scan stops at a vowel sign (other than I) and the nukta goes on: only letters start a cluster
    // whose I sign is written ahead. RA with the I sign has a glyph of its own.
    if (!(b >= 218 && b <= 234 && b != 233)) p.iGlyph = b == 207 ? 110 : 111;
  }
  return t;
}();
// The masks of the bytes after a letter.
constexpr std::array<unsigned char, 256> kNext = [] {
  std::array<unsigned char, 256> t{};
  for (int b = 0; b < 256; ++b) {
    const unsigned char c = static_cast<unsigned char>(b);
    if (!StartsNothing(c)) continue;
    t[c] = kAny;
    if (c != 221 && c != 222) t[c] |= kNotUForRa;
  }
  return t;
}();

// What the cluster scan makes of a byte: the halant, the vowel signs and the nukta (as the byte after a letter the
// I and II signs and the nukta have rules of their own; at the scan's own place every sign but I and the nukta ends
// the cluster).
enum class Scan : unsigned char { kOther, kHalant, kSign, kI, kIi, kNukta };
constexpr std::array<Scan, 256> kScanOf = [] {
  std::array<Scan, 256> t{};
  for (int b = 218; b <= 234; ++b) t[static_cast<std::size_t>(b)] = Scan::kSign;
  t[232] = Scan::kHalant;
  t[219] = Scan::kI;
  t[220] = Scan::kIi;
  t[233] = Scan::kNukta;
  return t;
}();

// A consonant, the halant and a letter behind them: the letters after the halant with which the consonant makes a
// conjunct glyph or a longer step of its own (by consonant, from 179 on). Every other letter leaves the consonant
// to its half form and starts a step of its own; RA after the halant (the rakar) and a space, punctuation or the
// end of the text behind it have rules for every consonant, and RA halant starts a reph.
constexpr std::array<ByteSet, 38> kJoinsAfterHalant = [] {
  const ByteSet every = ByteSet::Range(0, 63) | ByteSet{207};
  std::array<ByteSet, 38> t{};
  auto set = [&](int c, ByteSet letters) { t[static_cast<std::size_t>(c - 179)] = every | letters; };
  for (int c = 179; c <= 216; ++c) set(c, {});
  set(179, {214, 179, 212, 194});
  set(181, {198, 207, 205});
  set(183, {179, 180, 181, 182, 204, 207});
  set(184, {184});
  set(185, {207});
  set(186, {186, 188});
  set(188, {184});
  set(189, {207, 189, 190, 205});
  set(190, {207, 190, 205});
  set(191, {179, 180, 181, 182, 191, 204, 205, 192, 207});
  set(192, {207, 192, 205});
  set(194, {207, 194});
  set(196, {181, 182, 196, 197, 198, 202, 203, 204, 205, 212});
  set(198, {198, 205});
  set(199, {198});
  set(200, {194});
  set(204, {205});
  set(207, ByteSet::Range(0, 255));
  set(209, {209});
  set(213, {207, 209, 212, 184, 198});
  set(214, {189, 190});
  set(215, {194});
  set(216, {198, 193, 209, 212, 204, 205});
  return t;
}();
// The half forms of the consonants 179-216 (kHalf), two bytes copied whole and their length.
struct HalfSlot {
  char text[2] = {};
  unsigned char length = 0;
};
constexpr std::array<HalfSlot, 38> kHalfSlots = [] {
  std::array<HalfSlot, 38> t{};
  for (std::size_t i = 0; i < 38; ++i) {
    for (char c : kHalf[i]) t[i].text[t[i].length++] = c;
  }
  return t;
}();

// The steps look at most this many bytes past the one they start on; the text is read from a copy with that many
// zero bytes behind it (a byte past the end reads as 0).
constexpr std::size_t kLookAhead = 32;
// No step writes more than this many bytes (a cluster step with its reph and the vowel sign I written ahead of it,
// and the whole slot of a copied spelling): the room is checked once per step.
constexpr std::size_t kMostPerStep = 64;
// The most that a short step writes for each byte it takes, the whole of its copied slot included.
constexpr std::size_t kMostPerByte = 8;

class Converter {
 public:
  // Writes into `output`, whose storage it reuses.
  Converter(std::string& input, std::string& output) : in_(input), size_(input.size()), out_(output) {}

  void run() {
    // The input and its zero bytes, behind one byte of Devanagari that stands for "before the text"; its storage
    // serves the thread's later calls.
    thread_local std::string t_text;
    if (t_text.size() < size_ + kLookAhead + 1) t_text.resize(size_ + kLookAhead + 1);
    t_text[0] = static_cast<char>(255);
    std::memcpy(t_text.data() + 1, in_.data(), size_);
    std::memset(t_text.data() + 1 + size_, 0, kLookAhead);
    text_ = reinterpret_cast<unsigned char*>(t_text.data() + 1);
    // The text is written through a pointer into the output's storage. A short step writes at most kMostPerByte
    // bytes for each byte it takes (its copied slot included), so the room is kept at that much for every byte
    // still to come: the short steps need no check, and the step rules check before they write (the room grows
    // when a step might not fit), and the text is cut to its length at the end.
    if (out_.size() < kMostPerByte * size_ + kMostPerStep) out_.resize(kMostPerByte * size_ + kMostPerStep);
    start_ = w_ = out_.data();
    end_ = start_ + out_.size();
    // The short steps keep the walk in locals; the step rules work on the members.
    const unsigned char* const text = text_;
    const std::size_t size = size_;
    std::size_t j = 0;
    char* w = w_;
    char* end = end_;
    unsigned char noReph = 0xFF;  // 0 while a reph is pending: no short step for a letter then
    while (j < size) {
      const unsigned char b0 = text[j];
      const Plain& p = kPlain[b0];
      if (kNext[text[j + 1]] & p.next & noReph) [[likely]] {
        std::memcpy(w, p.text, sizeof p.text);
        w += p.length;
        // The next byte too when it takes the short step (the text's zero bytes behind it take none), or when it
        // is a blank or punctuation, which is written as it stands after this byte of Devanagari.
        const unsigned char b1 = text[j + 1];
        const Plain& q = kPlain[b1];
        if (kNext[text[j + 2]] & q.next) {
          std::memcpy(w, q.text, sizeof q.text);
          w += q.length;
          j += 2;
          continue;
        }
        if (q.kind == Short::kPunctuation) {
          *w++ = static_cast<char>(b1);
          j += 2;
          continue;
        }
        ++j;
        continue;
      }
      if (p.kind == Short::kPlain) {
        const unsigned char sign = text[j + 1];
        if (p.sign && noReph) {
          // A letter and one of the common vowel signs, perhaps with an anusvara (no reph pending).
          const bool anusvara = text[j + 2] == 162;
          switch (sign) {
            case 219:  // I: its glyph goes ahead of the cluster, unless an earlier step wrote it
              if (!pendingI_ && p.iGlyph) *w++ = static_cast<char>(p.iGlyph);
              pendingI_ = false;
              std::memcpy(w, p.text, sizeof p.text);
              w += p.length;
              j += 2;
              continue;
            case 220:  // II
              std::memcpy(w, p.text, sizeof p.text);
              w += p.length;
              if (anusvara) {
                if (p.trail == '$') *w++ = 0x73, *w++ = static_cast<char>(0xA8);
                else *w++ = 0x74;
                j += 3;
              } else {
                *w++ = p.trail == '$' ? 0x73 : 0x72;
                j += 2;
              }
              continue;
            case 225:  // E and AI: the sign, then the trail mark
            case 226:
              std::memcpy(w, p.text, sizeof p.text);
              w += p.spelling;
              *w++ = static_cast<char>(sign == 226 ? (anusvara ? 162 : 161) : (anusvara ? 124 : 123));
              *w = p.trail;
              w += p.trail != 0;
              j += anusvara ? 3 : 2;
              continue;
            case 229:  // O and AU: the trail mark, the AA bar, the sign
            case 230:
              std::memcpy(w, p.text, sizeof p.text);
              w += p.length;
              *w++ = 109;
              *w++ = static_cast<char>(sign == 230 ? (anusvara ? 162 : 161) : (anusvara ? 124 : 123));
              j += anusvara ? 3 : 2;
              continue;
            case 232:  // a consonant's half form before a letter it makes no conjunct glyph with
              if (b0 >= 179 && b0 <= 216 && !kJoinsAfterHalant[b0 - 179].contains(text[j + 2])) {
                // The cluster scan that starts here matters only when an I sign or a longer cluster is behind
                // the letter (no reph can start: the consonant is no RA); the letter's own step scans again.
                const Scan after = kScanOf[text[j + 3]];
                if (!pendingI_ && (kScanOf[text[j + 2]] != Scan::kOther || after == Scan::kHalant ||
                                   after == Scan::kI || after == Scan::kNukta)) {
                  w_ = w;
                  scanCluster(j);
                  w = w_;
                }
                const HalfSlot& half = kHalfSlots[b0 - 179];
                std::memcpy(w, half.text, sizeof half.text);
                w += half.length;
                j += 2;
                continue;
              }
              break;
            default:
              break;
          }
        }
      } else if (p.kind == Short::kControl || (p.kind == Short::kPunctuation && text[j - 1] >= 123)) {
        *w++ = static_cast<char>(b0);
        ++j;
        continue;
      }
      const std::size_t room = kMostPerStep + kMostPerByte * (size - j);
      if (static_cast<std::size_t>(end - w) < room) [[unlikely]] {
        w_ = w;
        grow(room);
        w = w_;
        end = end_;
      }
      w_ = w;
      j_ = j;
      if (b0 <= 122) {
        latinStep();
      } else {
        isciiStep();
      }
      w = w_;
      j = j_;
      noReph = pendingReph_ ? 0 : 0xFF;
    }
    w_ = w;
    out_.resize(written());
  }

 private:
  unsigned char at(std::size_t k) const { return text_[k]; }
  std::size_t written() const { return static_cast<std::size_t>(w_ - start_); }
  void put(unsigned char b) { *w_++ = static_cast<char>(b); }
  void put(std::string_view s) {
    char* w = w_;
    for (char c : s) *w++ = c;
    w_ = w;
  }
  [[gnu::noinline]] void grow(std::size_t more) {
    const std::size_t n = written();
    out_.resize(std::max(2 * out_.size(), n + more + 16));
    start_ = out_.data();
    w_ = start_ + n;
    end_ = start_ + out_.size();
  }

  // The right part that some letters need behind them: "$" after क and फ, ">" after ङ छ ट ठ ड ढ.
  void trailMark(unsigned char c) {
    if (c == 179 || c == 201) put('$');
    else if (c == 183 || c == 185 || (c >= 189 && c <= 192)) put('>');
  }
  static unsigned char rakarSign(unsigned char y) { return y == 221 ? 174 : y == 222 ? 175 : 173; }

  // Bytes below 123: punctuation after Devanagari is written as it stands; letters (and punctuation after them)
  // join an English run.
  void latinStep() {
    if (at(j_) == 96) in_[j_] = text_[j_] = 34;  // the backquote becomes a double quote, in the input too
    const unsigned char b0 = at(j_);
    ++j_;
    if (isPunctuation(b0)) {
      std::size_t k = j_ - 1;
      while (k > 0 && isPunctuation(at(k - 1))) --k;
      // At the start of the text (nothing but punctuation before it) the byte is written as it stands too.
      if (k == 0 || at(k - 1) >= 123) {
        put(b0);
        return;
      }
    }
    if (written() >= 3 && w_[-1] == ')' && w_[-2] == ')' && w_[-3] == ')') {
      put(')');  // the run goes on: the byte goes in front of its closing marks
      w_[-4] = static_cast<char>(b0);
    } else {
      put("((("sv);
      put(b0);
      put(")))"sv);
    }
  }

  void isciiStep() {
    const std::size_t j = j_;
    const unsigned char c = at(j), b1 = at(j + 1);

    // RA with the U or UU sign is a glyph of its own.
    if (c == 207 && (b1 == 221 || b1 == 222)) {
      put(b1 == 221 ? "\xE9"sv : "\xEA$"sv);
      j_ += 2;
      return;
    }
    if (!pendingI_) scanCluster(j);

    std::size_t consumed = 1;
    if (c <= 160) {
      put(c);
    } else if (c == 221) {
      put(119);
    } else if (c == 222) {
      put(121);
    } else if (c == 219) {
      pendingI_ = false;  // its glyph went out ahead of the cluster
    } else if (b1 == 232) {
      if (c >= 179 && c <= 216) consumed = consonant(j);
    } else if (b1 == 219 || b1 == 220 || b1 == 223 || b1 == 225 || b1 == 226 || b1 == 229 || b1 == 230 ||
               b1 == 233) {
      consumed = vowelSign(j);
    } else {
      put(fullForm(c));
      if (!pendingReph_) trailMark(c);
    }
    j_ = j + consumed;

    // The reph follows the last glyph of its cluster: it is due once a step has consumed the cluster's last byte
    // (a step that also takes a sign behind it, such as C with vocalic R, takes the reph along).
    const std::size_t last = j_ - 1;
    if (pendingReph_ && clusterEnd_ >= j && clusterEnd_ <= last) {
      const unsigned char n1 = at(j_), n2 = at(j_ + 1);
      if (n1 == 218) {
        put(fullForm(218));
        if (n2 == 162) {
          put(170);
          j_ += 2;
        } else {
          put(169);
          j_ += 1;
        }
      } else if (n1 == 162) {
        put(170);
        j_ += 1;
        trailMark(c);
      } else {
        if (!raWritten_) put(169);
        trailMark(c);
      }
      pendingReph_ = false;
    }
  }

  // Finds where the cluster that starts at j ends, whether it starts with a reph, and writes a vowel sign I that
  // belongs to it ahead of it.
  void scanCluster(std::size_t j) {
    bool halantSeen = false;
    for (std::size_t k = j; k <= j + 11; ++k) {
      const unsigned char ch = at(k), cn = at(k + 1);
      const Scan chClass = kScanOf[ch];
      if (chClass == Scan::kHalant) {
        halantSeen = true;
        clusterEnd_ = k + 1;
        continue;
      }
      if (chClass == Scan::kSign || chClass == Scan::kIi) return;  // every vowel sign but I ends it, II too
      switch (kScanOf[cn]) {
        case Scan::kHalant:
          if (ch == 207 && !halantSeen) {
            clusterEnd_ = k + 2;
            pendingReph_ = true;
          } else {
            clusterEnd_ = k + 1;
          }
          continue;
        case Scan::kI:
          put(at(j) == 207 && k == j ? 110 : 111);
          pendingI_ = true;
          clusterEnd_ = k + 1;
          return;
        case Scan::kNukta:
          clusterEnd_ = k + 1;
          continue;
        case Scan::kIi:
          clusterEnd_ = k + 1;
          return;
        default:
          clusterEnd_ = k;
          return;
      }
    }
  }

  // The rakar tail on the byte at index yi: the rakar sign and the spacer, then the vowel sign behind the rakar.
  // Returns how many bytes of the step are consumed in all (base counts C, halant and RA).
  std::size_t rakarTail(std::size_t yi, std::size_t base) {
    const unsigned char y = at(yi);
    put(rakarSign(y));
    put('>');
    if (y == 221 || y == 222) return base + 1;  // its sign is in the rakar glyph
    if (y == 219) return base;                  // written ahead of the cluster; its own step clears PendingI
    if (y >= 218 && y <= 233) {
      put(fullForm(y));
      return base + 1;
    }
    return base;
  }

  // C halant ...: conjunct glyphs first, then the common rules. Returns the bytes consumed from C on.
  std::size_t consonant(std::size_t j) {
    const unsigned char c = at(j), x = at(j + 2), y = at(j + 3), z = at(j + 4);
    switch (c) {
      case 179:
        if (x == 214) {
          if (y == 232) return put(250), 4;
          return put(106), 3;
        }
        if (x == 179) return put("\xB8$"sv), 3;
        if (x == 212) return put("\xB9$"sv), 3;
        if (x == 194) return put("\xBA$"sv), 3;
        break;
      case 181:
        if (x == 198) return put(190), 3;
        if (x == 207) {
          if (y == 232) return put("\xBD\xAC"sv), 4;
          return put(rakarForm(c)), 3;
        }
        if (x == 205) return put(halfForm(c)), put(fullForm(205)), 3;
        break;
      case 183:
        if (x == 179) {
          if (y == 232 && z == 214) return put(142), 5;
          return put(137), 3;
        }
        if (x == 180) return put(138), 3;
        if (x == 181) return put(139), 3;
        if (x == 182) return put(140), 3;
        if (x == 204) return put(141), 3;
        if (x == 207) return put(76), rakarTail(j + 3, 3);
        break;
      case 184:
        if (x == 184) {
          if (y == 232) {
            put(halfForm(c));
            if (z == 207) return put(rakarForm(c)), 5;
            return put(halfForm(c)), 4;
          }
          return put(131), 3;
        }
        break;
      case 185:
        if (x == 207) return put(78), rakarTail(j + 3, 3);
        break;
      case 186:
        if (x == 186) {
          put(130);
          if (y == 232) return 4;
          return put(109), 3;
        }
        if (x == 188 && y != 232) return put(107), 3;
        break;
      case 188:
        if (x == 184) {
          put(129);
          if (y == 232) return 4;
          return put(109), 3;
        }
        break;
      case 189:
        if (x == 207) return put(81), rakarTail(j + 3, 3);
        if (x == 189) return put(197), 3;
        if (x == 190) return put(198), 3;
        if (x == 205) return put(fullForm(189)), put(231), 3;
        break;
      case 190:
        if (x == 207) return put(82), rakarTail(j + 3, 3);
        if (x == 190) return put(199), 3;
        if (x == 205) return put(fullForm(190)), put(231), 3;
        break;
      case 191:
        if (x == 179) {
          if (y == 232 && z == 214) return put("\x53\xB2$\x6A"sv), 5;
          return put("\x53\xB2$\x48"sv), 3;
        }
        if (x == 180) return put("\x53\xB2$\x49"sv), 3;
        if (x == 181) return put("\x53\xB2\x4A"sv), 3;
        if (x == 182) return put("\x53\xB2$\x4B"sv), 3;
        if (x == 191) return put(200), 3;
        if (x == 204) return put("\x53\xB2$\x5F"sv), 3;
        if (x == 205) return put(83), put(231), 3;  // ड with the ya-phala
        if (x == 192) return put(143), 3;
        if (x == 207) return put(83), rakarTail(j + 3, 3);
        break;
      case 192:
        if (x == 207) return put(84), rakarTail(j + 3, 3);
        if (x == 192) return put(201), 3;  // ढ्ढ (the glyph 199 is ठ्ठ)
        if (x == 205) return put(fullForm(192)), put(231), 3;
        break;
      case 194:
        if (x == 207) {
          if (y == 232) return put(205), 4;
          return put(204), 3;
        }
        if (x == 194) {
          put(206);
          if (y == 232) return 4;
          return put(109), 3;
        }
        break;
      case 196:
        if (const unsigned char g = joinGlyph(kDaJoins, x)) return put(g), 3;
        break;
      case 198:
        if (x == 198) return put(222), 3;
        if (x == 205) return put(halfForm(c)), put(96), 3;
        break;
      case 199:
        if (x == 198) return put(222), 3;
        break;
      case 200:
        if (x == 194) return put(225), 3;
        break;
      case 204:
        if (x == 205) return put(halfForm(c)), put(96), 3;
        break;
      case 207:
        if (x == 207) return put(rakarForm(c)), 3;
        if (x <= 63) {
          // RA halant before a space, punctuation or the end: the full RA with an explicit halant, no reph.
          put(fullForm(c));
          put(178);
          raWritten_ = true;
          if (x == 0) return 2;  // the end of the text: nothing more to write
          put(x);
          return 3;
        }
        raWritten_ = false;  // a reph begins
        return 2;
      case 209:
        if (x == 209) {
          if (y == 232) return put("\xEB\xEB"sv), 4;
          return put(132), 3;
        }
        break;
      case 213:
        if (x == 207) {
          if (y == 232) return put(251), 4;
          return put(108), 3;
        }
        if (x == 209) return put(155), 3;
        if (x == 212) return put(156), 3;
        if (x == 184) {
          if (y == 232) return put("\xED\xC0"sv), 4;
          return put(252), 3;
        }
        if (x == 198) return put(253), 3;
        break;
      case 214:
        if (x == 189 || x == 190) {
          put(x == 189 ? 239 : 240);
          if (y == 232 && z == 207) return rakarTail(j + 5, 5);
          return 3;
        }
        break;
      case 215:
        if (x == 194 && y == 232 && z == 207) return put(243), 5;
        break;
      case 216:
        if (const unsigned char g = joinGlyph(kHaJoins, x)) return put(g), 3;
        break;
      default:
        break;
    }
    // Common rules.
    if (x == 207) return put(rakarForm(c)), 3;
    if (x <= 63) return put(fullForm(c)), put(178), 2;  // end of text, space, punctuation: explicit halant
    put(halfForm(c));
    return 2;
  }

  // C and a vowel sign (b1), x the byte after the sign. Returns the bytes consumed from C on.
  std::size_t vowelSign(std::size_t j) {
    const unsigned char c = at(j), sign = at(j + 1), x = at(j + 2);
    const bool rephHere = pendingReph_ && clusterEnd_ == (sign == 220 ? j + 1 : j);
    const bool withAnusvara = x == 162;
    auto full = [&] { put(fullForm(c)); };
    auto dollar = [&] { return c == 179 || c == 201; };
    auto angle = [&] { return c == 183 || c == 185 || (c >= 189 && c <= 192); };
    switch (sign) {
      case 219:
        full();
        if (!pendingReph_) trailMark(c);
        pendingI_ = false;
        return 2;
      case 220:
        if (withAnusvara && !pendingReph_) {
          full();
          put(dollar() ? "$\x73\xA8"sv : angle() ? ">\x74"sv : "\x74"sv);
          return 3;
        }
        if (rephHere) {
          full();
          trailMark(c);
          pendingReph_ = false;
          if (withAnusvara) return put(118), 3;
          return put(117), 2;
        }
        full();
        put(dollar() ? "$\x73"sv : angle() ? ">\x72"sv : "\x72"sv);
        return 2;
      case 223:
        if (c == 196) put(209);
        else if (c == 216) put(246);
        else full(), put(fullForm(223));
        if (!pendingReph_) trailMark(c);
        return 2;
      case 225:
      case 226:
      case 229:
      case 230: {
        const bool o = sign == 229 || sign == 230;   // the O and AU signs: the AA bar and the E or AI sign
        const bool ai = sign == 226 || sign == 230;  // the AI-type signs
        full();
        if (o) trailMark(c), put(109);
        std::size_t consumed = 2;
        if (withAnusvara && !pendingReph_) {
          put(ai ? 162 : 124);
          consumed = 3;
        } else if (rephHere) {
          if (withAnusvara) {
            put(ai ? 164 : 126);
            consumed = 3;
          } else {
            put(ai ? 163 : 125);
            if (!ai) raWritten_ = true;
          }
          pendingReph_ = false;
        } else {
          put(ai ? 161 : 123);
        }
        if (!o) trailMark(c);
        return consumed;
      }
      case 233:
        switch (c) {
          case 161: put(60); break;              // ॐ
          case 174: put("\x41\xB0"sv); break;    // ॲ
          case 170: put(71); break;              // ॠ
          case 223: put(166); break;             // ॄ
          case 234: put(64); break;              // ऽ
          case 166: case 167: case 179: case 180: case 181: case 186: case 191: case 192: case 201: case 205:
          case 220:
            put(181);
            full();
            trailMark(c);
            break;
          default:
            full();  // no nukta glyph for this letter: the nukta is dropped
            break;
        }
        return 2;
      default:
        return 1;
    }
  }

  std::string& in_;
  // The copy of the input's bytes that the walk reads (a backquote that it changes is changed in both).
  unsigned char* text_ = nullptr;
  const std::size_t size_;
  std::string& out_;
  // The text written so far: from start_ up to w_, with room up to end_.
  char* start_ = nullptr;
  char* w_ = nullptr;
  char* end_ = nullptr;
  std::size_t j_ = 0;
  bool pendingI_ = false;
  bool pendingReph_ = false;
  std::size_t clusterEnd_ = 0;
  bool raWritten_ = false;
};

}  // namespace

int IsciiToSl30(std::string& input, std::string& output) {
  Converter(input, output).run();
  return static_cast<int>(output.size());
}

}  // namespace glyphrecoder
