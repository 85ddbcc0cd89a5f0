// PC-ISCII to Roman letters, spelt as a reader of Marathi or Hindi would: consonants with their inherent "a"
// where it is spoken, vowel signs as vowels, the anusvara as "m" or "n", and every word capitalised.
//
// Bytes are PC-ISCII: 128-175 are ISCII 161-208, 225-239 are ISCII 209-223, 241-251 are ISCII 224-234.

#include "iscii.h"

#include <array>
#include <cctype>
#include <string_view>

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

constexpr Letters kLetters = makeLetters();

}  // namespace

int PcIsciiToRoman(std::string_view input, std::string& output) {
  // A byte writes at most four letters (three of a consonant and its "a") and the last byte one more: the text is
  // written through a pointer into room for that, and cut to its length at the end. The output's storage is
  // reused.
  const std::size_t n = input.size();
  output.resize(5 * n + 1);
  char* const start = output.data();
  char* w = start;
  auto at = [&](std::size_t k) { return k < n ? static_cast<unsigned char>(input[k]) : 0; };
  auto put = [&w](std::string_view letters) {
    for (char c : letters) *w++ = c;
  };
  bool firstRaised = false;

  for (std::size_t i = 0; i < n; ++i) {
    // The text's first letter is a capital once the text goes on past its first byte.
    if (i >= 1 && !firstRaised) {
      if (w != start) start[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(start[0])));
      firstRaised = true;
    }
    const unsigned char c = at(i);
    const unsigned char p = i > 0 ? at(i - 1) : 0;
    const unsigned char next = at(i + 1);
    const bool last = i + 1 == n;
    // A consonant keeps its inherent "a" unless a vowel sign, halant or nukta follows, a space follows, or it
    // ends the text.
    auto consonant = [&](std::string_view letters) {
      put(letters);
      if (!((next >= 234 && next <= 250) || next == ' ' || last)) *w++ = 'a';
    };

    if (c >= 1 && c <= 127) {
      *w++ = static_cast<char>(c);
    } else if (!kLetters.vowel[c].empty()) {
      put(kLetters.vowel[c]);
    } else if (!kLetters.consonant[c].empty()) {
      consonant(kLetters.consonant[c]);
    } else if (c == 153) {  // JA: with halant and NYA it is "dny"
      if (next == kHalant && at(i + 2) == 155) {
        put("dny");
        ++i;
      } else if (next == kHalant) {
        *w++ = 'j';
      } else {
        consonant("j");
      }
    } else if (c == 155) {  // NYA: silent after JA halant
      const unsigned char twoBack = i >= 2 ? at(i - 2) : 0;
      if (twoBack != 153 && twoBack != kHalant) consonant("jn");
    } else if (c == 168) {  // PHA with nukta is "f"
      if (next == kNukta) consonant("f");
      else consonant("ph");
    } else if (c == 228) {  // VA after a halant is "w"
      consonant(p == kHalant && i > 0 ? "w" : "v");
    } else if (c == 129) {  // anusvara: "m" before the labials, "n" before anything else
      if (i > 0) *w++ = (next >= 167 && next <= 171) ? 'm' : 'n';
    }
    // Everything else writes nothing: candrabindu, visarga, halant, nukta, danda and the unused codes.

    // A conjunct at the very end of the text keeps its vowel.
    if (last && p == kHalant) *w++ = 'a';
  }
  output.resize(static_cast<std::size_t>(w - start));
  for (std::size_t k = 1; k < output.size(); ++k)
    if (output[k - 1] == ' ') output[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(output[k])));
  return static_cast<int>(output.size());
}

}  // namespace glyphrecoder
