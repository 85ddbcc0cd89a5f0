// ReorderSuchi40Marks: the end of Suchi30ToSuchi40. Rebuilds the suchi40 text so that the mark 244 stands after
// the signs of a letter 152 or 253, and under the Marathi setting writes the ल of a conjunct (182 with its stem)
// as the Marathi ल 156.
//
// The ल of श्ल (191 182 226) stays as it is under the Marathi setting: turned into 156 it broke the sequence, and
// श्ल read back as two other letters.
#include "byte_set.h"
#include "suchi_dvb_winkey.h"

namespace glyphrecoder {
namespace {

constexpr ByteSet kStems = {226, 251};
constexpr ByteSet kMarkedLetters = {152, 253};
// The signs that the mark goes behind: a sign of A, or one of A followed by one of B.
constexpr ByteSet kA = ByteSet::Range(123, 126) | ByteSet::Range(138, 140) | ByteSet{155, 158, 190, 194, 221} |
                       ByteSet::Range(236, 238) | ByteSet{245};
constexpr ByteSet kB = kA | ByteSet::Range(229, 231) | ByteSet{234, 235, 254};
constexpr ByteSet kV = {139, 190, 229, 230, 231, 234, 235, 238, 254};

// A mark right after a marked letter, and the bytes x and y after the mark: what is written in their place (kX and
// kY stand for the bytes matched there), how many bytes after the letter that consumes, and whether the signs
// step follows. An empty set for y takes any byte.
constexpr uint8_t kX = 1, kY = 2;
struct MarkMove {
  ByteSet x;
  ByteSet y;
  uint8_t output[3];
  uint8_t consumes;
  bool thenSigns;
};
constexpr MarkMove kMarkMoves[] = {
    {{195}, {}, {244, 227}, 2, false},
    {{125}, {}, {125, 244}, 2, false},
    {{251}, {155, 138}, {244, kY, 251}, 3, false},
    {kV, {123, 139, 140}, {kX, kY, 244}, 3, true},
    {kV, {}, {kX, 244}, 2, true},
};

const MarkMove* FindMarkMove(uint8_t x, uint8_t y) {
  for (const MarkMove& m : kMarkMoves) {
    if (m.x.contains(x) && (m.y.empty() || m.y.contains(y))) return &m;
  }
  return nullptr;
}

}  // namespace

void ReorderSuchi40Marks(FontConverter& fc) {
  const ByteText& o = fc.OutputBuffer;
  ByteText& work = fc.WorkBuffer;
  work.clear();
  for (size_t i = 0; i < o.size(); ++i) {
    // (not inside श्ल, 191 182 226, which would then no longer read as one glyph)
    if (fc.LanguageFlag != 0 && o.at(i) == 182 && kStems.contains(o.at(i + 1)) && !(i > 0 && o.at(i - 1) == 191)) {
      work.push_back(156);
      ++i;
      continue;
    }
    work.push_back(o.at(i));
    if (o.at(i) == 149 && o.at(i + 1) == 229) {  // 149 229 becomes 149 234
      work.push_back(234);
      ++i;
    }
    if (!kMarkedLetters.contains(o.at(i))) continue;
    if (o.at(i + 1) == 244) {
      const uint8_t x = o.at(i + 2), y = o.at(i + 3);
      if (const MarkMove* move = FindMarkMove(x, y)) {
        for (uint8_t b : move->output) work.push_back(b == kX ? x : b == kY ? y : b);
        i += move->consumes;
        if (!move->thenSigns) continue;
      }
    }
    // The signs step, at the position the mark left: a mark follows a sign of A and a sign of B whether or not the
    // text held one there (Suchi30ToSuchi40 has dropped the hub's own).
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
