// ComposeSuchiConjuncts: the closing pass of every text in suchi. Letters that carry a right-hand hook
// (SuchiMarkLetters) get the mark 244 after the signs that follow them, and a few pairs join into one glyph.
// This pass knows no English runs: "(((" and ")))" go through its rules like any other bytes.
#include <string_view>
#include <utility>

#include "byte_set.h"
#include "conversion_failure.h"
#include "font_converter.h"

namespace glyphrecoder {
namespace {

constexpr ByteSet kSuchiSignsA = {229, 230, 231, 234, 235, 254};
constexpr ByteSet kSuchiSignsB = {123, 124, 125, 126, 138, 139, 140, 155, 158, 190, 194, 221, 236, 237, 238, 245};
constexpr ByteSet kSuchiSigns = kSuchiSignsA | kSuchiSignsB;
constexpr ByteSet kSuchiMarkLetters = {142, 143, 145, 152, 197, 207, 213, 247, 253};
// The bytes that start one of the rules below; any other byte goes through as it stands.
constexpr ByteSet kRuleStarts = kSuchiMarkLetters | ByteSet{149, 152, 182, 187, 253};

}  // namespace

void ComposeSuchiConjuncts(FontConverter& fc) {
  ByteText& text = fc.OutputBuffer;
  ByteText& work = fc.WorkBuffer;
  work.clear();
  size_t p = 0;
  const std::string_view bytes = text.view();
  while (p < text.size()) {
    // Most of a text is bytes that no rule starts with: copied a run at a time.
    size_t run = p;
    while (run < bytes.size() && !kRuleStarts.contains(static_cast<uint8_t>(bytes[run]))) ++run;
    if (run > p) {
      work.append_text(bytes.substr(p, run - p));
      p = run;
      if (p == bytes.size()) break;
    }
    const uint8_t b0 = text.at(p), b1 = text.at(p + 1), b2 = text.at(p + 2);
    // 1. Marathi shape of la.
    if (fc.LanguageFlag != 0 && b0 == 182 && (b1 == 226 || b1 == 251)) {
      work.push_back(156);
      p += 2;
      continue;
    }
    // 2. ha joined with na, Na, la or va.
    if (b0 == 187 && (b2 == 226 || b2 == 251)) {
      uint8_t joined = b1 == 174 ? 133 : b1 == 170 ? 134 : b1 == 182 ? 135 : b1 == 166 ? 136 : 0;
      if (joined) {
        work.push_back(joined);
        p += 3;
        continue;
      }
    }
    // 3. The byte, then the signs and marks that go with it; c is the position of the last byte taken.
    work.push_back(b0);
    size_t c = p;
    if (text.at(c) == 149 && text.at(c + 1) == 229) {
      work.push_back(234);
      c += 1;
    }
    if (text.at(c) == 152 || text.at(c) == 253) {
      if (kSuchiSignsA.contains(text.at(c + 1))) {
        if (text.at(c + 2) == 139 || text.at(c + 2) == 140) {
          work.push_back(text.at(c + 1));
          work.push_back(text.at(c + 2));
          work.push_back(244);
          c += 2;
        } else {
          work.push_back(text.at(c + 1));
          work.push_back(244);
          c += 1;
        }
      }
      if (kSuchiSignsB.contains(text.at(c + 1))) {
        work.push_back(text.at(c + 1));
        c += 1;
        if (kSuchiSigns.contains(text.at(c + 1))) {
          work.push_back(text.at(c + 1));
          work.push_back(244);
          c += 1;
        }
      }
    }
    if (kSuchiMarkLetters.contains(text.at(c))) {
      if (kSuchiSigns.contains(text.at(c + 1))) {
        work.push_back(text.at(c + 1));
        c += 1;
        if (kSuchiSigns.contains(text.at(c + 1))) {
          work.push_back(text.at(c + 1));
          c += 1;
        }
      }
      work.push_back(244);
    }
    p = c + 1;
  }
  // 4. The check is made on the text the pass was given.
  if (text.size() > FontConverter::kOutputLimit) Fail("Error@Suc_K_S", FontConverter::MsgOutOfBound);
  std::swap(text, work);  // the pass's input is not needed again
}

int AppendJoinedGlyph(FontConverter& fc, uint8_t letter) {
  if (fc.OutputBuffer.size() > FontConverter::kOutputLimit) Fail("Error@Isf_N_C", FontConverter::MsgOutOfBound);
  uint8_t glyph = letter == 72 ? 154 : letter == 74 ? 155 : letter == 79 ? 156 : 0;
  if (!glyph) return 0;
  fc.OutputBuffer.push_back(glyph);
  return 1;
}

}  // namespace glyphrecoder
