// What the folder program's form tests share: an offscreen host with a scripted runner over a registry of the
// test's own, and the program-wide results made on it.
#pragma once

#include <filesystem>
#include <memory>

#include "batch.h"
#include "runner.h"
#include "ui_env.h"

namespace karvelo::batch::test {

class Program {
 public:
  explicit Program(const std::filesystem::path& appPath = KARVELO_APP_DIR)
      : registry_(appPath),
        host_(argc_, argv_, {.errors = std::make_shared<LogErrorReporter>("BatchConverter"), .runner = &runner,
                             .offscreen = true, .installFolder = registry_.folder()}),
        globals(host_) {}

  ui::ScriptedRunner runner;  // made before the host, which installs it

 private:
  ui::test::RegistryScope registry_;
  int argc_ = 1;
  char name_[11] = "batch_test";
  char* argv_[2] = {name_, nullptr};
  ui::Host host_;

 public:
  Globals globals;
};

}  // namespace karvelo::batch::test
