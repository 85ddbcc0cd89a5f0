// The cost of the engine as its callers use it: one call per piece of text, on the installed tables and real
// Marathi and Hindi text, for each kind of road (a font into a font of its own hub or of the other hub, into
// ISCII and Roman, ISCII into a font), and the whole text road of TextCodeConverter over a large text file.
//
// Every benchmark runs twice, with the parsed-table cache on and off; the report ends with the ratio of the
// two figures for each benchmark. A road whose font families are not built is left out with a note.
//
// Beside the engine, the same run times ICU's ISCII codec (ISCII to UTF-8 through ucnv_convert, one call per
// piece, as an application converts a piece of text) on the same text cut the same way, and the report gives
// each road's speed as a ratio to it: pieces a second against ICU's pieces a second, the pieces being the same
// passages. Ratios hold from machine to machine where absolute figures do not.
#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "glyphrecoder.h"
#include "iscii_unicode.h"
#include "loader.h"
#include "textcodec.h"

namespace {

const std::string kTables = KARVELO_APP_DIR "/ConvDll";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The Marathi and Hindi passages in ISCII.
const std::string& IsciiSample() {
  static const std::string text = karvelo::testsupport::utf8ToIscii(ReadFile(KARVELO_BENCH_DATA "/marathi.txt") +
                                                                    ReadFile(KARVELO_BENCH_DATA "/hindi.txt"));
  return text;
}

// The engine the calls go to: the one built into this benchmark, or the library that KARVELO_ENGINE_LIBRARY
// names (an earlier build's libGlyphRecoder.so, say), so that one run can set two builds against ICU.
struct Engine {
  decltype(&GlyphRecoderInFolder) inFolder = &GlyphRecoderInFolder;
  decltype(&GlyphRecoderTableCache) tableCache = &GlyphRecoderTableCache;
};

const Engine& TheEngine() {
  static const Engine engine = [] {
    Engine e;
    const char* file = std::getenv("KARVELO_ENGINE_LIBRARY");
    if (!file || !*file) return e;
    static karvelo::Library library(file);
    auto inFolder = library.symbol<decltype(&GlyphRecoderInFolder)>("GlyphRecoderInFolder");
    auto tableCache = library.symbol<decltype(&GlyphRecoderTableCache)>("GlyphRecoderTableCache");
    if (!inFolder || !tableCache) {
      std::cerr << "KARVELO_ENGINE_LIBRARY: " << file << " cannot be used: " << library.error() << "\n";
      std::exit(2);
    }
    std::cerr << "engine: " << file << "\n";
    e.inFolder = inFolder;
    e.tableCache = tableCache;
    return e;
  }();
  return engine;
}

// One call of the engine on the installed tables; false when it fails.
bool Recode(const std::string& text, std::string& out, int32_t from, int32_t to) {
  std::vector<unsigned char> source(text.begin(), text.end());
  source.push_back(0);
  std::vector<unsigned char> target(8 * text.size() + 16);
  int32_t n = TheEngine().inFolder(source.data(), static_cast<int32_t>(source.size()), target.data(),
                                   static_cast<int32_t>(target.size()), from, to, kTables.c_str());
  if (n < 0) return false;
  out.assign(reinterpret_cast<const char*>(target.data()), static_cast<size_t>(n));
  return true;
}

// The lines of a text cut into pieces of at most `size` bytes after a blank, as the conversion front cuts them.
std::vector<std::string> Pieces(const std::string& text, size_t size) {
  std::vector<std::string> pieces;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    while (line.size() > size) {
      size_t at = line.rfind(' ', size - 1);
      if (at == std::string::npos || at == 0) at = size - 1;
      pieces.push_back(line.substr(0, at + 1));
      line.erase(0, at + 1);
    }
    if (!line.empty()) pieces.push_back(line);
  }
  return pieces;
}

// The sample in the source code, in pieces of `size` bytes (of ISCII text, each converted on its own).
std::vector<std::string> SourcePieces(int32_t code, size_t size) {
  std::vector<std::string> pieces;
  for (const std::string& iscii : Pieces(IsciiSample(), size)) {
    std::string text;
    if (code == 1000105) {
      text = iscii;
    } else if (!Recode(iscii, text, 1000105, code)) {
      return {};
    }
    pieces.push_back(text);
  }
  return pieces;
}

long ResidentKb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void Calls(benchmark::State& state, std::vector<std::string> pieces, int32_t from, int32_t to) {
  const bool cached = state.range(1) != 0;
  const Engine& engine = TheEngine();
  engine.tableCache(cached ? 1 : 0);
  std::vector<std::vector<unsigned char>> sources;
  for (const std::string& p : pieces) {
    sources.emplace_back(p.begin(), p.end());
    sources.back().push_back(0);
  }
  std::vector<unsigned char> target(GLYPHRECODER_TARGET_SIZE);
  std::vector<unsigned char> source;
  size_t next = 0;
  int64_t bytes = 0;
  const long before = ResidentKb();
  for (auto _ : state) {
    const std::vector<unsigned char>& piece = sources[next];
    source = piece;  // some roads write the ISCII form back into their source
    int32_t n = engine.inFolder(source.data(), static_cast<int32_t>(source.size()), target.data(),
                                static_cast<int32_t>(target.size()), from, to, kTables.c_str());
    if (n < 0) {
      state.SkipWithError("conversion failed");
      break;
    }
    bytes += static_cast<int64_t>(piece.size() - 1);
    if (++next == sources.size()) next = 0;
  }
  state.counters["rss_growth_kb"] = static_cast<double>(ResidentKb() - before);
  state.SetBytesProcessed(bytes);
  state.SetItemsProcessed(state.iterations());
  engine.tableCache(1);
}

// ICU's ISCII codec on the ISCII pieces: one ucnv_convert per piece into UTF-8 (which opens, uses and closes its
// two converters, as an application that converts a piece at a time does).
void IcuCalls(benchmark::State& state) {
  const std::vector<std::string> pieces = Pieces(IsciiSample(), static_cast<size_t>(state.range(0)));
  std::vector<char> target(4 * 1000 + 16);
  size_t next = 0;
  int64_t bytes = 0;
  const long before = ResidentKb();
  for (auto _ : state) {
    const std::string& piece = pieces[next];
    UErrorCode error = U_ZERO_ERROR;
    int32_t n = ucnv_convert("UTF-8", "ISCII,version=0", target.data(), static_cast<int32_t>(target.size()),
                             piece.data(), static_cast<int32_t>(piece.size()), &error);
    if (U_FAILURE(error)) {
      state.SkipWithError(u_errorName(error));
      break;
    }
    benchmark::DoNotOptimize(n);
    bytes += static_cast<int64_t>(piece.size());
    if (++next == pieces.size()) next = 0;
  }
  state.counters["rss_growth_kb"] = static_cast<double>(ResidentKb() - before);
  state.SetBytesProcessed(bytes);
  state.SetItemsProcessed(state.iterations());
}

struct Road {
  const char* name;
  int32_t from;
  int32_t to;
};

// The first road of each kind whose families are built is measured.
const std::vector<std::vector<Road>> kRoads = {
    {{"Sl30FontToSl30Font", 1470103, 1540103}, {"Sl30FontToSl30Font", 1280103, 1370103}},
    {{"SuchiFontToSl30Font", 1500104, 1470103}, {"SuchiFontToSl30Font", 1500104, 1280103},
     {"SuchiFontToSl30Text", 1500104, 1160101}},
    {{"SuchiFontToSuchiFont", 1500104, 1140104}},
    {{"Sl30FontToSuchiFont", 1370103, 1500104}, {"Sl30FontToSuchiFont", 1280103, 1500104}},
    {{"Sl30TextToSuchiText", 1160101, 1180102}},
    {{"FontToIscii", 1500104, 1000105}},
    {{"FontToRoman", 1500104, 1100002}},
    {{"IsciiToFont", 1000105, 1500104}},
};

// The road the text-road benchmark takes: the first built of these.
Road g_textRoad{nullptr, 0, 0};

void RegisterCalls() {
  benchmark::RegisterBenchmark("Icu/IsciiToUtf8", IcuCalls)->ArgNames({"piece"})->Arg(80)->Arg(700);
  for (const std::vector<Road>& kind : kRoads) {
    bool registered = false;
    for (const Road& road : kind) {
      std::vector<std::string> short_ = SourcePieces(road.from, 80), long_ = SourcePieces(road.from, 700);
      std::string probe;
      if (short_.empty() || !Recode(short_.front(), probe, road.from, road.to)) continue;
      std::string name = std::string(road.name) + "/" + std::to_string(road.from) + "-" + std::to_string(road.to);
      for (auto& [size, pieces] : {std::pair{80, short_}, std::pair{700, long_}}) {
        benchmark::RegisterBenchmark(name.c_str(), [pieces = pieces, road](benchmark::State& state) {
          Calls(state, pieces, road.from, road.to);
        })->ArgNames({"piece", "cached"})->Args({size, 1})->Args({size, 0});
      }
      if (!g_textRoad.name && std::string(road.name).find("Font") != std::string::npos &&
          std::string(road.name).find("Iscii") == std::string::npos &&
          std::string(road.name).find("Roman") == std::string::npos) {
        g_textRoad = road;
      }
      registered = true;
      break;
    }
    if (!registered) std::cerr << "not measured (families not built): " << kind.front().name << "\n";
  }
}

// The text road: TextCodeConverter over the installed engine, a text file of `megabytes` MB at once.
void TextRoad(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0)) << 20;
  const bool cached = state.range(1) != 0;
  karvelo::TextCodeConverter converter(KARVELO_APP_DIR "/libGlyphRecoder.so", kTables);
  // The library that TextCodeConverter loads is the installed one, with a cache of its own.
  karvelo::Library engine(KARVELO_APP_DIR "/libGlyphRecoder.so");
  auto setCache = engine.symbol<int32_t (*)(int32_t)>("GlyphRecoderTableCache");
  if (!setCache) {
    state.SkipWithError("the engine library cannot be loaded");
    return;
  }
  setCache(cached ? 1 : 0);
  std::string unit;
  for (const std::string& piece : SourcePieces(g_textRoad.from, 700)) unit += piece + "\r\n";
  std::string text;
  text.reserve(size);
  while (text.size() < size) text += unit;
  text.resize(size);
  // The converter's first conversion binds the engine library and reads its tables: a cost of the first call,
  // not of the text's size. It is timed on its own (first_call_ms), and the text road is timed after it, as the
  // pieces' figures are timed on an engine that has converted before.
  try {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(converter.ConvertText(unit, g_textRoad.from, g_textRoad.to));
    state.counters["first_call_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  } catch (const karvelo::ConversionError& e) {
    state.SkipWithError(e.text().c_str());
    return;
  }
  const long before = ResidentKb();
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(converter.ConvertText(text, g_textRoad.from, g_textRoad.to));
    } catch (const karvelo::ConversionError& e) {
      state.SkipWithError(e.text().c_str());
      break;
    }
  }
  state.counters["rss_growth_kb"] = static_cast<double>(ResidentKb() - before);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
  setCache(1);
}

// Console output, then for each benchmark run with the cache on and off the ratio of their speeds, each road's
// ratio to ICU's codec on pieces of the same size, and the text road's ratio to its road's 700-byte pieces.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      std::string name = run.benchmark_name();
      auto rate = run.counters.find("bytes_per_second");
      if (rate == run.counters.end()) continue;
      rates_[name] = rate->second.value;
      auto items = run.counters.find("items_per_second");
      if (items != run.counters.end()) pieces_[name] = items->second.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nAgainst ICU's ISCII codec (pieces a second of the same text; cache on / off):\n");
    for (const auto& [name, perSecond] : pieces_) {
      const size_t at = name.find("/cached:1");
      if (at == std::string::npos) continue;
      const size_t piece = name.find("/piece:");
      auto icu = pieces_.find("Icu/IsciiToUtf8" + name.substr(piece, at - piece));
      auto uncached = pieces_.find(name.substr(0, at) + "/cached:0");
      if (icu == pieces_.end() || icu->second <= 0) continue;
      char off[16] = "    -";  // the uncached run was left out
      if (uncached != pieces_.end()) std::snprintf(off, sizeof off, "x%5.2f", uncached->second / icu->second);
      std::printf("  %-60s x%5.2f / %s  (%9.0f pieces/s, %7.2f MB/s; ICU %9.0f pieces/s, %7.2f MB/s)\n",
                  name.substr(0, at).c_str(), perSecond / icu->second, off, perSecond, rates_[name] / 1e6,
                  icu->second, rates_[icu->first] / 1e6);
    }
    std::printf("\nText road against its road's 700-byte pieces (bytes a second, cache on):\n");
    for (const auto& [name, rate] : rates_) {
      if (name.rfind("TextRoad/", 0) != 0 || name.find("/cached:1") == std::string::npos) continue;
      const std::string road = name.substr(9, name.find('/', 9) - 9);
      for (const auto& [calls, callRate] : rates_) {
        if (calls.find("/" + road + "/piece:700/cached:1") == std::string::npos || callRate <= 0) continue;
        std::printf("  %-60s %5.0f%%  (%7.2f MB/s against %7.2f MB/s)\n", name.c_str(), 100 * rate / callRate,
                    rate / 1e6, callRate / 1e6);
      }
    }
    std::printf("\nCached against uncached (bytes per second):\n");
    for (const auto& [name, rate] : rates_) {
      const size_t at = name.find("/cached:1");
      if (at == std::string::npos) continue;
      std::string other = name;
      other.replace(at, 9, "/cached:0");
      auto uncached = rates_.find(other);
      if (uncached == rates_.end() || uncached->second <= 0) continue;
      std::printf("  %-70s %9.2f MB/s %9.2f MB/s  x%.1f\n", name.substr(0, at).c_str(), rate / 1e6,
                  uncached->second / 1e6, rate / uncached->second);
    }
  }

 private:
  std::map<std::string, double> rates_;
  std::map<std::string, double> pieces_;
};

// One pass of the road over every piece of the sample, each piece converted once: what `--cost` runs, so that a
// count of instructions (valgrind --tool=callgrind --toggle-collect='*CostPass*') covers the same calls for any
// build. Returns the bytes converted; pieces and failures come back through the arguments.
[[gnu::noinline]] int64_t CostPass(const std::vector<std::vector<unsigned char>>& sources, int32_t from, int32_t to,
                                   size_t& calls, size_t& failed) {
  std::vector<unsigned char> target(GLYPHRECODER_TARGET_SIZE);
  std::vector<unsigned char> source;
  int64_t bytes = 0;
  for (const std::vector<unsigned char>& piece : sources) {
    source = piece;
    if (TheEngine().inFolder(source.data(), static_cast<int32_t>(source.size()), target.data(),
                             static_cast<int32_t>(target.size()), from, to, kTables.c_str()) < 0) {
      ++failed;
    }
    bytes += static_cast<int64_t>(piece.size() - 1);
    ++calls;
  }
  return bytes;
}

// engine_bench --cost FROM TO PIECE: one call per piece of the sample.
int Cost(int32_t from, int32_t to, size_t size) {
  std::vector<std::vector<unsigned char>> sources;
  for (const std::string& p : SourcePieces(from, size)) {
    sources.emplace_back(p.begin(), p.end());
    sources.back().push_back(0);
  }
  if (sources.empty()) {
    std::fprintf(stderr, "no pieces: the road %d to %d is not built\n", from, to);
    return 1;
  }
  // The pieces are few: the pass goes over them ten times, after one pass that warms what the engine keeps.
  std::vector<std::vector<unsigned char>> all;
  for (int k = 0; k < 10; ++k) all.insert(all.end(), sources.begin(), sources.end());
  std::string out;
  for (const std::vector<unsigned char>& piece : sources) {
    Recode(std::string(piece.begin(), piece.end() - 1), out, from, to);
  }
  size_t calls = 0, failed = 0;
  const int64_t bytes = CostPass(all, from, to, calls, failed);
  std::printf("%d to %d, pieces of %zu bytes: %zu calls, %lld bytes, %zu failed\n", from, to, size, calls,
              static_cast<long long>(bytes), failed);
  return failed == 0 ? 0 : 1;
}

// The same for ICU's codec on the ISCII pieces (engine_bench --cost icu PIECE).
[[gnu::noinline]] int64_t IcuCostPass(const std::vector<std::string>& pieces, size_t& failed) {
  std::vector<char> target(4 * 1000 + 16);
  int64_t bytes = 0;
  for (const std::string& piece : pieces) {
    UErrorCode error = U_ZERO_ERROR;
    ucnv_convert("UTF-8", "ISCII,version=0", target.data(), static_cast<int32_t>(target.size()), piece.data(),
                 static_cast<int32_t>(piece.size()), &error);
    if (U_FAILURE(error)) ++failed;
    bytes += static_cast<int64_t>(piece.size());
  }
  return bytes;
}

int IcuCost(size_t size) {
  const std::vector<std::string> pieces = Pieces(IsciiSample(), size);
  std::vector<std::string> all;
  for (int k = 0; k < 10; ++k) all.insert(all.end(), pieces.begin(), pieces.end());
  size_t failed = 0;
  for (const std::string& piece : pieces) {  // warms ICU's converter cache
    UErrorCode error = U_ZERO_ERROR;
    char out[8];
    ucnv_convert("UTF-8", "ISCII,version=0", out, sizeof out, piece.data(), 1, &error);
  }
  const int64_t bytes = IcuCostPass(all, failed);
  std::printf("ICU, pieces of %zu bytes: %zu calls, %lld bytes, %zu failed\n", size, all.size(),
              static_cast<long long>(bytes), failed);
  return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--cost" && std::string(argv[2]) == "icu") {
    return IcuCost(static_cast<size_t>(std::atoi(argv[3])));
  }
  if (argc == 5 && std::string(argv[1]) == "--cost") {
    return Cost(std::atoi(argv[2]), std::atoi(argv[3]), static_cast<size_t>(std::atoi(argv[4])));
  }
  benchmark::Initialize(&argc, argv);
  RegisterCalls();
  if (g_textRoad.name) {
    std::string name = std::string("TextRoad/") + std::to_string(g_textRoad.from) + "-" +
                       std::to_string(g_textRoad.to);
    // Time grows with the text alone: the same speed at 1, 10 and 100 MB.
    benchmark::RegisterBenchmark(name.c_str(), TextRoad)
        ->ArgNames({"MB", "cached"})
        ->Args({1, 1})->Args({10, 1})->Args({100, 1})->Args({1, 0})
        ->Iterations(1)->Unit(benchmark::kMillisecond);
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
