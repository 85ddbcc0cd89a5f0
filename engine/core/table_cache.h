// The table cache: the table files of each data folder, kept parsed while they are unchanged on disk.
//
// A call looks at its folder when it starts (which folder its path names, and the change queue of the watched
// folders) and from then on reads its tables from memory. A folder is watched with inotify: the kernel queues an
// event for every file written, created, deleted, renamed or changed in its rights there, at the moment the
// change is made, so a look after a change sees it exactly as a fresh read would. Where no watch can be set (a
// network file system, the system's watch limit), and for files that are symbolic links or have other names
// elsewhere, the file's identity, size and change times are checked instead.
//
// A look costs two system calls, and on a virtual machine one system call can cost more than converting a whole
// piece of text. So calls within a millisecond of a look share it: a table changed, replaced or deleted takes
// effect at the first call that starts a millisecond or more after the change. The current directory is looked
// up at every call (a chdir takes effect at once). GLYPHRECODER_CACHE_CHECK_US sets that time in microseconds;
// 0 looks at every call.
//
// The cache can be turned off for the process (GLYPHRECODER_NO_CACHE=1 in the environment, or
// SetTableCacheEnabled); every read then goes to the disk, as the benchmarks and equivalence tests need.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "table_file.h"

namespace glyphrecoder {

// What tells one state of a file from another: a file replaced, rewritten or touched differs in one of these.
struct FileIdentity {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  int64_t mtimeNs = 0;
  int64_t ctimeNs = 0;

  static FileIdentity Of(const struct stat& st);
  bool operator==(const FileIdentity&) const = default;
};

// The cached tables of one folder.
class FolderTables {
 public:
  // `interval`: how long a check of a file's identity holds (for files that are not watched).
  FolderTables(bool watched, int64_t interval) : watched_(watched), interval_(interval) {}

  // The file cached under the name when it is still the file on disk, else null. `generation` receives the
  // state of the folder that a file read now from the disk belongs to (see Store). `steady` tells whether the
  // file found stays the file of that name until the folder's generation changes (a file checked at every read
  // does not).
  TableFilePtr Find(std::string_view name, uint64_t& generation, bool& steady);

  // Keeps a file read from `path` under the name, unless the folder changed since `generation` was taken (the
  // file read may then be older than the change). Returns whether the file is kept steady (as Find tells).
  bool Store(std::string_view name, uint64_t generation, TableFilePtr file, std::string path, FileIdentity id,
             bool checkEachRead);

  // The state of the folder: it changes whenever a file kept here may have changed, been replaced or gone.
  uint64_t Generation() const { return generation_.load(std::memory_order_acquire); }

  // A change to the file of that name (any case), or to the whole folder when the name is empty.
  void Changed(std::string_view name);

  bool watched() const { return watched_; }

 private:
  struct Entry {
    TableFilePtr file;
    std::string path;
    FileIdentity id;
    bool checkEachRead;
    int64_t checkedAt;
  };
  std::mutex mutex_;
  std::atomic<uint64_t> generation_{0};  // changed under mutex_, read without it
  const bool watched_;
  const int64_t interval_;
  // Looked up at every read of every call: hashed, and found by a view of the name without making a string.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  std::unordered_map<std::string, Entry, NameHash, std::equal_to<>> tables_;
};

// The cached tables of the folder (the current directory for an empty path) as a call starting now sees them;
// null when the cache is off or the folder cannot be looked at (reads then go to the disk).
std::shared_ptr<FolderTables> CachedFolder(const std::string& path);

// How long a look at a folder holds, in nanoseconds (0: every call looks); returns the time it replaces.
int64_t SetTableCacheCheckInterval(int64_t ns);

bool TableCacheEnabled();
// Turns the cache on or off for the whole process and returns whether it was on. Turning it off drops
// everything it kept.
bool SetTableCacheEnabled(bool on);

}  // namespace glyphrecoder
