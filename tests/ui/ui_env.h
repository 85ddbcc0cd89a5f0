// What the toolkit's tests share: one QApplication (offscreen), and a registry of the test's own whose AppPath
// is the staged application folder (or a folder the test builds) and whose font settings are the installed
// ones.
#pragma once

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "registry.h"
#include "scriptbutton.h"

namespace karvelo::ui::test {

inline QApplication& app() {
  static int argc = 1;
  static char name[] = "ui_test";
  static char* argv[] = {name, nullptr};
  static QApplication* a = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *a;
}

// A fresh registry file in a fresh temporary folder; AppPath names `appPath`. At its end the process is back in
// the folder it was in: the file dialog's OK makes the chosen folder the current one, and a chosen folder inside
// this one is about to be removed.
class RegistryScope {
 public:
  explicit RegistryScope(const std::filesystem::path& appPath = KARVELO_APP_DIR, const std::string& script = "EN")
      : start_(std::filesystem::current_path()) {
    char tmpl[] = "/tmp/karvelo-ui-XXXXXX";
    folder_ = mkdtemp(tmpl);
    setenv("KARVELO_REGISTRY", (folder_ / "registry.ini").c_str(), 1);
    clsRegistry reg;
    reg.WriteValue(kHkeyLocalMachine, "Software\\Karvelo", "AppPath", appPath.string());
    reg.WriteValue(kHkeyLocalMachine, "Software\\Karvelo", "ScriptName", script);
    seedScriptFonts(reg, std::filesystem::path(KARVELO_APP_DIR) / "language.tsv");
    app();
  }
  ~RegistryScope() {
    std::error_code ec;
    std::filesystem::current_path(start_, ec);
    std::filesystem::remove_all(folder_, ec);
  }
  const std::filesystem::path& folder() const { return folder_; }
  void set(const std::string& subkey, const std::string& name, const std::string& value) {
    clsRegistry().WriteValue(kHkeyLocalMachine, subkey, name, value);
  }

 private:
  std::filesystem::path start_;
  std::filesystem::path folder_;
};

}  // namespace karvelo::ui::test
