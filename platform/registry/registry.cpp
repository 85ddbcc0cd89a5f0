#include "registry.h"

#include "files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "failure.h"

namespace karvelo {
namespace {

namespace fs = std::filesystem;

// A comment line as it stands, and how many values of its section come before it.
struct Comment {
  size_t position;
  std::string line;
};

struct Section {
  std::string key;  // root name, "\", normalised subkey
  std::vector<std::pair<std::string, std::string>> values;
  std::vector<Comment> comments;  // in line order; a write keeps them where they stand among the values
};

std::string rootName(int32_t root) {
  switch (static_cast<uint32_t>(root)) {
    case 0x80000000u: return "HKEY_CLASSES_ROOT";
    case 0x80000001u: return "HKEY_CURRENT_USER";
    case 0x80000002u: return "HKEY_LOCAL_MACHINE";
    case 0x80000003u: return "HKEY_USERS";
    default: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "HKEY_%08X", static_cast<uint32_t>(root));
      return buf;
    }
  }
}

// "Software\\Karvelo\\" and "\\Software\\\\Karvelo" name the same key as "Software\\Karvelo".
std::string sectionKey(int32_t root, std::string_view subkey) {
  std::string key = rootName(root);
  size_t i = 0;
  while (i < subkey.size()) {
    size_t j = subkey.find('\\', i);
    if (j == std::string_view::npos) j = subkey.size();
    if (j > i) {
      key += '\\';
      key.append(subkey.substr(i, j - i));
    }
    i = j + 1;
  }
  return key;
}

std::string escape(std::string_view text, bool isName) {
  std::string out;
  out.reserve(text.size());
  // A name must not read as a section, comment or nothing at the start of a line.
  if (isName && !text.empty() && (text[0] == '[' || text[0] == ';' || text[0] == '#')) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(text[0]));
    out += buf;
    text.remove_prefix(1);
  }
  for (char c : text) {
    switch (c) {
      case '%': out += "%25"; break;
      case '\n': out += "%0A"; break;
      case '\r': out += "%0D"; break;
      case '=':
        if (isName) {
          out += "%3D";
          break;
        }
        [[fallthrough]];
      default: out += c;
    }
  }
  return out;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

struct Store {
  std::vector<std::string> preamble;  // the comments before the first section
  std::vector<Section> sections;
  // Some line is neither blank, a comment, a section header nor a value of a section: the parse passes it by,
  // so a write of what was parsed would lose it.
  bool damaged = false;
};

// A line is blank (or blanks and tabs), a comment (";" or "#" first), a section header ("[" first, "]" last but for blanks) or a
// value ("name=value") under the last header. Line ends may be CR LF, and a leading byte order mark (which
// some editors add) is no part of the first line. The values after a header without its "]" belong to no key
// that can be named, and are passed by with it.
Store parse(std::string_view content) {
  if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
  Store store;
  bool inSection = false;
  std::istringstream in{std::string(content)};
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    if (line[0] == ';' || line[0] == '#') {
      if (store.sections.empty()) {
        store.preamble.push_back(line);
      } else {
        Section& section = store.sections.back();
        section.comments.push_back({section.values.size(), line});
      }
      continue;
    }
    if (line[0] == '[') {
      // Text after the last "]" is passed by; the key is still the one between the brackets.
      const size_t close = line.rfind(']');
      inSection = close != std::string::npos;
      if (!inSection || line.find_first_not_of(" \t", close + 1) != std::string::npos) store.damaged = true;
      if (inSection) store.sections.push_back({unescape(std::string_view(line).substr(1, close - 1)), {}, {}});
      continue;
    }
    const size_t eq = line.find('=');
    if (!inSection || eq == std::string::npos) {
      store.damaged = true;
      continue;
    }
    store.sections.back().values.emplace_back(unescape(std::string_view(line).substr(0, eq)),
                                              unescape(std::string_view(line).substr(eq + 1)));
  }
  return store;
}

std::string serialise(const Store& store) {
  std::string out;
  for (const auto& line : store.preamble) {
    out += line;
    out += '\n';
  }
  if (!store.preamble.empty()) out += '\n';
  for (const auto& s : store.sections) {
    out += '[';
    out += escape(s.key, false);
    out += "]\n";
    auto comment = s.comments.begin();
    for (size_t i = 0; i <= s.values.size(); ++i) {
      for (; comment != s.comments.end() && comment->position <= i; ++comment) {
        out += comment->line;
        out += '\n';
      }
      if (i == s.values.size()) break;
      out += escape(s.values[i].first, true);
      out += '=';
      out += escape(s.values[i].second, false);
      out += '\n';
    }
    out += '\n';
  }
  return out;
}

bool readFile(const fs::path& file, std::string& content) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream buf;
  buf << in.rdbuf();
  content = buf.str();
  return true;
}

// Holds an exclusive lock on the store's lock file for as long as it lives.
class WriteLock {
 public:
  explicit WriteLock(const fs::path& store) {
    fs::path lockPath = store;
    lockPath += ".lock";
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) throw RegistryError("cannot open the registry lock " + lockPath.string() + ": " + std::strerror(errno));
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        int err = errno;
        ::close(fd_);
        throw RegistryError("cannot lock the registry " + store.string() + ": " + std::strerror(err));
      }
    }
  }
  ~WriteLock() {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

 private:
  int fd_ = -1;
};

void writeAtomically(const fs::path& file, const std::string& content) {
  if (!replaceFile(file, content, Durability::Durable)) {
    throw RegistryError("cannot write the registry " + file.string() + ": " + std::strerror(errno));
  }
}

bool writeAll(int fd, std::string_view content) {
  for (size_t done = 0; done < content.size();) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A copy beside the store ("<store>.damaged-...") that holds exactly these bytes, or an empty path.
fs::path keptAlready(const fs::path& store, std::string_view content) {
  const fs::path folder = store.has_parent_path() ? store.parent_path() : fs::path(".");
  const std::string prefix = store.filename().string() + ".damaged-";
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    std::string bytes;
    if (readFile(it->path(), bytes) && bytes == content) return it->path();
  }
  return {};
}

// Copies the bytes of a damaged store, as they were read, to "<store>.damaged-YYYYMMDD-HHMMSS" beside it
// (local time), or to the first of "...-2", "...-3" ... that does not exist yet: a copy kept earlier is never
// overwritten. The copy is on the disk, folder entry included, before the store is replaced. Throws
// RegistryError when no copy can be made; the store is then left as it is.
fs::path keepAside(const fs::path& store, std::string_view content) {
  // Another process that found the same damaged store while this one was reporting it (the lock is free then)
  // kept these very bytes already: that copy stands for them.
  if (fs::path same = keptAlready(store, content); !same.empty()) return same;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  fs::path base = store;
  base += ".damaged-";
  base += stamp;

  struct stat existing {};
  const mode_t mode = ::stat(store.c_str(), &existing) == 0 ? (existing.st_mode & 0666) : 0600;
  constexpr int kTries = 1000;
  for (int n = 1; n <= kTries; ++n) {
    fs::path kept = base;
    if (n > 1) kept += "-" + std::to_string(n);
    const int fd = ::open(kept.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno == EEXIST) continue;
    bool ok = fd >= 0 && writeAll(fd, content) && ::fsync(fd) == 0;
    const int err = errno;
    if (fd >= 0) ok = ::close(fd) == 0 && ok;
    if (ok) {
      const fs::path folderPath = kept.has_parent_path() ? kept.parent_path() : fs::path(".");
      const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
      }
      return kept;
    }
    if (fd >= 0) ::unlink(kept.c_str());
    throw RegistryError("cannot keep the damaged registry " + store.string() + " as " + kept.string() + ": " +
                        std::strerror(err));
  }
  throw RegistryError("cannot keep the damaged registry " + store.string() + ": every name from " + base.string() +
                      " to -" + std::to_string(kTries) + " is taken");
}

void reportKeptAside(const fs::path& store, const fs::path& kept) {
  reportFailure("Settings File Damaged",
                "The settings file " + store.string() + " has lines that cannot be read.\nIt has been kept as " +
                    kept.string() + " before a new settings file is written with the values that could be read.");
}

// A damaged store being reported, and the bytes that were kept of it.
struct DamageReport {
  const fs::path& file;
  const std::string& bytes;
};

// Under the store's lock: a damaged store is copied aside as it stands; returns the copy (empty when the store
// is sound) and its bytes in `keptBytes`.
fs::path keepDamaged(const fs::path& file, std::string& keptBytes) {
  WriteLock lock(file);
  std::string content;
  if (!readFile(file, content) || !parse(content).damaged) return {};
  fs::path kept = keepAside(file, content);
  keptBytes = std::move(content);
  return kept;
}

// The write under the store's lock; `kept` names the copy of a damaged store once one is made. A store that is
// still the damaged one already kept (`alreadyKept`) is not copied twice.
void storeValue(const fs::path& file, int32_t root, std::string_view subkey, std::string_view name,
                std::string_view value, const std::string* alreadyKept, fs::path& kept) {
  WriteLock lock(file);
  std::string content;
  Store store;
  if (readFile(file, content)) {
    store = parse(content);
    // What the parse passed by would be gone with this write: the store as it stands is kept first.
    if (store.damaged && !(alreadyKept && content == *alreadyKept)) kept = keepAside(file, content);
  }
  std::vector<Section>& sections = store.sections;

  const std::string key = sectionKey(root, subkey);
  Section* target = nullptr;
  for (auto& section : sections) {
    if (sameNoCase(section.key, key)) {
      target = &section;
      break;
    }
  }
  if (!target) {
    sections.push_back({key, {}, {}});
    target = &sections.back();
  }
  bool stored = false;
  for (auto& [valueName, stored_value] : target->values) {
    if (sameNoCase(valueName, name)) {
      stored_value.assign(value);
      stored = true;
      break;
    }
  }
  if (!stored) target->values.emplace_back(std::string(name), std::string(value));
  writeAtomically(file, serialise(store));
}

}  // namespace

clsRegistry::clsRegistry() : file_(defaultPath()) {}

clsRegistry::clsRegistry(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path clsRegistry::defaultPath() {
  if (const char* env = std::getenv("KARVELO_REGISTRY"); env && *env) return env;
  return stateFolder() / "registry.ini";
}

std::string clsRegistry::ReadValue(int32_t root, std::string_view subkey, std::string_view name) const {
  std::string content;
  if (!readFile(file_, content)) return "";
  const std::string key = sectionKey(root, subkey);
  for (const auto& section : parse(content).sections) {
    if (!sameNoCase(section.key, key)) continue;
    for (const auto& [valueName, value] : section.values) {
      if (sameNoCase(valueName, name)) return value;
    }
  }
  return "";
}

void clsRegistry::WriteValue(int32_t root, std::string_view subkey, std::string_view name, std::string_view value) {
  std::error_code ec;
  if (file_.has_parent_path()) {
    fs::create_directories(file_.parent_path(), ec);
    if (ec) throw RegistryError("cannot create the folder of the registry " + file_.string() + ": " + ec.message());
  }
  // A damaged store is kept aside and reported before the fresh one is written, and reported with the lock
  // released: a host's report (a message box) may wait on the user, and what it runs meanwhile may write
  // settings itself. The write then takes the lock again; a store damaged anew meanwhile is kept and reported too.
  // A write that the report itself makes (the host's box writing a setting) finds the damaged store kept already.
  thread_local const DamageReport* reporting = nullptr;
  std::string keptBytes;
  fs::path first;
  const std::string* alreadyKept = nullptr;
  if (reporting && reporting->file == file_) {
    alreadyKept = &reporting->bytes;
  } else {
    first = keepDamaged(file_, keptBytes);
    if (!first.empty()) {
      const DamageReport report{file_, keptBytes};
      const DamageReport* outer = std::exchange(reporting, &report);
      reportKeptAside(file_, first);
      reporting = outer;
      alreadyKept = &keptBytes;
    }
  }
  fs::path kept;
  try {
    storeValue(file_, root, subkey, name, value, alreadyKept, kept);
  } catch (const RegistryError&) {
    if (!kept.empty()) reportKeptAside(file_, kept);
    throw;
  }
  if (!kept.empty()) reportKeptAside(file_, kept);
}

}  // namespace karvelo
