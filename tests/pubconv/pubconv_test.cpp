// The publication converter: the texts it sends, how it reads replies, the walk over a publication (in
// process against the stand-in server's session, and end to end through karvelo-pubserver), and its failures.
#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cp1252.h"
#include "db.h"
#include "dde.h"
#include "failure.h"
#include "pmaker.h"
#include "pub_grammar.h"
#include "pub_session.h"
#include "programs.h"
#include "registry.h"
#include "sla_document.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace karvelo::pubconv;

const fs::path kApp = KARVELO_APP_DIR;
const fs::path kFixture = fs::path(KARVELO_SOURCE_DIR) / "tests" / "pubconv" / "two_stories.sla";
constexpr int32_t kSl30 = 1160101, kSuchi = 1180102;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The converted texts the tests expect, written out. They were read off the sl30 and suchi glyph maps
// (data/glyphmaps): sl30 "k" is ज्ञ, "a" र, "A" अ; suchi writes ज्ञ as its half form and the stem (159 226), र
// without a stem as 204 and अ as 203. So sl30 "ka" (ज्ञर) is suchi 159 226 204, and the other way round suchi
// 159 226 is sl30 "k".
const std::string kSuchiKa = "\x9f\xe2\xcc";   // ज्ञर, from sl30 "ka"
const std::string kSuchiKA = "\x9f\xe2\xcb";   // ज्ञअ, from sl30 "kA"

// The text of a story as Windows-1252 bytes.
std::string storyBytes(const karvelo::pub::Story& story) {
  std::string out;
  for (char32_t c : karvelo::pub::storyText(story, 0, story.glyphs.size())) {
    auto b = karvelo::cp1252::fromUnicode(c);
    EXPECT_TRUE(b) << static_cast<uint32_t>(c);
    out.push_back(static_cast<char>(b.value_or('?')));
  }
  return out;
}

std::vector<std::string> fontsOf(const karvelo::pub::Story& story) {
  std::vector<std::string> out;
  for (const auto& g : story.glyphs) out.push_back(g.style.font);
  return out;
}

class TempDir {
 public:
  TempDir() {
    path_ = fs::temp_directory_path() / ("pubconv_test_" + std::to_string(::getpid()) + "_" + std::to_string(n_++));
    fs::remove_all(path_);
    fs::create_directories(path_);
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::replace);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  static inline int n_ = 0;
};

// The installed font database, reached through the two data sources; the engine's folder is current.
class PubConvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path registry = dir_.path() / "registry.ini";
    karvelo::clsRegistry reg(registry);
    karvelo::db::registerDataSource(reg, "dsn_main", kApp / "Main.dll");
    karvelo::db::registerDataSource(reg, "dsn_user", kApp / "User.dll");
    ::setenv("KARVELO_REGISTRY", registry.c_str(), 1);
    ::setenv("KARVELO_DDE_DIR", (dir_.path() / "dde").c_str(), 1);
    old_ = fs::current_path();
    fs::current_path(kApp / "ConvDll");
    karvelo::clearLastFailure();
  }
  void TearDown() override {
    fs::current_path(old_);
    ::unsetenv("KARVELO_REGISTRY");
    ::unsetenv("KARVELO_DDE_DIR");
  }
  TempDir dir_;
  fs::path old_;
};

// Requests go straight to a stand-in server's session; every request is kept.
class SessionChannel : public Channel {
 public:
  explicit SessionChannel(const fs::path& sla) : session(sla) {}
  Connect connect() override { return kConnected; }
  karvelo::dde::Reply request(std::string_view item, int, size_t maxReply) override {
    sent.emplace_back(item);
    auto r = session.handle(item);
    if (r.data.size() > maxReply) r.data.resize(maxReply);
    return r;
  }
  bool closeWindow(std::string_view title) override {
    closed.emplace_back(title);
    return false;
  }
  karvelo::pub::PubSession session;
  std::vector<std::string> sent, closed;
};

// A channel whose connection attempts and replies a test decides.
class ScriptedChannel : public Channel {
 public:
  Connect answer = kConnected;
  std::function<karvelo::dde::Reply(std::string_view)> reply;
  int attempts = 0;
  std::vector<std::string> sent;
  Connect connect() override {
    ++attempts;
    return answer;
  }
  karvelo::dde::Reply request(std::string_view item, int, size_t) override {
    sent.emplace_back(item);
    return reply ? reply(item) : karvelo::dde::Reply{};
  }
  bool closeWindow(std::string_view) override { return false; }
};

Options engineOptions() {
  Options o;
  o.engineLibrary = (kApp / "libGlyphRecoder.so").string();
  return o;
}

// A one-page publication with one text frame per story; each story is a list of (font, text) runs.
fs::path writeSla(const fs::path& file, const std::vector<std::vector<std::pair<std::string, std::string>>>& stories) {
  std::ostringstream x;
  x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SCRIBUSUTF8NEW Version=\"1.5.8\"><DOCUMENT ANZPAGES=\"1\" "
       "DFONT=\"Arial\" DSIZE=\"12\"><PAGE PAGEXPOS=\"100\" PAGEYPOS=\"20\" PAGEWIDTH=\"595\" PAGEHEIGHT=\"842\" "
       "NUM=\"0\"/>";
  int id = 1;
  for (const auto& story : stories) {
    x << "<PAGEOBJECT XPOS=\"140\" YPOS=\"" << 40 + 120 * id << "\" OwnPage=\"0\" ItemID=\"" << id
      << "\" PTYPE=\"4\" WIDTH=\"300\" HEIGHT=\"100\" NEXTITEM=\"-1\" BACKITEM=\"-1\"><StoryText><DefaultStyle/>";
    for (const auto& [font, text] : story) {
      const std::string utf8 = karvelo::cp1252::toUtf8(text);
      pugi::xml_document d;
      auto n = d.append_child("ITEXT");
      n.append_attribute("FONT").set_value(font.c_str());
      n.append_attribute("CH").set_value(utf8.c_str());
      n.print(x, "", pugi::format_raw);
    }
    x << "</StoryText></PAGEOBJECT>";
    ++id;
  }
  x << "</DOCUMENT></SCRIBUSUTF8NEW>\n";
  std::ofstream(file) << x.str();
  return file;
}

TEST(PubConvCommands, SendsTheTextsOfTheScriptLanguage) {
  const std::pair<std::string, std::string> cases[] = {
      {SaveAsCommand("/home/u/out.sla"), " SaveAs  \"/home/u/out.sla\",0,0,0 "},
      {SaveAsCommand("/tmp/a \"b\"\\c.sla"), " SaveAs  \"/tmp/a \\\"b\\\"\\\\c.sla\",0,0,0 "},
      {PageCommand(3), "Page(3)"},
      {ToolCommand(1), " Tool(1)"},
      {SelectCommand(190, 90.25), "Select(190.000000,90.250000)"},
      {SelectRangeCommand(2, 0, 17), " SetTextCursor 2 ,0,17"},
      {FontCommand("Times New Roman"), "Font \"Times New Roman\""},
      {FontCommand("O\"Brien\\"), "Font \"O\\\"Brien\\\\\""},
      {TextEnterCommand("ab"), " TextEnter \"ab\" "},
      {TextEnterCommand("a\"b"), " TextEnter \"a\\\"b\" "},
      // A quote after a backslash: both are escaped, so the text comes back as it was.
      {TextEnterCommand("a\\\"b"), " TextEnter \"a\\\\\\\"b\" "},
      {TextEnterCommand("end\\"), " TextEnter \"end\\\\\" "},
      {TextEnterCommand("\x93x\x94\xD2y\xD3"), " TextEnter \"\\\x93x\\\x94\\\xD2y\\\xD3\" "},
  };
  for (const auto& [sent, expected] : cases) EXPECT_EQ(sent, expected);
}

TEST(PubConvCommands, ReadsRepliesAsTheScriptLanguageWritesThem) {
  const std::pair<const char*, const char*> unescaped[] = {
      {"a\\\"b", "a\"b"}, {"\\\\\"", "\\\""}, {"end\\", "end\\"}, {"", ""}, {"\\\"\\\"", "\"\""}};
  for (const auto& [in, out] : unescaped) EXPECT_EQ(UnescapeQuotes(in), out) << in;

  struct Marks {
    const char* text;
    const char* stripped;
    std::vector<std::pair<size_t, size_t>> english;
  };
  const Marks marks[] = {
      {"abc(((def)))ghi", "abcdefghi", {{3, 6}}},
      {"(((abc)))def", "abcdef", {{0, 3}}},
      {"ab(((c)))d(((ef)))", "abcdef", {{2, 3}, {4, 6}}},
      {"ab(((cd", "abcd", {{2, 4}}},
      {"ab)))cd", "abcd", {}},
      {"plain", "plain", {}},
  };
  for (const Marks& m : marks) {
    auto [text, english] = StripEnglishMarks(m.text);
    EXPECT_EQ(text, m.stripped) << m.text;
    EXPECT_EQ(english, m.english) << m.text;
  }

  const std::pair<int32_t, const char*> fonts[] = {{1000105, "DV-TTGanesh"},   {1250103, "Shivaji01"},
                                                   {1180102, "SUCHI708"},      {1670103, "Omkar - Hindi"},
                                                   {1750103, "Marathi Sharada"}, {1100004, "Times New Roman"},
                                                   {1590103, "Times New Roman"}};
  for (const auto& [code, name] : fonts) EXPECT_EQ(TargetFontName(code), name) << code;

  const std::pair<uint32_t, const char*> errors[] = {
      {0x4000, "DMLERR_ADVACKTIMEOUT"},       {0x4001, "DMLERR_Busy"},
      {0x4002, "DMLERR_DAATAACKIMEOUT "},     {0x4003, "DMLERR_ DLL_NOT_INITLIZED"},
      {0x4004, "DMLERR_ DLL_USAGE"},          {0x4005, "DMLERR_ EXECACKTIMEOUT"},
      {0x4006, "DMLERR_INVALIDPARAMETER "},   {0x4007, "DMLERR_LOW_MEMORY "},
      {0x4008, "DMLERR_MEMORY_ERROR "},       {0x4009, "DMLERR_NOTPROCEED "},
      {0x400A, "DMLERR_NO_CONV_ESTABLISHED "}, {0x400B, "DMLERR_POKEACKTIOMEOUT "},
      {0x400C, "DMLERR_POSTMSG_FAILED "},     {0x400D, "DMLERR_REENTRY"},
      {0x400E, "DMLERR_SERVER_DIED "},        {0x400F, "DMLERR_SYS_ERROR "},
      {0x4010, "DMLERR_UNADACKTIMEOUT"},      {0x4011, "DMLERR_UNFOUND_QUEUE"},
      {0x4012, ""},                           {0, ""}};
  for (const auto& [code, text] : errors) EXPECT_EQ(DdeErrorText(code), text) << code;
}

TEST(PubConvCommands, ReadsTheStoryListWhateverItHolds) {
  struct Case {
    const char* reply;
    int32_t count;
    std::vector<int32_t> pages;  // of the blocks read when at least one is asked for
  };
  const Case cases[] = {
      {"", 0, {}},
      {"0", 0, {}},
      {"0,\"pub\"", 0, {}},
      {"2,\"p\",1,2,1,1,2,3,4,1,2,5,6,7,8,2,\"p\",2,1,-3,1,1,2,2,1", 3, {1, 2, -3}},
      // Story headers that name the publication's path.
      {"2,C:\\pub.p65,1,1,4,0,0,9,9,7,C:\\pub.p65,2,1,5,1,1,8,8,0", 2, {4, 5}},
      // Fields far longer than any number, and a list cut short inside a block.
      {"1,\"p\",1,3,1,123456789012345678901234567890,2,3,4,1,2,5,6", 3, {1}},
      {"garbage", 0, {}},
      {"3,,,,", 0, {}},
      {"1,\"p\",1,99999999999999999999,1,1,1,1,1,1", 0, {1}},
      {"1,\"p\",1,1,9999999999,1e300,-1e300,nan,inf,99999999999", 1, {2147483647}},
      {",,,,,,,,,,", 0, {0}},  // empty fields read as zeros
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    const int32_t n = CountTextBlocks(c.reply);
    EXPECT_EQ(n, c.count);
    std::vector<int32_t> pages;
    for (const TextBlock& b : ReadTextBlocks(c.reply, std::max(n, 1))) pages.push_back(b.page);
    EXPECT_EQ(pages, c.pages);
  }
  const auto blocks = ReadTextBlocks("1,\"p\",1,1,2,10.5,20,110.25,70,1", 1);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].page, 2);
  EXPECT_FLOAT_EQ(blocks[0].left, 10.5f);
  EXPECT_FLOAT_EQ(blocks[0].right, 110.25f);
  EXPECT_FLOAT_EQ(blocks[0].bottom, 70.0f);
}

TEST_F(PubConvTest, WithNoApplicationItTriesFifteenTimesAndSendsNothing) {
  ScriptedChannel channel;
  channel.answer = Channel::kNoAnswer;
  PMaker maker(channel, engineOptions());
  EXPECT_EQ(maker.Pm2Pm("in.sla", "out.sla", 0, kSuchi), 150);
  EXPECT_EQ(channel.attempts, 15);
  EXPECT_TRUE(channel.sent.empty());
  EXPECT_FALSE(karvelo::lastFailure());

  // A conversation layer that cannot start says so and fails the same way, rather than carrying on.
  ScriptedChannel broken;
  broken.answer = Channel::kCannotStart;
  PMaker second(broken, engineOptions());
  EXPECT_EQ(second.Pm2Pm("in.sla", "out.sla", 0, kSuchi), 150);
  EXPECT_TRUE(broken.sent.empty());
  auto failure = karvelo::lastFailure();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->title, "");
  EXPECT_EQ(failure->text, "Initialization failed");
}

TEST_F(PubConvTest, TheLibraryAnswers150WhenNoServerListensAndCreatesNothing) {
  void* lib = dlopen((kApp / "libPubConv.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(lib) << dlerror();
  auto pm2pm = reinterpret_cast<int32_t (*)(const char*, const char*, int32_t, int32_t)>(dlsym(lib, "Pm2Pm"));
  auto getNo = reinterpret_cast<int32_t (*)(int32_t)>(dlsym(lib, "GetNo"));
  ASSERT_TRUE(pm2pm && getNo);
  for (int32_t n : {0, -1, 100, 2147483647}) EXPECT_EQ(getNo(n), 100);
  const fs::path out = dir_.path() / "out.sla";
  EXPECT_EQ(pm2pm(kFixture.c_str(), out.c_str(), kSl30, kSuchi), 150);
  EXPECT_FALSE(fs::exists(out));
  // A runtime folder that others can reach is not used.
  fs::create_directories(dir_.path() / "open");
  fs::permissions(dir_.path() / "open", fs::perms::owner_all | fs::perms::others_exec, fs::perm_options::replace);
  ::setenv("KARVELO_DDE_DIR", (dir_.path() / "open").c_str(), 1);
  karvelo::clearLastFailure();
  EXPECT_EQ(pm2pm(kFixture.c_str(), out.c_str(), kSl30, kSuchi), 150);
  ASSERT_TRUE(karvelo::lastFailure());
  EXPECT_EQ(karvelo::lastFailure()->text, "Initialization failed");
  dlclose(lib);
}

TEST_F(PubConvTest, MalformedRepliesDoNotUpsetTheWalk) {
  const std::string list = "2,\"p\",1,1,1,0,0,10,10,1,\"p\",2,1,1,20,20,30,30,1";
  const karvelo::dde::Reply garbage[] = {
      {0, ""}, {0, "garbage"}, {0, "\""}, {0, "-2"}, {0, "1,2"}, {0, "99999999999999999999,-5,-7"},
      {0, std::string("\"x\0y\"", 5)}, {0, ",,,,"}, {0x4009, ""}, {0x4001, ""}, {0x1234, ""}};
  for (const karvelo::dde::Reply& r : garbage) {
    SCOPED_TRACE(r.data + " / " + std::to_string(r.error));
    ScriptedChannel channel;
    channel.reply = [&](std::string_view item) {
      if (item == "GetStoryList") return karvelo::dde::Reply{0, list};
      return item.rfind("Get", 0) == 0 ? r : karvelo::dde::Reply{};
    };
    karvelo::clearLastFailure();
    PMaker maker(channel, engineOptions());
    EXPECT_EQ(maker.Pm2Pm("in.sla", "out.sla", 0, kSuchi), 1);
    ASSERT_GE(channel.sent.size(), 4u);
    EXPECT_EQ(channel.sent.end()[-3], "Save");
    EXPECT_EQ(channel.sent.end()[-2], "Close");
    EXPECT_EQ(channel.sent.back(), "Exit");
    if (r.error == 0x4001) {
      auto failure = karvelo::lastFailure();
      ASSERT_TRUE(failure);
      EXPECT_EQ(failure->title, "Warning");
      EXPECT_EQ(failure->text, "DMLERR_Busy");
    }
  }
}

TEST_F(PubConvTest, LongRunsEndAtABlankAndEnglishRangesTakeTheirFont) {
  std::string longText;
  for (int i = 0; i < 30; ++i) longText += "kakaka ";  // the cut at three quarters falls inside a word
  const std::string mixed = "\x9f\xe2 k \x9f\xe2";  // suchi ज्ञ, an English k, ज्ञ
  struct Case {
    std::string font, text;
    int32_t from, to;
    std::string targetFont;
  };
  struct Expected {
    std::string text;
    std::vector<std::pair<size_t, size_t>> english;  // the runs in the English face
  };
  std::string longSuchi;
  for (int i = 0; i < 30; ++i) longSuchi += kSuchiKa + kSuchiKa + kSuchiKa + " ";
  const Case cases[] = {{"SHREE708", longText, kSl30, kSuchi, "SUCHI708"},
                        {"SUCHI708", mixed, kSuchi, kSl30, "SHREE708"}};
  // The engine marks the English "k" of the mixed text with its blank as "(((k )))": the marks go, the run takes
  // the English face.
  const Expected expectations[] = {{longSuchi, {}}, {"k k k", {{2, 4}}}};
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.font);
    const fs::path in = writeSla(dir_.path() / "in.sla", {{{c.font, c.text}}});
    SessionChannel channel(in);
    PMaker maker(channel, engineOptions());
    EXPECT_EQ(maker.Pm2Pm(in.string(), (dir_.path() / "out.sla").string(), 0, c.to), 1);
    EXPECT_EQ(channel.closed, std::vector<std::string>{"PANOSE Font Matching Results"});
    EXPECT_EQ(channel.sent.front(), SaveAsCommand((dir_.path() / "out.sla").string()));

    auto out = karvelo::pub::SlaDocument::load(dir_.path() / "out.sla");
    const auto& story = out->stories().at(0);
    const auto& [expected, english] = expectations[k];
    EXPECT_EQ(storyBytes(story), expected);

    std::vector<std::string> typed;
    for (const std::string& s : channel.sent)
      if (s.rfind(" TextEnter ", 0) == 0) typed.push_back(karvelo::pub::parseCommand(s)->args.at(0).text);
    ASSERT_FALSE(typed.empty());
    for (size_t i = 0; i + 1 < typed.size(); ++i) {
      EXPECT_EQ(typed[i].back(), ' ') << typed[i];
      EXPECT_LE(typed[i].size(), 90u) << typed[i];
    }
    std::vector<std::string> fonts(expected.size(), c.targetFont);
    for (auto [e1, e2] : english)
      for (size_t i = e1; i < e2; ++i) fonts[i] = "Times New Roman";
    EXPECT_EQ(fontsOf(story), fonts);
  }
}

// A run that reaches past a third of its window with no blank ends at a paragraph end, or where its font does: a
// story of one-word paragraphs, or of one long word, then a paragraph in another font, is converted whole and the
// other font's text kept (the run once took in the other font's text, and the story was left as it was).
TEST_F(PubConvTest, ARunEndsAtAParagraphEndOrWhereItsFontDoes) {
  std::string word, wordConverted;
  for (int i = 0; i < 100; ++i) {
    word += "k";
    wordConverted += "\x9f\xe2";
  }
  struct Case {
    std::vector<std::string> paragraphs;
    std::string expected;
  };
  const Case cases[] = {
      {std::vector<std::string>(14, "kaka"), [] {
         std::string e;
         for (int i = 0; i < 14; ++i) e += kSuchiKa + kSuchiKa + "\r";
         return e;
       }()},
      {{word}, wordConverted + "\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paragraphs.size());
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SCRIBUSUTF8NEW Version=\"1.5.8\"><DOCUMENT ANZPAGES=\"1\" "
         "DFONT=\"Arial\" DSIZE=\"12\"><PAGE PAGEXPOS=\"100\" PAGEYPOS=\"20\" PAGEWIDTH=\"595\" PAGEHEIGHT=\"842\" "
         "NUM=\"0\"/><PAGEOBJECT XPOS=\"140\" YPOS=\"160\" OwnPage=\"0\" ItemID=\"1\" PTYPE=\"4\" WIDTH=\"300\" "
         "HEIGHT=\"100\" NEXTITEM=\"-1\" BACKITEM=\"-1\"><StoryText><DefaultStyle/>";
    for (const std::string& p : c.paragraphs) x << "<ITEXT FONT=\"SHREE708\" CH=\"" << p << "\"/><para/>";
    x << "<ITEXT FONT=\"Arial\" CH=\"English\"/></StoryText></PAGEOBJECT></DOCUMENT></SCRIBUSUTF8NEW>\n";
    const fs::path in = dir_.path() / "in.sla";
    std::ofstream(in) << x.str();
    SessionChannel channel(in);
    PMaker maker(channel, engineOptions());
    EXPECT_EQ(maker.Pm2Pm(in.string(), (dir_.path() / "out.sla").string(), 0, kSuchi), kDone);
    auto out = karvelo::pub::SlaDocument::load(dir_.path() / "out.sla");
    EXPECT_EQ(storyBytes(out->stories().at(0)), c.expected + "English");
  }
}

// The server refuses to save over the publication it opened, under any name of its file (itself, a symbolic or a
// hard link, a path through "." or ".."): nothing is converted and the publication keeps every byte.
TEST_F(PubConvTest, APublicationThatCannotBeSavedAsTheOutputIsNotConverted) {
  const fs::path in = writeSla(dir_.path() / "in.sla", {{{"SHREE708", "kaka"}}});
  const std::string before = readFile(in);
  fs::create_directories(dir_.path() / "sub");
  fs::create_symlink(in, dir_.path() / "link.sla");
  fs::create_hard_link(in, dir_.path() / "hard.sla");
  const fs::path aliases[] = {in, dir_.path() / "link.sla", dir_.path() / "hard.sla", dir_.path() / "." / "in.sla",
                              dir_.path() / "sub" / ".." / "in.sla"};
  for (const fs::path& out : aliases) {
    SCOPED_TRACE(out.string());
    SessionChannel channel(in);
    PMaker maker(channel, engineOptions());
    EXPECT_EQ(maker.Pm2Pm(in.string(), out.string(), 0, kSuchi), 150);
    EXPECT_EQ(channel.sent, (std::vector<std::string>{SaveAsCommand(out.string()), "Exit"}));
    EXPECT_EQ(readFile(in), before);
    EXPECT_EQ(fs::hard_link_count(in), 2u);
  }
}

// A session's channel that fails from the first request starting with `at` on, as an application that died or
// fell silent there would.
class FailingChannel : public SessionChannel {
 public:
  FailingChannel(const fs::path& sla, uint32_t error, std::string at)
      : SessionChannel(sla), error_(error), at_(std::move(at)) {}
  karvelo::dde::Reply request(std::string_view item, int timeoutMs, size_t maxReply) override {
    if (auto command = karvelo::pub::parseCommand(item); !failing_ && command && command->name == at_) failing_ = true;
    if (!failing_) return SessionChannel::request(item, timeoutMs, maxReply);
    sent.emplace_back(item);
    return {error_, {}};
  }

 private:
  uint32_t error_;
  std::string at_;
  bool failing_ = false;
};

std::string longStory(size_t words) {
  std::string text;
  for (size_t i = 0; i < words; ++i) text += "kaka ";
  return text;
}

std::string converted(size_t words) {
  std::string text;
  for (size_t i = 0; i < words; ++i) text += kSuchiKa + kSuchiKa + " ";
  return text;
}

// An application that dies, breaks the conversation off or falls silent at any point fails the conversion with
// its reason: nothing more is sent (no "Save", "Close" or "Exit" that could keep a half-converted publication),
// nothing is written under the output's name, and Pm2Pm says 0.
TEST_F(PubConvTest, AnApplicationThatDiesOrFallsSilentFailsTheConversion) {
  using karvelo::dde::kDataAckTimeout, karvelo::dde::kServerDied, karvelo::dde::kNoConvEstablished;
  struct Case {
    uint32_t error;
    const char* at;
    const char* why;
  };
  const Case cases[] = {
      {kServerDied, "SaveAs", "ended before the conversion was done (DMLERR_SERVER_DIED )"},
      {kDataAckTimeout, "SaveAs", "stopped answering (DMLERR_DAATAACKIMEOUT )"},
      {kServerDied, "GetStoryList", "ended before"},
      {kDataAckTimeout, "EditStory", "stopped answering"},
      {kNoConvEstablished, "TextEnter", "ended before"},
      {kDataAckTimeout, "GetFont", "stopped answering"},
      {kServerDied, "Close", "ended before"},
  };
  const fs::path in = writeSla(dir_.path() / "in.sla", {{{"SHREE708", longStory(40)}}});
  const fs::path out = dir_.path() / "out.sla";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    FailingChannel channel(in, c.error, c.at);
    karvelo::clearLastFailure();
    PMaker maker(channel, engineOptions());
    EXPECT_EQ(maker.Pm2Pm(in.string(), out.string(), 0, kSuchi), kFailed);
    ASSERT_FALSE(channel.sent.empty());
    EXPECT_NE(channel.sent.back().find(c.at), std::string::npos) << "sent after the failure: " << channel.sent.back();
    auto failure = karvelo::lastFailure();
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->text.find(c.why), std::string::npos) << failure->text;
    EXPECT_NE(failure->text.find("nothing was saved as " + out.string()), std::string::npos) << failure->text;
    EXPECT_FALSE(fs::exists(out));
  }
}

// A converted publication that cannot be written when it is closed (a full disk) fails the conversion with the
// application's reason, never 1.
TEST_F(PubConvTest, APublicationThatCannotBeWrittenFailsWithTheReason) {
  const fs::path in = writeSla(dir_.path() / "in.sla", {{{"SHREE708", "kaka"}}});
  const fs::path out = dir_.path() / "out.sla";
  class FullDisk : public SessionChannel {
   public:
    using SessionChannel::SessionChannel;
    karvelo::dde::Reply request(std::string_view item, int timeoutMs, size_t maxReply) override {
      if (item != "Close") return SessionChannel::request(item, timeoutMs, maxReply);
      sent.emplace_back(item);
      return {karvelo::dde::kNotProcessed, "out.sla cannot be written: the disk is full"};
    }
  } channel(in);
  karvelo::clearLastFailure();
  PMaker maker(channel, engineOptions());
  EXPECT_EQ(maker.Pm2Pm(in.string(), out.string(), 0, kSuchi), kFailed);
  ASSERT_TRUE(karvelo::lastFailure());
  EXPECT_EQ(karvelo::lastFailure()->text, "The converted publication could not be saved as " + out.string() +
                                              ": out.sla cannot be written: the disk is full");
  EXPECT_EQ(channel.sent.back(), "Close") << "no Exit, which would save once more";
  EXPECT_FALSE(fs::exists(out));
}

// A channel to the real application that sends it a signal just before the first request starting with `at`.
class SignallingChannel : public Channel {
 public:
  SignallingChannel(pid_t server, int signal, std::string at) : server_(server), signal_(signal), at_(std::move(at)) {}
  Connect connect() override { return inner_->connect(); }
  karvelo::dde::Reply request(std::string_view item, int timeoutMs, size_t maxReply) override {
    if (!sent_ && item.find(at_) != std::string_view::npos) {
      sent_ = true;
      ::kill(server_, signal_);
      // A signal that ends the application is seen through before the request goes out, so that the request is
      // the one that finds it gone however slowly the machine delivers the signal.
      if (signal_ != SIGSTOP) ::waitpid(server_, nullptr, 0);
    }
    requests.emplace_back(item);
    return inner_->request(item, timeoutMs, maxReply);
  }
  bool closeWindow(std::string_view title) override { return inner_->closeWindow(title); }
  void disconnect() override { inner_->disconnect(); }
  std::vector<std::string> requests;

 private:
  std::unique_ptr<Channel> inner_ = ddeChannel();
  pid_t server_;
  int signal_;
  std::string at_;
  bool sent_ = false;
};

std::vector<std::string> folderEntries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("registry.ini", 0) != 0) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Waits up to `ms` for a child to end; its status, or -1 when it is still running.
int waitEnd(pid_t pid, int ms) {
  for (int i = 0; i < ms / 10; ++i) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    ::usleep(10000);
  }
  return -1;
}

pid_t startServer(const fs::path& sla);

// The application ended by a signal, killed, or stopped so that it never answers, in the middle of the walk: the
// conversion fails, and the earlier output of that name is left as it was, with no temporary file beside it.
TEST_F(PubConvTest, AKilledOrSilentApplicationLeavesTheEarlierOutputAsItWas) {
  const fs::path in = writeSla(dir_.path() / "in.sla", {{{"SHREE708", longStory(40)}}});
  const fs::path out = dir_.path() / "out.sla";
  for (int signal : {SIGTERM, SIGKILL, SIGSTOP}) {
    SCOPED_TRACE(signal);
    std::ofstream(out) << "earlier output";
    const pid_t server = startServer(in);
    SignallingChannel channel(server, signal, "TextEnter");
    karvelo::clearLastFailure();
    PMaker maker(channel, engineOptions());
    EXPECT_EQ(maker.Pm2Pm(in.string(), out.string(), 0, kSuchi), kFailed);
    EXPECT_NE(channel.requests.back().find("TextEnter"), std::string::npos);
    ASSERT_TRUE(karvelo::lastFailure());
    EXPECT_NE(karvelo::lastFailure()->text.find(signal == SIGSTOP ? "stopped answering" : "ended before"),
              std::string::npos);
    if (signal == SIGSTOP) {
      ::kill(server, SIGKILL);
      ::waitpid(server, nullptr, 0);
    }
    EXPECT_EQ(readFile(out), "earlier output");
    EXPECT_EQ(folderEntries(dir_.path()), (std::vector<std::string>{"dde", "in.sla", "out.sla"}));
  }
}

// A converter killed in the middle of its conversation leaves nothing under the output's name: the application
// sees it go, ends, and writes nothing of what it was told to save.
TEST_F(PubConvTest, AKilledConverterLeavesNoCopyUnderTheOutputsName) {
  const fs::path in = writeSla(dir_.path() / "in.sla", {{{"SHREE708", longStory(40)}}});
  const fs::path out = dir_.path() / "out.sla", earlier = dir_.path() / "earlier.sla";
  std::ofstream(earlier) << "earlier output";
  for (const fs::path& target : {out, earlier}) {
    SCOPED_TRACE(target.string());
    const pid_t server = startServer(in);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t client = ::fork();
    ASSERT_GE(client, 0);
    if (client == 0) {
      // The converter: it saves the publication under the output's name, converts a run or two, and is killed
      // while it waits for the next reply.
      class Pausing : public Channel {
       public:
        explicit Pausing(int fd) : fd_(fd) {}
        Connect connect() override { return inner_->connect(); }
        karvelo::dde::Reply request(std::string_view item, int timeoutMs, size_t maxReply) override {
          if (item.find("TextEnter") != std::string_view::npos && ++typed_ == 2) {
            (void)!::write(fd_, "x", 1);
            ::pause();
          }
          return inner_->request(item, timeoutMs, maxReply);
        }
        bool closeWindow(std::string_view) override { return false; }

       private:
        std::unique_ptr<Channel> inner_ = ddeChannel();
        int fd_, typed_ = 0;
      } channel(ready[1]);
      PMaker maker(channel, engineOptions());
      maker.Pm2Pm(in.string(), target.string(), 0, kSuchi);
      ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::kill(client, SIGKILL);
    ::waitpid(client, nullptr, 0);
    const int status = waitEnd(server, 5000);
    ASSERT_NE(status, -1) << "the application did not end when its converter went";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(readFile(earlier), "earlier output");
  }
  EXPECT_EQ(folderEntries(dir_.path()), (std::vector<std::string>{"dde", "earlier.sla", "in.sla"}));
}

// A stop asked for while the conversion runs stops it within a request or two: the application is left without
// saving, ends by itself, and the earlier output stays as it was, with no temporary file beside it.
TEST_F(PubConvTest, AStopLeavesTheEarlierOutputAsItWas) {
  const fs::path in = writeSla(dir_.path() / "in.sla", {{{"SHREE708", longStory(400)}}});
  const fs::path out = dir_.path() / "out.sla";
  std::ofstream(out) << "earlier output";
  const pid_t server = startServer(in);
  bool stop = false;
  class StopAtCut : public Channel {
   public:
    explicit StopAtCut(bool& stop) : stop_(stop) {}
    Connect connect() override { return inner_->connect(); }
    karvelo::dde::Reply request(std::string_view item, int timeoutMs, size_t maxReply) override {
      if (item == "Cut") stop_ = true;
      requests.emplace_back(item);
      return inner_->request(item, timeoutMs, maxReply);
    }
    bool closeWindow(std::string_view) override { return false; }
    void disconnect() override { inner_->disconnect(); }
    std::vector<std::string> requests;

   private:
    bool& stop_;
    std::unique_ptr<Channel> inner_ = ddeChannel();
  } channel(stop);
  Options options = engineOptions();
  options.stopRequested = [&stop] { return stop; };
  PMaker maker(channel, options);
  EXPECT_EQ(maker.Pm2Pm(in.string(), out.string(), 0, kSuchi), kStopped);
  const auto cut = std::find(channel.requests.begin(), channel.requests.end(), "Cut");
  EXPECT_EQ(std::find(cut, channel.requests.end(), "Close"), channel.requests.end());
  EXPECT_EQ(std::find(cut, channel.requests.end(), "Exit"), channel.requests.end());
  const int status = waitEnd(server, 5000);
  ASSERT_NE(status, -1) << "the application did not end";
  EXPECT_EQ(readFile(out), "earlier output");
  EXPECT_EQ(folderEntries(dir_.path()), (std::vector<std::string>{"dde", "in.sla", "out.sla"}));
}

// A long story is read in selections of many characters, not one character at a time: a few requests per run.
// A run with no blank longer than the replies hold is cut into runs that fit, and nothing of it is lost.
TEST_F(PubConvTest, LongStoriesAndLongWordsConvertWholeInFewRequests) {
  struct Case {
    std::string text, expected;
  };
  std::string word, wordConverted;
  for (int i = 0; i < 30000; ++i) {
    word += "k";
    wordConverted += "\x9f\xe2";
  }
  const Case cases[] = {{longStory(4000), converted(4000)}, {word, wordConverted}, {word + " ka", wordConverted + " " + kSuchiKa}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    const fs::path in = writeSla(dir_.path() / "in.sla", {{{"SHREE708", c.text}}});
    SessionChannel channel(in);
    PMaker maker(channel, engineOptions());
    EXPECT_EQ(maker.Pm2Pm(in.string(), (dir_.path() / "out.sla").string(), 0, kSuchi), kDone);
    EXPECT_LT(channel.sent.size(), c.text.size() / 3);
    auto out = karvelo::pub::SlaDocument::load(dir_.path() / "out.sla");
    EXPECT_EQ(storyBytes(out->stories().at(0)), c.expected);
  }
}

// On a fresh state folder (no data source registered yet) the conversion finds its font database in the install
// folder, through the library as the format converter calls it.
TEST_F(PubConvTest, AFreshStateFolderFindsTheFontDatabase) {
  const fs::path registry = dir_.path() / "fresh.ini";
  ::setenv("KARVELO_REGISTRY", registry.c_str(), 1);
  ::setenv("XDG_STATE_HOME", (dir_.path() / "state").c_str(), 1);
  const fs::path in = writeSla(dir_.path() / "in.sla", {{{"SHREE708", "kaka ka"}}});
  const fs::path out = dir_.path() / "out.sla";
  const pid_t server = startServer(in);
  void* lib = dlopen((kApp / "libPubConv.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(lib) << dlerror();
  auto pm2pm = reinterpret_cast<int32_t (*)(const char*, const char*, int32_t, int32_t)>(dlsym(lib, "Pm2Pm"));
  EXPECT_EQ(pm2pm(in.c_str(), out.c_str(), kSl30, kSuchi), 1);
  EXPECT_NE(waitEnd(server, 5000), -1);
  dlclose(lib);
  ::unsetenv("XDG_STATE_HOME");
  auto doc = karvelo::pub::SlaDocument::load(out);
  EXPECT_EQ(storyBytes(doc->stories().at(0)), kSuchiKa + kSuchiKa + " " + kSuchiKa);
}

// A story whose frames chain in a loop is converted, once.
TEST_F(PubConvTest, AStoryWhoseFramesLoopIsConvertedOnce) {
  const fs::path in = dir_.path() / "loop.sla";
  std::ofstream(in)
      << "<SCRIBUSUTF8NEW Version=\"1.5.8\"><DOCUMENT DFONT=\"SHREE708\"><PAGE NUM=\"0\"/>"
         "<PAGEOBJECT XPOS=\"0\" YPOS=\"0\" OwnPage=\"0\" ItemID=\"1\" PTYPE=\"4\" WIDTH=\"50\" HEIGHT=\"50\" "
         "NEXTITEM=\"2\" BACKITEM=\"2\"><StoryText><ITEXT CH=\"kaka ka\"/></StoryText></PAGEOBJECT>"
         "<PAGEOBJECT XPOS=\"0\" YPOS=\"60\" OwnPage=\"0\" ItemID=\"2\" PTYPE=\"4\" WIDTH=\"50\" HEIGHT=\"50\" "
         "NEXTITEM=\"1\" BACKITEM=\"1\"><StoryText/></PAGEOBJECT></DOCUMENT></SCRIBUSUTF8NEW>";
  SessionChannel channel(in);
  PMaker maker(channel, engineOptions());
  EXPECT_EQ(maker.Pm2Pm(in.string(), (dir_.path() / "out.sla").string(), 0, kSuchi), kDone);
  auto out = karvelo::pub::SlaDocument::load(dir_.path() / "out.sla");
  ASSERT_EQ(out->stories().size(), 1u);
  EXPECT_EQ(storyBytes(out->stories()[0]), kSuchiKa + kSuchiKa + " " + kSuchiKa);
  EXPECT_EQ(std::count(channel.sent.begin(), channel.sent.end(), "Cut"), 1) << "its one run, converted once";
}

// The path of a program on PATH, or "".
std::string findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && ::access((fs::path(dir) / name).c_str(), X_OK) == 0) return (fs::path(dir) / name).string();
  return {};
}

// Runs a program with extra environment values and gives its exit status (-1 when it did not end normally).
int run(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env(extraEnv);
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Starts the stand-in server with a publication and waits until it answers.
pid_t startServer(const fs::path& sla) {
  const std::string program = (kApp / "karvelo-pubserver").string();
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(sla.c_str()), nullptr};
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
  EXPECT_TRUE(karvelo::dde::waitForServer("PageMaker", "Test", 10000));
  return pid;
}

TEST_F(PubConvTest, ConvertsAPublicationEndToEndThroughTheServer) {
  const fs::path in = dir_.path() / "two stories, \"quoted\".sla", out = dir_.path() / "out \\ \"converted\".sla";
  fs::copy_file(kFixture, in);
  const std::string before = readFile(in);
  const pid_t server = startServer(in);
  // None of the publication's legacy fonts is installed: the server shows its font-matching report.
  EXPECT_TRUE(karvelo::dde::findWindow("PANOSE Font Matching Results"));

  void* lib = dlopen((kApp / "libPubConv.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(lib) << dlerror();
  auto pm2pm = reinterpret_cast<int32_t (*)(const char*, const char*, int32_t, int32_t)>(dlsym(lib, "Pm2Pm"));
  EXPECT_EQ(pm2pm(in.c_str(), out.c_str(), 1000105, kSuchi), 1);
  int status = -1;
  EXPECT_EQ(waitpid(server, &status, 0), server);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  dlclose(lib);

  EXPECT_EQ(readFile(in), before);
  auto doc = karvelo::pub::SlaDocument::load(out);
  const auto& stories = doc->stories();
  ASSERT_EQ(stories.size(), 3u);

  // Story 1: sl30 text, an English run in Arial (kept, quotes and backslash included), sl30 in 14 points.
  const std::string english = "say \"hi\" \\ <ok>";
  const std::string first = kSuchiKa + kSuchiKa + " " + kSuchiKa + "\r", last = kSuchiKA;
  EXPECT_EQ(storyBytes(stories[0]), first + english + last);
  for (const std::string& f : fontsOf(stories[0])) EXPECT_EQ(f, "SUCHI708");
  EXPECT_EQ(stories[0].glyphs.at(first.size()).style.color, "Red");
  EXPECT_EQ(stories[0].glyphs.back().style.size, 14);
  EXPECT_EQ(stories[0].glyphs.at(first.size() - 1).kind, karvelo::pub::GlyphKind::Para);

  // Story 2: a second font with the same code, and a run in a font nobody knows, which stays as it was.
  const std::string a = kSuchiKa + kSuchiKa, b = kSuchiKa;
  EXPECT_EQ(storyBytes(stories[1]), a + " kA " + b);
  std::vector<std::string> fonts(a.size(), "SUCHI708");
  fonts.insert(fonts.end(), 4, "NoSuchFont");
  fonts.insert(fonts.end(), b.size(), "SUCHI708");
  EXPECT_EQ(fontsOf(stories[1]), fonts);

  // Story 3 lies on the pasteboard and is not visited.
  EXPECT_EQ(storyBytes(stories[2]), "pasteboard kaka");
  EXPECT_EQ(stories[2].glyphs[0].style.font, "SHREE708");

  // Scribus's own reader opens the saved publication and finds the converted text in its frames.
  KARVELO_REQUIRE_PROGRAM("scribus");
  const std::string scribus = findProgram("scribus");
  const fs::path report = dir_.path() / "scribus.txt";
  const std::string script = (fs::path(KARVELO_SOURCE_DIR) / "tests" / "pubconv" / "scribus_read.py").string();
  const std::string timeout = findProgram("timeout");  // a Scribus that hangs fails the test instead
  std::vector<std::string> command{scribus, "-g", "-ns", "-py", script, out.string(), report.string()};
  if (!timeout.empty()) command.insert(command.begin(), {timeout, "300"});
  ASSERT_EQ(run(command, {"QT_QPA_PLATFORM=offscreen"}), 0);
  auto line = [](std::string text) {
    std::string out;
    for (char c : karvelo::cp1252::toUtf8(text)) out += c == '\r' ? std::string("\\r") : std::string(1, c);
    return out;
  };
  const std::string read = readFile(report);
  EXPECT_NE(read.find("pages=2\n"), std::string::npos) << read;
  EXPECT_NE(read.find("|SUCHI708|" + line(first + english + last) + "\n"), std::string::npos) << read;
  EXPECT_NE(read.find("|SUCHI708|" + line(a + " kA " + b) + "\n"), std::string::npos) << read;
}

}  // namespace
