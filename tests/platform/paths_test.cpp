// The path-splitting rules, on POSIX names and on names written with "\" and drive letters.
#include <gtest/gtest.h>

#include <string>

#include "filepaths.h"

namespace karvelo::paths {
namespace {

// The folder length includes the closing separator: 8 for "C:\data\a.mdb". The names "dir/" and
// "dir\", whose only separator comes last, give 3 without it, while "a/b/" gives 4. A bare "C:"
// counts as a name.
TEST(FilePaths, FolderPartAndNamePart) {
  struct Case {
    const char* path;
    size_t folder;
    const char* name;
  } cases[] = {
      {"/home/user/a.txt", 11, "a.txt"},
      {"C:\\data\\a.mdb", 8, "a.mdb"},
      {"C:\\a.mdb", 3, "a.mdb"},
      {"/a.mdb", 1, "a.mdb"},
      {"a.txt", 0, "a.txt"},
      {"", 0, ""},
      {"/", 1, ""},
      {"\\", 1, ""},
      {"dir/", 3, ""},
      {"dir\\", 3, ""},
      {"a/b/", 4, ""},
      {"mixed\\dir/name", 10, "name"},
      {"C:", 0, "C:"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(folderLength(c.path), c.folder) << c.path;
    EXPECT_EQ(fileName(c.path), c.name) << c.path;
  }
}

// Leading blanks are dropped but trailing ones stay with the extension: "  a.b.txt " gives "txt "
// and "a.b". A dot before the last separator starts no extension, so "/home/my.dir/file" has none.
TEST(FilePaths, ExtensionsOfTheLastComponentOnly) {
  struct Case {
    const char* name;
    const char* extension;
    const char* stripped;
  } cases[] = {
      {"a.b.txt", "txt", "a.b"},
      {"  a.b.txt ", "txt ", "a.b"},
      {"report", "", "report"},
      {"name.", "", "name"},
      {".profile", "profile", ""},
      {"C:\\my.dir\\file", "", "C:\\my.dir\\file"},
      {"/home/my.dir/file", "", "/home/my.dir/file"},
      {"/home/my.dir/file.rtf", "rtf", "/home/my.dir/file"},
      {"C:\\my.dir\\file.rtf", "rtf", "C:\\my.dir\\file"},
      {"   ", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(extension(c.name), c.extension) << c.name;
    EXPECT_EQ(stripExtension(c.name), c.stripped) << c.name;
  }
}

}  // namespace
}  // namespace karvelo::paths
