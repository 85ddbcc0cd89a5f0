// A stand-in for the GlyphRecoder engine, for tests only. It marks what it did instead of converting:
// the text T from code S to code D comes back as "{S>D:T}". A text holding "FAIL" is refused the way the engine
// refuses one: a failure report, "" in the target and -1. Every call is recorded with the current directory.
#include <unistd.h>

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
  std::string cwd;
};

std::vector<Call>& calls() {
  static std::vector<Call> c;
  return c;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t GlyphRecoder(unsigned char* SourceText, unsigned char* TargetText,
                                                            int32_t SourceCode, int32_t TargetCode) {
  std::string text = SourceText ? reinterpret_cast<const char*>(SourceText) : "";
  char cwd[4096] = {};
  if (!getcwd(cwd, sizeof cwd)) cwd[0] = 0;
  calls().push_back({text, SourceCode, TargetCode, cwd});
  if (text.find("FAIL") != std::string::npos) {
    KarveloReportFailure("Error@Fake", "The fake engine refuses this text.");
    TargetText[0] = 0;
    return -1;
  }
  std::string out = "{" + std::to_string(SourceCode) + ">" + std::to_string(TargetCode) + ":" + text + "}";
  std::memcpy(TargetText, out.c_str(), out.size() + 1);
  return static_cast<int32_t>(out.size());
}

__attribute__((visibility("default"))) int FakeEngineCallCount() { return static_cast<int>(calls().size()); }

__attribute__((visibility("default"))) const char* FakeEngineCallText(int i) { return calls().at(i).text.c_str(); }

__attribute__((visibility("default"))) const char* FakeEngineCallCwd(int i) { return calls().at(i).cwd.c_str(); }

__attribute__((visibility("default"))) void FakeEngineReset() { calls().clear(); }

}  // extern "C"
