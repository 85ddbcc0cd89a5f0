#include "dictionary_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <mutex>

#include "data_folder.h"
#include "engine.h"

namespace karvelo::translit {

namespace {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  explicit FileIdentity(const struct stat& st)
      : device(st.st_dev), inode(st.st_ino), size(st.st_size), modified(st.st_mtim), changed(st.st_ctim) {}

  bool operator==(const FileIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};

// File times come from a clock that ticks coarsely (and some file systems keep whole or even two seconds), so
// a file is trusted by its identity only when it was last modified this far before it was read: any later
// write stamps a later time. (A tool that puts the old time back changes the change time instead.)
constexpr time_t kSettleSeconds = 3;

bool settled(const FileIdentity& id) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return id.modified.tv_sec + kSettleSeconds < now.tv_sec;
}

struct Entry {
  FileIdentity identity;
  std::shared_ptr<const DictionaryText> text;
};

// Files of folders that are gone stay until they are looked up again; past this many the cache starts afresh.
constexpr std::size_t kMaxEntries = 256;

struct Cache {
  std::mutex mutex;
  std::unordered_map<std::string, Entry> entries;
  std::atomic<bool> on{true};
};

Cache& cache() {
  static Cache c;
  return c;
}

// The whole file and the identity of what was read, or nothing when it cannot be opened. A read error ends the
// text where it happened, as it ends the line reader's text.
bool readFile(const std::filesystem::path& file, std::string& bytes, struct stat& st) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return false;
  }
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

}  // namespace

const std::vector<std::string>* DictionaryText::find(const std::string& word) const {
  const auto it = words.find(word);
  return it == words.end() ? nullptr : &it->second;
}

DictionaryText parseDictionary(std::string_view bytes) {
  DictionaryText text;
  std::string english, iscii;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    splitDictLine(line, english, iscii);
    text.words[decodeStoredWord(english)].push_back(iscii);
  }
  return text;
}

std::shared_ptr<const DictionaryText> loadDictionary(const std::filesystem::path& dir, std::string_view name) {
  Cache& c = cache();
  // The name as spelled is the usual case, and its stat is the one the cache needs; only a miss searches the
  // folder for another spelling.
  std::filesystem::path file = dir / name;
  struct stat seen {};
  bool exists = ::stat(file.c_str(), &seen) == 0;
  if (!exists && errno == ENOENT) {
    file = fileIn(dir, name);
    exists = ::stat(file.c_str(), &seen) == 0;
  }
  const std::string key = file.string();
  const bool on = c.on.load(std::memory_order_relaxed);
  if (on) {
    const struct stat& st = seen;
    std::lock_guard lock(c.mutex);
    const auto it = c.entries.find(key);
    if (it != c.entries.end()) {
      if (exists && it->second.identity == FileIdentity(st)) return it->second.text;
      c.entries.erase(it);
    }
  }

  std::string bytes;
  struct stat st {};
  if (!readFile(file, bytes, st)) return nullptr;
  auto text = std::make_shared<const DictionaryText>(parseDictionary(bytes));
  const FileIdentity identity(st);
  if (on && S_ISREG(st.st_mode) && settled(identity)) {
    std::lock_guard lock(c.mutex);
    if (c.entries.size() >= kMaxEntries) c.entries.clear();
    c.entries.insert_or_assign(key, Entry{identity, text});
  }
  return text;
}

void forgetDictionary(const std::filesystem::path& file) {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  c.entries.erase(file.string());
}

bool setDictionaryCache(bool on) {
  Cache& c = cache();
  const bool was = c.on.exchange(on);
  if (!on) {
    std::lock_guard lock(c.mutex);
    c.entries.clear();
  }
  return was;
}

}  // namespace karvelo::translit
