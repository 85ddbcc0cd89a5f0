// SuchiToSl30: suchi text in InputText to composed sl30 text in OutputBuffer.
//
// English letters become runs in "(((" and ")))"; the pre-base sign i (249, 252) joins a later anusvara into the
// sl30 byte 113; the rest goes through the table of the pair ("suchi", "sl30"), whose row r holds the suchi byte
// of sl30 byte r and, in the second file, the sl30 full letter a half form makes with the stem 226 or 251.
#include <array>
#include <cstdint>

#include "byte_set.h"
#include "conversion_failure.h"
#include "font_converter.h"
#include "pass_output.h"

namespace glyphrecoder {
namespace {

constexpr ByteSet kNeutralBytes = ByteSet{32, 33, 34, 39, 40, 41} | ByteSet::Range(43, 63);
constexpr ByteSet kJoinTriggers = ByteSet::Range(134, 137) | ByteSet::Range(141, 154) | ByteSet{156, 157} |
                                  ByteSet::Range(196, 220) | ByteSet{222, 224, 225, 226, 228, 232, 233} |
                                  ByteSet::Range(239, 243) | ByteSet{246, 247, 251, 253, 255};
// The bytes that one of the steps 1 to 17 below may act on. Any other byte goes to the table step at once while
// no pre-base i waits for its anusvara (steps 9 to 11 need one): most letters of a text.
constexpr ByteSet kStepBytes = ByteSet::Range(0, 47) | ByteSet::Range(58, 122) |
                               ByteSet{128, 137, 139, 140, 157, 159, 162, 168, 175, 186, 190, 195, 211, 227, 228,
                                       238, 244, 249, 252};
// The same as a table of the 256 bytes, with the bytes of step 6 (English letters and punctuation, those that the
// steps before it leave) apart: most bytes of a text are of one of the first two kinds.
constexpr uint8_t kTableOnly = 0, kEnglish = 1, kOtherStep = 2;
constexpr std::array<uint8_t, 256> kStepKinds = [] {
  std::array<uint8_t, 256> kinds{};
  for (int c = 0; c < 256; ++c) {
    if (!kStepBytes.contains(static_cast<uint8_t>(c))) continue;
    const bool english = ((c >= 32 && c <= 47) || (c >= 58 && c <= 122)) && c != 35;
    kinds[static_cast<size_t>(c)] = english ? kEnglish : kOtherStep;
  }
  return kinds;
}();
constexpr std::string_view kCheck = "Error@Suc_2_S";
constexpr size_t kNone = static_cast<size_t>(-1);

bool IsAnusvara(uint8_t c) { return c == 139 || c == 140; }
bool IsStem(uint8_t c) { return c == 226 || c == 251; }

// Step 6.3: punctuation, digits-free neutral bytes and spaces after Devanagari stay outside English runs. The
// look-back stops at the start of the text; a neutral byte with nothing but neutral bytes before it joins a run.
// The walk asks at positions that only grow and the bytes behind it do not change, so the look-back stops where
// the last one began: what lies before that is known already, and no byte is looked at twice.
class LookBack {
 public:
  explicit LookBack(const std::string& input) : input_(input) {}
  bool FollowsDevanagari(size_t i) {
    for (size_t k = i; k > scanned_;) {
      const uint8_t b = static_cast<uint8_t>(input_[--k]);
      if (!kNeutralBytes.contains(b)) {
        last_ = b;
        break;
      }
    }
    scanned_ = i;
    return last_ >= 123;
  }

 private:
  const std::string& input_;
  size_t scanned_ = 0;  // the bytes before this position are known
  int last_ = -1;       // the last byte among them that is not neutral (-1: none)
};

}  // namespace

void SuchiToSl30(FontConverter& fc) {
  fc.OutputBuffer.clear();
  PassOutput out(fc.OutputBuffer);
  size_t pendingPosition = kNone;  // where the output of a pre-base i went
  bool joinReady = false;
  LookBack lookBack(fc.InputText);

  // The text ends in a NUL (a std::string's), so the byte after the last one reads as 0 without a test.
  const uint8_t* const in = reinterpret_cast<const uint8_t*>(fc.InputText.c_str());
  const size_t size = fc.InputText.size();
  // The rows of step 18, asked at nearly every byte.
  const std::array<int16_t, 256>& rowIndex = fc.SourceRowIndex(0);
  const int lastRow = fc.SourceRows;
  size_t i = 0;
  while (i < size) {
    uint8_t c = in[i];
    const uint8_t c1 = in[i + 1], c2 = i + 1 < size ? in[i + 2] : 0;

    // Steps 1 to 17; a byte that none of them takes goes to step 18. Most letters of a text can take none of them
    // while no pre-base i waits for its anusvara (steps 9 to 11 need one).
    const uint8_t kind = kStepKinds[c];
    if (pendingPosition != kNone || kind != kTableOnly) {
      // 6: English letters and punctuation. Steps 1 to 5 take none of these bytes but 35, so the step is tried
      // first.
      if (kind == kEnglish) {
        if (c == 96) {
          fc.InputText[i] = 34;
          c = 34;
        }
        out.Check(kCheck);
        if (kNeutralBytes.contains(c) && lookBack.FollowsDevanagari(i)) {
          out.Push(c);
        } else if (out.EndsWith(")))")) {
          out.Set(out.size() - 3, c);
          out.Push(')');
        } else {
          out.PushText("(((");
          out.Push(c);
          out.PushText(")))");
        }
        i += 1;
        continue;
      }
      if (c < 32) {  // 1
        out.Check(kCheck);
        out.Push(c);
        i += 1;
        continue;
      }
      if (c == 137) {  // 2
        out.Push(239);
        i += 1;
        continue;
      }
      if (c == 157) {  // 3: suchi 157 is the conjunct ष्ठ (sl30 240); writing the half form ष् (238) lost its ठ
        out.Push(240);
        i += 1;
        continue;
      }
      if (c == 211) {  // 3: suchi 211 is the conjunct स्त, which sl30 has no glyph for: it writes स् and त
        out.Check(kCheck);
        out.Push(241);
        out.Push(86);
        i += 1;
        continue;
      }
      if (c == 244) {  // 4: the hook mark of suchi has no sl30 byte
        i += 1;
        continue;
      }
      if (c == 35) {  // 5
        out.Check(kCheck);
        out.Push(149);
        i += 1;
        continue;
      }
      if (c == 190 || c == 238) {  // 7, 8: the e and ai signs with their anusvara and reph forms
        out.Check(kCheck);
        const uint8_t base = c == 190 ? 123 : 161;
        if (IsAnusvara(c1)) {
          out.Push(c == 190 ? 124 : 162);
          i += 2;
        } else if (c1 == 123) {
          out.Push(c == 190 ? 125 : 163);
          i += 2;
        } else if (c1 == 124) {
          out.Push(c == 190 ? 126 : 164);
          i += 2;
        } else {
          out.Push(base);
          i += 1;
        }
        continue;
      }
      if (pendingPosition != kNone && joinReady) {  // 9
        if (IsAnusvara(c)) {
          out.Check(kCheck);
          out.Set(pendingPosition, 113);
          pendingPosition = kNone;
          joinReady = false;
          i += 1;
          continue;
        }
        pendingPosition = kNone;
        joinReady = false;
      }
      if (c == 249 || c == 252) pendingPosition = out.size();  // 10
      if (pendingPosition != kNone && kJoinTriggers.contains(c)) joinReady = true;  // 11

      if (c2 == 125 && c1 == 226 && (c == 162 || c == 168 || c == 175 || c == 186)) {  // 12: rakar forms
        out.Check(kCheck);
        out.Push(c == 162 ? 188 : c == 168 ? 195 : c == 175 ? 224 : 242);
        joinReady = true;
        i += 3;
        continue;
      }
      if (c == 159) {  // 13: jnya
        out.Check(kCheck);
        if (IsStem(c1)) {
          out.Push(107);
          joinReady = true;
          i += 2;
        } else {
          out.Push(107);
          out.Push(178);
          i += 1;
        }
        continue;
      }
      if (c == 128 || c == 228) {  // 14, 15: written as two bytes
        out.Check(kCheck);
        out.Push(c == 128 ? 196 : 81);
        out.Push(c == 128 ? 79 : 158);
        i += 1;
        continue;
      }
      if (c == 175 && c1 == 251 && c2 == 125) {  // 16
        out.Check(kCheck);
        out.Push(224);
        i += 3;
        continue;
      }
      if ((c == 195 || c == 227) && (IsAnusvara(c1) || c1 == 123 || c1 == 124)) {  // 17: ii with its signs
        out.Check(kCheck);
        out.Push(IsAnusvara(c1) ? 116 : c1 == 123 ? 117 : 118);
        i += 2;
        continue;
      }
    }

    // 18. The table step: the row of the byte, or with the stem after a lead byte the full letter the half form
    // makes; a byte that no row holds comes out unchanged (the stem 226 as sl30's 109).
    const int k = rowIndex[c] <= lastRow ? rowIndex[c] : -1;  // fc.FindSourceRow(c, 0, fc.SourceRows)
    if (k >= 0 && IsStem(c1) && fc.IsLeadByte(c) == 1) {
      out.Check(kCheck);
      const std::string_view full = fc.TargetRow(k);
      out.Push(full.empty() ? 0 : static_cast<uint8_t>(full[0]));
      joinReady = true;
      i += 2;
    } else if (k >= 0) {
      out.Check(kCheck);
      out.Push(static_cast<uint8_t>(k & 0xFF));
      i += 1;
    } else {
      out.Push(c == 226 ? 109 : c);
      i += 1;
    }
  }
  out.Sync();
  if (out.size() > FontConverter::kOutputLimit) Fail("Error@Sul_2_S", FontConverter::MsgOutOfBound);
  ComposeSl30Conjuncts(fc);
}

}  // namespace glyphrecoder
