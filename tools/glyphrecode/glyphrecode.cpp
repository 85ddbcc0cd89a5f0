// glyphrecode --from CODE --to CODE [--data DIR]
//
// Reads a text on stdin, converts it from one font code to another through libGlyphRecoder.so (loaded with
// dlopen from the program's own folder, as the engine's callers load it) and writes the converted bytes on
// stdout. The table files are read from DIR, or from the current directory. On a failure the failure's title and
// text go to stderr and the exit status is 1; a usage error or a library that cannot be loaded gives 2.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "failure.h"
#include "glyphrecoder.h"

namespace {

using InFolderFn = decltype(&GlyphRecoderInFolder);
using LastFailureFn = decltype(&GlyphRecoderLastFailure);
using SetHookFn = decltype(&KarveloSetFailureHook);

int Usage() {
  std::cerr << "usage: glyphrecode --from CODE --to CODE [--data DIR]  (text on stdin, converted text on stdout)\n";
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

}  // namespace

int main(int argc, char** argv) {
  int32_t from = 0, to = 0;
  bool haveFrom = false, haveTo = false;
  const char* data = nullptr;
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
    } else {
      return Usage();
    }
  }
  if (!haveFrom || !haveTo) return Usage();

  std::string library = OwnFolder() + "libGlyphRecoder.so";
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) handle = ::dlopen("libGlyphRecoder.so", RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::cerr << "glyphrecode: cannot load libGlyphRecoder.so: " << ::dlerror() << "\n";
    return 2;
  }
  auto convert = reinterpret_cast<InFolderFn>(::dlsym(handle, "GlyphRecoderInFolder"));
  auto lastFailure = reinterpret_cast<LastFailureFn>(::dlsym(handle, "GlyphRecoderLastFailure"));
  auto setHook = reinterpret_cast<SetHookFn>(::dlsym(handle, "KarveloSetFailureHook"));
  if (!convert || !lastFailure) {
    std::cerr << "glyphrecode: libGlyphRecoder.so lacks its entry points\n";
    return 2;
  }
  if (setHook) setHook(&Quiet, nullptr);

  std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  if (input.size() > INT32_MAX / 8 - 20000) {
    std::cerr << "glyphrecode: the input is too large\n";
    return 2;
  }
  std::vector<unsigned char> source(input.begin(), input.end());
  source.push_back(0);
  // Room for the text to grow several times over; the engine refuses a result that would not fit.
  std::vector<unsigned char> target(input.size() * 8 + GLYPHRECODER_TARGET_SIZE);

  int32_t length = convert(source.data(), static_cast<int32_t>(source.size()), target.data(),
                           static_cast<int32_t>(target.size()), from, to, data);
  if (length < 0) {
    char title[256], text[1024];
    lastFailure(title, sizeof title, text, sizeof text);
    // A console report has no title: its text stands alone.
    if (title[0] != '\0') std::cerr << title << ": ";
    std::cerr << text << "\n";
    return 1;
  }
  std::fwrite(target.data(), 1, static_cast<size_t>(length), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
