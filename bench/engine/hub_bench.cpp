// The cost of one call of the engine on a hub conversion, as its callers make it: a piece of about 80 bytes, the
// settings and pair tables read at every call from the data folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "glyphrecoder.h"

namespace {

// Identity hub tables in a private folder: line k of each table is byte k.
class HubFolder {
 public:
  HubFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "glyphrecoder-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
    std::string identity, slashes;
    for (int k = 0; k < 256; ++k) {
      if (k != 0 && k != 10 && k != 13) identity.push_back(static_cast<char>(k));
      identity.push_back('\n');
      slashes += "/\n";
    }
    Write("setkarvelo.txt", "[Language]\n1\n");
    Write("sucdev01.prv", identity);
    Write("sucdev02.prv", slashes);
    Write("sucdev03.prv", identity);
  }
  ~HubFolder() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  void Write(const char* name, const std::string& bytes) {
    std::ofstream(path_ + "/" + name, std::ios::binary) << bytes;
  }
  std::string path_;
};

// A line of Marathi in sl30 bytes, repeated to about 80 bytes.
std::string Sl30Piece() {
  const unsigned char line[] = {95, 97, 109, 82, 62, 114, 32, 94, 109, 102, 109, 32, 72, 36, 119, 32};
  std::string piece;
  while (piece.size() < 80) piece.append(reinterpret_cast<const char*>(line), sizeof line);
  return piece;
}

void Convert(benchmark::State& state, int32_t from, int32_t to) {
  HubFolder folder;
  std::string piece = Sl30Piece();
  std::vector<unsigned char> source(piece.begin(), piece.end());
  source.push_back(0);
  std::vector<unsigned char> target(GLYPHRECODER_TARGET_SIZE);
  for (auto _ : state) {
    int32_t n = GlyphRecoderInFolder(source.data(), static_cast<int32_t>(source.size()), target.data(),
                                     static_cast<int32_t>(target.size()), from, to, folder.path().c_str());
    if (n < 0) state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(target.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(piece.size()));
}

void BM_Sl30ToSuchi(benchmark::State& state) { Convert(state, 1160101, 1180102); }
void BM_CopyThrough(benchmark::State& state) { Convert(state, 1160101, 1160101); }

}  // namespace

BENCHMARK(BM_Sl30ToSuchi);
BENCHMARK(BM_CopyThrough);
