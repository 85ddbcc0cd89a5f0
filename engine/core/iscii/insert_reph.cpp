// InsertReph and InsertRakar: put a reph (RA halant) before, or a rakar (halant RA) behind, the last full
// character of a text. ISCII-83 and SD-ISCII type them after their cluster; ISCII writes them in logical order.

#include "iscii.h"

#include "conversion_failure.h"
#include "iscii_files.h"

namespace glyphrecoder {

using namespace iscii;

namespace {

// The full-character set; both set files report with the same text.
TableSet ReadFullCharSet(std::string_view setFile, const DataFolder& folder) {
  const TableFilePtr file = folder.Read(setFile);
  if (!file) FailOnConsole("", "Error reading fullchar.prv");
  if (auto damage = folder.Damage(*file)) FailOnConsole("", *damage);
  return file->Parsed(kTableSet<256>);
}

}  // namespace

int InsertReph(std::string& text, std::string_view setFile, const DataFolder& folder) {
  const TableSet fullSet = ReadFullCharSet(setFile, folder);
  // From the last byte down to the second: the first byte is never examined.
  for (std::size_t p = text.size(); p-- > 1;) {
    if (!fullSet.contains(static_cast<unsigned char>(text[p]))) continue;
    std::size_t at = p;
    // A halant before the character means a cluster: the reph goes before the character ahead of the halant.
    // A halant that is the first byte leaves nothing ahead of it, so the reph goes to the start.
    if (static_cast<unsigned char>(text[p - 1]) == kHalant) at = p >= 2 ? p - 2 : 0;
    text.insert(at, "\xCF\xE8");
    return 1;
  }
  return 0;
}

int InsertRakar(std::string& text, const DataFolder& folder) {
  const TableSet fullSet = ReadFullCharSet("fullchar83.prv", folder);
  for (std::size_t p = text.size(); p-- > 0;) {
    if (!fullSet.contains(static_cast<unsigned char>(text[p]))) continue;
    text.insert(p + 1, "\xE8\xCF");
    return 1;
  }
  return 0;
}

}  // namespace glyphrecoder
