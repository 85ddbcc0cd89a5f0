#include "data_folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <system_error>

namespace karvelo::translit {

namespace fs = std::filesystem;

namespace {

bool equalNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c | 0x20) : c; };
    return lower(x) == lower(y);
  });
}

// The entry of `dir` named `name` without regard to case, or `dir / name` when there is none.
fs::path findEntry(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  fs::path exact = dir / name;
  if (fs::exists(exact, ec)) return exact;
  for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (equalNoCase(entry, name)) return dir / entry;
  }
  return exact;
}

fs::path resolveFolder(std::string_view folder) {
  std::string text(folder);
  std::replace(text.begin(), text.end(), '\\', '/');
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  if (text.empty()) return {};
  fs::path given(text);
  std::error_code ec;
  if (fs::is_directory(given, ec)) return given;
  fs::path resolved = given.has_root_directory() ? given.root_path() : fs::path();
  for (const fs::path& part : given.relative_path()) {
    const std::string name = part.string();
    if (name.empty() || name == "." || name == "..") {
      resolved /= part;
      continue;
    }
    resolved = findEntry(resolved, name);
  }
  return resolved;
}

}  // namespace

fs::path dataFile(std::string_view folder, std::string_view name) {
  return findEntry(resolveFolder(folder), std::string(name));
}

bool readLines(const fs::path& file, std::vector<std::string>& lines) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return true;
}

bool appendLines(const fs::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file, std::ios::binary | std::ios::app);
  if (!out) return false;
  for (const std::string& line : lines) out << line << "\r\n";
  out.flush();
  return static_cast<bool>(out);
}

bool replaceFile(const fs::path& file, std::string_view content, std::string_view tempPrefix,
                 Durability durability) {
  std::string pattern = (file.parent_path() / (std::string(tempPrefix) + file.filename().string())).string();
  pattern += ".XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < content.size();) {
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  // mkstemp makes the file private: give it the replaced file's permissions, or those of a plain data file.
  struct stat existing {};
  const mode_t mode = stat(file.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
  ok = ok && fchmod(fd, mode) == 0;
  if (durability == Durability::Durable) ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (ok && rename(pattern.c_str(), file.c_str()) == 0) return true;
  unlink(pattern.c_str());
  return false;
}

}  // namespace karvelo::translit
