// RtfPlain: the RTF plain-text reader.
//
// ReadRtfFile reads an RTF file and hands the text of its body, without formatting and without the text of
// the destinations it skips (font and colour tables, style sheet, document information, headers, footers,
// footnotes, pictures ...), to the caller's procedure in chunks of at most 51 characters. The reader knows
// nothing of fonts or encodings: the bytes of the text arrive as they stand in the file, each byte widened to
// one 16-bit character through Windows-1252.
//
// A chunk is a counted wide string: `chunk` points at its first character, a 32-bit count of its bytes (two
// per character) stands in the four bytes just before it, and a 0 character follows its last one. A zero
// byte of the document (from \'00 or binary data) is a character of the chunk like any other; read the count
// (RtfChunkLength), not up to the first 0. The string belongs to the reader and lives for the call only.
#pragma once

#include <stdint.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*RtfTextSink)(const uint16_t* chunk);

// 0 when the whole file was parsed and every chunk delivered (the last delivery, possibly empty, always
// comes); 1 when the file cannot be opened or the parse fails (then the text after the last delivered chunk
// is not delivered). Groups nested more than 10,000 deep fail the parse where the group past that depth
// opens, so whatever the nesting a read holds little memory. Every call starts from a clean state: nothing of
// an earlier file, failed or not, reaches the next. The sink runs on the caller's thread before ReadRtfFile
// returns.
__attribute__((visibility("default"))) int32_t ReadRtfFile(RtfTextSink sink, const char* path);

// ReadRtfRuns reads the same body text for a caller that must tell one script from another: as runs of one face
// and one weight, with the characters the file gives as \uN escapes (their \ucN fallbacks skipped) and the
// bytes widened through Windows-1252 as above. A paragraph (\par), a line break (\line) and the end of a table
// row (\row) arrive as a line feed, a tab (\tab) and the end of a table cell (\cell) as a tab. A run is
// delivered when the face or the weight changes, and a long one at a blank or line feed after its 31st
// character (at the latest after 4,096), so that the caller sees the reading move on.
typedef struct RtfRun {
  const uint16_t* text;  // UTF-16 code units; the string belongs to the reader and lives for the call only
  uint32_t length;       // in code units
  const char* font;      // the face as the font table names it, its bytes as they stand there; "" for none
  int32_t bold;          // 1 when the run is bold
} RtfRun;

typedef void (*RtfRunSink)(const RtfRun* run, void* context);

// 0 when the whole file was parsed and every run delivered; 1 as for ReadRtfFile. `context` is handed to the
// sink as it was given.
__attribute__((visibility("default"))) int32_t ReadRtfRuns(RtfRunSink sink, void* context, const char* path);

// The number of characters of a chunk, from its count.
static inline uint32_t RtfChunkLength(const uint16_t* chunk) {
  uint32_t bytes;
  memcpy(&bytes, (const char*)chunk - 4, 4);
  return bytes / 2;
}

#ifdef __cplusplus
}
#endif
