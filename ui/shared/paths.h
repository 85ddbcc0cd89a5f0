// The path module: string work on file paths, folder tests, folder creation and file names completed with an
// extension. The routines accept both '\' and '/' as separators and drive letters, so that Windows-style paths
// work as well as the POSIX paths of a run. A PathStyle says which separator a result is built with: Windows
// (with drive letters) or POSIX (the run-time style; the root "/" stands where a bare drive stands).
//
// Routines that ask the user (CreateDirectory, CompleteFileName) take the message box as a function: it shows
// a message by identifier with a button style and returns the answer word.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace karvelo::ui {

enum class PathStyle { Windows, Posix };

// Shows a message by identifier with a button style ("" script: the registry's); returns "Ok", "Cancel" or "".
using AskMessage = std::function<std::string(const std::string& msgId, int32_t style)>;

std::string GetFileName(const std::string& path, PathStyle style = PathStyle::Posix);
std::string GetPathName(const std::string& path, PathStyle style = PathStyle::Posix);
bool IsPathLengthValid(const std::string& path);
bool CheckValidDir(const std::string& path, PathStyle style = PathStyle::Posix);
bool FolderExists(const std::string& folder, PathStyle style = PathStyle::Posix);
void AddTrailingSeparator(std::string& path, PathStyle style = PathStyle::Posix);
bool MakePath(const std::string& path, PathStyle style = PathStyle::Posix);
bool CreateDirectory(const std::string& path, const AskMessage& ask, PathStyle style = PathStyle::Posix);
std::string GetExtension(const std::string& name);
std::string AddExtension(const std::string& name, const std::string& patterns);
// The name with its extension, or "" when the user gives up. The Windows style upper-cases the whole path as
// the original did; the POSIX style keeps the letters as typed (upper-casing would name another file).
std::string CompleteFileName(const std::string& name, const std::string& patterns, const AskMessage& ask,
                             PathStyle style = PathStyle::Posix);

std::string ShortenFileName(const std::string& path, int16_t limit);
bool FileExist(const std::string& name, int16_t attributes = 0);

}  // namespace karvelo::ui
