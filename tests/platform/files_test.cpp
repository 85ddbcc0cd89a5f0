/*
 * Exercises the file helpers on real folders: lookups that ignore case, the state folder and its
 * seeding, replacing a file in one step, and sweeping up temporaries left by ended processes. The
 * fixture gives each test an empty folder and moves XDG_STATE_HOME inside it, so the user's own
 * state is not touched. Several tests fork, because the rules on replacements and temporaries
 * depend on a writer being killed or a process id no longer running. Folder listings are compared
 * as whole sets, so an unexpected leftover fails the test too.
 */
#include "files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Lists one level only, without descending. The set makes the comparison independent of the order
// in which the file system returns entries.
std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// proves that the file exists.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs apart; the remove_all that follows clears
    // what an earlier process with the same id may have left.
    dir = fs::temp_directory_path() /
          ("files_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    const char* old = std::getenv("XDG_STATE_HOME");
    // Kept apart from the value, so that a variable set to an empty string is restored as empty
    // rather than unset.
    hadState = old != nullptr;
    if (old) savedState = old;
    setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
  }
  void TearDown() override {
    if (hadState) setenv("XDG_STATE_HOME", savedState.c_str(), 1); else unsetenv("XDG_STATE_HOME");
    fs::remove_all(dir);
  }
  fs::path dir;
  bool hadState = false;
  std::string savedState;
};

TEST_F(FilesTest, NamesAreFoundWithoutCaseComponentByComponent) {
  fs::create_directories(dir / "App" / "ConvDll");
  std::ofstream(dir / "App" / "ConvDll" / "SetKarvelo.txt") << "x";
  struct Case {
    fs::path asked;
    fs::path found;
  } cases[] = {
      {dir / "app" / "convdll" / "setkarvelo.txt", dir / "App" / "ConvDll" / "SetKarvelo.txt"},
      {dir / "APP" / "Convdll", dir / "App" / "ConvDll"},
      // From the first name that matches nothing, the rest stays as given (a file yet to be made).
      {dir / "app" / "Data" / "comb.txt", dir / "App" / "Data" / "comb.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(karvelo::resolveNoCase(c.asked), c.found) << c.asked;
  EXPECT_EQ(karvelo::findNoCase(dir / "App", "CONVDLL"), dir / "App" / "ConvDll");
  EXPECT_TRUE(karvelo::sameNoCase("Main.dll", "MAIN.DLL"));
  // A name that is only the beginning of the other does not match.
  EXPECT_FALSE(karvelo::sameNoCase("Main.dll", "Main.dl"));
}

TEST_F(FilesTest, StateFolderFollowsXdgStateHome) {
  EXPECT_EQ(karvelo::stateFolder(), dir / "state" / "karvelo");
}

TEST_F(FilesTest, SeededFolderCopiesWhatIsMissingAndKeepsTheUsersFiles) {
  const fs::path app = dir / "app";
  fs::create_directories(app / "Data" / "Hindi");
  std::ofstream(app / "Data" / "1_hash.dll") << "installed";
  std::ofstream(app / "Data" / "user_dict.dll") << "installed dictionary";
  std::ofstream(app / "Data" / "Hindi" / "2_hash.dll") << "hindi";
  // The install folder is spelled "Data" but asked for as "data": the source is found without
  // regard to case, while the copy takes the spelling asked for.
  const fs::path seeded = karvelo::seededStateFolder(app, "data");
  EXPECT_EQ(seeded, dir / "state" / "karvelo" / "data");
  EXPECT_EQ(slurp(seeded / "1_hash.dll"), "installed");
  EXPECT_EQ(slurp(seeded / "Hindi" / "2_hash.dll"), "hindi");

  // The user's own words survive a second seeding, and a file added to the install folder arrives.
  std::ofstream(seeded / "user_dict.dll") << "the user's words";
  std::ofstream(app / "Data" / "3_hash.dll") << "new";
  karvelo::seededStateFolder(app, "data");
  EXPECT_EQ(slurp(seeded / "user_dict.dll"), "the user's words");
  EXPECT_EQ(slurp(seeded / "3_hash.dll"), "new");
}

TEST_F(FilesTest, ReplaceFileKeepsPermissionsAndLeavesNoTemporaryFile) {
  const fs::path file = dir / "bucket.dll";
  std::ofstream(file) << "old";
  ::chmod(file.c_str(), 0640);
  ASSERT_TRUE(karvelo::replaceFile(file, "new text", karvelo::Durability::Durable, "new_"));
  EXPECT_EQ(slurp(file), "new text");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type bits, leaving the permissions set by chmod above.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1);  // the file itself, no temporary file beside it
}

TEST_F(FilesTest, ReplaceFileIntoAMissingFolderFailsAndChangesNothing) {
  EXPECT_FALSE(karvelo::replaceFile(dir / "no such folder" / "x.txt", "text", karvelo::Durability::Scratch));
  EXPECT_FALSE(fs::exists(dir / "no such folder"));
}

// A process killed while it writes a replacement (its bytes partly on the disk, partly still gathered) leaves the
// folder as it was: the earlier file, nothing beside it.
TEST_F(FilesTest, AWriterKilledWhileItWritesLeavesOnlyTheEarlierFile) {
  const fs::path file = dir / "out.txt";
  std::ofstream(file) << "the earlier output";
  {
    // Opened only to learn whether the file system supports unnamed files, and dropped uncommitted
    // at the end of the block. With a named temporary, a killed writer would leave an entry
    // behind, so the test is skipped there.
    karvelo::ReplacementFile probe(file);
    ASSERT_TRUE(probe.isOpen());
    if (!probe.unnamed()) GTEST_SKIP() << "the temporary folder's file system makes no unnamed files";
  }
  struct Case {
    const char* prefix;
    size_t bytes;
  } cases[] = {{"", 100}, {".", 1 << 20}, {".~", 3 << 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes) + " bytes");
    // Empties the stdio buffers first, so the child does not inherit a copy of output still
    // waiting to be written.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      karvelo::ReplacementFile out(file, c.prefix);
      const std::string piece(1000, 'x');
      // Whole pieces are written, so the sizes round up: 100 becomes 1000 bytes, and 1 << 20
      // (1048576) becomes 1049 pieces, or 1049000 bytes.
      for (size_t done = 0; done < c.bytes; done += piece.size()) {
        // _exit keeps the child from returning into the test framework, where TearDown would
        // delete the folder the parent is still checking.
        if (!out.write(piece)) _exit(3);
      }
      // SIGKILL cannot be caught, so no destructor of out runs and any tidying is left to the
      // system. The _exit after it is reached only if raise fails.
      raise(SIGKILL);
      _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(namesIn(dir), (std::set<std::string>{"out.txt"}));
    EXPECT_EQ(slurp(file), "the earlier output");
  }
}

TEST_F(FilesTest, AReplacementTakesThePlaceOnlyWhenCommitted) {
  const fs::path old = dir / "old.txt", fresh = dir / "fresh.txt";
  std::ofstream(old) << "old";
  ::chmod(old.c_str(), 0600);
  {
    // Goes out of scope without a commit, which must discard the bytes written and leave the old
    // file alone.
    karvelo::ReplacementFile dropped(old);
    ASSERT_TRUE(dropped.write("never seen"));
  }
  EXPECT_EQ(slurp(old), "old");
  EXPECT_EQ(namesIn(dir), (std::set<std::string>{"old.txt"}));

  // Two replacements are open in the same folder at once: one over an existing file with mode
  // 0600, one for a new name with mode 0640 asked for.
  karvelo::ReplacementFile a(old), b(fresh, ".", 0640);
  ASSERT_TRUE(a.write(std::string(100000, 'a')) && a.write("!"));
  ASSERT_TRUE(b.write("fresh"));
  EXPECT_EQ(slurp(old), "old") << "nothing shows before the commit";
  ASSERT_TRUE(a.commit(karvelo::Durability::Durable));
  ASSERT_TRUE(b.commit(karvelo::Durability::Scratch));
  // Both writes to a arrive in order, the large one and the single character after it.
  EXPECT_EQ(slurp(old), std::string(100000, 'a') + "!");
  EXPECT_EQ(slurp(fresh), "fresh");
  struct stat st {};
  ASSERT_EQ(::stat(old.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the replaced file's permissions";
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "a new file's permissions";
  EXPECT_EQ(namesIn(dir), (std::set<std::string>{"old.txt", "fresh.txt"}));
  EXPECT_FALSE(a.commit(karvelo::Durability::Scratch)) << "a second commit";
}

// A process id that is not running: a child that has ended and been waited for.
pid_t endedProcess() {
  // The wait matters as much as the exit: until it is waited for, an ended child remains as a
  // zombie and its id still counts as existing.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST_F(FilesTest, StaleTemporariesOfEndedRunsGoAndNothingElse) {
  const std::string dead = std::to_string(endedProcess());
  const std::string tag = "0123456789abcdef";
  // Builds a name in the temporary shape: "out.mdb", id 123 and ".tmp" give
  // ".out.mdb.karvelo-tmp-123-0123456789abcdef.tmp". The cases below vary one part at a time or
  // break the shape.
  const auto temp = [&](const std::string& name, const std::string& pid, const std::string& end) {
    return "." + name + ".karvelo-tmp-" + pid + "-" + tag + end;
  };
  // kind says how the entry is created, stale whether the sweep must remove it.
  struct Case {
    std::string name;
    enum Kind { File, Folder, Link } kind;
    bool stale;
  } cases[] = {
      {temp("out.mdb", dead, ".tmp"), Case::File, true},
      {temp("out.mdb", dead, ".tmp-journal"), Case::File, true},
      {temp("out", dead, ".dbf"), Case::File, true},
      {temp("out", dead, ""), Case::File, true},
      // Files of running processes: this one and its parent.
      {temp("mine.mdb", std::to_string(getpid()), ".tmp"), Case::File, false},
      {temp("parent.mdb", std::to_string(getppid()), ".tmp"), Case::File, false},
      // Other shapes.
      {"out.mdb.karvelo-tmp-" + dead + "-" + tag + ".tmp", Case::File, false},
      {".out.mdb.karvelo-tmp-" + dead + "-0123.tmp", Case::File, false},
      {".out.mdb.karvelo-tmp--" + tag + ".tmp", Case::File, false},
      {temp("out.mdb", dead, ".tmp.bak"), Case::File, false},
      {".out.dbf." + tag + ".kept", Case::File, false},
      {".out.txt.AbC123", Case::File, false},
      {"out.txt", Case::File, false},
      // Not regular files.
      {temp("folder", dead, ".tmp"), Case::Folder, false},
      {temp("link", dead, ".tmp"), Case::Link, false},
  };
  for (const Case& c : cases) {
    const fs::path p = dir / c.name;
    // The link points at out.txt, a regular file made earlier in the table, so a sweep that
    // followed links would take it for a stale file.
    if (c.kind == Case::Folder) fs::create_directory(p);
    else if (c.kind == Case::Link) fs::create_symlink(dir / "out.txt", p);
    else std::ofstream(p) << "x";
  }
  int stale = 0;
  // Each true adds one; the table has four, which is the count the sweep must return.
  for (const Case& c : cases) stale += c.stale;
  EXPECT_EQ(karvelo::removeStaleTemporaries(dir), stale);
  // symlink_status looks at the link itself, so the check does not depend on whether its target
  // exists.
  for (const Case& c : cases) EXPECT_EQ(fs::exists(fs::symlink_status(dir / c.name)), !c.stale) << c.name;
  EXPECT_TRUE(fs::exists(dir / "out.txt"));
  EXPECT_EQ(karvelo::removeStaleTemporaries(dir / "no such folder"), 0);
}

TEST_F(FilesTest, AStaleTemporaryOfAnotherUserStays) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can give a file to another user";
  const fs::path p = dir / (".out.mdb.karvelo-tmp-" + std::to_string(endedProcess()) + "-0123456789abcdef.tmp");
  std::ofstream(p) << "x";
  // The name has the stale shape and its process has ended, so the owner is the only thing left
  // that can keep the file.
  ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
  EXPECT_EQ(karvelo::removeStaleTemporaries(dir), 0);
  EXPECT_TRUE(fs::exists(p));
}

// The names a writer takes carry the process and its marker, and the next writer's sweep knows them as live.
TEST_F(FilesTest, TemporaryNamesCarryTheWriterAndKeepTheExtensionWhenAsked) {
  // With true, the marker goes between stem and extension, as in ".table.karvelo-tmp-<pid>-….dbf".
  // Without it, the full name comes first and the result ends in ".tmp".
  const fs::path kept = karvelo::temporaryBeside(dir / "table.dbf", true);
  const fs::path plain = karvelo::temporaryBeside(dir / "table.dbf");
  EXPECT_EQ(kept.parent_path(), dir);
  EXPECT_EQ(kept.extension(), ".dbf");
  EXPECT_EQ(plain.extension(), ".tmp");
  const std::string marker = ".karvelo-tmp-" + std::to_string(getpid()) + "-";
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(kept.filename().string().rfind(".table" + marker, 0), 0u) << kept;
  EXPECT_EQ(plain.filename().string().rfind(".table.dbf" + marker, 0), 0u) << plain;
  // Two requests for the same target must give different names, or two writers in one process
  // would share a temporary.
  EXPECT_NE(plain, karvelo::temporaryBeside(dir / "table.dbf"));
  std::ofstream(kept) << "x";
  std::ofstream(plain) << "x";
  // Both names carry this process's id, which is running, so the sweep must leave them.
  EXPECT_EQ(karvelo::removeStaleTemporaries(dir), 0);
  EXPECT_TRUE(fs::exists(kept) && fs::exists(plain));
}

}  // namespace
