// Files and folders as the system uses them on Linux.
//
// Installed files keep the spelling their callers give them, and the callers do not agree on case ("ConvDll"
// and "Convdll", "Main.dll" and "main.dll"), so every installed name is found without regard to case. The
// install folder is read-only at run time: whatever a run writes lives in a per-user state folder, seeded from
// the install folder on first use. Files are replaced through a temporary file and a rename, so a failed write
// never leaves a half-written file behind.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace karvelo {

// Equal but for the case of ASCII letters (the way installed names and setting names are compared).
bool sameNoCase(std::string_view a, std::string_view b);

// The path with each component that does not exist as spelled replaced by an entry of its folder whose name
// differs only in case (the first in byte order when several do). From the first component that matches
// nothing, the rest is kept as given, so the result also names a file that is yet to be created.
std::filesystem::path resolveNoCase(const std::filesystem::path& path);

// `folder / name`, the name found without regard to case.
std::filesystem::path findNoCase(const std::filesystem::path& folder, std::string_view name);

// The per-user state folder: $XDG_STATE_HOME/karvelo, else ~/.local/state/karvelo. Not created here.
std::filesystem::path stateFolder();

// The per-user copy of the install folder's `relative` folder (for example "Data" or "Data/Hindi"): the
// folder of that name under the state folder, created when missing, with every file of the install folder's
// own copy that it lacks copied in (recursively). Files already there are the user's and are kept.
// Throws FileError when the folder cannot be made.
std::filesystem::path seededStateFolder(const std::filesystem::path& installFolder, std::string_view relative);

struct FileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// How hard a replacement holds on to the disk: durable files are flushed before the rename; scratch files
// (read back at once and thrown away) skip the flush.
enum class Durability { Scratch, Durable };

// A file being written to replace `target`. It is made in the target's folder without a name (O_TMPFILE), so a
// process killed while it writes leaves nothing behind; commit() links it under a hidden name (`tempPrefix`, the
// target's name and a unique ending) and renames that over the target. A file system that makes no unnamed files
// gets the hidden name at once instead, removed again by an uncommitted close. Dropped uncommitted, the target
// stays as it was. The new file has the target's permissions, or `newFileMode` when there is no target.
class ReplacementFile {
 public:
  // When no file can be made in the folder, isOpen() is false and errno says why.
  explicit ReplacementFile(const std::filesystem::path& target, std::string_view tempPrefix = {},
                           unsigned newFileMode = 0644);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  // False, errno saying why, when the bytes could not all be written. Small writes are gathered and go to the
  // file together, so a failure may show at a later write or at commit().
  bool write(std::string_view bytes);
  // Puts the file in the target's place (flushed to the disk first when durable). On failure false, errno saying
  // why, and the target as it was.
  bool commit(Durability durability);
  // Whether the file has no name until commit() (false where the file system cannot make one).
  bool unnamed() const { return unnamed_; }

 private:
  static constexpr size_t kBuffer = 1 << 16;
  bool put(std::string_view bytes);

  std::filesystem::path target_, folder_, named_;
  std::string prefix_;
  std::string pending_;
  int fd_ = -1;
  bool unnamed_ = false;
};

// Writers that need a file name of their own (a library that writes by name, a database) write under this hidden
// name beside `file`: a dot, the file's name (its stem when `keepExtension`, so that the writer still knows the
// kind of file by its extension), a marker with the writing process's id and a random tag, then ".tmp" or the
// file's own extension. A process killed while it writes leaves the file behind; the next run that writes a
// temporary file in the folder removes it (removeStaleTemporaries).
std::filesystem::path temporaryBeside(const std::filesystem::path& file, bool keepExtension = false);

// Removes the temporaries of temporaryBeside() in `folder` that no running process writes: regular files of the
// user whose name has that shape and whose process is gone. Anything else (other names, links, folders, other
// users' files, files of running processes) is left alone. Returns how many it removed.
int removeStaleTemporaries(const std::filesystem::path& folder);

// Writes `content` to a ReplacementFile of `file` (hidden name: `tempPrefix`, the file's name and a unique
// ending) and puts it in place. The new file keeps the old one's permissions (0644 for a new file).
// On any failure `file` stays as it was, the temporary file is removed and false is returned, errno saying why.
bool replaceFile(const std::filesystem::path& file, std::string_view content, Durability durability,
                 std::string_view tempPrefix = {});

}  // namespace karvelo
