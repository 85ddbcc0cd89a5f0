// The parsed dictionary files that the library keeps: the same results as reading every file at every lookup,
// a file edited, replaced or deleted between two phrases counts at the second, and so does a store through
// the library.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data_folder_fixture.h"
#include "iscii_unicode.h"
#include "transliterate.h"

namespace karvelo::translit::testing_support {
namespace {

namespace fs = std::filesystem;
using testsupport::hexBytes;

const fs::file_time_type kAnHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);

class KeptDictionaries : public DataFolder {
 protected:
  void TearDown() override {
    set_dict_cache(1);
    DataFolder::TearDown();
  }

  struct Outcome {
    int32_t value;
    std::string output;
    std::string comb;
  };
  Outcome run(const std::string& phrase, const std::string& sub, int32_t interactive, const char* language,
              bool kept) {
    set_dict_cache(kept ? 1 : 0);
    const std::string folder = folder_ + sub;
    fs::remove(dir_ / sub / "comb.txt");
    unsigned char out[256] = {};
    const int32_t value =
        get_isc_frm_asc_n(u(phrase), out, sizeof out, u(folder), interactive, u(""), u(language));
    return {value, reinterpret_cast<char*>(out), readFile((fs::path(sub) / "comb.txt").string())};
  }

  // Writes a bucket file that has settled (modified an hour ago), so the library keeps it once read.
  void writeSettled(const std::string& name, const std::string& content) const {
    writeFile(name, content);
    fs::last_write_time(path(name), kAnHourAgo);
  }

  // Waits for the clock that stamps file times to move on past the change time of `name` (a few milliseconds
  // at most), so that a change made now stamps a different one.
  void letTheFileClockMove(const std::string& name) const {
    struct stat before {};
    ASSERT_EQ(::stat(path(name).c_str(), &before), 0);
    for (;;) {
      writeFile("tick", "");
      struct stat now {};
      ASSERT_EQ(::stat(path("tick").c_str(), &now), 0);
      if (now.st_ctim.tv_sec != before.st_ctim.tv_sec || now.st_ctim.tv_nsec != before.st_ctim.tv_nsec) break;
    }
    fs::remove(path("tick"));
  }
};

// The installed dictionaries in both languages, their times kept as installed (so they are kept once read):
// every phrase gives the same result, reading and alternatives read afresh, kept, and read from what was kept.
TEST_F(KeptDictionaries, KeptAndFreshlyReadFilesGiveTheSameResults) {
  const fs::path installed = fs::path(KARVELO_APP_DIR) / "Data";
  for (const auto& entry : fs::recursive_directory_iterator(installed)) {
    const fs::path to = dir_ / fs::relative(entry.path(), installed);
    if (entry.is_directory()) {
      fs::create_directories(to);
    } else {
      fs::copy_file(entry.path(), to);
      fs::last_write_time(to, kAnHourAgo);
    }
  }
  const char* phrases[] = {
      "amit mohan patil",   "flat no 5, sadashiv peth, pune", "near railway station", "computer mobile hospital",
      "happy birthday",     "university of pune",             "rahul sunita",         "shivaji nagar, solapur",
      "dnyaneshwar bhakti", "delhi maharashtra",              "bank of india",        "sachin vijay krishna",
      "opp city hospital",  "national highway",               "public school",        "main road, kolhapur",
  };
  for (const char* language : {"Marathi", "Hindi"}) {
    const std::string sub = std::string(language) == "Hindi" ? "Hindi" : "";
    for (const char* phrase : phrases) {
      for (int32_t interactive : {0, 1}) {
        const Outcome fresh = run(phrase, sub, interactive, language, false);
        const Outcome first = run(phrase, sub, interactive, language, true);
        const Outcome again = run(phrase, sub, interactive, language, true);
        const std::string what = std::string(phrase) + " / " + language + " / " + std::to_string(interactive);
        for (const Outcome* kept : {&first, &again}) {
          EXPECT_EQ(kept->value, fresh.value) << what;
          EXPECT_EQ(hexBytes(kept->output), hexBytes(fresh.output)) << what;
          EXPECT_EQ(hexBytes(kept->comb), hexBytes(fresh.comb)) << what;
        }
      }
    }
  }
}

// "pune" is kept with its first spelling; the bucket is then changed, each change in a way that a check of
// its size or modification time alone would miss, and the next phrase gives what reading the files gives.
TEST_F(KeptDictionaries, AFileChangedBetweenTwoPhrasesCountsAtTheSecond) {
  const std::string bucket = bucketFile("pune");
  const std::string first = "\xC8\xDD\xC1\xE1", second = "\xC8\xDE\xC1\xE1", third = "\xC8\xDD\xC6\xE1";
  const std::string firstLine = stored("pune") + " " + first + "\r\n";
  const std::string secondLine = stored("pune") + " " + second + "\r\n";
  struct Change {
    const char* what;
    std::function<void()> apply;
    int32_t value;
    std::string output;  // empty: the reading of the rules
  };
  const Change changes[] = {
      {"edited in place, same size, old time put back",
       [&] { writeSettled(bucket, secondLine); }, 20, second},
      {"replaced by a file of the same size and time",
       [&] {
         writeSettled("new.dll", secondLine);
         fs::rename(path("new.dll"), path(bucket));
       },
       20, second},
      {"deleted", [&] { fs::remove(path(bucket)); }, 0, ""},
      {"a line added, old time put back",
       [&] { writeSettled(bucket, firstLine + stored("pune") + " " + third + "\r\n"); }, 20, third},
      {"deleted and another spelling of its name written",
       [&] {
         fs::remove(path(bucket));
         std::string upper = bucket;
         for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         writeSettled(upper, secondLine);
       },
       20, second},
  };
  for (const Change& change : changes) {
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove(entry.path());
    writeSettled(bucket, firstLine);
    EXPECT_EQ(run("pune", "", 1, "Marathi", true).output, first) << change.what;
    EXPECT_EQ(run("pune", "", 1, "Marathi", true).output, first) << change.what;
    letTheFileClockMove(bucket);
    change.apply();

    const Outcome kept = run("pune", "", 1, "Marathi", true);
    const Outcome fresh = run("pune", "", 1, "Marathi", false);
    EXPECT_EQ(kept.value, change.value) << change.what;
    if (!change.output.empty()) {
      EXPECT_EQ(hexBytes(kept.output), hexBytes(change.output)) << change.what;
    }
    EXPECT_EQ(kept.value, fresh.value) << change.what;
    EXPECT_EQ(hexBytes(kept.output), hexBytes(fresh.output)) << change.what;
    EXPECT_EQ(hexBytes(kept.comb), hexBytes(fresh.comb)) << change.what;
  }
}

// Corrections stored through the library, removed through it and merged from the user dictionary: each is
// what the next phrase finds.
TEST_F(KeptDictionaries, AStoreThroughTheLibraryIsSeenByTheNextPhrase) {
  const std::string first = "\xC8\xDD\xC1\xE1", second = "\xC8\xDE\xC1\xE1", third = "\xC8\xDD\xC6\xE1";
  writeSettled(bucketFile("pune"), stored("pune") + " " + first + "\r\n");
  EXPECT_EQ(run("pune", "", 1, "Marathi", true).output, first);

  std::string english = "pune";
  ASSERT_EQ(add_to_dict(reinterpret_cast<unsigned char*>(english.data()), u(second), 1, u(folder_)), 1);
  EXPECT_EQ(run("pune", "", 1, "Marathi", true).output, second);

  english = "pune";
  delete_from_dict(reinterpret_cast<unsigned char*>(english.data()), u(second), 0, u(folder_));
  EXPECT_EQ(run("pune", "", 1, "Marathi", true).output, first);

  writeFile("user_dict.dll", stored("pune") + " " + third + "\r\n");
  ASSERT_EQ(Load_data(u(folder_), 0), 0);
  EXPECT_EQ(run("pune", "", 1, "Marathi", true).output, third);
}

}  // namespace
}  // namespace karvelo::translit::testing_support
