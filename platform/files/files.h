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

// Writes `content` to a fresh temporary file beside `file` (named `tempPrefix`, the file's name and a unique
// ending) and renames it over `file`. The new file keeps the old one's permissions (0644 for a new file).
// On any failure `file` stays as it was, the temporary file is removed and false is returned, errno saying why.
bool replaceFile(const std::filesystem::path& file, std::string_view content, Durability durability,
                 std::string_view tempPrefix = {});

}  // namespace karvelo
