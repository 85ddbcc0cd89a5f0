// The library as its callers load it (dlopen by file name) and the glyphrecode tool.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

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

  for (const char* args : {"", "--from 1180102", "--from x --to 1180102", "--from 1 --to 2 --what 3"}) {
    EXPECT_EQ(Tool("", args).status, 2) << args;
  }
}

}  // namespace
