#include "data_folder.h"

#include "files.h"
#include "table_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <charconv>
#include <unordered_map>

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

void DataFolder::Open(std::string_view path) {
  Close();
  path_.assign(path);
  tables_ = CachedFolder(path_);
}

void DataFolder::Close() {
  tables_.reset();
  for (size_t i = 0; i < readCount_; ++i) read_[i].reset();
  readCount_ = 0;
  unsteady_ = false;
}

namespace {

// The files that this thread found steady in the table cache of one folder, while the folder's generation is
// the one they were found at: every call reads the same few names, and these are found without a lock or a hash.
struct SteadyReads {
  static constexpr size_t kNameBytes = 32;  // longer names are not kept here
  struct Entry {
    std::array<uint64_t, kNameBytes / 8> name;  // the name's bytes, padded with zeros
    size_t size;
    TableFilePtr file;
  };
  std::shared_ptr<FolderTables> folder;  // kept alive, so that its address names it
  uint64_t generation = 0;
  std::array<Entry, 16> entries;
  size_t count = 0;

  static bool Pack(std::string_view name, std::array<uint64_t, kNameBytes / 8>& packed) {
    if (name.size() >= kNameBytes) return false;
    packed = {};
    std::memcpy(packed.data(), name.data(), name.size());
    return true;
  }
  // The file kept under the name for the folder as it is now, or null.
  TableFilePtr Find(const FolderTables* tables, uint64_t now, std::string_view name) {
    if (folder.get() != tables || generation != now) return nullptr;
    std::array<uint64_t, kNameBytes / 8> packed;
    if (!Pack(name, packed)) return nullptr;
    for (size_t i = 0; i < count; ++i) {
      if (entries[i].size == name.size() && entries[i].name == packed) return entries[i].file;
    }
    return nullptr;
  }
  void Keep(const std::shared_ptr<FolderTables>& tables, uint64_t at, std::string_view name, TableFilePtr file) {
    if (folder != tables || generation != at) {
      folder = tables;
      generation = at;
      for (size_t i = 0; i < count; ++i) entries[i].file.reset();
      count = 0;
    }
    if (count == entries.size()) return;
    Entry& entry = entries[count];
    if (!Pack(name, entry.name)) return;
    entry.size = name.size();
    entry.file = std::move(file);
    ++count;
  }
};
thread_local SteadyReads t_steady;

}  // namespace

TableFilePtr DataFolder::Read(std::string_view name) const {
  if (name.empty() || name.find('/') != std::string_view::npos) return nullptr;
  uint64_t generation = 0;
  if (tables_) {
    if (TableFilePtr file = t_steady.Find(tables_.get(), tables_->Generation(), name)) return file;
    for (size_t i = 0; i < readCount_; ++i) {
      if (read_[i]->name() == name) return read_[i];
    }
    bool steady = false;
    if (TableFilePtr file = tables_->Find(name, generation, steady)) {
      if (steady) {
        t_steady.Keep(tables_, generation, name, file);
      } else {
        unsteady_ = true;
      }
      if (readCount_ < read_.size()) read_[readCount_++] = file;
      return file;
    }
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
  const size_t rawSize = disk->bytes.size();
  auto file = std::make_shared<const TableFile>(std::string(name), TextModeBytes(disk->bytes), rawSize);
  if (tables_) {
    // The folder's watch sees changes made through the folder's own names; a link, or a file with other names
    // elsewhere, can change behind it, so such a file is checked at every read.
    struct stat link;
    const bool elsewhere = disk->st.st_nlink > 1 || ::lstat(path.c_str(), &link) != 0 || S_ISLNK(link.st_mode);
    if (tables_->Store(name, generation, file, std::move(path), FileIdentity::Of(disk->st), elsewhere)) {
      t_steady.Keep(tables_, generation, name, file);
    } else {
      unsteady_ = true;
    }
    if (readCount_ < read_.size()) read_[readCount_++] = file;
  }
  return file;
}

namespace {

// The manifest's sizes by file name (lower case): lines "name<TAB>bytes<TAB>checksum"; "#" starts a comment.
using ManifestSizes = std::unordered_map<std::string, size_t>;

std::string Lower(std::string_view s) {
  std::string lower(s);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

ManifestSizes ParseManifest(std::string_view text) {
  ManifestSizes sizes;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    const std::string_view bytes = line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
    size_t value = 0;
    auto [at, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
    if (error == std::errc() && at == bytes.data() + bytes.size()) sizes[Lower(line.substr(0, tab))] = value;
  }
  return sizes;
}

constexpr Parser<ManifestSizes> kManifestSizes{&ParseManifest};

}  // namespace

std::optional<std::string> DataFolder::Damage(const TableFile& file) const {
  if (file.rawSize() == 0) return "The table file " + file.name() + " is empty: it is damaged.";
  TableFilePtr manifest = Read("manifest.txt");
  if (!manifest || file.agreesWith() == manifest->serial()) return std::nullopt;
  const ManifestSizes& sizes = manifest->Parsed(kManifestSizes);
  auto expected = sizes.find(Lower(file.name()));
  if (expected == sizes.end() || expected->second == file.rawSize()) {
    file.SetAgreesWith(manifest->serial());
    return std::nullopt;
  }
  return "The table file " + file.name() + " is " + std::to_string(file.rawSize()) + " bytes where the installed table has " +
         std::to_string(expected->second) + (file.rawSize() < expected->second ? ": it is cut short." : ": it is damaged.");
}

std::optional<std::string> DataFolder::ReadText(std::string_view name) const {
  TableFilePtr file = Read(name);
  if (!file) return std::nullopt;
  return file->text();
}

}  // namespace glyphrecoder
