#include "pubconv.h"

#include <dlfcn.h>

#include <filesystem>

#include "pmaker.h"

namespace {

// The engine library lies beside this library.
std::string engineBesideUs() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&Pm2Pm), &info) && info.dli_fname)
    return (std::filesystem::path(info.dli_fname).parent_path() / "libGlyphRecoder.so").string();
  return "libGlyphRecoder.so";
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
