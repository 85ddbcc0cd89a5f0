#include "help.h"

#include <QUrl>

#include <filesystem>
#include <fstream>

#include "files.h"
#include "runner.h"

namespace karvelo::ui {
namespace fs = std::filesystem;

namespace {

// The folder of a help file, "" when there is none.
fs::path helpFolder(const std::string& file) {
  if (file.empty()) return {};
  std::error_code ec;
  fs::path folder = resolveNoCase(file);
  if (!fs::is_directory(folder, ec) && sameNoCase(fs::path(file).extension().string(), ".chm"))
    folder = resolveNoCase(fs::path(file).replace_extension());
  return fs::is_directory(folder, ec) ? folder : fs::path();
}

// The page the folder's context map names for a context id, "" when it names none.
fs::path mappedPage(const fs::path& folder, int32_t context) {
  std::ifstream map(findNoCase(folder, "map.txt"));
  const std::string key = std::to_string(context) + "=";
  std::string line;
  while (std::getline(map, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(key, 0) == 0 && line.size() > key.size()) return findNoCase(folder, line.substr(key.size()));
  }
  return {};
}

}  // namespace

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("HelpWindow");
  setWindowTitle("Karvelo Help");
  resize(640, 480);
  browser = new QTextBrowser(this);
  browser->setObjectName("browser");
  browser->setGeometry(0, 0, 640, 480);
  browser->setOpenExternalLinks(false);
}

std::string HelpWindow::pageFor(const std::string& file, int32_t command, int32_t data) {
  const fs::path folder = helpFolder(file);
  if (folder.empty()) return {};
  fs::path page;
  if (command == HH_DISPLAY_TOPIC) page = findNoCase(folder, "index.html");
  else if (command == HH_HELP_CONTEXT) page = mappedPage(folder, data);
  std::error_code ec;
  return !page.empty() && fs::is_regular_file(page, ec) ? page.string() : std::string();
}

bool HelpWindow::open(const std::string& file, int32_t command, int32_t data) {
  const std::string page = pageFor(file, command, data);
  if (page.empty()) return false;
  browser->setSource(QUrl::fromLocalFile(QString::fromStdString(page)));
  resize(640, 480);
  formRunner().showModeless(*this);
  return true;
}

HelpWindow& helpWindow() {
  // Made once and kept for the life of the process, as the help viewer of a desktop stays open between calls.
  static HelpWindow* window = new HelpWindow;
  return *window;
}

bool HtmlHelp(const std::string& file, int32_t command, int32_t data) { return helpWindow().open(file, command, data); }

}  // namespace karvelo::ui
