// PC-ISCII to Roman letters, spelt as a reader of Marathi or Hindi would: consonants with their inherent "a"
// where it is spoken, vowel signs as vowels, the anusvara as "m" or "n", and every word capitalised.
//
// Bytes are PC-ISCII: 128-175 are ISCII 161-208, 225-239 are ISCII 209-223, 241-251 are ISCII 224-234.

#include "iscii.h"

#include "iscii_files.h"

#include <array>
#include <cstring>
#include <string_view>

#include "iscii_files.h"

namespace glyphrecoder {
namespace {

constexpr unsigned char kHalant = 249;
constexpr unsigned char kNukta = 250;

struct Letters {
  std::array<std::string_view, 256> vowel{};      // independent vowels and vowel signs: written as they stand
  std::array<std::string_view, 256> consonant{};  // consonants: their letters, then the inherent "a" where spoken
};

constexpr Letters makeLetters() {
  Letters t;
  // Independent vowels.
  t.vowel[131] = "a", t.vowel[132] = "a", t.vowel[133] = "i", t.vowel[134] = "i", t.vowel[135] = "u";
  t.vowel[136] = "u", t.vowel[137] = "rhi", t.vowel[138] = "e", t.vowel[139] = "e", t.vowel[140] = "ai";
  t.vowel[141] = "a", t.vowel[142] = "o", t.vowel[143] = "o", t.vowel[144] = "au", t.vowel[145] = "au";
  // Vowel signs.
  t.vowel[234] = "a", t.vowel[235] = "i", t.vowel[236] = "i", t.vowel[237] = "u", t.vowel[238] = "u";
  t.vowel[239] = "ru", t.vowel[241] = "e", t.vowel[242] = "e", t.vowel[243] = "ai", t.vowel[244] = "a";
  t.vowel[246] = "o", t.vowel[247] = "au", t.vowel[248] = "au";
  // Consonants (153 JA, 155 NYA, 168 PHA and 228 VA have rules of their own).
  t.consonant[146] = "k", t.consonant[147] = "kh", t.consonant[148] = "g", t.consonant[149] = "gh";
  t.consonant[150] = "ng", t.consonant[151] = "ch", t.consonant[152] = "chh", t.consonant[154] = "jh";
  t.consonant[156] = "t", t.consonant[157] = "th", t.consonant[158] = "d", t.consonant[159] = "dhh";
  t.consonant[160] = "n", t.consonant[161] = "t", t.consonant[162] = "th", t.consonant[163] = "d";
  t.consonant[164] = "dh", t.consonant[165] = "n", t.consonant[166] = "n", t.consonant[167] = "p";
  t.consonant[169] = "b", t.consonant[170] = "bh", t.consonant[171] = "m", t.consonant[172] = "y";
  t.consonant[174] = "r", t.consonant[225] = "l", t.consonant[226] = "l", t.consonant[229] = "sh";
  t.consonant[230] = "sh", t.consonant[231] = "s", t.consonant[232] = "h";
  return t;
}

// What each byte writes, for the walk: its letters (at most three) in a slot that is copied whole, and how.
enum class Kind : unsigned char { kNothing, kAscii, kVowel, kConsonant, kJa, kNya, kPha, kVa, kAnusvara };
struct Spelling {
  char letters[4] = {};
  unsigned char length = 0;
  Kind kind = Kind::kNothing;
};

constexpr std::array<Spelling, 256> makeSpellings() {
  const Letters letters = makeLetters();
  std::array<Spelling, 256> t{};
  for (int c = 0; c < 256; ++c) {
    Spelling& s = t[static_cast<std::size_t>(c)];
    std::string_view text;
    if (c >= 1 && c <= 127) {
      s.kind = Kind::kAscii;
      s.letters[0] = static_cast<char>(c);
      s.length = 1;
      continue;
    }
    if (!letters.vowel[static_cast<std::size_t>(c)].empty()) {
      s.kind = Kind::kVowel;
      text = letters.vowel[static_cast<std::size_t>(c)];
    } else if (!letters.consonant[static_cast<std::size_t>(c)].empty()) {
      s.kind = Kind::kConsonant;
      text = letters.consonant[static_cast<std::size_t>(c)];
    } else if (c == 153) {
      s.kind = Kind::kJa;
    } else if (c == 155) {
      s.kind = Kind::kNya;
    } else if (c == 168) {
      s.kind = Kind::kPha;
    } else if (c == 228) {
      s.kind = Kind::kVa;
    } else if (c == 129) {
      s.kind = Kind::kAnusvara;
    }
    for (std::size_t k = 0; k < text.size(); ++k) s.letters[k] = text[k];
    s.length = static_cast<unsigned char>(text.size());
  }
  return t;
}

constexpr std::array<Spelling, 256> kSpellings = makeSpellings();

// The letter cases of the Roman targets, as maps of the ASCII bytes (the walk writes nothing else).
constexpr char Cased(char c, RomanCase letterCase) {
  if (letterCase == RomanCase::kUpper && c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  if (letterCase == RomanCase::kLower && c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
  return c;
}

// The spellings of the bytes of one form of the text (PC-ISCII as it stands, or ISCII read through the byte map to
// PC-ISCII), in one letter case.
template <bool Iscii, RomanCase Case>
constexpr std::array<Spelling, 256> kFormSpellings = [] {
  std::array<Spelling, 256> t{};
  for (int b = 0; b < 256; ++b) {
    const unsigned char c = Iscii ? iscii::ToPcIsciiByte(static_cast<unsigned char>(b)) : static_cast<unsigned char>(b);
    Spelling s = kSpellings[c];
    for (char& letter : s.letters) letter = Cased(letter, Case);
    t[static_cast<std::size_t>(b)] = s;
  }
  return t;
}();

// The PC-ISCII byte of a byte of the text's form.
template <bool Iscii>
constexpr std::array<unsigned char, 256> kPcByte = [] {
  std::array<unsigned char, 256> t{};
  for (int b = 0; b < 256; ++b) {
    t[static_cast<std::size_t>(b)] = Iscii ? iscii::ToPcIsciiByte(static_cast<unsigned char>(b)) : static_cast<unsigned char>(b);
  }
  return t;
}();

// What the main loop does with each byte of the text's form: write its letters (a letter, an English letter or a
// vowel; nothing for the signs that are not spoken), or a consonant's letters and its inherent "a" unless the next
// byte silences it; the other consonants and the anusvara take the step.
struct alignas(8) ShortSpelling {  // eight bytes: an entry is found with a shift
  char letters[4] = {};    // a consonant's letters are followed by its "a"
  unsigned char length = 0;
  unsigned char a = 0;     // 1 for a consonant whose "a" follows its letters
  bool step = true;
  unsigned char speaksA = 0;  // 1 for a byte that leaves the "a" of the consonant before it spoken (kSpeaksA)
};
// 1 for the bytes that leave the inherent "a" of the consonant before them spoken: all but the vowel signs,
// halant and nukta, and a space.
template <bool Iscii>
constexpr std::array<unsigned char, 256> kSpeaksA = [] {
  std::array<unsigned char, 256> t{};
  for (int b = 0; b < 256; ++b) {
    const unsigned char c = Iscii ? iscii::ToPcIsciiByte(static_cast<unsigned char>(b)) : static_cast<unsigned char>(b);
    t[static_cast<std::size_t>(b)] = !((c >= 234 && c <= 250) || c == ' ');
  }
  return t;
}();

template <bool Iscii, RomanCase Case>
constexpr std::array<ShortSpelling, 256> kShort = [] {
  std::array<ShortSpelling, 256> t{};
  for (int b = 0; b < 256; ++b) {
    const Spelling& s = kFormSpellings<Iscii, Case>[static_cast<std::size_t>(b)];
    ShortSpelling& f = t[static_cast<std::size_t>(b)];
    for (std::size_t k = 0; k < 4; ++k) f.letters[k] = s.letters[k];
    f.length = s.length;
    f.speaksA = kSpeaksA<Iscii>[static_cast<std::size_t>(b)];
    if (s.kind == Kind::kAscii || s.kind == Kind::kVowel || s.kind == Kind::kNothing) {
      f.step = false;
    } else if (s.kind == Kind::kConsonant && s.length < 4) {
      f.letters[s.length] = Cased('a', Case);
      f.a = 1;
      f.step = false;
    }
  }
  return t;
}();
constexpr std::array<char, 256> kUpperAscii = [] {
  std::array<char, 256> t{};
  for (int b = 0; b < 256; ++b) t[static_cast<std::size_t>(b)] = Cased(static_cast<char>(b), RomanCase::kUpper);
  return t;
}();

// The walk. The letters of the text are written in the case asked for; "as produced" capitalises every word, which
// the other two cases would undo.
template <bool Iscii, RomanCase Case>
int ToRoman(std::string_view input, std::string& output) {
  constexpr const std::array<Spelling, 256>& spellings = kFormSpellings<Iscii, Case>;
  constexpr const std::array<unsigned char, 256>& pc = kPcByte<Iscii>;
  // A byte writes at most four letters (three of a consonant and its "a") and the last byte one more: the text is
  // written through a pointer into room for that and the whole slot of a spelling, and cut to its length at the
  // end. The output's storage is reused.
  const std::size_t n = input.size();
  if (output.size() < 5 * n + 8) output.resize(5 * n + 8);
  char* const start = output.data();
  char* w = start;
  const unsigned char* const in = reinterpret_cast<const unsigned char*>(input.data());
  auto put = [&w](std::string_view letters) {
    for (char c : letters) *w++ = Cased(c, Case);
  };
  // One step of the walk at position i: writes what the byte there spells and gives the position after it.
  auto step = [&](std::size_t i) __attribute__((always_inline)) -> std::size_t {
    const Spelling& s = spellings[in[i]];
    if (s.kind == Kind::kAscii || s.kind == Kind::kVowel) [[likely]] {
      std::memcpy(w, s.letters, sizeof s.letters);  // the slot whole: it fits in the room of the byte
      w += s.length;
      return i + 1;
    }
    if (s.kind == Kind::kNothing) return i + 1;  // candrabindu, visarga, halant, nukta, danda, unused codes
    const bool last = i + 1 == n;
    const unsigned char next = last ? 0 : pc[in[i + 1]];
    // A consonant keeps its inherent "a" unless a vowel sign, halant or nukta follows, a space follows, or it
    // ends the text.
    const bool spokenA = !((next >= 234 && next <= 250) || next == ' ' || last);
    auto consonant = [&](std::string_view letters) {
      put(letters);
      if (spokenA) *w++ = Cased('a', Case);
    };
    switch (s.kind) {
      case Kind::kConsonant:
        std::memcpy(w, s.letters, sizeof s.letters);
        w += s.length;
        if (spokenA) *w++ = Cased('a', Case);
        break;
      case Kind::kJa:  // JA: with halant and NYA it is "dny"
        if (next == kHalant && i + 2 < n && pc[in[i + 2]] == 155) {
          put("dny");
          return i + 2;  // NYA comes next
        } else if (next == kHalant) {
          *w++ = Cased('j', Case);
        } else {
          consonant("j");
        }
        break;
      case Kind::kNya: {  // NYA: silent after JA halant
        const unsigned char twoBack = i >= 2 ? pc[in[i - 2]] : 0;
        if (twoBack != 153 && twoBack != kHalant) consonant("jn");
        break;
      }
      case Kind::kPha:  // PHA with nukta is "f"
        if (next == kNukta) consonant("f");
        else consonant("ph");
        break;
      case Kind::kVa:  // VA after a halant is "w"
        consonant(i > 0 && pc[in[i - 1]] == kHalant ? "w" : "v");
        break;
      case Kind::kAnusvara:  // anusvara: "m" before the labials, "n" before anything else
        if (i > 0) *w++ = Cased((next >= 167 && next <= 171) ? 'm' : 'n', Case);
        break;
      default:
        break;
    }
    return i + 1;
  };

  std::size_t i = 0;
  bool raiseFirst = false;
  if (n > 0) {
    i = step(0);
    // The text's first letter is a capital once the text goes on past its first step.
    raiseFirst = i < n && w != start;
  }
  const std::array<ShortSpelling, 256>& shortSpellings = kShort<Iscii, Case>;
  // Every byte but the last has a byte behind it. The loop writes through a pointer of its own, which stays in a
  // register (the steps' pointer is shared with their helpers); the steps take it over and hand it back.
  //
  // A consonant's letters are written with its "a" behind them, which the next byte keeps (the pointer goes past
  // it) or leaves to be written over: `a` is 1 while the last byte written is a consonant whose "a" waits for it.
  char* o = w;
  std::size_t a = 0;
  while (i + 1 < n) {
    const ShortSpelling& f = shortSpellings[in[i]];
    o += a & f.speaksA;
    if (f.step) [[unlikely]] {
      a = 0;
      w = o;
      i = step(i);
      o = w;
      continue;
    }
    std::memcpy(o, f.letters, sizeof f.letters);
    o += f.length;
    a = f.a;
    ++i;
  }
  // The byte behind the last one written (every byte but the last had one).
  if (i < n) o += a & shortSpellings[in[i]].speaksA;
  w = o;
  while (i < n) i = step(i);
  // A conjunct at the very end of the text keeps its vowel (the last byte is always a step of its own).
  if (n >= 2 && pc[in[n - 2]] == kHalant) *w++ = Cased('a', Case);
  const std::size_t length = static_cast<std::size_t>(w - start);
  if constexpr (Case == RomanCase::kAsProduced) {
    if (raiseFirst) start[0] = kUpperAscii[static_cast<unsigned char>(start[0])];
    // Every word is capitalised: the letter after each blank.
    for (char* blank = length > 1 ? static_cast<char*>(std::memchr(start, ' ', length - 1)) : nullptr; blank;
         blank = static_cast<char*>(
             std::memchr(blank + 1, ' ', static_cast<std::size_t>(start + length - 1 - (blank + 1))))) {
      blank[1] = kUpperAscii[static_cast<unsigned char>(blank[1])];
    }
  }
  output.resize(length);
  return static_cast<int>(length);
}

}  // namespace

int PcIsciiToRoman(std::string_view input, std::string& output) {
  return ToRoman<false, RomanCase::kAsProduced>(input, output);
}

int PcIsciiToRoman(std::string_view input, std::string& output, RomanCase letterCase) {
  switch (letterCase) {
    case RomanCase::kLower: return ToRoman<false, RomanCase::kLower>(input, output);
    case RomanCase::kUpper: return ToRoman<false, RomanCase::kUpper>(input, output);
    default: return ToRoman<false, RomanCase::kAsProduced>(input, output);
  }
}

int IsciiToRoman(std::string_view input, std::string& output, RomanCase letterCase) {
  switch (letterCase) {
    case RomanCase::kLower: return ToRoman<true, RomanCase::kLower>(input, output);
    case RomanCase::kUpper: return ToRoman<true, RomanCase::kUpper>(input, output);
    default: return ToRoman<true, RomanCase::kAsProduced>(input, output);
  }
}

}  // namespace glyphrecoder
