/*
 * Checks how failures reach a host: through the installed hook, through the last failure kept for
 * each thread, and through LogErrorReporter, which also appends to a log under XDG_STATE_HOME.
 * Hook tests pass the address of a local Seen to record, trigger reports, then take the hook off
 * before checking what was collected. The log tests run in a fixture that points XDG_STATE_HOME at
 * its own folder and puts the old value back afterwards.
 */
#include "failure.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Seen {
  std::vector<std::string> lines;
};

// Flattens one call into "kind|title|text", so an empty title shows as two bars in a row. The user
// pointer must be the Seen given when the hook was set.
void record(int kind, const char* title, const char* text, void* user) {
  static_cast<Seen*>(user)->lines.push_back(std::to_string(kind) + "|" + title + "|" + text);
}

TEST(FailureHook, HostHookReceivesBoxesAndConsoleReports) {
  Seen seen;
  KarveloSetFailureHook(record, &seen);
  KarveloReportFailure("Overflow", "Buffer overflow");
  KarveloReportConsole("cannot open file");
  // The hook holds the address of a local, so it comes off before the ASSERT below, which returns
  // from the test when it fails.
  KarveloSetFailureHook(nullptr, nullptr);
  ASSERT_EQ(seen.lines.size(), 2u);
  EXPECT_EQ(seen.lines[0], "0|Overflow|Buffer overflow");
  EXPECT_EQ(seen.lines[1], "1||cannot open file");
}

TEST(FailureHook, LastFailureIsPerThreadAndCutToTheBuffer) {
  KarveloClearLastFailure();
  // title has room for exactly "A title" and its terminator; text holds three characters, so "long
  // text" comes back as "lon".
  char title[8], text[4];
  EXPECT_EQ(KarveloLastFailure(title, sizeof title, text, sizeof text), 0);
  EXPECT_STREQ(title, "");
  karvelo::reportFailure("A title", "long text");
  ASSERT_EQ(KarveloLastFailure(title, sizeof title, text, sizeof text), 1);
  EXPECT_STREQ(title, "A title");
  EXPECT_STREQ(text, "lon");
  bool otherThreadSawNone = false;
  std::thread([&] { otherThreadSawNone = !karvelo::lastFailure().has_value(); }).join();
  EXPECT_TRUE(otherThreadSawNone);
  karvelo::clearLastFailure();
  EXPECT_FALSE(karvelo::lastFailure().has_value());
}

}  // namespace

namespace karvelo {
namespace {

// The default reporter, in a state folder of the test's own.
class LogReporter : public ::testing::Test {
 protected:
  void SetUp() override {
    state = std::filesystem::temp_directory_path() / ("karvelo-errorlog-" + std::to_string(::getpid()));
    // Copied into a string before setenv, which may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("XDG_STATE_HOME")) saved = old;
    setenv("XDG_STATE_HOME", state.c_str(), 1);
  }
  void TearDown() override {
    if (saved) setenv("XDG_STATE_HOME", saved->c_str(), 1);
    else unsetenv("XDG_STATE_HOME");
    std::filesystem::remove_all(state);
  }
  std::vector<std::string> logLines() const {
    std::ifstream in(state / "karvelo" / "errors.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::filesystem::path state;
  std::optional<std::string> saved;
};

TEST_F(LogReporter, AppendsTimeTagAndNumberAndReportsThroughTheHook) {
  Seen seen;
  KarveloSetFailureHook(record, &seen);
  LogErrorReporter reporter("PathHand");
  reporter.ReportError("fmsel_fncolst", 53);
  LogErrorReporter("DocumentTranscoder").ReportError("convfor_lumbo", 3021);
  KarveloSetFailureHook(nullptr, nullptr);
  ASSERT_EQ(seen.lines.size(), 2u);
  EXPECT_EQ(seen.lines[0], "1||PathHand: error 53 in fmsel_fncolst");
  EXPECT_EQ(seen.lines[1], "1||DocumentTranscoder: error 3021 in convfor_lumbo");
  const std::vector<std::string> lines = logLines();
  ASSERT_EQ(lines.size(), 2u);
  // regex_match must cover the whole line, so group 1 is everything after the timestamp and its
  // comma.
  const std::regex stamped(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d, (.*))");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[0], m, stamped)) << lines[0];
  EXPECT_EQ(m[1], "fmsel_fncolst, 53");
  ASSERT_TRUE(std::regex_match(lines[1], m, stamped)) << lines[1];
  EXPECT_EQ(m[1], "convfor_lumbo, 3021");
}

TEST_F(LogReporter, ALogThatCannotBeWrittenStillReachesTheHook) {
  // The state folder's place is taken by a file: no log can be made there.
  std::filesystem::create_directories(state);
  std::ofstream(state / "karvelo") << "not a folder";
  Seen seen;
  KarveloSetFailureHook(record, &seen);
  LogErrorReporter("PathHand").ReportError("fmsel_fncolst", 53);
  KarveloSetFailureHook(nullptr, nullptr);
  ASSERT_EQ(seen.lines.size(), 1u);
  EXPECT_EQ(seen.lines[0], "1||PathHand: error 53 in fmsel_fncolst");
}

}  // namespace
}  // namespace karvelo
