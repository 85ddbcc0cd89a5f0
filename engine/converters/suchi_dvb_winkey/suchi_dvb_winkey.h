// What the engines of the first suchi-group families share: swadeshpremier, swadeshpremierdevoe, Winkeybank, dvb
// and dvb30, dvbw, winkey and suchi40. Each engine is a file of its own and registers itself by name; this header
// holds their overflow titles, the nukta that the swadeshpremier style writes, and the two post-passes that end
// SuchiToDvb and Suchi30ToSuchi40.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "font_converter.h"

namespace glyphrecoder {

// The titles of the overflow checks, as the engines have them (titles that name another engine's tag included).
constexpr std::string_view kS3S4 = "Error@S3_2_S4";
constexpr std::string_view kS4S3 = "Error@S4_2_S3";
constexpr std::string_view kSSul = "Error@S_2_Sul";
constexpr std::string_view kSISf = "Error@S_2_ISf";
constexpr std::string_view kAkrSuc = "Error@Akr_2_Suc";
constexpr std::string_view kApsSuc = "Error@Aps_2_Suc";
constexpr std::string_view kISfS = "Error@ISf_2_S";
constexpr std::string_view kDvbS = "Error@Dvb_2_S";
constexpr std::string_view kSucDvb = "Error@Suc_2_Dvb";

// The nukta that the suchi-to-font engines of the swadeshpremier style write after its letter. The font-to-suchi
// engines of those fonts read it as the nukta again (before the letter in suchi) instead of looking it up as a
// glyph behind the letter, so that text written by this system reads back as it was.
constexpr uint8_t kWrittenNukta = 246;

// Moves a sign in front of the spacer 250 that follows the glyph 141 or 177 (the end of SuchiToDvb).
void ReorderDvbMarks(FontConverter& fc);
// Moves the signs that sit on or under a letter in front of its spacer (250-254) and drops a doubled spacer (the
// end of SuchiToDvb and SuchiToDvbw).
void SetDvbSpacers(FontConverter& fc);
// Sets the mark 244 after the signs of the letters 152 and 253 (the end of Suchi30ToSuchi40).
void ReorderSuchi40Marks(FontConverter& fc);

// Rewrites OutputBuffer with `rewrite(in, n, out)`, which reads the n bytes at `in`, writes at most n bytes at
// `out` and returns how many it wrote. The bytes are written into storage the thread keeps, then copied back.
template <class Rewrite>
void RewriteOutput(FontConverter& fc, Rewrite rewrite) {
  thread_local std::string t_scratch;
  const std::string_view text = fc.OutputBuffer.view();
  if (t_scratch.size() < text.size()) t_scratch.resize(text.size());
  uint8_t* const out = reinterpret_cast<uint8_t*>(t_scratch.data());
  const size_t n = rewrite(reinterpret_cast<const uint8_t*>(text.data()), text.size(), out);
  fc.OutputBuffer.clear();
  fc.OutputBuffer.append_text(std::string_view(reinterpret_cast<const char*>(out), n));
}

}  // namespace glyphrecoder
