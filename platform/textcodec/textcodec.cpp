#include "textcodec.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <system_error>
#include <utility>
#include <vector>

#include "failure.h"
#include "registry.h"

namespace karvelo {
namespace fs = std::filesystem;

namespace {

using GlyphRecoderFn = int32_t (*)(unsigned char*, unsigned char*, int32_t, int32_t);


constexpr std::string_view kOpenMark = "(((";
constexpr std::string_view kCloseMark = ")))";

// Asks the kernel to back the storage of a large text with huge pages where it can. A converted text of many
// megabytes is written once from start to end into fresh memory, and touching it a page of 4 KB at a time costs
// a page fault for each page (on a virtual machine a fault costs more than converting the page's text). The
// advice is a hint: where it is refused the text is written as before.
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kAdvisedFrom = 2 * kHugePage;  // a smaller text is left to grow as any string does

void AdviseHugePages(std::string& text) {
  if (text.capacity() < kAdvisedFrom) return;
  const auto begin = reinterpret_cast<uintptr_t>(text.data());
  const uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t last = (begin + text.capacity()) & ~(kHugePage - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// Room in a large text for `more` bytes: it doubles, and its new storage gets the same advice.
void MakeRoom(std::string& text, size_t more) {
  if (text.capacity() < kAdvisedFrom || text.capacity() - text.size() >= more) return;
  text.reserve(std::max(2 * text.capacity(), text.size() + more));
  AdviseHugePages(text);
}

// A converted text whose result outgrows its source would double when it is full, copying all of it once more.
// When `made` bytes of result have come of `done` bytes of source (made at least kForeseenFrom), the room for the
// `left` bytes still to convert is taken at once, at that ratio and an eighth more (four times the source at
// most): the copy is of what is made so far, not of the whole. Room that cannot be had is not taken.
constexpr size_t kForeseenFrom = size_t{256} << 10;

void ForeseeRoom(std::string& text, size_t done, size_t made, size_t left) {
  const double ratio = std::min(1.125 * static_cast<double>(made) / static_cast<double>(done), 4.0);
  const size_t want = text.size() + static_cast<size_t>(ratio * static_cast<double>(left));
  if (want <= text.capacity()) return;
  try {
    text.reserve(want);
  } catch (const std::exception&) {
    return;  // the text grows as it needs, as before
  }
  AdviseHugePages(text);
}

}  // namespace

ConversionError::ConversionError(std::string title, std::string text)
    : std::runtime_error(title + ": " + text), title_(std::move(title)), text_(std::move(text)) {}

fs::path installFolder(const void* anchor) {
  std::string fromRegistry =
      clsRegistry().ReadValue(kHkeyLocalMachine, "Software\\Karvelo", "AppPath");
  if (!fromRegistry.empty()) {
    std::error_code ec;
    if (fs::is_directory(fromRegistry, ec)) return fs::path(fromRegistry);
  }
  return libraryFolder(anchor);
}

// ---- GlyphEngine ----

namespace {

using GlyphRecoderSizedFn = int32_t (*)(unsigned char*, int32_t, unsigned char*, int32_t, int32_t, int32_t);
using GlyphRecoderInFolderFn = int32_t (*)(unsigned char*, int32_t, unsigned char*, int32_t, int32_t, int32_t,
                                           const char*);
using GlyphRecoderLastFailureFn = int32_t (*)(char*, int32_t, char*, int32_t);

}  // namespace

GlyphEngine::GlyphEngine(fs::path library) : library_(std::move(library)) {}

GlyphEngine::~GlyphEngine() = default;

void GlyphEngine::bind() {
  std::lock_guard lock(binding_);
  if (plain_) return;
  if (!handle_) {
    handle_ = Library(library_);
    if (!handle_) {
      throw ConversionError("GlyphRecoder", "The engine library " + library_.string() +
                                                " cannot be loaded: " + handle_.error());
    }
  }
  plain_ = handle_.symbol<void*>("GlyphRecoder");
  if (!plain_) {
    throw ConversionError("GlyphRecoder", "The engine library " + library_.string() +
                                              " has no entry GlyphRecoder: " + handle_.error());
  }
  // The entries that take the buffer sizes and the table folder, and the failure query, where the library
  // has them.
  sized_ = handle_.symbol<void*>("GlyphRecoderSized");
  inFolder_ = handle_.symbol<void*>("GlyphRecoderInFolder");
  lastFailure_ = handle_.symbol<void*>("GlyphRecoderLastFailure");
}

void GlyphEngine::convertPiece(std::string& out, std::string_view piece, int32_t sourceCode, int32_t targetCode,
                               const fs::path& tableFolder) {
  // The engine may overwrite its source with an intermediate text, so it gets a copy. Both buffers are kept
  // from piece to piece, a text file being thousands of pieces, by each thread: threads convert side by side.
  thread_local std::vector<unsigned char> source;
  thread_local std::vector<unsigned char> target;
  // Copied whole (an element-wise copy between the two byte types costs as much as a fifth of the conversion).
  source.resize(piece.size() + 1);
  if (!piece.empty()) std::memcpy(source.data(), piece.data(), piece.size());
  source[piece.size()] = 0;
  const size_t room = std::max(kBufferChars + 1, 8 * piece.size() + 1);
  if (target.size() < room) target.resize(room);
  target[0] = 0;
  const int32_t sourceSize = static_cast<int32_t>(source.size());
  const int32_t targetSize = static_cast<int32_t>(target.size());
  clearLastFailure();
  int32_t n;
  if (!tableFolder.empty()) {
    // The tables are named to the engine; the caller's current directory is never changed for them.
    if (!inFolder_) {
      throw ConversionError("GlyphRecoder", "The engine library " + library_.string() +
                                                " has no entry GlyphRecoderInFolder to read its tables from " +
                                                tableFolder.string() + ".");
    }
    n = reinterpret_cast<GlyphRecoderInFolderFn>(inFolder_)(source.data(), sourceSize, target.data(), targetSize,
                                                           sourceCode, targetCode, tableFolder.c_str());
  } else if (sized_) {
    n = reinterpret_cast<GlyphRecoderSizedFn>(sized_)(source.data(), sourceSize, target.data(), targetSize,
                                                       sourceCode, targetCode);
  } else {
    n = reinterpret_cast<GlyphRecoderFn>(plain_)(source.data(), target.data(), sourceCode, targetCode);
  }
  if (n < 0) {
    if (lastFailure_) {
      char title[256] = {};
      char text[1024] = {};
      if (reinterpret_cast<GlyphRecoderLastFailureFn>(lastFailure_)(title, sizeof title, text, sizeof text)) {
        throw ConversionError(title, text);
      }
    }
    if (auto failure = lastFailure()) throw ConversionError(failure->title, failure->text);
    throw ConversionError("GlyphRecoder", "The text cannot be converted from " + std::to_string(sourceCode) +
                                              " to " + std::to_string(targetCode) + ".");
  }
  size_t length = std::min(static_cast<size_t>(n), target.size() - 1);
  out.append(reinterpret_cast<const char*>(target.data()), length);
}

std::string GlyphEngine::convert(std::string_view text, int32_t sourceCode, int32_t targetCode,
                                 const fs::path& tableFolder) {
  std::string out;
  appendConverted(out, text, sourceCode, targetCode, tableFolder);
  return out;
}

void GlyphEngine::appendConverted(std::string& out, std::string_view text, int32_t sourceCode, int32_t targetCode,
                                  const fs::path& tableFolder) {
  bind();
  size_t start = 0;
  while (true) {
    size_t zero = text.find('\0', start);
    std::string_view piece = text.substr(start, zero == std::string_view::npos ? std::string_view::npos
                                                                                : zero - start);
    if (!piece.empty() || zero == std::string_view::npos) {
      convertPiece(out, piece, sourceCode, targetCode, tableFolder);
    }
    if (zero == std::string_view::npos) break;
    out += '\0';
    start = zero + 1;
  }
}

// ---- TextCodeConverter ----

namespace {

fs::path appFolder() { return installFolder(reinterpret_cast<const void*>(&installFolder)); }

}  // namespace

TextCodeConverter::TextCodeConverter()
    : TextCodeConverter(findNoCase(appFolder(), "libGlyphRecoder.so"), findNoCase(appFolder(), "ConvDll")) {}

TextCodeConverter::TextCodeConverter(fs::path engineLibrary, fs::path tableFolder)
    : engine_(std::move(engineLibrary)), tableFolder_(std::move(tableFolder)) {}

void TextCodeConverter::convertPlain(std::string& out, std::string_view text, int32_t sourceCode,
                                     int32_t targetCode) {
  const size_t source = text.size(), start = out.size();
  bool foreseen = false;
  while (!text.empty()) {
    const size_t made = out.size() - start;
    if (!foreseen && made >= kForeseenFrom) {
      ForeseeRoom(out, source - text.size(), made, text.size());
      foreseen = true;
    }
    size_t take = text.size();
    if (take > kPieceBytes) {
      // Cut after the last line end, else after the last blank or tab, within the piece. Cutting inside a word
      // would part a letter from its signs (the two pieces would convert differently from the whole), so a
      // piece without such a byte runs on to the next one when that comes within kLongestPieceBytes; only a
      // longer stretch, which is no text, is cut at the piece's length.
      std::string_view window = text.substr(0, kPieceBytes);
      size_t at = window.rfind('\n');
      if (at == std::string_view::npos) at = window.find_last_of(" \t");
      if (at == std::string_view::npos) {
        // The end of the text ends a word too.
        const size_t next = std::min(text.find_first_of(" \t\n", kPieceBytes), text.size() - 1);
        if (next < kLongestPieceBytes) at = next;
      }
      take = (at == std::string_view::npos) ? kPieceBytes : at + 1;
    }
    MakeRoom(out, std::max(GlyphEngine::kBufferChars, 8 * take) + 1);  // room for the piece's result, as a rule
    engine_.appendConverted(out, text.substr(0, take), sourceCode, targetCode, tableFolder_);
    text.remove_prefix(take);
  }
}

std::string TextCodeConverter::ConvertText(std::string_view text, int32_t sourceCode, int32_t targetCode) {
  // One string grows with the pieces: a large text is not copied again at each level, and the room for a
  // text of the source's length is taken at once.
  std::string out;
  out.reserve(text.size());
  AdviseHugePages(out);
  while (!text.empty()) {
    size_t open = text.find(kOpenMark);
    convertPlain(out, text.substr(0, open), sourceCode, targetCode);
    if (open == std::string_view::npos) break;
    size_t close = text.find(kCloseMark, open + kOpenMark.size());
    size_t end = (close == std::string_view::npos) ? text.size() : close + kCloseMark.size();
    out.append(text.substr(open, end - open));
    text.remove_prefix(end);
  }
  return out;
}

std::string TextCodeConverter::NormalizeText(std::string_view text) const {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\0' && c != '\x7f') out += c;
  }
  return out;
}

}  // namespace karvelo
