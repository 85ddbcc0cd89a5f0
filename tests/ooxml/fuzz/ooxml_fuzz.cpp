// libFuzzer target: any bytes as an Office Open XML package. Opening, listing, reading every part (as XML where it
// is XML), following the relationships and writing the package back must end in a result or an OoxmlError, never
// a crash, a leak or a read past the input, and in bounded memory however far a part claims to inflate.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ooxml.h"

using karvelo::ooxml::OoxmlError;
using karvelo::ooxml::Package;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    Package package = Package::fromBytes(std::string(reinterpret_cast<const char*>(data), size), "fuzz.docx");
    for (const std::string& part : package.partNames()) {
      try {
        if (part.ends_with(".xml") || part.ends_with(".rels")) {
          (void)package.readXml(part);
          (void)package.relationships(part);
          (void)package.contentType(part);
        } else {
          (void)package.read(part);
        }
      } catch (const OoxmlError&) {
      }
    }
    (void)package.packageTarget("/officeDocument");
    // One part replaced, one left out: the archive is written anew around them.
    const std::vector<std::string> parts = package.partNames();
    if (!parts.empty()) package.replace(parts.front(), "<x/>");
    if (parts.size() > 1) package.remove(parts.back());
    (void)package.bytes();
  } catch (const OoxmlError&) {
  }
  return 0;
}
