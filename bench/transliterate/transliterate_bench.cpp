// Phrase conversion over the installed dictionaries (copied to a temporary folder, since every conversion
// writes "comb.txt"), in fast and interactive mode.
//
// BM_Phrases converts a corpus of typical short phrases, Marathi and Hindi, and reports phrases per second
// (items_per_second); BM_PhrasesLargeDictionary does the same over dictionaries grown large. The argument
// turns the keeping of parsed dictionary files on (1) or off (0), so one run gives both figures. The copies
// keep the installed files' times, as installed files are met: files modified a moment ago are read again at
// every use until they have aged. The folders are made under TMPDIR: on a disk, the rename that replaces
// "comb.txt" after each phrase can take most of a phrase's time (the CPU time is the library's), and
// TMPDIR=/dev/shm leaves the disk out.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "transliterate.h"

namespace {

namespace fs = std::filesystem;

// The temporary folders of the run, removed when it ends.
struct Folders {
  std::vector<fs::path> made;
  ~Folders() {
    std::error_code ec;
    for (const fs::path& folder : made) fs::remove_all(folder, ec);
  }
};
Folders folders;

// A copy of the installed Data folder (with Hindi/ in it), each file keeping its time.
std::string copyOfData() {
  std::string pattern = (fs::temp_directory_path() / "translit-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return std::string();
  folders.made.push_back(pattern);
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
}

std::string dataFolder() {
  static const std::string folder = copyOfData();
  return folder;
}

// The same with a dictionary the size a user's grows to: 30,000 more made-up words in each language, about
// 1,300 lines a bucket, dated an hour back.
std::string largeDataFolder() {
  static const std::string folder = [] {
    const std::string root = copyOfData();
    std::uint32_t seed = 2024;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (const char* sub : {"", "Hindi/"}) {
      std::vector<std::string> buckets(23);
      for (int n = 0; n < 30000; ++n) {
        std::string word(6 + next() % 6, 'a');
        for (char& c : word) c = static_cast<char>('a' + next() % 26);
        unsigned sum = 0;
        for (unsigned char c : word) sum += c;
        std::string& bucket = buckets[sum % 23];
        for (char c : word) bucket += static_cast<char>(static_cast<unsigned char>(c) + 0x60);
        bucket += ' ';
        for (std::size_t k = 0; k < word.size(); ++k) bucket += static_cast<char>(0xB3 + next() % 0x25);
        bucket += "\r\n";
      }
      for (int b = 0; b < 23; ++b) {
        const fs::path file = fs::path(root + sub) / (std::to_string(b) + "_hash.dll");
        std::ofstream(file, std::ios::binary | std::ios::app) << buckets[static_cast<std::size_t>(b)];
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
      }
    }
    return root;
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

void convertCorpus(benchmark::State& state, const std::string& marathi) {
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

void BM_Phrases(benchmark::State& state) { convertCorpus(state, dataFolder()); }
void BM_PhrasesLargeDictionary(benchmark::State& state) { convertCorpus(state, largeDataFolder()); }

BENCHMARK(BM_Phrases)->ArgName("cache")->Arg(0)->Arg(1);
BENCHMARK(BM_PhrasesLargeDictionary)->ArgName("cache")->Arg(0)->Arg(1);

}  // namespace
