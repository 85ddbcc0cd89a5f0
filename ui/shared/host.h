// The set-up every Qt program of the system makes before its first form, in one place:
//   - the application object (a program that already runs one, such as a test, keeps its own);
//   - the native libraries' failure reports (platform/failure) shown as the plain message box they stand for
//     (no owner, an OK button, the report's title and text) through the form runner, on the user-interface
//     thread whichever thread reported; console reports still go to stderr;
//   - the form runner: the one the program hands over (a test's scripted runner), else the screen's;
//   - the program's error reporter, to which its error traps pass a location tag and the error number;
//   - the fonts that the installation carries in the install folder's "fonts" folder;
//   - for tests and tools that run without a screen, the offscreen platform.
// One host at a time; it puts the failure hook and the runner back as they were when it ends.
#pragma once

#include <QApplication>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "failure.h"
#include "runner.h"

namespace karvelo::ui {

struct HostOptions {
  std::shared_ptr<ErrorReporter> errors{};  // the program's error reporter (required)
  FormRunner* runner = nullptr;           // null: the screen's runner; the caller keeps it alive meanwhile
  bool offscreen = false;                 // no screen, unless QT_QPA_PLATFORM names a platform already
  std::filesystem::path installFolder{};  // whose "fonts" folder to add; empty: the install folder (AppPath)
};

class Host {
 public:
  // Throws std::invalid_argument without an error reporter, std::logic_error while another host is set up or
  // when the running application object is not a widget application.
  Host(int& argc, char** argv, HostOptions options);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  QApplication& application() const { return *app_; }
  void ReportError(const std::string& tag, int32_t number) const { errors_->ReportError(tag, number); }
  const std::shared_ptr<ErrorReporter>& errorReporter() const { return errors_; }
  // The font families added from the install folder's "fonts" folder, in the order of the files' names.
  const QStringList& addedFonts() const { return fonts_; }

 private:
  std::unique_ptr<QApplication> ownApp_;
  QApplication* app_ = nullptr;
  std::shared_ptr<ErrorReporter> errors_;
  bool ownRunner_ = false;
  QStringList fonts_;
};

}  // namespace karvelo::ui
