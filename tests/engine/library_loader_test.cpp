// The library holder: loading, reference counting and freeing, over a library every system has.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "library_loader.h"

namespace glyphrecoder {
namespace {

// This is the name under which glibc systems install the C math library, so the loading tests need
// such a system to pass.
constexpr const char* kLibrary = "libm.so.6";

TEST(LibraryLoader, ScopedLibraryLoadsAndKeepsCountZero) {
  ScopedLibrary held(kLibrary);
  EXPECT_TRUE(held.IsLoaded());
  EXPECT_EQ(held.Count(), 0);
  EXPECT_FALSE(held.SetName("other"));  // not while loaded
  EXPECT_STREQ(held.Name(), kLibrary);
}

TEST(LibraryLoader, MissingLibraryIsNoFailure) {
  // A failed load throws nothing: the holder just reports that it is not loaded, and a null name
  // ends the same way.
  ScopedLibrary held("libdoes-not-exist-glyphrecoder.so");
  EXPECT_FALSE(held.IsLoaded());
  ScopedLibrary none(nullptr);
  EXPECT_FALSE(none.IsLoaded());
}

TEST(LibraryLoader, AddRefLoadsAtOneAndReleaseFreesBelowOne) {
  LibraryLoader loader;
  EXPECT_TRUE(loader.SetName(kLibrary));
  EXPECT_TRUE(loader.AddRef(0));
  // The result tells whether this call loaded the library, not whether the reference was counted:
  // the count still goes from 1 to 2, so two releases are needed before it is freed.
  EXPECT_FALSE(loader.AddRef(0));  // already loaded
  EXPECT_EQ(loader.Count(), 2);
  loader.Release();
  EXPECT_TRUE(loader.IsLoaded());
  loader.Release();
  EXPECT_FALSE(loader.IsLoaded());
  EXPECT_EQ(loader.Name(), nullptr);
  loader.Release();  // nothing at count 0
  EXPECT_EQ(loader.Count(), 0);
}

TEST(LibraryLoader, NameComesFromTheEnvironment) {
  unsetenv("GLYPHRECODER_HELD_LIBRARY");
  EXPECT_EQ(HeldLibraryName(), nullptr);
  // An empty value counts as no name, the same as an unset variable.
  setenv("GLYPHRECODER_HELD_LIBRARY", "", 1);
  EXPECT_EQ(HeldLibraryName(), nullptr);
  setenv("GLYPHRECODER_HELD_LIBRARY", kLibrary, 1);
  EXPECT_STREQ(HeldLibraryName(), kLibrary);
  unsetenv("GLYPHRECODER_HELD_LIBRARY");
}

}  // namespace
}  // namespace glyphrecoder
