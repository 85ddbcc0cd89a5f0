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

// 150 when the application does not answer (or the conversation layer cannot start), 1 when the converted
// publication was saved as OutPut, 0 when the application died or stopped answering in the middle, or the
// converted publication could not be written (the reason is reported; nothing is left under OutPut's name).
// InPut is not read; SourceFont is kept and not used (each run converts from its own font's code). A font
// database whose data source is not registered yet (a fresh state folder) is read from the install folder.
__attribute__((visibility("default"))) int32_t Pm2Pm(const char* InPut, const char* OutPut, int32_t SourceFont,
                                                     int32_t TargetFont);

// Pm2Pm that asks Stopped(Context) between its requests (a few times a second at most); once it answers non-zero
// the conversion stops within a request and returns 2, leaving the application without saving: OutPut keeps what
// it had before.
__attribute__((visibility("default"))) int32_t Pm2PmStoppable(const char* InPut, const char* OutPut,
                                                              int32_t SourceFont, int32_t TargetFont,
                                                              int32_t (*Stopped)(void* Context), void* Context);

// Returns 100, whatever it is given.
__attribute__((visibility("default"))) int32_t GetNo(int32_t PNo);

#ifdef __cplusplus
}
#endif
