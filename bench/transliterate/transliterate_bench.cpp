// Phrase conversion over the installed Marathi dictionary (copied to a temporary folder, since every
// conversion writes "comb.txt"), in fast and interactive mode.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "transliterate.h"

namespace {

std::string dataFolder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "translit-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return std::string();
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(KARVELO_APP_DIR) / "Data"))
      if (entry.is_regular_file()) std::filesystem::copy_file(entry.path(), std::filesystem::path(pattern) / entry.path().filename());
    return pattern + "/";
  }();
  return folder;
}

void convertPhrase(benchmark::State& state, const char* phrase, int32_t interactive) {
  const std::string folder = dataFolder();
  unsigned char out[256];
  for (auto _ : state) {
    const int32_t r = get_isc_frm_asc_n(reinterpret_cast<const unsigned char*>(phrase), out, sizeof out,
                                        reinterpret_cast<const unsigned char*>(folder.c_str()), interactive,
                                        reinterpret_cast<const unsigned char*>(""),
                                        reinterpret_cast<const unsigned char*>("Marathi"));
    benchmark::DoNotOptimize(r);
  }
}

void BM_FastAddress(benchmark::State& state) { convertPhrase(state, "flat no 5, sadashiv peth, pune", 0); }
void BM_InteractiveNames(benchmark::State& state) { convertPhrase(state, "amit mohan patil", 1); }

BENCHMARK(BM_FastAddress);
BENCHMARK(BM_InteractiveNames);

}  // namespace
