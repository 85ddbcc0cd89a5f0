// The file-name procedures of the folder program (modFileStringHandling): the name without its extension, the
// folder part of a path, and one folder made when it is missing. They take Windows paths ("\", drive letters)
// as well as the POSIX paths of a run, as the program's own paths come in both forms.
#pragma once

#include <string>

namespace karvelo::batch {

// The name without its last extension: everything before the last "." of the last name in the path. The last
// character is never looked at, so "note." stays "note."; a name with no "." comes back unchanged, and a "." in
// a folder's name is never taken for the extension's.
std::string RemoveExtension(const std::string& name);

// The part of the path before its last separator. With keepDrive false the drive (C:\, or the root "/" of a
// POSIX path) is dropped first, so C:\Data\Sub\a.txt gives Data\Sub. A path whose only separator is its last
// character comes back as the first step left it.
std::string GetParentFolder(const std::string& path, bool keepDrive);

// Makes the folder (one level: its parent must exist) unless it exists already. Throws std::system_error when it
// cannot be made.
void CreateFolderIfMissing(const std::string& path);

}  // namespace karvelo::batch
