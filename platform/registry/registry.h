// The registry store (RegKeeper).
//
// Settings are string values under a root, a subkey and a value name, as the components knew them from the
// Windows registry. Here they live in one text file shared by every process of the user:
//   - the file is named by the environment variable KARVELO_REGISTRY, else it is "registry.ini" in the
//     per-user state folder ($XDG_STATE_HOME/karvelo, or ~/.local/state/karvelo);
//   - subkeys and value names are matched without regard to letter case;
//   - every read reads the file again, so a value written by one component or process is seen by the next
//     read anywhere;
//   - every write takes an exclusive lock on a lock file beside the store, reads the store, changes the one
//     value, writes a temporary file, flushes it and renames it over the store, so two processes writing at
//     once never lose a value and a reader never sees half a file.
//
// File layout (UTF-8 text as written; values are kept byte for byte):
//   [HKEY_LOCAL_MACHINE\Software\Karvelo\Input]
//   FileName=/home/user/in.txt
// In names and values "%" , line breaks and (in names) "=" are written as %25, %0A, %0D and %3D.
// Blank lines and comments (";" or "#" first) may stand anywhere; a write keeps the comments where they stand
// (and writes one blank line after each section). Any other line that is not a section header or a value under
// one makes the store damaged: reads take what can be read, and the next write first keeps the store byte for
// byte as "<store>.damaged-YYYYMMDD-HHMMSS" beside it (or that name with "-2", "-3" ...; an earlier copy is
// never overwritten), then writes a fresh store with what could be read, and reports both names through the
// failure hook (title "Settings File Damaged") once it has let go of the lock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace karvelo {

// The predefined roots, as the components pass them.
inline constexpr int32_t kHkeyClassesRoot = static_cast<int32_t>(0x80000000u);
inline constexpr int32_t kHkeyCurrentUser = static_cast<int32_t>(0x80000001u);
inline constexpr int32_t kHkeyLocalMachine = static_cast<int32_t>(0x80000002u);
inline constexpr int32_t kHkeyUsers = static_cast<int32_t>(0x80000003u);

// A write that could not be stored (folder not creatable, disk full, lock refused).
class RegistryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class clsRegistry {
 public:
  // The store named by the environment (see above).
  clsRegistry();
  // A store in the given file (tests, tools).
  explicit clsRegistry(std::filesystem::path file);

  // The value, or "" when the value, its subkey or the store itself does not exist. Never fails.
  std::string ReadValue(int32_t root, std::string_view subkey, std::string_view name) const;

  // Stores the value, creating the subkey and the store as needed. Throws RegistryError when it cannot.
  void WriteValue(int32_t root, std::string_view subkey, std::string_view name, std::string_view value);

  const std::filesystem::path& path() const { return file_; }

  // KARVELO_REGISTRY, else the state folder's "registry.ini".
  static std::filesystem::path defaultPath();

 private:
  std::filesystem::path file_;
};

}  // namespace karvelo
