// What the format converter's tests share: an offscreen application, a registry and a working folder of the
// test's own, and a module whose conversion front runs on the given engine (the stand-in that marks each call,
// or the real engine of the application folder).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "convfront.h"
#include "documenttranscoder.h"
#include "registry.h"

namespace transcoder_test {

namespace fs = std::filesystem;
// Fixed when the tests are compiled, through KARVELO_APP_DIR; the real tables and
// libtransliterate.so are taken from here.
inline const fs::path kApp = KARVELO_APP_DIR;

// Builds one application on the first call and hands the same one to later calls. argc and argv
// are static because QApplication keeps referring to them for as long as it lives, and it is never
// deleted here.
inline QApplication& app() {
  static int argc = 1;
  static char name[] = "transcoder_test";
  static char* argv[] = {name, nullptr};
  static QApplication* a = [] {
    // Has to come before the constructor, which picks the platform plugin; the 1 overrides a value
    // already in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *a;
}

// A file that cannot be opened gives an empty string, the same as an empty file, so a test that
// cares must check existence separately.
inline std::string readFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << bytes;
}

struct RecordingReporter : karvelo::ErrorReporter {
  std::vector<std::pair<std::string, int32_t>> errors;
  void ReportError(const std::string& tag, int32_t number) override { errors.emplace_back(tag, number); }
};

class TranscoderTest : public ::testing::Test {
 protected:
  // engine: the engine library the conversion front loads.
  void setUpWith(const fs::path& engine, bool realData) {
    app();
    // The process id and the test name keep test processes that run side by side out of each
    // other's folders.
    dir = fs::temp_directory_path() / ("transcoder_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "app");
    // Works only once the folder exists, so it follows create_directories; paths built from dir
    // afterwards contain no symbolic links.
    dir = fs::canonical(dir);
    start = fs::current_path();
    setenv("KARVELO_REGISTRY", (dir / "registry.ini").c_str(), 1);
    reg = std::make_unique<karvelo::clsRegistry>(dir / "registry.ini");
    // The front's own install folder: the tables (real or none) and a data folder it may write.
    if (realData) {
      // A link rather than a copy: remove_all in TearDown deletes the link and leaves the real
      // tables alone.
      fs::create_directory_symlink(kApp / "ConvDll", dir / "app" / "ConvDll");
    } else {
      fs::create_directories(dir / "app" / "ConvDll");
    }
    fs::create_directories(dir / "app" / "Data" / "Hindi");
    karvelo::ConvFrontOptions o;
    o.appPath = dir / "app";
    o.engineLibrary = engine;
    o.translitLibrary = kApp / "libtransliterate.so";
    o.registryFile = dir / "registry.ini";
    o.dataFolder = dir / "app" / "Data";
    frontModule = std::make_shared<karvelo::ConvFrontModule>(o);
    // The registry names the real application folder, while the front's own appPath above is the
    // test's folder.
    setting("Software\\Karvelo", "AppPath", kApp.string());
    module = std::make_shared<karvelo::TranscoderModule>();
    module->setFront(std::make_shared<karvelo::ClsNewModara>(frontModule));
    reporter = std::make_shared<RecordingReporter>();
    module->setErrorReporter(reporter);
    module->messageBox = [this](const std::string& id) { messages.push_back(id); };
    module->pump = [this] {
      ++pumps;
      // Looked up at each pump, so a test can set onPump after setUpWith.
      if (onPump) onPump();
    };
    conv = std::make_unique<karvelo::CFormatConv>(module);
    conv->NotifyCurValue = [this](int64_t v) { notified.push_back(v); };
  }
  // Also runs after a skipped SetUp, when setUpWith never ran and both paths are still empty;
  // current_path would throw on an empty path.
  void TearDown() override {
    conv.reset();
    module.reset();
    // Leaves the working folder before it is deleted, in case a test made it current.
    if (!start.empty()) fs::current_path(start);
    if (!dir.empty()) fs::remove_all(dir);
  }
  void setting(const std::string& subkey, const std::string& name, const std::string& value) {
    reg->WriteValue(karvelo::kHkeyLocalMachine, subkey, name, value);
  }
  // Fills the two descriptors for a document conversion.
  void sides(const std::string& inConnect, const fs::path& in, int32_t inCode, const std::string& outConnect,
             const fs::path& out, int32_t outCode) {
    // All six values are replaced, so one test can call this again for a second conversion with
    // the same conv.
    conv->FileIp().setConnectStr(inConnect);
    conv->FileIp().setFileName(in.string());
    conv->FileIp().setCode(inCode);
    conv->FileOp().setConnectStr(outConnect);
    conv->FileOp().setFileName(out.string());
    conv->FileOp().setCode(outCode);
  }

  fs::path dir, start;
  std::unique_ptr<karvelo::clsRegistry> reg;
  std::shared_ptr<karvelo::ConvFrontModule> frontModule;
  std::shared_ptr<karvelo::TranscoderModule> module;
  std::shared_ptr<RecordingReporter> reporter;
  std::unique_ptr<karvelo::CFormatConv> conv;
  std::vector<std::string> messages;
  std::vector<int64_t> notified;
  int pumps = 0;
  std::function<void()> onPump;
};

}  // namespace transcoder_test
