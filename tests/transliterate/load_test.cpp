// The library under load: long phrases keep "comb.txt" within its bound, and calls from several threads give
// what one thread gives (the sanitizer build runs these too).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "data_folder_fixture.h"
#include "iscii_unicode.h"
#include "transliterate.h"

namespace karvelo::translit::testing_support {
namespace {

using testsupport::hexBytes;

// The bound of "comb.txt" that the library states: 1024 alternatives, and the bytes of 1024 alternatives of
// 49 bytes with their line ends.
constexpr std::size_t kMaxLines = 1024;
constexpr std::size_t kMaxBytes = 1024 * 51;

const std::string kRaju1 = "\xCF\xDA\xBA\xDD";  // the earlier line of raju
const std::string kRaju2 = "\xCF\xDA\xBA\xDE";  // the later line, the reading
const std::string kBai = "\xCA\xDA\xA7";        // bai by the rules

using LongPhrase = DataFolder;

// Every raju doubles the alternatives until they reach their bound; each line of them is as long as the phrase,
// so only the first one fits, and it is whole.
TEST_F(LongPhrase, AHundredKilobytePhraseWritesItsFirstAlternativeWhole) {
  addBucketLines({{"raju", kRaju1}, {"raju", kRaju2}});
  std::string phrase = "raju bai", first = kRaju1 + " " + kBai, reading = kRaju2 + " " + kBai;
  while (phrase.size() < 100 * 1024) {
    phrase += " raju bai";
    first += " " + kRaju1 + " " + kBai;
    reading += " " + kRaju2 + " " + kBai;
  }
  std::vector<unsigned char> out(reading.size() + 1);
  EXPECT_EQ(get_isc_frm_asc_n(u(phrase), out.data(), static_cast<int32_t>(out.size()), u(folder_), 0, u(""),
                              u("Marathi")),
            20);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data())), reading);
  EXPECT_EQ(std::filesystem::file_size(path("comb.txt")), first.size() + 2);
  const std::vector<std::string> lines = combLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0] == first) << "the first alternative takes the earlier line of every raju";
}

// Twelve rajus: the first ten double the alternatives to 1024, the eleventh finds them full and the last one
// offers only its earlier line. Line j takes the later line for word k where bit k of j is set (phrase
// alternative inside, word alternative outside), and the file holds as many whole lines as its bound allows.
TEST_F(LongPhrase, AlternativesStopAtTheirBoundInMergeOrderAndTheFileAtItsSize) {
  struct Case {
    std::size_t matchBytes;
    std::size_t lines;
  };
  for (const Case c : {Case{1, 1024}, Case{5, kMaxBytes / (12 * 5 + 11 + 2)}}) {
    std::filesystem::remove(path(bucketFile("raju")));
    const std::string earlier(c.matchBytes, '\xA4'), later(c.matchBytes, '\xA5');
    addBucketLines({{"raju", earlier}, {"raju", later}});
    std::string phrase = "raju";
    for (int k = 1; k < 12; ++k) phrase += " raju";

    unsigned char out[256];
    EXPECT_EQ(get_isc_frm_asc_n(u(phrase), out, sizeof out, u(folder_), 0, u(""), u("Marathi")), 20);
    const std::vector<std::string> lines = combLines();
    ASSERT_EQ(lines.size(), c.lines) << c.matchBytes;
    EXPECT_LE(readFile("comb.txt").size(), kMaxBytes);
    EXPECT_LE(lines.size(), kMaxLines);
    for (std::size_t j = 0; j < lines.size(); ++j) {
      std::string expected;
      for (int k = 0; k < 12; ++k) {
        if (k) expected += ' ';
        expected += k < 10 && (j >> k) & 1 ? later : earlier;
      }
      ASSERT_EQ(hexBytes(lines[j]), hexBytes(expected)) << "line " << j;
    }
  }
}

// A run of sixty thousand consonants and a long address: whole readings, and "comb.txt" within its bound.
TEST_F(LongPhrase, LongRunsAndAddressesAreConvertedWhole) {
  std::string run = "a", address;
  while (run.size() < 60000) run += "bh";
  run += "a";
  while (address.size() < 60000) address += "flat no 5, near station rd, ";
  for (const std::string& phrase : {run, address}) {
    std::vector<unsigned char> out(4 * phrase.size() + 16);
    const int32_t r = get_isc_frm_asc_n(u(phrase), out.data(), static_cast<int32_t>(out.size()), u(folder_), 1,
                                        u(""), u("Marathi"));
    ASSERT_EQ(r, 0) << phrase.substr(0, 20);
    EXPECT_GT(std::strlen(reinterpret_cast<char*>(out.data())), phrase.size() / 3) << phrase.substr(0, 20);
    const std::vector<std::string> lines = combLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_LE(readFile("comb.txt").size(), std::max(kMaxBytes, lines[0].size() + 2));
  }
}

// ---- Threads ----

struct Call {
  const char* phrase;
  const char* language;
  int32_t interactive;
};

// Dictionary hits with several matches, the rules in both modes and languages, addresses, a word the thread
// stores itself part-way through.
const Call kCalls[] = {
    {"pune raju bai", "Marathi", 1},
    {"amit mohan patil", "Marathi", 1},
    {"flat no 5, sadashiv peth, pune", "Marathi", 0},
    {"ramesh kumar sharma", "Hindi", 1},
    {"raju", "Hindi", 0},
    {"near station", "Hindi", 0},
    {"karvelo bai", "Marathi", 1},
};

struct Outcome {
  int32_t value;
  std::string output;
  std::string comb;
  bool operator==(const Outcome&) const = default;
};

class Threads : public DataFolder {
 protected:
  // A data folder of its own for thread t, its dictionary differing from every other thread's.
  std::string makeFolder(const std::string& name, int t) {
    const std::filesystem::path dir = dir_ / name;
    std::filesystem::create_directory(dir);
    const auto line = [](const std::string& english, const std::string& iscii) {
      return stored(english) + " " + iscii + "\r\n";
    };
    const auto append = [&](const std::string& english, const std::string& iscii) {
      std::ofstream(dir / (std::to_string(bucketOf(english)) + "_hash.dll"), std::ios::binary | std::ios::app)
          << line(english, iscii);
    };
    append("pune", "\xC8\xDD\xC1\xE1" + std::string(1, static_cast<char>(0xA4 + t)));
    append("raju", kRaju1);
    append("raju", kRaju2 + std::string(1, static_cast<char>(0xB3 + t)));
    return dir.string() + "/";
  }

  // Thread t's calls: every call of the list, from its own place in it, a few rounds; the word "karvelo" is
  // stored with a spelling of the thread's own after the first round.
  static std::vector<Outcome> run(const std::string& folder, int t, int rounds) {
    std::vector<Outcome> outcomes;
    const std::size_t n = std::size(kCalls);
    for (int round = 0; round < rounds; ++round) {
      if (round == 1) {
        std::string english = "karvelo";
        const std::string iscii = "\xB3\xB3\xB3" + std::string(1, static_cast<char>(0xCC + t));
        add_to_dict(reinterpret_cast<unsigned char*>(english.data()), u(iscii), 1, u(folder));
      }
      for (std::size_t k = 0; k < n; ++k) {
        const Call& call = kCalls[(k + static_cast<std::size_t>(t)) % n];
        std::filesystem::remove(folder + "comb.txt");
        unsigned char out[256];
        const int32_t value = get_isc_frm_asc_n(u(call.phrase), out, sizeof out, u(folder), call.interactive, u(""),
                                                u(call.language));
        std::ifstream in(folder + "comb.txt", std::ios::binary);
        std::stringstream comb;
        comb << in.rdbuf();
        outcomes.push_back({value, reinterpret_cast<char*>(out), comb.str()});
      }
    }
    return outcomes;
  }
};

TEST_F(Threads, EightThreadsWithTheirOwnFoldersGetWhatOneThreadGets) {
  constexpr int kThreads = 8, kRounds = 12;
  std::vector<std::vector<Outcome>> expected;
  for (int t = 0; t < kThreads; ++t) expected.push_back(run(makeFolder("alone" + std::to_string(t), t), t, kRounds));

  std::vector<std::vector<Outcome>> got(kThreads);
  std::vector<std::string> folders;
  for (int t = 0; t < kThreads; ++t) folders.push_back(makeFolder("together" + std::to_string(t), t));
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back([&, t] { got[t] = run(folders[t], t, kRounds); });
  }
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(got[t].size(), expected[t].size());
    for (std::size_t k = 0; k < got[t].size(); ++k) {
      EXPECT_EQ(got[t][k].value, expected[t][k].value) << "thread " << t << " call " << k;
      EXPECT_EQ(hexBytes(got[t][k].output), hexBytes(expected[t][k].output)) << "thread " << t << " call " << k;
      EXPECT_TRUE(got[t][k].comb == expected[t][k].comb) << "thread " << t << " call " << k;
    }
  }
}

// Threads on one folder take turns: each call's reading and result are those of one thread alone ("comb.txt"
// is whichever call wrote it last, so it is not compared).
TEST_F(Threads, EightThreadsOnOneFolderGetTheReadingsOfOneThread) {
  constexpr int kThreads = 8, kRounds = 6;
  const std::string folder = makeFolder("shared", 0);
  std::vector<Outcome> expected;
  for (const Call& call : kCalls) {
    unsigned char out[256];
    const int32_t value =
        get_isc_frm_asc_n(u(call.phrase), out, sizeof out, u(folder), call.interactive, u(""), u(call.language));
    expected.push_back({value, reinterpret_cast<char*>(out), ""});
  }
  std::vector<std::vector<Outcome>> got(kThreads);
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (int round = 0; round < kRounds; ++round) {
          for (const Call& call : kCalls) {
            unsigned char out[256];
            const int32_t value = get_isc_frm_asc_n(u(call.phrase), out, sizeof out, u(folder), call.interactive,
                                                    u(""), u(call.language));
            got[t].push_back({value, reinterpret_cast<char*>(out), ""});
          }
        }
      });
    }
  }
  for (int t = 0; t < kThreads; ++t) {
    for (std::size_t k = 0; k < got[t].size(); ++k) {
      const Outcome& want = expected[k % std::size(kCalls)];
      EXPECT_EQ(got[t][k].value, want.value) << "thread " << t << " call " << k;
      EXPECT_EQ(hexBytes(got[t][k].output), hexBytes(want.output)) << "thread " << t << " call " << k;
    }
  }
}

}  // namespace
}  // namespace karvelo::translit::testing_support
