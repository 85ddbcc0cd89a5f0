#include "table_cache.h"

#include <pthread.h>
#include <sys/inotify.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <ctime>
#include <map>
#include <unordered_map>
#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

#include "files.h"

namespace glyphrecoder {
namespace {

int64_t Nanoseconds(const struct timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

// File systems whose files can change without the local kernel knowing: inotify misses those changes.
bool IsRemoteFileSystem(const std::string& path) {
  struct statfs fs;
  if (::statfs(path.c_str(), &fs) != 0) return true;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x65735546:  // FUSE
    case 0x00C36400:  // Ceph
    case 0x01021997:  // 9P
    case 0x5346414F:  // AFS
    case 0x73757245:  // Coda
      return true;
    default:
      return false;
  }
}

constexpr uint32_t kWatchMask = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

// At most this many folders are kept; a process that converts in many folders drops the oldest.
constexpr size_t kMaxFolders = 64;

// How long a look at a folder holds. Looking costs two system calls, which on some machines cost more than the
// conversion of a whole piece of text; calls that follow each other within this time share one look.
constexpr int64_t kDefaultCheckNs = 1'000'000;

int64_t MonotonicNs() {
  struct timespec t;
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return Nanoseconds(t);
}

class TableCache {
  // A look at a folder: the tables it found, when the path was looked up and the epoch the look belongs to.
  struct LastLook {
    std::string path;
    std::shared_ptr<FolderTables> tables;
    int64_t checkedAt = 0;
    uint64_t epoch = 0;
  };

 public:
  TableCache() {
    const char* off = std::getenv("GLYPHRECODER_NO_CACHE");
    enabled_ = !(off && *off && std::string_view(off) != "0");
    if (const char* check = std::getenv("GLYPHRECODER_CACHE_CHECK_US"); check && *check) {
      checkInterval_ = std::max<int64_t>(0, std::strtoll(check, nullptr, 10)) * 1000;
    }
    interval_.store(checkInterval_, std::memory_order_relaxed);
    // A fork while another thread holds the lock would leave the child's copy locked for ever.
    pthread_atfork([] { Instance().mutex_.lock(); }, [] { Instance().mutex_.unlock(); },
                   [] {
                     Instance().forked_ = true;
                     Instance().mutex_.unlock();
                   });
  }

  static TableCache& Instance() {
    static TableCache* cache = new TableCache;  // never destroyed: calls may run while the process exits
    return *cache;
  }

  bool enabled() const { return enabled_.load(std::memory_order_relaxed); }

  bool SetEnabled(bool on) {
    std::lock_guard lock(mutex_);
    bool was = enabled_.exchange(on);
    if (!on) DropAll();
    return was;
  }

  // The tables of the folder that the path names now. The folder is looked at again (which folder the path
  // names, and the changes queued for every watched folder) when it was last looked at `checkInterval_` or
  // longer ago; the current directory, which a chdir changes at once, is looked up at every call.
  std::shared_ptr<FolderTables> Folder(const std::string& path) {
    if (!enabled()) return nullptr;
    const int64_t now = MonotonicNs();
    // The path this thread named last, while its look holds: no lock, no lookup.
    thread_local LastLook last;
    const int64_t interval = interval_.load(std::memory_order_relaxed);
    if (!path.empty() && last.epoch == epoch_.load(std::memory_order_acquire) && last.path == path &&
        now - last.checkedAt < interval && now - drainedAtSeen_.load(std::memory_order_acquire) < interval) {
      return last.tables;
    }
    LastLook look = Look(path, now);
    std::shared_ptr<FolderTables> tables = look.tables;
    if (tables && !path.empty()) last = std::move(look);
    return tables;
  }

  // The look, with when the path was looked up and the epoch it belongs to, both as they were under the lock.
  LastLook Look(const std::string& path, int64_t now) {
    std::lock_guard lock(mutex_);
    LastLook look{path, LookLocked(path, now), byPath_checkedAt_, epoch_.load(std::memory_order_relaxed)};
    return look;
  }

  std::shared_ptr<FolderTables> LookLocked(const std::string& path, int64_t now) {
    if (!enabled()) return nullptr;
    if (forked_) {
      // The child shares the parent's change queue: reading it would take the parent's events. Start afresh.
      forked_ = false;
      if (fd_ >= 0) ::close(fd_);
      fd_ = -1;
      DropAll();
    }
    if (!path.empty()) {
      auto named = byPath_.find(path);
      if (named != byPath_.end() && now - named->second.checkedAt < checkInterval_ && now - drainedAt_ < checkInterval_) {
        byPath_checkedAt_ = named->second.checkedAt;
        return named->second.tables;
      }
    }

    const std::string where = path.empty() ? std::string(".") : path;
    struct stat st;
    if (::stat(where.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      byPath_.erase(path);
      return nullptr;
    }
    const Key key{st.st_dev, st.st_ino};
    if (fd_ < 0 && !inotifyRefused_) {
      fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      inotifyRefused_ = fd_ < 0;
    }
    // The change queue is read as often for the current directory as for a named folder: which folder is
    // current is looked up at every call, but a table changed there takes effect within the same time.
    if (now - drainedAt_ >= checkInterval_) {
      Drain();
      drainedAt_ = now;
      drainedAtSeen_.store(now, std::memory_order_release);
    }

    std::shared_ptr<FolderTables> tables;
    auto found = folders_.find(key);
    if (found != folders_.end()) {
      tables = found->second.tables;
    } else {
      int wd = -1;
      if (fd_ >= 0 && !IsRemoteFileSystem(where)) wd = ::inotify_add_watch(fd_, where.c_str(), kWatchMask);
      if (wd >= 0) {
        // A watch descriptor still on record belongs to a folder that is gone: this one took its number.
        auto stale = byWatch_.find(wd);
        if (stale != byWatch_.end()) folders_.erase(stale->second);
        byWatch_[wd] = key;
      }
      if (folders_.size() >= kMaxFolders) DropOldest();
      tables = std::make_shared<FolderTables>(wd >= 0, checkInterval_);
      folders_[key] = {tables, wd, ++age_};
    }
    if (!path.empty()) {
      if (byPath_.size() >= 4 * kMaxFolders) byPath_.clear();
      byPath_[path] = {tables, now};
      byPath_checkedAt_ = now;
    }
    return tables;
  }

  int64_t SetCheckInterval(int64_t ns) {
    std::lock_guard lock(mutex_);
    const int64_t was = checkInterval_;
    checkInterval_ = std::max<int64_t>(ns, 0);
    interval_.store(checkInterval_, std::memory_order_relaxed);
    DropAll();  // folders made under the old time keep it for their files
    return was;
  }

 private:
  struct Key {
    dev_t dev;
    ino_t ino;
    bool operator<(const Key& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
  };
  struct Watched {
    std::shared_ptr<FolderTables> tables;
    int wd;
    uint64_t age;
  };
  struct Named {
    std::shared_ptr<FolderTables> tables;
    int64_t checkedAt;
  };

  // Applies every queued change event. Called under mutex_.
  void Drain() {
    if (fd_ < 0) return;
    alignas(struct inotify_event) char buffer[16384];
    for (;;) {
      ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
        Apply(*event);
      }
    }
  }

  void Apply(const struct inotify_event& event) {
    if (event.mask & IN_Q_OVERFLOW) {
      // Events were lost: nothing kept can be trusted.
      for (auto& [key, folder] : folders_) folder.tables->Changed({});
      return;
    }
    auto watch = byWatch_.find(event.wd);
    if (watch == byWatch_.end()) return;
    auto folder = folders_.find(watch->second);
    if (event.mask & IN_IGNORED) {  // the folder is gone (or its watch was removed)
      epoch_.fetch_add(1, std::memory_order_acq_rel);
      if (folder != folders_.end()) {
        folder->second.tables->Changed({});
        folders_.erase(folder);
      }
      byWatch_.erase(watch);
      return;
    }
    if (folder == folders_.end()) return;
    std::string_view name = event.len ? std::string_view(event.name) : std::string_view();
    folder->second.tables->Changed(name);
  }

  void DropOldest() {
    auto oldest = folders_.begin();
    for (auto it = folders_.begin(); it != folders_.end(); ++it) {
      if (it->second.age < oldest->second.age) oldest = it;
    }
    if (oldest == folders_.end()) return;
    if (oldest->second.wd >= 0) {
      byWatch_.erase(oldest->second.wd);
      ::inotify_rm_watch(fd_, oldest->second.wd);
    }
    epoch_.fetch_add(1, std::memory_order_acq_rel);
    const std::shared_ptr<FolderTables> dropped = oldest->second.tables;
    folders_.erase(oldest);
    std::erase_if(byPath_, [&](const auto& named) { return named.second.tables == dropped; });
    Drain();
  }

  void DropAll() {
    epoch_.fetch_add(1, std::memory_order_acq_rel);
    if (fd_ >= 0) {
      for (auto& [wd, key] : byWatch_) ::inotify_rm_watch(fd_, wd);
    }
    byWatch_.clear();
    folders_.clear();
    byPath_.clear();
    Drain();  // the removed watches' last events, which name no folder now
  }

  std::mutex mutex_;
  std::atomic<bool> enabled_{true};
  std::atomic<bool> forked_{false};
  int fd_ = -1;
  bool inotifyRefused_ = false;
  uint64_t age_ = 0;
  int64_t drainedAt_ = INT64_MIN / 2;
  int64_t checkInterval_ = kDefaultCheckNs;
  int64_t byPath_checkedAt_ = 0;  // when the path of the last look was looked up (under mutex_)
  // What the lock-free path of Folder reads: a copy of the interval, the time of the last drain, and a number
  // that changes whenever a folder kept by a thread's last look may have been dropped.
  std::atomic<int64_t> interval_{kDefaultCheckNs};
  std::atomic<int64_t> drainedAtSeen_{INT64_MIN / 2};
  std::atomic<uint64_t> epoch_{1};
  std::map<Key, Watched> folders_;
  std::map<int, Key> byWatch_;
  std::unordered_map<std::string, Named> byPath_;
};

}  // namespace

FileIdentity FileIdentity::Of(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

TableFilePtr FolderTables::Find(std::string_view name, uint64_t& generation, bool& steady) {
  std::unique_lock lock(mutex_);
  generation = generation_.load(std::memory_order_relaxed);
  steady = false;
  auto it = tables_.find(name);
  if (it == tables_.end()) return nullptr;
  if (!it->second.checkEachRead) {
    steady = true;
    return it->second.file;
  }
  const int64_t now = MonotonicNs();
  if (now - it->second.checkedAt < interval_) return it->second.file;
  const std::string path = it->second.path;
  const FileIdentity id = it->second.id;
  lock.unlock();
  struct stat st;
  const bool same = ::stat(path.c_str(), &st) == 0 && FileIdentity::Of(st) == id;
  lock.lock();
  it = tables_.find(name);
  if (it == tables_.end()) return nullptr;
  if (same && it->second.id == id) {
    it->second.checkedAt = now;
    return it->second.file;
  }
  tables_.erase(it);
  generation = generation_.fetch_add(1, std::memory_order_acq_rel) + 1;
  return nullptr;
}

bool FolderTables::Store(std::string_view name, uint64_t generation, TableFilePtr file, std::string path,
                         FileIdentity id, bool checkEachRead) {
  std::lock_guard lock(mutex_);
  if (generation != generation_.load(std::memory_order_relaxed)) return false;
  const bool each = checkEachRead || !watched_;
  tables_.insert_or_assign(std::string(name), Entry{std::move(file), std::move(path), id, each, MonotonicNs()});
  return !each;
}

void FolderTables::Changed(std::string_view name) {
  std::lock_guard lock(mutex_);
  generation_.fetch_add(1, std::memory_order_acq_rel);
  if (name.empty()) {
    tables_.clear();
    return;
  }
  // A file that a cached name resolved to, or one whose name now decides how a cached name resolves (an exact
  // spelling appearing beside a match without regard to case).
  std::erase_if(tables_, [name](const auto& entry) {
    const std::string& path = entry.second.path;
    std::string_view base = path;
    if (size_t slash = base.rfind('/'); slash != std::string_view::npos) base.remove_prefix(slash + 1);
    return karvelo::sameNoCase(entry.first, name) || karvelo::sameNoCase(base, name);
  });
}

std::shared_ptr<FolderTables> CachedFolder(const std::string& path) { return TableCache::Instance().Folder(path); }

int64_t SetTableCacheCheckInterval(int64_t ns) { return TableCache::Instance().SetCheckInterval(ns); }

bool TableCacheEnabled() { return TableCache::Instance().enabled(); }

bool SetTableCacheEnabled(bool on) { return TableCache::Instance().SetEnabled(on); }

}  // namespace glyphrecoder
