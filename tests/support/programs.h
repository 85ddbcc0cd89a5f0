// Running the independent programs that read our outputs back (sqlite3, LibreOffice, mdbtools), for tests that
// skip cleanly where a program is not installed.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace karvelo::testsupport {

// True when `name` is a program on the PATH.
inline bool haveProgram(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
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
