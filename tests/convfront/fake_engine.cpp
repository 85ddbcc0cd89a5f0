// A stand-in for the GlyphRecoder engine, for tests only. It marks what it did instead of converting:
// the text T from code S to code D comes back as "{S>D:T}". A text holding "FAIL" is refused the way the engine
// refuses one: a failure report, "" in the target and -1. Every call is recorded with the folder it would read its
// tables from: the one named to GlyphRecoderInFolder, else the current directory.
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "failure.h"

namespace {

struct Call {
  std::string text;
  int32_t source;
  int32_t target;
  std::string folder;
};

std::vector<Call>& calls() {
  static std::vector<Call> c;
  return c;
}

}  // namespace

extern "C" {

namespace {

int32_t fakeConvert(unsigned char* SourceText, unsigned char* TargetText, size_t TargetSize, int32_t SourceCode,
                    int32_t TargetCode, const char* folder) {
  std::string text = SourceText ? reinterpret_cast<const char*>(SourceText) : "";
  char where[4096] = {};
  if (folder && *folder) {
    if (!realpath(folder, where)) std::strncpy(where, folder, sizeof where - 1);
  } else if (!getcwd(where, sizeof where)) {
    where[0] = 0;
  }
  calls().push_back({text, SourceCode, TargetCode, where});
  if (text.find("FAIL") != std::string::npos) {
    KarveloReportFailure("Error@Fake", "The fake engine refuses this text.");
    TargetText[0] = 0;
    return -1;
  }
  std::string out = "{" + std::to_string(SourceCode) + ">" + std::to_string(TargetCode) + ":" + text + "}";
  if (out.size() >= TargetSize) {
    KarveloReportFailure("Error@Fake", "The target buffer is too small.");
    return -1;
  }
  std::memcpy(TargetText, out.c_str(), out.size() + 1);
  return static_cast<int32_t>(out.size());
}

}  // namespace

__attribute__((visibility("default"))) int32_t GlyphRecoder(unsigned char* SourceText, unsigned char* TargetText,
                                                            int32_t SourceCode, int32_t TargetCode) {
  return fakeConvert(SourceText, TargetText, SIZE_MAX, SourceCode, TargetCode, nullptr);
}

// The sized entry that is told the table folder.
__attribute__((visibility("default"))) int32_t GlyphRecoderInFolder(unsigned char* SourceText, int32_t,
                                                                    unsigned char* TargetText, int32_t TargetSize,
                                                                    int32_t SourceCode, int32_t TargetCode,
                                                                    const char* folder) {
  return fakeConvert(SourceText, TargetText, TargetSize > 0 ? size_t(TargetSize) : 0, SourceCode, TargetCode,
                     folder);
}

__attribute__((visibility("default"))) int FakeEngineCallCount() { return static_cast<int>(calls().size()); }

__attribute__((visibility("default"))) const char* FakeEngineCallText(int i) { return calls().at(i).text.c_str(); }

__attribute__((visibility("default"))) const char* FakeEngineCallFolder(int i) {
  return calls().at(i).folder.c_str();
}

__attribute__((visibility("default"))) void FakeEngineReset() { calls().clear(); }

}  // extern "C"
