// Leak checking of the toolkit's tests: fontconfig keeps its configuration for the life of the process (Qt's
// font database loads it once), which is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
