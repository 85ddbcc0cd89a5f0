#include "data_folder.h"

#include "files.h"
#include "table_cache.h"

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

// The bytes of a regular file and its state when it was read.
struct DiskFile {
  std::string bytes;
  struct stat st;
};

std::optional<DiskFile> ReadWhole(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  DiskFile file;
  if (::fstat(fd, &file.st) != 0 || !S_ISREG(file.st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  if (file.st.st_size > 0) file.bytes.reserve(static_cast<size_t>(file.st.st_size));
  char chunk[16384];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    file.bytes.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return file;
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

DataFolder::DataFolder(std::string path) : path_(std::move(path)), tables_(CachedFolder(path_)) {}

TableFilePtr DataFolder::Read(std::string_view name) const {
  if (name.empty() || name.find('/') != std::string_view::npos) return nullptr;
  uint64_t generation = 0;
  if (tables_) {
    if (TableFilePtr file = tables_->Find(name, generation)) return file;
  }
  // The name as it is spelled first: one open in the usual case.
  std::string path = Join(path_, name);
  std::optional<DiskFile> disk = ReadWhole(path);
  if (!disk) {
    std::optional<std::string> found = ResolveIgnoringCase(name);
    if (found) {
      path = *found;
      disk = ReadWhole(path);
    }
  }
  if (!disk) return nullptr;
  auto file = std::make_shared<const TableFile>(std::string(name), TextModeBytes(disk->bytes));
  if (tables_) {
    // The folder's watch sees changes made through the folder's own names; a link, or a file with other names
    // elsewhere, can change behind it, so such a file is checked at every read.
    struct stat link;
    const bool elsewhere = disk->st.st_nlink > 1 || ::lstat(path.c_str(), &link) != 0 || S_ISLNK(link.st_mode);
    tables_->Store(name, generation, file, std::move(path), FileIdentity::Of(disk->st), elsewhere);
  }
  return file;
}

std::optional<std::string> DataFolder::ReadText(std::string_view name) const {
  TableFilePtr file = Read(name);
  if (!file) return std::nullopt;
  return file->text();
}

}  // namespace glyphrecoder
