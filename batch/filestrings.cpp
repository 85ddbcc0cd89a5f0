#include "filestrings.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "paths.h"

namespace karvelo::batch {
namespace {

bool separator(char c) { return c == '\\' || c == '/'; }

// The drive at the front of a path: "C:\" (either separator), or the root "/" of a POSIX path.
size_t driveLength(const std::string& path) {
  if (path.size() >= 3 && path[1] == ':' && separator(path[2])) return 3;
  if (!path.empty() && path[0] == '/') return 1;
  return 0;
}

}  // namespace

std::string RemoveExtension(const std::string& name) {
  // From the second-to-last character backwards: a name that ends in its only "." keeps it.
  for (size_t i = name.size() >= 2 ? name.size() - 1 : 0; i-- > 0;) {
    if (separator(name[i])) break;
    if (name[i] == '.') return name.substr(0, i);
  }
  return name;
}

std::string GetParentFolder(const std::string& path, bool keepDrive) {
  const std::string p = keepDrive ? path : path.substr(driveLength(path));
  for (size_t i = p.size() >= 2 ? p.size() - 1 : 0; i-- > 0;)
    if (separator(p[i])) return p.substr(0, i);
  return p;
}

void CreateFolderIfMissing(const std::string& path) {
  if (ui::FolderExists(path)) return;
  if (::mkdir(path.c_str(), 0777) != 0) throw std::system_error(errno, std::generic_category(), path);
}

}  // namespace karvelo::batch
