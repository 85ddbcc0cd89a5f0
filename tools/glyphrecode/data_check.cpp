/*
 * Checks the files of a folder against a manifest that gives each one's name, size and SHA-256.
 * The manifest is parsed completely before a listed file is opened, so a damaged one ends the run
 * with a message and no partial report. Each entry is then looked up in the folder, hashed and
 * compared, and each mismatch becomes one report line. Parsing problems travel as a thrown
 * ManifestError that CheckData catches, while problems with a single file come back as text and do
 * not stop the loop.
 */
#include "data_check.h"

#include <openssl/evp.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "files.h"

namespace glyphrecode {
namespace {

namespace fs = std::filesystem;

struct Entry {
  std::string name;
  uint64_t size = 0;
  std::string sha256;
  size_t line = 0;
};

struct ManifestError {
  std::string text;
};

// Upper-case digits are refused because Hex writes lower case and the digests are later compared
// as plain strings.
bool IsHex64(std::string_view s) {
  if (s.size() != 64) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// A plain file name of the folder: no folder part, nothing that would lead out of it.
bool IsPlainName(std::string_view s) {
  // A NUL has to be refused because system calls take the path as a C string and would stop there,
  // opening a different name from the one listed.
  return !s.empty() && s != "." && s != ".." && s.find('/') == std::string_view::npos &&
         s.find('\0') == std::string_view::npos;
}

// The whole field must be decimal digits: from_chars takes no leading space or plus sign, the end
// check refuses trailing text such as "12k", and a value beyond 64 bits comes back as an error.
std::optional<uint64_t> ParseSize(std::string_view s) {
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Empty fields are kept, so "a\t5\t" gives three fields with the last one empty, and an empty line
// gives a single empty field. The views point into the caller's text, which must outlive them.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

// Throws ManifestError at the first problem, so a returned list is complete: names are unique and
// the count agrees with the closing line.
std::vector<Entry> ParseManifest(std::string_view text) {
  if (text.empty()) throw ManifestError{"it is empty"};
  if (text.back() != '\n') throw ManifestError{"it is cut short (its last line has no line end)"};
  std::vector<Entry> entries;
  std::set<std::string, std::less<>> names;
  std::optional<uint64_t> closingCount;
  size_t lineNo = 0;
  for (size_t start = 0; start < text.size();) {
    // A line end is always found here, since the text is known to end with one.
    const size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    const std::string where = "line " + std::to_string(lineNo);
    if (closingCount) throw ManifestError{where + " follows the closing line"};
    if (line.starts_with('#')) {
      // Comments, and the closing line that counts the entries.
      constexpr std::string_view kFiles = " files";
      // For "# 12 files" the size is 10, so the substring starts at 2 and is 2 long, giving "12".
      // The size test demands at least one character between "# " and " files". If that part is
      // not a number, as in "# all files", closingCount stays empty and the line counts as an
      // ordinary comment.
      if (line.ends_with(kFiles) && line.size() > 2 + kFiles.size() && line[1] == ' ') {
        closingCount = ParseSize(line.substr(2, line.size() - 2 - kFiles.size()));
      }
      continue;
    }
    std::vector<std::string_view> fields = SplitTabs(line);
    if (fields.size() != 3) throw ManifestError{where + " does not have the three fields name, size and SHA-256"};
    std::optional<uint64_t> size = ParseSize(fields[1]);
    if (!IsPlainName(fields[0])) throw ManifestError{where + " does not name a file of the folder"};
    if (!size) throw ManifestError{where + " has no size in bytes"};
    if (!IsHex64(fields[2])) throw ManifestError{where + " has no SHA-256 (64 lower-case hex digits)"};
    if (!names.emplace(fields[0]).second) {
      throw ManifestError{where + " lists " + std::string(fields[0]) + " a second time"};
    }
    entries.push_back({std::string(fields[0]), *size, std::string(fields[2]), lineNo});
  }
  if (!closingCount) throw ManifestError{"it is cut short (the closing line \"# N files\" is missing)"};
  // Catches whole lines lost from the middle, which the checks on single lines cannot see: four
  // entries above "# 5 files" are refused.
  if (*closingCount != entries.size()) {
    throw ManifestError{"it lists " + std::to_string(entries.size()) + " files where its closing line counts " +
                        std::to_string(*closingCount)};
  }
  return entries;
}

struct Digest {
  uint64_t size = 0;
  std::string sha256;
};

// Each byte gives two digits, high half first: 0x3c becomes "3c". The 32 bytes of a SHA-256 thus
// give the 64 characters that the manifest holds.
std::string Hex(const unsigned char* bytes, unsigned int n) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s;
  for (unsigned int i = 0; i < n; ++i) {
    s.push_back(kDigits[bytes[i] >> 4]);
    s.push_back(kDigits[bytes[i] & 15]);
  }
  return s;
}

// The size and SHA-256 of a file, or the reason it cannot be read.
std::optional<Digest> DigestOf(const fs::path& path, std::string& reason) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    reason = std::strerror(errno);
    return std::nullopt;
  }
  // The unique_ptr frees the context on every return path, including the early ones.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) {
    reason = "SHA-256 is not available";
    return std::nullopt;
  }
  Digest digest;
  std::vector<char> buffer(1 << 16);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The last read usually comes up short and sets the fail state, yet its bytes are in the
    // buffer. They are counted and hashed before the loop tests the stream again.
    const auto got = static_cast<size_t>(in.gcount());
    digest.size += got;
    if (got > 0 && EVP_DigestUpdate(ctx.get(), buffer.data(), got) != 1) {
      reason = "SHA-256 failed";
      return std::nullopt;
    }
  }
  // Reaching the end of the file also stops the loop, so only the bad state tells a real read
  // error from a normal finish.
  if (in.bad()) {
    reason = std::strerror(errno);
    return std::nullopt;
  }
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_DigestFinal_ex(ctx.get(), md, &n) != 1) {
    reason = "SHA-256 failed";
    return std::nullopt;
  }
  digest.sha256 = Hex(md, n);
  return digest;
}

// What is wrong with one listed file, or "" when it matches.
std::string Fault(const fs::path& folder, const Entry& entry) {
  const fs::path path = karvelo::findNoCase(folder, entry.name);
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status)) return "missing";
  if (!fs::is_regular_file(status)) return "not a file";
  std::string reason;
  std::optional<Digest> digest = DigestOf(path, reason);
  if (!digest) return "cannot be read: " + reason;
  // Size is compared before the hash because a differing size would change the hash too, and the
  // two byte counts tell the reader more.
  if (digest->size != entry.size) {
    return std::to_string(digest->size) + " bytes where the manifest has " + std::to_string(entry.size);
  }
  if (digest->sha256 != entry.sha256) return "its SHA-256 differs from the manifest's (same size)";
  return {};
}

}  // namespace

// Returns 0 when all listed files match, 1 when at least one does not, and 2 when the manifest
// itself cannot be used. Mismatches and the summary go to report, manifest problems to errors.
// Files in the folder that the manifest does not list are not looked at.
int CheckData(const std::string& folder, std::ostream& report, std::ostream& errors) {
  const fs::path manifest = karvelo::findNoCase(folder, kManifestName);
  std::error_code ec;
  if (!fs::is_regular_file(manifest, ec)) {
    errors << "glyphrecode: " << manifest.string() << " is missing or not a file: the tables of " << folder
           << " cannot be checked\n";
    return 2;
  }
  std::ifstream in(manifest, std::ios::binary);
  if (!in) {
    errors << "glyphrecode: " << manifest.string() << " cannot be read: " << std::strerror(errno) << "\n";
    return 2;
  }
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    errors << "glyphrecode: " << manifest.string() << " cannot be read: " << std::strerror(errno) << "\n";
    return 2;
  }
  std::vector<Entry> entries;
  try {
    entries = ParseManifest(text);
  } catch (const ManifestError& e) {
    errors << "glyphrecode: " << manifest.string() << " is damaged: " << e.text
           << "; the tables cannot be checked\n";
    return 2;
  }

  size_t bad = 0;
  for (const Entry& entry : entries) {
    std::string fault = Fault(folder, entry);
    if (fault.empty()) continue;
    ++bad;
    report << entry.name << ": " << fault << "\n";
  }
  report << entries.size() << " files checked against " << manifest.string() << ": ";
  if (bad == 0) {
    report << "all match\n";
  } else {
    report << bad << (bad == 1 ? " differs" : " differ") << "\n";
  }
  return bad == 0 ? 0 : 1;
}

}  // namespace glyphrecode
