// ISCII-83 to ISCII: a table for the letters ("iscii83.prv", bytes 158-255) and rules for what ISCII-83 types
// otherwise: the reph (245) and rakar (241) after their cluster, the candra sign as 233, and four dropped codes.

#include "iscii.h"

#include "conversion_failure.h"
#include "iscii_files.h"

namespace glyphrecoder {

using namespace iscii;

int Iscii83ToIscii(std::string_view input, std::string& output, const DataFolder& folder) {
  const TableFilePtr file = folder.Read("iscii83.prv");
  if (!file) FailOnConsole("", "Error reading iscii83.prv");
  if (auto damage = folder.Damage(*file)) FailOnConsole("", *damage);
  // Line k (from 1) is the ISCII spelling of ISCII-83 byte 157 + k.
  const auto& rows = file->Parsed(iscii::kLineRows<98>);
  std::string work;
  for (unsigned char b : input) {
    if (b == 2 || b == 5 || b == 141 || b == 143) continue;
    if (b < 158) {
      Put(work, b);
    } else if (b == 245) {  // reph marker, typed after its cluster
      InsertReph(work, "fullchar83.prv", folder);
    } else if (b == 241) {  // rakar marker
      InsertRakar(work, folder);
    } else if (b == 233) {
      Put(work, 227);
    } else {
      work += rows[b - 158];
    }
  }
  output = work;
  return static_cast<int>(output.size());
}

}  // namespace glyphrecoder
