// glyphrecode --check-data: the table files of an install folder against the manifest the build wrote there.
//
// The build writes manifest.txt into ConvDll after every table file (tools/tablec/manifest.py): a heading line
// that names its generator, one line per file (name, size in bytes, SHA-256 in lower-case hex, separated by
// tabs) and a closing line "# N files" that counts them, so a manifest cut short is seen as one. A damaged
// install could corrupt documents without a word: a table with a changed byte still reads as a table. This
// check finds the damage before a conversion does.
#pragma once

#include <ostream>
#include <string>

namespace glyphrecode {

// The manifest's file name in the table folder (found without regard to case, as the engine finds its tables).
inline constexpr const char* kManifestName = "manifest.txt";

// Checks every file the manifest of `folder` lists: one line on `report` for each file that is missing, cannot
// be read, or differs from the manifest in size or checksum, then a summary. Returns 0 when every file matches,
// 1 when one or more do not, 2 when the manifest itself is missing, unreadable or malformed (said on `errors`).
int CheckData(const std::string& folder, std::ostream& report, std::ostream& errors);

}  // namespace glyphrecode
