// What the engines of the smaller sl30-group fonts share: their overflow titles, the row search that most of their
// font-to-hub engines start from and the forms in which they write a found row, and the look-back test of the
// trail marks.
#pragma once

#include <cstdint>
#include <string_view>

#include "byte_set.h"
#include "engine_frame.h"
#include "font_converter.h"

namespace glyphrecoder::sl30rules {

// The titles of the overflow checks, as the engines have them (titles that name another engine's tag included).
constexpr std::string_view kS3S4 = "Error@S3_2_S4";
constexpr std::string_view kS4S3 = "Error@S4_2_S3";
constexpr std::string_view kSSul = "Error@S_2_Sul";
constexpr std::string_view kSSuc = "Error@S_2_Suc";
constexpr std::string_view kSISf = "Error@S_2_ISf";
constexpr std::string_view kSIsf = "Error@S_2_Isf";
constexpr std::string_view kISfS = "Error@ISf_2_S";
constexpr std::string_view kIsfNC = "Error@Isf_N_C";
constexpr std::string_view kSulS = "Error@Sul_2_S";
constexpr std::string_view kSucS = "Error@Suc_2_S";
constexpr std::string_view kAkrSuc = "Error@Akr_2_Suc";

// The first SourceTokens row (from row 0 up to the pair's row counter) that starts with b, or -1.
inline int FindRow(const FontConverter& fc, uint8_t b) { return fc.FindSourceRow(b, 0, fc.SourceRows); }

// The first TargetTokens row from 256 on whose first byte is b, or -1: the font-to-hub second file that the
// sl30-to-font pairs of the isfoc style load beside their own rows names the rakar glyphs there.
inline int FindTargetRowFrom256(const FontConverter& fc, uint8_t b) {
  for (int r = 256; r <= fc.TargetRows && r < kTableRows; ++r) {
    const std::string_view row = fc.TargetRow(r);
    if (!row.empty() && static_cast<uint8_t>(row[0]) == b) return r;
  }
  return -1;
}

// The row index as one hub byte (its low eight bits; row 0 appends nothing).
inline void AppendIndex(FontConverter& fc, int r) { fc.OutputBuffer.push_back(static_cast<uint8_t>(r & 255)); }
inline void AppendTarget(FontConverter& fc, int r) { fc.OutputBuffer.append(fc.TargetRow(r)); }
// Rows up to 255 as their index, later rows as their TargetTokens text.
inline void AppendSplit(FontConverter& fc, int r) {
  if (r <= 255) {
    AppendIndex(fc, r);
  } else {
    AppendTarget(fc, r);
  }
}

// The byte k places before position i, when the text has one there; 0 (which no set holds) before its start.
inline uint8_t Before(const FontConverter& fc, size_t i, size_t k) { return i >= k ? fc.InputAt(i - k) : 0; }

// The look-back test of a trail mark ($ or >): one of the two bytes before it is in the set.
inline bool EitherBefore(const FontConverter& fc, size_t i, const ByteSet& set) {
  return set.contains(Before(fc, i, 1)) || set.contains(Before(fc, i, 2));
}

// The row indexes that carry no letter of their own (the nukta and the pre-base marks): a held sign waits over them.
inline bool CompletesLetter(int r) { return r != 148 && r != 183 && r != 226; }

// The walk of an sl30-to-font engine: an EngMark run is copied as it stands, the bytes 1 to 32 pass behind the
// check `passCheck`; `step` sees every other byte.
template <class Step>
void WalkHubText(FontConverter& fc, std::string_view passCheck, Step step) {
  WalkInput(fc, [&fc, passCheck, &step](size_t i) -> size_t {
    const size_t run = fc.CopyEngMarkRun(i);
    if (run != i) return run - i;
    const uint8_t b = fc.InputAt(i);
    if (b > 32) return step(i, b);
    AppendChecked(fc, passCheck, {b});
    return 1;
  });
}

}  // namespace glyphrecoder::sl30rules
