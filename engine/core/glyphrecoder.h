// GlyphRecoder: re-encodes Devanagari text between font encodings named by seven-digit font codes.
//
// Texts are NUL-terminated 8-bit byte strings. The table files are read from the data folder: the current
// directory, unless a call names a folder. A conversion that fails returns -1 and leaves "" in TargetText; the
// failure's title and text can then be asked for with GlyphRecoderLastFailure (per thread).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define GLYPHRECODER_API __attribute__((visibility("default")))
#else
#define GLYPHRECODER_API
#endif

// The size of TargetText that callers of GlyphRecoder provide.
#define GLYPHRECODER_TARGET_SIZE 10000

// Converts SourceText (font code SourceCode) into TargetText (font code TargetCode), which holds 10,000 bytes.
// Returns the length of the converted text, or -1 when the conversion fails or its result does not fit.
// Some ISCII-family sources write the ISCII form of the text back into SourceText, when it fits there.
GLYPHRECODER_API int32_t GlyphRecoder(unsigned char* SourceText, unsigned char* TargetText, int32_t SourceCode,
                                      int32_t TargetCode);

// The same with the sizes of both buffers given (SourceSize: the bytes SourceText can hold, its NUL included).
GLYPHRECODER_API int32_t GlyphRecoderSized(unsigned char* SourceText, int32_t SourceSize,
                                           unsigned char* TargetText, int32_t TargetSize, int32_t SourceCode,
                                           int32_t TargetCode);

// The same, reading the table files from DataFolder (null or "" for the current directory).
GLYPHRECODER_API int32_t GlyphRecoderInFolder(unsigned char* SourceText, int32_t SourceSize,
                                              unsigned char* TargetText, int32_t TargetSize, int32_t SourceCode,
                                              int32_t TargetCode, const char* DataFolder);

// Copies the title and text of the calling thread's last failed conversion into the two buffers (each always
// terminated, cut to fit). Returns 1 when the last conversion failed, 0 when it succeeded or none was made.
GLYPHRECODER_API int32_t GlyphRecoderLastFailure(char* Title, int32_t TitleSize, char* Text, int32_t TextSize);

// Turns the engine's cache of parsed table files on (1) or off (0) for the whole process and returns whether it
// was on. It is on unless GLYPHRECODER_NO_CACHE=1 is in the environment; with it off every call reads and parses
// its tables afresh (benchmarks and tests compare the two). Conversions are the same either way.
GLYPHRECODER_API int32_t GlyphRecoderTableCache(int32_t On);

#ifdef __cplusplus
}
#endif
