/*
 * Works on the text alone: fileName cuts at the offset folderLength returns, while extension and
 * stripExtension weigh the last dot against the last separator.
 */
#include "filepaths.h"

namespace karvelo::paths {
namespace {

size_t lastSeparator(std::string_view path) { return path.find_last_of("\\/"); }

}  // namespace

size_t folderLength(std::string_view path) {
  const size_t first = path.find_first_of("\\/");
  if (first == std::string_view::npos) return 0;
  // A first separator that is not the last character settles it: "a/b/" gives 4, while "abc/"
  // falls through and gives 3.
  if (first + 1 != path.size()) return lastSeparator(path) + 1;
  return path.size() > 1 ? path.size() - 1 : path.size();
}

std::string fileName(std::string_view path) {
  const std::string_view rest = path.substr(folderLength(path));
  // For "abc/" the rest is "/", which must not pass as a name.
  return rest.size() == 1 && isSeparator(rest[0]) ? std::string() : std::string(rest);
}

std::string extension(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  const size_t sep = lastSeparator(name);
  // Without the npos test, "a.txt" would have no extension, since npos exceeds every dot position.
  if (sep != std::string_view::npos && sep > dot) return {};
  return std::string(name.substr(dot + 1));
}

std::string stripExtension(std::string_view name) {
  const size_t begin = name.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  // A non-blank exists here, so find_last_not_of cannot return npos.
  const std::string_view t = name.substr(begin, name.find_last_not_of(' ') - begin + 1);
  const size_t dot = t.rfind('.');
  const size_t sep = lastSeparator(t);
  if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep)) return std::string(t);
  return std::string(t.substr(0, dot));
}

}  // namespace karvelo::paths
