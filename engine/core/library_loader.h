// LibraryLoader and ScopedLibrary: a holder of a dynamically loaded library, with a reference count.
//
// The entry holds one ScopedLibrary for the length of every call. Nothing in the held library is ever called;
// which library it is comes from the environment variable GLYPHRECODER_HELD_LIBRARY, as it is when the first call
// starts, and by default none is named and nothing is loaded. A library that cannot be loaded is no failure.
#pragma once

#include "loader.h"

namespace glyphrecoder {

class LibraryLoader {
 public:
  LibraryLoader() = default;
  virtual ~LibraryLoader();
  LibraryLoader(const LibraryLoader&) = delete;
  LibraryLoader& operator=(const LibraryLoader&) = delete;

  virtual bool AddRef(int unused);
  virtual void Release();

  // False while a library is loaded; otherwise keeps a copy of the name (none for null) and returns true.
  bool SetName(const char* name);
  // Sets the name when one is given, then loads the library of the held name.
  void Load(const char* name, int unused);

  bool IsLoaded() const { return library_.loaded(); }
  const char* Name() const { return name_; }
  int Count() const { return count_; }

 private:
  void FreeName();

  karvelo::Library library_;
  char* name_ = nullptr;
  int count_ = 0;
};

class ScopedLibrary : public LibraryLoader {
 public:
  explicit ScopedLibrary(const char* name) { Load(name, 0); }
};

// The name of the library the entry holds during a call, or null when none is set.
const char* HeldLibraryName();

}  // namespace glyphrecoder
