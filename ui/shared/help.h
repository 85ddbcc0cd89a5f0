// The help window of the programs and components: HTML pages shown in a Qt text browser.
//
// A help file is a folder of pages, Help/<script>help/ of the install folder: its default topic index.html and
// its context map map.txt, one "context=page" line per context id ("2011=general.html"; lines beginning "#" are
// remarks). The name a caller gives may carry the ".chm" ending of a compiled help file ("Help/ENhelp.chm"): it
// names the folder without it. Folder, map and page names are found without regard to case.
#pragma once

#include <QDialog>
#include <QTextBrowser>

#include <cstdint>
#include <string>

namespace karvelo::ui {

// The commands of HtmlHelp.
inline constexpr int32_t HH_DISPLAY_TOPIC = 0;  // the help file's default topic (data 0)
inline constexpr int32_t HH_HELP_CONTEXT = 15;  // the topic the context map gives a context id

class HelpWindow : public QDialog {
  Q_OBJECT
 public:
  explicit HelpWindow(QWidget* parent = nullptr);
  QTextBrowser* browser;

  // The page that a help file shows for a command and its data; "" when there is none: no such help file, a
  // context id the map does not hold, a page that is not there, or a command other than the two above.
  static std::string pageFor(const std::string& file, int32_t command, int32_t data);
  // Shows that page, without waiting, through the form runner; false (and nothing shown) when there is none.
  bool open(const std::string& file, int32_t command, int32_t data);
};

// The one help window of the process, made when first asked for.
HelpWindow& helpWindow();

// Opens a help file at a topic in the process's help window: HH_HELP_CONTEXT with a context id, or
// HH_DISPLAY_TOPIC for the default topic. True when the topic was found and shown; false when it was not, which
// the programs answer with "Help file not found".
bool HtmlHelp(const std::string& file, int32_t command, int32_t data);

}  // namespace karvelo::ui
