// PubConv: converts the Devanagari text of a publication that is open in the publication application.
//
// Pm2Pm talks to the application on the service "PageMaker", topic "Test" (our stand-in, karvelo-pubserver,
// started with the input publication): it saves the publication as OutPut first, so that the input file is never
// written, converts every story run by run from the code of the run's own font to TargetFont, saves and closes
// the output and ends the application. The engine's folder must be the current directory.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// 150 when the application does not answer (or the conversation layer cannot start), 1 otherwise. InPut is
// not read; SourceFont is kept and not used (each run converts from its own font's code).
__attribute__((visibility("default"))) int32_t Pm2Pm(const char* InPut, const char* OutPut, int32_t SourceFont,
                                                     int32_t TargetFont);

// Returns 100, whatever it is given.
__attribute__((visibility("default"))) int32_t GetNo(int32_t PNo);

#ifdef __cplusplus
}
#endif
