#include "paths.h"

#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "filepaths.h"

namespace karvelo::ui {
namespace {

bool isSep(char c) { return c == '\\' || c == '/'; }
char sepOf(PathStyle s) { return s == PathStyle::Windows ? '\\' : '/'; }

std::string normalized(std::string path, PathStyle s) {
  for (char& c : path)
    if (isSep(c)) c = sepOf(s);
  return path;
}

std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string currentDirectory() {
  std::error_code ec;
  return std::filesystem::current_path(ec).string();
}

// A Windows-style path as the file system of the run names it: separators become '/'.
std::string onDisk(const std::string& path) {
  std::string p = path;
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

bool isFolder(const std::string& path) {
  struct stat st;
  return ::stat(onDisk(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// The name part holds no separator, so it reads the same in either style.
std::string GetFileName(const std::string& path, PathStyle) { return paths::fileName(path); }

std::string GetPathName(const std::string& path, PathStyle style) {
  const std::string p = normalized(path, style);
  const auto at = p.find_last_of(sepOf(style));
  std::string taken = at == std::string::npos ? normalized(currentDirectory(), style) : p.substr(0, at);
  if (!taken.empty() && isSep(taken.back())) taken.pop_back();
  return taken;
}

bool IsPathLengthValid(const std::string& path) { return path.size() < 259; }

bool CheckValidDir(const std::string& path, PathStyle style) {
  if (!IsPathLengthValid(path)) return false;
  const std::string forbidden = style == PathStyle::Windows ? "/*?\"<>|" : "\\*?\"<>|";
  if (path.find_first_of(forbidden) != std::string::npos) return false;
  if (path.find(style == PathStyle::Windows ? "\\\\" : "//") != std::string::npos) return false;
  if (path.find(".]") != std::string::npos) return false;
  if (style == PathStyle::Posix) {
    // A ':' is a letter like any other in a POSIX name; control characters (a line end, an escape) are not
    // taken into a file name from the name box.
    return std::none_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
  }
  const auto colon = path.find(':');
  return colon == std::string::npos || colon == 1;
}

void AddTrailingSeparator(std::string& path, PathStyle style) {
  const std::string t = trimmed(path);
  if (t.empty() && path.empty()) {
    path = std::string(1, sepOf(style));
    return;
  }
  if (!t.empty() && isSep(t.back())) return;
  path.erase(path.find_last_not_of(' ') + 1);
  path += sepOf(style);
}

bool FolderExists(const std::string& folder, PathStyle style) {
  std::string f = folder;
  AddTrailingSeparator(f, style);
  std::error_code ec;
  std::filesystem::directory_iterator it(onDisk(f), ec);
  if (ec) return false;
  // A folder with no entries at all still exists on POSIX, where there is no "." entry to list; the listing
  // of the original always held "." and "..", so an existing folder is never empty to it.
  return true;
}

bool MakePath(const std::string& path, PathStyle style) {
  std::string p = normalized(path, style);
  if (p.empty() || !isSep(p.back())) p += sepOf(style);
  const std::string before = currentDirectory();
  bool ok = true;
  size_t at = p.find(sepOf(style));
  // The part before the first separator (a drive, the root, or the first folder of a relative path) is never
  // created.
  for (size_t next = p.find(sepOf(style), at + 1); next != std::string::npos; next = p.find(sepOf(style), next + 1)) {
    const std::string prefix = p.substr(0, next);
    if (prefix.empty() || isFolder(prefix)) continue;
    if (::mkdir(onDisk(prefix).c_str(), 0777) != 0 && !isFolder(prefix)) {
      ok = false;
      break;
    }
  }
  std::error_code ec;
  std::filesystem::current_path(before, ec);
  return ok;
}

bool CreateDirectory(const std::string& path, const AskMessage& ask, PathStyle style) {
  if (MakePath(path, style)) return true;
  ask("msg031", 0);
  return false;
}

std::string GetExtension(const std::string& name) { return paths::extension(name); }

std::string AddExtension(const std::string& name, const std::string& patternList) {
  std::string patterns = patternList;
  if (patterns.empty() || patterns.back() != ';') patterns += ';';
  const std::string first = patterns.substr(0, patterns.find(';'));
  const std::string firstExt = first.empty() ? std::string() : first.substr(1);
  if (firstExt == ".*") return name;
  const std::string own = "." + GetExtension(name);
  for (size_t start = 0; start < patterns.size();) {
    const size_t end = patterns.find(';', start);
    const std::string item = patterns.substr(start, end - start);
    if (!item.empty() && item.substr(1) == own) return name;
    start = end + 1;
  }
  return name + firstExt;
}

namespace {
std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

std::string CompleteFileName(const std::string& name, const std::string& patterns, const AskMessage& ask,
                             PathStyle style) {
  const std::string folder = GetPathName(name, style);
  if (!FolderExists(folder, style)) {
    if (ask("msg039", 4) == "Ok") return "";
    if (CreateDirectory(folder, ask, style)) ask("msg030", 0);
  }
  if (style == PathStyle::Windows) return AddExtension(upper(name), upper(patterns));
  // On POSIX the letters stay as typed and the extension is matched without regard to case (report.txt with
  // *.TXT stays report.txt); a missing one is added in the list's own spelling.
  return AddExtension(upper(name), upper(patterns)) == upper(name) ? name : AddExtension(name, patterns);
}

std::string ShortenFileName(const std::string& path, int16_t limit) {
  if (limit < 30 || path.size() <= size_t(limit)) return path;
  const double half = limit / 2.0 - 2;
  const size_t n = size_t(std::nearbyint(half));  // halves to the even number (the default rounding mode)
  const size_t m = size_t(std::floor(half));
  return path.substr(0, n) + "...." + path.substr(path.size() - m);
}

bool FileExist(const std::string& name, int16_t) {
  const std::string t = trimmed(name);
  if (t.empty()) return false;
  glob_t g{};
  const int rc = ::glob(onDisk(t).c_str(), 0, nullptr, &g);
  bool found = false;
  if (rc == 0)
    for (size_t i = 0; i < g.gl_pathc && !found; ++i) {
      struct stat st;
      found = ::stat(g.gl_pathv[i], &st) == 0 && S_ISREG(st.st_mode);
    }
  globfree(&g);
  return found;
}

}  // namespace karvelo::ui
