// The stand-in publication application: its command language, its replies, its saved files, and the
// conversation layer under it.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "dde.h"
#include "pub_grammar.h"
#include "pub_session.h"
#include "sla_document.h"

namespace {

namespace fs = std::filesystem;
using karvelo::pub::PubSession;

const fs::path kFixture = fs::path(KARVELO_SOURCE_DIR) / "tests" / "pubconv" / "two_stories.sla";

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The publication as pugixml reads it, with the text of every story left out.
std::string layoutXml(const fs::path& file) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_file(file.c_str(), (pugi::parse_full | pugi::parse_ws_pcdata) & ~pugi::parse_wconv_attribute));
  for (pugi::xpath_node n : doc.select_nodes("//StoryText")) n.node().parent().remove_child(n.node());
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw);
  return out.str();
}

// The StoryText of one frame, as pugixml writes it.
std::string storyXml(const fs::path& file, const std::string& itemId) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_file(file.c_str(), (pugi::parse_full | pugi::parse_ws_pcdata) & ~pugi::parse_wconv_attribute));
  pugi::xml_node frame = doc.select_node(("//PAGEOBJECT[@ItemID='" + itemId + "']").c_str()).node();
  std::ostringstream out;
  frame.child("StoryText").print(out, "", pugi::format_raw);
  return out.str();
}

class TempDir {
 public:
  TempDir() {
    path_ = fs::temp_directory_path() / ("pubserver_test_" + std::to_string(::getpid()) + "_" + std::to_string(n_++));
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

TEST(PubGrammar, EveryByteOfAQuotedArgumentComesBack) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string samples[] = {all, "", "\\", "\"", "\\\"", "a\\", "x\"\\\"y", "\x93\xD2\xD3\x94"};
  for (const std::string& s : samples) {
    auto cmd = karvelo::pub::parseCommand(" TextEnter " + karvelo::pub::quoteArgument(s) + " ");
    ASSERT_TRUE(cmd) << s;
    ASSERT_EQ(cmd->args.size(), 1u);
    EXPECT_TRUE(cmd->args[0].quoted);
    EXPECT_EQ(cmd->args[0].text, s);
  }
}

TEST(PubGrammar, ReadsTheCommandsAsTheConverterWritesThem) {
  struct Case {
    const char* text;
    const char* name;
    std::vector<std::string> args;  // quoted arguments start with '"' here
  };
  const Case cases[] = {
      {" SaveAs  \"/tmp/a \\\"b\\\".sla\",0,0,0 ", "SaveAs", {"\"/tmp/a \"b\".sla", "0", "0", "0"}},
      {"Page(2)", "Page", {"2"}},
      {" Tool(1)", "Tool", {"1"}},
      {"Select(290.000000,160.500000)", "Select", {"290.000000", "160.500000"}},
      {" SetTextCursor 3 ,0,17", "SetTextCursor", {"3", "0", "17"}},
      {"TextSelect 1,1", "TextSelect", {"1", "1"}},
      {"Font \"SUCHI708\"", "Font", {"\"SUCHI708"}},
      {"GetStoryText(0,0)", "GetStoryText", {"0", "0"}},
      {"CloseStory(1)", "CloseStory", {"1"}},
      {"Exit", "Exit", {}},
  };
  for (const Case& c : cases) {
    auto cmd = karvelo::pub::parseCommand(c.text);
    ASSERT_TRUE(cmd) << c.text;
    EXPECT_EQ(cmd->name, c.name);
    ASSERT_EQ(cmd->args.size(), c.args.size()) << c.text;
    for (size_t i = 0; i < c.args.size(); ++i) {
      const bool quoted = c.args[i][0] == '"';
      EXPECT_EQ(cmd->args[i].quoted, quoted) << c.text;
      EXPECT_EQ(cmd->args[i].text, quoted ? c.args[i].substr(1) : c.args[i]) << c.text;
    }
  }
  for (const char* bad : {"", "  ", "Font \"open", "Page(1", "Page 1)", "Select(1,,2)", "Save now", "9Save"})
    EXPECT_FALSE(karvelo::pub::parseCommand(bad)) << bad;
}

// A script of requests and the replies the session gives, in order.
struct Step {
  const char* request;
  const char* reply;  // nullptr: the request is refused (DMLERR_NOTPROCESSED)
};

void play(PubSession& session, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    SCOPED_TRACE(s.request);
    karvelo::dde::Reply r = session.handle(s.request);
    if (!s.reply) {
      EXPECT_EQ(r.error, karvelo::dde::kNotProcessed);
    } else {
      EXPECT_EQ(r.error, karvelo::dde::kNoError);
      EXPECT_EQ(r.data, s.reply);
    }
  }
}

TEST(PubSession, AnswersTheQueriesInTheirReplyFormats) {
  PubSession session(kFixture);
  play(session, {
      {"GetPMState", "2"},
      {"GetStoryList",
       "3,\"two_stories.sla\",1,2,1,40.000,40.000,340.000,240.000,1,2,40.000,40.000,340.000,240.000,2,"
       "\"two_stories.sla\",2,1,1,40.000,380.000,340.000,480.000,1,"
       "\"two_stories.sla\",3,1,-3,10.000,60.000,90.000,140.000,1"},
      {"GetStoryText(0,0)", ""},  // no story window: nothing to answer
      {"GetTextCursor", ""},
      {"Page(3)", nullptr},
      {"Page(1e30)", nullptr},
      {"Page(-1e30)", nullptr},
      {"Page(1)", ""},
      {"Select(290.000000,430.000000)", ""},
      {"GetSelectInfo", "1,4,1,2"},
      {"GetPMState", "3"},
      {"EditStory", ""},
      {"GetPMState", "1"},
      {"GetTextCursor", "2,0,0"},
      {"GetFont", "\"SHREE701\""},  // the story's default style
      {"TextSelect 0,6", ""},
      {"GetStoryText(0,0)", "\"kaka k\""},
      {"GetFont", "\"\""},
      {"GetSize", "12"},
      {"GetColor", "\"Black\",100"},
      {"TextSelect 1,2", ""},
      {"GetFont", "\"SHREE701\""},
      {"GetTextCursor", "2,0,4"},
      {" SetTextCursor 2 ,5,7", ""},
      {"GetFont", "\"NoSuchFont\""},
      {" SetTextCursor 1 ,0,1", nullptr},  // not the active story
      {"EditLayOut", ""},
      {"Page(1)", ""},
      {"Select(290.000000,140.000000)", ""},
      {"EditStory", ""},
      {"GetTextCursor", "1,0,0"},
      {"TextSelect 0,30", ""},
      {"GetStoryText(0,0)", "\"kaka ka\rsay \\\"hi\\\" \\ <ok>kA\""},
      {"GetFont", "\"\""},
      {"GetSize", "-2"},
      {"GetColor", "\"\",-2"},
      {" SetTextCursor 1 ,8,9", ""},
      {"GetColor", "\"Red\",100"},
      {"CloseStory(1)", ""},
      {"GetPMState", "1"},  // the window of story 2 is active again
      {"GetTextCursor", "2,5,7"},
      {"CloseStory(1)", ""},
      {"GetPMState", "2"},
      {"CloseStory(1)", nullptr},
      {"Nonsense(1)", nullptr},
      {"Save", nullptr},  // the input publication is never written
  });
}

TEST(PubSession, TypedTextTakesTheCutTextsPlaceAndEveryUntouchedPartIsSavedAsItWas) {
  TempDir dir;
  const fs::path input = dir.path() / "in.sla", output = dir.path() / "out \"x\".sla";
  fs::copy_file(kFixture, input);
  const std::string before = readFile(input);
  PubSession session(input);
  const std::string typed = std::string("a\"b\\c\r\td\x0b") + "\xE9\x81\x01";
  const std::string overInput = " SaveAs  " + karvelo::pub::quoteArgument(input.string()) + ",0,0,0 ";
  play(session, {{overInput.c_str(), nullptr}});
  const std::string saveAs = " SaveAs  " + karvelo::pub::quoteArgument(output.string()) + ",0,0,0 ";
  const std::string enter = " TextEnter " + karvelo::pub::quoteArgument(typed) + " ";
  play(session, {
      {saveAs.c_str(), ""},
      {"Page(1)", ""},
      {"Select(290,140)", ""},
      {"EditStory", ""},
      {" SetTextCursor 1 ,0,4", ""},
      {"Cut", ""},
      {"TextEdit", ""},
      {enter.c_str(), ""},
      {"GetTextCursor", "1,12,12"},
      {" SetTextCursor 1 ,0,12", ""},
      {"GetFont", "\"SHREE708\""},
      {"Font \"SUCHI708\"", ""},
      {"GetStoryText(0,0)", "\"a\\\"b\\c\r\td\x0b\xE9\x81?\""},
      {"Save", ""},
  });
  EXPECT_EQ(readFile(input), before);
  EXPECT_EQ(layoutXml(output), layoutXml(input));

  auto saved = karvelo::pub::SlaDocument::load(output);
  const karvelo::pub::Story& story = saved->stories()[0];
  EXPECT_EQ(karvelo::pub::storyText(story, 0, story.glyphs.size()),
            std::u32string(U"a\"b\\c\r\td\v\u00E9\u0081\u2401 ka\rsay \"hi\" \\ <ok>kA"));
  EXPECT_EQ(story.glyphs[0].style.font, "SUCHI708");
  EXPECT_EQ(story.glyphs[12].style.font, "SHREE708");
  EXPECT_EQ(story.glyphs[16].style.color, "Red");
  // The stories nobody touched come back whole.
  for (const char* item : {"1003", "1005"}) EXPECT_EQ(storyXml(output, item), storyXml(input, item)) << item;
}

TEST(PubSession, RefusesWhatIsNotAPublicationWithItsReason) {
  TempDir dir;
  const std::pair<const char*, const char*> cases[] = {
      {nullptr, "cannot be read"},
      {"not xml at all <", "is not well-formed XML"},
      {"<?xml version=\"1.0\"?><html/>", "is not a Scribus publication"},
      {"<SCRIBUSUTF8NEW Version=\"1.5.8\"/>", "has no DOCUMENT element"},
  };
  int n = 0;
  for (const auto& [content, reason] : cases) {
    const fs::path file = dir.path() / ("case" + std::to_string(n++) + ".sla");
    if (content) std::ofstream(file) << content;
    try {
      PubSession session(file);
      ADD_FAILURE() << "opened " << reason;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
    }
  }
}

TEST(DdeLayer, ARequestTimesOutAndTheConversationGoesOn) {
  TempDir dir;
  ::setenv("KARVELO_DDE_DIR", dir.path().c_str(), 1);
  karvelo::dde::Server server("Svc", "Topic");
  auto conv = karvelo::dde::Conversation::connect("Svc", "Topic");
  ASSERT_TRUE(conv);
  auto client = server.accept();
  ASSERT_TRUE(client);
  auto echo = [](std::string_view item) { return karvelo::dde::Reply{0, "re:" + std::string(item)}; };
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    server.serveOne(*client, echo);  // answers the first request after its time-out
    server.serveOne(*client, echo);
  });
  EXPECT_EQ(conv->request("one", 20, 100).error, karvelo::dde::kDataAckTimeout);
  karvelo::dde::Reply second = conv->request("two", 2000, 5);
  late.join();
  EXPECT_EQ(second.error, karvelo::dde::kNoError);
  EXPECT_EQ(second.data, "re:tw");  // cut at the reply limit
  ::unsetenv("KARVELO_DDE_DIR");
}

TEST(DdeLayer, RefusesARuntimeFolderOthersCanReachAndFindsWindowsByTitle) {
  TempDir dir;
  const fs::path open = dir.path() / "open";
  fs::create_directories(open);
  fs::permissions(open, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                  fs::perm_options::replace);
  ::setenv("KARVELO_DDE_DIR", open.c_str(), 1);
  EXPECT_THROW(karvelo::dde::runtimeFolder(), karvelo::dde::DdeError);
  EXPECT_THROW(karvelo::dde::Conversation::connect("PageMaker", "Test"), karvelo::dde::DdeError);

  ::setenv("KARVELO_DDE_DIR", (dir.path() / "private").c_str(), 1);
  EXPECT_EQ(karvelo::dde::runtimeFolder(), dir.path() / "private");
  EXPECT_EQ(fs::status(dir.path() / "private").permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_FALSE(karvelo::dde::findWindow("PANOSE Font Matching Results"));
  {
    karvelo::dde::TopWindow window("PANOSE Font Matching Results");
    auto found = karvelo::dde::findWindow("PANOSE Font Matching Results");
    ASSERT_TRUE(found);
    EXPECT_FALSE(window.receive().has_value());  // findWindow's own probe carries no message
    EXPECT_TRUE(karvelo::dde::postMessage(*found, karvelo::dde::kWmClose));
    EXPECT_EQ(window.receive(), karvelo::dde::kWmClose);
  }
  EXPECT_FALSE(karvelo::dde::findWindow("PANOSE Font Matching Results"));
  ::unsetenv("KARVELO_DDE_DIR");
}

}  // namespace
