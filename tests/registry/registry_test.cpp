// The registry store: values by root, subkey and name, shared between instances and processes.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "failure.h"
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

  void putStore(const std::string& bytes) const {
    fs::create_directories(store().parent_path());
    std::ofstream(store(), std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The copies of damaged stores kept beside the store, in name order.
  std::vector<fs::path> keptCopies() const {
    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(store().parent_path())) {
      if (e.path().filename().string().starts_with("registry.ini.damaged-")) kept.push_back(e.path());
    }
    std::sort(kept.begin(), kept.end());
    return kept;
  }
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

// A store whose lines the parse cannot take: the next write keeps it aside byte for byte, reports both names
// and writes a fresh store with what could be read and the new value.
struct Damaged {
  const char* name;
  std::string bytes;
  const char* appPath;  // what the fresh store still holds of the old one
};

constexpr char kJunk[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\xff\xfe\x12";

std::vector<Damaged> damagedStores() {
  return {
      {"binary junk", std::string(kJunk, sizeof kJunk - 1), ""},
      {"zero bytes, as a crash can leave a file", std::string(40, '\0'), ""},
      {"a line without '='",
       "[HKEY_LOCAL_MACHINE\\Software\\Karvelo]\nAppPath=/opt/karvelo\nScriptName Marathi\n", "/opt/karvelo"},
      {"a section header cut short",
       "[HKEY_LOCAL_MACHINE\\Software\\Karvelo]\nAppPath=/opt/karvelo\n\n[HKEY_LOCAL_MACHINE\\Soft", "/opt/karvelo"},
      {"a file cut inside a name", "[HKEY_LOCAL_MACHINE\\Software\\Karvelo]\nAppPath=/opt/karvelo\nScri", "/opt/karvelo"},
      {"text after a section header",
       "[HKEY_LOCAL_MACHINE\\Software\\Karvelo] old\nAppPath=/opt/karvelo\n", "/opt/karvelo"},
      {"a value before any section",
       "CurrentForm=2\n[HKEY_LOCAL_MACHINE\\Software\\Karvelo]\nAppPath=/opt/karvelo\n", "/opt/karvelo"},
      {"a name indented before its header", " [HKEY_LOCAL_MACHINE\\Software\\Karvelo]\nAppPath=/opt/karvelo\n", ""},
  };
}

TEST_F(RegistryTest, ADamagedStoreIsKeptAsideAndReportedAndAFreshOneWritten) {
  for (const auto& d : damagedStores()) {
    SCOPED_TRACE(d.name);
    fs::remove_all(store().parent_path());
    putStore(d.bytes);
    karvelo::clearLastFailure();
    clsRegistry reg(store());
    reg.WriteValue(kHkeyLocalMachine, "Software\\Karvelo", "ConvMode", "Fast");

    const auto kept = keptCopies();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(bytesOf(kept[0]), d.bytes);
    const auto failure = karvelo::lastFailure();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->title, "Settings File Damaged");
    EXPECT_NE(failure->text.find(store().string()), std::string::npos) << failure->text;
    EXPECT_NE(failure->text.find(kept[0].string()), std::string::npos) << failure->text;

    EXPECT_EQ(reg.ReadValue(kHkeyLocalMachine, "Software\\Karvelo", "ConvMode"), "Fast");
    EXPECT_EQ(reg.ReadValue(kHkeyLocalMachine, "Software\\Karvelo", "AppPath"), d.appPath);
    // The fresh store is sound: the next write keeps nothing more aside and reports nothing.
    karvelo::clearLastFailure();
    reg.WriteValue(kHkeyLocalMachine, "Software\\Karvelo", "ConvMode", "InterActive");
    EXPECT_EQ(keptCopies().size(), 1u);
    EXPECT_FALSE(karvelo::lastFailure().has_value());
  }
}

// The report comes before the fresh store is written (the damaged one still stands, and its copy is made). A
// host's hook may show a box and wait on the user, and write settings meanwhile: it runs with the store's lock
// free, and what it writes is kept.
TEST_F(RegistryTest, TheReportComesBeforeTheFreshStoreWithTheLockFree) {
  struct Seen {
    fs::path store;
    int kind = -1;
    std::string title, text;
    bool lockFree = false;
    std::string storeAtReport, newValue;
  } seen;
  seen.store = store();
  putStore("[HKEY_LOCAL_MACHINE\\Software\\Karvelo]\nbroken\n");
  KarveloSetFailureHook(
      [](int kind, const char* title, const char* text, void* user) {
        auto& s = *static_cast<Seen*>(user);
        s.kind = kind;
        s.title = title;
        s.text = text;
        fs::path lockPath = s.store;
        lockPath += ".lock";
        const int fd = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
        s.lockFree = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0) ::close(fd);
        std::ifstream in(s.store, std::ios::binary);
        s.storeAtReport.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // What the host writes while its box is open.
        clsRegistry(s.store).WriteValue(kHkeyLocalMachine, "Software\\Karvelo", "Host", "yes");
      },
      &seen);
  clsRegistry(store()).WriteValue(kHkeyLocalMachine, "Software\\Karvelo", "ConvMode", "Fast");
  KarveloSetFailureHook(nullptr, nullptr);
  EXPECT_EQ(seen.kind, KARVELO_FAILURE_BOX);
  EXPECT_EQ(seen.title, "Settings File Damaged");
  ASSERT_EQ(keptCopies().size(), 1u);
  EXPECT_NE(seen.text.find(keptCopies()[0].string()), std::string::npos) << seen.text;
  EXPECT_TRUE(seen.lockFree);
  EXPECT_EQ(seen.storeAtReport, "[HKEY_LOCAL_MACHINE\\Software\\Karvelo]\nbroken\n");
  const clsRegistry after(store());
  EXPECT_EQ(after.ReadValue(kHkeyLocalMachine, "Software\\Karvelo", "ConvMode"), "Fast");
  EXPECT_EQ(after.ReadValue(kHkeyLocalMachine, "Software\\Karvelo", "Host"), "yes");
}

// The values under a header that cannot be read belong to a key that cannot be named: they are no values of
// the key before it.
TEST_F(RegistryTest, ReadsOfADamagedStoreUseWhatParsesAndMoveNothing) {
  const std::string bytes =
      "junk\n[HKEY_LOCAL_MACHINE\\Software\\Karvelo]\nAppPath=/opt/karvelo\nno value\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Karv\nConvMode=Fast\n";
  putStore(bytes);
  karvelo::clearLastFailure();
  clsRegistry reg(store());
  EXPECT_EQ(reg.ReadValue(kHkeyLocalMachine, "Software\\Karvelo", "AppPath"), "/opt/karvelo");
  EXPECT_EQ(reg.ReadValue(kHkeyLocalMachine, "Software\\Karvelo", "ConvMode"), "");
  EXPECT_EQ(bytesOf(store()), bytes);
  EXPECT_TRUE(keptCopies().empty());
  EXPECT_FALSE(karvelo::lastFailure().has_value());
}

// When no copy can be kept (here: the process may write no file past 64 bytes, which the fresh store would not
// need), the write fails and the damaged store stays as it is, with nothing left beside it and nothing reported.
TEST_F(RegistryTest, ADamagedStoreThatCannotBeKeptIsLeftAsItIs) {
  const std::string bytes = "[HKEY_LOCAL_MACHINE\\Software\\Karvelo]\n" + std::string(150, '~') + "\n";
  putStore(bytes);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64, 64};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    karvelo::clearLastFailure();
    try {
      clsRegistry(store()).WriteValue(kHkeyLocalMachine, "Software\\Karvelo", "ConvMode", "Fast");
    } catch (const karvelo::RegistryError&) {
      std::_Exit(karvelo::lastFailure().has_value() ? 2 : 0);
    }
    std::_Exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write went through, 2: a copy was reported";
  EXPECT_EQ(bytesOf(store()), bytes);
  EXPECT_TRUE(keptCopies().empty());
}

// A kept copy is never overwritten: copies taken in the same second, or finding an older copy under the name
// of this second, take the next free name.
TEST_F(RegistryTest, KeptCopiesNeverOverwriteEachOther) {
  putStore("");
  std::vector<fs::path> older;
  const std::time_t now = std::time(nullptr);
  for (std::time_t t = now - 1; t <= now + 5; ++t) {
    std::tm local{};
    ::localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    older.push_back(store().parent_path() / ("registry.ini.damaged-" + std::string(stamp)));
    std::ofstream(older.back()) << "older " << stamp;
  }
  clsRegistry reg(store());
  const std::string damage[] = {"first\n", "second\n", "third\n"};
  for (const auto& bytes : damage) {
    putStore(bytes);
    reg.WriteValue(kHkeyLocalMachine, "Software\\Karvelo", "ConvMode", bytes);
  }
  std::vector<std::string> contents;
  for (const auto& kept : keptCopies()) contents.push_back(bytesOf(kept));
  ASSERT_EQ(contents.size(), older.size() + 3);
  for (const auto& path : older) {
    EXPECT_EQ(bytesOf(path), "older " + path.filename().string().substr(21)) << path;
  }
  for (const auto& bytes : damage) EXPECT_EQ(std::count(contents.begin(), contents.end(), bytes), 1) << bytes;
}

// What the store writes, and what a person may add by hand that the parse reads in full, is no damage.
TEST_F(RegistryTest, AHealthyStoreIsNeverMoved) {
  const std::string header = "[HKEY_LOCAL_MACHINE\\Software\\Karvelo]";
  const struct {
    const char* name;
    std::string bytes;
    const char* appPath;
  } healthy[] = {
      {"an empty file", "", ""},
      {"as the store writes it", header + "\nAppPath=/opt/karvelo\n\n", "/opt/karvelo"},
      {"comments and blank lines", "; settings\n\n# kept by hand\n" + header + "\n\n;AppPath=/old\nAppPath=/opt/karvelo\n",
       "/opt/karvelo"},
      {"lines of blanks and tabs", header + "\n  \t\nAppPath=/opt/karvelo\n \n", "/opt/karvelo"},
      {"line ends of Windows", header + "\r\nAppPath=/opt/karvelo\r\n\r\n", "/opt/karvelo"},
      {"blanks after a section header", header + " \t\nAppPath=/opt/karvelo\n", "/opt/karvelo"},
      {"a byte order mark", "\xEF\xBB\xBF" + header + "\nAppPath=/opt/karvelo\n", "/opt/karvelo"},
      {"no line end at the end", header + "\nAppPath=/opt/karvelo", "/opt/karvelo"},
      {"odd bytes in a value", header + "\nAppPath=/opt/karvelo\nOdd=%ZZ \x93\xE9\r=\n", "/opt/karvelo"},
      {"an empty name", header + "\n=nameless\nAppPath=/opt/karvelo\n", "/opt/karvelo"},
  };
  for (const auto& h : healthy) {
    SCOPED_TRACE(h.name);
    fs::remove_all(store().parent_path());
    putStore(h.bytes);
    karvelo::clearLastFailure();
    clsRegistry reg(store());
    reg.WriteValue(kHkeyLocalMachine, "Software\\Karvelo", "ConvMode", "Fast");
    EXPECT_TRUE(keptCopies().empty());
    EXPECT_FALSE(karvelo::lastFailure().has_value());
    EXPECT_EQ(reg.ReadValue(kHkeyLocalMachine, "Software\\Karvelo", "AppPath"), h.appPath);
    EXPECT_EQ(reg.ReadValue(kHkeyLocalMachine, "Software\\Karvelo", "ConvMode"), "Fast");
  }
}

// Comments written by hand stay where they stand, before the first key or among the values of theirs.
TEST_F(RegistryTest, AWriteKeepsTheComments) {
  putStore(
      "; settings of Karvelo\n# by hand\n\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Karvelo]\n"
      "; the install folder\nAppPath=/opt/karvelo\n;ConvMode=InterActive\nConvMode=Slow\n# last\n\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Karvelo\\Input]\n#empty\n");
  clsRegistry reg(store());
  reg.WriteValue(kHkeyLocalMachine, "Software\\Karvelo", "ConvMode", "Fast");
  reg.WriteValue(kHkeyLocalMachine, "Software\\Karvelo", "ScriptName", "Marathi");
  reg.WriteValue(kHkeyLocalMachine, "Software\\Karvelo\\Input", "FileName", "in.txt");
  EXPECT_EQ(bytesOf(store()),
            "; settings of Karvelo\n# by hand\n\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Karvelo]\n"
            "; the install folder\nAppPath=/opt/karvelo\n;ConvMode=InterActive\nConvMode=Fast\n# last\n"
            "ScriptName=Marathi\n\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Karvelo\\Input]\n#empty\nFileName=in.txt\n\n");
  EXPECT_TRUE(keptCopies().empty());
}

// Two processes write `count` values each under Software\Karvelo\Race at the same time; true when both
// finished their writes.
bool writeFromTwoProcesses(const fs::path& store, int count) {
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    children[p] = ::fork();
    if (children[p] < 0) return false;
    if (children[p] == 0) {
      clsRegistry reg(store);
      for (int i = 0; i < count; ++i) {
        reg.WriteValue(kHkeyLocalMachine, "Software\\Karvelo\\Race", "p" + std::to_string(p) + "_" + std::to_string(i),
                       std::to_string(i * 7 + p));
      }
      std::_Exit(0);
    }
  }
  bool finished = true;
  for (pid_t child : children) {
    int status = 0;
    finished = ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 && finished;
  }
  return finished;
}

void expectEveryRaceValue(const fs::path& store, int count) {
  clsRegistry reg(store);
  for (int p = 0; p < 2; ++p) {
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(reg.ReadValue(kHkeyLocalMachine, "Software\\Karvelo\\Race", "p" + std::to_string(p) + "_" + std::to_string(i)),
                std::to_string(i * 7 + p))
          << p << " " << i;
    }
  }
}

// The wizard and the folder program write at the same time: no value may be lost.
TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kWrites = 150;
  ASSERT_TRUE(writeFromTwoProcesses(store(), kWrites));
  expectEveryRaceValue(store(), kWrites);
  // No temporary file is left beside the store.
  for (const auto& e : fs::directory_iterator(store().parent_path())) {
    std::string name = e.path().filename().string();
    EXPECT_TRUE(name == "registry.ini" || name == "registry.ini.lock") << name;
  }
}

// Both find the store damaged; the first to hold the lock keeps it aside, the other finds the fresh store.
TEST_F(RegistryTest, TwoProcessesFindingADamagedStoreKeepItOnceAndLoseNothing) {
  constexpr int kWrites = 50;
  const std::string bytes = "[HKEY_LOCAL_MACHINE\\Software\\Karvelo]\nAppPath=/opt/karvelo\nbroken\n";
  putStore(bytes);
  ASSERT_TRUE(writeFromTwoProcesses(store(), kWrites));
  expectEveryRaceValue(store(), kWrites);
  EXPECT_EQ(clsRegistry(store()).ReadValue(kHkeyLocalMachine, "Software\\Karvelo", "AppPath"), "/opt/karvelo");
  const auto kept = keptCopies();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(bytesOf(kept[0]), bytes);
}

}  // namespace
