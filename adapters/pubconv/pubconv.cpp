#include "pubconv.h"

#include <filesystem>

#include "loader.h"
#include "pmaker.h"

namespace {

// The engine library lies beside this library.
std::string engineBesideUs() {
  return (karvelo::libraryFolder(reinterpret_cast<const void*>(&Pm2Pm)) / "libGlyphRecoder.so").string();
}

}  // namespace

extern "C" int32_t Pm2Pm(const char* InPut, const char* OutPut, int32_t SourceFont, int32_t TargetFont) {
  try {
    auto channel = karvelo::pubconv::ddeChannel();
    karvelo::pubconv::PMaker maker(*channel, {.engineLibrary = engineBesideUs()});
    return maker.Pm2Pm(InPut ? InPut : "", OutPut ? OutPut : "", SourceFont, TargetFont);
  } catch (const std::exception& e) {
    karvelo::reportConsole(std::string("Pm2Pm: ") + e.what());
    return karvelo::pubconv::kNoApplication;
  }
}

extern "C" int32_t GetNo(int32_t) { return 100; }
