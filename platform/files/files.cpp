/*
 * Finds files whatever the case of their names, seeds the per-user state folder, and replaces
 * files through temporaries. A ReplacementFile is opened beside its target, gathers bytes through
 * write(), and takes the target's place in commit(); replaceFile() runs that whole sequence for
 * content already in memory. Writers that need a real name use temporaryBeside() instead, whose
 * names carry the process id that removeStaleTemporaries() later reads back. Failures in the
 * replacement code are told through errno, so clean-up steps save and restore it.
 */
#include "files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <random>

namespace karvelo {

namespace fs = std::filesystem;

namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c | 0x20) : c; }

}  // namespace

bool sameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

fs::path resolveNoCase(const fs::path& path) {
  std::error_code ec;
  // A path that exists as spelled is returned at once, without listing any folder.
  if (path.empty() || fs::exists(path, ec)) return path;
  fs::path out = path.root_path();
  bool matching = true;
  for (const auto& part : path.relative_path()) {
    const std::string want = part.string();
    // Dot components, and whatever follows the first component without a match, are appended as
    // given: nothing below a missing folder could be looked up.
    if (!matching || want.empty() || want == "." || want == "..") {
      out /= part;
      continue;
    }
    fs::path exact = out / part;
    if (fs::exists(exact, ec)) {
      out = exact;
      continue;
    }
    std::string best;
    for (fs::directory_iterator it(out.empty() ? fs::path(".") : out, ec), end; !ec && it != end;
         it.increment(ec)) {
      std::string name = it->path().filename().string();
      // For "main.dll" in a folder holding "Main.dll" and "MAIN.dll", "MAIN.dll" wins because 'A'
      // sorts before 'a'. Taking the smallest name keeps the result independent of the order in
      // which the system lists the folder.
      if (sameNoCase(name, want) && (best.empty() || name < best)) best = name;
    }
    if (best.empty()) {
      matching = false;
      out /= part;
    } else {
      out /= best;
    }
  }
  return out;
}

fs::path findNoCase(const fs::path& folder, std::string_view name) {
  return resolveNoCase(folder / std::string(name));
}

fs::path stateFolder() {
  // A relative XDG_STATE_HOME is passed over, as it would make the state folder depend on the
  // current directory.
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg == '/') return fs::path(xdg) / "karvelo";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "state" / "karvelo";
  return fs::temp_directory_path() / "karvelo";
}

fs::path seededStateFolder(const fs::path& installFolder, std::string_view relative) {
  const fs::path target = stateFolder() / std::string(relative);
  std::error_code ec;
  fs::create_directories(target, ec);
  if (ec) throw FileError("cannot create the folder " + target.string() + ": " + ec.message());
  const fs::path source = findNoCase(installFolder, relative);
  if (!fs::is_directory(source, ec)) return target;
  for (fs::recursive_directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path to = target / fs::relative(it->path(), source);
    // Errors of a single entry go to step, so a file that cannot be copied is skipped and the walk
    // goes on. An error in ec belongs to the walk itself and ends it.
    std::error_code step;
    if (it->is_directory(step)) {
      fs::create_directories(to, step);
    } else if (!fs::exists(findNoCase(to.parent_path(), to.filename().string()), step)) {
      fs::copy_file(it->path(), to, step);
      // The copy takes over its source's permissions, and an installed file may be read-only, so
      // the owner is given read and write access.
      if (!step) fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, step);
    }
  }
  return target;
}

namespace {

// The marker of temporaryBeside's names, followed by the writer's process id and a random tag.
constexpr std::string_view kTempMarker = ".karvelo-tmp-";

std::string randomTag() {
  // A generator for each thread: files are written side by side.
  thread_local std::mt19937_64 rng{std::random_device{}()};
  char tag[17];
  std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(rng()));
  return tag;
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// The process id in a name of temporaryBeside's shape, or 0 when the name has another shape.
pid_t writerOf(std::string_view name) {
  // The last marker counts, since the file's own name may contain one too. In
  // ".report.karvelo-tmp-4121-0123456789abcdef.tmp" the marker starts at 7, the digits give 4121,
  // the dash and sixteen hex digits follow, and ".tmp" is the allowed ending.
  const size_t marker = name.rfind(kTempMarker);
  if (name.size() < 2 || name[0] != '.' || marker == std::string_view::npos || marker == 0) return 0;
  std::string_view rest = name.substr(marker + kTempMarker.size());
  long long pid = 0;
  size_t i = 0;
  for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9' && i < 10; ++i) pid = pid * 10 + (rest[i] - '0');
  // With more than ten digits the loop stops at a digit instead of the dash, and the name is
  // refused.
  if (i == 0 || pid <= 0 || i >= rest.size() || rest[i] != '-') return 0;
  rest.remove_prefix(i + 1);
  if (rest.size() < 16 || !std::all_of(rest.begin(), rest.begin() + 16, isHex)) return 0;
  rest.remove_prefix(16);
  // Then ".tmp", or the file's own extension, or nothing for a file without one.
  if (!rest.empty() && (rest[0] != '.' || rest.find('.', 1) != std::string_view::npos)) return 0;
  return static_cast<pid_t>(pid);
}

// Whether an unnamed file can be given a name later: through its entry in /proc.
bool procFdsVisible() { return ::access("/proc/self/fd", X_OK) == 0; }

}  // namespace

ReplacementFile::ReplacementFile(const fs::path& target, std::string_view tempPrefix, unsigned newFileMode)
    : target_(target), folder_(target.parent_path().empty() ? fs::path(".") : target.parent_path()),
      prefix_(tempPrefix) {
  struct stat existing {};
  // Taken from the target before anything is made. It is set later with fchmod, which the umask
  // does not narrow, so a new file gets exactly newFileMode.
  const mode_t mode = ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : mode_t(newFileMode);
  if (procFdsVisible()) {
    fd_ = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    unnamed_ = fd_ >= 0;
  }
  if (fd_ < 0) {
    // The file system makes no unnamed files (or /proc cannot name one later): a hidden name from the start.
    std::string pattern = (folder_ / (prefix_ + target.filename().string() + ".XXXXXX")).string();
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) return;
    named_ = pattern;
  }
  // Unnamed and mkstemp files are private: give the file the replaced one's permissions, or the new-file ones.
  if (::fchmod(fd_, mode) != 0) {
    // Closing and unlinking may overwrite errno, which the caller reads once isOpen() turns out
    // false.
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    if (!named_.empty()) ::unlink(named_.c_str());
    named_.clear();
    errno = error;
  }
}

// After a successful commit fd_ is -1 and named_ is empty, so nothing happens here. Otherwise an
// unnamed file vanishes with its descriptor and a named one is unlinked.
ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!named_.empty()) ::unlink(named_.c_str());
}

bool ReplacementFile::put(std::string_view bytes) {
  for (size_t done = 0; done < bytes.size();) {
    // One call may take fewer bytes than asked, so the loop goes on from done; a call interrupted
    // by a signal is repeated.
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno != EINTR) return false;
    } else {
      done += static_cast<size_t>(n);
    }
  }
  return true;
}

bool ReplacementFile::write(std::string_view bytes) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  // With 65000 bytes pending, 1000 more would pass the 65536 limit, so the 65000 go to the file
  // and the 1000 start a new buffer. A piece of 65536 bytes or more skips the buffer, after the
  // pending bytes are out so that the order holds.
  if (pending_.size() + bytes.size() <= kBuffer) {
    pending_.append(bytes);
    return true;
  }
  if (!put(pending_)) return false;
  pending_.clear();
  if (bytes.size() >= kBuffer) return put(bytes);
  pending_.append(bytes);
  return true;
}

bool ReplacementFile::commit(Durability durability) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  // The first failure's errno is what the caller learns (a full disk says so), whatever the clean-up sets.
  const auto failed = [this] {
    const int error = errno;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!named_.empty()) ::unlink(named_.c_str());
    named_.clear();
    errno = error;
    return false;
  };
  if (!put(pending_)) return failed();
  pending_.clear();
  if (durability == Durability::Durable && ::fsync(fd_) != 0) return failed();
  if (unnamed_) {
    // The unnamed file gets its hidden name only now, for as long as the rename takes.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0;; ++attempt) {
      fs::path name = folder_ / (prefix_ + target_.filename().string() + "." + randomTag());
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        named_ = std::move(name);
        break;
      }
      // A name already taken leads to another random tag, up to 17 tries in all; other errors end
      // the commit at once.
      if (errno != EEXIST || attempt == 16) return failed();
    }
  }
  const int fd = fd_;
  // Cleared before the close, so that failed() does not close the same number again, which another
  // thread may have been given by then.
  fd_ = -1;
  // Some file systems report a lost write only at close, so the target is not replaced until the
  // close has succeeded.
  if (::close(fd) != 0) return failed();
  if (::rename(named_.c_str(), target_.c_str()) != 0) return failed();
  named_.clear();
  return true;
}

fs::path temporaryBeside(const fs::path& file, bool keepExtension) {
  // For "data.mdb" and process 4121 the name is ".data.mdb.karvelo-tmp-4121-<tag>.tmp", or
  // ".data.karvelo-tmp-4121-<tag>.mdb" with keepExtension. writerOf() parses this shape, so the
  // two must change together.
  const std::string mark = std::string(kTempMarker) + std::to_string(::getpid()) + "-" + randomTag();
  if (keepExtension) return file.parent_path() / ("." + file.stem().string() + mark + file.extension().string());
  return file.parent_path() / ("." + file.filename().string() + mark + ".tmp");
}

int removeStaleTemporaries(const fs::path& folder) {
  int removed = 0;
  std::error_code ec;
  const fs::path where = folder.empty() ? fs::path(".") : folder;
  for (fs::directory_iterator it(where, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const pid_t pid = writerOf(name);
    // Names of this process are skipped as well, since another of its threads may still be writing
    // one.
    if (pid == 0 || pid == ::getpid()) continue;
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    // A process that is there (or that is not ours to signal) may still be writing.
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

bool replaceFile(const fs::path& file, std::string_view content, Durability durability,
                 std::string_view tempPrefix) {
  int failure = 0;
  {
    ReplacementFile out(file, tempPrefix);
    // Read right after the constructor, while errno still tells why no file could be made. The
    // destructor at the end of the block may change errno, so failure carries the reason past it.
    failure = errno;
    if (out.isOpen()) {
      if (out.write(content) && out.commit(durability)) return true;
      failure = errno;
    }
  }
  errno = failure;
  return false;
}

}  // namespace karvelo
