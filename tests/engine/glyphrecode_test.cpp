// The library as its callers load it (dlopen by file name) and the glyphrecode tool.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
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
  data.Write("sucdev01.prv", "");
  data.Write("sucdev02.prv", "");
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
// zero byte through, so nothing after a zero byte is lost. With empty tables suchi text to sl30 puts every run of
// English letters in its marks, which shows where each converted text begins and ends.
TEST(Glyphrecode, WritesZeroBytesThroughAndConvertsTheTextAroundThem) {
  TempFolder data;
  data.WriteEmpty({"sucdev01.prv", "sucdev02.prv"});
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

}  // namespace
