// An Access (SQLite) table of a million records, a Marathi word in DVBW-TT Surekh and a number in each, copied by
// the folder program's Access source into a new Access database with every text value converted into ISCII
// through the real engine, as the batch run's database road does. Besides the speed it reports how far the peak
// memory of the process rose during the copy (peak_growth_kB, from VmHWM after a reset); a rise of more than 32 MB
// means the copy no longer streams, and the run is marked as an error.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "db.h"
#include "tablesources.h"
#include "textcodec.h"

namespace fs = std::filesystem;

namespace {

long peakKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

constexpr int64_t kRecords = 1000000;

void BM_MillionRecordTable(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("tablecopy_bench." + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ifstream sample(fs::path(KARVELO_SOURCE_DIR) / "tests" / "transcoder" / "data" / "marathi.dvbw.txt",
                       std::ios::binary);
  std::vector<std::string> words;
  for (std::string w; sample >> w && words.size() < 64;) words.push_back(w);
  {
    karvelo::db::Database d = karvelo::db::Database::open(dir / "big.mdb", {.create = true});
    d.createTable("Words", {{"Word", "TEXT(100)"}, {"N", "LONG"}});
    karvelo::db::Savepoint all(d, "fill");
    karvelo::db::Inserter in = d.inserter("Words", {"Word", "N"});
    for (int64_t n = 0; n < kRecords; ++n)
      in.append({karvelo::db::Value(words[static_cast<size_t>(n) % words.size()]), karvelo::db::Value(n)});
    all.release();
  }
  karvelo::TextCodeConverter front(fs::path(KARVELO_APP_DIR) / "libGlyphRecoder.so",
                                   fs::path(KARVELO_APP_DIR) / "ConvDll");
  long grown = 0;
  for (auto _ : state) {
    fs::remove(dir / "out.mdb");
    karvelo::batch::clsAccess source;
    source.hooks.convert = [&](const karvelo::tables::Field& f,
                               const karvelo::tables::Value& v) -> std::optional<karvelo::tables::Value> {
      if (f.Type != karvelo::tables::dbText || !v.isText()) return std::nullopt;
      return karvelo::tables::Value(front.NormalizeText(front.ConvertText(v.text(), 1500104, 1000105)));
    };
    resetPeak();
    const long before = peakKb();
    source.GetTables({}, 1, "big.mdb", dir.string() + "/");
    source.GetFields({}, 1, "big.mdb", dir.string() + "/", "Words");
    const bool copied = source.Convert({"Word", "N"}, {}, 1, "big.mdb", dir.string() + "/", "Words", {}, {}, {}, {}, 1,
                                       "out.mdb", dir.string() + "/", "Words");
    grown = std::max(grown, peakKb() - before);
    if (!copied || source.GetTotalRecords() != kRecords) {
      state.SkipWithError("the copy failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.counters["peak_growth_kB"] = static_cast<double>(grown);
  if (grown > 32 * 1024) state.SkipWithError("the peak memory grew with the table: the copy does not stream");
  fs::remove_all(dir);
}
BENCHMARK(BM_MillionRecordTable)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
