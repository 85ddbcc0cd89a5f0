/*
 * Keeps one loaded library and its name: Load opens it without counting, AddRef opens it when the
 * count goes from 0 to 1, and the Release that reaches 0 drops both.
 */
#include "library_loader.h"

#include <cstdlib>
#include <cstring>

namespace glyphrecoder {

LibraryLoader::~LibraryLoader() {
  // Load leaves the count at 0, where Release returns at once; 1 makes it drop the library.
  count_ = 1;
  LibraryLoader::Release();
  FreeName();
}

bool LibraryLoader::AddRef(int) {
  ++count_;
  if (count_ == 1 && name_) {
    library_ = karvelo::Library(name_);
    return library_.loaded();
  }
  return false;
}

void LibraryLoader::Release() {
  if (count_ == 0) return;
  --count_;
  if (count_ < 1) {
    library_.reset();
    FreeName();
  }
}

bool LibraryLoader::SetName(const char* name) {
  // The name stays fixed while its library is loaded.
  if (library_) return false;
  FreeName();
  if (name) name_ = ::strdup(name);
  return true;
}

void LibraryLoader::Load(const char* name, int) {
  if (name) SetName(name);
  // Loading while a library is held would leak its handle: the held one stays.
  if (name_ && !library_) library_ = karvelo::Library(name_);
}

void LibraryLoader::FreeName() {
  std::free(name_);
  name_ = nullptr;
}

const char* HeldLibraryName() {
  const char* name = std::getenv("GLYPHRECODER_HELD_LIBRARY");
  // A variable set to empty text counts as unset.
  return name && *name ? name : nullptr;
}

}  // namespace glyphrecoder
