#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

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
  if (path.empty() || fs::exists(path, ec)) return path;
  fs::path out = path.root_path();
  bool matching = true;
  for (const auto& part : path.relative_path()) {
    const std::string want = part.string();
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
    std::error_code step;
    if (it->is_directory(step)) {
      fs::create_directories(to, step);
    } else if (!fs::exists(findNoCase(to.parent_path(), to.filename().string()), step)) {
      fs::copy_file(it->path(), to, step);
      if (!step) fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, step);
    }
  }
  return target;
}

bool replaceFile(const fs::path& file, std::string_view content, Durability durability,
                 std::string_view tempPrefix) {
  std::string pattern = (file.parent_path() / (std::string(tempPrefix) + file.filename().string())).string();
  pattern += ".XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return false;
  bool ok = true;
  // The first failure's errno is what the caller learns (a full disk says so), whatever the clean-up sets.
  int failure = 0;
  const auto check = [&](bool good) {
    if (!good && ok) failure = errno;
    ok = ok && good;
  };
  for (size_t done = 0; ok && done < content.size();) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno != EINTR) check(false);
    } else {
      done += static_cast<size_t>(n);
    }
  }
  // mkstemp makes the file private: give it the replaced file's permissions, or those of a plain data file.
  struct stat existing {};
  const mode_t mode = ::stat(file.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
  if (ok) check(::fchmod(fd, mode) == 0);
  if (ok && durability == Durability::Durable) check(::fsync(fd) == 0);
  check(::close(fd) == 0);
  if (ok) check(::rename(pattern.c_str(), file.c_str()) == 0);
  if (ok) return true;
  ::unlink(pattern.c_str());
  errno = failure;
  return false;
}

}  // namespace karvelo
