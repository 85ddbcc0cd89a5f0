// The parser behind ReadRtfFile, over an open stream (the library opens the path; the fuzz target hands it a
// stream over memory).
#pragma once

#include <cstdint>
#include <cstdio>

#include "rtfplain.h"

namespace karvelo::rtf {

// The deepest nesting of groups a document may have. Real documents nest a few dozen groups deep; a document
// that opens more groups than this fails the read.
inline constexpr int32_t kMaxGroupDepth = 10000;

// Parses the stream and delivers its text to `sink` (which may be null: the text is then dropped).
// 0 on success, 1 when the parse fails.
int32_t readRtfStream(std::FILE* stream, RtfTextSink sink);

// Parses the stream and delivers its text as runs of one face and weight (see ReadRtfRuns). 0 or 1 as above.
int32_t readRtfRuns(std::FILE* stream, RtfRunSink sink, void* context);

}  // namespace karvelo::rtf
