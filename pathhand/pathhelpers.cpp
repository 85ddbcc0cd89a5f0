// The path helpers of the chooser: splitting a path, checking a typed name, completing it to a full path with
// its format's extension, and creating its folder when the user agrees.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "filepaths.h"
#include "pathhand.h"

namespace karvelo::pathhand {
namespace {

bool isSep(char c) { return c == '\\' || c == '/'; }
char sepOf(PathStyle s) { return s == PathStyle::Windows ? '\\' : '/'; }

std::string withSeps(std::string path, PathStyle s) {
  for (char& c : path)
    if (isSep(c)) c = sepOf(s);
  return path;
}

std::string trimBlanks(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string currentDirectory() {
  std::error_code ec;
  return std::filesystem::current_path(ec).string();
}

}  // namespace

std::string GetPathName(const std::string& path, PathStyle style) {
  const char sep = sepOf(style);
  const std::string p = withSeps(path, style);
  const size_t n = paths::folderLength(p);
  std::string result;
  if (n > 0) {
    result = p.substr(0, n);
    if (result.back() == ':') result += sep;
  } else {
    result = withSeps(currentDirectory(), style);
  }
  if (!result.empty() && result.back() == sep) result.pop_back();
  // The POSIX root is its own "drive": a file in it, or the root alone, gives "/".
  if (result.empty() && style == PathStyle::Posix && !p.empty() && p.front() == '/') result = "/";
  return result;
}

// The name part holds no separator, so it reads the same in either style.
std::string GetFileName(const std::string& path, PathStyle) { return paths::fileName(path); }

std::string StripExtension(const std::string& name) { return paths::stripExtension(name); }

bool IsPathLengthValid(const std::string& path) { return path.size() < 259; }

bool IsValidFileName(const std::string& name, PathStyle style) {
  if (!IsPathLengthValid(name)) return false;
  if (style == PathStyle::Windows) {
    if (name.find("\\\\") != std::string::npos) return false;
    if (name.find_first_of("/*?\"<>|") != std::string::npos) return false;
    const size_t colon = name.find(':');
    return colon == std::string::npos || colon == 1;
  }
  // POSIX: "\" is taken as a separator like "/", so two of them in a row are refused as the Windows rule
  // refuses "\\"; ":" is an ordinary letter; control characters never come into a file name from a name box.
  const std::string p = withSeps(name, style);
  if (p.find("//") != std::string::npos) return false;
  if (p.find_first_of("*?\"<>|") != std::string::npos) return false;
  return std::none_of(p.begin(), p.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

bool ExtensionInPattern(const std::string& extension, const std::string& pattern) {
  std::string list = pattern;
  if (list.empty() || list.back() != ';') list += ';';
  const std::string own = "." + lower(extension);
  for (size_t start = 0; start < list.size();) {
    const size_t end = list.find(';', start);
    const std::string entry = list.substr(start, end - start);
    if (!entry.empty() && lower(entry.substr(1)) == own) return true;
    start = end + 1;
  }
  return false;
}

std::string AddPatternExtension(const std::string& name, const std::string& pattern) {
  std::string list = pattern;
  if (list.empty() || list.back() != ';') list += ';';
  const std::string first = list.substr(0, list.find(';'));
  const std::string firstExtension = first.empty() ? std::string() : first.substr(1);
  if (firstExtension == ".*") return name;
  if (ExtensionInPattern(ui::GetExtension(name), list)) return name;
  return name + firstExtension;
}

std::string FinishFileName(const std::string& path, const std::string& pattern) {
  return AddPatternExtension(path, pattern);
}

bool CreateDirectory(const std::string& folder, const AskMessage& ask, PathStyle style) {
  if (ui::MakePath(folder, style) && ui::FolderExists(folder, style)) return true;
  ask("msg031", 0);
  return false;
}

std::string CheckFileName(const std::string& name, const std::string& pattern, const AskMessage& ask,
                          PathStyle style) {
  const std::string t = trimBlanks(name);
  if (!pathhand::IsValidFileName(t, style)) {
    ask("msg028", 0);
    return {};
  }
  if (pathhand::GetFileName(name, style).empty()) return name;
  const char sep = sepOf(style);
  std::string full = withSeps(t, style);
  const std::string cwd = withSeps(currentDirectory(), style);
  if (style == PathStyle::Windows) {
    if (!full.empty() && full[0] == sep) {
      full = cwd.substr(0, 2) + full;
    } else if (full.size() > 1 && full[1] == ':') {
      if (full.size() < 3 || full[2] != sep) full.insert(2, 1, sep);
    } else {
      // A relative name belongs in the current folder, where the user sees it, not in the drive's root.
      full = cwd + (cwd.empty() || cwd.back() == sep ? "" : std::string(1, sep)) + full;
    }
  } else if (full.empty() || full[0] != '/') {
    full = cwd + (cwd.empty() || cwd.back() == '/' ? "" : "/") + full;
  }
  const std::string folder = pathhand::GetPathName(full, style);
  if (!ui::FolderExists(folder, style)) {
    if (ask("msg029", 4) != "Ok") return {};
    pathhand::CreateDirectory(folder, ask, style);
  }
  return pathhand::FinishFileName(full, pattern);
}

std::string GetShortPath(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(withSeps(path, PathStyle::Posix).c_str(), &st) != 0) return {};
  return path;
}

}  // namespace karvelo::pathhand
