// Phrase conversion over the installed dictionaries (copied to a temporary folder, since every conversion
// writes "comb.txt"), in fast and interactive mode.
//
// BM_Phrases converts a corpus of typical short phrases, Marathi and Hindi, and reports phrases per second
// (items_per_second). Its argument turns the keeping of parsed dictionary files on (1) or off (0), so one run
// gives both figures. The copies keep the installed files' times, as installed files are met: files modified
// a moment ago are read again at every use until they have aged.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "transliterate.h"

namespace {

namespace fs = std::filesystem;

std::string dataFolder() {
  static const std::string folder = [] {
    std::string pattern = (fs::temp_directory_path() / "translit-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return std::string();
    const fs::path from = fs::path(KARVELO_APP_DIR) / "Data";
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
      const fs::path to = fs::path(pattern) / fs::relative(entry.path(), from);
      if (entry.is_directory()) {
        fs::create_directories(to);
      } else if (entry.is_regular_file()) {
        fs::copy_file(entry.path(), to);
        fs::last_write_time(to, fs::last_write_time(entry.path()));
      }
    }
    return pattern + "/";
  }();
  return folder;
}

const unsigned char* u(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

int32_t convert(const char* phrase, const std::string& folder, int32_t interactive, const char* language) {
  unsigned char out[256];
  return get_isc_frm_asc_n(u(phrase), out, sizeof out, u(folder.c_str()), interactive, u(""), u(language));
}

void convertPhrase(benchmark::State& state, const char* phrase, int32_t interactive) {
  const std::string folder = dataFolder();
  for (auto _ : state) benchmark::DoNotOptimize(convert(phrase, folder, interactive, "Marathi"));
}

void BM_FastAddress(benchmark::State& state) { convertPhrase(state, "flat no 5, sadashiv peth, pune", 0); }
void BM_InteractiveNames(benchmark::State& state) { convertPhrase(state, "amit mohan patil", 1); }

BENCHMARK(BM_FastAddress);
BENCHMARK(BM_InteractiveNames);

struct Phrase {
  const char* text;
  const char* language;
  int32_t interactive;
};

// Names, addresses and the English words of forms, a few words each, as the conversion front and the
// dictionary editor send them.
const std::vector<Phrase> kCorpus = {
    {"amit mohan patil", "Marathi", 1},
    {"flat no 5, sadashiv peth, pune", "Marathi", 0},
    {"near railway station", "Marathi", 0},
    {"shivaji nagar housing society", "Marathi", 1},
    {"dnyaneshwar bhakti mandir", "Marathi", 0},
    {"happy birthday", "Marathi", 1},
    {"bank of india, main road", "Marathi", 0},
    {"sunita ramesh kulkarni", "Marathi", 1},
    {"ramesh kumar sharma", "Hindi", 1},
    {"gandhi chowk, station road", "Hindi", 0},
    {"public school", "Hindi", 1},
    {"behind city hospital", "Hindi", 0},
    {"anil kapoor", "Hindi", 1},
    {"national highway", "Hindi", 0},
};

void BM_Phrases(benchmark::State& state) {
  const std::string marathi = dataFolder();
  const std::string hindi = marathi + "Hindi/";
  const int32_t previous = set_dict_cache(static_cast<int32_t>(state.range(0)));
  std::size_t next = 0;
  for (auto _ : state) {
    const Phrase& p = kCorpus[next];
    next = next + 1 == kCorpus.size() ? 0 : next + 1;
    const bool inHindi = p.language[0] == 'H';
    benchmark::DoNotOptimize(convert(p.text, inHindi ? hindi : marathi, p.interactive, p.language));
  }
  set_dict_cache(previous);
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(state.range(0) ? "cached" : "uncached");
}

BENCHMARK(BM_Phrases)->ArgName("cache")->Arg(0)->Arg(1);

}  // namespace
