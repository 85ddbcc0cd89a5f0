/*
 * Opens the file for the stream readers and closes it after them; a null path or a failed open
 * returns 1 without calling the sink.
 */
#include <cstdio>

#include "rtf_reader.h"
#include "rtfplain.h"

extern "C" int32_t ReadRtfFile(RtfTextSink sink, const char* path) {
  if (!path) return 1;
  std::FILE* stream = std::fopen(path, "rb");
  if (!stream) return 1;
  int32_t result = karvelo::rtf::readRtfStream(stream, sink);
  // Always reached, since the reader turns exceptions into 1.
  std::fclose(stream);
  return result;
}

extern "C" int32_t ReadRtfRuns(RtfRunSink sink, void* context, const char* path) {
  if (!path) return 1;
  std::FILE* stream = std::fopen(path, "rb");
  if (!stream) return 1;
  int32_t result = karvelo::rtf::readRtfRuns(stream, sink, context);
  std::fclose(stream);
  return result;
}
