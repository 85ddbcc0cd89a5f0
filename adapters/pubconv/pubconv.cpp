/*
 * Gives both exported conversion calls one path: each goes through convert, which sets up the
 * channel and the options, runs the conversion and hands back its code. A standard exception on
 * the way is reported and becomes kNoApplication instead of crossing the C interface.
 */
#include "pubconv.h"

#include <filesystem>

#include "loader.h"
#include "pmaker.h"
#include "registry.h"

namespace {

namespace fs = std::filesystem;

// The install folder: this library's own (the engine lies beside it), or the one the settings name.
fs::path ourFolder() { return karvelo::libraryFolder(reinterpret_cast<const void*>(&Pm2Pm)); }

// A non-empty AppPath wins; an empty value or a failed registry read falls back to this library's
// own folder.
fs::path installFolder() {
  try {
    const std::string app = karvelo::clsRegistry().ReadValue(karvelo::kHkeyLocalMachine, "Software\\Karvelo", "AppPath");
    if (!app.empty()) return app;
  } catch (const std::exception&) {
  }
  return ourFolder();
}

int32_t convert(const char* in, const char* out, int32_t source, int32_t target, int32_t (*stopped)(void*),
                void* context) {
  try {
    auto channel = karvelo::pubconv::ddeChannel();
    karvelo::pubconv::Options options;
    // The engine is looked for beside this library even when AppPath names another install folder.
    options.engineLibrary = (ourFolder() / "libGlyphRecoder.so").string();
    options.installFolder = installFolder();
    // Without a callback stopRequested stays unset, so a null pointer is never wrapped and called.
    if (stopped) options.stopRequested = [stopped, context] { return stopped(context) != 0; };
    karvelo::pubconv::PMaker maker(*channel, options);
    return maker.Pm2Pm(in ? in : "", out ? out : "", source, target);
  } catch (const std::exception& e) {
    karvelo::reportConsole(std::string("Pm2Pm: ") + e.what());
    return karvelo::pubconv::kNoApplication;
  }
}

}  // namespace

extern "C" int32_t Pm2Pm(const char* InPut, const char* OutPut, int32_t SourceFont, int32_t TargetFont) {
  return convert(InPut, OutPut, SourceFont, TargetFont, nullptr, nullptr);
}

extern "C" int32_t Pm2PmStoppable(const char* InPut, const char* OutPut, int32_t SourceFont, int32_t TargetFont,
                                  int32_t (*Stopped)(void* Context), void* Context) {
  return convert(InPut, OutPut, SourceFont, TargetFont, Stopped, Context);
}

extern "C" int32_t GetNo(int32_t) { return 100; }
