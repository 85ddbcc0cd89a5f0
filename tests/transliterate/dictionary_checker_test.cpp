// The dictionary generator's checks: each kind of faulty source row is refused with a message naming it, and a
// refused source writes no dictionary file at all.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the dictionary generator as a separate process on small source files and judges it by its
// exit status, its error text and the files it leaves. Each test hands its rows to generate(),
// which writes the source, starts the command and brings back the status and the errors. The
// temporary folder is made anew for each test and removed afterwards, so "out" exists only if the
// run under test created it.
class DictionaryChecker : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "translitgen-XXXXXX").string();
    // mkdtemp replaces the X characters in the buffer it is given, so the pattern must be writable
    // and dir_ can be set only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  struct Run {
    int status;
    std::string errors;
  };
  // Runs the generator on a source of the given rows into dir_/out.
  Run generate(const std::string& rows) {
    std::ofstream(dir_ / "source.tsv", std::ios::binary) << "# a test source\n" << rows;
    const std::string command = std::string("'") + KARVELO_PYTHON + "' '" + KARVELO_TRANSLITGEN + "' dict '" +
                                (dir_ / "source.tsv").string() + "' marathi '" + (dir_ / "out").string() +
                                "' --rules '" + KARVELO_RULESPELL + "' 2> '" + (dir_ / "errors.txt").string() + "'";
    const int status = std::system(command.c_str());
    std::ifstream in(dir_ / "errors.txt");
    std::stringstream errors;
    errors << in.rdbuf();
    return {status, errors.str()};
  }

  fs::path dir_;
};

TEST_F(DictionaryChecker, EachKindOfFaultyRowIsRefusedAndNothingIsWritten) {
  // Each case is one or two rows; the fault is on its last row. One run lists every fault of the source.
  struct Case {
    const char* rows;
    const char* message;
  };
  const Case cases[] = {
      {"bank\tबँक\n", "expected three cells"},
      {"Bank\tबँक\tबैंक\n", "'Bank' is not one storable lower-case English word"},
      {"e-mail\tईमेल\t=\n", "'e-mail' is not one storable lower-case English word"},
      {"cafe\tकॅफे\tकैफ़े\ncafe\tकॅफे\t=\n", "'cafe' is listed twice"},
      {"annual\tॲन्युअल\tएनुअल\n", "'annual': no ISCII byte for 'ॲ'"},
      {"aeroplane\tविमान\tहवाई जहाज़\n", "'aeroplane': no ISCII byte for ' '"},
      {"table\tटेाबल\t=\n", "'table': marathi 'टेाबल': the vowel sign 'ा' does not follow a consonant"},
      {"bonus\tबोनंंस\t-\n", "'bonus': marathi 'बोनंंस': 'ं' does not follow a letter or a vowel sign"},
      {"telecommunications\tटेलिकम्युनिकेशन्सटेलिकम्युनिकेशन्स\t=\n", "'telecommunications': the marathi line takes 55 bytes, more than 49"},
      {"district\tडिस्ट्रिक्ट\t=\n", "'district' is never looked up: the address expander makes it 'jilhaa'"},
      {"mohan\tमोहन\t-\n", "'mohan': the rules already spell the marathi word so"},
      {"camera\tकॅमेरा\tकमेरा\n", "'camera': the rules already spell the hindi word so"},
      {"video\t-\t=\n", "'video': Hindi \"=\" needs a Marathi spelling"},
  };
  std::string source;
  std::vector<std::string> expected;
  int line = 1;  // the source's heading comment
  for (const Case& c : cases) {
    source += c.rows;
    for (const char* p = c.rows; *p; ++p) line += *p == '\n';
    expected.push_back("source.tsv:" + std::to_string(line) + ": ");
    expected.back() += c.message;
  }
  const Run run = generate(source);
  EXPECT_NE(run.status, 0);
  // Each message is searched for in the whole error text, so the order of the reports does not
  // matter.
  for (const std::string& message : expected)
    EXPECT_NE(run.errors.find(message), std::string::npos) << message << "\nnot in:\n" << run.errors;
  EXPECT_FALSE(fs::exists(dir_ / "out"));
}

TEST_F(DictionaryChecker, ASoundSourceIsWritten) {
  const Run good = generate("camera\tकॅमेरा\tकैमरा\nbaramati\tबारामती\t-\n");
  EXPECT_EQ(good.status, 0) << good.errors;
  // Two words can fill two buckets at most, so this also requires files for the empty ones.
  for (int bucket = 0; bucket < 23; ++bucket)
    EXPECT_TRUE(fs::exists(dir_ / "out" / (std::to_string(bucket) + "_hash.dll"))) << bucket;
  EXPECT_TRUE(fs::exists(dir_ / "out" / "user_dict.dll"));
  EXPECT_TRUE(fs::exists(dir_ / "out" / "dicten.dll"));
}

}  // namespace
