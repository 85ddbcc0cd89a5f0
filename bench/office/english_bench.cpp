// Long English text, 1, 2, 4 and 8 times a base length, through the two places where its cost once grew with
// the square of its length: the front's English road, which cut each phrase off the front of the text and joined
// it to a copy of everything transliterated before (a long English memo of a table goes through it whole), and
// the Word road's English pieces, whose marks were stripped again from all the text converted so far at every
// piece. The time of both grows with the length (the complexity Google Benchmark fits is O(N)).
//
// BM_EnglishTextThroughTheFront runs the real transliteration library (fast mode) and the real engine into
// DV-TT Surekh, 8 to 64 KB, on a copy of the installed Data folder. Its time is mostly the files of every phrase
// (the settings read, "comb.txt" written and removed): some 30 KB of text a second on the development machine,
// the same at every length.
// BM_EnglishPiecesStripped feeds the piece stripper pieces of 200 to 500 bytes as the engine writes them, each
// with English runs in their marks.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "convfront.h"

namespace fs = std::filesystem;

namespace {

// A private folder with a copy of the installed Data folder and a settings file, removed at the end.
struct Folder {
  fs::path dir;
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "english-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) dir = pattern;
    fs::copy(fs::path(KARVELO_APP_DIR) / "Data", dir / "Data", fs::copy_options::recursive);
    std::ofstream(dir / "registry.ini") << "[HKEY_LOCAL_MACHINE\\Software\\Karvelo]\nConvMode=Fast\n";
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// Sentences of romanised English words, with commas, hyphens and line ends, to `bytes` bytes.
std::string english(int64_t bytes) {
  const std::string sample =
      "Shri Ganesh Mandal of Pune will hold its annual meeting on Sunday, the members are requested to attend - "
      "the agenda is the report of the year, the accounts and the election of the committee\n";
  std::string text;
  while (static_cast<int64_t>(text.size()) < bytes) text += sample;
  text.resize(static_cast<size_t>(bytes));
  return text;
}

void BM_EnglishTextThroughTheFront(benchmark::State& state) {
  Folder folder;
  karvelo::ConvFrontOptions options;
  options.appPath = KARVELO_APP_DIR;
  options.registryFile = folder.dir / "registry.ini";
  options.dataFolder = folder.dir / "Data";
  karvelo::ClsNewModara front(std::make_shared<karvelo::ConvFrontModule>(options));
  const std::string text = english(state.range(0) << 10);
  for (auto _ : state) {
    const std::string out = front.ConvertCode(text, 1100004, 1130103);
    if (out.size() < text.size() / 4) state.SkipWithError("the text did not come back converted");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.SetComplexityN(static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_EnglishTextThroughTheFront)->RangeMultiplier(2)->Range(8, 64)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_EnglishPiecesStripped(benchmark::State& state) {
  // Converted text with an English run in its marks, cut into pieces of 200 to 500 bytes.
  const std::string converted =
      "k\xE7" "l\xCB \xDF" "k\xE7 (((Pune))) \xED" "k\xE7" "e k\xE7\xCB" "lk (((Ganesh Mandal))), ";
  std::string text;
  while (static_cast<int64_t>(text.size()) < (state.range(0) << 20)) text += converted;
  for (auto _ : state) {
    karvelo::EngMarkPieces stripped;
    for (size_t at = 0, piece = 200; at < text.size(); at += piece, piece = piece == 500 ? 200 : piece + 100) {
      stripped.add(std::string_view(text).substr(at, piece));
    }
    benchmark::DoNotOptimize(stripped.text());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.SetComplexityN(static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_EnglishPiecesStripped)->RangeMultiplier(2)->Range(1, 8)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
