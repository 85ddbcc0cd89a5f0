// Libraries loaded at run time by file name, and the folder they are found in.
//
// The components load their neighbours (the engine, the transliteration, the RTF reader, the publication
// converter) by file name and bind their entries by export name, as they always have. A Library holds one such
// load for its lifetime; a failed load or lookup keeps the loader's own reason (the message of dlerror), which
// each caller puts into its own error text.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace karvelo {

class Library {
 public:
  // Nothing loaded.
  Library() noexcept = default;
  // Loads `file` with every symbol bound now and kept local to this handle. When it cannot be loaded the
  // handle stays empty and error() says why.
  explicit Library(const std::filesystem::path& file);
  ~Library();
  Library(Library&& other) noexcept;
  Library& operator=(Library&& other) noexcept;
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  bool loaded() const noexcept { return handle_ != nullptr; }
  explicit operator bool() const noexcept { return loaded(); }
  const std::filesystem::path& file() const noexcept { return file_; }
  // Why the last load or lookup failed ("" after a success).
  const std::string& error() const noexcept { return error_; }

  // The export `name` as a function of type Fn, or null when the library lacks it (or none is loaded).
  template <typename Fn>
  Fn symbol(const char* name) {
    return reinterpret_cast<Fn>(address(name));
  }

  // Frees the library; the handle is empty afterwards.
  void reset() noexcept;

 private:
  void* address(const char* name);

  void* handle_ = nullptr;
  std::filesystem::path file_;
  std::string error_;
};

// The folder of the shared object (or program) that holds `anchor`; the current directory when it cannot be
// found.
std::filesystem::path libraryFolder(const void* anchor);

// The library `name` of the install folder: the first of `folders` (empty ones passed over) that holds the
// name, matched without regard to case, as installed names are spelled differently by their callers. When none
// holds it, the name in the last folder given, so that the load's error names the place it was looked for.
std::filesystem::path findLibrary(std::string_view name, std::initializer_list<std::filesystem::path> folders);

}  // namespace karvelo
