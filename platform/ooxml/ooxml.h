// Office Open XML packages: the .docx and .xlsx files that the office converters and the table layer read and
// write without an office suite.
//
// A package is a zip archive of parts ("word/document.xml", "xl/worksheets/sheet1.xml", ...) tied together by
// relationship parts ("_rels/.rels", "word/_rels/document.xml.rels") and typed by "[Content_Types].xml".
// A Package holds the archive's bytes in memory. Parts are read on demand; replaced, added and removed parts are
// kept aside until save(), which writes a new archive holding every part that was not replaced or removed exactly
// as it was (same name, same order, same content), the replaced parts with their new content and the added ones
// after them, to a temporary name beside the output that is then renamed over it. A part too large to hold (a
// worksheet written record by record) can be given as a file that is read only when the archive is written.
// save() never writes the file the package was opened from; saveInPlace() does, for a file the caller is making
// (an output workbook that gains a worksheet), never for an input.
//
// Every failure (not a zip file, a truncated or damaged archive, a missing part, XML that does not parse, an
// output that cannot be written) throws OoxmlError with a message naming the file and the part.
//
// A package is outside input, so what it may cost is bounded by its own size: no part may inflate to more than
// kInflateRatio times the archive's size (at least kInflateFloor bytes), nor the parts read together to more than
// that, and XML nested deeper than kDeepestXml elements is refused (the walks over it and pugixml's freeing of a
// node recurse). A part past a bound is refused as soon as the archive or the inflation shows it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace karvelo::ooxml {

class OoxmlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An output that could not be written because the disk (or the user's quota, or the file size limit) is full.
class DiskFullError : public OoxmlError {
 public:
  using OoxmlError::OoxmlError;
};

// The bounds on what a package may cost (see above).
inline constexpr uint64_t kInflateRatio = 200;
inline constexpr uint64_t kInflateFloor = uint64_t(16) << 20;
inline constexpr int kDeepestXml = 1000;

// One relationship of a part, with its target resolved to a part name (no leading "/") unless it is external.
struct Relationship {
  std::string id;
  std::string type;    // the full type URI
  std::string target;  // a part name, or the target as written for an external one
  bool external = false;
};

class Package {
 public:
  // Reads and checks the archive. Throws OoxmlError when the file cannot be read or is not a sound zip archive.
  static Package open(const std::filesystem::path& file);
  // A package made from the bytes of an archive (the file name only names it in messages).
  static Package fromBytes(std::string bytes, std::string name = "package");
  // A new package without parts, to be filled with replace() and written with save().
  static Package create(std::string name = "package");

  Package(Package&&) noexcept;
  Package& operator=(Package&&) noexcept;
  ~Package();

  const std::string& name() const { return name_; }

  // Part names in archive order (new parts last), without a leading "/".
  std::vector<std::string> partNames() const;
  bool has(std::string_view part) const;

  // The part's bytes (its replacement, once replaced). Throws when the part is missing or cannot be inflated.
  std::string read(std::string_view part) const;
  // The part parsed as XML, whitespace-only text, comments and the declaration kept so that a document written
  // back differs only where it was changed. Throws on a missing part or malformed XML.
  pugi::xml_document readXml(std::string_view part) const;

  // Replaces a part (or adds it when the package has none of that name).
  void replace(std::string_view part, std::string content);
  // Replaces a part by a document, serialised without reformatting.
  void replaceXml(std::string_view part, const pugi::xml_document& doc);
  // Replaces (or adds) a part by the content of a file, read when the archive is written: the file must stay
  // until then.
  void replaceFromFile(std::string_view part, const std::filesystem::path& file);
  // The same for a file open for reading as `descriptor` (one without a name, that no stop can leave behind),
  // read from its start: the descriptor must stay open until then.
  void replaceFromDescriptor(std::string_view part, int descriptor);
  // Leaves a part out of the package (nothing happens when there is none of that name).
  void remove(std::string_view part);
  bool replaced(std::string_view part) const;

  // The relationships of a part ("" for the package's own, "_rels/.rels"); empty when it has none.
  std::vector<Relationship> relationships(std::string_view part) const;
  // The target part of the package's first relationship of a type whose URI ends with `typeSuffix`
  // (for example "/officeDocument"); "" when there is none.
  std::string packageTarget(std::string_view typeSuffix) const;
  // The content type of a part from "[Content_Types].xml" (an override, else the default of its extension).
  std::string contentType(std::string_view part) const;

  // The whole archive as it would be saved.
  std::string bytes() const;
  // Writes the archive to `file` through a temporary name and a rename. Refuses to write over the file the
  // package was opened from. Throws OoxmlError when the file cannot be written; `file` is then untouched.
  void save(const std::filesystem::path& file) const;
  // Writes the archive back over the file it was opened from, the same way.
  void saveInPlace() const;

 private:
  Package() = default;
  struct Archive;
  void write(const std::filesystem::path& file) const;
  bool inArchive(const std::string& part) const;
  uint64_t inflateLimit() const;
  // Reads a part into the memory that `buffer` gives for its size.
  void readPart(const std::string& part, const std::function<char*(uint64_t)>& buffer) const;
  std::string name_;
  std::filesystem::path source_;
  std::string bytes_;
  Archive* archive_ = nullptr;
  std::vector<std::string> order_;   // the archive's entries
  std::vector<std::string> added_;   // parts that the archive does not have, in the order they were added
  std::map<std::string, std::string, std::less<>> replacements_;
  std::map<std::string, std::filesystem::path, std::less<>> fileParts_;
  std::map<std::string, int, std::less<>> descriptorParts_;
  std::vector<std::string> removed_;
  // The inflated size of each part of the archive read so far, for the bound on the parts together.
  mutable std::map<std::string, uint64_t, std::less<>> inflated_;
};

// A part name resolved against the folder of `basePart` ("word/document.xml" + "media/a.png" ->
// "word/media/a.png"; "/xl/styles.xml" stays absolute; "../" steps up).
std::string resolvePartName(std::string_view basePart, std::string_view target);
// The relationship part of a part: "word/document.xml" -> "word/_rels/document.xml.rels".
std::string relationshipPartOf(std::string_view part);

// The XML document serialised as written back by replaceXml.
std::string serialise(const pugi::xml_document& doc);

}  // namespace karvelo::ooxml
