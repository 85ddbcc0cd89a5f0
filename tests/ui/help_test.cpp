// The help window: which page a help file gives for each command and context id (names found without regard to
// case, a ".chm" name, map lines with Windows line ends, pages the map names but nobody wrote), and whether
// HtmlHelp shows the page or reports that there is none.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "help.h"
#include "runner.h"
#include "ui_env.h"

namespace karvelo::ui {
namespace {

namespace fs = std::filesystem;

class Help : public ::testing::Test {
 protected:
  test::RegistryScope registry;
  fs::path helpFolder = registry.folder() / "Help";
  fs::path en = helpFolder / "ENhelp";
  ScriptedRunner runner;
  RunnerScope scope{runner};

  void SetUp() override {
    fs::create_directories(en);
    for (const char* page : {"index.html", "general.html", "input.html"})
      std::ofstream(en / page) << "<html><body>" << page << "</body></html>";
    std::ofstream(en / "MAP.TXT") << "# Context id = the page that answers it.\r\n"
                                     "2011=general.html\r\n"
                                     "2012=Input.HTML\n"
                                     "2013=output.html\n"
                                     "2014=\n";
  }
};

TEST_F(Help, EachCommandAndContextGivesItsPageOrNone) {
  struct Case {
    std::string file;
    int32_t command, data;
    std::string page;  // "" when there is none
  };
  const std::string folder = en.string();
  const Case cases[] = {
      {folder, HH_DISPLAY_TOPIC, 0, "index.html"},
      {folder, HH_HELP_CONTEXT, 2011, "general.html"},        // a map line ending in CR LF
      {folder, HH_HELP_CONTEXT, 2012, "input.html"},          // the page named in another case
      {folder, HH_HELP_CONTEXT, 2013, ""},                    // mapped to a page nobody wrote
      {folder, HH_HELP_CONTEXT, 2014, ""},                    // mapped to nothing
      {folder, HH_HELP_CONTEXT, 201, ""},                     // only the start of a mapped id
      {folder, HH_HELP_CONTEXT, 2099, ""},                    // not in the map
      {folder, 7, 2011, ""},                                  // a command the window does not answer
      {folder + ".chm", HH_HELP_CONTEXT, 2011, "general.html"},  // the compiled help file's name
      {(helpFolder / "enHELP.CHM").string(), HH_DISPLAY_TOPIC, 0, "index.html"},
      {(helpFolder / "HNhelp.chm").string(), HH_DISPLAY_TOPIC, 0, ""},  // no such help file
      {(helpFolder / "help.chm").string(), HH_DISPLAY_TOPIC, 0, ""},
      {"", HH_DISPLAY_TOPIC, 0, ""},
  };
  for (const Case& c : cases) {
    const std::string page = HelpWindow::pageFor(c.file, c.command, c.data);
    EXPECT_EQ(page, c.page.empty() ? std::string() : (en / c.page).string()) << c.file << " " << c.data;
  }
}

TEST_F(Help, HtmlHelpShowsTheTopicOrSaysItFoundNone) {
  EXPECT_TRUE(HtmlHelp((helpFolder / "ENhelp.chm").string(), HH_HELP_CONTEXT, 2012));
  ASSERT_EQ(runner.shown, std::vector<QString>{"HelpWindow"});
  EXPECT_EQ(helpWindow().browser->source().toLocalFile().toStdString(), (en / "input.html").string());
  EXPECT_TRUE(helpWindow().browser->toPlainText().contains("input.html"));

  EXPECT_FALSE(HtmlHelp((helpFolder / "ENhelp.chm").string(), HH_HELP_CONTEXT, 2013));
  EXPECT_FALSE(HtmlHelp((helpFolder / "DVhelp.chm").string(), HH_DISPLAY_TOPIC, 0));
  EXPECT_EQ(runner.shown.size(), 1u);
  EXPECT_EQ(helpWindow().browser->source().toLocalFile().toStdString(), (en / "input.html").string());
}

}  // namespace
}  // namespace karvelo::ui
