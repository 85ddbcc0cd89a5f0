// The registry store: values by root, subkey and name, shared between instances and processes.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "registry.h"

namespace {

namespace fs = std::filesystem;
using karvelo::clsRegistry;
using karvelo::kHkeyLocalMachine;

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("registry_test_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path store() const { return dir_ / "sub" / "registry.ini"; }
  fs::path dir_;
};

TEST_F(RegistryTest, MissingStoreKeyOrValueReadsEmpty) {
  clsRegistry reg(store());
  EXPECT_EQ(reg.ReadValue(kHkeyLocalMachine, "Software\\Karvelo", "AppPath"), "");
  reg.WriteValue(kHkeyLocalMachine, "Software\\Karvelo", "AppPath", "/opt/karvelo");
  EXPECT_EQ(reg.ReadValue(kHkeyLocalMachine, "Software\\Karvelo", "ScriptName"), "");
  EXPECT_EQ(reg.ReadValue(kHkeyLocalMachine, "Software\\Karvelo\\Input", "AppPath"), "");
  EXPECT_EQ(reg.ReadValue(karvelo::kHkeyCurrentUser, "Software\\Karvelo", "AppPath"), "");
}

TEST_F(RegistryTest, NamesMatchWithoutCaseAndSubkeysWithoutStraySeparators) {
  clsRegistry reg(store());
  reg.WriteValue(kHkeyLocalMachine, "Software\\Karvelo\\Settings\\Language\\DV", "FontName", "Shivaji01");
  EXPECT_EQ(reg.ReadValue(kHkeyLocalMachine, "SOFTWARE\\karvelo\\settings\\language\\dv", "fontname"), "Shivaji01");
  EXPECT_EQ(reg.ReadValue(kHkeyLocalMachine, "\\Software\\Karvelo\\\\Settings\\Language\\DV\\", "FONTNAME"),
            "Shivaji01");
  // A later write under another spelling replaces the one value.
  reg.WriteValue(kHkeyLocalMachine, "software\\KARVELO\\Settings\\Language\\dv", "FONTNAME", "DVB-TTSurekh");
  EXPECT_EQ(reg.ReadValue(kHkeyLocalMachine, "Software\\Karvelo\\Settings\\Language\\DV", "FontName"),
            "DVB-TTSurekh");
}

TEST_F(RegistryTest, ValuesRoundTripByteForByte) {
  clsRegistry reg(store());
  const std::string awkward[] = {"", " lead and trail ", "a=b=c", "100%25 %", "two\nlines\r\n", "[not a key]",
                                 std::string("\x93\xA4\xE9\x81", 4)};
  int i = 0;
  for (const auto& value : awkward) {
    std::string name = "v" + std::to_string(i) + (i % 2 ? "=x" : "[y");
    ++i;
    reg.WriteValue(kHkeyLocalMachine, "Software\\Karvelo\\Odd", name, value);
    EXPECT_EQ(reg.ReadValue(kHkeyLocalMachine, "Software\\Karvelo\\Odd", name), value) << name;
  }
  reg.WriteValue(kHkeyLocalMachine, "Software\\Karvelo\\Odd", "[section-like", "v");
  EXPECT_EQ(reg.ReadValue(kHkeyLocalMachine, "Software\\Karvelo\\Odd", "[section-like"), "v");
  EXPECT_EQ(reg.ReadValue(kHkeyLocalMachine, "Software\\Karvelo\\Odd", "v0=x"), "");
}

TEST_F(RegistryTest, EveryReadSeesTheLatestWriteOfAnyInstance) {
  clsRegistry writer(store()), reader(store());
  EXPECT_EQ(reader.ReadValue(kHkeyLocalMachine, "Software\\Karvelo", "ConvMode"), "");
  writer.WriteValue(kHkeyLocalMachine, "Software\\Karvelo", "ConvMode", "Fast");
  EXPECT_EQ(reader.ReadValue(kHkeyLocalMachine, "Software\\Karvelo", "ConvMode"), "Fast");
  writer.WriteValue(kHkeyLocalMachine, "Software\\Karvelo", "ConvMode", "InterActive");
  EXPECT_EQ(reader.ReadValue(kHkeyLocalMachine, "Software\\Karvelo", "ConvMode"), "InterActive");
}

TEST_F(RegistryTest, TheStoreIsNamedByTheEnvironment) {
  ::setenv("KARVELO_REGISTRY", store().c_str(), 1);
  EXPECT_EQ(clsRegistry::defaultPath(), store());
  clsRegistry().WriteValue(kHkeyLocalMachine, "Software\\Karvelo", "CurrentForm", "2");
  EXPECT_EQ(clsRegistry(store()).ReadValue(kHkeyLocalMachine, "Software\\Karvelo", "CurrentForm"), "2");
  ::unsetenv("KARVELO_REGISTRY");
  ::setenv("XDG_STATE_HOME", dir_.c_str(), 1);
  EXPECT_EQ(clsRegistry::defaultPath(), dir_ / "karvelo" / "registry.ini");
  ::unsetenv("XDG_STATE_HOME");
}

TEST_F(RegistryTest, AWriteThatCannotBeStoredThrows) {
  fs::create_directories(dir_ / "file");
  clsRegistry reg(dir_ / "file");  // a folder where the store should be
  EXPECT_THROW(reg.WriteValue(kHkeyLocalMachine, "Software\\Karvelo", "A", "1"), karvelo::RegistryError);
}

// The wizard and the folder program write at the same time: no value may be lost.
TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kWrites = 150;
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    children[p] = ::fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      clsRegistry reg(store());
      for (int i = 0; i < kWrites; ++i) {
        reg.WriteValue(kHkeyLocalMachine, "Software\\Karvelo\\Race", "p" + std::to_string(p) + "_" + std::to_string(i),
                       std::to_string(i * 7 + p));
      }
      std::_Exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  clsRegistry reg(store());
  for (int p = 0; p < 2; ++p) {
    for (int i = 0; i < kWrites; ++i) {
      ASSERT_EQ(reg.ReadValue(kHkeyLocalMachine, "Software\\Karvelo\\Race", "p" + std::to_string(p) + "_" + std::to_string(i)),
                std::to_string(i * 7 + p))
          << p << " " << i;
    }
  }
  // No temporary file is left beside the store.
  for (const auto& e : fs::directory_iterator(store().parent_path())) {
    std::string name = e.path().filename().string();
    EXPECT_TRUE(name == "registry.ini" || name == "registry.ini.lock") << name;
  }
}

}  // namespace
