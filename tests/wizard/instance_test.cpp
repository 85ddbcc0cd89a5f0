// The wizard program run twice by the same user: the second start brings the first to the front and ends
// without touching the settings; a lock left by an instance that is gone does not stop a new one.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLockFile>
#include <QProcess>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "wizard_env.h"

namespace karvelo::wizard::test {
namespace {

using namespace std::chrono_literals;

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

QCoreApplication& coreApp() {
  static int argc = 1;
  static char name[] = "wizard_instance_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  return *app;
}

class TwoStarts : public ::testing::Test {
 protected:
  InstallFolder install;
  fs::path home = install.root() / "home";
  fs::path store = home / "registry.ini";
  fs::path runtime = home / "run";
  fs::path program = install.path() / "ConvertWizard";

  void SetUp() override {
    coreApp();
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    // The program's own copy: its folder is the install folder it starts from.
    fs::remove(program);
    fs::copy_file(fs::path(KARVELO_APP_DIR) / "ConvertWizard", program);
  }

  void start(QProcess& p) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KARVELO_REGISTRY", QString::fromStdString(store.string()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
    env.insert("XDG_STATE_HOME", QString::fromStdString((home / "state").string()));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QString::fromStdString(home.string()));
    p.start(QString::fromStdString(program.string()), {});
    ASSERT_TRUE(p.waitForStarted());
  }

  // Waits until an instance (listening, when asked) has shown its splash.
  bool running(bool listening = true) {
    for (int i = 0; i < 200; ++i) {
      // The input format list is the splash's last setting before its timer opens the first page.
      const clsRegistry r(store);
      if ((!listening || fs::exists(runtime / "karvelo" / "ConvertWizard.socket")) &&
          r.ReadValue(kHkeyLocalMachine, "Software\\Karvelo", "Version") == "2.0" &&
          !r.ReadValue(kHkeyLocalMachine, "Software\\Karvelo\\Input", "RefFormatFile").empty())
        return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  static void stop(QProcess& p) {
    p.kill();
    p.waitForFinished();
  }
};

TEST_F(TwoStarts, TheSecondStartActivatesTheFirstAndTouchesNoSetting) {
  QProcess first;
  start(first);
  ASSERT_TRUE(running()) << first.readAllStandardError().toStdString();
  const std::string before = contents(store);

  QProcess second;
  const auto began = std::chrono::steady_clock::now();
  start(second);
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(contents(store), before);
  EXPECT_EQ(first.state(), QProcess::Running);
  stop(first);
}

TEST_F(TwoStarts, ALockLeftByAnInstanceThatIsGoneIsNoInstance) {
  QProcess first;
  start(first);
  ASSERT_TRUE(running());
  stop(first);  // killed: its lock file and socket stay behind
  ASSERT_TRUE(fs::exists(runtime / "karvelo" / "ConvertWizard.lock"));
  fs::remove(store);

  QProcess again;
  start(again);
  EXPECT_TRUE(running()) << "a new start runs as the first instance";
  EXPECT_EQ(again.state(), QProcess::Running);
  stop(again);
}

TEST_F(TwoStarts, AStartThatFindsNobodyAnsweringRunsAsAFullInstance) {
  // The lock is held by a live process that does not listen, as an instance running unfound, or one that is
  // ending, holds it.
  fs::create_directories(runtime / "karvelo");
  QLockFile lock(QString::fromStdString((runtime / "karvelo" / "ConvertWizard.lock").string()));
  ASSERT_TRUE(lock.tryLock(0));

  QProcess other;
  start(other);
  EXPECT_TRUE(running(false));
  EXPECT_EQ(other.state(), QProcess::Running);
  stop(other);
}

TEST_F(TwoStarts, AWizardThatRestartsLetsTheNewOneBeTheFirst) {
  // As after applied settings: the ending wizard lets go before it starts the new one, which must not give
  // way to it.
  PrevInstance ending(runtime / "karvelo");
  ASSERT_EQ(ending.claim(), PrevInstance::Outcome::First);
  ending.release();
  PrevInstance restarted(runtime / "karvelo");
  EXPECT_EQ(restarted.claim(), PrevInstance::Outcome::First);

  // While it runs, a third start is no first instance.
  PrevInstance third(runtime / "karvelo");
  EXPECT_NE(third.claim(), PrevInstance::Outcome::First);
}

}  // namespace
}  // namespace karvelo::wizard::test
