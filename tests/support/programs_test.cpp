// The guard of the tests that need an outside reader: a program that is there lets the test go on; a missing one
// skips it, or fails it where KARVELO_REQUIRE_READERS=1 — never a silent pass, and never a failure on a machine
// that merely lacks the program when nothing asked for it.
#include "programs.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

void requireShell() { KARVELO_REQUIRE_PROGRAM("sh"); }
void requireMissing() { KARVELO_REQUIRE_PROGRAM("karvelo-no-such-reader"); }

enum class Outcome { Goes, Skipped, Fails };

// What the guard left in the running test, with the reports it made caught here rather than in this test.
Outcome outcomeOf(void (*guard)(), std::string* message) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter catcher(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    guard();
  }
  if (results.size() == 0) return Outcome::Goes;
  EXPECT_EQ(results.size(), 1);
  const ::testing::TestPartResult& r = results.GetTestPartResult(0);
  *message = r.message();
  if (r.skipped()) return Outcome::Skipped;
  EXPECT_TRUE(r.fatally_failed()) << r.message();
  return Outcome::Fails;
}

TEST(RequireProgram, SkipsOrFailsAsTheEnvironmentAsks) {
  std::optional<std::string> saved;
  if (const char* v = std::getenv("KARVELO_REQUIRE_READERS")) saved = v;
  struct Case {
    const char* require;  // nullptr: not set
    void (*guard)();
    Outcome outcome;
  } const cases[] = {
      {nullptr, requireShell, Outcome::Goes},      {"1", requireShell, Outcome::Goes},
      {nullptr, requireMissing, Outcome::Skipped}, {"0", requireMissing, Outcome::Skipped},
      {"", requireMissing, Outcome::Skipped},      {"1", requireMissing, Outcome::Fails},
  };
  for (const Case& c : cases) {
    if (c.require) setenv("KARVELO_REQUIRE_READERS", c.require, 1);
    else unsetenv("KARVELO_REQUIRE_READERS");
    std::string message;
    const Outcome outcome = outcomeOf(c.guard, &message);
    const std::string where = std::string(c.require ? c.require : "(unset)") + " " + message;
    EXPECT_EQ(outcome, c.outcome) << where;
    // A skip or a failure names the program it missed.
    if (outcome != Outcome::Goes) {
      EXPECT_NE(message.find("karvelo-no-such-reader"), std::string::npos) << where;
    }
    if (outcome == Outcome::Fails) {
      EXPECT_NE(message.find("KARVELO_REQUIRE_READERS=1"), std::string::npos) << where;
    }
  }
  if (saved) setenv("KARVELO_REQUIRE_READERS", saved->c_str(), 1);
  else unsetenv("KARVELO_REQUIRE_READERS");
}

}  // namespace
