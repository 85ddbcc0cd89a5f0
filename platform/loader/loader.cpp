/*
 * Wraps dlopen, dlsym and dlclose in a movable handle that closes its library once, and finds
 * library files on disk by folder and name.
 */
#include "loader.h"

#include <dlfcn.h>

#include <system_error>
#include <utility>

#include "files.h"

namespace karvelo {
namespace fs = std::filesystem;

namespace {

std::string loaderError() {
  const char* e = ::dlerror();
  return e ? e : "unknown error";
}

}  // namespace

Library::Library(const fs::path& file) : file_(file) {
  handle_ = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) error_ = loaderError();
}

Library::~Library() { reset(); }

Library::Library(Library&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      file_(std::move(other.file_)),
      error_(std::move(other.error_)) {}

Library& Library::operator=(Library&& other) noexcept {
  if (this != &other) {
    reset();
    handle_ = std::exchange(other.handle_, nullptr);
    file_ = std::move(other.file_);
    error_ = std::move(other.error_);
  }
  return *this;
}

void Library::reset() noexcept {
  if (handle_) ::dlclose(handle_);
  handle_ = nullptr;
}

void* Library::address(const char* name) {
  // Without a handle error_ is left alone, so the reason of a failed load survives later lookups.
  if (!handle_) return nullptr;
  ::dlerror();
  // The dlerror call before this drops any older message, so what loaderError reads next belongs
  // to this lookup.
  void* found = ::dlsym(handle_, name);
  error_ = found ? std::string() : loaderError();
  return found;
}

fs::path libraryFolder(const void* anchor) {
  Dl_info info{};
  if (anchor && ::dladdr(anchor, &info) != 0 && info.dli_fname) {
    std::error_code ec;
    // Symbolic links are resolved, so the folder is that of the real file and not of a link to it.
    fs::path self = fs::canonical(info.dli_fname, ec);
    if (ec) self = fs::absolute(info.dli_fname, ec);
    return self.parent_path();
  }
  std::error_code ec;
  return fs::current_path(ec);
}

fs::path findLibrary(std::string_view name, std::initializer_list<fs::path> folders) {
  fs::path last;
  for (const fs::path& folder : folders) {
    if (folder.empty()) continue;
    last = findNoCase(folder, name);
    std::error_code ec;
    if (fs::exists(last, ec)) return last;
  }
  // With no usable folder the bare name is returned, which dlopen looks up on its own search path.
  return last.empty() ? fs::path(name) : last;
}

}  // namespace karvelo
