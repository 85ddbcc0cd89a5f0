// One process that loads the format converter, the file viewer and the chooser, each opening the same database
// file: the table layer and the database layer are one copy in the process, so the file has one connection.
#include <QLabel>
#include <QTableWidget>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "db.h"
#include "documenttranscoder.h"
#include "fileviewer.h"
#include "pathhand.h"
#include "runner.h"
#include "settings.h"
#include "tables.h"
#include "ui_env.h"

namespace karvelo {
namespace {

namespace fs = std::filesystem;

// The descriptors this process holds open on `file`. Each SQLite connection opens the file once, and one that
// closes while another connection of the process holds a lock on the file keeps its descriptor until that lock
// goes (a close would drop the process's locks), so a second connection shows here even after it was closed.
int descriptorsOn(const fs::path& file) {
  const fs::path target = fs::canonical(file);
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (fs::read_symlink(entry.path(), ec) == target && !ec) ++count;
  }
  return count;
}

// The connections of the database layer to `file`.
long connectionsTo(const fs::path& file) {
  const std::vector<fs::path> open = db::openConnections();
  return std::count_if(open.begin(), open.end(), [&](const fs::path& p) { return fs::equivalent(p, file); });
}

TEST(OneProcess, TheConverterTheViewerAndTheChooserShareOneConnection) {
  ui::test::RegistryScope registry;
  ui::ScriptedRunner runner;
  ui::RunnerScope runnerScope(runner);

  // The captions of the forms, in a folder of the test's own that the chooser takes for the install folder;
  // one caption is marked, so the chooser's form shows that it read this copy.
  const fs::path folder = registry.folder() / "app";
  fs::create_directories(folder);
  const fs::path file = folder / "captions.dll";
  fs::copy_file(fs::path(KARVELO_APP_DIR) / "captions.dll", file);
  db::Database::open(file).execute("UPDATE frmSettings SET CAPEN = ? WHERE CAPID = ?",
                                   {"Menu Language of the copy", "Label1"});
  ASSERT_EQ(connectionsTo(file), 0);

  // The test's own recordset stands on a record, which keeps a read lock on the file.
  auto held = std::make_unique<tables::Database>(tables::Workspace::OpenDatabase(file.string(), false, true, ""));
  auto standing = std::make_unique<tables::Recordset>(held->OpenRecordset("frmSettings"));
  ASSERT_FALSE(standing->Eof());
  ASSERT_EQ(descriptorsOn(file), 1);
  ASSERT_EQ(connectionsTo(file), 1);

  // The format converter takes the file for an Access database.
  CFormatConv conv;
  EXPECT_TRUE(conv.IsValidFormat(file.string(), "Access 2000;"));
  EXPECT_EQ(descriptorsOn(file), 1) << "after the format converter";
  EXPECT_EQ(connectionsTo(file), 1) << "after the format converter";

  // The file viewer shows one of its tables.
  int rows = 0;
  runner.on("ViewData", [&](QDialog& d) {
    rows = static_cast<fileviewer::ViewData&>(d).MSFlexGrid1->rowCount();
    d.hide();
  });
  fileviewer::Viewer().ViewFile(file.string(), file.string(), "", "", "frmSettings");
  EXPECT_GT(rows, 0);
  EXPECT_EQ(descriptorsOn(file), 1) << "after the file viewer";
  EXPECT_EQ(connectionsTo(file), 1) << "after the file viewer";

  // The chooser's settings form captions itself from the install folder's captions.
  pathhand::moduleState().appPath = folder;
  pathhand::frmSettings settings;
  settings.refreshCaptions();
  EXPECT_EQ(settings.Label1->text().toStdString(), "Menu Language of the copy");
  EXPECT_EQ(descriptorsOn(file), 1) << "after the chooser";
  EXPECT_EQ(connectionsTo(file), 1) << "after the chooser";

  // Once every component and the test have let go, the connection closes.
  standing.reset();
  held.reset();
  EXPECT_EQ(connectionsTo(file), 0);
}

}  // namespace
}  // namespace karvelo
