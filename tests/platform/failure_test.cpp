#include "failure.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

struct Seen {
  std::vector<std::string> lines;
};

void record(int kind, const char* title, const char* text, void* user) {
  static_cast<Seen*>(user)->lines.push_back(std::to_string(kind) + "|" + title + "|" + text);
}

TEST(FailureHook, HostHookReceivesBoxesAndConsoleReports) {
  Seen seen;
  KarveloSetFailureHook(record, &seen);
  KarveloReportFailure("Overflow", "Buffer overflow");
  KarveloReportConsole("cannot open file");
  KarveloSetFailureHook(nullptr, nullptr);
  ASSERT_EQ(seen.lines.size(), 2u);
  EXPECT_EQ(seen.lines[0], "0|Overflow|Buffer overflow");
  EXPECT_EQ(seen.lines[1], "1||cannot open file");
}

TEST(FailureHook, LastFailureIsPerThreadAndCutToTheBuffer) {
  KarveloClearLastFailure();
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
