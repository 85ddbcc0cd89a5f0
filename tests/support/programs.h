// Running the independent programs that read our outputs back (sqlite3, LibreOffice, Scribus, uconv, mdbtools).
// A test that needs one states it with KARVELO_REQUIRE_PROGRAM: where the program is missing the test is skipped
// and says why, unless KARVELO_REQUIRE_READERS=1 (as CI sets it), where the missing program fails the test, so
// that a machine without the readers can never pass for one that proved the outside reading.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace karvelo::testsupport {

// True when `name` is a program on the PATH.
inline bool haveProgram(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// True when the environment asks for every outside reader (KARVELO_REQUIRE_READERS=1).
inline bool readersRequired() {
  const char* value = std::getenv("KARVELO_REQUIRE_READERS");
  return value != nullptr && std::string_view(value) == "1";
}

// What a shell command writes on its standard output (empty when it cannot be started).
inline std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

}  // namespace karvelo::testsupport

// Skips the running test when `available` is false, saying that `what` is missing, or fails it where
// KARVELO_REQUIRE_READERS=1. Like GTEST_SKIP it returns from the function it stands in (a test body or SetUp).
#define KARVELO_REQUIRE_READER(available, what)                                                              \
  do {                                                                                                       \
    if (!(available)) {                                                                                      \
      if (::karvelo::testsupport::readersRequired())                                                         \
        GTEST_FAIL() << (what) << " is missing, and KARVELO_REQUIRE_READERS=1 asks for every outside reader"; \
      else                                                                                                   \
        GTEST_SKIP() << (what) << " is missing";                                                             \
    }                                                                                                        \
  } while (false)

// The program `name` (a string literal) on the PATH, as KARVELO_REQUIRE_READER.
#define KARVELO_REQUIRE_PROGRAM(name) \
  KARVELO_REQUIRE_READER(::karvelo::testsupport::haveProgram(name), "the program " name)
