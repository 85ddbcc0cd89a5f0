// The package layer: parts read, replaced and written back, every other part kept as it was, and damaged
// packages refused with a clear error.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "ooxml.h"

namespace fs = std::filesystem;
using karvelo::ooxml::OoxmlError;
using karvelo::ooxml::Package;

namespace {

using Parts = std::vector<std::pair<std::string, std::string>>;

// A zip archive of the given parts, the first stored and the rest deflated, written with libzip directly.
std::string makeZip(const Parts& parts) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_source_keep(source);
  zip_t* zip = zip_open_from_source(source, ZIP_TRUNCATE, &error);
  bool first = true;
  for (const auto& [name, content] : parts) {
    zip_source_t* data = zip_source_buffer(zip, content.data(), content.size(), 0);
    zip_int64_t index = zip_file_add(zip, name.c_str(), data, ZIP_FL_ENC_UTF_8);
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), first ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    first = false;
  }
  zip_close(zip);
  zip_source_open(source);
  std::string bytes;
  char buffer[4096];
  zip_int64_t got;
  while ((got = zip_source_read(source, buffer, sizeof buffer)) > 0) bytes.append(buffer, got);
  zip_source_close(source);
  zip_source_free(source);
  zip_error_fini(&error);
  return bytes;
}

const char* kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Default Extension="png" ContentType="image/png"/>)"
    R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(</Types>)";
const char* kRootRels =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
    R"(</Relationships>)";
const char* kDocRels =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/image1.png"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://example.org/a?b=1" TargetMode="External"/>)"
    R"(<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="/word/styles.xml"/>)"
    R"(</Relationships>)";
const char* kDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><!-- kept -->"
    "<w:body><w:p><w:r><w:t xml:space=\"preserve\"> </w:t></w:r><w:r><w:t>a&amp;b</w:t></w:r></w:p></w:body>"
    "</w:document>";

Parts sampleParts() {
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR binary \xff\xfe bytes", 32);
  return {{"[Content_Types].xml", kContentTypes},
          {"_rels/.rels", kRootRels},
          {"word/document.xml", kDocument},
          {"word/_rels/document.xml.rels", kDocRels},
          {"word/styles.xml", "<w:styles xmlns:w=\"x\"/>"},
          {"word/media/image1.png", png}};
}

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ooxml_test_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path write(const std::string& name, const std::string& bytes) {
    fs::path file = dir_ / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  static std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  fs::path dir_;
};

TEST_F(TempDir, ReadsPartsRelationshipsAndContentTypes) {
  Package package = Package::open(write("in.docx", makeZip(sampleParts())));
  EXPECT_EQ(package.partNames().size(), 6u);
  EXPECT_EQ(package.packageTarget("/officeDocument"), "word/document.xml");
  auto rels = package.relationships("word/document.xml");
  ASSERT_EQ(rels.size(), 3u);
  EXPECT_EQ(rels[0].target, "word/media/image1.png");
  EXPECT_TRUE(rels[1].external);
  EXPECT_EQ(rels[1].target, "https://example.org/a?b=1");
  EXPECT_EQ(rels[2].target, "word/styles.xml");
  EXPECT_EQ(package.contentType("/word/document.xml"),
            "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
  EXPECT_EQ(package.contentType("word/media/image1.png"), "image/png");
  EXPECT_EQ(package.read("word/media/image1.png"), sampleParts()[5].second);
}

TEST_F(TempDir, SaveReplacesOnePartAndKeepsEveryOtherByteForByte) {
  fs::path in = write("in.docx", makeZip(sampleParts()));
  std::string original = slurp(in);
  Package package = Package::open(in);
  pugi::xml_document doc = package.readXml("word/document.xml");
  // Whitespace-only text and the comment survive a parse and a write; only the line break between the
  // declaration and the root, which carries nothing, goes.
  std::string expected = kDocument;
  expected.erase(expected.find('\n'), 1);
  EXPECT_EQ(karvelo::ooxml::serialise(doc), expected);
  doc.select_node("(//w:t)[2]").node().text().set("x<y");
  package.replaceXml("word/document.xml", doc);
  package.replace("word/new.xml", "<n/>");
  fs::path out = dir_ / "out.docx";
  package.save(out);

  EXPECT_EQ(slurp(in), original) << "the input is never written";
  Package back = Package::open(out);
  std::vector<std::string> expectedOrder;
  for (const auto& [name, content] : sampleParts()) expectedOrder.push_back(name);
  expectedOrder.push_back("word/new.xml");
  EXPECT_EQ(back.partNames(), expectedOrder);
  for (const auto& [name, content] : sampleParts()) {
    if (name != "word/document.xml") {
      EXPECT_EQ(back.read(name), content) << name;
    }
  }
  std::string document = back.read("word/document.xml");
  EXPECT_NE(document.find("<w:t xml:space=\"preserve\"> </w:t>"), std::string::npos);
  EXPECT_NE(document.find("x&lt;y"), std::string::npos);
  EXPECT_NE(document.find("<!-- kept -->"), std::string::npos);
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
    EXPECT_TRUE(entry.path() == in || entry.path() == out) << "left behind: " << entry.path();
  }
}

TEST_F(TempDir, RefusesToWriteOverItsInput) {
  fs::path in = write("in.docx", makeZip(sampleParts()));
  Package package = Package::open(in);
  package.replace("word/styles.xml", "<changed/>");
  EXPECT_THROW(package.save(in), OoxmlError);
  EXPECT_EQ(Package::open(in).read("word/styles.xml"), "<w:styles xmlns:w=\"x\"/>");
}

// A part given as a file goes in whole, a part left out is gone, and everything else stays; a package written
// back over its own file (an output being built) keeps the same guarantees.
TEST_F(TempDir, PartsFromFilesAndPartsLeftOutWrittenBackInPlace) {
  fs::path in = write("book.docx", makeZip(sampleParts()));
  Package package = Package::open(in);
  const std::string row = "<row>\x80\xff</row>";
  std::string large;
  while (large.size() < 200000) large += row;
  fs::path part = write("sheet.part", large);
  package.replaceFromFile("word/styles.xml", part);
  package.replaceFromFile("word/added.xml", part);
  package.remove("word/media/image1.png");
  package.remove("word/never-there.xml");
  EXPECT_FALSE(package.has("word/media/image1.png"));
  EXPECT_EQ(package.read("word/added.xml"), large);
  EXPECT_THROW(package.read("word/media/image1.png"), OoxmlError);
  package.saveInPlace();

  Package back = Package::open(in);
  EXPECT_EQ(back.partNames(), (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "word/document.xml",
                                                        "word/_rels/document.xml.rels", "word/styles.xml",
                                                        "word/added.xml"}));
  EXPECT_EQ(back.read("word/styles.xml"), large);
  EXPECT_EQ(back.read("word/added.xml"), large);
  for (const auto& [name, content] : sampleParts()) {
    if (name != "word/styles.xml" && name != "word/media/image1.png") {
      EXPECT_EQ(back.read(name), content) << name;
    }
  }
  // A part removed and given again is the new one; the file it came from is no longer needed once written.
  back.remove("word/document.xml");
  back.replace("word/document.xml", "<again/>");
  fs::path out = dir_ / "out.docx";
  back.save(out);
  fs::remove(part);
  EXPECT_EQ(Package::open(out).read("word/document.xml"), "<again/>");
  EXPECT_EQ(Package::open(out).read("word/added.xml"), large);
}

// A part given as an open file without a name is read from its start whenever the package is written or read,
// however far the file was written; a part given again later is the later one.
TEST_F(TempDir, PartsFromDescriptorsAreReadFromTheirStart) {
  fs::path in = write("book.docx", makeZip(sampleParts()));
  Package package = Package::open(in);
  std::string large;
  while (large.size() < 300000) large += "<row>\x80\xff&amp;</row>";
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(large.data(), 1, large.size(), file), large.size());
  ASSERT_EQ(std::fflush(file), 0);
  package.replaceFromDescriptor("word/styles.xml", fileno(file));
  package.replaceFromDescriptor("word/added.xml", fileno(file));
  EXPECT_TRUE(package.replaced("word/styles.xml"));
  EXPECT_TRUE(package.read("word/added.xml") == large);
  const std::string once = package.bytes();
  EXPECT_TRUE(Package::fromBytes(package.bytes()).read("word/styles.xml") == large) << "a second writing reads it again";
  EXPECT_TRUE(Package::fromBytes(once).read("word/added.xml") == large);
  EXPECT_TRUE(Package::fromBytes(once).read("word/styles.xml") == large);
  package.replace("word/added.xml", "<later/>");
  package.save(dir_ / "out.docx");
  std::fclose(file);
  Package back = Package::open(dir_ / "out.docx");
  EXPECT_TRUE(back.read("word/styles.xml") == large);
  EXPECT_EQ(back.read("word/added.xml"), "<later/>");
  EXPECT_EQ(back.read("word/document.xml"), kDocument);
}

// A part is parsed in the buffer it was inflated into, whatever its encoding; the document it gives serialises as
// one parsed from a copy of the part does, and a part that is not XML is still refused.
TEST_F(TempDir, PartsParseInPlaceInEveryEncoding) {
  struct Case {
    const char* what;
    std::string content;
    const char* text;  // the text of the root, or nullptr for a part refused
  } cases[] = {
      {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xe0\xa4\x95&amp;b</a>", "\xe0\xa4\x95&b"},
      {"UTF-16 with its mark", std::string("\xff\xfe<\0a\0>\0\x15\x09<\0/\0a\0>\0", 18), "\xe0\xa4\x95"},
      {"empty", "", nullptr},
      {"cut short", "<a><b>", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Parts parts = sampleParts();
    parts.push_back({"word/part.xml", c.content});
    Package package = Package::fromBytes(makeZip(parts));
    if (c.text == nullptr) {
      EXPECT_THROW(package.readXml("word/part.xml"), OoxmlError);
      continue;
    }
    pugi::xml_document doc = package.readXml("word/part.xml");
    EXPECT_STREQ(doc.child("a").text().get(), c.text);
  }
  Package package = Package::fromBytes(makeZip(sampleParts()));
  pugi::xml_document copied;
  copied.load_buffer(kDocument, std::strlen(kDocument), pugi::parse_full | pugi::parse_ws_pcdata);
  EXPECT_EQ(karvelo::ooxml::serialise(package.readXml("word/document.xml")), karvelo::ooxml::serialise(copied));
}

// A package made from nothing holds its parts in the order they were given, and one without parts is refused.
TEST_F(TempDir, ANewPackage) {
  Package empty = Package::create("empty.xlsx");
  EXPECT_TRUE(empty.partNames().empty());
  EXPECT_THROW(empty.save(dir_ / "empty.xlsx"), OoxmlError);
  EXPECT_FALSE(fs::exists(dir_ / "empty.xlsx"));

  Package made = Package::create("made.docx");
  for (const auto& [name, content] : sampleParts()) made.replace(name, content);
  EXPECT_THROW(made.saveInPlace(), OoxmlError);
  made.save(dir_ / "made.docx");
  Package back = Package::open(dir_ / "made.docx");
  std::vector<std::string> names;
  for (const auto& [name, content] : sampleParts()) {
    names.push_back(name);
    EXPECT_EQ(back.read(name), content) << name;
  }
  EXPECT_EQ(back.partNames(), names);
  EXPECT_EQ(back.packageTarget("/officeDocument"), "word/document.xml");
}

TEST_F(TempDir, AnOutputInAMissingFolderFailsAndWritesNothing) {
  Package package = Package::open(write("in.docx", makeZip(sampleParts())));
  EXPECT_THROW(package.save(dir_ / "no" / "out.docx"), OoxmlError);
  EXPECT_FALSE(fs::exists(dir_ / "no"));
}

TEST_F(TempDir, DamagedPackagesGiveAClearError) {
  std::string good = makeZip(sampleParts());
  Parts noTypes = sampleParts();
  noTypes.erase(noTypes.begin());
  Parts badXml = sampleParts();
  badXml[2].second = "<w:document><w:body></w:document>";
  struct Case {
    const char* what;
    std::string bytes;
    const char* part;  // read after a successful open, or nullptr
    const char* message;
  } cases[] = {
      {"not a zip", "plain text, not an archive", nullptr, "not a readable"},
      {"empty file", "", nullptr, "is empty"},
      {"truncated", good.substr(0, good.size() / 2), nullptr, "not a readable"},
      {"no content types", makeZip(noTypes), nullptr, "[Content_Types].xml"},
      {"missing part", good, "word/footer1.xml", "word/footer1.xml is missing"},
      {"bad xml", makeZip(badXml), "word/document.xml", "not well-formed"},
  };
  for (const Case& c : cases) {
    try {
      Package package = Package::open(write("bad.docx", c.bytes));
      ASSERT_NE(c.part, nullptr) << c.what << " opened";
      (void)package.readXml(c.part);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const OoxmlError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
  // A damaged deflated part: flip bytes inside the compressed data of the document.
  std::string flipped = good;
  // The first mention is in the stored [Content_Types].xml; the second is the document's own entry.
  auto at = flipped.find("word/document.xml", flipped.find("word/document.xml") + 1);
  for (size_t i = at + 40; i < at + 60 && i < flipped.size(); ++i) flipped[i] = static_cast<char>(~flipped[i]);
  try {
    Package package = Package::open(write("flipped.docx", flipped));
    (void)package.read("word/document.xml");
    ADD_FAILURE() << "flipped bytes read as sound";
  } catch (const OoxmlError& e) {
    EXPECT_NE(std::string(e.what()).find("document.xml"), std::string::npos) << e.what();
  }
}

// The offsets of the uncompressed size in a zip's local header ("PK\3\4") and central header ("PK\1\2").
void declareSize(std::string& zip, const std::string& part, uint32_t size) {
  for (const auto& [signature, offset] : {std::pair{std::string("PK\3\4"), 22}, std::pair{std::string("PK\1\2"), 24}}) {
    for (size_t at = zip.find(signature); at != std::string::npos; at = zip.find(signature, at + 4)) {
      const size_t nameAt = at + (signature[2] == 3 ? 30 : 46);
      if (zip.compare(nameAt, part.size(), part) != 0) continue;
      for (int i = 0; i < 4; ++i) zip[at + offset + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    }
  }
}

// A small package costs a bounded amount to read whatever its parts claim: a part that inflates far past the
// archive's size (whether the archive says so or hides it) and XML nested past any document's depth are refused
// with a message, without a crash.
TEST_F(TempDir, HostilePartsAreRefusedInBoundedTime) {
  const std::string zeros(40u << 20, '\0');  // 40 MB that deflate to some 40 KB
  Parts bomb = sampleParts();
  bomb.emplace_back("word/bomb.bin", zeros);
  std::string hidden = makeZip(bomb);
  declareSize(hidden, "word/bomb.bin", 4096);
  std::string deep = "<w:document xmlns:w=\"x\"><w:body><w:p>";
  for (int i = 0; i < 30000; ++i) deep += "<w:hyperlink>";
  deep += "<w:r><w:t>a</w:t></w:r>";
  for (int i = 0; i < 30000; ++i) deep += "</w:hyperlink>";
  deep += "</w:p></w:body></w:document>";
  Parts nested = sampleParts();
  nested[2].second = deep;
  std::string shallow = "<w:document xmlns:w=\"x\"><w:body><w:p>";
  for (int i = 0; i < 200; ++i) shallow += "<w:hyperlink>";
  for (int i = 0; i < 200; ++i) shallow += "</w:hyperlink>";
  shallow += "</w:p></w:body></w:document>";
  Parts fine = sampleParts();
  fine[2].second = shallow;
  struct Case {
    const char* what;
    std::string bytes;
    const char* part;
    const char* message;  // nullptr: the part reads
  } cases[] = {
      {"a part that says how far it inflates", makeZip(bomb), "word/bomb.bin", "inflates to more than"},
      {"a part that hides how far it inflates", hidden, "word/bomb.bin", "word/bomb.bin"},
      {"30,000 nested hyperlinks", makeZip(nested), "word/document.xml", "deeper than 1000"},
      {"200 nested hyperlinks", makeZip(fine), "word/document.xml", nullptr},
  };
  for (const Case& c : cases) {
    try {
      Package package = Package::open(write("hostile.docx", c.bytes));
      (void)package.readXml("[Content_Types].xml");
      if (std::string_view(c.part).ends_with(".xml")) {
        (void)package.readXml(c.part);
      } else {
        (void)package.read(c.part);
      }
      EXPECT_EQ(c.message, nullptr) << c.what << ": no error";
    } catch (const OoxmlError& e) {
      ASSERT_NE(c.message, nullptr) << c.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

// The parts read together are bounded too: many parts each under the bound cannot add up past it.
TEST_F(TempDir, PartsReadTogetherAreBounded) {
  Parts many = sampleParts();
  const std::string zeros(6u << 20, '\0');
  for (int i = 0; i < 4; ++i) many.emplace_back("word/part" + std::to_string(i) + ".bin", zeros);
  Package package = Package::open(write("many.docx", makeZip(many)));
  std::string error;
  try {
    for (int i = 0; i < 4; ++i) {
      (void)package.read("word/part" + std::to_string(i) + ".bin");
      // Reading a part again costs nothing more.
      (void)package.read("word/part0.bin");
    }
  } catch (const OoxmlError& e) {
    error = e.what();
  }
  EXPECT_NE(error.find("word/part2.bin inflates to more than"), std::string::npos) << error;
}

// A full disk (here the file-size limit of a child process) says so, leaves the earlier output as it was and no
// temporary file beside it; an output that is a symbolic link is replaced, never written through.
TEST_F(TempDir, AFullDiskSaysSoAndALinkIsReplaced) {
  Package package = Package::open(write("in.docx", makeZip(sampleParts())));
  package.replace("word/document.xml", std::string(kDocument) + std::string(8192, ' '));
  const fs::path out = write("out.docx", "earlier");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      package.save(out);
      _exit(1);
    } catch (const karvelo::ooxml::DiskFullError& e) {
      _exit(std::string(e.what()).find("the disk is full") != std::string::npos ? 0 : 2);
    } catch (const OoxmlError&) {
      _exit(3);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: written, 2: no word of the disk, 3: another error";
  EXPECT_EQ(slurp(out), "earlier");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"in.docx", "out.docx"}));

  const fs::path elsewhere = write("elsewhere.docx", "not ours");
  fs::remove(out);
  fs::create_symlink(elsewhere, out);
  package.save(out);
  EXPECT_FALSE(fs::is_symlink(out));
  EXPECT_EQ(slurp(elsewhere), "not ours");
  EXPECT_NE(slurp(out).find("word/document.xml"), std::string::npos);
}

TEST(PartNames, ResolveAgainstTheirBase) {
  using karvelo::ooxml::relationshipPartOf;
  using karvelo::ooxml::resolvePartName;
  EXPECT_EQ(resolvePartName("xl/workbook.xml", "worksheets/sheet1.xml"), "xl/worksheets/sheet1.xml");
  EXPECT_EQ(resolvePartName("xl/worksheets/sheet1.xml", "../drawings/d1.xml"), "xl/drawings/d1.xml");
  EXPECT_EQ(resolvePartName("xl/workbook.xml", "/xl/styles.xml"), "xl/styles.xml");
  EXPECT_EQ(resolvePartName("", "word/document.xml"), "word/document.xml");
  EXPECT_EQ(relationshipPartOf("word/document.xml"), "word/_rels/document.xml.rels");
  EXPECT_EQ(relationshipPartOf(""), "_rels/.rels");
}

}  // namespace
