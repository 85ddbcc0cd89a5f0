// The library as its callers load it (dlopen by file name) and the glyphrecode tool.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace {

using engine_test::TempFolder;

const std::string kApp = KARVELO_APP_DIR;

TEST(Library, ExportsItsEntryPointsOnly) {
  void* handle = dlopen((kApp + "/libGlyphRecoder.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  for (const char* name : {"GlyphRecoder", "GlyphRecoderSized", "GlyphRecoderInFolder", "GlyphRecoderLastFailure"}) {
    EXPECT_NE(dlsym(handle, name), nullptr) << name;
  }
  EXPECT_EQ(dlsym(handle, "_ZN12glyphrecoder10FindEngineESt17basic_string_viewIcSt11char_traitsIcEE"), nullptr);

  using Entry = int32_t (*)(unsigned char*, unsigned char*, int32_t, int32_t);
  auto entry = reinterpret_cast<Entry>(dlsym(handle, "GlyphRecoder"));
  unsigned char source[] = "A\xC8" "B";
  unsigned char target[10000];
  EXPECT_EQ(entry(source, target, 1180102, 1180102), 3);
  EXPECT_STREQ(reinterpret_cast<char*>(target), "A\xC8" "B");
  dlclose(handle);
}

struct ToolRun {
  int status;
  std::string out, err;
};

ToolRun Tool(const std::string& input, const std::string& args) {
  TempFolder io;
  io.Write("in", input);
  std::string command = "'" + kApp + "/glyphrecode' " + args + " < '" + io.path() + "/in' > '" + io.path() +
                        "/out' 2> '" + io.path() + "/err'";
  int raw = std::system(command.c_str());
  auto slurp = [&](const char* name) {
    std::ifstream f(io.path() + "/" + name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  };
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp("out"), slurp("err")};
}

TEST(Glyphrecode, ConvertsStdinToStdout) {
  TempFolder data;
  data.Write("setkarvelo.txt", "");
  data.Write("sucdev01.prv", "\n");
  data.Write("sucdev02.prv", "\n");
  ToolRun r = Tool("ab", "--from 1180102 --to 1160101 --data '" + data.path() + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "(((ab)))");
  EXPECT_EQ(r.err, "");

  ToolRun same = Tool(std::string("x\xC8\ny"), "--from 1160101 --to 1160101");
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.out, "x\xC8\ny");
}

TEST(Glyphrecode, ReportsFailuresOnStderr) {
  TempFolder empty;
  ToolRun box = Tool("ab", "--from 1180102 --to 1160101 --data '" + empty.path() + "'");
  EXPECT_EQ(box.status, 1);
  EXPECT_EQ(box.out, "");
  EXPECT_EQ(box.err, "Error@0: File not found!\n");  // once: the box itself is not printed as well

  ToolRun console = Tool("ab", "--from 1030108 --to 1000105 --data '" + empty.path() + "'");
  EXPECT_EQ(console.status, 1);
  EXPECT_EQ(console.err, "Error reading iscii83.prv\n");  // a console report has no title to print

  ToolRun refused = Tool("ab", "--from 1480103 --to 1160101");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "GlyphRecoder: Font family 148 has no converter.\n");

  for (const char* args : {"", "--from 1180102", "--from x --to 1180102", "--from 1 --to 2 --what 3",
                           "--check-data", "--check-data . --from 1 --to 2"}) {
    EXPECT_EQ(Tool("", args).status, 2) << args;
  }
}

// The engine takes NUL-terminated text: the tool converts the text between zero bytes on its own and writes each
// zero byte through, so nothing after a zero byte is lost. With blank tables suchi text to sl30 puts every run of
// English letters in its marks, which shows where each converted text begins and ends.
TEST(Glyphrecode, WritesZeroBytesThroughAndConvertsTheTextAroundThem) {
  TempFolder data;
  data.WriteBlank({"sucdev01.prv", "sucdev02.prv"});
  const std::string args = "--from 1180102 --to 1160101 --data '" + data.path() + "'";
  using namespace std::string_literals;
  struct Case {
    std::string in, out;
  } cases[] = {
      {"abc\0def"s, "(((abc)))\0(((def)))"s},
      {"\0ab"s, "\0(((ab)))"s},
      {"ab\0"s, "(((ab)))\0"s},
      {"a\0\0b\0\0\0c"s, "(((a)))\0\0(((b)))\0\0\0(((c)))"s},
      {"\0"s, "\0"s},
      {"\0\0\0"s, "\0\0\0"s},
      {"ab\ncd\0ef\n"s, "(((ab)))\n(((cd)))\0(((ef)))\n"s},
  };
  for (const Case& c : cases) {
    ToolRun r = Tool(c.in, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out) << testing::PrintToString(c.in);
  }
}

// What one call of the library makes of `text` with the installed tables.
std::string LibraryConvert(const std::string& text, int32_t from, int32_t to) {
  void* handle = dlopen((kApp + "/libGlyphRecoder.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(handle, nullptr) << dlerror();
  using InFolder = int32_t (*)(unsigned char*, int32_t, unsigned char*, int32_t, int32_t, int32_t, const char*);
  auto convert = reinterpret_cast<InFolder>(dlsym(handle, "GlyphRecoderInFolder"));
  std::vector<unsigned char> source(text.begin(), text.end());
  source.push_back(0);
  std::vector<unsigned char> target(20000);
  int32_t n = convert(source.data(), static_cast<int32_t>(source.size()), target.data(),
                      static_cast<int32_t>(target.size()), from, to, (kApp + "/ConvDll").c_str());
  EXPECT_GE(n, 0) << testing::PrintToString(text);
  std::string out(reinterpret_cast<char*>(target.data()), n < 0 ? 0 : static_cast<size_t>(n));
  dlclose(handle);
  return out;
}

TEST(Glyphrecode, ConvertsTheRealTablesBetweenZeroBytes) {
  const std::string word = "\xC8\xD4 \xC8";  // sl30 text
  const std::string a = LibraryConvert(word, 1160101, 1180102);
  const std::string b = LibraryConvert("\x89" + word, 1160101, 1180102);
  ASSERT_FALSE(a.empty());
  ToolRun r = Tool(std::string("\0", 1) + word + '\0' + '\0' + "\x89" + word + '\0',
                   "--from 1160101 --to 1180102 --data '" + kApp + "/ConvDll'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string("\0", 1) + a + '\0' + '\0' + b + '\0');
}

// The engine refuses a result over 1000 bytes; a long text goes over in pieces cut after a line end, and comes
// out as its lines would one by one.
TEST(Glyphrecode, ConvertsATextLongerThanOneEngineCallTakes) {
  const std::string line = "\xC8\xD4 \xC8 \x89\n";
  std::string text, expected;
  for (int i = 0; i < 2000; ++i) text += line;
  const std::string converted = LibraryConvert(line, 1160101, 1180102);
  for (int i = 0; i < 2000; ++i) expected += converted;
  ToolRun r = Tool(text, "--from 1160101 --to 1180102 --data '" + kApp + "/ConvDll'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected);
}

// A run of English text in its marks goes to the engine whole even where a piece would end inside it: the engine
// copies it through, and the part of a cut run behind the cut would come out as Devanagari.
TEST(Glyphrecode, NeverCutsARunOfEnglishText) {
  std::string words, run = "(((";
  for (int i = 0; i < 40; ++i) words += "\xC8\xD4 ";
  for (int i = 0; i < 60; ++i) run += "ab ";
  run += ")))";
  for (const std::string& text : {words + run + " " + words, run + " " + words}) {
    ToolRun r = Tool(text, "--from 1160101 --to 1180102 --data '" + kApp + "/ConvDll'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(run), std::string::npos) << testing::PrintToString(r.out);
  }
}

// A piece the engine refuses anywhere in the input fails the whole run: nothing on stdout, the engine's report
// and where the input stopped converting on stderr.
TEST(Glyphrecode, FailsWholeWhenAnyPieceFails) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "\xC8\xD4 \xC8\n";
  text += std::string(450, '\x89');  // one word whose sl30 conjuncts come to 1800 bytes of suchi text
  text += "\n\xC8\n";
  ToolRun r = Tool(text, "--from 1160101 --to 1180102 --data '" + kApp + "/ConvDll'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "Error@S_2_Suc: Array out of bound!\n"
            "glyphrecode: the text from byte 500 (line 101) cannot be converted; nothing was written\n");

  TempFolder empty;
  ToolRun afterZero = Tool(std::string("\0ab", 3), "--from 1180102 --to 1160101 --data '" + empty.path() + "'");
  EXPECT_EQ(afterZero.status, 1);
  EXPECT_EQ(afterZero.out, "");
  EXPECT_EQ(afterZero.err,
            "Error@0: File not found!\n"
            "glyphrecode: the text from byte 1 (line 1) cannot be converted; nothing was written\n");
}

// --check-data: an install's ConvDll against the manifest the build wrote into it. Each case damages a copy of
// the staged folder as a disk or a careless copy would.
class CheckData : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(kApp + "/ConvDll", dir(), std::filesystem::copy_options::recursive);
    std::istringstream manifest(Read("manifest.txt"));
    for (std::string line; std::getline(manifest, line);) {
      if (!line.empty() && line[0] != '#') ++files_;
    }
    ASSERT_GT(files_, 20);
  }
  std::string dir() const { return install_.path() + "/ConvDll"; }
  std::string file(const std::string& name) const { return dir() + "/" + name; }
  std::string Read(const std::string& name) const {
    std::ifstream f(file(name), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(file(name), std::ios::binary | std::ios::trunc) << bytes;
  }
  ToolRun Check() const { return Tool("", "--check-data '" + dir() + "'"); }
  std::string Size(const std::string& name) const { return std::to_string(std::filesystem::file_size(file(name))); }
  std::string Summary(const std::string& verdict) const {
    return std::to_string(files_) + " files checked against " + dir() + "/manifest.txt: " + verdict + "\n";
  }

  TempFolder install_;
  int files_ = 0;
};

TEST_F(CheckData, ThePristineInstallMatches) {
  ToolRun r = Check();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Summary("all match"));
  EXPECT_EQ(r.err, "");

  // The engine finds its tables without regard to case, and so does the check.
  std::filesystem::rename(file("iscii.prv"), file("ISCII.PRV"));
  r = Check();
  EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(CheckData, ReportsEveryDamagedTable) {
  const std::string iscii = Read("iscii.prv");
  ASSERT_GT(iscii.size(), 100u);
  size_t row = iscii.size() / 2;
  while (iscii[row] != '\n' || iscii[row + 1] == '\n' || iscii[row + 2] == '\n') ++row;
  const size_t cut = row + 2;  // one byte into a row of two or more
  struct Case {
    const char* what;
    std::function<void()> damage;
    std::string report;
  } cases[] = {
      {"emptied", [&] { Write("sucdev01.prv", ""); },
       "sucdev01.prv: 0 bytes where the manifest has " + Size("sucdev01.prv") + "\n"},
      {"cut mid-row", [&] { Write("iscii.prv", iscii.substr(0, cut)); },
       "iscii.prv: " + std::to_string(cut) + " bytes where the manifest has " + std::to_string(iscii.size()) +
           "\n"},
      {"one byte changed",
       [&] {
         std::string t = Read("sucdev03.prv");
         t[200] ^= 1;
         Write("sucdev03.prv", t);
       },
       "sucdev03.prv: its SHA-256 differs from the manifest's (same size)\n"},
      {"deleted", [&] { std::filesystem::remove(file("setkarvelo.txt")); }, "setkarvelo.txt: missing\n"},
      {"a folder in its place",
       [&] {
         std::filesystem::remove(file("wnkdev02.prv"));
         std::filesystem::create_directory(file("wnkdev02.prv"));
       },
       "wnkdev02.prv: not a file\n"},
  };
  std::string all;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder pristine;
    std::filesystem::copy(dir(), pristine.path() + "/ConvDll", std::filesystem::copy_options::recursive);
    c.damage();
    ToolRun r = Check();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, c.report + Summary("1 differs"));
    all += c.report;
    // Back to the pristine copy for the next case: the damage of each case is its own.
    std::filesystem::remove_all(dir());
    std::filesystem::copy(pristine.path() + "/ConvDll", dir(), std::filesystem::copy_options::recursive);
  }

  // Several at once: one line each, in the manifest's order.
  const std::string sizes[] = {Size("Sdiscii.prv"), Size("wnkdev03.prv")};
  Write("wnkdev03.prv", "");
  Write("Sdiscii.prv", "");
  ToolRun r = Check();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Sdiscii.prv: 0 bytes where the manifest has " + sizes[0] + "\n" +
                       "wnkdev03.prv: 0 bytes where the manifest has " + sizes[1] + "\n" + Summary("2 differ"));
}

TEST_F(CheckData, RefusesAMissingOrDamagedManifest) {
  const std::string manifest = Read("manifest.txt");
  const std::string withoutLast = manifest.substr(0, manifest.rfind('\n', manifest.size() - 2) + 1);
  const std::string firstEntry = "Sdiscii.prv\t" + Size("Sdiscii.prv") + "\t";
  const size_t entry = manifest.find(firstEntry);
  ASSERT_NE(entry, std::string::npos);
  struct Case {
    const char* what;
    std::function<void()> damage;
    std::string error;
  } cases[] = {
      {"missing", [&] { std::filesystem::remove(file("manifest.txt")); },
       file("manifest.txt") + " is missing or not a file: the tables of " + dir() + " cannot be checked"},
      {"empty", [&] { Write("manifest.txt", ""); }, "is damaged: it is empty;"},
      {"cut mid-line", [&] { Write("manifest.txt", manifest.substr(0, manifest.size() / 2)); },
       "is damaged: it is cut short (its last line has no line end);"},
      {"cut after a line", [&] { Write("manifest.txt", manifest.substr(0, manifest.find('\n', entry) + 1)); },
       "is damaged: it is cut short (the closing line \"# N files\" is missing);"},
      {"a line lost", [&] { Write("manifest.txt", manifest.substr(0, entry) + manifest.substr(
                                                     manifest.find('\n', entry) + 1)); },
       "is damaged: it lists " + std::to_string(files_ - 1) + " files where its closing line counts " +
           std::to_string(files_) + ";"},
      {"a checksum garbled", [&] { Write("manifest.txt", manifest.substr(0, entry + firstEntry.size()) + "zz" +
                                                           manifest.substr(entry + firstEntry.size() + 2)); },
       "is damaged: line 3 has no SHA-256 (64 lower-case hex digits);"},
      {"a name leading out", [&] { Write("manifest.txt", manifest.substr(0, entry) + "../" + manifest.substr(entry)); },
       "is damaged: line 3 does not name a file of the folder;"},
      {"a line after the end", [&] { Write("manifest.txt", manifest + manifest.substr(entry)); },
       "follows the closing line;"},
  };
  ASSERT_EQ(withoutLast + "# " + std::to_string(files_) + " files\n", manifest);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.damage();
    ToolRun r = Check();
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, testing::HasSubstr(c.error));
    EXPECT_THAT(r.err, testing::StartsWith("glyphrecode: "));
    Write("manifest.txt", manifest);
  }
}

}  // namespace
