// What a test program that runs conversion jobs sets up once: one settings store and state folder for the whole
// program (the converters of a process keep the store they first read), and an offscreen application, as
// karvelo-convert and the forms have one (a road that would show a window must not build one on another thread).
#pragma once

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace karvelo::testsupport {

// A fresh folder /tmp/karvelo-<tag>-XXXXXX holding the program's settings store and state folder; made at the
// first call, the same folder after.
inline const std::filesystem::path& suiteFolder(const std::string& tag) {
  static const std::filesystem::path folder = [&] {
    std::string tmpl = "/tmp/karvelo-" + tag + "-XXXXXX";
    const std::filesystem::path f = mkdtemp(tmpl.data());
    setenv("KARVELO_REGISTRY", (f / "registry.ini").c_str(), 1);
    setenv("XDG_STATE_HOME", (f / "state").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return f;
  }();
  return folder;
}

// The program's application object, made at the first call under the name `name`.
inline QApplication& offscreenApp(const char* name) {
  static int argc = 1;
  static std::string program = name;
  static char* argv[] = {program.data(), nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

}  // namespace karvelo::testsupport
