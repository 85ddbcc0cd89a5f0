// Linked into every test program: the engine's table cache looks at its folder at every call (not once a
// millisecond), so a table that a test changes is seen by its very next call. Programs the tests start inherit it.
#include <cstdlib>

namespace {

const bool kExactChecks = [] { return ::setenv("GLYPHRECODER_CACHE_CHECK_US", "0", 0) == 0; }();

}  // namespace
