// The office converters end to end: Word documents and workbooks built here are converted through the real
// engine, read back part by part, and opened by LibreOffice when it is installed.
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <gtest/gtest.h>

#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cp1252.h"
#include "db.h"
#include "fixtures.h"
#include "frmconvmode.h"
#include "iscii.h"
#include "msgboxdv.h"
#include "officefonts.h"
#include "ooxml.h"
#include "programs.h"
#include "readers.h"
#include "runner.h"
#include "sheetconv.h"
#include "textcodec.h"
#include "ui_env.h"
#include "wordconv.h"

namespace fs = std::filesystem;
using namespace karvelo;
using namespace karvelo::test;
using karvelo::ui::ScriptedRunner;
using karvelo::ui::RunnerScope;

namespace {

const char* const kSurekh = "DV-TTSurekh";  // code 1130103
constexpr int32_t kSurekhCode = 1130103;
const char* const kOutputFace = "Noto Sans Devanagari";

std::u16string U(const char* utf8) {
  QString q = QString::fromUtf8(utf8);
  return std::u16string(reinterpret_cast<const char16_t*>(q.utf16()), size_t(q.size()));
}
std::string utf8(const std::u16string& s) {
  return QString::fromUtf16(s.data(), qsizetype(s.size())).toUtf8().toStdString();
}

// A Marathi text as our engine writes it in DV-TTSurekh from ISCII, stored in a run of that face: its bytes, as the
// characters of a document (UTF-8).
std::string surekhBytes(const char* marathi) {
  TextCodeConverter converter;
  return converter.ConvertText(iscii::fromUtf16(U(marathi)), 1000105, 1130103);
}
std::string surekh(const char* marathi) { return cp1252::toUtf8(surekhBytes(marathi)); }

class Office : public ::testing::Test {
 protected:
  void SetUp() override {
    scope_ = std::make_unique<ui::test::RegistryScope>();
    dir_ = scope_->folder();
    scope_->set("Software\\Microsoft\\Windows\\CurrentVersion", "CommonFilesDir", dir_.string());
    scope_->set("Software\\Karvelo\\Output", "FontName", kOutputFace);
    scope_->set("Software\\Karvelo", "ConvMode", "Fast");
  }
  fs::path file(const std::string& name) const { return dir_ / name; }

  // The text of each paragraph of a part, in order.
  static std::vector<std::string> paragraphs(const fs::path& docx, const std::string& part = "word/document.xml") {
    return testsupport::paragraphs(docx, part);
  }
  // The font of the run holding a text.
  static std::string fontOfText(const fs::path& docx, const std::string& text) {
    pugi::xml_document doc = ooxml::Package::open(docx).readXml("word/document.xml");
    for (pugi::xpath_node t : doc.select_nodes("//w:t"))
      if (std::string(t.node().text().get()) == text)
        return t.node().parent().child("w:rPr").child("w:rFonts").attribute("w:ascii").value();
    return "<no run>";
  }

  std::unique_ptr<ui::test::RegistryScope> scope_;
  fs::path dir_;
  ScriptedRunner runner_;
};

// LibreOffice's text rendering of a document or a workbook, or nothing when it is not installed.
std::optional<std::string> libreOfficeText(const fs::path& input, const char* format, const fs::path& outdir) {
  const fs::path program = office::libreOfficeProgram();
  if (program.empty()) return std::nullopt;
  const std::string profile = "-env:UserInstallation=file://" + (outdir / "lo-profile").string();
  pid_t pid = fork();
  if (pid == 0) {
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execl(program.c_str(), program.c_str(), profile.c_str(), "--headless", "--convert-to", format, "--outdir",
          outdir.c_str(), input.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const std::string ext = std::string(format).substr(0, std::string(format).find(':'));
  fs::path out = outdir / (input.stem().string() + "." + ext);
  if (!fs::exists(out)) return std::string();
  return readFile(out);
}

std::string richBody() {
  const std::string split = surekhBytes("नमस्कार");
  const size_t half = split.size() / 2;
  return
      // Word's shape: one word in two runs with a proofing mark between them, then an English run.
      "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"start\"/>" + wordRun(kSurekh, cp1252::toUtf8(split.substr(0, half))) +
      "<w:proofErr w:type=\"spellStart\"/>" + wordRun(kSurekh, cp1252::toUtf8(split.substr(half))) +
      "<w:proofErr w:type=\"spellEnd\"/><w:bookmarkEnd w:id=\"0\"/>" + wordRun("Times New Roman", " Hello ") +
      // A hyperlink whose text is Marathi, and a field whose result is.
      "<w:hyperlink r:id=\"rId6\">" + wordRun(kSurekh, surekh("मित्र"), "<w:u w:val=\"single\"/>") + "</w:hyperlink>" +
      "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + wordRun(kSurekh, surekh("पान")) +
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"
      // A table cell.
      "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"4000\"/></w:tblGrid>"
      "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"4000\" w:type=\"dxa\"/></w:tcPr>" + para(wordRun(kSurekh, surekh("घर"))) +
      "</w:tc></w:tr></w:tbl>"
      // Text and a picture in one run.
      "<w:p><w:r><w:rPr><w:rFonts w:ascii=\"DV-TTSurekh\" w:hAnsi=\"DV-TTSurekh\"/></w:rPr><w:t>" + surekh("चित्र") +
      "</w:t><w:drawing><wp:inline xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
      "<wp:extent cx=\"95250\" cy=\"95250\"/><wp:docPr id=\"1\" name=\"Picture 1\"/>"
      "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
      "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
      "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:nvPicPr>"
      "<pic:cNvPr id=\"0\" name=\"image1.png\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rId5\"/>"
      "<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
      "<a:ext cx=\"95250\" cy=\"95250\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>"
      "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>"
      // English between the marks inside a Marathi run; and a paragraph in the style's font.
      + para(wordRun(kSurekh, surekh("शाळा") + "(((Karvelo)))" + surekh("आहे"))) +
      "<w:p><w:pPr><w:pStyle w:val=\"Marathi\"/></w:pPr><w:r><w:t>" + surekh("पुणे") + "</w:t></w:r></w:p>";
}

TEST_F(Office, WordDocumentConvertsRunByRunAndKeepsEverythingElse) {
  RunnerScope runnerScope(runner_);
  const fs::path in = file("in.docx"), out = file("out.docx");
  writeFile(in, docxPackage(richBody(), para(wordRun(kSurekh, surekh("शीर्षक"))), para(wordRun(kSurekh, surekh("तळटीप"))),
                            para(wordRun(kSurekh, surekh("टीप")))));
  const std::string original = readFile(in);
  clsWordConv conv;
  int64_t events = 0, total = 0;
  conv.ConvertStatus = [&](int64_t& count) {
    ++events;
    total += count;
  };
  OfficeResult result = conv.WordConv(in.string(), 1130103, out.string(), 1040109);
  ASSERT_EQ(result, OfficeResult(std::string("True"))) << conv.lastError();
  EXPECT_EQ(readFile(in), original) << "the input is never written";
  EXPECT_EQ(total, conv.CharacterCount);
  EXPECT_EQ(events, 5 + 1 + 1 + 2) << "body, header, footer and footnotes paragraphs";

  std::vector<std::string> body = paragraphs(out);
  ASSERT_EQ(body.size(), 5u);
  EXPECT_EQ(body[0], "नमस्कार Hello मित्रपान");
  EXPECT_EQ(body[1], "घर");
  EXPECT_EQ(body[2], "चित्र");
  EXPECT_EQ(body[3], "शाळाKarveloआहे");
  EXPECT_EQ(body[4], "पुणे");
  EXPECT_EQ(paragraphs(out, "word/header1.xml"), std::vector<std::string>{"शीर्षक"});
  EXPECT_EQ(paragraphs(out, "word/footer1.xml"), std::vector<std::string>{"तळटीप"});
  EXPECT_EQ(paragraphs(out, "word/footnotes.xml").back(), "टीप");

  EXPECT_EQ(fontOfText(out, "नमस्कार"), kOutputFace);
  EXPECT_EQ(fontOfText(out, " Hello "), "Times New Roman") << "an English run keeps its font";
  EXPECT_EQ(fontOfText(out, "Karvelo"), "Times New Roman");
  EXPECT_EQ(fontOfText(out, "शाळा"), kOutputFace);
  EXPECT_EQ(fontOfText(out, "पुणे"), kOutputFace) << "a run in its style's font gets the output font";

  ooxml::Package output = ooxml::Package::open(out);
  pugi::xml_document doc = output.readXml("word/document.xml");
  EXPECT_EQ(std::string(doc.select_node("//w:hyperlink").node().attribute("r:id").value()), "rId6");
  EXPECT_EQ(std::string(doc.select_node("//w:hyperlink//w:t").node().text().get()), "मित्र");
  EXPECT_NE(doc.select_node("//w:hyperlink//w:u").node(), pugi::xml_node()) << "the link's formatting is kept";
  EXPECT_EQ(std::string(doc.select_node("//w:instrText").node().text().get()), " PAGE ");
  EXPECT_TRUE(doc.select_node("//w:drawing//a:blip[@r:embed='rId5']"));
  EXPECT_TRUE(doc.select_node("//w:bookmarkStart[@w:name='start']"));
  EXPECT_TRUE(doc.select_node("//w:sectPr/w:headerReference"));
  ooxml::Package source = ooxml::Package::open(in);
  for (const char* part : {"word/styles.xml", "word/media/image1.png", "word/_rels/document.xml.rels",
                           "[Content_Types].xml", "_rels/.rels"}) {
    EXPECT_EQ(output.read(part), source.read(part)) << part;
  }

  KARVELO_REQUIRE_PROGRAM("soffice");
  const auto text = libreOfficeText(out, "txt:Text (encoded):UTF8", dir_);
  ASSERT_TRUE(text);
  // LibreOffice shows the page field's own value in place of its converted result.
  EXPECT_NE(text->find("नमस्कार Hello मित्र"), std::string::npos) << *text;
  EXPECT_NE(text->find("शाळाKarveloआहे"), std::string::npos) << *text;
}

TEST_F(Office, StoppingAfterTheFirstParagraphSavesWhatWasConverted) {
  RunnerScope runnerScope(runner_);
  const fs::path in = file("in.docx"), out = file("out.docx");
  writeFile(in, docxPackage(para(wordRun(kSurekh, surekh("एक"))) + para(wordRun(kSurekh, surekh("दोन")))));
  clsWordConv conv;
  conv.ConvertStatus = [&](int64_t&) { conv.flgConvert = false; };
  EXPECT_EQ(conv.WordConv(in.string(), 1130103, out.string(), 1040109), OfficeResult(false));
  std::vector<std::string> body = paragraphs(out);
  ASSERT_EQ(body.size(), 2u);
  EXPECT_EQ(body[0], "एक");
  EXPECT_EQ(body[1], surekh("दोन"));
}

// The file names in the test's folder, to show that a run leaves nothing behind.
std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// A stop leaves an earlier output of the same name as it was (a link to it too), with no temporary file beside
// it, for documents and workbooks alike; with none, what was converted is saved (above).
TEST_F(Office, AStopLeavesAnEarlierOutputAsItWas) {
  RunnerScope runnerScope(runner_);
  const fs::path doc = file("in.docx"), book = file("in.xlsx");
  writeFile(doc, docxPackage(para(wordRun(kSurekh, surekh("एक"))) + para(wordRun(kSurekh, surekh("दोन")))));
  const std::string cells = "<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c><c r=\"B1\" s=\"1\" t=\"s\"><v>0</v></c></row>";
  writeFile(book, xlsxPackage({{"Data", cells}}, {surekh("घर")}, kSurekh));
  writeFile(file("elsewhere"), "kept elsewhere");
  fs::create_directories(file("out"));
  for (const char* name : {"out.docx", "out.xlsx", "link.docx", "link.xlsx"}) {
    SCOPED_TRACE(name);
    const fs::path out = file("out") / name;
    if (std::string_view(name).starts_with("link")) {
      fs::create_symlink(file("elsewhere"), out);
    } else {
      writeFile(out, "the earlier output");
    }
    const auto before = namesIn(file("out"));
    if (std::string_view(name).ends_with(".docx")) {
      clsWordConv conv;
      conv.ConvertStatus = [&](int64_t&) { conv.flgConvert = false; };
      EXPECT_EQ(conv.WordConv(doc.string(), kSurekhCode, out.string(), 1040109), OfficeResult(false));
    } else {
      clsSheetConv conv;
      conv.TakeSheets(book.string(), {});
      conv.ConvertStatusForExcel = [&](int64_t&) { conv.flgConvert = false; };
      EXPECT_EQ(conv.xl2xl(book.string(), out.string(), "1130103", "1040109"), OfficeResult(false));
    }
    EXPECT_EQ(namesIn(file("out")), before);
    EXPECT_EQ(readFile(out), fs::is_symlink(out) ? "kept elsewhere" : "the earlier output");
  }
  EXPECT_TRUE(fs::is_symlink(file("out") / "link.docx"));
}

// An output that is a symbolic link is replaced by the converted file, never written through to what it names.
TEST_F(Office, AnOutputThatIsALinkIsReplacedNotWrittenThrough) {
  RunnerScope runnerScope(runner_);
  const fs::path doc = file("in.docx"), book = file("in.xlsx");
  writeFile(doc, docxPackage(para(wordRun(kSurekh, surekh("एक")))));
  writeFile(book, xlsxPackage({{"Data", "<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c></row>"}},
                              {surekh("घर")}, kSurekh));
  writeFile(file("elsewhere"), "kept elsewhere");
  fs::create_symlink(file("elsewhere"), file("out.docx"));
  fs::create_symlink(file("elsewhere"), file("out.xlsx"));
  clsWordConv word;
  EXPECT_EQ(word.WordConv(doc.string(), kSurekhCode, file("out.docx").string(), 1040109),
            OfficeResult(std::string("True")));
  clsSheetConv sheet;
  sheet.TakeSheets(book.string(), {});
  EXPECT_EQ(sheet.xl2xl(book.string(), file("out.xlsx").string(), "1130103", "1040109"),
            OfficeResult(std::string("True")));
  EXPECT_EQ(readFile(file("elsewhere")), "kept elsewhere");
  EXPECT_FALSE(fs::is_symlink(file("out.docx")));
  EXPECT_FALSE(fs::is_symlink(file("out.xlsx")));
  EXPECT_EQ(paragraphs(file("out.docx")), std::vector<std::string>{"एक"});
}

// Hostile documents and workbooks, small files that would cost a crash or gigabytes to walk, are refused with
// their reason and write nothing: XML nested past the stated depth (30,000 nested hyperlinks, 100,000 nested runs
// of a workbook's string) and cell addresses past the last row and column a workbook can have.
TEST_F(Office, HostileDocumentsAndWorkbooksAreRefusedWithTheirReason) {
  RunnerScope runnerScope(runner_);
  std::string links;
  for (int i = 0; i < 30000; ++i) links += "<w:hyperlink>";
  links += wordRun(kSurekh, surekh("एक"));
  for (int i = 0; i < 30000; ++i) links += "</w:hyperlink>";
  writeFile(file("links.docx"), docxPackage(para(links)));
  clsWordConv word;
  EXPECT_EQ(word.WordConv(file("links.docx").string(), kSurekhCode, file("out.docx").string(), 1040109),
            OfficeResult());
  EXPECT_NE(word.lastError().find("deeper than 1000"), std::string::npos) << word.lastError();
  EXPECT_FALSE(fs::exists(file("out.docx")));

  std::string runs;
  for (int i = 0; i < 100000; ++i) runs += "<r>";
  runs += "<t>a</t>";
  for (int i = 0; i < 100000; ++i) runs += "</r>";
  const auto cell = [](const std::string& ref) {
    return "<c r=\"" + ref + "\" s=\"1\" t=\"s\"><v>0</v></c>";
  };
  struct Case {
    const char* what;
    std::string sheetData;
    std::vector<std::string> shared;
    const char* reason;
  } cases[] = {
      {"100,000 nested runs", "<row r=\"1\">" + cell("A1") + "</row>", {runs}, "deeper than 1000"},
      {"row 100,000,000", "<row r=\"100000000\">" + cell("A100000000") + "</row>", {surekh("घर")}, "100000000"},
      {"a cell far past the last row", "<row r=\"1\">" + cell("A1") + cell("A99999999999999999999999") + "</row>",
       {surekh("घर")}, "A99999999999999999999999"},
      {"a column far past XFD", "<row r=\"1\">" + cell("ZZZZZZZZZZZZZZZZZZZZZZ1") + "</row>", {surekh("घर")},
       "ZZZZZZZZZZZZZZZZZZZZZZ1"},
      {"the row after the last", "<row r=\"1048577\"><c s=\"1\" t=\"s\"><v>0</v></c></row>", {surekh("घर")},
       "in row 1048577"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(file("hostile.xlsx"), xlsxPackage({{"Data", c.sheetData}}, c.shared, kSurekh));
    clsSheetConv sheet;
    sheet.TakeSheets(file("hostile.xlsx").string(), {});
    EXPECT_EQ(sheet.xl2xl(file("hostile.xlsx").string(), file("out.xlsx").string(), "1130103", "1040109"),
              OfficeResult(std::string("False")));
    EXPECT_NE(sheet.lastError().find(c.reason), std::string::npos) << sheet.lastError();
    EXPECT_FALSE(fs::exists(file("out.xlsx")));
  }
  // The last cell a workbook can have is still a cell.
  writeFile(file("last.xlsx"), xlsxPackage({{"Data", "<row r=\"1048576\">" + cell("XFD1048576") + "</row>"}},
                                           {surekh("घर")}, kSurekh));
  clsSheetConv sheet;
  sheet.TakeSheets(file("last.xlsx").string(), {});
  EXPECT_EQ(sheet.xl2xl(file("last.xlsx").string(), file("out.xlsx").string(), "1130103", "1040109"),
            OfficeResult(std::string("True")));
}

// A full disk (the file-size limit of a child process) fails the run with the disk's own reason, on both
// converters alike (not as an output held by another program), and keeps the earlier output.
TEST_F(Office, AFullDiskSaysSoAndKeepsTheEarlierOutput) {
  RunnerScope runnerScope(runner_);
  const fs::path doc = file("in.docx"), book = file("in.xlsx");
  writeFile(doc, docxPackage(para(wordRun(kSurekh, surekh("एक")))));
  writeFile(book, xlsxPackage({{"Data", "<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c></row>"}},
                              {surekh("घर")}, kSurekh));
  // The font lists' state folder is made at the first conversion, before any limit.
  clsWordConv warm;
  ASSERT_EQ(warm.WordConv(doc.string(), kSurekhCode, file("warm.docx").string(), 1040109),
            OfficeResult(std::string("True")));
  fs::create_directories(file("out"));
  for (const char* name : {"out.docx", "out.xlsx"}) {
    SCOPED_TRACE(name);
    const fs::path out = file("out") / name;
    writeFile(out, "the earlier output");
    const auto before = namesIn(file("out"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);
      const struct rlimit limit = {1024, 1024};
      setrlimit(RLIMIT_FSIZE, &limit);
      OfficeResult r;
      std::string error;
      if (std::string_view(name).ends_with(".docx")) {
        clsWordConv conv;
        r = conv.WordConv(doc.string(), kSurekhCode, out.string(), 1040109);
        error = conv.lastError();
        if (r != OfficeResult()) _exit(1);
      } else {
        clsSheetConv conv;
        conv.TakeSheets(book.string(), {});
        r = conv.xl2xl(book.string(), out.string(), "1130103", "1040109");
        error = conv.lastError();
        if (r != OfficeResult(std::string("False"))) _exit(1);
      }
      _exit(error.find("the disk is full") != std::string::npos ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the run crashed";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: another result than a failure, 2: no word of the disk";
    EXPECT_EQ(readFile(out), "the earlier output");
    EXPECT_EQ(namesIn(file("out")), before);
  }
}

// The text of a paragraph of a document's main text as a reader takes it (a tab as "\t", a break as "\n"), and the
// face of each run that holds text, in order.
struct ParagraphRead {
  std::string text;
  std::vector<std::pair<std::string, std::string>> runs;  // the run's text and its face
};
ParagraphRead readParagraph(const fs::path& docx, size_t which) {
  pugi::xml_document doc = ooxml::Package::open(docx).readXml("word/document.xml");
  ParagraphRead read;
  pugi::xpath_node_set paragraphs = doc.select_nodes("//w:p");
  if (which >= paragraphs.size()) return read;
  for (pugi::xpath_node r : paragraphs[which].node().select_nodes(".//w:r")) {
    std::string text;
    for (pugi::xml_node c : r.node().children()) {
      const std::string_view n = c.name();
      if (n == "w:t") text += c.text().get();
      if (n == "w:tab") text += "\t";
      if (n == "w:br") text += "\n";
    }
    read.text += text;
    read.runs.emplace_back(text, r.node().child("w:rPr").child("w:rFonts").attribute("w:ascii").value());
  }
  return read;
}

// A converted text as the walk sets it: English between the marks without them.
std::string withoutMarks(std::string text) {
  for (size_t open; (open = text.find("(((")) != std::string::npos;) {
    const size_t close = text.find(")))", open);
    if (close == std::string::npos) break;
    text.erase(close, 3);
    text.erase(open, 3);
  }
  return text;
}

// A long run (some 200 KB, well past the slices of 64 KB in which the walk reads, converts and writes its text)
// comes out exactly as its whole text converts through ConvertWordText, into Unicode and into legacy codes: tabs
// between its texts, characters that XML escapes, multi-byte characters at the seams, and English between the
// marks (set in Times New Roman) included. Nothing but the output is left in the folder.
TEST_F(Office, ALongRunConvertsAsItsWholeText) {
  RunnerScope runnerScope(runner_);
  std::string bytes;
  const std::string sentence = surekhBytes("पुणे ही महाराष्ट्राची सांस्कृतिक राजधानी मानली जाते. ");
  while (bytes.size() < 200000) bytes += sentence;
  bytes.insert(65530, "(((Karvelo)))");
  bytes.insert(131060, " a & b < c > d \"e\" ");
  const std::vector<std::string> texts = {bytes.substr(0, 70000), bytes.substr(70000, 70000), bytes.substr(140000)};
  std::string run = std::string("<w:r><w:rPr><w:rFonts w:ascii=\"") + kSurekh + "\" w:hAnsi=\"" + kSurekh + "\"/></w:rPr>";
  std::u16string whole;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) {
      run += "<w:tab/>";
      whole += u'\t';
    }
    run += "<w:t xml:space=\"preserve\">" + esc(cp1252::toUtf8(texts[i])) + "</w:t>";
    whole += cp1252::widen(texts[i]);
  }
  run += "</w:r>";
  fs::create_directories(file("long"));
  const fs::path in = file("long") / "in.docx";
  writeFile(in, docxPackage(para(run) + para(wordRun(kSurekh, surekh("दोन")))));
  // What the rest of the document counts: the same document with the long paragraph empty.
  writeFile(file("short.docx"), docxPackage(para("") + para(wordRun(kSurekh, surekh("दोन")))));
  clsWordConv counter;
  counter.WordConv(file("short.docx").string(), kSurekhCode, file("short-out.docx").string(), 1040109);
  for (int32_t target : {1040109, 1000105, 1150103}) {
    SCOPED_TRACE(target);
    const fs::path out = file("long") / "out.docx";
    fs::remove(out);
    clsWordConv conv;
    const std::string expected = withoutMarks(utf8(conv.ConvertWordText(whole, kSurekhCode, target)));
    ASSERT_EQ(conv.WordConv(in.string(), kSurekhCode, out.string(), target), OfficeResult(std::string("True")))
        << conv.lastError();
    EXPECT_EQ(conv.CharacterCount, counter.CharacterCount + int64_t(whole.size()));
    const ParagraphRead read = readParagraph(out, 0);
    ASSERT_EQ(read.text.size(), expected.size());
    EXPECT_TRUE(read.text == expected) << "the converted text differs from the whole text's conversion";
    std::vector<std::string> english;
    for (const auto& [text, face] : read.runs)
      if (face == "Times New Roman") english.push_back(text);
    EXPECT_EQ(english, std::vector<std::string>{"Karvelo"});
    EXPECT_EQ(readParagraph(out, 1).text, utf8(conv.ConvertWordText(cp1252::widen(surekhBytes("दोन")), kSurekhCode, target)));
    EXPECT_EQ(namesIn(file("long")), (std::set<std::string>{"in.docx", "out.docx"}));
  }
}

// A run's text is read as a whole text would be, whatever stands at the seams of the slices it is read in: a byte
// order mark (dropped only at the start of a text), characters of two, three and four bytes, and bytes that are not
// UTF-8 at all. The count of characters and the converted text are those of the whole text.
TEST_F(Office, ARunIsReadAsItsWholeTextAcrossItsSeams) {
  RunnerScope runnerScope(runner_);
  const std::string filler = surekh("घर आहे ");
  struct Case {
    const char* what;
    std::string at;       // bytes put where a slice of 64 KB would end
    std::string start;    // bytes the text starts with
  } cases[] = {
      {"a byte order mark at a seam", "\xef\xbb\xbf", ""},
      {"a byte order mark at the start and at a seam", "\xef\xbb\xbf", "\xef\xbb\xbf"},
      {"a character of three bytes across a seam", "\xe2\x82\xac", ""},
      {"a character of four bytes across a seam", "\xf0\x9f\x98\x80", ""},
      {"bytes that are not UTF-8", "\xff\xc3\xe0\xa4", "\x80"},
  };
  writeFile(file("empty.docx"), docxPackage(para("")));
  clsWordConv counter;
  counter.WordConv(file("empty.docx").string(), kSurekhCode, file("out.docx").string(), 1040109);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (size_t shift : {0, 1, 2, 3}) {
      std::string text = c.start;
      while (text.size() + filler.size() < 65536 - shift) text += filler;
      while (text.size() < 65536 - shift) text += ' ';
      text += c.at;
      while (text.size() < 100000) text += filler;
      const std::string run = std::string("<w:r><w:rPr><w:rFonts w:ascii=\"") + kSurekh + "\"/></w:rPr><w:t>" + text +
                              "</w:t></w:r>";
      writeFile(file("seam.docx"), docxPackage(para(run)));
      fs::remove(file("out.docx"));
      clsWordConv conv;
      const QString q = QString::fromUtf8(text.data(), qsizetype(text.size()));
      const std::u16string whole(reinterpret_cast<const char16_t*>(q.utf16()), size_t(q.size()));
      ASSERT_EQ(conv.WordConv(file("seam.docx").string(), kSurekhCode, file("out.docx").string(), 1040109),
                OfficeResult(std::string("True")))
          << conv.lastError();
      EXPECT_EQ(conv.CharacterCount, counter.CharacterCount + int64_t(whole.size())) << shift;
      EXPECT_TRUE(readParagraph(file("out.docx"), 0).text ==
                  withoutMarks(utf8(conv.ConvertWordText(whole, kSurekhCode, 1040109))))
          << shift;
    }
  }
}

// A long run on a full disk (the file-size limit of a child process) fails with the disk's own reason whether its
// converted text meets the limit while the walk goes or when the document is written, keeps the earlier output and
// leaves no file behind.
TEST_F(Office, ALongRunOnAFullDiskSaysSoAndLeavesNothing) {
  RunnerScope runnerScope(runner_);
  std::string text;
  while (text.size() < 300000) text += surekh("पुणे ही महाराष्ट्राची राजधानी. ");
  const fs::path in = file("in.docx");
  writeFile(in, docxPackage(para(wordRun(kSurekh, text))));
  // The font lists' state folder is made at the first conversion, before any limit.
  clsWordConv warm;
  ASSERT_EQ(warm.WordConv(in.string(), kSurekhCode, file("warm.docx").string(), 1040109),
            OfficeResult(std::string("True")));
  fs::create_directories(file("out"));
  const fs::path out = file("out") / "out.docx";
  for (rlim_t limit : {rlim_t(1024), rlim_t(200000)}) {
    SCOPED_TRACE(limit);
    writeFile(out, "the earlier output");
    const auto before = namesIn(file("out"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);
      const struct rlimit bound = {limit, limit};
      setrlimit(RLIMIT_FSIZE, &bound);
      clsWordConv conv;
      const OfficeResult r = conv.WordConv(in.string(), kSurekhCode, out.string(), 1040109);
      if (r != OfficeResult()) _exit(1);
      _exit(conv.lastError().find("the disk is full") != std::string::npos ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the run crashed";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: another result than a failure, 2: no word of the disk";
    EXPECT_EQ(readFile(out), "the earlier output");
    EXPECT_EQ(namesIn(file("out")), before);
  }
}

// A conversion killed while a long run's converted text waits in its working file leaves the earlier output as it
// was and nothing beside it: the working files have no names.
TEST_F(Office, AConversionKilledMidwayLeavesNothingBehind) {
  RunnerScope runnerScope(runner_);
  std::string text;
  while (text.size() < 300000) text += surekh("पुणे ही महाराष्ट्राची राजधानी. ");
  const fs::path in = file("in.docx");
  writeFile(in, docxPackage(para(wordRun(kSurekh, text)) + para(wordRun(kSurekh, surekh("दोन")))));
  fs::create_directories(file("out"));
  const fs::path out = file("out") / "out.docx";
  writeFile(out, "the earlier output");
  const auto before = namesIn(file("out"));
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeEnds[0]);
    clsWordConv conv;
    // After the long paragraph: its text is in the working file; the parent kills the run here.
    conv.ConvertStatus = [&](int64_t&) {
      const char ready = 'r';
      (void)!write(pipeEnds[1], &ready, 1);
      pause();
    };
    conv.WordConv(in.string(), kSurekhCode, out.string(), 1040109);
    _exit(1);
  }
  close(pipeEnds[1]);
  char ready = 0;
  ASSERT_EQ(read(pipeEnds[0], &ready, 1), 1);
  close(pipeEnds[0]);
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(readFile(out), "the earlier output");
  EXPECT_EQ(namesIn(file("out")), before);
}

bool underAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

// The peak of the process's resident memory (VmHWM), in kB.
long peakKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// A run of 8 M characters once cost the walk some 11 times its size in memory, in copies of its text on the way
// (87 MB into a legacy face). Now its conversion, in a child that first hands back the memory it inherited free and
// starts its peak afresh, raises the peak by less than 48 MB: 4 times the run, and room for the engine's own
// pages. Under AddressSanitizer, whose quarantine keeps freed memory, it is left to the benchmark
// (bench/office/wordrun_bench).
TEST_F(Office, ALongRunConvertsInBoundedMemory) {
  if (underAddressSanitizer()) GTEST_SKIP() << "memory is measured in the normal build";
  RunnerScope runnerScope(runner_);
  constexpr size_t kRun = size_t(8) << 20;
  const std::string sentence = surekh("पुणे ही महाराष्ट्राची सांस्कृतिक राजधानी मानली जाते. ");
  const size_t sentenceLength = size_t(QString::fromUtf8(sentence.c_str()).size());
  std::string text;
  for (size_t characters = 0; characters < kRun; characters += sentenceLength) text += sentence;
  const fs::path in = file("long.docx");
  writeFile(in, docxPackage(para(wordRun(kSurekh, text))));
  std::string().swap(text);
  // The engine, the font lists and the state folder are taken up before the child starts.
  writeFile(file("small.docx"), docxPackage(para(wordRun(kSurekh, surekh("एक")))));
  clsWordConv warm;
  ASSERT_EQ(warm.WordConv(file("small.docx").string(), kSurekhCode, file("warm.docx").string(), 1040109),
            OfficeResult(std::string("True")));
  for (int32_t target : {1040109, 1000105}) {
    SCOPED_TRACE(target);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeEnds[0]);
      malloc_trim(0);
      std::ofstream("/proc/self/clear_refs") << "5";
      const long before = peakKb();
      clsWordConv conv;
      const OfficeResult r = conv.WordConv(in.string(), kSurekhCode, file("out.docx").string(), target);
      const long grown = r == OfficeResult(std::string("True")) && before >= 0 ? peakKb() - before : -1;
      (void)!write(pipeEnds[1], &grown, sizeof grown);
      _exit(0);
    }
    close(pipeEnds[1]);
    long grown = -1;
    ASSERT_EQ(read(pipeEnds[0], &grown, sizeof grown), ssize_t(sizeof grown));
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_GE(grown, 0) << "the conversion failed";
    EXPECT_LT(grown, 48 * 1024) << "kB the peak rose by";
  }
}

TEST_F(Office, EmptyProtectedAndDamagedDocumentsWriteNothing) {
  RunnerScope runnerScope(runner_);
  const fs::path out = file("out.docx");
  clsWordConv conv;

  writeFile(file("empty.docx"), docxPackage(para(wordRun(kSurekh, "   ")) + "<w:p/>"));
  EXPECT_EQ(conv.WordConv(file("empty.docx").string(), 1130103, out.string(), 1040109),
            OfficeResult(std::string("EmptyDoc")));
  EXPECT_FALSE(fs::exists(out));

  const fs::path in = file("in.docx");
  writeFile(in, docxPackage(para(wordRun(kSurekh, surekh("एक")))));
  writeFile(file(".~lock.out.docx#"), "open elsewhere");
  runner_.shown.clear();
  EXPECT_EQ(conv.WordConv(in.string(), 1130103, out.string(), 1040109), OfficeResult(std::string("OpFileOpen")));
  EXPECT_EQ(runner_.shown, std::vector<QString>{"frmMsgBoxDv"}) << "msg034";
  EXPECT_FALSE(fs::exists(out));
  fs::remove(file(".~lock.out.docx#"));
  // The input under any name of its file is no output: itself, a symbolic or a hard link, a path through "." or
  // "..". It keeps every byte.
  const std::string document = readFile(in);
  fs::create_directories(file("sub"));
  fs::create_symlink(in, file("link.docx"));
  fs::create_hard_link(in, file("hard.docx"));
  for (const fs::path& alias : {in, file("link.docx"), file("hard.docx"), file(".") / "in.docx",
                                file("sub") / ".." / "in.docx"}) {
    EXPECT_EQ(conv.WordConv(in.string(), 1130103, alias.string(), 1040109), OfficeResult(std::string("OpFileOpen")))
        << alias;
    EXPECT_EQ(readFile(in), document) << alias;
    EXPECT_EQ(fs::hard_link_count(in), 2u) << alias;
  }

  std::string good = readFile(in);
  const std::string badXml = docxPackage("<w:p><w:r><w:t>open</w:p>");
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {{"not a zip", "this is not a document"},
               {"truncated", good.substr(0, good.size() - 200)},
               {"no main part", makeZip({{"[Content_Types].xml", "<Types/>"}})},
               {"bad XML", badXml}};
  for (const Case& c : cases) {
    writeFile(file("bad.docx"), c.bytes);
    EXPECT_EQ(conv.WordConv(file("bad.docx").string(), 1130103, out.string(), 1040109), OfficeResult())
        << c.what;
    EXPECT_FALSE(conv.lastError().empty()) << c.what;
    EXPECT_FALSE(fs::exists(out)) << c.what;
  }
}

TEST_F(Office, UnlistedFontAnswers) {
  RunnerScope runnerScope(runner_);
  const fs::path in = file("in.docx"), out = file("out.docx");
  const std::string text = surekh("एक");
  writeFile(in, docxPackage(para(wordRun("Marathi Unknown", text))));
  clsWordConv conv;
  // Closed without an answer: the run stays exactly as it was.
  ASSERT_EQ(conv.WordConv(in.string(), 1130103, out.string(), 1040109), OfficeResult(std::string("True")));
  EXPECT_EQ(paragraphs(out)[0], text);
  EXPECT_EQ(fontOfText(out, text), "Marathi Unknown");

  // The English answer, confirmed: the font goes to the English list and its run, English text, stays.
  runner_.on("frmAddToFontList", [](QDialog& d) {
    auto& f = static_cast<office::frmAddToFontList&>(d);
    f.engClick();
    f.okClick();
  });
  runner_.on("frmMsgBoxDv", [](QDialog& d) { static_cast<ui::frmMsgBoxDv&>(d).okClick(); });  // msg089
  runner_.on("frmMsgBoxDv", [](QDialog& d) { static_cast<ui::frmMsgBoxDv&>(d).okClick(); });  // msg049
  ASSERT_EQ(conv.WordConv(in.string(), 1130103, out.string(), 1040109), OfficeResult(std::string("True")));
  EXPECT_EQ(conv.fontState().AnsweredFontCode, 1100004);
  db::Database user = db::Database::open(office::userDatabase(clsRegistry()));
  EXPECT_EQ(user.openQuery("SELECT count(*) FROM EnglishList WHERE Font_Name = ?", {"Marathi Unknown"}).Field(0).text(), "1");
  // Now listed: asked no more.
  runner_.shown.clear();
  office::FontLookup lookup(conv.fontState());
  EXPECT_EQ(lookup.GetFontCode("Marathi Unknown"), std::optional<std::string>("1100004"));
  EXPECT_TRUE(runner_.shown.empty());
}

TEST_F(Office, DevanagariAnswerStoresTheFontWithItsCode) {
  RunnerScope runnerScope(runner_);
  office::OfficeFontState state(office::ConverterKind::Workbook);
  office::FontLookup lookup(state);
  runner_.on("frmAddToFontList", [](QDialog& d) {
    auto& f = static_cast<office::frmAddToFontList&>(d);
    EXPECT_FALSE(f.swfOk->isEnabled()) << "OK waits for an answer";
    f.devClick();
    f.okClick();
  });
  runner_.on("frmAddFont", [](QDialog& d) {
    auto& f = static_cast<office::frmAddFont&>(d);
    f.dbcFontCode->setCurrentIndex(f.dbcFontCode->findText("ISFOC DV-TT Surekh"));
    f.dbcProduct->setCurrentIndex(f.dbcProduct->findText("ISM"));
    f.addClick();
  });
  EXPECT_EQ(lookup.GetFontCode("Surekh Copy"), std::optional<std::string>("1130103"));
  db::Database user = db::Database::open(office::userDatabase(clsRegistry()));
  db::Recordset rs = user.openQuery("SELECT Product_Name, Font_Code FROM UserList WHERE Font_Name = ?", {"Surekh Copy"});
  ASSERT_FALSE(rs.Eof());
  EXPECT_EQ(rs.Field(0).text(), "ISM");
  EXPECT_EQ(rs.Field(1).text(), "ISFOC DV-TT Surekh") << "the code's display name";
  runner_.shown.clear();
  EXPECT_EQ(lookup.GetFontCode("Surekh Copy"), std::optional<std::string>("1130103"));
  EXPECT_TRUE(runner_.shown.empty()) << "found in the user's list, asked no more";
  // The answer neither: nothing stored, the font counts as English.
  runner_.on("frmAddToFontList", [](QDialog& d) {
    auto& f = static_cast<office::frmAddToFontList&>(d);
    f.engClick();
    f.cancelOptionClick();
    f.okClick();
  });
  EXPECT_EQ(lookup.GetFontCode("Neither Font"), std::optional<std::string>("1100004"));
  EXPECT_TRUE(user.openQuery("SELECT * FROM EnglishList WHERE Font_Name = ?", {"Neither Font"}).Eof());
}

TEST_F(Office, SeveralCodesAreChosenOnceAndRemembered) {
  RunnerScope runnerScope(runner_);
  office::OfficeFontState state(office::ConverterKind::Workbook);
  office::FontLookup lookup(state);
  db::Database main = db::Database::open(office::mainDatabase(clsRegistry()));
  std::vector<std::string> ids;
  for (auto rs = main.openQuery("SELECT Font_Code_Id FROM FontCode WHERE Font_Code IN (SELECT Font_Code FROM "
                                "FontList WHERE Font_Name = ?)", {"SHREE-DEV-0708"});
       !rs.Eof(); rs.MoveNext())
    ids.push_back(rs.Field(0).text());
  ASSERT_EQ(ids.size(), 2u);
  runner_.on("frmMultipleFonts", [](QDialog& d) {
    auto& f = static_cast<office::frmMultipleFonts&>(d);
    EXPECT_FALSE(f.swfAdd->isEnabled()) << "Add waits for a choice";
    f.entryClicked(1);
    f.addClick();
  });
  EXPECT_EQ(lookup.GetFontCode("SHREE-DEV-0708"), std::optional<std::string>(ids[1]));
  EXPECT_EQ(state.ChosenCodeIndex, 1);
  runner_.shown.clear();
  EXPECT_EQ(lookup.GetFontCode("shree-dev-0708"), std::optional<std::string>(ids[1])) << "reused, names without case";
  EXPECT_TRUE(runner_.shown.empty());
  // One code: no question. A name with a double quote matches only itself.
  EXPECT_EQ(lookup.GetFontCode("DV-TTSurekh"), std::optional<std::string>("1130103"));
  EXPECT_EQ(lookup.GetFontCode("Arial"), std::optional<std::string>("1100004"));
  EXPECT_EQ(lookup.GetFontCode("Arial\" OR \"1\"=\"1"), std::nullopt);
}

// Nobody to answer: no dialog is shown and nothing is written to the user's lists. A face several codes share is
// taken in the input code when that is one of them; a face the lists do not settle is left (nothing) or, when
// asked, taken in the input code; each is recorded with its reason, once per run asked about.
TEST_F(Office, UnattendedFontAnswers) {
  RunnerScope runnerScope(runner_);
  db::Database main = db::Database::open(office::mainDatabase(clsRegistry()));
  std::vector<int32_t> shared;
  for (auto rs = main.openQuery("SELECT Font_Code_Id FROM FontCode WHERE Font_Code IN (SELECT Font_Code FROM "
                                "FontList WHERE Font_Name = ?)", {"SHREE-DEV-0708"});
       !rs.Eof(); rs.MoveNext())
    shared.push_back(int32_t(*rs.Field(0).integer()));
  ASSERT_EQ(shared.size(), 2u);
  struct Case {
    int32_t inputCode;
    bool fromInput;
    const char* face;
    std::optional<std::string> code;
    std::string reason;  // empty: settled without a note
  } cases[] = {
      {shared[1], false, "SHREE-DEV-0708", std::to_string(shared[1]), ""},
      {kSurekhCode, false, "SHREE-DEV-0708", std::nullopt,
       "several codes share it (" + std::to_string(shared[0]) + ", " + std::to_string(shared[1]) +
           "), none of them the input code"},
      {kSurekhCode, true, "SHREE-DEV-0708", std::to_string(kSurekhCode),
       "several codes share it (" + std::to_string(shared[0]) + ", " + std::to_string(shared[1]) +
           "), none of them the input code"},
      {kSurekhCode, false, "Marathi Unknown", std::nullopt, "no font list knows it"},
      {kSurekhCode, true, "Marathi Unknown", std::to_string(kSurekhCode), "no font list knows it"},
      {kSurekhCode, false, "DV-TTSurekh", std::string("1130103"), ""},
  };
  for (const Case& c : cases) {
    office::OfficeFontState state(office::ConverterKind::Word);
    state.unattended = office::UnattendedFonts{c.inputCode, c.fromInput};
    office::FontLookup lookup(state);
    EXPECT_EQ(lookup.GetFontCode(c.face), c.code) << c.face << " " << c.fromInput;
    EXPECT_EQ(lookup.GetFontCode(c.face), c.code) << "asked again, answered alike";
    if (c.reason.empty()) {
      EXPECT_TRUE(state.unsettled.empty()) << c.face;
    } else {
      ASSERT_EQ(state.unsettled.count(c.face), 1u) << c.face;
      EXPECT_EQ(state.unsettled[c.face].reason, c.reason);
      EXPECT_EQ(state.unsettled[c.face].runs, 2);
      EXPECT_EQ(state.unsettled[c.face].fromInput, c.fromInput);
    }
  }
  EXPECT_TRUE(runner_.shown.empty());
  db::Database user = db::Database::open(office::userDatabase(clsRegistry()));
  EXPECT_TRUE(user.openQuery("SELECT * FROM EnglishList WHERE Font_Name = ?", {"Marathi Unknown"}).Eof());
  EXPECT_TRUE(user.openQuery("SELECT * FROM UserList WHERE Font_Name = ?", {"Marathi Unknown"}).Eof());
}

// The workbook converter takes its sheets without the dialog: every worksheet, or those named (letter case aside);
// a name the workbook does not have, or a chart sheet, is refused before any choice is changed.
TEST_F(Office, SheetsTakenWithoutTheDialog) {
  RunnerScope runnerScope(runner_);
  const fs::path in = file("in.xlsx");
  const std::string row = "<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c></row>";
  writeFile(in, xlsxPackage({{"Data", row}, {"Other", row}, {"Third", row}}, {surekh("घर")}, kSurekh));
  clsSheetConv conv;
  SelectedSheets().assign(201, true);
  EXPECT_EQ(conv.TakeSheets(in.string(), {}), (std::vector<std::string>{"Data", "Other", "Third"}));
  EXPECT_EQ(std::vector<bool>(SelectedSheets().begin(), SelectedSheets().begin() + 5),
            (std::vector<bool>{false, true, true, true, false}));
  EXPECT_EQ(conv.TakeSheets(in.string(), {"third", "DATA"}), (std::vector<std::string>{"Data", "Third"}));
  EXPECT_EQ(std::vector<bool>(SelectedSheets().begin(), SelectedSheets().begin() + 4),
            (std::vector<bool>{false, true, false, true}));
  EXPECT_THROW(conv.TakeSheets(in.string(), {"Data", "Summary"}), std::invalid_argument);
  EXPECT_TRUE(SelectedSheets()[3]) << "a refused choice changes nothing";
  writeFile(file("bad.xlsx"), "not a workbook");
  EXPECT_THROW(conv.TakeSheets(file("bad.xlsx").string(), {}), std::exception);
  EXPECT_TRUE(runner_.shown.empty());

  // The named sheets are the ones converted, and the conversion counts its cells.
  conv.TakeSheets(in.string(), {"Other"});
  ASSERT_EQ(conv.xl2xl(in.string(), file("out.xlsx").string(), "1130103", "1040109"),
            OfficeResult(std::string("True")));
  EXPECT_EQ(conv.ConvertedCells, 1);
}

TEST_F(Office, ConvertWordTextPiecesTailsAndUnicode) {
  ConvFrontOptions options;
  options.engineLibrary = FAKE_ENGINE_PATH;
  options.appPath = KARVELO_APP_DIR;
  auto module = std::make_shared<ConvFrontModule>(options);
  clsWordConv conv(module);
  // An English run in a document that is not English comes back as it was.
  EXPECT_EQ(conv.ConvertWordText(u"Hello", 1100004, 1130103), u"Hello");
  // 900 characters without a break go as 500 and then the remaining 400.
  std::u16string run(900, u'k');
  std::string converted = cp1252::narrow(conv.ConvertWordText(run, 1150103, 1130103));
  EXPECT_EQ(converted, "{1150103>1130103:" + std::string(500, 'k') + "}{1150103>1130103:" + std::string(400, 'k') + "}");
  // A piece ends on a blank within reach.
  std::u16string words = std::u16string(250, u'a') + u' ' + std::u16string(200, u'b');
  converted = cp1252::narrow(conv.ConvertWordText(words, 1150103, 1130103));
  EXPECT_EQ(converted, "{1150103>1130103:" + std::string(250, 'a') + " }{1150103>1130103:" + std::string(200, 'b') + "}");
  // Unicode Devanagari goes as ISCII and comes back as Unicode.
  converted = utf8(conv.ConvertWordText(u"\u0958", 1040109, 1130103));
  EXPECT_EQ(converted, cp1252::toUtf8("{1000105>1130103:\xB3\xE9}"));
}

TEST(Iscii, TheExchangeBothWays) {
  struct Case {
    std::u16string unicode;
    const char* iscii;
  } cases[] = {{u"\u0958", "\xB3\xE9"}, {u"\u0965", "\xEA\xEA"}, {u"\u0950", "\xA1\xE9"},
               {u"\u093D", "\xEA\xE9"}, {u"\u0944", "\xDF\xE9"}, {u"\u0966\u096F", "\xF1\xFA"},
               {u"a 1", "a 1"}, {u"\u0915\u094D\u0937", "\xB3\xE8\xD6"}};
  for (const Case& c : cases) {
    EXPECT_EQ(iscii::fromUtf16(c.unicode), c.iscii) << c.iscii;
    EXPECT_EQ(iscii::toUtf16(c.iscii), c.unicode) << c.iscii;
  }
  EXPECT_EQ(iscii::toUtf16("\xE8\xE9"), u"\u094D\u200D") << "the soft halant is the virama with a joiner";
  EXPECT_EQ(iscii::toUtf16("\xB8\xE9"), u"\u091A\u093C") << "a nukta after another letter is kept";
}

TEST_F(Office, WorkbookConvertsTheChosenSheetsOnTheirUsedRange) {
  RunnerScope runnerScope(runner_);
  const fs::path in = file("in.xlsx"), out = file("out.xlsx");
  const std::string rich = "<r><rPr><rFont val=\"DV-TTSurekh\"/></rPr><t>" + esc(surekh("गाव")) +
                           "</t></r><r><rPr><rFont val=\"Arial\"/></rPr><t xml:space=\"preserve\"> Pune</t></r>";
  const std::string data =
      "<row r=\"3\"><c r=\"C3\" s=\"1\" t=\"s\"><v>0</v></c><c r=\"D3\" s=\"1\"><v>42</v></c></row>"
      "<row r=\"4\"><c r=\"C4\" s=\"1\" t=\"inlineStr\"><is><t>" + esc(surekh("नाव")) + "</t></is></c>"
      "<c r=\"D4\" s=\"1\" t=\"str\"><f>C4&amp;\"x\"</f><v>" + esc(surekh("नाव")) + "x</v></c></row>"
      "<row r=\"5\"><c r=\"C5\" s=\"1\" t=\"b\"><v>1</v></c><c r=\"D5\" s=\"2\"><v>45000</v></c>"
      "<c r=\"E5\" s=\"1\" t=\"s\"><v>1</v></c></row>"
      "<row r=\"6\"><c r=\"E6\" s=\"1\" t=\"s\"><v>2</v></c><c r=\"D6\" s=\"1\" t=\"s\"><v>3</v></c></row>";
  const std::string other = "<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c></row>";
  writeFile(in, xlsxPackage({{"Data", data}, {"Other", other}}, {surekh("नमस्कार"), "1,234.50", rich, "   "}, kSurekh));
  const std::string original = readFile(in);

  SelectedSheets().assign(201, false);
  clsSheetConv conv;
  EXPECT_EQ(conv.xl2xl(in.string(), out.string(), "1130103", "1040109"), OfficeResult(std::string("EmptyExcel")));
  EXPECT_FALSE(fs::exists(out));

  SelectedSheets()[1] = true;
  int64_t total = 0;
  conv.ConvertStatusForExcel = [&](int64_t& count) { total += count; };
  ASSERT_EQ(conv.xl2xl(in.string(), out.string(), "1130103", "1040109"), OfficeResult(std::string("True")))
      << conv.lastError();
  EXPECT_EQ(readFile(in), original);
  EXPECT_EQ(conv.MaxValueForProBar, 4 * 3) << "the used range C3:E6";
  EXPECT_EQ(total, conv.MaxValueForProBar);

  ooxml::Package book = ooxml::Package::open(out);
  pugi::xml_document sheet = book.readXml("xl/worksheets/sheet1.xml");
  pugi::xml_document sst = book.readXml("xl/sharedStrings.xml");
  auto shared = [&](pugi::xml_node c) {
    std::string text;
    pugi::xml_node si = sst.child("sst").find_child([&, i = 0](pugi::xml_node) mutable {
      return i++ == c.child("v").text().as_int();
    });
    for (pugi::xpath_node t : si.select_nodes("t | r/t")) text += t.node().text().get();
    return text;
  };
  auto cell = [&](const char* ref) { return sheet.select_node((std::string("//c[@r='") + ref + "']").c_str()).node(); };
  EXPECT_EQ(shared(cell("C3")), "नमस्कार");
  EXPECT_EQ(std::string(cell("C4").child("is").child("t").text().get()), "नाव");
  EXPECT_EQ(std::string(cell("D3").child("v").text().get()), "42");
  EXPECT_STREQ(cell("D3").attribute("s").value(), "1") << "a number keeps its style";
  EXPECT_STREQ(cell("D4").child("f").text().get(), "C4&\"x\"") << "a formula stays";
  EXPECT_STREQ(cell("C5").attribute("t").value(), "b");
  EXPECT_STREQ(cell("D5").child("v").text().get(), "45000") << "a date stays a date";
  EXPECT_EQ(shared(cell("E5")), "1,234.50") << "text that reads as a number stays";
  EXPECT_EQ(shared(cell("E6")), "गाव Pune") << "each piece of rich text from its own font";
  EXPECT_EQ(shared(cell("D6")), "   ");
  pugi::xml_document styles = book.readXml("xl/styles.xml");
  const int xf = cell("C3").attribute("s").as_int();
  const int font = styles.select_nodes("//cellXfs/xf")[size_t(xf)].node().attribute("fontId").as_int();
  EXPECT_STREQ(styles.select_nodes("//fonts/font")[size_t(font)].node().child("name").attribute("val").value(), kOutputFace);
  EXPECT_EQ(book.read("xl/worksheets/sheet2.xml"), ooxml::Package::open(in).read("xl/worksheets/sheet2.xml"))
      << "a sheet not chosen stays as it was";

  KARVELO_REQUIRE_PROGRAM("soffice");
  const auto csv = libreOfficeText(out, "csv:Text - txt - csv (StarCalc):44,34,76", dir_);
  ASSERT_TRUE(csv);
  EXPECT_NE(csv->find("नमस्कार"), std::string::npos) << *csv;
  EXPECT_NE(csv->find("42"), std::string::npos) << *csv;
}

// Documents LibreOffice wrote (tests/office/fixtures, made by make_fixtures.py with the commands it names).
TEST_F(Office, DocumentsMadeByLibreOffice) {
  RunnerScope runnerScope(runner_);
  const fs::path fixtures = fs::path(KARVELO_SOURCE_DIR) / "tests/office/fixtures";
  clsWordConv conv;
  const fs::path out = file("lo-out.docx");
  ASSERT_EQ(conv.WordConv((fixtures / "lo-marathi.docx").string(), 1130103, out.string(), 1040109),
            OfficeResult(std::string("True")))
      << conv.lastError();
  std::vector<std::string> body = paragraphs(out);
  ASSERT_GE(body.size(), 3u);
  EXPECT_EQ(body[0], "नमस्कार Karvelo मित्र");
  EXPECT_EQ(body[1], "घर");
  EXPECT_EQ(body[2], "पुणे");
  EXPECT_EQ(paragraphs(out, "word/header1.xml"), std::vector<std::string>{"शीर्षक"});
  EXPECT_EQ(paragraphs(out, "word/footer1.xml"), std::vector<std::string>{"पान"});
  pugi::xml_document doc = ooxml::Package::open(out).readXml("word/document.xml");
  EXPECT_TRUE(doc.select_node("//w:hyperlink//w:t"));
  EXPECT_TRUE(doc.select_node("//w:drawing"));

  SelectedSheets().assign(201, false);
  SelectedSheets()[1] = true;
  clsSheetConv sheets;
  const fs::path book = file("lo-out.xlsx");
  ASSERT_EQ(sheets.xl2xl((fixtures / "lo-workbook.xlsx").string(), book.string(), "1130103", "1040109"),
            OfficeResult(std::string("True")))
      << sheets.lastError();
  ooxml::Package input = ooxml::Package::open(fixtures / "lo-workbook.xlsx");
  ooxml::Package output = ooxml::Package::open(book);
  EXPECT_EQ(output.read("xl/worksheets/sheet2.xml"), input.read("xl/worksheets/sheet2.xml"));
  pugi::xml_document sheet = output.readXml("xl/worksheets/sheet1.xml");
  EXPECT_STREQ(sheet.select_node("//c[@r='D4']/f").node().text().get(), "D3*2");

  KARVELO_REQUIRE_PROGRAM("soffice");
  auto text = libreOfficeText(out, "txt:Text (encoded):UTF8", dir_);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("नमस्कार Karvelo मित्र"), std::string::npos) << *text;
  auto csv = libreOfficeText(book, "csv:Text - txt - csv (StarCalc):44,34,76", dir_);
  ASSERT_TRUE(csv);
  EXPECT_NE(csv->find("गाव,42"), std::string::npos) << *csv;
  EXPECT_NE(csv->find("नाव,84"), std::string::npos) << *csv;
}

TEST_F(Office, LegacyFilesGoThroughLibreOffice) {
  RunnerScope runnerScope(runner_);
  KARVELO_REQUIRE_PROGRAM("soffice");
  const fs::path docx = file("legacy.docx");
  writeFile(docx, docxPackage(para(wordRun(kSurekh, surekh("नमस्कार")))));
  ASSERT_TRUE(libreOfficeText(docx, "doc:MS Word 97", dir_));
  const fs::path doc = file("legacy.doc");
  ASSERT_TRUE(fs::exists(doc));
  clsWordConv conv;
  ASSERT_EQ(conv.WordConv(doc.string(), 1130103, file("fromdoc.docx").string(), 1040109),
            OfficeResult(std::string("True")))
      << conv.lastError();
  EXPECT_EQ(paragraphs(file("fromdoc.docx"))[0], "नमस्कार");

  const fs::path xlsx = file("legacy.xlsx");
  writeFile(xlsx, xlsxPackage({{"Sheet1", "<row r=\"2\"><c r=\"B2\" s=\"1\" t=\"s\"><v>0</v></c></row>"}},
                              {surekh("गाव")}, kSurekh));
  ASSERT_TRUE(libreOfficeText(xlsx, "xls:MS Excel 97", dir_));
  EXPECT_EQ(SheetNames(file("legacy.xls")), std::vector<std::string>{"Sheet1"});
  SelectedSheets().assign(201, false);
  SelectedSheets()[1] = true;
  clsSheetConv sheets;
  ASSERT_EQ(sheets.xl2xl(file("legacy.xls").string(), file("fromxls.xlsx").string(), "1130103", "1040109"),
            OfficeResult(std::string("True")))
      << sheets.lastError();
  auto csv = libreOfficeText(file("fromxls.xlsx"), "csv:Text - txt - csv (StarCalc):44,34,76", dir_);
  ASSERT_TRUE(csv);
  EXPECT_NE(csv->find("गाव"), std::string::npos) << *csv;
}

TEST_F(Office, SheetChoiceDialog) {
  RunnerScope runnerScope(runner_);
  SelectedSheets().assign(201, false);
  SelectedSheets()[5] = true;
  FrmSelectSheet form({"A", "B", "C"});
  form.optSelAllFields->setChecked(true);
  form.allClick();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(form.lstSelFields->item(i)->isSelected());
  form.lstSelFields->item(1)->setSelected(false);
  form.listClick();
  EXPECT_FALSE(form.optSelAllFields->isChecked());
  EXPECT_TRUE(form.lstSelFields->item(0)->isSelected()) << "unticking by the list leaves the others";
  form.okClick();
  EXPECT_EQ(std::vector<bool>(SelectedSheets().begin(), SelectedSheets().begin() + 6),
            (std::vector<bool>{false, true, false, true, false, true}));
  FrmSelectSheet again({"A", "B", "C"});
  again.cancelClick();
  EXPECT_TRUE(SelectedSheets()[1]) << "Cancel keeps the earlier choice";
}

TEST_F(Office, NewVendorAndProductDialogs) {
  RunnerScope runnerScope(runner_);
  office::OfficeFontState state(office::ConverterKind::Word);
  office::frmNewVender vendor(state);
  EXPECT_FALSE(vendor.swfOk->isEnabled());
  vendor.txtVenderName->setText(" Lipi Works ");
  EXPECT_FALSE(vendor.swfOk->isEnabled()) << "both texts are needed";
  vendor.txtCity->setText("Nashik");
  EXPECT_TRUE(vendor.swfOk->isEnabled());
  vendor.addClick();
  db::Database user = db::Database::open(office::userDatabase(clsRegistry()));
  EXPECT_EQ(user.openQuery("SELECT city FROM Vender WHERE Vender_Name = ?", {" Lipi Works "}).Field(0).text(), "Nashik")
      << "stored as typed";
  office::frmNewVender twice(state);
  twice.txtVenderName->setText(" lipi works ");
  twice.txtCity->setText("Pune");
  runner_.shown.clear();
  twice.addClick();
  EXPECT_EQ(runner_.shown, std::vector<QString>{"frmMsgBoxDv"}) << "msg085";
  EXPECT_TRUE(twice.txtVenderName->text().isEmpty());
  twice.cancelClick();
  EXPECT_EQ(state.DialogCancelMark, "VenderClick");

  office::frmNewProduct product(state, " Lipi Works ");
  product.txtProductName->setText("Lipi Fonts");
  product.addClick();
  EXPECT_EQ(user.openQuery("SELECT Vender_Name FROM Product WHERE Product_Name = ?", {"Lipi Fonts"}).Field(0).text(),
            " Lipi Works ");
}

// The dialog's fixed English captions are laid out for a narrower face than the one that stands in for it: each
// still reads whole in its box.
TEST_F(Office, WordChoiceDialogCaptionsFitTheirBoxes) {
  RunnerScope runnerScope(runner_);
  auto module = std::make_shared<ConvFrontModule>();
  const fs::path folder = dir_ / "Data";
  fs::create_directories(folder);
  FrmConvMode form(*module, WordChoice{"namaskar", "\xC6\xCC\xDA\xD5\xB3\xDA\xCF", folder});
  for (const QLabel* l : form.findChildren<QLabel*>()) {
    if (l->text().isEmpty()) continue;
    const QFontMetrics m(l->font());
    EXPECT_LE(m.boundingRect(QRect(0, 0, l->width(), 1 << 20), Qt::TextWordWrap, l->text()).height(), l->height())
        << l->objectName().toStdString();
    for (const QString& word : l->text().split(' '))
      EXPECT_LE(m.horizontalAdvance(word), l->width()) << l->objectName().toStdString();
  }
  QCheckBox* box = form.ChkIgnoreAll;
  box->ensurePolished();
  const int room = box->width() - box->style()->pixelMetric(QStyle::PM_IndicatorWidth) -
                   box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
  EXPECT_LE(QFontMetrics(box->font()).horizontalAdvance(box->text()), room);
  EXPECT_EQ(box->text(), "Switch To Fast Mode");
}

// In each interface script the dialog's labels and check box show that script's captions, and each still reads
// whole in its box: Devanagari runs taller and wider than the English the boxes were laid out for.
TEST_F(Office, WordChoiceDialogIsCaptionedInEachScriptAndEachCaptionFits) {
  RunnerScope runnerScope(runner_);
  auto module = std::make_shared<ConvFrontModule>();
  const fs::path folder = dir_ / "Data";
  fs::create_directories(folder);
  struct Case {
    const char* script;
    const char* ignore;
    const char* fastMode;
  };
  const Case cases[] = {{"DV", "दुर्लक्ष करा", "यापुढे जलद रूपांतर"},
                        {"HN", "अनदेखा करें", "आगे से तेज़ रूपांतरण"},
                        {"EN", "Ignore", "Switch To Fast Mode"}};
  for (const Case& c : cases) {
    scope_->set("Software\\Karvelo", "ScriptName", c.script);
    FrmConvMode form(*module, WordChoice{"namaskar", "\xC6\xCC\xDA\xD5\xB3\xDA\xCF", folder});
    EXPECT_EQ(ui::shownText(form.Label1).normalized(QString::NormalizationForm_C),
              QString::fromUtf8(c.ignore).normalized(QString::NormalizationForm_C))
        << c.script;
    EXPECT_EQ(ui::shownText(form.ChkIgnoreAll).normalized(QString::NormalizationForm_C),
              QString::fromUtf8(c.fastMode).normalized(QString::NormalizationForm_C))
        << c.script;
    for (const QLabel* l : {form.LblEnglishWord, form.LblHindiWord, form.LblSelWord, form.LblSaveDict, form.Label2,
                            form.Label1}) {
      const std::string where = std::string(c.script) + " " + l->objectName().toStdString();
      ASSERT_FALSE(l->text().isEmpty()) << where;
      const QFontMetrics m(l->font());
      EXPECT_LE(m.boundingRect(QRect(0, 0, l->width(), 1 << 20), Qt::TextWordWrap, l->text()).height(), l->height())
          << where;
      for (const QString& word : l->text().split(' ')) EXPECT_LE(m.horizontalAdvance(word), l->width()) << where;
    }
    QCheckBox* box = form.ChkIgnoreAll;
    box->ensurePolished();
    const int room = box->width() - box->style()->pixelMetric(QStyle::PM_IndicatorWidth) -
                     box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    EXPECT_LE(QFontMetrics(box->font()).horizontalAdvance(box->text()), room) << c.script;
    // The vowel signs above and below the line are not cut, and the box stays clear of the labels over it.
    EXPECT_LE(QFontMetrics(box->font()).height(), box->height()) << c.script;
    EXPECT_GE(box->y(), form.Label1->geometry().bottom()) << c.script;
    EXPECT_TRUE(runner_.messages.empty()) << c.script;
  }
}

TEST_F(Office, WordChoiceDialogTakesTheWordInTheBox) {
  RunnerScope runnerScope(runner_);
  auto module = std::make_shared<ConvFrontModule>();
  const fs::path folder = dir_ / "Data";
  fs::create_directories(folder);
  writeFile(folder / "comb.txt", "\xC6\xCC\xDA\xD5\xB3\xDA\xCF\r\n\xC6\xCC\xD5\xB3\xDA\xCF\x7F\r\n");
  FrmConvMode form(*module, WordChoice{"namaskar", "\xC6\xCC\xDA\xD5\xB3\xDA\xCF", folder});
  ASSERT_EQ(form.OptionList->count(), 2);
  EXPECT_EQ(form.OptionList->item(1)->data(Qt::UserRole).toByteArray().indexOf('\x7F'), -1);
  form.OptionList->setCurrentRow(1);
  form.optionClicked();
  form.saveInOutputFile();
  EXPECT_EQ(module->ChosenWord, "\xC6\xCC\xD5\xB3\xDA\xCF");
  FrmConvMode fast(*module, WordChoice{"namaskar", "\xC6\xCC\xDA\xD5\xB3\xDA\xCF", folder});
  fast.ChkIgnoreAll->setChecked(true);
  fast.fastModeClicked();
  EXPECT_EQ(clsRegistry().ReadValue(kHkeyLocalMachine, "Software\\Karvelo", "ConvMode"), "Fast");
  EXPECT_EQ(module->ChosenWord, "\xC6\xCC\xDA\xD5\xB3\xDA\xCF");
}

}  // namespace
