// A 100 MB text file typed in DVBW-TT Surekh (the Marathi sample of the converter's tests, repeated) converted
// into ISCII through CFormatConv and the real engine, as the wizard runs it. Besides the speed it reports how
// far the peak memory of the process rose during the run (peak_growth_kB, from VmHWM after a reset); a rise of
// more than 16 MB means the text road no longer streams, and the run is marked as an error.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "documenttranscoder.h"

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

void BM_HundredMegabyteText(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("transcoder_bench." + std::to_string(getpid()));
  fs::create_directories(dir);
  // The settings of the run stay in the folder: the install folder is the build's.
  std::ofstream(dir / "registry.ini") << "[HKEY_LOCAL_MACHINE\\Software\\Karvelo]\nAppPath=" KARVELO_APP_DIR "\n";
  setenv("KARVELO_REGISTRY", (dir / "registry.ini").c_str(), 1);
  setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
  std::ifstream sampleFile(fs::path(KARVELO_SOURCE_DIR) / "tests" / "transcoder" / "data" / "marathi.dvbw.txt",
                           std::ios::binary);
  const std::string sample{std::istreambuf_iterator<char>(sampleFile), {}};
  {
    std::ofstream f(dir / "big.txt", std::ios::binary);
    for (uint64_t n = 0; n < (100ull << 20); n += sample.size()) f << sample;
  }
  const auto size = static_cast<int64_t>(fs::file_size(dir / "big.txt"));
  long grown = 0;
  for (auto _ : state) {
    karvelo::CFormatConv conv;
    conv.FileIp().setConnectStr("TXT;");
    conv.FileIp().setFileName((dir / "big.txt").string());
    conv.FileIp().setCode(1500104);
    conv.FileOp().setConnectStr("TXT;");
    conv.FileOp().setFileName((dir / "big-out.txt").string());
    conv.FileOp().setCode(1000105);
    resetPeak();
    const long before = peakKb();
    const karvelo::ConvertResult r = conv.Convert();
    grown = std::max(grown, peakKb() - before);
    if (r != karvelo::ConvertResult(true)) {
      state.SkipWithError("the conversion failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * size);
  state.counters["peak_growth_kB"] = static_cast<double>(grown);
  if (grown > 16 * 1024) state.SkipWithError("the peak memory grew with the input: the text road does not stream");
  fs::remove_all(dir);
}
BENCHMARK(BM_HundredMegabyteText)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
