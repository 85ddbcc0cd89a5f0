// What PathHand's tests share: the toolkit's test application and registry, a state folder of the test's own,
// and a message box double that records the identifiers asked and answers from a script.
#pragma once

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "pathhand.h"
#include "ui_env.h"

namespace karvelo::pathhand::test {

class Messages {
 public:
  Messages() {
    neighbours().ask = [this](const std::string& id, int32_t style) {
      asked.push_back(id);
      styles.push_back(style);
      if (answers.empty()) return std::string("Ok");
      std::string a = answers.front();
      answers.pop_front();
      return a;
    };
  }
  ~Messages() { neighbours().ask = nullptr; }
  std::vector<std::string> asked;
  std::vector<int32_t> styles;
  std::deque<std::string> answers;
};

// The registry, state folder and working folder of one test.
class Scope {
 public:
  explicit Scope(const std::filesystem::path& appPath = KARVELO_APP_DIR) : registry(appPath, "EN") {
    state = registry.folder() / "state";
    work = registry.folder() / "work";
    std::filesystem::create_directories(work);
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    setenv("HOME", work.c_str(), 1);
    moduleState().appPath = appPath;
  }
  std::string get(const std::string& key, const std::string& name) const {
    return clsRegistry().ReadValue(kHkeyLocalMachine, key, name);
  }
  void set(const std::string& key, const std::string& name, const std::string& value) {
    registry.set(key, name, value);
  }
  ui::test::RegistryScope registry;
  std::filesystem::path state, work;
};

}  // namespace karvelo::pathhand::test
