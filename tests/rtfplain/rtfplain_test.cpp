// The RTF reader against documents and the chunks they must deliver.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rtf_reader.h"
#include "rtfplain.h"

namespace {

namespace fs = std::filesystem;

// Chunks delivered by the latest read, in order. The sink of ReadRtfFile has no context argument,
// so collect() gathers here; read() clears it first, and a test that calls ReadRtfFile directly
// has to clear it itself.
std::vector<std::u16string> g_chunks;

void collect(const uint16_t* chunk) {
  // The length comes from RtfChunkLength, not from a search for the first 0, so a chunk with a
  // zero character inside is compared whole: a, 0, b counts 3.
  uint32_t n = RtfChunkLength(chunk);
  g_chunks.emplace_back(reinterpret_cast<const char16_t*>(chunk), n);
  EXPECT_EQ(chunk[n], 0u) << "a chunk ends with a 0 character";
}

// Puts a document on disk for as long as the object lives, because the reader takes a path. The
// object has to outlive the read; its destructor deletes the file.
class RtfFile {
 public:
  explicit RtfFile(const std::string& bytes) {
    // The process id keeps test programs that run side by side apart, the counter keeps the files
    // of one process apart.
    path_ = fs::temp_directory_path() / ("rtfplain_test_" + std::to_string(::getpid()) + "_" +
                                         std::to_string(counter_++) + ".rtf");
    // The unnamed stream is destroyed at the end of this statement, so the bytes are flushed and
    // the file is closed before a reader opens it. Binary mode keeps line breaks and zero bytes as
    // given.
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~RtfFile() { fs::remove(path_); }
  std::string path() const { return path_.string(); }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

// Clearing before the read means that g_chunks afterwards holds just this document's chunks, also
// when the read fails partway. The file is deleted on return, after the result has been taken.
int32_t read(const std::string& bytes) {
  g_chunks.clear();
  RtfFile file(bytes);
  return ReadRtfFile(collect, file.path().c_str());
}

// Runs through a to z again and again without a blank, so a cut in this text can come from length
// alone. Index 50 is 'y' (50 % 26 = 24), which is why l50 + "y" in the table equals letters(51).
std::u16string letters(size_t n) {
  std::u16string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char16_t>('a' + i % 26);
  return s;
}

// Narrows each unit to one char, so it suits only text below 0x80, such as that of letters().
std::string ascii(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// One document with the result it must give, 0 for success and 1 for failure. The chunks are also
// compared after a failure, when they are those handed over before it.
struct Case {
  const char* name;
  std::string rtf;
  int32_t result;
  std::vector<std::u16string> chunks;
};

// A successful read ends by delivering what is left, even if that is nothing: "{}" gives one empty
// chunk, and 40 letters with a blank give a cut chunk and then an empty one. A failed read drops
// the rest: of 60 letters without a closing brace, the first 51 arrive and the last 9 do not.
std::vector<Case> cases() {
  const std::u16string l120 = letters(120), l40 = letters(40), l60 = letters(60), l35 = letters(35);
  const std::u16string l30 = letters(30), l31 = letters(31), l49 = letters(49), l50 = letters(50);
  return {
      {"hello world", R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}Hello\par World})", 0, {u"Hello\nWorld"}},
      {"120 letters in chunks of 51, 51 and 18", "{" + ascii(l120) + "}", 0,
       {l120.substr(0, 51), l120.substr(51, 51), l120.substr(102)}},
      {"a blank after 40 letters ends the chunk", "{" + ascii(l40) + " }", 0, {l40 + u" ", u""}},
      {"a blank within the first 31 characters does not", "{abcdefghij klmnopqrst}", 0, {u"abcdefghij klmnopqrst"}},
      // The edges of the rules: a blank as the 31st character stays, as the 32nd it ends the chunk; as the 50th
      // it ends a chunk of 50, as the 51st it is the last of a full chunk.
      {"a blank after 30 letters does not end the chunk", "{" + ascii(l30) + " x}", 0, {l30 + u" x"}},
      {"a blank after 31 letters ends the chunk", "{" + ascii(l31) + " x}", 0, {l31 + u" ", u"x"}},
      {"a blank after 49 letters ends a chunk of 50", "{" + ascii(l49) + " x}", 0, {l49 + u" ", u"x"}},
      {"a blank after 50 letters is the 51st character", "{" + ascii(l50) + " x}", 0, {l50 + u" ", u"x"}},
      {"51 letters make one full chunk", "{" + ascii(l50) + "yz}", 0, {l50 + u"y", u"z"}},
      {"a line break after 35 letters ends the chunk", "{" + ascii(l35) + "\\par more}", 0, {l35 + u"\n", u"more"}},
      {"one empty group", "{}", 0, {u""}},
      {"hexadecimal escapes in both cases", R"({\'e9\'E9})", 0, {u"\u00e9\u00e9"}},
      {"escapes widen through Windows-1252", R"({\'80\'81\'9f})", 0, {u"\u20ac\u0081\u0178"}},
      {"a bad hexadecimal digit fails", R"({\'g0})", 1, {}},
      {"quotes, bullet, dashes, tab and paragraph",
       R"({\lquote\rquote\ldblquote\rdblquote\bullet\endash\emdash\tab\par a\line b})", 0,
       {u"\u2018\u2019\u201c\u201d\u2022\u2013\u2014\t\nab"}},
      {"a backslash before a line break", "{a\\\nb\\\rc}", 0, {u"a\nb\nc"}},
      {"line breaks of the file are not text", "{a\r\nb}", 0, {u"ab"}},
      {"an unknown word after \\* drops its group", R"({{\*\foo hidden}shown})", 0, {u"shown"}},
      {"a known word after \\* keeps it", R"({{\*\b kept}x})", 0, {u"keptx"}},
      {"skipped destinations", R"({{\info{\title T}I}{\fonttbl F}{\colortbl C}{\stylesheet S}after})", 0, {u"after"}},
      {"unknown words and symbols vanish, brace and backslash symbols stay", R"({\unknown12 text\{\}\\\~z})", 0,
       {u"text{}\\z"}},
      {"a missing closing brace fails without delivering", "{abc", 1, {}},
      {"chunks before a failure stay delivered", "{" + ascii(l60), 1, {l60.substr(0, 51)}},
      {"a closing brace with no group open", "}", 1, {}},
      {"an extra closing brace", "{a}}b", 1, {}},
      {"binary data is text and leaves the groups alone", R"({\bin3 {a}})", 0, {u"{a}"}},
      {"binary data inside a skipped destination", R"({{\pict\bin2 }}x}y})", 0, {u"y"}},
      // \bin counts its own number only: without one (or with 0) no data follows, whatever came before.
      {"\\bin without a number after \\fs24 carries no data", R"({\fs24\bin abc})", 0, {u"abc"}},
      {"\\bin0 carries no data", R"({\bin0 {a}})", 0, {u"a"}},
      {"a negative \\bin counts without its sign", R"({\bin-2 }}})", 0, {u"}}"}},
      {"the end right after a backslash", "{a\\", 1, {}},
      {"the end right after the sign of a number", "{\\foo-", 1, {}},
      {"a keyword longer than its buffer", "{\\" + std::string(40, 'b') + " x}", 0, {u"x"}},
      {"a number longer than its buffer", R"({\b12345678901234567890123 x})", 0, {u"x"}},
      {"a number past the 32-bit range", R"({\b99999999999999999999999\li-99999999999999 x})", 0, {u"x"}},
      {"negative numbers", R"({\li-720\fi-360 x})", 0, {u"x"}},
      {"the blank that ends a keyword is consumed, any other byte is not", R"({\b a\b0;b})", 0, {u"a;b"}},
      {"control words match with their letter case", R"({\PAR x})", 0, {u"x"}},
      // A zero byte of the document is kept with the rest of its chunk.
      {"a zero byte keeps the rest of the chunk", R"({a\'00b})", 0, {std::u16string(u"a\0b", 3)}},
  };
}

TEST(ReadRtfFile, DeliversTheChunksOfEachDocument) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read(c.rtf), c.result);
    EXPECT_EQ(g_chunks, c.chunks);
  }
}

// These calls bypass read(), so the chunks of an earlier test have to be cleared here for the
// emptiness check to mean anything.
TEST(ReadRtfFile, AFileThatCannotBeOpenedGivesOneWithoutACall) {
  g_chunks.clear();
  EXPECT_EQ(ReadRtfFile(collect, "/nonexistent/folder/file.rtf"), 1);
  EXPECT_EQ(ReadRtfFile(collect, nullptr), 1);
  // A folder opens for reading but cannot be read: it is no empty document.
  EXPECT_EQ(ReadRtfFile(collect, fs::temp_directory_path().c_str()), 1);
  EXPECT_TRUE(g_chunks.empty());
}

TEST(ReadRtfFile, AFailedFileLeavesNothingBehindForTheNext) {
  EXPECT_EQ(read(R"({{\info{\'4)"), 1);  // fails inside a skipped group with a pending escape
  EXPECT_EQ(read("{plain}"), 0);
  EXPECT_EQ(g_chunks, std::vector<std::u16string>{u"plain"});
}

// Builds balanced groups around the text: depth 3 with "a" gives "{{{a}}}".
std::string nested(size_t depth, const std::string& text) {
  return std::string(depth, '{') + text + std::string(depth, '}');
}

// The limit applies to groups open at the same time, not to their total, so two full nestings in a
// row pass. In the last case the outer brace plus kMaxGroupDepth more is one too many; the 60
// letters before them have already filled one chunk of 51, which stays delivered.
TEST(ReadRtfFile, GroupsNestUpToTheLimit) {
  using karvelo::rtf::kMaxGroupDepth;
  struct Nesting {
    const char* name;
    std::string rtf;
    int32_t result;
    std::vector<std::u16string> chunks;
  };
  const Nesting table[] = {
      {"at the limit", nested(kMaxGroupDepth, "deep"), 0, {u"deep"}},
      {"at the limit twice over", nested(kMaxGroupDepth, "a") + nested(kMaxGroupDepth, "b"), 0, {u"ab"}},
      {"one past the limit", nested(kMaxGroupDepth + 1, "deep"), 1, {}},
      {"one past the limit after text", "{" + ascii(letters(60)) + nested(kMaxGroupDepth, "deep") + "}", 1,
       {letters(51)}},
  };
  for (const auto& n : table) {
    SCOPED_TRACE(n.name);
    EXPECT_EQ(read(n.rtf), n.result);
    EXPECT_EQ(g_chunks, n.chunks);
  }
}

// GCC announces the sanitizer with a macro, Clang through __has_feature. The second test sits in
// an #if of its own because a preprocessor without __has_feature could not parse it within a joint
// condition.
bool underAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

// 50 MB of "{" once cost the reader 5 GB of group records. Now the group past the limit ends the read: the
// reader, in a child held to 512 MB of address space, fails and stops reading a pipe that offers 50 MB.
TEST(ReadRtfFile, AStreamOfOpeningBracesFailsAtTheLimitWithoutReadingOn) {
  const fs::path fifo = fs::temp_directory_path() / ("rtfplain_test_" + std::to_string(::getpid()) + ".fifo");
  // mkfifo fails if the name exists, for instance when an aborted run with the same process id
  // left its pipe behind.
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  // Opening one end of a named pipe waits for the other end, so reader and writer need separate
  // processes. The child also keeps the memory limit away from the test program.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!underAddressSanitizer()) {  // the sanitizer's shadow memory alone is far beyond any such limit
      const rlimit limit{512u << 20, 512u << 20};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    // The reader's result becomes the exit status. _Exit skips the exit handlers and static
    // destructors that the child inherited from the test program.
    std::_Exit(ReadRtfFile(nullptr, fifo.c_str()));
  }
  // Once the reader closes its end, a write would raise SIGPIPE and kill the test program;
  // ignored, it makes write() return -1 and the loop ends. This is set after the fork, so the
  // child keeps its own handling.
  const auto oldPipeHandler = std::signal(SIGPIPE, SIG_IGN);
  const int fd = ::open(fifo.c_str(), O_WRONLY);
  const std::string braces(1 << 16, '{');
  constexpr size_t kOffered = size_t{50} << 20;
  size_t written = 0;
  // Offers 64 KB at a time, 800 full blocks for the whole 50 MB. The amount accepted before the
  // reader leaves is what the last check measures.
  while (fd >= 0 && written < kOffered) {
    const ssize_t n = ::write(fd, braces.data(), std::min(braces.size(), kOffered - written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the reader has gone
    written += static_cast<size_t>(n);
  }
  // Closing comes before waitpid: a reader that was still reading then sees the end of the stream
  // and finishes, where an open pipe would leave both processes waiting for each other.
  if (fd >= 0) ::close(fd);
  std::signal(SIGPIPE, oldPipeHandler);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Removed ahead of the assertions below, since each of them leaves the test at once when it
  // fails.
  fs::remove(fifo);
  ASSERT_GE(fd, 0);
  // Death by a signal has no exit status to compare, so it is told apart from an orderly failure
  // with 1.
  ASSERT_TRUE(WIFEXITED(status)) << "the reader died";
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The limit's worth of braces, one buffer of the stream and what the pipe holds.
  EXPECT_LT(written, size_t{1} << 20);
}

// Nothing of one read reaches the next: a document read after another gives what it gives alone, twice over.
TEST(ReadRtfFile, EveryReadStartsFromACleanState) {
  // Two documents read one after the other; only the second is checked, as the first may fail. If
  // the 5 of \bin5 survived, "{\bin abc}" would take "abc}" as data and lose its closing brace.
  struct Sequence {
    const char* name;
    std::string before;
    std::string rtf;
    int32_t result;
    std::vector<std::u16string> chunks;
  };
  const Sequence table[] = {
      {"\\bin without a number after a file's \\bin5", R"({\bin5 hello})", R"({\bin abc})", 0, {u"abc"}},
      {"\\bin without a number after a file's \\fs24", R"({\fs24 x})", R"({\bin x})", 0, {u"x"}},
      {"after a file that ended inside binary data", R"({\bin9 ab)", R"({x\bin y})", 0, {u"xy"}},
      {"after a file that failed past the group limit", nested(karvelo::rtf::kMaxGroupDepth + 1, ""),
       R"({\b plain})", 0, {u"plain"}},
  };
  for (const auto& s : table) {
    SCOPED_TRACE(s.name);
    read(s.before);
    // The second round puts the document after itself, so state that it leaves behind shows as
    // well.
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(read(s.rtf), s.result);
      EXPECT_EQ(g_chunks, s.chunks);
    }
  }
}

// The body is 20000 times 5, or 100000 characters. Equal totals show that the cuts neither lose
// nor repeat a character; the blank after \rtf1 belongs to the control word and does not count.
TEST(ReadRtfFile, LongDocumentsStreamInChunks) {
  std::string body;
  for (int i = 0; i < 20000; ++i) body += "word ";
  EXPECT_EQ(read("{\\rtf1 " + body + "}"), 0);
  size_t total = 0;
  for (const auto& c : g_chunks) {
    EXPECT_LE(c.size(), 51u);
    total += c.size();
  }
  EXPECT_EQ(total, body.size());
}

// The format converter and the preview load the library by file name and bind the export by name.
TEST(ReadRtfFile, IsBoundByNameFromTheLibrary) {
  // RTLD_NOW resolves the library's functions while loading, so an unresolved one fails here with
  // a message and not at a later call.
  void* lib = dlopen(KARVELO_APP_DIR "/libRtfPlain.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  // dlsym returns a bare address, so nothing checks this signature against the export; it has to
  // be changed by hand together with it.
  auto fn = reinterpret_cast<int32_t (*)(RtfTextSink, const char*)>(dlsym(lib, "ReadRtfFile"));
  ASSERT_NE(fn, nullptr);
  g_chunks.clear();
  RtfFile file(R"({\rtf1 Hello})");
  EXPECT_EQ(fn(collect, file.path().c_str()), 0);
  EXPECT_EQ(g_chunks, std::vector<std::u16string>{u"Hello"});
  dlclose(lib);
}

}  // namespace

// ---- The reading by runs ------------------------------------------------------------------------------------

namespace {

// A copy of one run that stays valid after the callback returns. The defaulted comparison lets
// EXPECT_EQ compare whole vectors.
struct RtfRunSeen {
  std::string font;
  int32_t bold;
  std::u16string text;
  bool operator==(const RtfRunSeen&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RtfRunSeen.
void PrintTo(const RtfRunSeen& r, std::ostream* os) {
  *os << "{" << r.font << ", " << r.bold << ", [";
  for (char16_t c : r.text) *os << (c < 0x80 && c >= 0x20 ? std::string(1, char(c)) : "U+" + std::to_string(int(c)));
  *os << "]}";
}

// The context is the caller's vector, so reading by runs needs no global. The text is taken by its
// length and the face name up to its terminator.
void collectRun(const RtfRun* run, void* context) {
  static_cast<std::vector<RtfRunSeen>*>(context)->push_back(
      {run->font, run->bold, std::u16string(reinterpret_cast<const char16_t*>(run->text), run->length)});
}

// The result is optional, for tests that compare just the runs.
std::vector<RtfRunSeen> runsOf(const std::string& bytes, int32_t* result = nullptr) {
  std::vector<RtfRunSeen> runs;
  RtfFile file(bytes);
  const int32_t r = ReadRtfRuns(collectRun, &runs, file.path().c_str());
  if (result) *result = r;
  return runs;
}

struct RunCase {
  const char* what;
  std::string rtf;
  std::vector<RtfRunSeen> runs;
};

// The outermost group is left open here, so each document built on it has to add the closing
// brace. The table also holds a nested \falt name that must not join the face name, and an escape
// inside a name, which arrives as the single byte 0xE9.
const std::string kFonts =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Liberation Serif{\\*\\falt Times New Roman};}"
    "{\\f1\\fnil\\fcharset0 DVBW-TTSurekh;}{\\f2\\fnil Caf\\'e9 Face;}}";

class ReadRtfRunsCases : public ::testing::TestWithParam<RunCase> {};

TEST_P(ReadRtfRunsCases, DeliversRunsOfOneFaceAndWeight) {
  int32_t result = -1;
  EXPECT_EQ(runsOf(GetParam().rtf, &result), GetParam().runs);
  EXPECT_EQ(result, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, ReadRtfRunsCases,
    ::testing::Values(
        RunCase{"faces and weight", kFonts + "\\f0 Test {\\b doc}{\\f1 \\'b4\\'d6}\\par}",
                {{"Liberation Serif", 0, u"Test "}, {"Liberation Serif", 1, u"doc"},
                 {"DVBW-TTSurekh", 0, u"\u00b4\u00d6"}, {"Liberation Serif", 0, u"\n"}}},
        RunCase{"the default face and \\plain", kFonts + "A\\f2\\b B\\plain C}",
                {{"Liberation Serif", 0, u"A"}, {"Caf\xe9 Face", 1, u"B"}, {"Liberation Serif", 0, u"C"}}},
        RunCase{"\\u with its fallbacks skipped",
                kFonts + "\\f0\\u2350\\'3f\\u2361?{\\uc2\\u-1280\\'3f\\'3f}\\u8217\\'92\\u355? x}",
                {{"Liberation Serif", 0, u"\u092e\u0939\ufb00\u2019\u0163 x"}}},
        RunCase{"cells and rows", kFonts + "\\trowd\\cellx100\\cellx200\\intbl a\\cell b\\cell\\row c\\line d}",
                {{"Liberation Serif", 0, u"a\tb\t\nc\nd"}}},
        RunCase{"no font table", "{\\rtf1 plain \\b text}", {{"", 0, u"plain "}, {"", 1, u"text"}}},
        RunCase{"a long run cut at a blank", kFonts + std::string(40, 'a') + " " + std::string(10, 'b') + "}",
                {{"Liberation Serif", 0, u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa "},
                 {"Liberation Serif", 0, u"bbbbbbbbbb"}}}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so other
      // characters become underscores. Two descriptions that differ only in such characters would
      // collide.
      std::string name;
      for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(ReadRtfRuns, ADamagedFileFailsAndAMissingOneDeliversNothing) {
  int32_t result = 0;
  // Damaged because the group opened in kFonts is not closed.
  runsOf(kFonts + "\\f0 text", &result);
  EXPECT_EQ(result, 1);
  std::vector<RtfRunSeen> runs;
  EXPECT_EQ(ReadRtfRuns(collectRun, &runs, "/nonexistent/file.rtf"), 1);
  EXPECT_TRUE(runs.empty());
}

TEST(ReadRtfRuns, LeavesTheChunkReadingAsItWas) {
  // The same document read both ways: the chunks keep the fallbacks and glue the cells, as they always did.
  const std::string doc = kFonts + "\\f0 a\\u2350?b\\cell c}";
  ASSERT_EQ(read(doc), 0);
  std::u16string chunks;
  // Joined, because this test is about the text and not about where it is cut.
  for (const auto& c : g_chunks) chunks += c;
  EXPECT_EQ(chunks, u"a?bc");
  // The parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(runsOf(doc), (std::vector<RtfRunSeen>{{"Liberation Serif", 0, u"a\u092eb\tc"}}));
}

}  // namespace
