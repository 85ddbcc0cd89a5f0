// The table cache changes nothing but speed: every conversion and every failure is the same with it as without
// it, a table changed, replaced or deleted between two calls takes effect at the second, and calls on many
// threads give what one thread gives. Damaged tables fail the call, naming the file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine_fixture.h"
#include "engine_registry.h"
#include "family_table.h"
#include "glyphrecoder.h"
#include "iscii_unicode.h"
#include "table_cache.h"

namespace {

using engine_test::TempFolder;
namespace fs = std::filesystem;

struct Outcome {
  int32_t length;
  std::string text;
  std::string title;
  std::string failure;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << o.length << " [" << karvelo::testsupport::hexBytes(o.text) << "] " << o.title << ": " << o.failure;
}

Outcome Convert(const std::string& text, int32_t from, int32_t to, const std::string& folder) {
  std::vector<unsigned char> source(text.begin(), text.end());
  source.resize(text.size() + 1024);  // room for an ISCII form written back
  std::vector<unsigned char> target(GLYPHRECODER_TARGET_SIZE);
  Outcome o;
  o.length = GlyphRecoderInFolder(source.data(), static_cast<int32_t>(source.size()), target.data(),
                                  static_cast<int32_t>(target.size()), from, to, folder.c_str());
  o.text = reinterpret_cast<const char*>(target.data());
  char title[256], failure[1024];
  if (GlyphRecoderLastFailure(title, sizeof title, failure, sizeof failure)) {
    o.title = title;
    o.failure = failure;
  }
  return o;
}

// Turns the cache off (or on) for one scope.
class CacheSwitch {
 public:
  explicit CacheSwitch(bool on) : was_(GlyphRecoderTableCache(on ? 1 : 0)) {}
  ~CacheSwitch() { GlyphRecoderTableCache(was_); }

 private:
  int32_t was_;
};

const std::string kInstalled = KARVELO_APP_DIR "/ConvDll";

// Every code the engine converts today: the hub texts, each font family whose engines are built, the ISCII
// family and the Roman outputs.
std::vector<int32_t> BuiltCodes() {
  std::vector<int32_t> codes = {1160101, 1180102, 1000105, 1010106, 1020107, 1030108, 1040109, 1600103};
  for (const glyphrecoder::FamilyRow& row : glyphrecoder::FamilyTable()) {
    using glyphrecoder::Hub;
    if (row.hub == Hub::Sl30Text || row.hub == Hub::SuchiText) continue;
    if (!glyphrecoder::FindEngine(row.toHubEngine) || !glyphrecoder::FindEngine(row.fromHubEngine)) continue;
    const int kind = row.hub == Hub::Sl30 ? 3 : 4;
    // isfocsd's font has the code 1600203 (1600103 is SD-ISCII)
    const int32_t code = row.familyId == 160 ? 1600203 : row.familyId * 10000 + 100 + kind;
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
  }
  return codes;
}

// A few lines of the real words of the font tests, in ISCII.
std::vector<std::string> IsciiLines() {
  std::ifstream in(KARVELO_SOURCE_DIR "/tests/fonts/words.txt");
  std::vector<std::string> lines(6);
  std::string word;
  size_t n = 0;
  while (std::getline(in, word)) {
    if (word.empty() || word[0] == '#') continue;
    std::string& line = lines[n++ % lines.size()];
    if (line.size() < 60) line += (line.empty() ? "" : " ") + karvelo::testsupport::utf8ToIscii(word);
  }
  return lines;
}

TEST(TableCache, EveryConversionAndFailureIsTheSameWithAndWithoutIt) {
  const std::vector<int32_t> codes = BuiltCodes();
  std::vector<int32_t> targets = codes;
  targets.insert(targets.end(), {1100002, 1100003, 1100004});
  size_t compared = 0;
  for (const std::string& line : IsciiLines()) {
    for (int32_t from : codes) {
      const Outcome source = Convert(line, 1000105, from, kInstalled);
      if (source.length < 0) continue;
      for (int32_t to : targets) {
        Outcome cached, uncached;
        {
          CacheSwitch on(true);
          Convert(source.text, from, to, kInstalled);  // the tables are in the cache now
          cached = Convert(source.text, from, to, kInstalled);
        }
        {
          CacheSwitch off(false);
          uncached = Convert(source.text, from, to, kInstalled);
        }
        ASSERT_EQ(cached, uncached) << from << " -> " << to;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 0u);
}

// A folder of the installed tables that a test may change.
class ChangingTables : public ::testing::Test {
 protected:
  ChangingTables() {
    for (const auto& entry : fs::directory_iterator(kInstalled)) {
      fs::copy_file(entry.path(), fs::path(folder.path()) / entry.path().filename());
    }
    fs::remove(fs::path(folder.path()) / "manifest.txt");  // the tests change tables on purpose
  }
  std::string File(const std::string& name) const { return folder.path() + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const { folder.Write(name, bytes); }
  std::string Read(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The conversion with the cache, and what the same call gives without it.
  void ExpectFresh(const std::string& text, int32_t from, int32_t to, const char* what) const {
    const Outcome cached = Convert(text, from, to, folder.path());
    CacheSwitch off(false);
    EXPECT_EQ(cached, Convert(text, from, to, folder.path())) << what;
  }

  TempFolder folder;
  const std::string sl30 = Convert(karvelo::testsupport::utf8ToIscii("महाराष्ट्र राज्य शिक्षण मंडळ"), 1000105,
                                   1160101, kInstalled).text;
};

TEST_F(ChangingTables, AChangeBetweenTwoCallsTakesEffectAtTheSecond) {
  const Outcome before = Convert(sl30, 1160101, 1180102, folder.path());
  ASSERT_GE(before.length, 0);

  // Edited in place: the row of the text's first letter in the sl30-to-suchi table gives other bytes.
  std::string table = Read("sucdev03.prv");
  const size_t row = [&] {
    size_t at = 0;
    for (int r = 0; r < static_cast<unsigned char>(sl30[0]); ++r) at = table.find('\n', at) + 1;
    return at;
  }();
  table.insert(row, "ab");
  Write("sucdev03.prv", table);
  ExpectFresh(sl30, 1160101, 1180102, "edited");
  EXPECT_NE(Convert(sl30, 1160101, 1180102, folder.path()), before);

  // Replaced by a rename, as an installer does.
  Write("sucdev03.new", Read("sucdev03.prv").substr(0, table.size() / 2) + "\n");
  fs::rename(File("sucdev03.new"), File("sucdev03.prv"));
  ExpectFresh(sl30, 1160101, 1180102, "replaced");

  // Deleted: the call fails with the table's own title, as without the cache.
  fs::remove(File("sucdev03.prv"));
  const Outcome gone = Convert(sl30, 1160101, 1180102, folder.path());
  EXPECT_EQ(gone.length, -1);
  EXPECT_EQ(gone.title, "Error@9");
  EXPECT_EQ(gone.failure, "File not found!");
  ExpectFresh(sl30, 1160101, 1180102, "deleted");

  // Back again, under another case of its name.
  fs::copy_file(kInstalled + "/sucdev03.prv", File("SUCDEV03.PRV"));
  EXPECT_EQ(Convert(sl30, 1160101, 1180102, folder.path()), before);
}

TEST_F(ChangingTables, SettingsAndIsciiTablesAreSeenAfreshToo) {
  // The language value selects the Marathi forms of the composing pass.
  const Outcome marathi = Convert(sl30, 1160101, 1180102, folder.path());
  Write("setkarvelo.txt", "[Language]\n0\n");
  ExpectFresh(sl30, 1160101, 1180102, "settings changed");
  fs::remove(File("setkarvelo.txt"));
  EXPECT_EQ(Convert(sl30, 1160101, 1180102, folder.path()).title, "Error@0");
  Write("setkarvelo.txt", "[Language]\n1\n");
  EXPECT_EQ(Convert(sl30, 1160101, 1180102, folder.path()), marathi);

  const Outcome iscii = Convert(sl30, 1160101, 1000105, folder.path());
  ASSERT_GE(iscii.length, 0);
  Write("iscii.prv", std::string(Read("iscii.prv")).replace(0, 1, "\xB3"));
  ExpectFresh(sl30, 1160101, 1000105, "iscii.prv edited");
  fs::remove(File("halfchar.prv"));
  EXPECT_EQ(Convert(sl30, 1160101, 1000105, folder.path()).title, "Error@002");
}

TEST_F(ChangingTables, ALinkedTableIsCheckedThroughItsLink) {
  // The table is a symbolic link to a file elsewhere: a change there is not an event of this folder.
  TempFolder elsewhere;
  fs::rename(File("sucdev03.prv"), elsewhere.path() + "/sucdev03.prv");
  fs::create_symlink(elsewhere.path() + "/sucdev03.prv", File("sucdev03.prv"));
  const Outcome before = Convert(sl30, 1160101, 1180102, folder.path());
  ASSERT_GE(before.length, 0);
  elsewhere.Write("sucdev03.prv", "\n" + Read("sucdev03.prv"));
  ExpectFresh(sl30, 1160101, 1180102, "the link's file edited");
  EXPECT_NE(Convert(sl30, 1160101, 1180102, folder.path()), before);
}

TEST_F(ChangingTables, WithTheDefaultCheckTimeAChangeIsSeenAMillisecondLater) {
  const int64_t was = glyphrecoder::SetTableCacheCheckInterval(1'000'000);
  const Outcome before = Convert(sl30, 1160101, 1180102, folder.path());
  fs::remove(File("sucdev03.prv"));
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const Outcome after = Convert(sl30, 1160101, 1180102, folder.path());
  glyphrecoder::SetTableCacheCheckInterval(was);
  EXPECT_GE(before.length, 0);
  EXPECT_EQ(after.title, "Error@9");
}

TEST_F(ChangingTables, AFolderReplacedUnderItsNameIsReadAfresh) {
  const Outcome before = Convert(sl30, 1160101, 1180102, folder.path());
  TempFolder other;
  for (const char* name : {"setkarvelo.txt", "sucdev03.prv"}) {
    fs::copy_file(File(name), other.path() + "/" + name);
  }
  other.Write("sucdev03.prv", "\n\n" + Read("sucdev03.prv"));
  const std::string moved = folder.path() + ".old";
  fs::rename(folder.path(), moved);
  fs::create_directory_symlink(other.path(), folder.path());
  const Outcome after = Convert(sl30, 1160101, 1180102, folder.path());
  fs::remove(folder.path());
  fs::rename(moved, folder.path());
  EXPECT_NE(after, before);
  CacheSwitch off(false);
  EXPECT_EQ(Convert(sl30, 1160101, 1180102, other.path()), after);
}

// An emptied table, or one cut short, would convert with success and lose letters: the call fails, naming it.
TEST(DamagedTables, FailTheCallNamingTheFile) {
  const std::string text = karvelo::testsupport::utf8ToIscii("शिक्षण मंडळ");
  const struct {
    const char* file;
    bool emptied;  // else cut short inside a row (the manifest holds its size)
    int32_t from, to;
    const char* title;
    const char* failure;
  } cases[] = {
      {"sucdev03.prv", true, 1160101, 1180102, "Error@9", "The table file sucdev03.prv is empty: it is damaged."},
      {"sucdev03.prv", false, 1160101, 1180102, "Error@9", "is cut short"},
      {"sucdev01.prv", false, 1180102, 1160101, "Error@7", "is cut short"},
      {"ismdev18.prv", true, 1160101, 1500104, "Error@11", "ismdev18.prv is empty"},
      {"iscii.prv", false, 1160101, 1000105, "Error@000", "iscii.prv is"},
      {"halfchar.prv", true, 1160101, 1000105, "Error@002", "halfchar.prv is empty"},
      {"iscii83.prv", false, 1030108, 1000105, "", "iscii83.prv is"},
      {"iscii2iscii7.prv", true, 1000105, 1020107, "Error@iscii7Toiscii", "iscii2iscii7.prv is empty"},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    for (const auto& entry : fs::directory_iterator(kInstalled)) {
      fs::copy_file(entry.path(), fs::path(folder.path()) / entry.path().filename());
    }
    std::ifstream in(kInstalled + "/" + c.file, std::ios::binary);
    std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    folder.Write(c.file, c.emptied ? std::string() : table.substr(0, table.size() - 3));
    std::string source = c.from == 1000105 ? text : Convert(text, 1000105, c.from, kInstalled).text;
    if (c.from == 1030108) source = "\xB3\xE8\xD6";
    const Outcome o = Convert(source, c.from, c.to, folder.path());
    EXPECT_EQ(o.length, -1) << c.file;
    EXPECT_EQ(o.text, "") << c.file;
    EXPECT_EQ(o.title, c.title) << c.file;
    EXPECT_NE(o.failure.find(c.failure), std::string::npos) << c.file << ": " << o.failure;
  }
}

// The second call of a road finds its tables as the first one left them; one damaged in between fails it.
TEST_F(ChangingTables, ATableDamagedAfterAGoodCallFailsTheNextCall) {
  fs::copy_file(kInstalled + "/manifest.txt", File("manifest.txt"));
  ASSERT_GE(Convert(sl30, 1160101, 1180102, folder.path()).length, 0);
  ASSERT_GE(Convert(sl30, 1160101, 1180102, folder.path()).length, 0);
  const std::string table = Read("sucdev03.prv");
  Write("sucdev03.prv", table.substr(0, table.size() - 3));
  const Outcome cut = Convert(sl30, 1160101, 1180102, folder.path());
  EXPECT_EQ(cut.length, -1);
  EXPECT_EQ(cut.title, "Error@9");
  EXPECT_NE(cut.failure.find("is cut short"), std::string::npos) << cut.failure;

  Write("sucdev03.prv", table);
  ASSERT_GE(Convert(sl30, 1160101, 1180102, folder.path()).length, 0);
  Write("manifest.txt", "sucdev03.prv\t12\tx\n");  // the installed size changes instead
  EXPECT_NE(Convert(sl30, 1160101, 1180102, folder.path()).failure.find("sucdev03.prv is"), std::string::npos);
}

// The ISCII roads keep their tables' files and their text buffers from call to call on a thread: a table damaged
// or removed after good calls still fails the next call, naming it, and a table put back is read again.
TEST_F(ChangingTables, TheIsciiTablesOfGoodCallsAreCheckedAgainAfterAChange) {
  fs::copy_file(kInstalled + "/manifest.txt", File("manifest.txt"));
  const struct {
    const char* file;
    bool removed;  // else cut short (the manifest holds its size)
    const char* title;
    const char* failure;
  } cases[] = {
      {"iscii.prv", false, "Error@000", "iscii.prv is"},
      {"fullchar.prv", true, "Error@001", "File Not Found!"},
      {"halfchar.prv", false, "Error@002", "halfchar.prv is"},
  };
  for (const auto& c : cases) {
    for (int32_t to : {1000105, 1010106, 1100002}) {
      const Outcome good = Convert(sl30, 1160101, to, folder.path());
      ASSERT_GE(good.length, 0) << c.file;
      ASSERT_EQ(Convert(sl30, 1160101, to, folder.path()), good) << c.file;
      const std::string table = Read(c.file);
      if (c.removed) {
        fs::remove(File(c.file));
      } else {
        Write(c.file, table.substr(0, table.size() - 3));
      }
      const Outcome bad = Convert(sl30, 1160101, to, folder.path());
      EXPECT_EQ(bad.length, -1) << c.file << " to " << to;
      EXPECT_EQ(bad.title, c.title) << c.file << " to " << to;
      EXPECT_NE(bad.failure.find(c.failure), std::string::npos) << c.file << " to " << to << ": " << bad.failure;
      Write(c.file, table);
      EXPECT_EQ(Convert(sl30, 1160101, to, folder.path()), good) << c.file << " put back, to " << to;
    }
  }
}

// What a call leaves in the storage its thread keeps for the next one does not reach that call: texts of every
// length, long and short in turn, on the ISCII roads in and out give on one thread what each gives on a thread
// of its own (which starts with nothing kept).
TEST(TableCache, KeptStorageCarriesNothingIntoTheNextCall) {
  const std::vector<std::string> lines = IsciiLines();
  std::string longText;
  for (const std::string& line : lines) longText += line + " ";
  struct Job {
    std::string text;
    int32_t from, to;
  };
  std::vector<Job> jobs;
  for (const std::string& iscii : {longText, lines[0], longText.substr(0, 7), std::string(), lines[1]}) {
    for (int32_t from : {1000105, 1010106, 1160101, 1500104}) {
      const Outcome source = from == 1000105 ? Outcome{0, iscii, "", ""} : Convert(iscii, 1000105, from, kInstalled);
      ASSERT_GE(source.length, 0) << from;
      for (int32_t to : {1000105, 1010106, 1020107, 1100002, 1100003, 1160101, 1500104}) {
        if (from != to) jobs.push_back({source.text, from, to});
      }
    }
  }
  std::vector<Outcome> inTurn;
  for (const Job& j : jobs) inTurn.push_back(Convert(j.text, j.from, j.to, kInstalled));
  for (size_t i = 0; i < jobs.size(); ++i) {
    Outcome alone;
    std::thread([&] { alone = Convert(jobs[i].text, jobs[i].from, jobs[i].to, kInstalled); }).join();
    EXPECT_EQ(inTurn[i], alone) << jobs[i].from << " to " << jobs[i].to << ", " << jobs[i].text.size() << " bytes";
  }
}

TEST(TableCache, EightThreadsGiveWhatOneThreadGives) {
  const std::vector<int32_t> codes = BuiltCodes();
  const std::vector<std::string> lines = IsciiLines();
  struct Job {
    std::string text;
    int32_t from, to;
  };
  std::vector<Job> jobs;
  for (const std::string& line : lines) {
    for (int32_t from : codes) {
      const Outcome source = Convert(line, 1000105, from, kInstalled);
      if (source.length < 0) continue;
      for (int32_t to : {1160101, 1180102, 1000105, 1100002, 1500104}) jobs.push_back({source.text, from, to});
    }
  }
  std::vector<Outcome> alone;
  for (const Job& j : jobs) alone.push_back(Convert(j.text, j.from, j.to, kInstalled));

  std::vector<std::vector<Outcome>> together(8);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < together.size(); ++t) {
    threads.emplace_back([&, t] {
      // Each thread goes through the jobs from a different place, in both directions.
      for (size_t k = 0; k < jobs.size(); ++k) {
        const size_t i = (t % 2 ? jobs.size() - 1 - k : k + t * jobs.size() / 8) % jobs.size();
        together[t].push_back(Convert(jobs[i].text, jobs[i].from, jobs[i].to, kInstalled));
        if (together[t].back() != alone[i]) return;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (size_t t = 0; t < together.size(); ++t) {
    ASSERT_EQ(together[t].size(), jobs.size()) << "thread " << t << " met a different result";
  }
}

}  // namespace
