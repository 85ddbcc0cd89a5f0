// The folder program's program-wide strings made through an offscreen host: empty at start, with the host that
// shows the dialogs whose results they hold.
#include <gtest/gtest.h>

#include "batch.h"
#include "runner.h"
#include "ui_env.h"

namespace karvelo::batch {
namespace {

TEST(BatchGlobals, StartEmptyWithTheProgramsHost) {
  ui::test::RegistryScope registry;
  ui::ScriptedRunner runner;
  int argc = 1;
  char name[11] = "batch_test";
  char* argv[2] = {name, nullptr};
  ui::Host host(argc, argv, {.errors = std::make_shared<LogErrorReporter>("BatchConverter"), .runner = &runner,
                             .offscreen = true, .installFolder = registry.folder()});
  Globals g(host);
  EXPECT_EQ(g.SelectedFolder, "");
  EXPECT_EQ(g.SelectedFontCode, "");
  EXPECT_EQ(&g.host, &host);
  EXPECT_EQ(&ui::formRunner(), &runner);
}

}  // namespace
}  // namespace karvelo::batch
