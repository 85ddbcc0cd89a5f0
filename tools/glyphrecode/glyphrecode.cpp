// glyphrecode --from CODE --to CODE [--data DIR]
// glyphrecode --check-data DIR
//
// Reads a text on stdin, converts it from one font code to another through libGlyphRecoder.so (loaded with
// dlopen from the program's own folder, as the engine's callers load it) and writes the converted bytes on
// stdout. The table files are read from DIR, or from the current directory. On a failure the failure's title and
// text go to stderr, nothing goes to stdout and the exit status is 1; a usage error or a library that cannot be
// loaded gives 2.
//
// The engine takes a NUL-terminated text and refuses a result of more than 1000 bytes, so the whole input never
// goes to it in one call: the text between zero bytes converts on its own and each zero byte is written through
// as it stands, and a long text is handed over in pieces cut as TextCodeConverter cuts them, never inside a run
// of English text in its marks. The output is written only once every piece has converted.
//
// --check-data DIR compares the table files of DIR with the manifest the build wrote beside them (see
// data_check.h).
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "data_check.h"
#include "failure.h"
#include "glyphrecoder.h"
#include "loader.h"

namespace {

using InFolderFn = decltype(&GlyphRecoderInFolder);
using LastFailureFn = decltype(&GlyphRecoderLastFailure);
using SetHookFn = decltype(&KarveloSetFailureHook);

// The pieces of a long text, as TextCodeConverter makes them: the engine refuses a result over 1000 bytes and a
// converted text may run to a few times its source, so a text longer than kPieceBytes is cut after the last
// line end of the piece, else after its last blank or tab. A word that runs past the piece goes over whole up to
// kLongestPieceBytes; only a longer stretch without a break, which is no text, is cut at the piece's length. Unlike
// TextCodeConverter, which takes the English runs out before it cuts, this tool hands them to the engine with
// their text, so it moves a cut out of a run (OutsideMarks).
constexpr size_t kPieceBytes = 250;
constexpr size_t kLongestPieceBytes = 500;

int Usage() {
  std::cerr << "usage: glyphrecode --from CODE --to CODE [--data DIR]  (text on stdin, converted text on stdout)\n"
               "       glyphrecode --check-data DIR  (compares the table files of DIR with its manifest)\n";
  return 2;
}

bool ParseCode(const char* text, int32_t& code) {
  char* end = nullptr;
  errno = 0;
  long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < INT32_MIN || value > INT32_MAX) return false;
  code = static_cast<int32_t>(value);
  return true;
}

std::string OwnFolder() {
  std::vector<char> path(4096);
  ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return {};
  std::string exe(path.data(), static_cast<size_t>(n));
  size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

// The library reports its failure boxes through the failure hook; this program prints them itself.
void Quiet(int, const char*, const char*, void*) {}

// A cut never falls inside a run of English text in its marks: the engines copy such a run through whole, from
// its "(((" to its ")))", and the second half of a run cut in two would be converted as Devanagari. Runs are
// found as the engines find them, from the start of the text. A cut inside a run moves to where the run begins,
// or past its end when the run begins the text.
size_t OutsideMarks(std::string_view text, size_t cut) {
  constexpr std::string_view kOpen = "(((", kClose = ")))";
  for (size_t i = 0; i < cut; ++i) {
    if (text.substr(i, kOpen.size()) != kOpen) continue;
    const size_t close = text.find(kClose, i + kOpen.size());
    const size_t end = close == std::string_view::npos ? text.size() : close + kClose.size();
    if (end > cut) return i > 0 ? i : end;
    i = end - 1;
  }
  return cut;
}

size_t PieceLength(std::string_view text) {
  if (text.size() <= kPieceBytes) return text.size();
  std::string_view window = text.substr(0, kPieceBytes);
  size_t at = window.rfind('\n');
  if (at == std::string_view::npos) at = window.find_last_of(" \t");
  if (at == std::string_view::npos) {
    // The end of the text ends a word too.
    const size_t next = std::min(text.find_first_of(" \t\n", kPieceBytes), text.size() - 1);
    if (next < kLongestPieceBytes) at = next;
  }
  return OutsideMarks(text, at == std::string_view::npos ? kPieceBytes : at + 1);
}

class Engine {
 public:
  Engine(InFolderFn convert, LastFailureFn lastFailure, int32_t from, int32_t to, const char* data)
      : convert_(convert), lastFailure_(lastFailure), from_(from), to_(to), data_(data) {}

  // Appends the conversion of `piece` (no zero byte in it) to `out`; false when the engine refuses it.
  bool Convert(std::string_view piece, std::string& out) {
    // The engine may write an intermediate text over its source, so it gets a copy of its own.
    std::vector<unsigned char> source(piece.begin(), piece.end());
    source.push_back(0);
    // Room for the text to grow several times over; the engine refuses a result that would not fit.
    std::vector<unsigned char> target(piece.size() * 8 + GLYPHRECODER_TARGET_SIZE);
    int32_t length = convert_(source.data(), static_cast<int32_t>(source.size()), target.data(),
                              static_cast<int32_t>(target.size()), from_, to_, data_);
    if (length < 0) return false;
    out.append(reinterpret_cast<const char*>(target.data()),
               std::min(static_cast<size_t>(length), target.size() - 1));
    return true;
  }

  // The title and text of the last refusal, as one line; a console report has no title and its text stands
  // alone.
  std::string Failure() const {
    char title[256] = {}, text[1024] = {};
    if (!lastFailure_(title, sizeof title, text, sizeof text) || text[0] == '\0') {
      return "GlyphRecoder: the text cannot be converted from " + std::to_string(from_) + " to " +
             std::to_string(to_) + ".";
    }
    return title[0] != '\0' ? std::string(title) + ": " + text : std::string(text);
  }

 private:
  InFolderFn convert_;
  LastFailureFn lastFailure_;
  int32_t from_, to_;
  const char* data_;
};

// Converts the whole input into `out`. On a refusal, `failedAt` is the offset of the piece that failed.
bool ConvertAll(Engine& engine, std::string_view input, std::string& out, size_t& failedAt) {
  size_t start = 0;
  while (true) {
    const size_t zero = input.find('\0', start);
    std::string_view segment = input.substr(start, zero == std::string_view::npos ? std::string_view::npos
                                                                                   : zero - start);
    // An empty text between two zero bytes converts to nothing; only an empty input goes to the engine empty,
    // so that a wrong code or table folder is still reported for it.
    if (!segment.empty() || input.empty()) {
      size_t offset = start;
      do {
        const size_t take = PieceLength(segment);
        if (!engine.Convert(segment.substr(0, take), out)) {
          failedAt = offset;
          return false;
        }
        segment.remove_prefix(take);
        offset += take;
      } while (!segment.empty());
    }
    if (zero == std::string_view::npos) return true;
    out.push_back('\0');
    start = zero + 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  int32_t from = 0, to = 0;
  bool haveFrom = false, haveTo = false;
  const char* data = nullptr;
  const char* checkData = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    if (arg == "--from") {
      haveFrom = ParseCode(argv[++i], from);
      if (!haveFrom) return Usage();
    } else if (arg == "--to") {
      haveTo = ParseCode(argv[++i], to);
      if (!haveTo) return Usage();
    } else if (arg == "--data") {
      data = argv[++i];
    } else if (arg == "--check-data") {
      checkData = argv[++i];
    } else {
      return Usage();
    }
  }
  if (checkData) {
    if (haveFrom || haveTo || data) return Usage();
    return glyphrecode::CheckData(checkData, std::cout, std::cerr);
  }
  if (!haveFrom || !haveTo) return Usage();

  karvelo::Library library(OwnFolder() + "libGlyphRecoder.so");
  if (!library) library = karvelo::Library("libGlyphRecoder.so");
  if (!library) {
    std::cerr << "glyphrecode: cannot load libGlyphRecoder.so: " << library.error() << "\n";
    return 2;
  }
  auto convert = library.symbol<InFolderFn>("GlyphRecoderInFolder");
  auto lastFailure = library.symbol<LastFailureFn>("GlyphRecoderLastFailure");
  auto setHook = library.symbol<SetHookFn>("KarveloSetFailureHook");
  if (!convert || !lastFailure) {
    std::cerr << "glyphrecode: libGlyphRecoder.so lacks its entry points\n";
    return 2;
  }
  if (setHook) setHook(&Quiet, nullptr);

  std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  if (std::cin.bad()) {
    std::cerr << "glyphrecode: cannot read the input: " << std::strerror(errno) << "\n";
    return 1;
  }

  Engine engine(convert, lastFailure, from, to, data);
  std::string output;
  size_t failedAt = 0;
  if (!ConvertAll(engine, input, output, failedAt)) {
    std::cerr << engine.Failure() << "\n";
    if (failedAt > 0 || input.find('\0') != std::string::npos || input.size() > kPieceBytes) {
      const auto before = std::string_view(input).substr(0, failedAt);
      std::cerr << "glyphrecode: the text from byte " << failedAt << " (line "
                << 1 + std::count(before.begin(), before.end(), '\n')
                << ") cannot be converted; nothing was written\n";
    }
    return 1;
  }
  if (std::fwrite(output.data(), 1, output.size(), stdout) != output.size() || std::fflush(stdout) != 0) {
    std::cerr << "glyphrecode: cannot write the output: " << std::strerror(errno) << "\n";
    return 1;
  }
  return 0;
}
