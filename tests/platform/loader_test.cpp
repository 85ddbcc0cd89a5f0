// Libraries loaded by file name: the handle, typed lookups, the loader's reasons and the folder rule.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "loader.h"

namespace karvelo {
namespace {
namespace fs = std::filesystem;

// A library every system has, found on the loader's own search path.
constexpr const char* kSystemLibrary = "libm.so.6";

TEST(Library, BindsAnExportAsATypedFunction) {
  Library lib(kSystemLibrary);
  ASSERT_TRUE(lib) << lib.error();
  // The pointer type has to be the function's real signature, here double to double; calling
  // through a different one is undefined behaviour.
  auto cosine = lib.symbol<double (*)(double)>("cos");
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(lib.error(), "");
}

TEST(Library, AMissingLibraryOrExportKeepsTheLoadersReason) {
  const fs::path missing = fs::temp_directory_path() / "karvelo-no-such-library.so";
  Library absent(missing);
  EXPECT_FALSE(absent.loaded());
  EXPECT_EQ(absent.file(), missing);
  EXPECT_NE(absent.error().find(missing.string()), std::string::npos) << absent.error();
  // The maths library exports "cos", but this object loaded nothing, so the lookup gives null. The
  // function type is arbitrary, as the pointer is not called.
  EXPECT_EQ(absent.symbol<void (*)()>("cos"), nullptr);

  Library lib(kSystemLibrary);
  EXPECT_EQ(lib.symbol<void (*)()>("karvelo_no_such_export"), nullptr);
  EXPECT_NE(lib.error().find("karvelo_no_such_export"), std::string::npos) << lib.error();
  // The reason belongs to the latest lookup: the failed one above sets it, and this successful one
  // empties it again.
  EXPECT_NE(lib.symbol<double (*)(double)>("sin"), nullptr) << "a later lookup clears the reason";
  EXPECT_EQ(lib.error(), "");
}

TEST(Library, AFileThatIsNoLibraryIsRefused) {
  // A name of this process's own: another test process that removes its file must not take this one's.
  const fs::path file =
      fs::temp_directory_path() / ("karvelo-loader-not-a-library-" + std::to_string(::getpid()) + ".so");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // load is tried.
  std::ofstream(file) << "plain text";
  ASSERT_TRUE(fs::exists(file));
  Library lib(file);
  EXPECT_FALSE(lib);
  EXPECT_FALSE(lib.error().empty());
  fs::remove(file);
}

TEST(Library, MovesHandOverTheLoadAndResetFreesIt) {
  Library first(kSystemLibrary);
  Library second(std::move(first));
  // Reading a moved-from object is intended here: the class promises that it is left unloaded, so
  // only one object holds the load at a time.
  EXPECT_FALSE(first.loaded());
  ASSERT_TRUE(second.loaded());
  Library third;
  // Move assignment is checked separately from move construction above, with a target that holds
  // nothing yet.
  third = std::move(second);
  EXPECT_FALSE(second.loaded());
  EXPECT_NE(third.symbol<double (*)(double)>("cos"), nullptr);
  third.reset();
  EXPECT_FALSE(third.loaded());
  // After reset a lookup answers null, as it does on a library that failed to load.
  EXPECT_EQ(third.symbol<double (*)(double)>("cos"), nullptr);
}

TEST(LibraryFolder, IsTheFolderOfTheObjectThatHoldsTheAnchor) {
  Library lib(kSystemLibrary);
  // The address of a function inside the library serves as the anchor; turning a function pointer
  // into an object pointer needs reinterpret_cast, which POSIX systems support.
  const void* cosine = reinterpret_cast<const void*>(lib.symbol<double (*)(double)>("cos"));
  ASSERT_NE(cosine, nullptr);
  const fs::path folder = libraryFolder(cosine);
  EXPECT_TRUE(folder.is_absolute());
  EXPECT_TRUE(fs::exists(folder / kSystemLibrary)) << folder;
}

class FindLibrary : public ::testing::Test {
 protected:
  // libBoth.so lies in both folders, so the folder in the result shows which was searched first.
  // LibAppOnly.SO differs in case from the name asked for. The files are empty, so the answers
  // rest on names alone.
  void SetUp() override {
    root = fs::temp_directory_path() / ("karvelo-findlibrary-" + std::to_string(::getpid()));
    fs::create_directories(root / "own");
    fs::create_directories(root / "app");
    std::ofstream(root / "own" / "libBoth.so");
    std::ofstream(root / "app" / "libBoth.so");
    std::ofstream(root / "app" / "LibAppOnly.SO");
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

TEST_F(FindLibrary, TheFirstFolderThatHoldsTheNameElseTheLastNamed) {
  struct Case {
    const char* name;
    std::vector<std::string> folders;  // under root; "" is a folder that is not named
    std::string expected;              // under root
  } cases[] = {
      {"libBoth.so", {"own", "app"}, "own/libBoth.so"},
      {"libAppOnly.so", {"own", "app"}, "app/LibAppOnly.SO"},
      {"libAppOnly.so", {"", "app"}, "app/LibAppOnly.SO"},
      {"libBoth.so", {"own", ""}, "own/libBoth.so"},
      {"libNowhere.so", {"own", "app"}, "app/libNowhere.so"},
      {"libNowhere.so", {"own", ""}, "own/libNowhere.so"},
  };
  for (const Case& c : cases) {
    // root / "" would still name root itself, so an empty entry becomes an empty path to stand for
    // a folder that is not given.
    const fs::path first = c.folders[0].empty() ? fs::path() : root / c.folders[0];
    const fs::path second = c.folders[1].empty() ? fs::path() : root / c.folders[1];
    // When nothing matches, the last folder given is used with the name as asked: {"own", "app"}
    // gives app/libNowhere.so, and {"own", ""} gives own/libNowhere.so.
    EXPECT_EQ(findLibrary(c.name, {first, second}), root / c.expected) << c.name;
  }
  EXPECT_EQ(findLibrary("libNowhere.so", {fs::path(), fs::path()}), fs::path("libNowhere.so"))
      << "with no folder the loader's own search finds it";
}

}  // namespace
}  // namespace karvelo
