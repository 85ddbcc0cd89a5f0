// The conversion job with nobody to answer, through the real engine, office converters and table road of the
// application folder and its installed font lists: the defaults it takes where the forms would ask (every
// worksheet, every text and memo field, a face no list knows left and counted), what it reports, the current
// folder it leaves alone, and karvelo-convert on top of it.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "conversionjob.h"
#include "cp1252.h"
#include "fixtures.h"
#include "iscii_unicode.h"
#include "jobsuite.h"
#include "ooxml.h"
#include "programs.h"
#include "readers.h"
#include "runner.h"
#include "tables.h"
#include "textcodec.h"

namespace {

namespace fs = std::filesystem;
using karvelo::ConversionJob;
using karvelo::ConvertResult;
using karvelo::JobError;
using karvelo::test::docxPackage;
using karvelo::test::esc;
using karvelo::test::para;
using karvelo::test::readFile;
using karvelo::test::wordRun;
using karvelo::test::writeFile;
using karvelo::test::xlsxPackage;
using karvelo::testsupport::paragraphs;
using karvelo::testsupport::readTable;
using namespace karvelo::tables;

// The application folder must hold the engine library, its ConvDll tables, Main.dll and
// karvelo-convert. The fixtures look for the library, Main.dll and the program, and skip their
// tests when one is absent.
const fs::path kApp = KARVELO_APP_DIR;
const fs::path kData = fs::path(KARVELO_SOURCE_DIR) / "tests" / "transcoder" / "data";
// The command-line tests write these same codes as digits inside their argument strings, for
// example 1130103 for kSurekh, so a code changed here has to be changed there as well.
constexpr int32_t kSurekh = 1130103, kIscii = 1000105, kUnicode = 1040109, kDvbw = 1500104, kKruti = 1370103;

// One settings store and state folder for the whole program: the converters of the process keep the store they
// first read.
const fs::path& suiteFolder() { return karvelo::testsupport::suiteFolder("job"); }

QApplication& app() { return karvelo::testsupport::offscreenApp("conversionjob_test"); }

// Marathi (UTF-8) as our engine writes it in DV-TT Surekh from ISCII: its bytes, and those bytes as the characters of a package (UTF-8).
std::string surekhBytes(const std::string& marathi) {
  // The engine is given ISCII, so the UTF-8 text goes through utf8ToIscii first. Expected values
  // built this way come from the same engine the job uses: the tests check which text the job
  // converts and where it puts it, not whether the engine's glyphs are right.
  karvelo::TextCodeConverter converter(kApp / "libGlyphRecoder.so", kApp / "ConvDll");
  return converter.ConvertText(karvelo::testsupport::utf8ToIscii(marathi), kIscii, kSurekh);
}
// Packages hold XML in UTF-8, so each legacy byte is written as its Windows-1252 character. Use
// this form for .docx and .xlsx text, and surekhBytes for table fields, which take the raw bytes.
std::string surekh(const std::string& marathi) { return karvelo::cp1252::toUtf8(surekhBytes(marathi)); }

// Marathi (UTF-8) as our engine writes it in Kruti Dev 010 from ISCII: its bytes, and those bytes as the characters of a package.
std::string krutiBytes(const std::string& marathi) {
  karvelo::TextCodeConverter converter(kApp / "libGlyphRecoder.so", kApp / "ConvDll");
  return converter.ConvertText(karvelo::testsupport::utf8ToIscii(marathi), kIscii, kKruti);
}
std::string kruti(const std::string& marathi) { return karvelo::cp1252::toUtf8(krutiBytes(marathi)); }

// What a shell command prints.
std::string output(const std::string& command) {
  // A command that cannot be started gives the empty string, the same as one that prints nothing.
  // The exit status is dropped, so a caller has to compare the text itself.
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    // The count from fread is passed to append, so zero bytes in the output are kept; a count of 0
    // ends the loop.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  // The loop variable is unsigned so that a byte above 0x7F indexes the digits from 0 to 15: 0xB3
  // gives c >> 4 = 11 and c & 15 = 3, thus "B3". The digits are upper case because sqlite3's
  // hex(), which one test compares with, prints them so.
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

// The text LibreOffice reads out of a document (`format` "txt:...") or the first worksheet of a workbook ("csv:..."),
// or nothing when LibreOffice could not read it.
std::optional<std::string> libreOfficeText(const fs::path& file, const std::string& format, const fs::path& dir) {
  // Each input gets its own output folder named after its stem, so the readings of a source and of
  // its round trip in one test do not overwrite each other.
  const fs::path outdir = dir / ("lo-" + file.stem().string());
  // A profile inside the test folder keeps the run apart from the user's own LibreOffice, whose
  // running instance could otherwise take over the request. The format is in single quotes because
  // it holds blanks and parentheses. When the 300 seconds run out, timeout returns a status other
  // than 0, which ends as nullopt.
  const std::string command = "timeout 300 soffice -env:UserInstallation=file://" + (dir / "lo-profile").string() +
                              " --headless --convert-to '" + format + "' --outdir " + outdir.string() + " " +
                              file.string() + " > /dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  // The extension is what stands before the first colon of the format: "csv:Text - txt - csv"
  // gives ".csv", so marathi.sheets.xlsx is looked for as marathi.sheets.csv.
  const fs::path out = outdir / (file.stem().string() + "." + format.substr(0, format.find(':')));
  // The exit status alone does not prove that a document was written, so the file itself is looked
  // for before it is read.
  if (!fs::exists(out)) return std::nullopt;
  return readFile(out);
}

// The names of the parts whose bytes differ between two packages, or that only one of them has.
std::vector<std::string> changedParts(const fs::path& a, const fs::path& b) {
  // The first loop finds parts that differ or that b lacks, and the second adds those only b has,
  // so no part is listed twice. The has() test stands before read() so that a part absent from b
  // is not read from it.
  const karvelo::ooxml::Package pa = karvelo::ooxml::Package::open(a), pb = karvelo::ooxml::Package::open(b);
  std::vector<std::string> changed;
  for (const std::string& part : pa.partNames())
    if (!pb.has(part) || pa.read(part) != pb.read(part)) changed.push_back(part);
  for (const std::string& part : pb.partNames())
    if (!pa.has(part)) changed.push_back(part);
  // Sorted so that callers can compare with a literal list, whatever order the packages store
  // their parts in.
  std::sort(changed.begin(), changed.end());
  return changed;
}

// The words of a text, one blank between them.
std::string words(const std::string& text) {
  // The inner replacement turns each stretch of white space, line ends included, into one blank.
  // After it at most one blank is left at either end, so the outer pattern needs to match only
  // one: " a\r\n b " becomes " a b " and then "a b".
  return std::regex_replace(std::regex_replace(text, std::regex("[\\s]+"), " "), std::regex("^ | $"), "");
}

// The text each cell of a worksheet shows (shared or inline string, rich text joined), by reference.
std::map<std::string, std::string> cells(const fs::path& workbook, const std::string& sheetPart) {
  karvelo::ooxml::Package book = karvelo::ooxml::Package::open(workbook);
  pugi::xml_document sheet = book.readXml(sheetPart);
  pugi::xml_document sst = book.readXml("xl/sharedStrings.xml");
  std::vector<pugi::xml_node> items;
  // The position in this list is the number a shared cell stores, so every si has to be kept, rich
  // ones too, in document order.
  for (pugi::xml_node si : sst.child("sst").children("si")) items.push_back(si);
  std::map<std::string, std::string> out;
  for (pugi::xpath_node x : sheet.select_nodes("//c")) {
    pugi::xml_node c = x.node();
    // A cell of type "s" holds an index in its v element; at() throws when that index is past the
    // list, which fails the test instead of giving a wrong text. Other cells give their is
    // element, which is a null node for numbers and sends them to the branch that reads v.
    pugi::xml_node item = std::string_view(c.attribute("t").value()) == "s" ? items.at(c.child("v").text().as_uint())
                                                                             : c.child("is");
    std::string text;
    if (item) {
      // A plain string has its t directly below the item, a rich one has a t in each r. The two
      // paths leave out text nested elsewhere, such as phonetic guides.
      for (pugi::xpath_node t : item.select_nodes("t | r/t")) text += t.node().text().get();
    } else {
      text = c.child("v").text().get();
    }
    out[c.attribute("r").value()] = text;
  }
  return out;
}

// Data: a shared and an inline string in DV-TT Surekh, a number, and a rich string of a piece in a face that no
// list knows and a piece in Arial; Other: one string in DV-TT Surekh.
void makeWorkbook(const fs::path& file) {
  // The rich string is written as markup, so only the legacy text in it is escaped.
  // xml:space="preserve" protects the blank before "Pune", which the expected cell text counts on.
  const std::string rich = "<r><rPr><rFont val=\"Marathi Unknown\"/></rPr><t>" + esc(surekh("गाव")) +
                           "</t></r><r><rPr><rFont val=\"Arial\"/></rPr><t xml:space=\"preserve\"> Pune</t></r>";
  const std::string data = "<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c>"
                           "<c r=\"B1\" s=\"1\"><v>42</v></c></row>"
                           "<row r=\"2\"><c r=\"A2\" s=\"1\" t=\"inlineStr\"><is><t>" + esc(surekh("नाव")) +
                           "</t></is></c><c r=\"B2\" s=\"1\" t=\"s\"><v>1</v></c></row>";
  const std::string other = "<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"s\"><v>2</v></c></row>";
  // The order of the shared strings matters: cell A1 of Data refers to 0, B2 to 1 (the rich
  // string) and A1 of Other to 2. A string put in before them would shift what those cells show.
  writeFile(file, xlsxPackage({{"Data", data}, {"Other", other}}, {surekh("नमस्कार"), rich, surekh("घर")},
                              "DV-TTSurekh"));
}

// Books: two text fields and a memo in DV-TT Surekh, a number; the second record's memo and number are Null.
void makeTable(const fs::path& db) {
  // The database file has to exist before OpenDatabase can open it, so it is created and closed
  // first.
  Workspace::CreateDatabase(db.string(), "").Close();
  Database d = Workspace::OpenDatabase(db.string(), false, false, "");
  TableDef def = Database::CreateTableDef("Books");
  def.Fields = {{"Name", dbText, 40}, {"Note", dbMemo, 0}, {"Pages", dbLong, 4}, {"City", dbText, 40}};
  d.AppendTableDef(def);
  Recordset rs = d.OpenRecordset("Books");
  rs.AddNew();
  // Fields are addressed by their position in def.Fields: 0 Name, 1 Note, 2 Pages, 3 City. The
  // memo is filled with AppendChunk, the others with SetField.
  rs.SetField(0, Value(surekhBytes("नाव")));
  rs.AppendChunk(1, surekhBytes("टीप"));
  rs.SetField(2, Value(12));
  rs.SetField(3, Value(surekhBytes("पुणे")));
  rs.Update();
  rs.AddNew();
  // Only Name and City are set here. Together with the three text values of the first record that
  // makes the 5 converted values the reports are checked for.
  rs.SetField(0, Value(surekhBytes("घर")));
  rs.SetField(3, Value(surekhBytes("गाव")));
  rs.Update();
  rs.Close();
}

// Turns an ISCII field read from an output table back into UTF-8, so that an expected value can be
// written as readable Marathi.
std::string marathi(const Value& iscii) { return karvelo::testsupport::isciiToUtf8(iscii.text()); }

// What a run's own properties say of its face, size and weight: the Latin (and legacy-font) side and the
// complex-script side that Unicode Devanagari is shown with.
struct Shape {
  // The values are kept as the attribute strings of the document, and a missing element or
  // attribute leaves an empty one. Word sizes are in half points, so "32" means 16 points.
  std::string face, complexFace, size, complexSize;
  bool bold = false, complexBold = false;
  bool operator==(const Shape&) const = default;
};
// Lets a failed comparison print both shapes in readable form; an empty part then shows as nothing
// beside its slash.
std::ostream& operator<<(std::ostream& out, const Shape& s) {
  return out << s.face << "/" << s.complexFace << " " << s.size << "/" << s.complexSize << (s.bold ? " b" : "")
             << (s.complexBold ? " bCs" : "");
}
// An element that stands there without w:val switches the property on, as <w:b/> does, because its
// empty value is not "0". A missing element and w:val="0" both give false.
bool toggled(pugi::xml_node n) { return n && std::string_view(n.attribute("w:val").value()) != "0"; }
Shape shapeOfFirstRun(const fs::path& docx) {
  pugi::xml_document doc = karvelo::ooxml::Package::open(docx).readXml("word/document.xml");
  // Takes the first run directly in a body paragraph that has properties of its own; runs in
  // tables or headers do not match the path. Null nodes give empty attributes in pugixml, so a
  // document without such a run yields an empty Shape and no crash.
  pugi::xml_node rPr = doc.select_node("//w:body/w:p/w:r/w:rPr").node();
  return {rPr.child("w:rFonts").attribute("w:ascii").value(), rPr.child("w:rFonts").attribute("w:cs").value(),
          rPr.child("w:sz").attribute("w:val").value(), rPr.child("w:szCs").attribute("w:val").value(),
          toggled(rPr.child("w:b")), toggled(rPr.child("w:bCs"))};
}

// The fixture gives each test a folder, a module and a job of its own. Whatever the job would ask
// or tell a user ends up in runner.shown and messages, so a test can prove that nothing was asked.
// A test fills both ends with sides(), sets choices if it needs any, calls run() and then reads
// report() and the output file.
class Job : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip returns from this method at once, leaving dir and start empty and job null. TearDown
    // still runs then and has to cope with that.
    if (!fs::exists(kApp / "libGlyphRecoder.so") || !fs::exists(kApp / "Main.dll"))
      GTEST_SKIP() << "the engine or the font lists are not built";
    // The test's name keeps the folders apart below the one suite folder that all tests of the
    // program share.
    dir = suiteFolder() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir);
    app();
    // Remembered before any conversion, both for the tests that compare the current folder
    // afterwards and for TearDown.
    start = fs::current_path();
    // The runner is installed before the module and the job exist, so that no form can reach a
    // real screen, where it would wait for an answer.
    karvelo::ui::setFormRunner(&runner);
    module = std::make_shared<karvelo::TranscoderModule>();
    // Message boxes are collected by their id instead of being shown. The callback captures this
    // fixture, so the module must not outlive it.
    module->messageBox = [this](const std::string& id) { messages.push_back(id); };
    job = std::make_unique<ConversionJob>(kApp, module);
  }
  void TearDown() override {
    // The job goes before the module it was built with, and the global pointer to runner is
    // cleared before the fixture, which owns the runner, is destroyed.
    job.reset();
    module.reset();
    karvelo::ui::setFormRunner(nullptr);
    // The current folder is restored before the test folder is deleted, because a test may have
    // moved into a subfolder of it. Both checks matter after a skip, when the paths are empty.
    if (!start.empty()) fs::current_path(start);
    if (!dir.empty()) fs::remove_all(dir);
  }
  // Sets both ends for the next run. The table names stay empty for text files, documents and
  // workbooks. The job's choices are not touched, so a second run in the same test keeps those of
  // the first.
  void sides(const fs::path& in, int32_t inCode, const fs::path& out, int32_t outCode, const std::string& inTable = "",
             const std::string& outTable = "") {
    job->input = {in.string(), inTable, inCode};
    job->output = {out.string(), outTable, outCode};
  }
  // Tests the word the command line prints, so a stopped run ("False") and a failed one ("Empty")
  // both count as not finished.
  bool finished(const ConvertResult& r) const { return ConversionJob::resultWord(r) == "True"; }

  fs::path dir, start;
  karvelo::ui::ScriptedRunner runner;
  std::shared_ptr<karvelo::TranscoderModule> module;
  std::unique_ptr<ConversionJob> job;
  std::vector<std::string> messages;
};

using Face = karvelo::OfficeRunReport::Face;

// ---- workbooks -------------------------------------------------------------------------------------------------

TEST_F(Job, AWorkbookConvertsEveryWorksheetAndLeavesAnUnknownFace) {
  makeWorkbook(dir / "in.xlsx");
  // The input's bytes are kept so that the check after the run can show that the job wrote nothing
  // into its source.
  const std::string before = readFile(dir / "in.xlsx");
  sides(dir / "in.xlsx", kSurekh, dir / "out.xlsx", kUnicode);
  ASSERT_TRUE(finished(job->run())) << messages.size();
  // GoogleTest evaluates the streamed message only when the check fails, so front() is not called
  // on an empty list.
  EXPECT_TRUE(runner.shown.empty()) << "no form is shown: " << runner.shown.front().toStdString();
  EXPECT_EQ(readFile(dir / "in.xlsx"), before);
  EXPECT_EQ(fs::current_path(), start);

  auto data = cells(dir / "out.xlsx", "xl/worksheets/sheet1.xml");
  EXPECT_EQ(data["A1"], "नमस्कार");
  EXPECT_EQ(data["A2"], "नाव");
  EXPECT_EQ(data["B1"], "42");
  EXPECT_EQ(data["B2"], surekh("गाव") + " Pune") << "the unknown face's piece and the English piece stay";
  EXPECT_EQ(cells(dir / "out.xlsx", "xl/worksheets/sheet2.xml")["A1"], "घर");

  const karvelo::JobReport& r = job->report();
  EXPECT_EQ(r.sheets, (std::vector<std::string>{"Data", "Other"}));
  EXPECT_TRUE(r.everySheet);
  EXPECT_EQ(r.unit, "cells");
  // The three are A1 and A2 of Data and A1 of Other. The number in B1 is no text, and the rich
  // cell B2 has no run in a face the job converts.
  EXPECT_EQ(r.converted, 3);
  // Each entry holds the face, the reason, the number of runs and whether they were converted.
  // Arial stands first although the unknown face comes first in the cell.
  EXPECT_EQ(r.faces, (std::vector<Face>{{"Arial", "an English font", 1, false},
                                        {"Marathi Unknown", "no font list knows it", 1, false}}));
  EXPECT_EQ(r.lines(), (std::vector<std::string>{
                           "converted 3 cells of every worksheet: Data, Other",
                           "1 run in font Arial left unconverted: an English font",
                           "1 run in font Marathi Unknown left unconverted: no font list knows it"}));
}

// A Unicode workbook of three worksheets that LibreOffice wrote (Marathi in Mangal pieces beside Latin full stops,
// Hindi sentences in a cell style of Noto Sans Devanagari, a sheet of numbers and English) into Kruti Dev 010 and
// back.
TEST_F(Job, AUnicodeWorkbookOfSeveralSheetsGoesIntoKrutiDevAndBack) {
  const fs::path unicode = kData / "marathi.sheets.xlsx";
  sides(unicode, kUnicode, dir / "kruti.xlsx", kKruti);
  ASSERT_TRUE(finished(job->run())) << messages.size();
  EXPECT_TRUE(runner.shown.empty());
  EXPECT_EQ(job->report().sheets, (std::vector<std::string>{"Marathi", "Hindi", "Numbers"}));
  const std::string sheet[] = {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml", "xl/worksheets/sheet3.xml"};
  auto marathi = cells(dir / "kruti.xlsx", sheet[0]);
  // The expected text converts the sentence and appends the full stop afterwards, since the stop
  // is a piece of its own in a Latin face and must not pass through the engine.
  EXPECT_EQ(marathi["A1"], kruti("महाराष्ट्र राज्याची राजधानी मुंबई आहे") + ".") << "the Latin full stop stays";
  EXPECT_EQ(marathi["A2"], kruti("पुणे हे विद्येचे माहेरघर म्हणून ओळखले जाते") + ".");
  EXPECT_EQ(marathi["B2"], "2.5");
  auto hindi = cells(dir / "kruti.xlsx", sheet[1]);
  EXPECT_EQ(hindi["A1"], kruti("मंगल गृह सौरमंडल में सूर्य से चौथा ग्रह है।"));
  EXPECT_EQ(hindi["A3"], kruti("सौरमंडल के ग्रह दो तरह के होते हैं"));
  EXPECT_EQ(hindi["B4"], "4");
  // The bold 14-point piece keeps its size and weight in the legacy face.
  pugi::xml_document sst = karvelo::ooxml::Package::open(dir / "kruti.xlsx").readXml("xl/sharedStrings.xml");
  // Picks the first string that has a piece in Kruti Dev 010 and takes the first run properties in
  // it. Spreadsheet sizes are in points, so the value is "14" itself, not twice that as in a Word
  // document.
  pugi::xml_node first = sst.select_node("//si[r/rPr/rFont/@val='Kruti Dev 010']/r/rPr").node();
  EXPECT_STREQ(first.child("sz").attribute("val").value(), "14");
  EXPECT_TRUE(first.child("b"));
  const karvelo::ooxml::Package in = karvelo::ooxml::Package::open(unicode);
  // The sheet of numbers and English is listed in the report like the others, yet its part must
  // come out byte for byte as it went in.
  EXPECT_EQ(karvelo::ooxml::Package::open(dir / "kruti.xlsx").read(sheet[2]), in.read(sheet[2]));

  // The second run reads the first one's output with the codes swapped, using the same job, so it
  // also shows that a job can run twice.
  sides(dir / "kruti.xlsx", kKruti, dir / "back.xlsx", kUnicode);
  ASSERT_TRUE(finished(job->run())) << messages.size();
  for (const std::string& part : sheet) EXPECT_EQ(cells(dir / "back.xlsx", part), cells(unicode, part)) << part;

  // Placed after the checks that need only the project's own readers, so those have already been
  // made where LibreOffice is not installed.
  KARVELO_REQUIRE_PROGRAM("soffice");
  const std::string csv = "csv:Text - txt - csv (StarCalc):44,34,76";
  const auto before = libreOfficeText(unicode, csv, dir);
  ASSERT_TRUE(before);
  // The known sentence is looked for first: two readings that both missed the text would be equal
  // as well, and the comparison below would prove nothing.
  EXPECT_NE(before->find("पुणे हे विद्येचे माहेरघर म्हणून ओळखले जाते.,2.5"), std::string::npos) << *before;
  EXPECT_EQ(libreOfficeText(dir / "back.xlsx", csv, dir), before);
}

TEST_F(Job, AnUnknownFaceIsConvertedFromTheInputCodeWhenAsked) {
  makeWorkbook(dir / "in.xlsx");
  sides(dir / "in.xlsx", kSurekh, dir / "out.xlsx", kUnicode);
  job->choices.unknownFontsFromInput = true;
  ASSERT_TRUE(finished(job->run()));
  EXPECT_TRUE(runner.shown.empty());
  EXPECT_EQ(cells(dir / "out.xlsx", "xl/worksheets/sheet1.xml")["B2"], "गाव Pune");
  // The three cells of the default run and now B2 too, whose Marathi piece converts while " Pune"
  // in Arial stays.
  EXPECT_EQ(job->report().converted, 4);
  // Index 1, since Arial is still the first entry. The last member is now true: the face remains
  // in the report, but as converted.
  EXPECT_EQ(job->report().faces[1], (Face{"Marathi Unknown", "no font list knows it", 1, true}));
  EXPECT_EQ(job->report().lines().back(),
            "1 run in font Marathi Unknown converted from the input code 1130103: no font list knows it");
}

TEST_F(Job, ANamedSheetAloneIsConverted) {
  makeWorkbook(dir / "in.xlsx");
  sides(dir / "in.xlsx", kSurekh, dir / "out.xlsx", kUnicode);
  // The name is given in lower case although the sheet is called "Other": names are matched
  // without regard to case, and the report shows the workbook's spelling.
  job->choices.sheets = {"other"};
  ASSERT_TRUE(finished(job->run()));
  EXPECT_EQ(job->report().sheets, std::vector<std::string>{"Other"});
  EXPECT_FALSE(job->report().everySheet);
  EXPECT_EQ(job->report().converted, 1);
  EXPECT_EQ(job->report().lines().front(), "converted 1 cell of the worksheets Other");
  EXPECT_EQ(cells(dir / "out.xlsx", "xl/worksheets/sheet2.xml")["A1"], "घर");
  // Comparing the raw part is stricter than comparing cell texts: it would also show a sheet that
  // had merely been written anew.
  EXPECT_EQ(karvelo::ooxml::Package::open(dir / "out.xlsx").read("xl/worksheets/sheet1.xml"),
            karvelo::ooxml::Package::open(dir / "in.xlsx").read("xl/worksheets/sheet1.xml"))
      << "a sheet not named stays as it was";
}

TEST_F(Job, NamesThatAreNotThereStopTheJobBeforeAnythingIsWritten) {
  makeWorkbook(dir / "in.xlsx");
  makeTable(dir / "in.mdb");
  writeFile(dir / "in.txt", "text");
  struct Case {
    const char* what;
    fs::path in;
    std::string table;
    std::vector<std::string> sheets, fields;
    // Every case has an output name of its own, so a file found after the run can only come from
    // that case.
    fs::path out;
  } cases[] = {{"a sheet the workbook has not", dir / "in.xlsx", "", {"Summary"}, {}, dir / "a.xlsx"},
               {"sheets of a text file", dir / "in.txt", "", {"Data"}, {}, dir / "b.txt"},
               {"a field the table has not", dir / "in.mdb", "Books", {}, {"Title"}, dir / "c.mdb"},
               {"a field without text", dir / "in.mdb", "Books", {}, {"Pages"}, dir / "d.mdb"},
               {"fields of a document", dir / "in.xlsx", "", {}, {"Name"}, dir / "e.xlsx"},
               {"a format not known", dir / "in.xyz", "", {}, {}, dir / "f.txt"}};
  for (const Case& c : cases) {
    // The output table is named only when the input has one, since the other formats have no table
    // to name.
    sides(c.in, kSurekh, c.out, kIscii, c.table, c.table.empty() ? "" : "Out");
    // Both lists are assigned in every pass, also when empty, because the choices stay in the job
    // and would otherwise carry over from the case before.
    job->choices.sheets = c.sheets;
    job->choices.fields = c.fields;
    EXPECT_THROW(job->run(), JobError) << c.what;
    EXPECT_FALSE(fs::exists(c.out)) << c.what;
  }
}

// A missing input, a missing output folder and an unknown code are named in one sentence before any road opens a
// file, on every road, and nothing is written.
TEST_F(Job, WhatIsNotThereIsNamedBeforeAnyRoadRuns) {
  makeWorkbook(dir / "in.xlsx");
  makeTable(dir / "in.mdb");
  fs::copy_file(kData / "marathi.dvbw.txt", dir / "in.txt");
  fs::copy_file(kData / "marathi.dvbw.rtf", dir / "in.rtf");
  fs::copy_file(kData / "marathi.unicode.docx", dir / "in.docx");
  struct Road {
    fs::path in;
    std::string table, ext;
  } roads[] = {{dir / "in.txt", "", ".txt"},   {dir / "in.rtf", "", ".rtf"},  {dir / "in.docx", "", ".docx"},
               {dir / "in.xlsx", "", ".xlsx"}, {dir / "in.mdb", "Books", ".mdb"}};
  for (const Road& road : roads) {
    // Five roads with four cases each make twenty runs on one job. Each case breaks a single thing
    // and leaves the rest valid, so the sentence thrown must be about that one thing.
    const std::string outTable = road.table.empty() ? "" : "Out";
    const fs::path missing = dir / ("missing" + road.ext), out = dir / ("out" + road.ext);
    const fs::path noFolder = dir / "no such folder" / ("out" + road.ext);
    struct Case {
      const char* what;
      fs::path in, out;
      int32_t inCode, outCode;
      // Fragments that must all occur in the one message: the part that names the file or code,
      // and where there is one, the hint on what to do.
      std::vector<std::string> said;
    } cases[] = {
        {"a missing input", missing, out, kSurekh, kIscii, {"the input file " + missing.string() + " does not exist"}},
        {"a missing output folder", road.in, noFolder, kSurekh, kIscii,
         {"the folder " + (dir / "no such folder").string() + " of the output file " + noFolder.string(),
          "create it"}},
        {"an unknown input code", road.in, out, 1234567, kIscii,
         {"the input code 1234567 is not a font code", "--list-codes"}},
        {"an unknown output code", road.in, out, kSurekh, 7654321, {"the output code 7654321 is not a font code"}}};
    for (const Case& c : cases) {
      sides(c.in, c.inCode, c.out, c.outCode, road.table, outTable);
      // Written as try and catch because the message is examined, not only the type. ADD_FAILURE
      // records a run that went through and lets the remaining cases go on.
      try {
        job->run();
        ADD_FAILURE() << c.what << " on " << road.ext << " ran";
      } catch (const JobError& e) {
        for (const std::string& part : c.said)
          EXPECT_NE(std::string(e.what()).find(part), std::string::npos)
              << c.what << " on " << road.ext << ": " << e.what();
      }
      EXPECT_FALSE(fs::exists(c.out)) << c.what << " on " << road.ext;
      EXPECT_TRUE(messages.empty()) << c.what << " on " << road.ext << ": " << messages.front();
      // Emptied so that a message from one failing case is not held against all the cases after
      // it.
      messages.clear();
    }
  }
}

TEST_F(Job, FontCodesComeFromTheFontDatabase) {
  // Needs only the application folder and no job; the result pairs each code with its font name.
  const std::vector<std::pair<int32_t, std::string>> codes = ConversionJob::fontCodes(kApp);
  EXPECT_NE(std::find(codes.begin(), codes.end(), std::pair<int32_t, std::string>{kUnicode, "Unicode"}), codes.end());
  EXPECT_NE(std::find(codes.begin(), codes.end(), std::pair<int32_t, std::string>{kIscii, "ISCII"}), codes.end());
  EXPECT_THROW(ConversionJob::fontCodes(dir), std::runtime_error) << "a folder without a font database";
}

// ---- tables ----------------------------------------------------------------------------------------------------

TEST_F(Job, ATableConvertsEveryTextAndMemoField) {
  makeTable(dir / "in.mdb");
  sides(dir / "in.mdb", kSurekh, dir / "out.mdb", kIscii, "Books", "Out");
  ASSERT_TRUE(finished(job->run())) << messages.size();
  EXPECT_EQ(fs::current_path(), start);
  // The table is read back through the project's own reader as rows of values in field order, so
  // rows[0][3] is the City of the first record.
  const auto rows = readTable((dir / "out.mdb").string(), "", "Out");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(marathi(rows[0][0]), "नाव");
  EXPECT_EQ(marathi(rows[0][1]), "टीप");
  // The number field is copied as a number, not as text. It shows up neither among the converted
  // fields nor among those left.
  EXPECT_EQ(rows[0][2].integer(), std::optional<int64_t>(12));
  EXPECT_EQ(marathi(rows[0][3]), "पुणे");
  EXPECT_EQ(marathi(rows[1][0]), "घर");
  EXPECT_EQ(marathi(rows[1][3]), "गाव");

  const karvelo::JobReport& r = job->report();
  // The names come in the order of the table, with Pages left out because it is neither text nor
  // memo.
  EXPECT_EQ(r.fields, (std::vector<std::string>{"Name", "Note", "City"}));
  EXPECT_TRUE(r.everyField);
  EXPECT_TRUE(r.fieldsLeft.empty());
  EXPECT_EQ(r.converted, 5) << "a Null memo is not a converted value";
  EXPECT_EQ(r.records, 2);
  EXPECT_EQ(r.lines(), std::vector<std::string>{"converted 5 values of every text and memo field: Name, Note, City "
                                                "in 2 records"});
}

// A delimited table and an SQLite table that other programs wrote, in Kruti Dev 010, into ISCII: the file's own
// lines and sqlite3 read the output back.
TEST_F(Job, ADelimitedTableAndAnSqliteTableOfKrutiDevGoIntoIscii) {
  const std::vector<std::string> names = {"पुणे", "संत ज्ञानेश्वरांनी", "सह्याद्रीच्या डोंगररांगांमध्ये"};
  std::string csv = "Name,Pages\r\n";
  std::string sql = "CREATE TABLE Books (Name TEXT, Pages INTEGER);";
  for (size_t i = 0; i < names.size(); ++i) {
    std::string quoted;
    // A quote inside a quoted CSV field has to be doubled. Legacy font bytes can hold the quote
    // character as part of a glyph sequence, so the names cannot be written as they are.
    for (char c : krutiBytes(names[i])) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    csv += "\"" + quoted + "\"," + std::to_string(i + 1) + "\r\n";
    // SQLite holds text as UTF-8: legacy bytes are there as the characters of Windows-1252.
    sql += "INSERT INTO Books VALUES (CAST(X'" + hex(kruti(names[i])) + "' AS TEXT), " + std::to_string(i + 1) + ");";
  }
  writeFile(dir / "in.csv", csv);
  // A delimited file is its own table, named like the file with # in place of the dot: "in#csv" is
  // the table in in.csv.
  sides(dir / "in.csv", kKruti, dir / "out.csv", kIscii, "in#csv", "out#csv");
  ASSERT_TRUE(finished(job->run())) << messages.size();
  std::vector<std::string> lines;
  std::istringstream written(readFile(dir / "out.csv"));
  for (std::string line; std::getline(written, line);) {
    // The lines end in CR LF and getline takes off only the LF. The quotes are removed as well, so
    // the check holds whether or not the writer quotes a field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line.erase(std::remove(line.begin(), line.end(), '"'), line.end());
    lines.push_back(line);
  }
  // One line more than there are names, for the header, which is why record i is looked for at
  // lines[i + 1]. This is an ASSERT so that those accesses stay within the list.
  ASSERT_EQ(lines.size(), names.size() + 1) << readFile(dir / "out.csv");
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(karvelo::testsupport::isciiToUtf8(lines[i + 1]), names[i] + "," + std::to_string(i + 1));

  KARVELO_REQUIRE_PROGRAM("sqlite3");
  // The statements are passed between double quotes of the shell. They hold only single quotes and
  // hexadecimal digits, so no legacy byte has to survive the shell's own reading.
  ASSERT_EQ(std::system(("sqlite3 " + (dir / "in.sqlite").string() + " \"" + sql + "\"").c_str()), 0);
  sides(dir / "in.sqlite", kKruti, dir / "out.sqlite", kIscii, "Books", "Out");
  ASSERT_TRUE(finished(job->run())) << messages.size();
  std::string expected;
  // The ISCII bytes are expected as their Windows-1252 characters in UTF-8, like the input's: the
  // byte B3 is stored as C2 B3 and printed as "C2B3". The bar is the separator sqlite3 puts
  // between columns by default.
  for (size_t i = 0; i < names.size(); ++i)
    expected += hex(karvelo::cp1252::toUtf8(karvelo::testsupport::utf8ToIscii(names[i]))) + "|" + std::to_string(i + 1) +
                "\n";
  EXPECT_EQ(output("sqlite3 " + (dir / "out.sqlite").string() + " 'SELECT hex(Name), Pages FROM Out'"), expected);
}

TEST_F(Job, ANamedFieldAloneIsConverted) {
  makeTable(dir / "in.mdb");
  sides(dir / "in.mdb", kSurekh, dir / "out.mdb", kIscii, "Books", "Out");
  job->choices.fields = {"city"};
  ASSERT_TRUE(finished(job->run()));
  const auto rows = readTable((dir / "out.mdb").string(), "", "Out");
  ASSERT_EQ(rows.size(), 2u);
  // Surekh bytes in a table whose output code is ISCII: a field that was not chosen keeps its old
  // encoding.
  EXPECT_EQ(rows[0][0].text(), surekhBytes("नाव")) << "a field not named is copied";
  EXPECT_EQ(marathi(rows[0][3]), "पुणे");
  EXPECT_EQ(marathi(rows[1][3]), "गाव");
  const karvelo::JobReport& r = job->report();
  EXPECT_EQ(r.fields, std::vector<std::string>{"City"});
  // Only fields that could have been converted are listed as left, so Pages is missing here too.
  EXPECT_EQ(r.fieldsLeft, (std::vector<std::string>{"Name", "Note"}));
  // One City value in each of the two records.
  EXPECT_EQ(r.converted, 2);
  EXPECT_EQ(r.lines(), (std::vector<std::string>{"converted 2 values of the fields City in 2 records",
                                                 "field Name left unconverted: not named",
                                                 "field Note left unconverted: not named"}));
}

// ---- Word documents and text ------------------------------------------------------------------------------------

TEST_F(Job, AWordRunInAnUnknownFaceIsLeftAndCounted) {
  // The three runs cover the three outcomes: a face of the input code, a face no list knows and an
  // English face. The text of all three has to come back in this order in one paragraph.
  writeFile(dir / "in.docx", docxPackage(para(wordRun("DV-TTSurekh", surekh("एक")) +
                                              wordRun("Marathi Unknown", surekh("दोन")) +
                                              wordRun("Times New Roman", " Hello"))));
  sides(dir / "in.docx", kSurekh, dir / "out.docx", kUnicode);
  ASSERT_TRUE(finished(job->run()));
  EXPECT_TRUE(runner.shown.empty());
  EXPECT_EQ(paragraphs(dir / "out.docx")[0], "एक" + surekh("दोन") + " Hello");
  EXPECT_EQ(job->report().unit, "runs");
  EXPECT_EQ(job->report().converted, 1);
  EXPECT_EQ(job->report().faces, (std::vector<Face>{{"Marathi Unknown", "no font list knows it", 1, false},
                                                    {"Times New Roman", "an English font", 1, false}}));

  // The same job runs again with a new choice. The count expected after it is 2, not 3, since each
  // run starts its report afresh.
  job->choices.unknownFontsFromInput = true;
  sides(dir / "in.docx", kSurekh, dir / "out2.docx", kUnicode);
  ASSERT_TRUE(finished(job->run()));
  EXPECT_EQ(paragraphs(dir / "out2.docx")[0], "एकदोन Hello");
  EXPECT_EQ(job->report().converted, 2);
}

// A face list, as LibreOffice writes the alternatives of a .doc's font, is the face it names first.
TEST_F(Job, AFaceListIsKnownByItsFirstFace) {
  // The second run names DV-TTSurekh too, but after an English face. If any face of a list could
  // decide, " Pune" would be converted and the count would be 2.
  writeFile(dir / "in.docx", docxPackage(para(wordRun("DV-TTSurekh;Times New Roman", surekh("एक")) +
                                              wordRun("Liberation Serif; DV-TTSurekh", " Pune"))));
  sides(dir / "in.docx", kSurekh, dir / "out.docx", kUnicode);
  ASSERT_TRUE(finished(job->run()));
  EXPECT_TRUE(runner.shown.empty());
  EXPECT_EQ(paragraphs(dir / "out.docx")[0], "एक Pune");
  EXPECT_EQ(job->report().converted, 1);
}

// A Unicode document that LibreOffice wrote, its heading 16-point bold in Mangal through the complex-script
// properties alone, goes into Kruti Dev 010 and back: the text is the text, the heading keeps its size and weight
// on either side, and every part but the converted ones is the input's.
TEST_F(Job, AUnicodeWordDocumentGoesIntoKrutiDevAndBack) {
  const fs::path unicode = kData / "marathi.unicode.docx";
  sides(unicode, kUnicode, dir / "kruti.docx", kKruti);
  ASSERT_TRUE(finished(job->run())) << messages.size();
  EXPECT_TRUE(runner.shown.empty());
  const std::vector<std::string> original = paragraphs(unicode);
  // An ASSERT, because the paragraphs are read by index below.
  ASSERT_EQ(original.size(), 4u);
  std::vector<std::string> inKruti = paragraphs(dir / "kruti.docx");
  ASSERT_EQ(inKruti.size(), original.size());
  EXPECT_EQ(inKruti[0], kruti("महाराष्ट्र राज्य"));
  // The input carries its size and weight on the complex-script side only, while a legacy face is
  // shown through the Latin side. So both sides must hold the face, 32 half points and bold.
  EXPECT_EQ(shapeOfFirstRun(dir / "kruti.docx"), (Shape{"Kruti Dev 010", "Kruti Dev 010", "32", "32", true, true}))
      << "the heading is 16-point bold in the legacy face too";
  // Styles, relationships and all other parts must be identical bytes; only the body and the
  // header have text to convert.
  EXPECT_EQ(changedParts(unicode, dir / "kruti.docx"),
            (std::vector<std::string>{"word/document.xml", "word/header1.xml"}));

  sides(dir / "kruti.docx", kKruti, dir / "back.docx", kUnicode);
  ASSERT_TRUE(finished(job->run())) << messages.size();
  EXPECT_EQ(paragraphs(dir / "back.docx"), original);
  const Shape back = shapeOfFirstRun(dir / "back.docx");
  // Only the complex-script side is checked on the way back, as that is the side Devanagari is
  // shown with and the one the original used.
  EXPECT_EQ(back.complexSize, "32");
  EXPECT_TRUE(back.complexBold);
  EXPECT_EQ(changedParts(unicode, dir / "back.docx"),
            (std::vector<std::string>{"word/document.xml", "word/header1.xml"}));

  KARVELO_REQUIRE_PROGRAM("soffice");
  const auto before = libreOfficeText(unicode, "txt:Text (encoded):UTF8", dir);
  ASSERT_TRUE(before);
  const auto after = libreOfficeText(dir / "back.docx", "txt:Text (encoded):UTF8", dir);
  ASSERT_TRUE(after);
  EXPECT_NE(before->find("शिवाजी महाराजांनी त्यांपैकी अनेक किल्ले जिंकले"), std::string::npos) << *before;
  EXPECT_EQ(*after, *before);
}

// A conversion run from an unrelated current folder, with names relative to it, finds its tables and data in the
// install folder and leaves the current folder where it was.
TEST_F(Job, ATextFileFromAnUnrelatedFolderLeavesTheCurrentFolder) {
  fs::copy_file(kData / "marathi.dvbw.txt", dir / "in.txt");
  fs::create_directories(dir / "elsewhere");
  // The folder lies inside the test folder, and TearDown leaves it before deleting. The names
  // passed to the job next are relative to it, so the job has to resolve them from here although
  // its tables are elsewhere.
  fs::current_path(dir / "elsewhere");
  sides("../in.txt", kDvbw, "../out.txt", kIscii);
  ASSERT_EQ(job->run(), ConvertResult(true));
  // Compared with the canonical path because the system reports the current folder with symbolic
  // links resolved, and the temporary folder may be reached through one.
  EXPECT_EQ(fs::current_path(), fs::canonical(dir / "elsewhere"));
  const std::string out = readFile(dir / "out.txt");
  const std::string rule = " ----------------------------------------------------";
  ASSERT_NE(out.find(rule), std::string::npos);
  // Only the text after the line of dashes is compared, and by words: the two files may break and
  // space their lines differently.
  EXPECT_EQ(words(karvelo::testsupport::isciiToUtf8(out.substr(out.find(rule) + rule.size()))),
            words(readFile(kData / "marathi.utf8.txt")));
  // For text the count is the length of the input in bytes, not that of the output, which differs
  // between encodings.
  EXPECT_EQ(job->report().converted, static_cast<int64_t>(fs::file_size(dir / "in.txt")));
  EXPECT_EQ(job->report().lines(),
            std::vector<std::string>{"converted " + std::to_string(fs::file_size(dir / "in.txt")) + " bytes of text"});
}

TEST_F(Job, ProgressAndStop) {
  fs::copy_file(kData / "marathi.dvbw.txt", dir / "in.txt");
  sides(dir / "in.txt", kDvbw, dir / "out.txt", kIscii);
  std::vector<int64_t> seen;
  // The callback runs inside job->run(), so the stop is requested in the middle of the conversion.
  // At the third call the job is told to end, and a fourth call would make seen longer than 3.
  job->progress = [&](int64_t done, int64_t total, const std::string& unit) {
    seen.push_back(done);
    EXPECT_EQ(total, static_cast<int64_t>(fs::file_size(dir / "in.txt")));
    EXPECT_EQ(unit, "Byte");
    if (seen.size() == 3) job->requestStop();
  };
  EXPECT_EQ(job->run(), ConvertResult(false));
  EXPECT_EQ(ConversionJob::resultWord(ConvertResult(false)), "False");
  EXPECT_EQ(seen.size(), 3u) << "the stop is honoured at the next piece";
  // A stopped run still reports how far it came: the last amount announced through progress.
  EXPECT_EQ(job->report().converted, seen.back());
}

// ---- karvelo-convert ------------------------------------------------------------------------------------------

class CommandLine : public Job {
 protected:
  void SetUp() override {
    Job::SetUp();
    // GTEST_SKIP in the base method returns only from that method, so without this check the setup
    // would go on for a test that is already skipped.
    if (IsSkipped()) return;
    if (!fs::exists(kApp / "karvelo-convert")) GTEST_SKIP() << "karvelo-convert is not built";
  }
  // Exit status, stdout and stderr of karvelo-convert run in the test's folder.
  struct Run {
    int status;
    std::string out, err;
  };
  // The program runs in the test folder, so arguments can be plain names and its messages repeat
  // them as given. QT_QPA_PLATFORM is taken out of its environment, so the program has to manage
  // without a platform chosen for it. Each run overwrites out.log and err.log, which is why the
  // texts are read at once.
  Run run(const std::string& args) {
    const std::string command = "cd " + dir.string() + " && env -u QT_QPA_PLATFORM timeout 120 " +
                                (kApp / "karvelo-convert").string() + " " + args + " > out.log 2> err.log";
    const int status = std::system(command.c_str());
    // The status is -1 when the shell did not exit normally. After 120 seconds timeout ends the
    // program and gives 124, which matches none of the expected statuses.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(dir / "out.log"), readFile(dir / "err.log")};
  }
  static bool says(const Run& r, const std::string& line) {
    // The prefix and the line end are part of the search, so the sentence has to be the whole
    // line: "converted 3 cells" alone would not match a longer one.
    return r.err.find("karvelo-convert: " + line + "\n") != std::string::npos;
  }
};

TEST_F(CommandLine, TextWorkbookAndTable) {
  fs::copy_file(kData / "marathi.dvbw.txt", dir / "in.txt");
  Run r = run("--in in.txt --in-code 1500104 --out out.txt --out-code 1000105");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "True\n");
  EXPECT_TRUE(says(r, "converted " + std::to_string(fs::file_size(dir / "in.txt")) + " bytes of text")) << r.err;

  makeWorkbook(dir / "in.xlsx");
  r = run("--in in.xlsx --in-code 1130103 --out out.xlsx --out-code 1040109");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "True\n");
  EXPECT_TRUE(says(r, "converted 3 cells of every worksheet: Data, Other")) << r.err;
  EXPECT_TRUE(says(r, "1 run in font Marathi Unknown left unconverted: no font list knows it")) << r.err;
  EXPECT_EQ(cells(dir / "out.xlsx", "xl/worksheets/sheet2.xml")["A1"], "घर");
  // The three cells are A1, A2 and the rich B2 of Data, the last because unknown faces now count
  // as the input's. The sheet Other keeps its Surekh text.
  r = run("--in in.xlsx --in-code 1130103 --out named.xlsx --out-code 1040109 --sheet Data "
          "--unknown-fonts-from-input");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(says(r, "converted 3 cells of the worksheets Data")) << r.err;
  EXPECT_EQ(cells(dir / "named.xlsx", "xl/worksheets/sheet1.xml")["B2"], "गाव Pune");
  EXPECT_EQ(cells(dir / "named.xlsx", "xl/worksheets/sheet2.xml")["A1"], surekh("घर"));

  makeTable(dir / "in.mdb");
  // For a database the table follows the file name after a colon, on the input and the output side
  // alike.
  r = run("--in in.mdb:Books --in-code 1130103 --out out.mdb:Out --out-code 1000105");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "True\n");
  EXPECT_TRUE(says(r, "converted 5 values of every text and memo field: Name, Note, City in 2 records")) << r.err;
  EXPECT_EQ(marathi(readTable((dir / "out.mdb").string(), "", "Out")[1][0]), "घर");
  // --field can be given more than once, and "note" finds the field Note without regard to case.
  r = run("--in in.mdb:Books --in-code 1130103 --out named.mdb:Out --out-code 1000105 --field City --field note");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(says(r, "field Name left unconverted: not named")) << r.err;
  EXPECT_EQ(readTable((dir / "named.mdb").string(), "", "Out")[0][0].text(), surekhBytes("नाव"));
}

TEST_F(CommandLine, WrongArgumentsAndHelp) {
  makeWorkbook(dir / "in.xlsx");
  Run r = run("--in in.xlsx --in-code 1130103 --out out.xlsx --out-code 1040109 --sheet Summary");
  EXPECT_EQ(r.status, 64);
  // Wrong arguments leave standard output empty, without even a result word, so a calling script
  // cannot take the run for a conversion that was tried.
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("has no sheet \"Summary\""), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "out.xlsx"));
  // An option that lacks its value and an option that is not known end with the same status as a
  // wrong sheet name.
  EXPECT_EQ(run("--in in.xlsx --in-code 1130103 --out out.xlsx --out-code 1040109 --sheet").status, 64);
  EXPECT_EQ(run("--in in.xlsx --in-code 1130103 --out out.xlsx --out-code 1040109 --colour red").status, 64);

  // Help is a successful run and is printed to standard output, where the error sentences of the
  // other cases never go.
  r = run("--help");
  EXPECT_EQ(r.status, 0);
  for (const char* option : {"--sheet NAME", "--field NAME", "--unknown-fonts-from-input", "64 wrong arguments"})
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
  for (const char* part : {"--list-codes", "Examples:", "karvelo-convert --in letter.txt --in-code 1500104"})
    EXPECT_NE(r.out.find(part), std::string::npos) << part;
}

TEST_F(CommandLine, ListCodes) {
  const Run r = run("--list-codes");
  EXPECT_EQ(r.status, 0) << r.err;
  // One code per line, a tab and then the name. The line end is part of the search, so a longer
  // name that merely begins the same does not match.
  for (const char* line : {"1040109\tUnicode\n", "1000105\tISCII\n", "1500104\tDVBW-TT Surekh\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line;
}

// Ctrl+C and SIGTERM stop every road at its next step, the Word and workbook roads included: the run ends False
// (exit 1, which only a stop gives), an earlier output of the same name stays as it was and no temporary file is
// left beside it. The inputs are large enough that no run ends before the signal comes.
TEST_F(CommandLine, SignalsStopEveryRoadAndKeepTheEarlierOutput) {
  std::string text;
  const std::string sample = readFile(kData / "marathi.dvbw.txt");
  while (text.size() < (32u << 20)) text += sample;
  writeFile(dir / "big.txt", text);
  std::string body;
  for (int i = 0; i < 40000; ++i) body += para(wordRun("DV-TTSurekh", surekh("नमस्कार मित्रांनो, आज शाळा आहे")));
  writeFile(dir / "big.docx", docxPackage(body));
  std::string rows, row;
  // Twenty cells in each of 20000 rows make 400000 cells, all pointing to shared string 0. The
  // cells carry no reference of their own.
  for (int c = 0; c < 20; ++c) row += "<c s=\"1\" t=\"s\"><v>0</v></c>";
  for (int r = 1; r <= 20000; ++r) rows += "<row r=\"" + std::to_string(r) + "\">" + row + "</row>";
  writeFile(dir / "big.xlsx", xlsxPackage({{"Data", rows}}, {surekh("नमस्कार मित्रांनो")}, "DV-TTSurekh"));
  // The outputs get a folder apart from the inputs and logs, so that everything found in it comes
  // from the run under test.
  fs::create_directories(dir / "out");
  struct Case {
    const char* in;
    const char* out;
    int signal;
  } cases[] = {{"big.txt", "a.txt", SIGINT},   {"big.txt", "b.txt", SIGTERM}, {"big.docx", "c.docx", SIGINT},
               {"big.docx", "d.docx", SIGTERM}, {"big.xlsx", "e.xlsx", SIGINT}, {"big.xlsx", "f.xlsx", SIGTERM}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.in) + (c.signal == SIGINT ? " SIGINT" : " SIGTERM"));
    writeFile(dir / "out" / c.out, "the earlier output");
    const std::string in = (dir / c.in).string(), out = (dir / "out" / c.out).string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child only redirects its output and starts the program. If execl fails it leaves through
    // _exit, so that the test program's own cleanup does not run a second time; the status 127
    // then fails the check for 1.
    if (child == 0) {
      const int log = ::open((dir / "signal.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(log, 1);
      dup2(log, 2);
      const std::string exe = (kApp / "karvelo-convert").string();
      execl(exe.c_str(), exe.c_str(), "--in", in.c_str(), "--in-code", "1130103", "--out", out.c_str(), "--out-code",
            "1040109", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Time for the program to start and get into the conversion. A signal that came before its
    // handler was in place would end the process directly and fail the WIFEXITED check.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    kill(child, c.signal);
    int status = 0;
    // Waiting for exactly this child both collects its status and makes sure it has ended before
    // the output folder is looked at and the next case begins.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), 1) << readFile(dir / "signal.log");
    EXPECT_NE(readFile(dir / "signal.log").find("False\n"), std::string::npos) << readFile(dir / "signal.log");
    EXPECT_EQ(readFile(dir / "out" / c.out), "the earlier output");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "out")) names.push_back(e.path().filename().string());
    // Temporary files are recognised by a leading dot. The outputs of earlier cases are still in
    // the folder, so the names are filtered instead of the list being compared as a whole.
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.starts_with("."); }), 0)
        << "a temporary file was left";
  }
}

// A full disk (here the file-size limit of the shell, its signal ignored as a full disk sends none) fails every
// road alike: exit 2, the reason said, the earlier output as it was and no temporary file beside it.
TEST_F(CommandLine, AFullDiskSaysSoOnEveryRoad) {
  std::string text;
  const std::string sample = readFile(kData / "marathi.dvbw.txt");
  while (text.size() < 64 * 1024) text += sample;
  writeFile(dir / "in.txt", text);
  // The sample holds plain legacy bytes, so it can be set into a minimal RTF whose only font is
  // DV-TTSurekh; this brings the same amount of text to the RTF road.
  writeFile(dir / "in.rtf", "{\\rtf1{\\fonttbl{\\f0 DV-TTSurekh;}}\\f0 " + text + "}");
  std::string body;
  // The multiplied counter makes every paragraph different. Four thousand equal ones would
  // compress to very little in a package and might stay below the limit.
  for (int i = 0; i < 4000; ++i)
    body += para(wordRun("DV-TTSurekh", surekh("नमस्कार मित्रांनो, आज शाळा आहे") + std::to_string(i * 7919)));
  writeFile(dir / "in.docx", docxPackage(body));
  std::string rows;
  for (int r = 1; r <= 4000; ++r) rows += "<row r=\"" + std::to_string(r) + "\"><c s=\"1\" t=\"inlineStr\"><is><t>" +
                                          esc(surekh("नमस्कार मित्रांनो")) + std::to_string(r * 7919) + "</t></is></c></row>";
  writeFile(dir / "in.xlsx", xlsxPackage({{"Data", rows}}, {surekh("घर")}, "DV-TTSurekh"));
  fs::create_directories(dir / "out");
  for (const char* name : {"in.txt", "in.rtf", "in.docx", "in.xlsx"}) {
    SCOPED_TRACE(name);
    const std::string ext = fs::path(name).extension().string();
    // The state folder's font lists are made at the first conversion of each kind, before any limit.
    ASSERT_EQ(run(std::string("--in ") + name + " --in-code 1130103 --out warm" + ext + " --out-code 1040109").status, 0);
    const fs::path out = dir / "out" / ("o" + ext);
    writeFile(out, "the earlier output");
    // An ignored signal stays ignored in the program that is started, so a write past the limit
    // returns an error instead of killing the process. In bash the 16 counts blocks of 1024 bytes,
    // that is 16 KiB, well below the 64 KiB of text in the smallest input. The limit holds for
    // this shell and its children only.
    const std::string command = "cd " + dir.string() + " && trap '' XFSZ && ulimit -f 16 && env -u QT_QPA_PLATFORM " +
                                (kApp / "karvelo-convert").string() + " --in " + name +
                                " --in-code 1130103 --out out/o" + ext + " --out-code 1040109 > out.log 2> err.log";
    // bash is named outright because std::system uses sh, where the unit of ulimit -f may be
    // another.
    const int status = std::system(("bash -c \"" + command + "\"").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << readFile(dir / "err.log");
    EXPECT_NE(readFile(dir / "err.log").find("the disk is full"), std::string::npos) << readFile(dir / "err.log");
    EXPECT_EQ(readFile(out), "the earlier output");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "out")) names.push_back(e.path().filename().string());
    // The whole listing is compared, so any additional file fails, whatever its name. This works
    // because the output is removed at the end of each pass.
    EXPECT_EQ(names, std::vector<std::string>{"o" + ext}) << "a temporary file was left";
    fs::remove(out);
  }
}

// Each failure is one sentence naming the file or code, and never exit 1, which is kept for a stopped run.
TEST_F(CommandLine, FailuresNameTheFileOrCodeAndNeverExitOne) {
  fs::copy_file(kData / "marathi.dvbw.txt", dir / "in.txt");
  makeWorkbook(dir / "in.xlsx");
  makeTable(dir / "in.mdb");
  // The byte E9 begins a three-byte sequence in UTF-8 but a blank follows it, and FF and FE never
  // occur in UTF-8, so the file cannot be read as Unicode text.
  writeFile(dir / "latin1.txt", "caf\xe9 \xff\xfe");
  // Begins with the letters of a ZIP signature but has no archive behind them, so the package can
  // only be refused once it is opened.
  writeFile(dir / "damaged.docx", "PK this is not a package");
  struct Case {
    const char* args;
    // 2 stands for trouble with a file and 64 for an argument that is wrong in itself, such as a
    // code that is no font code.
    int status;
    std::string said;
    const char* out;
  } cases[] = {
      {"--in gone.xlsx --in-code 1500104 --out o1.xlsx --out-code 1040109", 2,
       "the input file gone.xlsx does not exist: check its name and folder", "o1.xlsx"},
      {"--in gone.mdb:Books --in-code 1500104 --out o2.mdb:Out --out-code 1040109", 2,
       "the input file gone.mdb does not exist", "o2.mdb"},
      {"--in in.txt --in-code 1500104 --out nodir/o3.txt --out-code 1040109", 2,
       "of the output file nodir/o3.txt does not exist: create it", "nodir"},
      {"--in in.txt --in-code 1234567 --out o4.txt --out-code 1040109", 64,
       "the input code 1234567 is not a font code", "o4.txt"},
      {"--in in.xlsx --in-code 1500104 --out o5.xlsx --out-code 1234567", 64,
       "the output code 1234567 is not a font code", "o5.xlsx"},
      {"--in in.mdb:Books --in-code 1500104 --out o6.mdb:Out --out-code 1234567", 64,
       "the output code 1234567 is not a font code", "o6.mdb"},
      {"--in latin1.txt --in-code 1040109 --out o7.txt --out-code 1500104", 2, "latin1.txt is not Unicode (UTF-8) text",
       "o7.txt"},
      {"--in damaged.docx --in-code 1500104 --out o8.docx --out-code 1040109", 2, "damaged.docx", "o8.docx"}};
  for (const Case& c : cases) {
    const Run r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    // With status 2 the conversion was accepted and failed, so the result word "Empty" is printed;
    // with 64 it never began and nothing is.
    EXPECT_EQ(r.out, c.status == 64 ? "" : "Empty\n") << c.args;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << c.args << "\n" << r.err;
    // For the missing folder the name checked is "nodir" itself: the program must not create the
    // folder on its own.
    EXPECT_FALSE(fs::exists(dir / c.out)) << c.args;
  }
}

}  // namespace
