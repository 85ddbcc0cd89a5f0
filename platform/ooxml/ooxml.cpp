/*
 * Reads, changes and writes Office Open XML packages, which are zip archives of named parts,
 * through libzip and pugixml. Opening keeps the package's bytes and an archive that reads out of
 * them. Replacements, additions and removals are only recorded beside it, and reading a part looks
 * at those records before the archive. bytes() builds a new archive from the original bytes and
 * the records, and both ways of saving go through it. What parts inflate to is bounded over all
 * archive parts read so far, not for each part alone.
 */
#include "ooxml.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>

#include "files.h"

namespace karvelo::ooxml {

namespace {

// The text belongs to the error object, so it is copied before zip_error_fini releases it.
std::string zipMessage(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// Content types and some relationship targets spell part names with a leading slash, archive
// entries without one; after this /word/document.xml and word/document.xml name the same part.
std::string stripSlash(std::string_view part) {
  while (!part.empty() && part.front() == '/') part.remove_prefix(1);
  return std::string(part);
}

// An archive opened over bytes: for reading, bytes that the caller keeps alive; for writing, a copy that the
// archive's source owns (libzip lets go of the buffer it wrote over).
zip_t* openArchive(const std::string& bytes, int flags, zip_source_t** sourceOut, const std::string& name) {
  zip_error_t error;
  zip_error_init(&error);
  const bool reading = (flags & ZIP_RDONLY) != 0;
  void* data = const_cast<char*>(bytes.data());
  // The source frees this copy itself with free, hence malloc; when no source comes about, the
  // copy is still ours to free below.
  if (!reading && !bytes.empty()) {
    data = std::malloc(bytes.size());
    if (data == nullptr) throw OoxmlError(name + ": out of memory");
    std::memcpy(data, bytes.data(), bytes.size());
  }
  zip_source_t* source = zip_source_buffer_create(bytes.empty() ? nullptr : data, bytes.size(), reading ? 0 : 1, &error);
  if (source == nullptr) {
    if (!reading) std::free(bytes.empty() ? nullptr : data);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw OoxmlError(name + ": " + text);
  }
  // The extra hold keeps the source alive past zip_close, which releases the one the archive took
  // over; bytes() needs it to read the written package back.
  zip_source_keep(source);
  zip_t* archive = zip_open_from_source(source, flags, &error);
  if (archive == nullptr) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    // A failed open leaves the source to us, held twice: once by its making and once by our keep.
    zip_source_free(source);
    zip_source_free(source);
    throw OoxmlError(name + " is not a readable Office Open XML package (" + text + ")");
  }
  zip_error_fini(&error);
  *sourceOut = source;
  return archive;
}

}  // namespace

// Owns the archive that parts are read from and the extra hold on its source. zip_discard is
// enough, since nothing is written through this archive, and members still null after a failed
// open are skipped.
struct Package::Archive {
  zip_t* zip = nullptr;
  zip_source_t* source = nullptr;
  ~Archive() {
    if (zip != nullptr) zip_discard(zip);
    if (source != nullptr) zip_source_free(source);
  }
};

Package Package::open(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw OoxmlError(file.string() + ": the file cannot be opened");
  std::ostringstream content;
  content << in.rdbuf();
  // An empty file sets the fail bit of the output stream only, so it passes this check and is
  // refused in fromBytes with a message of its own.
  if (in.bad()) throw OoxmlError(file.string() + ": the file cannot be read");
  Package package = fromBytes(std::move(content).str(), file.string());
  package.source_ = file;
  return package;
}

// The bytes are moved into the package before the archive is opened, because the archive reads out
// of bytes_ as long as it lives. archive_ is set before openArchive can throw, so the package's
// destructor frees it on a failure. Entry names are taken raw, and readPart and bytes() look them
// up with the same flag.
Package Package::fromBytes(std::string bytes, std::string name) {
  Package package;
  package.name_ = std::move(name);
  package.bytes_ = std::move(bytes);
  if (package.bytes_.empty()) throw OoxmlError(package.name_ + " is empty, not an Office Open XML package");
  package.archive_ = new Archive;
  package.archive_->zip = openArchive(package.bytes_, ZIP_RDONLY | ZIP_CHECKCONS, &package.archive_->source,
                                      package.name_);
  zip_int64_t count = zip_get_num_entries(package.archive_->zip, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* entry = zip_get_name(package.archive_->zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (entry == nullptr) throw OoxmlError(package.name_ + ": an entry of the archive has no readable name");
    package.order_.emplace_back(entry);
  }
  if (!package.has("[Content_Types].xml")) {
    throw OoxmlError(package.name_ + " is not an Office Open XML package: it has no [Content_Types].xml");
  }
  return package;
}

// A new package has no archive, so order_ stays empty and its parts are all added ones; bytes()
// takes the null archive_ as the sign to start a new zip.
Package Package::create(std::string name) {
  Package package;
  package.name_ = std::move(name);
  return package;
}

// The archive reads from the buffer of bytes_, so the two move together; the other package is left
// with a null archive_, so that only one of them deletes it.
Package::Package(Package&& other) noexcept
    : name_(std::move(other.name_)),
      source_(std::move(other.source_)),
      bytes_(std::move(other.bytes_)),
      archive_(other.archive_),
      order_(std::move(other.order_)),
      added_(std::move(other.added_)),
      replacements_(std::move(other.replacements_)),
      fileParts_(std::move(other.fileParts_)),
      descriptorParts_(std::move(other.descriptorParts_)),
      removed_(std::move(other.removed_)),
      inflated_(std::move(other.inflated_)) {
  other.archive_ = nullptr;
}

Package& Package::operator=(Package&& other) noexcept {
  if (this != &other) {
    // The old archive goes while the bytes it reads from are still there.
    delete archive_;
    name_ = std::move(other.name_);
    source_ = std::move(other.source_);
    bytes_ = std::move(other.bytes_);
    archive_ = other.archive_;
    other.archive_ = nullptr;
    order_ = std::move(other.order_);
    added_ = std::move(other.added_);
    replacements_ = std::move(other.replacements_);
    fileParts_ = std::move(other.fileParts_);
    descriptorParts_ = std::move(other.descriptorParts_);
    removed_ = std::move(other.removed_);
    inflated_ = std::move(other.inflated_);
  }
  return *this;
}

Package::~Package() { delete archive_; }

// order_ keeps the names of removed parts, so both lists decide. True says nothing about the
// content, which may have been replaced.
bool Package::inArchive(const std::string& part) const {
  return std::find(order_.begin(), order_.end(), part) != order_.end() &&
         std::find(removed_.begin(), removed_.end(), part) == removed_.end();
}

// The bound grows with the compressed size but never falls below kInflateFloor, so a small package
// of well-compressing XML is not refused for its ratio alone.
uint64_t Package::inflateLimit() const {
  return std::max<uint64_t>(kInflateFloor, kInflateRatio * uint64_t(bytes_.size()));
}

std::vector<std::string> Package::partNames() const {
  std::vector<std::string> names;
  for (const std::string& part : order_) {
    if (inArchive(part)) names.push_back(part);
  }
  names.insert(names.end(), added_.begin(), added_.end());
  return names;
}

bool Package::has(std::string_view part) const {
  std::string name = stripSlash(part);
  return inArchive(name) || std::find(added_.begin(), added_.end(), name) != added_.end();
}

std::string Package::read(std::string_view part) const {
  std::string name = stripSlash(part);
  if (auto it = replacements_.find(name); it != replacements_.end()) return it->second;
  std::string content;
  readPart(name, [&](uint64_t size) {
    content.resize(size);
    return content.data();
  });
  return content;
}

// Calls buffer with the part's size and fills the room it returns, which must hold that many
// bytes. Content in memory, a file and a descriptor are tried before the archive; the replace
// calls see to it that a name has at most one of those three. Only archive parts count towards the
// inflation bound. An exception can come after the buffer is partly filled, so its content counts
// only once the call returns.
void Package::readPart(const std::string& name, const std::function<char*(uint64_t)>& buffer) const {
  if (auto it = replacements_.find(name); it != replacements_.end()) {
    std::memcpy(buffer(it->second.size()), it->second.data(), it->second.size());
    return;
  }
  if (auto it = fileParts_.find(name); it != fileParts_.end()) {
    std::ifstream in(it->second, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    if (!in) throw OoxmlError(name_ + ": the part " + name + " cannot be read from " + it->second.string());
    const std::string text = std::move(content).str();
    std::memcpy(buffer(text.size()), text.data(), text.size());
    return;
  }
  if (auto it = descriptorParts_.find(name); it != descriptorParts_.end()) {
    struct stat info;
    if (fstat(it->second, &info) != 0) throw OoxmlError(name_ + ": the part " + name + " cannot be read back");
    char* to = buffer(static_cast<uint64_t>(info.st_size));
    for (off_t done = 0; done < info.st_size;) {
      // pread leaves the descriptor's own position alone, so the part can be read again. A file
      // that has shrunk since fstat gives 0 here and is refused.
      const ssize_t got = pread(it->second, to + done, static_cast<size_t>(info.st_size - done), done);
      if (got <= 0) throw OoxmlError(name_ + ": the part " + name + " cannot be read back");
      done += got;
    }
    return;
  }
  if (!inArchive(name)) throw OoxmlError(name_ + ": the part " + name + " is missing");
  zip_int64_t index = zip_name_locate(archive_->zip, name.c_str(), ZIP_FL_ENC_RAW);
  if (index < 0) throw OoxmlError(name_ + ": the part " + name + " is missing");
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive_->zip, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
      (stat.valid & ZIP_STAT_SIZE) == 0) {
    throw OoxmlError(name_ + ": the part " + name + " cannot be read");
  }
  // What the other parts read so far took of the bound leaves the rest for this one.
  uint64_t others = 0;
  // The part's own earlier reading is left out, so that reading it again is not counted twice:
  // with a limit of 100 and 70 taken by other parts, room is 30, whatever this part took before.
  for (const auto& [part, size] : inflated_)
    if (part != name) others += size;
  const uint64_t limit = inflateLimit();
  const uint64_t room = others < limit ? limit - others : 0;
  const auto tooLarge = [&] {
    return OoxmlError(name_ + ": the part " + name + " inflates to more than " + std::to_string(room) +
                      " bytes, far more than a package of " + std::to_string(bytes_.size()) +
                      " bytes holds; it is refused as damaged or hostile");
  };
  // The declared size is checked before buffer is called, so an excessive one allocates nothing.
  if (stat.size > room) throw tooLarge();
  zip_file_t* file = zip_fopen_index(archive_->zip, static_cast<zip_uint64_t>(index), 0);
  if (file == nullptr) {
    throw OoxmlError(name_ + ": the part " + name + " cannot be read (" + zip_strerror(archive_->zip) + ")");
  }
  // The part is inflated straight into a buffer of the size the archive gives, so that it is held once; what
  // comes past that size is only counted, for the messages below.
  char* to = buffer(stat.size);
  uint64_t size = 0;
  char spill[65536];
  while (true) {
    // Up to the declared size, bytes go to the caller's buffer, at most 1 MiB a call; anything
    // further goes to spill. If 15 bytes come where 10 were declared, 10 land in the buffer and 5
    // in spill, size ends at 15, and the comparison with stat.size refuses the part.
    const uint64_t left = size < stat.size ? stat.size - size : 0;
    char* into = left > 0 ? to + size : spill;
    const uint64_t want = left > 0 ? std::min<uint64_t>(left, uint64_t(1) << 20) : sizeof spill;
    zip_int64_t got = zip_fread(file, into, want);
    if (got < 0) {
      std::string text = zip_file_strerror(file);
      zip_fclose(file);
      throw OoxmlError(name_ + ": the part " + name + " is damaged (" + text + ")");
    }
    if (got == 0) break;
    // The archive's own account of the size may lie: the inflation itself is bounded.
    if (size + static_cast<uint64_t>(got) > room) {
      zip_fclose(file);
      throw tooLarge();
    }
    size += static_cast<uint64_t>(got);
  }
  // Closing checks the part's checksum.
  if (int rc = zip_fclose(file); rc != 0) {
    throw OoxmlError(name_ + ": the part " + name + " is damaged (" + zipMessage(rc) + ")");
  }
  if (size != stat.size) throw OoxmlError(name_ + ": the part " + name + " is truncated");
  // Recorded only after every check has passed, so a part that failed takes nothing from the
  // bound.
  inflated_[name] = size;
}

// Comments, processing instructions, the declaration and whitespace-only text are kept in the
// tree, so that replaceXml can write them back.
pugi::xml_document Package::readXml(std::string_view part) const {
  // The part is inflated into memory that the document then owns and parses in place: a large part is held
  // once, not once as bytes and again as the document's copy of them.
  const auto release = [](char* p) { pugi::get_memory_deallocation_function()(p); };
  std::unique_ptr<char, decltype(release)> content(nullptr, release);
  uint64_t size = 0;
  readPart(stripSlash(part), [&](uint64_t n) {
    if (n >= std::numeric_limits<size_t>::max()) throw OoxmlError(name_ + ": the part " + stripSlash(part) + " is too large");
    // pugixml's own allocator is used because the document later frees the buffer with the
    // matching function. At least one byte is asked for, so that null means a failed allocation
    // even for an empty part.
    content.reset(static_cast<char*>(pugi::get_memory_allocation_function()(static_cast<size_t>(std::max<uint64_t>(n, 1)))));
    if (!content) throw OoxmlError(name_ + ": out of memory reading the part " + stripSlash(part));
    size = n;
    return content.get();
  });
  pugi::xml_document doc;
  // The document takes the buffer over whatever the parse gives.
  pugi::xml_parse_result result = doc.load_buffer_inplace_own(content.release(), static_cast<size_t>(size),
                                                              pugi::parse_full | pugi::parse_ws_pcdata, pugi::encoding_auto);
  if (!result) {
    throw OoxmlError(name_ + ": the part " + stripSlash(part) + " is not well-formed XML (" +
                     result.description() + " at byte " + std::to_string(result.offset) + ")");
  }
  // pugixml parses and frees a whole document without recursion; the depth is measured the same way, before
  // anything walks the tree.
  int depth = 0;
  // Walks the tree by child, sibling and parent links, without a stack. depth rises with each step
  // down and falls with each step up, and text nodes count too: in an element a that holds b that
  // holds text, b is at 1 and the text at 2. Climbing from the last top-level node reaches the
  // document itself, which has neither sibling nor parent, and that ends the loop.
  for (pugi::xml_node n = doc.first_child(); n;) {
    if (n.first_child()) {
      n = n.first_child();
      if (++depth > kDeepestXml) {
        throw OoxmlError(name_ + ": the part " + stripSlash(part) + " nests its XML deeper than " +
                         std::to_string(kDeepestXml) + " elements, which no office document does; it is refused");
      }
      continue;
    }
    while (n && !n.next_sibling()) {
      n = n.parent();
      --depth;
    }
    if (n) n = n.next_sibling();
  }
  return doc;
}

// A name the archive knows keeps its place in order_, even after a removal, which is undone here;
// only an unknown name joins added_. The file and descriptor records are cleared, so that one
// content at most stands for a name.
void Package::replace(std::string_view part, std::string content) {
  std::string name = stripSlash(part);
  if (std::find(order_.begin(), order_.end(), name) == order_.end() &&
      std::find(added_.begin(), added_.end(), name) == added_.end()) {
    added_.push_back(name);
  }
  std::erase(removed_, name);
  fileParts_.erase(name);
  descriptorParts_.erase(name);
  replacements_[name] = std::move(content);
}

void Package::replaceXml(std::string_view part, const pugi::xml_document& doc) { replace(part, serialise(doc)); }

// Only the path is recorded. The file is read when the part is read or the package written, so it
// must stay in place until then.
void Package::replaceFromFile(std::string_view part, const std::filesystem::path& file) {
  std::string name = stripSlash(part);
  if (std::find(order_.begin(), order_.end(), name) == order_.end() &&
      std::find(added_.begin(), added_.end(), name) == added_.end()) {
    added_.push_back(name);
  }
  std::erase(removed_, name);
  replacements_.erase(name);
  descriptorParts_.erase(name);
  fileParts_[name] = file;
}

// The descriptor is neither duplicated nor closed here: the caller keeps it open until the package
// has been read or written for the last time. It must allow reading at an offset, as a regular
// file does.
void Package::replaceFromDescriptor(std::string_view part, int descriptor) {
  std::string name = stripSlash(part);
  if (std::find(order_.begin(), order_.end(), name) == order_.end() &&
      std::find(added_.begin(), added_.end(), name) == added_.end()) {
    added_.push_back(name);
  }
  std::erase(removed_, name);
  replacements_.erase(name);
  fileParts_.erase(name);
  descriptorParts_[name] = descriptor;
}

// An added part disappears at once, while one from the archive is only marked, since bytes() has
// to delete it from its copy. Removing a part twice, or an unknown one, changes nothing.
void Package::remove(std::string_view part) {
  std::string name = stripSlash(part);
  replacements_.erase(name);
  fileParts_.erase(name);
  descriptorParts_.erase(name);
  std::erase(added_, name);
  if (std::find(order_.begin(), order_.end(), name) != order_.end() &&
      std::find(removed_.begin(), removed_.end(), name) == removed_.end()) {
    removed_.push_back(name);
  }
}

// True for added parts too, as their content sits in the same maps.
bool Package::replaced(std::string_view part) const {
  std::string name = stripSlash(part);
  return replacements_.count(name) != 0 || fileParts_.count(name) != 0 || descriptorParts_.count(name) != 0;
}

// Empty when the part has no relationship part. Internal targets come back as full part names,
// resolved against the part's folder; external ones stay as written.
std::vector<Relationship> Package::relationships(std::string_view part) const {
  std::string relsPart = relationshipPartOf(stripSlash(part));
  std::vector<Relationship> result;
  if (!has(relsPart)) return result;
  pugi::xml_document doc = readXml(relsPart);
  for (pugi::xml_node rel : doc.document_element().children()) {
    // The element name is searched rather than compared, so that a namespace prefix does not hide
    // it.
    if (std::string_view(rel.name()).find("Relationship") == std::string_view::npos) continue;
    Relationship r;
    r.id = rel.attribute("Id").value();
    r.type = rel.attribute("Type").value();
    r.external = std::string_view(rel.attribute("TargetMode").value()) == "External";
    std::string target = rel.attribute("Target").value();
    r.target = r.external ? target : resolvePartName(stripSlash(part), target);
    result.push_back(std::move(r));
  }
  return result;
}

// Returns the first internal target whose type ends in the suffix, or an empty string. Matching
// the end lets one suffix such as /officeDocument serve both the transitional and the strict form
// of the type, which differ in front.
std::string Package::packageTarget(std::string_view typeSuffix) const {
  for (const Relationship& rel : relationships("")) {
    if (!rel.external && rel.type.size() >= typeSuffix.size() &&
        std::string_view(rel.type).substr(rel.type.size() - typeSuffix.size()) == typeSuffix) {
      return rel.target;
    }
  }
  return {};
}

// An override for the part wins over the default of its extension wherever it stands in the list,
// so a default is only remembered while the search goes on. Empty when neither is found.
std::string Package::contentType(std::string_view part) const {
  std::string name = "/" + stripSlash(part);
  pugi::xml_document doc = readXml("[Content_Types].xml");
  std::string extension;
  // The dot must follow the last slash: /_rels/.rels has the extension rels, while /a.b/c has
  // none.
  if (auto dot = name.rfind('.'); dot != std::string::npos && dot > name.rfind('/')) {
    extension = name.substr(dot + 1);
  }
  std::string byDefault;
  for (pugi::xml_node node : doc.document_element().children()) {
    std::string_view kind = node.name();
    if (kind.ends_with("Override") && sameNoCase(node.attribute("PartName").value(), name)) {
      return node.attribute("ContentType").value();
    }
    if (kind.ends_with("Default") && sameNoCase(node.attribute("Extension").value(), extension)) {
      byDefault = node.attribute("ContentType").value();
    }
  }
  return byDefault;
}

// Leaves the package as it is: the new archive works on a copy, so further changes and further
// calls start from the original bytes again.
std::string Package::bytes() const {
  if (replacements_.empty() && fileParts_.empty() && descriptorParts_.empty() && removed_.empty() && archive_ != nullptr)
    return bytes_;
  // libzip removes an archive that ends up without entries instead of writing it, so this case is
  // refused beforehand.
  if (partNames().empty()) throw OoxmlError(name_ + ": a package without parts cannot be written");
  // A second archive over a copy of the original bytes (or a new one): libzip writes the unchanged entries
  // across as they stand (still compressed) and only the replaced and added ones anew.
  zip_source_t* source = nullptr;
  zip_t* zip = openArchive(bytes_, archive_ != nullptr ? 0 : ZIP_TRUNCATE, &source, name_);
  // Does not return. The message is taken before zip_discard frees the archive it belongs to, and
  // the extra hold from openArchive is released by hand.
  auto fail = [&](const std::string& what) {
    std::string text = what + " (" + zip_strerror(zip) + ")";
    zip_discard(zip);
    zip_source_free(source);
    throw OoxmlError(name_ + ": " + text);
  };
  for (const std::string& part : removed_) {
    zip_int64_t index = zip_name_locate(zip, part.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0 || zip_delete(zip, static_cast<zip_uint64_t>(index)) != 0) fail("the part " + part + " cannot be left out");
  }
  // Replaced parts first, in archive order, then the added ones in the order they came.
  std::vector<std::string> changed;
  for (const std::string& part : order_) {
    if (replaced(part)) changed.push_back(part);
  }
  changed.insert(changed.end(), added_.begin(), added_.end());
  for (const std::string& part : changed) {
    zip_source_t* data = nullptr;
    if (auto it = replacements_.find(part); it != replacements_.end()) {
      // The source borrows the string without copying it, and libzip reads it only in zip_close,
      // so replacements_ must stay unchanged until then.
      data = zip_source_buffer(zip, it->second.data(), it->second.size(), 0);
    } else if (auto file = fileParts_.find(part); file != fileParts_.end()) {
      data = zip_source_file(zip, file->second.c_str(), 0, -1);
    } else {
      // A stream of its own over the file, which libzip closes: the file opened anew, so that its reading starts
      // at the start and moves no other reader of it (a copy of the descriptor would share one position).
      const std::string self = "/proc/self/fd/" + std::to_string(descriptorParts_.find(part)->second);
      const int copy = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
      FILE* stream = copy >= 0 ? fdopen(copy, "rb") : nullptr;
      if (stream == nullptr && copy >= 0) close(copy);
      data = stream != nullptr ? zip_source_filep(zip, stream, 0, -1) : nullptr;
      if (data == nullptr && stream != nullptr) fclose(stream);
    }
    if (data == nullptr) fail("the part " + part + " cannot be stored");
    zip_int64_t index = zip_name_locate(zip, part.c_str(), ZIP_FL_ENC_RAW);
    int rc = index >= 0 ? zip_file_replace(zip, static_cast<zip_uint64_t>(index), data, ZIP_FL_ENC_UTF_8)
                        : static_cast<int>(zip_file_add(zip, part.c_str(), data, ZIP_FL_ENC_UTF_8));
    // Once stored, the source belongs to the archive; after a failure it is still ours to free.
    if (rc < 0) {
      zip_source_free(data);
      fail("the part " + part + " cannot be stored");
    }
    // Replaced entries are deflated whatever method the original entry used; added ones keep the
    // library's default.
    if (index >= 0) zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
  }
  // The new content is read and compressed here, so trouble with a file part may show only now.
  // Success also frees zip and leaves our extra hold on the source, through which the result is
  // read back; after a failure zip is still open, and fail discards it.
  if (zip_close(zip) != 0) fail("the package cannot be written");
  std::string result;
  if (zip_source_open(source) != 0) {
    zip_source_free(source);
    throw OoxmlError(name_ + ": the written package cannot be read back");
  }
  char buffer[65536];
  zip_int64_t got;
  while ((got = zip_source_read(source, buffer, sizeof buffer)) > 0) result.append(buffer, static_cast<size_t>(got));
  zip_source_close(source);
  zip_source_free(source);
  // Checked after the source is closed and released, so that a failed read leaves nothing behind.
  if (got < 0) throw OoxmlError(name_ + ": the written package cannot be read back");
  return result;
}

void Package::save(const std::filesystem::path& file) const {
  std::error_code ec;
  // equivalent compares the files themselves and not the spelling of their paths, so a link to the
  // input is caught as well.
  if (!source_.empty() && std::filesystem::exists(file, ec) && std::filesystem::equivalent(file, source_, ec)) {
    throw OoxmlError(file.string() + " is the input itself; the output must be another file");
  }
  write(file);
}

// The archive reads from memory, so its file can be replaced under it. The recorded changes stay
// recorded, and a later write applies them to the original bytes again.
void Package::saveInPlace() const {
  if (source_.empty()) throw OoxmlError(name_ + " was not opened from a file");
  write(source_);
}

void Package::write(const std::filesystem::path& file) const {
  // The package is built in full before the target is touched, so a failure in bytes() leaves that
  // file as it was.
  std::string content = bytes();
  if (!replaceFile(file, content, Durability::Durable, ".~")) {
    // Copied at once, before the string work below can change errno.
    const int error = errno;
    // A used-up quota and the file size limit count as a full disk too, and get the error type of
    // their own that lets a caller tell them apart.
    if (error == ENOSPC || error == EDQUOT || error == EFBIG) {
      throw DiskFullError(file.string() + " cannot be written: the disk is full (" + std::strerror(error) + ")");
    }
    throw OoxmlError(file.string() + " cannot be written (" + std::strerror(error) + ")");
  }
}

// Turns a relationship target into a part name without a leading slash. From word/document.xml the
// target media/a.png gives word/media/a.png and ../docProps/app.xml gives docProps/app.xml, while
// a target with a leading slash starts at the package root and ignores the base.
std::string resolvePartName(std::string_view basePart, std::string_view target) {
  std::string path;
  if (!target.empty() && target.front() == '/') {
    path = std::string(target.substr(1));
  } else {
    std::string base(basePart);
    auto slash = base.rfind('/');
    path = (slash == std::string::npos ? std::string() : base.substr(0, slash + 1)) + std::string(target);
  }
  std::vector<std::string> segments;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string segment = path.substr(start, end - start);
    if (segment == "..") {
      // A step above the package root is dropped, so the result never begins with two dots.
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string result;
  for (const std::string& segment : segments) result += (result.empty() ? "" : "/") + segment;
  return result;
}

// word/document.xml gives word/_rels/document.xml.rels; an empty name stands for the package
// itself and gives _rels/.rels.
std::string relationshipPartOf(std::string_view part) {
  std::string name = stripSlash(part);
  if (name.empty()) return "_rels/.rels";
  auto slash = name.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
  std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  return folder + "_rels/" + file + ".rels";
}

std::string serialise(const pugi::xml_document& doc) {
  // Written straight into the string: a stream would hold the document twice more on the way.
  struct Writer : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
  } writer;
  // Raw format adds no indentation or line breaks, which would otherwise become whitespace text in
  // the part when it is read again.
  doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
  return std::move(writer.text);
}

}  // namespace karvelo::ooxml
