#include "data_folder.h"

#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace glyphrecoder {
namespace {

std::string Join(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string path = folder;
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> ReadWhole(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes;
  char chunk[16384];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

}  // namespace

std::string TextModeBytes(std::string_view raw) {
  std::string text;
  text.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text.push_back(raw[i]);
  }
  return text;
}

std::optional<std::string> DataFolder::Resolve(std::string_view name) const {
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  std::string exact = Join(path_, name);
  if (IsRegularFile(exact)) return exact;
  return ResolveIgnoringCase(name);
}

std::optional<std::string> DataFolder::ResolveIgnoringCase(std::string_view name) const {
  std::string path = karvelo::findNoCase(path_, name).string();
  if (!IsRegularFile(path)) return std::nullopt;
  return path;
}

std::optional<std::string> DataFolder::ReadText(std::string_view name) const {
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  // The name as it is spelled first: one open in the usual case.
  std::optional<std::string> raw = ReadWhole(Join(path_, name));
  if (!raw) {
    std::optional<std::string> path = ResolveIgnoringCase(name);
    if (path) raw = ReadWhole(*path);
  }
  if (!raw) return std::nullopt;
  return TextModeBytes(*raw);
}

}  // namespace glyphrecoder
