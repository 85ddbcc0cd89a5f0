// The stand-in publication application: its command language, its replies, its saved files, and the
// conversation layer under it.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// KARVELO_SOURCE_DIR is set by the build, so the tests read this publication from the source tree.
// A test that saves over or beside it copies it into its own folder first.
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
  // The flags keep comments, declarations and blank text, and dropping parse_wconv_attribute keeps
  // tabs and line ends in attribute values from turning into spaces. A change to any of these then
  // shows when two files are compared.
  EXPECT_TRUE(doc.load_file(file.c_str(), (pugi::parse_full | pugi::parse_ws_pcdata) & ~pugi::parse_wconv_attribute));
  // The XPath result is a finished set before the loop starts, so removing its nodes does not
  // disturb the iteration.
  for (pugi::xpath_node n : doc.select_nodes("//StoryText")) n.node().parent().remove_child(n.node());
  std::ostringstream out;
  // Raw format adds no indentation or line breaks, so the blanks in the result are those of the
  // file.
  doc.save(out, "", pugi::format_raw);
  return out.str();
}

// The StoryText of one frame, as pugixml writes it.
std::string storyXml(const fs::path& file, const std::string& itemId) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_file(file.c_str(), (pugi::parse_full | pugi::parse_ws_pcdata) & ~pugi::parse_wconv_attribute));
  // An unknown ItemID gives a null node, which pugixml lets the code go on using; the result is
  // then an empty string.
  pugi::xml_node frame = doc.select_node(("//PAGEOBJECT[@ItemID='" + itemId + "']").c_str()).node();
  std::ostringstream out;
  frame.child("StoryText").print(out, "", pugi::format_raw);
  return out.str();
}

// A private folder for one test. The process id keeps test programs running at once apart, and the
// counter does the same for several folders within one process.
class TempDir {
 public:
  TempDir() {
    path_ = fs::temp_directory_path() / ("pubserver_test_" + std::to_string(::getpid()) + "_" + std::to_string(n_++));
    // A folder left by an earlier process that had the same id would otherwise bring its files
    // into this test.
    fs::remove_all(path_);
    fs::create_directories(path_);
    // Only the owner may enter. The DDE tests use this folder as KARVELO_DDE_DIR, and the runtime
    // folder is refused when the group can reach it.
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
  // The short samples put a backslash and a quote next to each other in both orders, and a
  // backslash last, where a missing escape would swallow the closing quote. The first sample holds
  // all byte values from 1 to 255.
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
  // The forms differ on purpose: arguments in parentheses or bare, blanks around the command, two
  // blanks after the name, a blank before a comma, and no arguments at all.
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
      // The leading quote is only the table's mark for a quoted argument and is taken off before
      // comparing: "\"SUCHI708" expects the text SUCHI708 with quoted set, while "2" expects an
      // unquoted 2.
      const bool quoted = c.args[i][0] == '"';
      EXPECT_EQ(cmd->args[i].quoted, quoted) << c.text;
      EXPECT_EQ(cmd->args[i].text, quoted ? c.args[i].substr(1) : c.args[i]) << c.text;
    }
  }
  // Each line breaks one rule: no name, a quote or parenthesis left open, a parenthesis never
  // opened, an empty argument between commas, a bare word as argument, and a name that starts with
  // a digit.
  for (const char* bad : {"", "  ", "Font \"open", "Page(1", "Page 1)", "Select(1,,2)", "Save now", "9Save"})
    EXPECT_FALSE(karvelo::pub::parseCommand(bad)) << bad;
}

// A script of requests and the replies the session gives, in order.
struct Step {
  const char* request;
  const char* reply;  // nullptr: the request is refused (DMLERR_NOTPROCESSED)
};

// The steps run against one session and build on each other, so their order matters. They hold
// plain pointers: a request built at run time must live in a string that outlasts this call.
void play(PubSession& session, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    SCOPED_TRACE(s.request);
    karvelo::dde::Reply r = session.handle(s.request);
    if (!s.reply) {
      // Only the error code is checked for a refused request; tests that care about the reason
      // text call handle themselves.
      EXPECT_EQ(r.error, karvelo::dde::kNotProcessed);
    } else {
      EXPECT_EQ(r.error, karvelo::dde::kNoError);
      EXPECT_EQ(r.data, s.reply);
    }
  }
}

TEST(PubSession, AnswersTheQueriesInTheirReplyFormats) {
  // The session is opened on the fixture itself, as nothing here can write it. GetPMState follows
  // the script: 2 in the layout, 3 once a frame is selected, 1 while a story window is active, and
  // 2 again when the last window is closed.
  PubSession session(kFixture);
  // The points come from the boxes in GetStoryList: (290,430) lies in 40 to 340 by 380 to 480,
  // story 2, and (290,140) in 40 to 340 by 40 to 240, story 1. A selection of mixed styles answers
  // with an empty name or -2. "TextSelect 0,30" asks for more than the 25 characters of story 1
  // and stops at its end. Page(1e30) and Page(-1e30) fit in no int, so they must be refused before
  // any conversion.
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
  // Twelve bytes, which is why the cursor stands at 12 after typing. They include the quote and
  // backslash that need escaping, line and tab controls, two bytes above 0x7F, and 0x01, which XML
  // 1.0 cannot hold.
  const std::string typed = std::string("a\"b\\c\r\td\x0b") + "\xE9\x81\x01";
  const std::string overInput = " SaveAs  " + karvelo::pub::quoteArgument(input.string()) + ",0,0,0 ";
  // Saving over the open publication is refused, and the same session must still accept another
  // target afterwards.
  play(session, {{overInput.c_str(), nullptr}});
  const std::string saveAs = " SaveAs  " + karvelo::pub::quoteArgument(output.string()) + ",0,0,0 ";
  const std::string enter = " TextEnter " + karvelo::pub::quoteArgument(typed) + " ";
  // Cut removes the four characters "kaka" and the typed text takes their place and their font,
  // SHREE708. Font then changes just the twelve selected characters. The reply shows 0x01 as "?"
  // because the character stored for it has no single byte.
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
      {"Close", ""},
  });
  EXPECT_EQ(readFile(input), before);
  // Everything outside the StoryText elements must be the same, so an edit may not disturb pages,
  // frames or their attributes.
  EXPECT_EQ(layoutXml(output), layoutXml(input));

  auto saved = karvelo::pub::SlaDocument::load(output);
  const karvelo::pub::Story& story = saved->stories()[0];
  // The file is read afresh, so this checks what was written and not what the session remembers.
  // U+2401 stands in the file for the typed 0x01, and the old text goes on after the cut word.
  EXPECT_EQ(karvelo::pub::storyText(story, 0, story.glyphs.size()),
            std::u32string(U"a\"b\\c\r\td\v\u00E9\u0081\u2401 ka\rsay \"hi\" \\ <ok>kA"));
  EXPECT_EQ(story.glyphs[0].style.font, "SUCHI708");
  EXPECT_EQ(story.glyphs[12].style.font, "SHREE708");
  // Four characters went and twelve came, so the old ones moved up by 8: the red "s" that stood at
  // 8 is now at 16, and glyph 12 is the first one that was there before.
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
    // The temporary stream is closed at the end of the statement, so the whole content is on disk
    // before the session opens it. With a null content no file is made, which gives the unreadable
    // case.
    if (content) std::ofstream(file) << content;
    try {
      PubSession session(file);
      ADD_FAILURE() << "opened " << reason;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
    }
  }
}

// A one-page publication whose text frames are chained as given: each frame is (ItemID, NEXTITEM, BACKITEM, text).
struct ChainFrame {
  // The three ids are written into the file as they are; "-1" as next or back means that the chain
  // ends there.
  const char* id;
  const char* next;
  const char* back;
  const char* text;
};

fs::path writeChains(const fs::path& file, const std::vector<ChainFrame>& frames) {
  std::ostringstream x;
  x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SCRIBUSUTF8NEW Version=\"1.5.8\"><DOCUMENT ANZPAGES=\"1\" "
       "DFONT=\"SHREE708\" DSIZE=\"12\"><PAGE PAGEXPOS=\"0\" PAGEYPOS=\"0\" PAGEWIDTH=\"595\" PAGEHEIGHT=\"842\" "
       "NUM=\"0\"/>";
  // Frames are 50 high and placed 60 apart, so none overlaps another.
  int y = 10;
  for (const ChainFrame& f : frames) {
    x << "<PAGEOBJECT XPOS=\"10\" YPOS=\"" << y << "\" OwnPage=\"0\" ItemID=\"" << f.id << "\" PTYPE=\"4\" "
      << "WIDTH=\"100\" HEIGHT=\"50\" NEXTITEM=\"" << f.next << "\" BACKITEM=\"" << f.back << "\"><StoryText>";
    // An empty text leaves StoryText without any ITEXT. Text is written without XML escaping, so
    // the cases must keep to characters that need none.
    if (*f.text) x << "<ITEXT CH=\"" << f.text << "\"/>";
    x << "</StoryText></PAGEOBJECT>";
    y += 60;
  }
  x << "</DOCUMENT></SCRIBUSUTF8NEW>\n";
  std::ofstream(file) << x.str();
  return file;
}

// Every frame belongs to exactly one story, whatever its chain says: a loop is one story read once from its first
// frame in the file, a frame that names a frame before it that does not lead to it starts a story of its own.
TEST(SlaDocument, EveryFrameOfALoopingOrBrokenChainBelongsToOneStory) {
  struct Case {
    const char* what;
    std::vector<ChainFrame> frames;
    std::vector<std::pair<std::string, size_t>> stories;  // text and number of frames of each story
  };
  // The order of the expected stories matters too: in the case of a loop beside a plain frame,
  // "plain" comes first although the loop stands first in the file, because loops have no starting
  // frame and come after the chains that do.
  const Case cases[] = {
      {"a chain", {{"1", "2", "-1", "one"}, {"2", "-1", "1", ""}}, {{"one", 2}}},
      {"A to B to A", {{"1", "2", "2", "one"}, {"2", "1", "1", ""}}, {{"one", 2}}},
      {"A to B to A, B first in the file", {{"2", "1", "1", "two"}, {"1", "2", "2", "one"}}, {{"two", 2}}},
      {"A to itself", {{"1", "1", "1", "self"}}, {{"self", 1}}},
      {"A to itself beside a plain frame", {{"1", "1", "1", "self"}, {"2", "-1", "-1", "plain"}},
       {{"plain", 1}, {"self", 1}}},
      {"B says A comes before it, A leads nowhere", {{"1", "-1", "-1", "one"}, {"2", "-1", "1", "two"}},
       {{"one", 1}, {"two", 1}}},
      {"B names a frame that is not there", {{"2", "-1", "9", "two"}}, {{"two", 1}}},
      {"three in a loop", {{"1", "2", "3", "one"}, {"2", "3", "1", ""}, {"3", "1", "2", ""}}, {{"one", 3}}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = karvelo::pub::SlaDocument::load(writeChains(dir.path() / "chains.sla", c.frames));
    std::vector<std::pair<std::string, size_t>> stories;
    for (const auto& story : doc->stories()) {
      std::string text;
      // The narrowing loses nothing, since the texts of the cases are plain ASCII.
      for (char32_t ch : karvelo::pub::storyText(story, 0, story.glyphs.size())) text.push_back(static_cast<char>(ch));
      stories.emplace_back(text, story.frames.size());
    }
    EXPECT_EQ(stories, c.stories);
  }
}

// The characters of a story are edited at a moving point; the row reads the same as a plain list would.
TEST(SlaDocument, TheRowOfCharactersReadsAsAListThroughEveryEdit) {
  karvelo::pub::GapRow<int> row;
  std::vector<int> list;
  for (int i = 0; i < 20; ++i) {
    row.push_back(i);
    list.push_back(i);
  }
  struct Edit {
    size_t at, cut, typed;
  };
  // The edits jump forwards and backwards so that the gap has to move both ways. The sizes run 20,
  // 17, 21, 26, 25, 75, 76, 18, 18: the fourth edit cuts up to the very end, the fifth inserts
  // more than the row holds, and the last does nothing.
  const Edit edits[] = {{0, 3, 0}, {5, 0, 4}, {2, 2, 7}, {24, 2, 1}, {10, 0, 50}, {0, 0, 1}, {3, 60, 2}, {6, 0, 0}};
  // New values start at 100 so that they cannot be mistaken for the first twenty.
  int next = 100;
  for (const Edit& e : edits) {
    row.erase(e.at, e.at + e.cut);
    list.erase(list.begin() + static_cast<long>(e.at), list.begin() + static_cast<long>(e.at + e.cut));
    std::vector<int> typed;
    for (size_t k = 0; k < e.typed; ++k) typed.push_back(next++);
    list.insert(list.begin() + static_cast<long>(e.at), typed.begin(), typed.end());
    // The row takes the typed values by move, so the list has to copy them first.
    row.insert(e.at, std::move(typed));
    ASSERT_EQ(row.size(), list.size());
    EXPECT_EQ(std::vector<int>(row.begin(), row.end()), list);
    // Iteration and indexing are checked separately, as each has to step over the gap by itself.
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(row[i], list[i]) << i;
  }
  EXPECT_THROW(row.at(row.size()), std::out_of_range);
}

// What the publication saves reaches its file only when it is closed, whole; until then the file, or the earlier
// file of that name, is as it was. An output that is a symbolic link is replaced, and the file it pointed to is
// never written.
TEST(PubSession, TheSavedPublicationReachesItsFileWhenItIsClosed) {
  TempDir dir;
  const fs::path input = dir.path() / "in.sla", output = dir.path() / "out.sla", other = dir.path() / "other.sla";
  fs::copy_file(kFixture, input);
  std::ofstream(output) << "earlier output";
  std::ofstream(other) << "someone else's file";
  const std::string saveAs = " SaveAs  " + karvelo::pub::quoteArgument(output.string()) + ",0,0,0 ";
  {
    PubSession session(input);
    play(session, {{saveAs.c_str(), ""}, {"Page(1)", ""}, {"Select(290,140)", ""}, {"EditStory", ""},
                   {" SetTextCursor 1 ,0,4", ""}, {"Cut", ""}, {"Save", ""}});
    // Save alone is accepted but must leave the file on disk alone.
    EXPECT_EQ(readFile(output), "earlier output");
  }  // the application ends without "Close" or "Exit": nothing is written
  EXPECT_EQ(readFile(output), "earlier output");
  {
    PubSession session(input);
    play(session, {{saveAs.c_str(), ""}, {"Page(1)", ""}, {"Select(290,140)", ""}, {"EditStory", ""},
                   {" SetTextCursor 1 ,0,4", ""}, {"Cut", ""}, {"Save", ""}, {"Close", ""}});
    // The first story starts with "kaka", and cutting characters 0 to 4 takes away its one
    // occurrence.
    EXPECT_EQ(storyXml(output, "1001").find("kaka"), std::string::npos);
    // Exit is still accepted when Close has already closed the publication.
    play(session, {{"Exit", ""}});
  }
  fs::remove(output);
  fs::create_symlink(other, output);
  {
    PubSession session(input);
    play(session, {{saveAs.c_str(), ""}, {"Exit", ""}});  // "Exit" closes the open publication
  }
  EXPECT_FALSE(fs::is_symlink(output));
  // This session made no edit, so the layout must come out the same, written to a new file in
  // place of the link.
  EXPECT_EQ(layoutXml(output), layoutXml(input));
  EXPECT_EQ(readFile(other), "someone else's file");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
  // A directory is listed in no fixed order, so the names are sorted before they are compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"in.sla", "other.sla", "out.sla"})) << "no temporary file is left";
}

// A file that cannot take the publication is refused at "SaveAs" with the reason as the reply; a disk that fills
// while the publication is written says so, and leaves the earlier file.
TEST(PubSession, ASaveThatCannotBeWrittenSaysWhy) {
  TempDir dir;
  const fs::path input = dir.path() / "in.sla";
  fs::copy_file(kFixture, input);
  const std::pair<fs::path, const char*> refused[] = {
      {input, "is the publication itself"},
      {dir.path(), "is a folder"},
      {dir.path() / "missing" / "out.sla", "cannot be written"},
  };
  for (const auto& [target, reason] : refused) {
    // A fresh session for each target keeps one refusal from affecting the next.
    PubSession session(input);
    auto r = session.handle(" SaveAs  " + karvelo::pub::quoteArgument(target.string()) + ",0,0,0 ");
    EXPECT_EQ(r.error, karvelo::dde::kNotProcessed) << target;
    EXPECT_NE(r.data.find(reason), std::string::npos) << r.data;
  }

  // A disk that is full: the child process may write no file larger than 1 KB.
  const fs::path output = dir.path() / "full.sla";
  std::ofstream(output) << "earlier";
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  // The file size limit would stay with the whole test process, so a child takes it on. Failed
  // checks in the child would not reach this process, so it sends its reply back through the pipe.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // Both the soft and the hard limit are 1024 bytes. With SIGXFSZ ignored, a write past that
    // fails with an error the session can report; otherwise the signal would end the child.
    struct rlimit limit {1024, 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    PubSession session(input);
    session.handle(" SaveAs  " + karvelo::pub::quoteArgument(output.string()) + ",0,0,0 ");
    // The file is written at Close, so the failure shows up here and not at SaveAs.
    const karvelo::dde::Reply r = session.handle("Close");
    const std::string said = std::to_string(r.error) + ":" + r.data;
    (void)!::write(pipeFds[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string said;
  char buf[512];
  // The read returns 0 only when no write end is open any more; had this process kept its own, the
  // loop would wait for ever.
  for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(said, std::to_string(karvelo::dde::kNotProcessed) + ":" + output.string() +
                      " cannot be written: the disk is full");
  EXPECT_EQ(readFile(output), "earlier");
  // The two entries are in.sla and full.sla, so the failed write left no temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// A publication nested deeper than any publication is (a million elements, in a story or anywhere else) is
// refused with the depth it may have, never a crash; one nested as deep as it may be opens, answers and saves.
TEST(PubSession, DeeplyNestedPublicationsAreRefusedAtAStatedDepth) {
  TempDir dir;
  const fs::path input = dir.path() / "deep.sla", output = dir.path() / "out.sla";
  auto write = [&](int inStory, int inDocument) {
    std::ofstream f(input, std::ios::binary | std::ios::trunc);
    // All elements are opened before any is closed, so the depth equals the count.
    auto nest = [&f](int depth) {
      for (int i = 0; i < depth; ++i) f << "<x>";
      for (int i = 0; i < depth; ++i) f << "</x>";
    };
    f << "<SCRIBUSUTF8NEW Version=\"1.5.8\"><DOCUMENT DFONT=\"SHREE708\"><PAGE NUM=\"0\"/>"
         "<PAGEOBJECT XPOS=\"0\" YPOS=\"0\" OwnPage=\"0\" ItemID=\"1\" PTYPE=\"4\" WIDTH=\"50\" HEIGHT=\"50\">"
         "<StoryText><ITEXT CH=\"ka\"/>";
    nest(inStory);
    f << "<ITEXT CH=\"k\"/></StoryText></PAGEOBJECT>";
    nest(inDocument);
    f << "</DOCUMENT></SCRIBUSUTF8NEW>";
  };
  // The root, DOCUMENT, PAGEOBJECT and StoryText stand above the nest in the story; the root and DOCUMENT above
  // the other.
  const std::pair<int, int> refused[] = {{1000000, 0}, {0, 1000000}, {karvelo::pub::kDeepestNesting - 3, 0},
                                         {0, karvelo::pub::kDeepestNesting - 1}};
  for (const auto& [inStory, inDocument] : refused) {
    SCOPED_TRACE(std::to_string(inStory) + " " + std::to_string(inDocument));
    write(inStory, inDocument);
    try {
      PubSession session(input);
      ADD_FAILURE() << "opened";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("is nested deeper than 256 elements"), std::string::npos) << e.what();
    }
  }
  // Both nests reach exactly the limit: 4 + 252 and 2 + 254 are each 256.
  write(karvelo::pub::kDeepestNesting - 4, karvelo::pub::kDeepestNesting - 2);
  PubSession session(input);
  const std::string saveAs = " SaveAs  " + karvelo::pub::quoteArgument(output.string()) + ",0,0,0 ";
  // The texts "ka" and "k" on either side of the nest read as one story, "kak". Cutting its first
  // character and typing "q" gives "qak", which is what the saved file must hold.
  play(session, {{saveAs.c_str(), ""}, {"Page(1)", ""}, {"Select(25,25)", ""}, {"EditStory", ""},
                 {"TextSelect 0,9", ""}, {"GetStoryText(0,0)", "\"kak\""}, {" SetTextCursor 1 ,0,1", ""},
                 {"Cut", ""}, {" TextEnter \"q\" ", ""}, {"Save", ""}, {"Close", ""}});
  auto saved = karvelo::pub::SlaDocument::load(output);
  const auto& story = saved->stories().at(0);
  EXPECT_EQ(karvelo::pub::storyText(story, 0, story.glyphs.size()), U"qak");
}

TEST(DdeLayer, ARequestTimesOutAndTheConversationGoesOn) {
  TempDir dir;
  ::setenv("KARVELO_DDE_DIR", dir.path().c_str(), 1);
  // The environment variable is set before this line because it names the folder where the server
  // and the conversation meet.
  karvelo::dde::Server server("Svc", "Topic");
  auto conv = karvelo::dde::Conversation::connect("Svc", "Topic");
  ASSERT_TRUE(conv);
  auto client = server.accept();
  ASSERT_TRUE(client);
  auto echo = [](std::string_view item) { return karvelo::dde::Reply{0, "re:" + std::string(item)}; };
  // The first request gives up after 20 ms while the server sleeps for 150, so "re:one" arrives
  // when nobody waits for it. The second request must skip that late reply and wait for its own.
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    server.serveOne(*client, echo);  // answers the first request after its time-out
    server.serveOne(*client, echo);
  });
  EXPECT_EQ(conv->request("one", 20, 100).error, karvelo::dde::kDataAckTimeout);
  karvelo::dde::Reply second = conv->request("two", 2000, 5);
  // The thread uses the server, the client and the echo by reference, so it has to end before they
  // go out of scope.
  late.join();
  EXPECT_EQ(second.error, karvelo::dde::kNoError);
  // The whole reply "re:two" has 6 bytes and the request allowed 5.
  EXPECT_EQ(second.data, "re:tw");  // cut at the reply limit
  ::unsetenv("KARVELO_DDE_DIR");
}

TEST(DdeLayer, RefusesARuntimeFolderOthersCanReachAndFindsWindowsByTitle) {
  TempDir dir;
  const fs::path open = dir.path() / "open";
  fs::create_directories(open);
  // Read and enter rights for the group are enough for the folder to be refused, even though the
  // group cannot write.
  fs::permissions(open, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                  fs::perm_options::replace);
  ::setenv("KARVELO_DDE_DIR", open.c_str(), 1);
  EXPECT_THROW(karvelo::dde::runtimeFolder(), karvelo::dde::DdeError);
  // A refused folder is an error and not merely a missing server, so connect throws here where it
  // could otherwise return nothing.
  EXPECT_THROW(karvelo::dde::Conversation::connect("PageMaker", "Test"), karvelo::dde::DdeError);

  ::setenv("KARVELO_DDE_DIR", (dir.path() / "private").c_str(), 1);
  // This folder does not exist yet: runtimeFolder makes it, with rights for the owner alone.
  EXPECT_EQ(karvelo::dde::runtimeFolder(), dir.path() / "private");
  EXPECT_EQ(fs::status(dir.path() / "private").permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_FALSE(karvelo::dde::findWindow("PANOSE Font Matching Results"));
  {
    karvelo::dde::TopWindow window("PANOSE Font Matching Results");
    auto found = karvelo::dde::findWindow("PANOSE Font Matching Results");
    ASSERT_TRUE(found);
    EXPECT_FALSE(window.receive().has_value());  // findWindow's own probe carries no message
    EXPECT_TRUE(karvelo::dde::postMessage(*found, karvelo::dde::kWmClose));
    // The posted message waits until the window asks for it, so one thread can both post and
    // receive.
    EXPECT_EQ(window.receive(), karvelo::dde::kWmClose);
  }
  // The window is gone at the end of its block, and its title must go with it.
  EXPECT_FALSE(karvelo::dde::findWindow("PANOSE Font Matching Results"));
  ::unsetenv("KARVELO_DDE_DIR");
}

}  // namespace
