#include "typed_nukta.h"

#include "byte_set.h"

namespace glyphrecoder {
namespace {

// The sl30 glyphs of letters: the consonants, the conjuncts and the half forms.
constexpr ByteSet kLetters = ByteSet{148, 152, 153, 155, 156} | ByteSet::Range(72, 108) |
                             ByteSet::Range(129, 143) | ByteSet::Range(183, 253);
// The sl30 signs that stand after their letter: the vowel signs (the AA bar too, which completes a half form), the
// anusvara, the reph and the candra forms.
constexpr ByteSet kSigns = ByteSet{109, 176, 177, 254, 255} | ByteSet::Range(114, 126) | ByteSet::Range(161, 170);
constexpr ByteSet kMarks = {36, 62};

bool IsNukta(uint8_t b) { return b == 181 || b == 182; }

}  // namespace

bool PlaceTypedNukta(FontConverter& fc) {
  ByteText& text = fc.OutputBuffer;
  const size_t end = text.size();
  // The glyph before `at`, the marks passed over; `at` itself when there is none.
  const auto back = [&text](size_t at) {
    size_t k = at;
    while (k > 0 && kMarks.contains(text.at(k - 1))) --k;
    return k > 0 ? k - 1 : at;
  };
  size_t q = end;
  const size_t one = back(end);
  if (one != end && kLetters.contains(text.at(one))) {
    q = one;
  } else if (one != end && kSigns.contains(text.at(one))) {
    const size_t two = back(one);
    if (two != one && kLetters.contains(text.at(two))) q = two;
  }
  if (q == end || (q > 0 && IsNukta(text.at(q - 1)))) return false;
  fc.CheckOverflow("Error@Akr_2_Suc");
  text.push_back(text.at(end - 1));
  for (size_t k = end - 1; k > q; --k) text.set(k, text.at(k - 1));
  text.set(q, 182);
  return true;
}

}  // namespace glyphrecoder
