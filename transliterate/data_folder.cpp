/*
 * Turns folder and file names into paths on disk, and reads and appends text lines. A folder is
 * resolved first, part by part when its given spelling is no directory, and the file name is then
 * matched among that folder's entries. No result is kept between calls.
 */
#include "data_folder.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace karvelo::translit {

namespace fs = std::filesystem;

namespace {

// The entry of `dir` named `name` without regard to case (the first in byte order when several are), or
// `dir / name` when there is none. `dir` has been found already, so only its own entries are searched.
fs::path findEntry(const fs::path& dir, const std::string& name) {
  fs::path exact = dir / name;
  std::error_code ec;
  if (fs::exists(exact, ec)) return exact;
  std::string best;
  // An empty path means the working directory, which the iterator can open only as "."; an error
  // ends the search with the best match so far.
  for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (karvelo::sameNoCase(entry, name) && (best.empty() || entry < best)) best = std::move(entry);
  }
  return best.empty() ? exact : dir / best;
}

fs::path resolveFolder(std::string_view folder) {
  std::string text(folder);
  std::replace(text.begin(), text.end(), '\\', '/');
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  if (text.empty()) return {};
  fs::path given(text);
  std::error_code ec;
  if (fs::is_directory(given, ec)) return given;
  // "/Data/X" starts at "/", finds "Data" there, then "X" inside the result; after a missing part,
  // later names keep their given spelling.
  fs::path resolved = given.has_root_directory() ? given.root_path() : fs::path();
  for (const fs::path& part : given.relative_path()) {
    const std::string name = part.string();
    // Directory iteration skips "." and "..", so a search would never find them.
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

fs::path dataFolderPath(std::string_view folder) { return resolveFolder(folder); }

fs::path fileIn(const fs::path& dir, std::string_view name) { return findEntry(dir, std::string(name)); }

bool readLines(const fs::path& file, std::vector<std::string>& lines) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Lines are added after what the vector already holds.
    lines.push_back(std::move(line));
  }
  return true;
}

bool appendLines(const fs::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file, std::ios::binary | std::ios::app);
  if (!out) return false;
  for (const std::string& line : lines) out << line << "\r\n";
  // Flushing first lets a failed write of buffered text show in the result.
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace karvelo::translit
