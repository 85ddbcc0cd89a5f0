// The splash when the picture library that plays its animation cannot be loaded: this test program looks for
// Qt's plugins (the GIF reader among them) in an empty folder, keeping only the offscreen platform.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLibraryInfo>

#include "wizard_env.h"

namespace karvelo::wizard::test {
namespace {

// Before any Qt object: no plugin folder but an empty one, and the platform plugins from where Qt keeps them.
const bool kNoPlugins = [] {
  const std::string platforms = QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/platforms";
  setenv("QT_QPA_PLATFORM_PLUGIN_PATH", platforms.c_str(), 1);
  char tmpl[] = "/tmp/karvelo-noplugins-XXXXXX";
  QCoreApplication::setLibraryPaths({QString::fromLocal8Bit(mkdtemp(tmpl))});
  return true;
}();

class MissingLibrary : public WizardTest {};

TEST_F(MissingLibrary, TheSplashSaysARequiredLibraryIsMissingAndTheProgramEnds) {
  ASSERT_TRUE(kNoPlugins);
  ASSERT_FALSE(QMovie::supportedFormats().contains("gif"));
  registry.set("Software\\Karvelo", "Karvelo", "Complited");
  const fs::path start = install.root();
  Wizard w = Main(host, {install.path(), start}, actions());
  fs::current_path("/");
  EXPECT_TRUE(w.frame->ended);
  EXPECT_EQ(recorded.ends, 1);
  EXPECT_FALSE(w.splash->isVisible());
  ASSERT_FALSE(runner.messages.empty());
  const auto& last = runner.messages.back();
  EXPECT_EQ(last.title, "Karvelo");
  EXPECT_EQ(last.text, "Required Dll not found");
  EXPECT_EQ(last.icon, ui::BoxIcon::Critical);
  // The button pictures are GIFs too: the wizard's picture routine asked for a restart first.
  EXPECT_EQ(runner.messages.front().text, "Please Restart Karvelo");
}

}  // namespace
}  // namespace karvelo::wizard::test
