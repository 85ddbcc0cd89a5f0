// Holds on tables for writing, across processes and threads.
//
// A hold is a write lock on one byte of a lock file beside the database, the byte chosen by the table's name
// (without regard to case), so runs into different tables of one database go on side by side. The locks are
// open-file-description locks: they belong to the descriptor, not to the process, so two threads of one process
// exclude each other as two processes do, and closing some other descriptor of the file never drops them.
//
// The lock file is removed by the holder that finds no other lock on it when it lets go. A run that opened the
// file before it was removed and then gets its lock finds the name no longer leads to its file, and starts again
// on the new one; so at any time at most one run holds a table.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include "files.h"
#include "store.h"

namespace karvelo::tables {

namespace fs = std::filesystem;

namespace {

// FNV-1a over the table's name in capitals: the byte of the lock file that stands for the table.
off_t byteOf(std::string_view table) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : upper(table)) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return static_cast<off_t>(h % (1ull << 30));
}

bool lock(int fd, short type, off_t start, off_t length) {
  struct flock l {};
  l.l_type = type;
  l.l_whence = SEEK_SET;
  l.l_start = start;
  l.l_len = length;
  return fcntl(fd, F_OFD_SETLK, &l) == 0;
}

// True while `path` names the file open as `fd`.
bool stillNamed(int fd, const fs::path& path) {
  struct stat open {}, named {};
  return fstat(fd, &open) == 0 && stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

}  // namespace

TableHold::TableHold(TableHold&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), lockFile_(std::move(other.lockFile_)) {}

TableHold& TableHold::operator=(TableHold&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    lockFile_ = std::move(other.lockFile_);
  }
  return *this;
}

TableHold::~TableHold() { Release(); }

void TableHold::Release() {
  if (fd_ < 0) return;
  // Nobody else holds or waits on a lock of the file: it goes, while this descriptor still bars the way.
  if (lock(fd_, F_WRLCK, 0, 0) && stillNamed(fd_, lockFile_)) ::unlink(lockFile_.c_str());
  ::close(fd_);
  fd_ = -1;
}

fs::path TableHold::LockFileOf(const fs::path& database) {
  std::error_code ec;
  const fs::path file = fs::absolute(resolveNoCase(database), ec).lexically_normal();
  fs::path folder = fs::weakly_canonical(file.parent_path(), ec);
  if (ec) folder = file.parent_path();
  return folder / ("." + file.filename().string() + ".lock");
}

TableHold HoldTable(const fs::path& database, std::string_view table, std::chrono::milliseconds wait,
                    const std::function<bool()>& stopped) {
  TableHold hold;
  hold.lockFile_ = TableHold::LockFileOf(database);
  const off_t byte = byteOf(table);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const int fd = ::open(hold.lockFile_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
      fail(kAccessError, "cannot make the lock file '" + hold.lockFile_.string() + "' of the database '" +
                             database.string() + "': " + std::strerror(errno));
    }
    bool taken = false;
    while (!(taken = lock(fd, F_WRLCK, byte, 1))) {
      if (errno != EAGAIN && errno != EACCES) {
        const int error = errno;
        ::close(fd);
        fail(kAccessError, "cannot lock '" + hold.lockFile_.string() + "': " + std::strerror(error));
      }
      if (stopped && stopped()) break;
      if (std::chrono::steady_clock::now() >= deadline) {
        ::close(fd);
        fail(kLocked, "the table '" + std::string(table) + "' of '" + database.string() +
                          "' is being written by another conversion; try again when it has finished");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!taken) {
      ::close(fd);
      return hold;  // stopped while waiting: nothing held
    }
    if (stillNamed(fd, hold.lockFile_)) {
      hold.fd_ = fd;
      return hold;
    }
    ::close(fd);  // the file was removed by the holder before: the hold is taken on the new one
  }
}

}  // namespace karvelo::tables
