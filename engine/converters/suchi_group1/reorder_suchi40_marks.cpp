// ReorderSuchi40Marks: the end of Suchi30ToSuchi40. Rebuilds the suchi40 text so that the mark 244 stands after
// the signs of a letter 152 or 253, and under the Marathi setting writes the ल of a conjunct (182 with its stem)
// as the Marathi ल 156. The last step adds a 244 after such a letter followed by a sign of A and a sign of B
// whether or not the text held one there (Suchi30ToSuchi40 has dropped the hub's own).
//
// The ल of श्ल (191 182 226) stays as it is under the Marathi setting: turned into 156 it broke the sequence, and
// श्ल read back as two other letters.
//
// The rules here move bytes whose values they only test (the signs after the letter), so they are written as code
// over the sets A, B and V rather than as fixed sequence rows.
#include "byte_set.h"
#include "suchi_group1.h"

namespace glyphrecoder {

void ReorderSuchi40Marks(FontConverter& fc) {
  static constexpr ByteSet kA = ByteSet::Range(123, 126) | ByteSet::Range(138, 140) |
                                ByteSet{155, 158, 190, 194, 221} | ByteSet::Range(236, 238) | ByteSet{245};
  static constexpr ByteSet kB = kA | ByteSet::Range(229, 231) | ByteSet{234, 235, 254};
  static constexpr ByteSet kV = {139, 190, 229, 230, 231, 234, 235, 238, 254};
  const ByteText& o = fc.OutputBuffer;
  ByteText& work = fc.WorkBuffer;
  work.clear();
  for (size_t i = 0; i < o.size(); ++i) {
    // (not inside श्ल, 191 182 226, which would then no longer read as one glyph)
    if (fc.LanguageFlag != 0 && o.at(i) == 182 && (o.at(i + 1) == 226 || o.at(i + 1) == 251) &&
        !(i > 0 && o.at(i - 1) == 191)) {
      work.push_back(156);
      ++i;
      continue;
    }
    work.push_back(o.at(i));
    if (o.at(i) == 149 && o.at(i + 1) == 229) {
      work.push_back(234);
      ++i;
    }
    if (o.at(i) != 152 && o.at(i) != 253) continue;
    if (o.at(i + 1) == 244) {
      const uint8_t x = o.at(i + 2), y = o.at(i + 3);
      if (x == 195) {
        work.push_back(244);
        work.push_back(227);
        i += 2;
        continue;
      }
      if (x == 125) {
        work.push_back(125);
        work.push_back(244);
        i += 2;
        continue;
      }
      if (x == 251 && (y == 155 || y == 138)) {
        work.push_back(244);
        work.push_back(y);
        work.push_back(251);
        i += 3;
        continue;
      }
      if (kV.contains(x)) {
        if (y == 123 || y == 139 || y == 140) {
          work.push_back(x);
          work.push_back(y);
          work.push_back(244);
          i += 3;
        } else {
          work.push_back(x);
          work.push_back(244);
          i += 2;
        }
      }
    }
    // Step 5 at the position the earlier steps left.
    if (kA.contains(o.at(i + 1))) {
      work.push_back(o.at(i + 1));
      if (kB.contains(o.at(i + 2))) {
        work.push_back(o.at(i + 2));
        work.push_back(244);
        i += 2;
      } else {
        i += 1;
      }
    }
  }
  fc.OutputBuffer = work;
}

}  // namespace glyphrecoder
