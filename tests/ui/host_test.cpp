// The host set-up of a program: the native libraries' failure reports as plain message boxes through the
// runner (from any thread, shown on the user-interface thread), the runner and the hook put back when the host
// ends, the install's fonts, and what a host refuses.
#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "failure.h"
#include "host.h"
#include "runner.h"
#include "ui_env.h"

namespace karvelo::ui {
namespace {

// Records every error a host's program reports.
struct RecordingErrors : ErrorReporter {
  std::vector<std::pair<std::string, int32_t>> reported;
  void ReportError(const std::string& tag, int32_t number) override { reported.emplace_back(tag, number); }
};

namespace fs = std::filesystem;

// Records each plain message with the thread that showed it.
class ThreadRecordingRunner : public ScriptedRunner {
 public:
  // The thread is noted before the call is passed on to ScriptedRunner, so threads and messages
  // grow together and entry i of one belongs to entry i of the other.
  void plainMessage(const QString& title, const QString& text, BoxIcon icon) override {
    threads.push_back(QThread::currentThread());
    ScriptedRunner::plainMessage(title, text, icon);
  }
  std::vector<QThread*> threads;
};

// Holds what a Host needs but does not build one, because the moment of construction and
// destruction is what the tests examine. The runner is handed over as a plain pointer, so it has
// to outlive the Host; as a fixture member it does, since each Host is a local of a test body.
class HostSetUp : public ::testing::Test {
 protected:
  test::RegistryScope registry;
  ThreadRecordingRunner runner;
  std::shared_ptr<RecordingErrors> errors = std::make_shared<RecordingErrors>();
  int argc = 1;
  // Nine letters and the closing zero fill the ten bytes exactly; a longer name needs a larger
  // array.
  char name[10] = "host_test";
  char* argv[2] = {name, nullptr};

  // Without an argument the install folder is the registry scope's own folder, which has no fonts
  // in it, so only the font test passes another one.
  HostOptions options(const fs::path& install = {}) {
    return {.errors = errors,
            .runner = &runner,
            .offscreen = true,
            .installFolder = install.empty() ? registry.folder() : install};
  }
};

TEST_F(HostSetUp, FailureReportsBecomePlainBoxesUntilTheHostEnds) {
  {
    // The inner block ends the host before the last checks, which need its destructor to have run.
    Host host(argc, argv, options());
    EXPECT_EQ(&formRunner(), &runner);
    KarveloReportFailure("Error@0", "File not found!");
    // A console report raises no box, so the count below stays at one, from the report before it.
    KarveloReportConsole("PathHand: error 5 in settings");
    ASSERT_EQ(runner.messages.size(), 1u);
    EXPECT_EQ(runner.messages[0].title, "Error@0");
    EXPECT_EQ(runner.messages[0].text, "File not found!");
    EXPECT_EQ(runner.messages[0].icon, BoxIcon::None);
    host.ReportError("fmsel_hp.cl", 53);
    EXPECT_EQ(errors->reported, (std::vector<std::pair<std::string, int32_t>>{{"fmsel_hp.cl", 53}}));
  }
  // With the host gone its runner is no longer installed, and the same report as before leaves the
  // message count at one.
  EXPECT_NE(&formRunner(), &runner);
  KarveloReportFailure("Error@0", "File not found!");
  EXPECT_EQ(runner.messages.size(), 1u);
}

TEST_F(HostSetUp, AReportFromAnotherThreadWaitsForItsBoxOnTheInterfaceThread) {
  Host host(argc, argv, options());
  std::atomic<bool> returned = false;
  std::thread worker([&] {
    KarveloReportFailure("Error@Sl3_K_S", "Array out of bound!");
    returned = true;
  });
  while (!returned) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  worker.join();
  ASSERT_EQ(runner.messages.size(), 1u);
  EXPECT_EQ(runner.messages[0].text, "Array out of bound!");
  EXPECT_EQ(runner.threads, std::vector<QThread*>{host.application().thread()});
}

TEST_F(HostSetUp, TheInstallsFontsAreAddedAndAnythingElseIsPassedOver) {
  const fs::path install = registry.folder() / "install";
  fs::create_directories(install / "Fonts");
  // The capital extension checks that font files are found without regard to case. The broken
  // a.ttf must not keep this one from being added, and readme.txt is no font by its name.
  fs::copy_file("/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf", install / "Fonts" / "b.TTF");
  std::ofstream(install / "Fonts" / "a.ttf") << "not a font";
  std::ofstream(install / "Fonts" / "readme.txt") << "fonts of the installation";
  Host host(argc, argv, options(install));
  // The list holds the family name that the font itself gives, not the file name b.TTF.
  EXPECT_EQ(host.addedFonts(), QStringList{"Lohit Devanagari"});
  const auto report = lastFailure();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->kind, KARVELO_FAILURE_CONSOLE);
  EXPECT_NE(report->text.find("a.ttf"), std::string::npos) << report->text;
}

TEST_F(HostSetUp, AnInstallWithoutFontsAddsNone) {
  Host host(argc, argv, options());
  EXPECT_TRUE(host.addedFonts().isEmpty());
}

TEST_F(HostSetUp, OneHostAtATimeAndAlwaysWithItsErrorReporter) {
  HostOptions none = options();
  none.errors = nullptr;
  // The refused construction must leave nothing behind, or the valid host two lines down would be
  // rejected as a second one.
  EXPECT_THROW(Host(argc, argv, std::move(none)), std::invalid_argument);
  Host host(argc, argv, options());
  EXPECT_THROW(Host(argc, argv, options()), std::logic_error);
  // The failed second host has not disturbed the runner that the first one installed.
  EXPECT_EQ(&formRunner(), &runner);
}

}  // namespace
}  // namespace karvelo::ui
