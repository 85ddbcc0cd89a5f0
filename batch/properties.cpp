#include "properties.h"

#include "filepaths.h"

namespace karvelo::batch {

namespace {

// The position just after the last separator; 0 when there is none.
size_t afterLastSeparator(std::string_view path) {
  for (size_t i = path.size(); i > 0; --i)
    if (paths::isSeparator(path[i - 1])) return i;
  return 0;
}

}  // namespace

std::string FileNameFromPath(std::string_view path) { return std::string(path.substr(afterLastSeparator(path))); }

std::string FolderFromPath(std::string_view path, bool includeSeparator) {
  const size_t p = afterLastSeparator(path);
  if (p == 0) return {};
  return std::string(path.substr(0, includeSeparator ? p : p - 1));
}

}  // namespace karvelo::batch
