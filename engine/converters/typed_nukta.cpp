#include "typed_nukta.h"

#include "byte_set.h"

namespace glyphrecoder {
namespace {

// The sl30 glyphs of letters: the consonants, the conjuncts and the half forms.
constexpr ByteSet kLetters = ByteSet{65, 66, 67, 69, 148, 152, 153, 155, 156, 158} | ByteSet::Range(72, 108) |
                             ByteSet::Range(129, 143) | ByteSet::Range(183, 253);
// The sl30 vowel signs that stand after their letter (the AA bar too, which completes a half form), the anusvara and
// the candra forms.
constexpr ByteSet kSigns = ByteSet{109, 176, 177, 254, 255} | ByteSet::Range(114, 126) | ByteSet::Range(161, 168);
constexpr ByteSet kMarks = {36, 62};

bool IsNukta(uint8_t b) { return b == 181 || b == 182; }

}  // namespace

void MoveTypedNuktaBeforeLetter(FontConverter& fc) {
  ByteText& text = fc.OutputBuffer;
  const std::string_view view = text.view();
  bool english = false;
  for (size_t p = 0; p < text.size(); ++p) {
    if (view.substr(p, 3) == "(((") english = true;
    if (view.substr(p, 3) == ")))") english = false;
    const uint8_t b = text.at(p);
    if (english || !IsNukta(b)) continue;
    size_t q = p;
    const auto back = [&text](size_t at) {  // the glyph before `at`, the marks passed over; `at` itself when none
      size_t k = at;
      while (k > 0 && kMarks.contains(text.at(k - 1))) --k;
      return k > 0 ? k - 1 : at;
    };
    const size_t one = back(p);
    if (one != p && kLetters.contains(text.at(one))) {
      q = one;
    } else if (one != p && kSigns.contains(text.at(one))) {
      const size_t two = back(one);
      if (two != one && kLetters.contains(text.at(two))) q = two;
    }
    if (q == p || (q > 0 && IsNukta(text.at(q - 1)))) continue;  // no letter, or the letter has its nukta already
    for (size_t k = p; k > q; --k) text.set(k, text.at(k - 1));
    text.set(q, b);
  }
}

}  // namespace glyphrecoder
