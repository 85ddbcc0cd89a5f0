// The installed ConvertWizard end to end: the build installed into a folder of the test's own (cmake --install),
// the program started offscreen with a script of actions (KARVELO_WIZARD_SCRIPT, see wizard/scriptdriver.h) that
// goes through the pages by control name and answers the message boxes, for Marathi typed in Kruti Dev 010 in a
// text file, an RTF document, a Word document and an SQLite table, each converted into Unicode; in a workbook of
// two sheets (one chosen), a Scribus publication (through the publication application), a dBASE table and a
// delimited text table (a field choice each); and from a Unicode Word document into Kruti Dev 010. Every output is
// read back by a program of its own (python3, LibreOffice, sqlite3, Scribus) and compared with the written-out
// reading of the typed text, or with the typed bytes; the conversion log holds a block for each run; the viewer is
// asked to show the text output.
//
// The script goes through the real pages as a person does (see conversion()): nothing of the converter's
// descriptors or of the registry is set behind the pages' backs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <fstream>
#include <set>
#include <sstream>

#include "conversionjob.h"
#include "cp1252.h"
#include "formats.h"
#include "iscii_unicode.h"
#include "programs.h"
#include "registry.h"

namespace {

namespace fs = std::filesystem;
using karvelo::testsupport::haveProgram;
using karvelo::testsupport::run;

const fs::path kTyped = fs::path(KARVELO_SOURCE_DIR) / "tests" / "transcoder" / "data" / "typed";
const fs::path kPublication = fs::path(KARVELO_SOURCE_DIR) / "tests" / "pubconv" / "two_stories.sla";
const fs::path kScribusReader = fs::path(KARVELO_SOURCE_DIR) / "tests" / "pubconv" / "scribus_read.py";
constexpr int32_t kKruti = 1370103, kUnicode = 1040109;

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string l; std::getline(in, l);) {
    while (!l.empty() && (l.back() == '\r' || l.back() == ' ')) l.pop_back();
    if (!l.empty()) out.push_back(l);
  }
  return out;
}

// The last n lines of a text (what follows the heading of a converted text).
std::vector<std::string> tail(const std::vector<std::string>& all, size_t n) {
  return all.size() < n ? all : std::vector<std::string>(all.end() - static_cast<long>(n), all.end());
}

std::string typedRtf(const std::vector<std::string>& typed, const std::string& face) {
  std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 " + face + ";}}\r\n\\pard\\plain\\f0\\fs28 ";
  static const char digits[] = "0123456789abcdef";
  for (const std::string& line : typed) {
    for (unsigned char c : line) {
      if (c == '\\' || c == '{' || c == '}')
        rtf += {'\\', static_cast<char>(c)};
      else if (c >= 0x80 || c < 0x20)
        rtf += {'\\', '\'', digits[c >> 4], digits[c & 15]};
      else
        rtf += static_cast<char>(c);
    }
    rtf += "\\par\r\n";
  }
  return rtf + "}\r\n";
}

// Text escaped for XML, fit for element text and for attribute values in double quotes.
std::string xmlEscaped(const std::string& utf8) {
  std::string out;
  for (char c : utf8) {
    if (c == '"')
      out += "&quot;";
    else if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

// A Word document of the typed lines, a paragraph a line, each a run in the face.
void writeTypedDocx(const fs::path& file, const std::vector<std::string>& typed, const std::string& face,
                    const fs::path& scratch) {
  const fs::path dir = scratch / "docx";
  fs::create_directories(dir / "_rels");
  fs::create_directories(dir / "word");
  writeFile(dir / "[Content_Types].xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/word/document.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
            "</Types>");
  writeFile(dir / "_rels" / ".rels",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
            "Target=\"word/document.xml\"/></Relationships>");
  std::string body;
  for (const std::string& line : typed)
    body += "<w:p><w:r><w:rPr><w:rFonts w:ascii=\"" + face + "\" w:hAnsi=\"" + face +
            "\"/></w:rPr><w:t xml:space=\"preserve\">" + xmlEscaped(karvelo::cp1252::toUtf8(line)) +
            "</w:t></w:r></w:p>";
  writeFile(dir / "word" / "document.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
                body + "</w:body></w:document>");
  ASSERT_EQ(std::system(("cd '" + dir.string() +
                         "' && python3 -c 'import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],\"w\"); "
                         "[z.write(p) for p in [\"[Content_Types].xml\",\"_rels/.rels\",\"word/document.xml\"]]' '" +
                         file.string() + "'")
                            .c_str()),
            0);
}

// क़ ख़ ग़ ज़ ड़ ढ़ फ़ य़ (U+0958..U+095F) written as the letter and the nukta, as the readings spell them.
std::string nuktaSpelledOut(const std::string& utf8) {
  static const char* const base[] = {"क", "ख", "ग", "ज", "ड", "ढ", "फ", "य"};
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(i + 2 < utf8.size() ? utf8[i + 2] : 0);
    if (i + 2 < utf8.size() && utf8.compare(i, 2, "\xE0\xA5") == 0 && c >= 0x98 && c <= 0x9F) {
      out += std::string(base[c - 0x98]) + "\u093C";
      i += 2;
    } else {
      out += utf8[i];
    }
  }
  return out;
}

std::vector<std::string> spelledOut(std::vector<std::string> lines) {
  for (std::string& l : lines) l = nuktaSpelledOut(l);
  return lines;
}

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

// A zip package of the parts (name, bytes), as python's zipfile writes it.
void writeZip(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& parts,
              const fs::path& scratch) {
  const fs::path dir = scratch / ("zip-" + file.filename().string());
  std::string names;
  for (const auto& [name, bytes] : parts) {
    fs::create_directories((dir / name).parent_path());
    writeFile(dir / name, bytes);
    names += " '" + name + "'";
  }
  ASSERT_EQ(std::system(("cd '" + dir.string() +
                         "' && python3 -c 'import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],\"w\"); "
                         "[z.write(p) for p in sys.argv[2:]]' '" + file.string() + "'" + names)
                            .c_str()),
            0);
}

constexpr char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
constexpr char kRelNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr char kRelsDefault[] =
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>";

// A Word document with a paragraph for each line (UTF-8 text), each one run in the face, as Word writes it (the
// face for Latin and complex script alike).
void writeDocx(const fs::path& file, const std::vector<std::string>& paragraphs, const std::string& face,
               const fs::path& scratch) {
  std::string body;
  for (const std::string& p : paragraphs)
    body += "<w:p><w:r><w:rPr><w:rFonts w:ascii=\"" + face + "\" w:hAnsi=\"" + face + "\" w:cs=\"" + face +
            "\"/></w:rPr><w:t xml:space=\"preserve\">" + xmlEscaped(p) + "</w:t></w:r></w:p>";
  writeZip(file,
           {{"[Content_Types].xml",
             std::string(kXmlHead) +
                 "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">" + kRelsDefault +
                 "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                 "<Override PartName=\"/word/document.xml\" "
                 "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
                 "</Types>"},
            {"_rels/.rels", std::string(kXmlHead) +
                                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                "<Relationship Id=\"rId1\" Type=\"" + kRelNs + "/officeDocument\" "
                                "Target=\"word/document.xml\"/></Relationships>"},
            {"word/document.xml", std::string(kXmlHead) +
                                      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
                                      "main\"><w:body>" + body + "</w:body></w:document>"}},
           scratch);
}

// A workbook of sheets (name, cells of one column each, as shared strings in the legacy face), each row's first
// cell its number.
void writeTypedXlsx(const fs::path& file, const std::vector<std::pair<std::string, std::vector<std::string>>>& sheets,
                    const std::string& face, const fs::path& scratch) {
  const std::string ss = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  std::string types = std::string(kXmlHead) +
                      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">" + kRelsDefault +
                      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                      "<Override PartName=\"/xl/workbook.xml\" "
                      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                      "<Override PartName=\"/xl/styles.xml\" "
                      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                      "<Override PartName=\"/xl/sharedStrings.xml\" "
                      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
  std::string rels = std::string(kXmlHead) +
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rIdS\" Type=\"" + kRelNs + "/styles\" Target=\"styles.xml\"/>"
                     "<Relationship Id=\"rIdT\" Type=\"" + kRelNs + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
  std::string workbook = std::string(kXmlHead) + "<workbook xmlns=\"" + ss + "\" xmlns:r=\"" + kRelNs + "\"><sheets>";
  std::string shared;
  size_t strings = 0;
  std::vector<std::pair<std::string, std::string>> parts;
  for (size_t i = 0; i < sheets.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    types += "<Override PartName=\"/xl/worksheets/sheet" + n +
             ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + kRelNs + "/worksheet\" Target=\"worksheets/sheet" + n +
            ".xml\"/>";
    workbook += "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    std::string rows;
    for (size_t r = 0; r < sheets[i].second.size(); ++r) {
      const std::string row = std::to_string(r + 1);
      rows += "<row r=\"" + row + "\"><c r=\"A" + row + "\"><v>" + row + "</v></c><c r=\"B" + row +
              "\" s=\"1\" t=\"s\"><v>" + std::to_string(strings++) + "</v></c></row>";
      shared += "<si><t xml:space=\"preserve\">" + xmlEscaped(karvelo::cp1252::toUtf8(sheets[i].second[r])) +
                "</t></si>";
    }
    parts.push_back({"xl/worksheets/sheet" + n + ".xml", std::string(kXmlHead) + "<worksheet xmlns=\"" + ss +
                                                             "\"><sheetData>" + rows + "</sheetData></worksheet>"});
  }
  parts.push_back({"[Content_Types].xml", types + "</Types>"});
  parts.push_back({"_rels/.rels", std::string(kXmlHead) +
                                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                      "relationships\"><Relationship Id=\"rId1\" Type=\"" + kRelNs +
                                      "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"});
  parts.push_back({"xl/workbook.xml", workbook + "</sheets></workbook>"});
  parts.push_back({"xl/_rels/workbook.xml.rels", rels + "</Relationships>"});
  parts.push_back({"xl/sharedStrings.xml", std::string(kXmlHead) + "<sst xmlns=\"" + ss + "\" count=\"" +
                                               std::to_string(strings) + "\" uniqueCount=\"" + std::to_string(strings) +
                                               "\">" + shared + "</sst>"});
  parts.push_back({"xl/styles.xml", std::string(kXmlHead) + "<styleSheet xmlns=\"" + ss +
                                        "\"><fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
                                        "<font><sz val=\"14\"/><name val=\"" + face + "\"/></font></fonts>"
                                        "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
                                        "<borders count=\"1\"><border/></borders><cellStyleXfs count=\"1\">"
                                        "<xf numFmtId=\"0\" fontId=\"0\"/></cellStyleXfs><cellXfs count=\"2\">"
                                        "<xf numFmtId=\"0\" fontId=\"0\" xfId=\"0\"/>"
                                        "<xf numFmtId=\"0\" fontId=\"1\" xfId=\"0\" applyFont=\"1\"/></cellXfs>"
                                        "</styleSheet>"});
  writeZip(file, parts, scratch);
}

// A dBASE III table as another program writes it: fields of type C (text) or N (whole numbers), in Windows-1252.
struct DbfField {
  std::string name;
  char type;
  uint8_t length;
};
std::string dbaseTable(const std::vector<DbfField>& fields, const std::vector<std::vector<std::string>>& rows) {
  auto le = [](uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
  };
  uint32_t recordSize = 1;
  for (const DbfField& f : fields) recordSize += f.length;
  std::string out = std::string("\x03\x7C\x01\x01", 4) + le(static_cast<uint32_t>(rows.size()), 4) +
                    le(static_cast<uint32_t>(32 + 32 * fields.size() + 1), 2) + le(recordSize, 2) +
                    std::string(17, '\0') + '\x03' + std::string(2, '\0');
  for (const DbfField& f : fields) {
    std::string name = f.name;
    name.resize(11, '\0');
    out += name + f.type + std::string(4, '\0') + static_cast<char>(f.length) + std::string(15, '\0');
  }
  out += '\x0D';
  for (const std::vector<std::string>& row : rows) {
    out += ' ';
    for (size_t i = 0; i < fields.size(); ++i) {
      std::string v = row.at(i).substr(0, fields[i].length);
      const std::string pad(fields[i].length - v.size(), ' ');
      out += fields[i].type == 'N' ? pad + v : v + pad;
    }
  }
  return out + '\x1A';
}

// A Scribus publication of one text frame on its first page: a paragraph for each typed line in the face, ended
// by a blank as typed prose is, then a paragraph in Arial (the document's frame and pages are the publication
// tests' own).
std::string typedPublication(const std::vector<std::string>& typed, const std::string& face,
                             const std::string& english) {
  const std::string fixture = readFile(kPublication);
  const size_t frame = fixture.find("<PAGEOBJECT");
  const size_t story = fixture.find("<StoryText>", frame);
  std::string head = fixture.substr(frame, story - frame);
  const std::string next = "NEXTITEM=\"1002\"";
  head.replace(head.find(next), next.size(), "NEXTITEM=\"-1\"");
  std::string text = "<StoryText>\n\t\t\t\t<DefaultStyle/>\n";
  for (const std::string& line : typed)
    text += "\t\t\t\t<ITEXT FONT=\"" + face + "\" CH=\"" + xmlEscaped(karvelo::cp1252::toUtf8(line)) +
            " \"/>\n\t\t\t\t<para/>\n";
  text += "\t\t\t\t<ITEXT FONT=\"Arial\" CH=\"" + xmlEscaped(english) + "\"/>\n\t\t\t\t<trail/>\n\t\t\t</StoryText>\n";
  return fixture.substr(0, frame) + head + text + "\t\t</PAGEOBJECT>\n\t</DOCUMENT>\n</SCRIBUSUTF8NEW>\n";
}

// The rows of a delimited text file as python's csv module reads it (fields joined by tabs, which no field holds).
std::vector<std::vector<std::string>> csvRows(const fs::path& file, const std::string& encoding) {
  const std::string read =
      run("python3 -c 'import csv,sys\nfor r in csv.reader(open(sys.argv[1], encoding=sys.argv[2], "
          "errors=\"strict\", newline=\"\")): sys.stdout.buffer.write(\"\\t\".join(r).encode(\"utf-8\") + b\"\\n\")' '" +
          file.string() + "' " + encoding);
  std::vector<std::vector<std::string>> rows;
  std::stringstream in(read);
  for (std::string l; std::getline(in, l);) {
    std::vector<std::string> row;
    std::stringstream fields(l);
    for (std::string f; std::getline(fields, f, '\t');) row.push_back(f);
    if (!l.empty() && l.back() == '\t') row.emplace_back();
    rows.push_back(row);
  }
  return rows;
}

// The column of rows (from the row `from` on).
std::vector<std::string> column(const std::vector<std::vector<std::string>>& rows, size_t at, size_t from = 0) {
  std::vector<std::string> out;
  for (size_t r = from; r < rows.size(); ++r) out.push_back(at < rows[r].size() ? rows[r][at] : std::string("<none>"));
  return out;
}

// ISCII text (as the characters of Windows-1252 that a reader shows for its bytes), read as Unicode.
std::vector<std::string> isciiRead(const std::vector<std::string>& shown) {
  std::vector<std::string> out;
  for (const std::string& s : shown) {
    try {
      out.push_back(nuktaSpelledOut(karvelo::testsupport::isciiToUtf8(karvelo::cp1252::fromUtf8(s))));
    } catch (const std::exception& e) {
      out.push_back(std::string("<not ISCII: ") + e.what() + ">");
    }
  }
  return out;
}

std::vector<std::string> numbered(size_t n) {
  std::vector<std::string> out;
  for (size_t i = 1; i <= n; ++i) out.push_back(std::to_string(i));
  return out;
}

// A document or table for the script: its file, table, connect string and format.
struct Side {
  fs::path file;
  std::string table;
  std::string connect;
  std::string format;  // its entry in the file dialog's list of formats
};

std::string connectOf(const fs::path& file, bool table, bool output) {
  const karvelo::formats::Format* f = karvelo::formats::forFile(file.string(), table, output);
  return f == nullptr ? std::string() : std::string(f->connect);
}

class InstalledWizard : public ::testing::Test {
 protected:
  static fs::path& prefix() {
    static fs::path p;
    return p;
  }
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/karvelo-wizard-e2e-XXXXXX";
    prefix() = fs::path(mkdtemp(tmpl)) / "install";
    const std::string command = "cmake --install '" + std::string(KARVELO_BUILD_DIR) + "' --prefix '" +
                                prefix().string() + "' > '" + prefix().string() + ".log' 2>&1";
    installed_ = std::system(command.c_str()) == 0;
  }
  static void TearDownTestSuite() { fs::remove_all(prefix().parent_path()); }
  void TearDown() override {
    if (!run_.empty()) fs::remove_all(run_);
  }
  fs::path run_;
  static bool installed_;

  fs::path home;
  void SetUp() override {
    static int argc = 1;
    static char name[] = "wizard_e2e_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
    ASSERT_TRUE(installed_) << "cmake --install failed: " << readFile(prefix().string() + ".log");
    home = prefix().parent_path() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The runtime folder holds the sockets of the wizard and of the publication application: a short path, as
    // a socket's path has at most 107 bytes.
    char runtime[] = "/tmp/karvelo-run-XXXXXX";
    ASSERT_NE(mkdtemp(runtime), nullptr);
    run_ = runtime;
    fs::permissions(run_, fs::perms::owner_all, fs::perm_options::replace);
    typed = lines(readFile(kTyped / "kruti.typed.txt"));
    reading = lines(readFile(kTyped / "kruti.reading.txt"));
    ASSERT_EQ(typed.size(), reading.size());
  }

  fs::path logFile() const { return home / "state" / "karvelo" / "Lumbo.lgf"; }

  // Runs the installed program with the script; gives the driver's log.
  std::string runWizard(const std::string& script, int timeoutMs = 240000) {
    writeFile(home / "script.txt", script + "quit\n");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KARVELO_REGISTRY", QString::fromStdString((home / "registry.ini").string()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(run_.string()));
    env.insert("XDG_STATE_HOME", QString::fromStdString((home / "state").string()));
    env.insert("KARVELO_WIZARD_SCRIPT", QString::fromStdString((home / "script.txt").string()));
    env.insert("KARVELO_WIZARD_LOG", QString::fromStdString((home / "driver.log").string()));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QString::fromStdString(home.string()));
    p.start(QString::fromStdString((prefix() / "ConvertWizard").string()), {});
    EXPECT_TRUE(p.waitForStarted());
    EXPECT_TRUE(p.waitForFinished(timeoutMs)) << "the wizard did not end";
    if (p.state() != QProcess::NotRunning) p.kill();
    p.waitForFinished();
    return readFile(home / "driver.log");
  }

  // The script lines of one conversion through the four pages, from the input page on, as a person goes:
  // the option and Browse (the file dialog answered with the format and the file), Table where the input is a
  // table (the table dialog and the field choice answered), the code and Next (the field choice once more);
  // then Browse for the output (the file dialog, and the new table's name where the output is a table), the
  // output code and Next; then Start. Beyond the files and the output code a person answers the kind of code list
  // (the web fonts' list where `webList`) and the input code, and the forms that the input page's Next brings up
  // (the sheet or field choice, as "modal" lines in `atNext`).
  std::string conversion(const Side& in, const Side& out, const std::string& codeName, const std::string& afterRun,
                         const std::string& inputCode = "Kruti Dev 010", bool webList = false,
                         const std::string& atNext = "") {
    std::string s = "wait 2\n";
    s += "click 2 optNonWeb\n";
    s += "modal frmDialog set cmbFormat " + in.format + " ; set txtFileNm " + in.file.filename().string() + " ; click swfOk\n";
    // A table's file brings up the table dialog at once; Table brings it up again, with the field choice.
    if (!in.table.empty()) s += "modal frmSelTbl set lstTable " + in.table + " ; set txtTableNm " + in.table + " ; click swfOk\n";
    s += "click 2 cmdBrowIp\n";
    if (!in.table.empty()) {
      s += "modal frmSelTbl set lstTable " + in.table + " ; set txtTableNm " + in.table + " ; click swfOk\n";
      s += "modal frmSelfields click optSelAllFields ; click swfOk\n";
      s += "click 2 cmdTblNmIp\n";
    }
    if (webList) s += "click 2 optWeb\n";
    s += "set 2 cmbCodeIp " + inputCode + "\n";
    if (!in.table.empty()) s += "modal frmSelfields click optSelAllFields ; click swfOk\n";
    s += atNext;
    s += "click 2 cmdOk\nwait 3\n";
    s += "modal frmDialog set cmbFormat " + out.format + " ; set txtFileNm " + out.file.filename().string() + " ; click swfOk\n";
    if (!out.table.empty()) s += "modal FrmNewSelTbl set txtTableNm " + out.table + " ; click swfOk\n";
    s += "click 3 cmdBrowOp\n";
    s += "set 3 cmbCodeOp " + codeName + "\n";
    s += "click 3 swfNext\nwait 4\n";
    s += afterRun;
    s += "click 4 swfStart\n";
    return s;
  }

  // What LibreOffice reads in files, converted into `filter` in the folder "lo" (a dBASE table read as
  // Windows-1252).
  void libreOffice(const std::vector<fs::path>& files, const std::string& filter, const std::string& infilter = "") {
    std::string names;
    for (const fs::path& f : files) names += " '" + f.string() + "'";
    run("cd '" + home.string() + "' && HOME='" + home.string() + "' timeout 600 soffice -env:UserInstallation=file://" +
        (home / "lo-profile").string() + " --headless --norestore " +
        (infilter.empty() ? "" : "--infilter='" + infilter + "' ") + "--convert-to '" + filter + "' --outdir '" +
        (home / "lo").string() + "'" + names + " > /dev/null 2>&1");
  }

  std::string unicodeName() {
    for (const auto& [code, name] : karvelo::ConversionJob::fontCodes(prefix()))
      if (code == kUnicode) return name;
    return {};
  }

  std::vector<std::string> typed, reading;
};
bool InstalledWizard::installed_ = false;

// The installed program from its splash to the input page: straight there with a quick start, else through the
// script page's Next; a person would then see the input page (CurrentForm 2) without an error on the way.
TEST_F(InstalledWizard, TheSplashLeadsToTheInputPageStraightWithAQuickStartOrThroughTheScriptPage) {
  struct Case {
    const char* quickStart;
    const char* script;
  };
  const Case cases[] = {{"0", "wait 1 20000\nclick 1 swfNext\nwait 2 20000\n"}, {"1", "wait 2 20000\n"}};
  const fs::path base = home;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quickStart);
    home = base / (std::string("quick-start-") + c.quickStart);
    fs::create_directories(home);
    karvelo::clsRegistry(home / "registry.ini")
        .WriteValue(karvelo::kHkeyLocalMachine, "Software\\Karvelo", "QuickStart", c.quickStart);
    const std::string log = runWizard(c.script, 60000);
    EXPECT_NE(log.find("done"), std::string::npos) << log;
    EXPECT_EQ(log.find("error "), std::string::npos) << log;
    EXPECT_EQ(log.find("plain "), std::string::npos) << log;
    const karvelo::clsRegistry r(home / "registry.ini");
    EXPECT_EQ(r.ReadValue(karvelo::kHkeyLocalMachine, "Software\\Karvelo", "CurrentForm"), "2");
    EXPECT_EQ(r.ReadValue(karvelo::kHkeyLocalMachine, "Software\\Karvelo", "Karvelo"), "Complited");
  }
}

// Desktops find the wizard: the installation's entry names the installed program and an icon that is there, and
// the desktop's own checker takes the entry.
TEST_F(InstalledWizard, TheInstallationPutsADesktopEntryAndItsIconWhereDesktopsFindThem) {
  const fs::path entry = prefix() / "share" / "applications" / "karvelo-convertwizard.desktop";
  const fs::path icon = prefix() / "share" / "icons" / "hicolor" / "scalable" / "apps" / "karvelo-convertwizard.svg";
  const std::string text = readFile(entry);
  ASSERT_FALSE(text.empty()) << entry;
  EXPECT_NE(text.find("\nExec=\"" + (prefix() / "ConvertWizard").string() + "\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nIcon=" + icon.string() + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nName=Karvelo 2.0\n"), std::string::npos) << text;
  EXPECT_TRUE(fs::is_regular_file(icon));
  EXPECT_NE(readFile(icon).find("<svg"), std::string::npos);
  const fs::perms mode = fs::status(prefix() / "ConvertWizard").permissions();
  EXPECT_NE(mode & fs::perms::owner_exec, fs::perms::none);
  KARVELO_REQUIRE_PROGRAM("desktop-file-validate");
  const std::string said = run("desktop-file-validate '" + entry.string() + "' 2>&1; echo status=$?");
  EXPECT_NE(said.find("status=0"), std::string::npos) << said;
}

TEST_F(InstalledWizard, ConvertsTypedMarathiInATextFileAnRtfAWordDocumentAndATable) {
  const fs::path work = home / "files";
  fs::create_directories(work);
  std::string unicodeName;
  for (const auto& [code, name] : karvelo::ConversionJob::fontCodes(prefix()))
    if (code == kUnicode) unicodeName = name;
  ASSERT_FALSE(unicodeName.empty());

  std::string text;
  for (const std::string& l : typed) text += l + "\r\n";
  writeFile(work / "typed.txt", text);
  writeFile(work / "typed.rtf", typedRtf(typed, "Kruti Dev 010"));
  writeTypedDocx(work / "typed.docx", typed, "Kruti Dev 010", home);
  KARVELO_REQUIRE_READER(haveProgram("sqlite3"), "sqlite3");
  std::string sql = "CREATE TABLE Typed (Line INTEGER, Word TEXT);";
  for (size_t i = 0; i < typed.size(); ++i)
    sql += "INSERT INTO Typed VALUES (" + std::to_string(i + 1) + ", CAST(X'" + hex(karvelo::cp1252::toUtf8(typed[i])) +
           "' AS TEXT));";
  ASSERT_EQ(std::system(("sqlite3 '" + (work / "typed.mdb").string() + "' \"" + sql + "\"").c_str()), 0);

  const Side txtIn{work / "typed.txt", "", "TXT;", "Text file"};
  const Side txtOut{work / "unicode.txt", "", "TXT;", "Text file"};
  const Side rtfIn{work / "typed.rtf", "", "RTF;", "Rich Text Format file"};
  const Side rtfOut{work / "unicode-rtf.rtf", "", "RTF;", "Rich Text Format file"};
  const Side docIn{work / "typed.docx", "", "DOC;", "Word document"};
  const Side docOut{work / "unicode-doc.docx", "", "DOC;", "Word document"};
  const Side tblIn{work / "typed.mdb", "Typed", connectOf(work / "typed.mdb", true, false), "Access table"};
  const Side tblOut{work / "unicode.mdb", "Out", connectOf(work / "unicode.mdb", true, true), "Access table"};
  // An Access database is an SQLite file; the open and save dialogs offer it by the extension "mdb" (a name typed
  // with another extension gets ".mdb" added, as the dialog completes every name to its format).
  // An Access (SQLite) table has the empty connect string.
  ASSERT_NE(karvelo::formats::forFile(tblIn.file.string(), true, false), nullptr);
  ASSERT_NE(karvelo::formats::forFile(tblOut.file.string(), true, true), nullptr);

  // The text run answers msg002 with Ok: the viewer shows the output.
  // The file dialog opens in the folder of the files, as it does once a person has been there: the names are
  // typed into it as they are.
  std::string script = "registry Input PrevFolder " + work.string() + "\nregistry Output PrevFolder " + work.string() +
                       "\nwait 1 20000\nclick 1 swfNext\n";
  script += conversion(txtIn, txtOut, unicodeName, "answer Ok\n");
  script += conversion(rtfIn, rtfOut, unicodeName, "answer Cancel\n");
  script += conversion(docIn, docOut, unicodeName, "answer Cancel\n");
  script += conversion(tblIn, tblOut, unicodeName, "answer Cancel\n");
  script += "wait 2\n";
  const std::string log = runWizard(script);
  EXPECT_EQ(log.find(" error "), std::string::npos) << log;
  EXPECT_NE(log.find(" done"), std::string::npos) << log;
  EXPECT_NE(log.find("message msg002 Ok"), std::string::npos) << log;
  EXPECT_NE(log.find("form ViewRTF"), std::string::npos) << "the viewer shows the text output\n" << log;

  // The text file, as python3 decodes it strictly as UTF-8.
  KARVELO_REQUIRE_READER(haveProgram("python3"), "python3");
  const std::string pyText =
      run("python3 -c 'import sys; sys.stdout.buffer.write(open(sys.argv[1], encoding=\"utf-8\", errors=\"strict\", "
          "newline=\"\").read().encode(\"utf-8\"))' '" +
          txtOut.file.string() + "'");
  EXPECT_EQ(spelledOut(tail(lines(pyText), reading.size())), reading) << "text file";

  // The RTF and Word documents, as LibreOffice reads them.
  KARVELO_REQUIRE_READER(haveProgram("soffice"), "LibreOffice");
  const fs::path lo = home / "lo";
  run("HOME='" + home.string() + "' soffice --headless --norestore --convert-to 'txt:Text (encoded):UTF8' --outdir '" +
      lo.string() + "' '" + rtfOut.file.string() + "' '" + docOut.file.string() + "' > /dev/null 2>&1");
  EXPECT_EQ(spelledOut(tail(lines(readFile(lo / "unicode-rtf.txt")), reading.size())), reading)
      << "RTF, as LibreOffice reads it";
  std::vector<std::string> doc = lines(readFile(lo / "unicode-doc.txt"));
  for (std::string& l : doc)
    if (l.rfind("\xEF\xBB\xBF", 0) == 0) l.erase(0, 3);
  EXPECT_EQ(spelledOut(doc), reading) << "Word document, as LibreOffice reads it";

  // The table, as sqlite3 reads it.
  EXPECT_EQ(spelledOut(lines(run("sqlite3 '" + tblOut.file.string() + "' 'SELECT Word FROM Out ORDER BY Line'"))),
            reading)
      << "table\n"
      << log;

  // The inputs are as they were; the log has one whole block for each run.
  EXPECT_EQ(readFile(txtIn.file), text);
  const std::string runs = readFile(logFile());
  size_t blocks = 0;
  for (size_t at = runs.find("[Records Info]"); at != std::string::npos; at = runs.find("[Records Info]", at + 1))
    ++blocks;
  EXPECT_EQ(blocks, 4u) << runs;
  for (const Side* s : {&txtIn, &rtfIn, &docIn, &tblIn})
    EXPECT_NE(runs.find("  FileName=" + s->file.string()), std::string::npos) << s->file;
}

// A workbook of two sheets with the first one chosen, a publication through the publication application, a dBASE
// table and a delimited text table with one of their fields chosen: each output holds the converted text where it
// was asked for and everything else as it was, as LibreOffice, Scribus and python's csv module read it.
TEST_F(InstalledWizard, ConvertsAWorkbookAPublicationADbaseTableAndADelimitedTable) {
  const fs::path work = home / "files";
  fs::create_directories(work);
  const std::string unicode = unicodeName();
  ASSERT_FALSE(unicode.empty());
  const std::string english = "Karvelo 2.0, \"typed\" & kept";

  writeTypedXlsx(work / "typed.xlsx", {{"Words", typed}, {"Kept", typed}}, "Kruti Dev 010", home);
  writeFile(work / "typed.sla", typedPublication(typed, "Kruti Dev 010", english));
  std::vector<std::vector<std::string>> rows;
  for (size_t i = 0; i < typed.size(); ++i) rows.push_back({std::to_string(i + 1), typed[i], "typed by hand"});
  writeFile(work / "typed.dbf", dbaseTable({{"LINE", 'N', 3}, {"WORD", 'C', 60}, {"NOTE", 'C', 20}}, rows));
  std::string csv = "Line,Word,Note\r\n";
  for (size_t i = 0; i < typed.size(); ++i) {
    std::string quoted;
    for (char c : typed[i]) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    csv += std::to_string(i + 1) + ",\"" + quoted + "\",\"" + quoted + "\"\r\n";
  }
  writeFile(work / "typed.csv", csv);
  const std::string xlsxBefore = readFile(work / "typed.xlsx"), slaBefore = readFile(work / "typed.sla"),
                    dbfBefore = readFile(work / "typed.dbf");

  // Each case: the input and output, the output code, and what the input page's Next asks (the sheet choice of
  // a workbook, the field choice of a table: only the typed words; the numbers and the notes are kept).
  struct Case {
    Side in, out;
    std::string code;
    std::string atNext;
  };
  const std::vector<Case> cases = {
      {{work / "typed.xlsx", "", "XLS;", "Excel workbook"},
       {work / "unicode.xlsx", "", "XLS;", "Excel workbook"},
       unicode,
       "modal FrmSelectSheet set lstSelFields Words ; unset lstSelFields Kept ; click swfOk\n"},
      {{work / "typed.sla", "", "P65;", "Scribus publication"},
       {work / "iscii.sla", "", "P65;", "Scribus publication"},
       "ISCII",
       ""},
      {{work / "typed.dbf", "", "dBASE IV;", "dBASE table"},
       {work / "iscii.dbf", "", "dBASE IV;", "dBASE table"},
       "ISCII",
       "modal frmSelfields set lstSelFields WORD ; unset lstSelFields LINE ; unset lstSelFields NOTE ; click swfOk\n"},
      {{work / "typed.csv", "", "Text;", "Delimited text table"},
       {work / "unicode.csv", "", "Text;", "Delimited text table"},
       unicode,
       "modal frmSelfields set lstSelFields Word ; unset lstSelFields Line ; unset lstSelFields Note ; click swfOk\n"},
  };
  std::string script = "registry Input PrevFolder " + work.string() + "\nregistry Output PrevFolder " + work.string() +
                       "\nwait 1 20000\nclick 1 swfNext\n";
  for (const Case& c : cases) script += conversion(c.in, c.out, c.code, "answer Cancel\n", "Kruti Dev 010", false, c.atNext);
  script += "wait 2\n";
  const std::string log = runWizard(script, 600000);
  EXPECT_EQ(log.find(" error "), std::string::npos) << log;
  EXPECT_NE(log.find(" done"), std::string::npos) << log;
  EXPECT_NE(log.find("form FrmSelectSheet"), std::string::npos) << "the sheet choice was asked\n" << log;
  EXPECT_NE(log.find("form frmSelfields"), std::string::npos) << "the field choice was asked\n" << log;

  // The inputs are as they were; the log has one whole block for each run.
  EXPECT_EQ(readFile(work / "typed.xlsx"), xlsxBefore);
  EXPECT_EQ(readFile(work / "typed.sla"), slaBefore);
  EXPECT_EQ(readFile(work / "typed.dbf"), dbfBefore);
  EXPECT_EQ(readFile(work / "typed.csv"), csv);
  const std::string runs = readFile(logFile());
  for (const Case& c : cases) EXPECT_NE(runs.find("  FileName=" + c.in.file.string()), std::string::npos) << c.in.file;

  // The delimited table, as python's csv module reads it: the chosen field in Unicode, the others as they were
  // (the typed bytes, as the characters of Windows-1252).
  KARVELO_REQUIRE_READER(haveProgram("python3"), "python3");
  {
    SCOPED_TRACE("delimited text table");
    std::vector<fs::path> made;
    for (const auto& e : fs::directory_iterator(work)) made.push_back(e.path().filename());
    ASSERT_TRUE(fs::exists(work / "unicode.csv")) << ::testing::PrintToString(made) << "\n" << log;
    const auto read = csvRows(work / "unicode.csv", "utf-8");
    ASSERT_EQ(read.size(), typed.size() + 1);
    EXPECT_EQ(read[0], (std::vector<std::string>{"Line", "Word", "Note"}));
    EXPECT_EQ(column(read, 0, 1), numbered(typed.size()));
    EXPECT_EQ(spelledOut(column(read, 1, 1)), reading);
    std::vector<std::string> kept;
    for (const std::string& t : typed) kept.push_back(karvelo::cp1252::toUtf8(t));
    EXPECT_EQ(column(read, 2, 1), kept);
  }

  // The workbook and the dBASE table, as LibreOffice reads them: the chosen sheet in Unicode, the other one as
  // typed; the chosen field in ISCII, the numbers and the English notes as they were.
  KARVELO_REQUIRE_READER(haveProgram("soffice"), "LibreOffice");
  libreOffice({work / "unicode.xlsx"}, "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1");
  libreOffice({work / "iscii.dbf"}, "csv:Text - txt - csv (StarCalc):44,34,76", "dBase:1");
  {
    SCOPED_TRACE("workbook");
    const auto words = csvRows(home / "lo" / "unicode-Words.csv", "utf-8");
    const auto kept = csvRows(home / "lo" / "unicode-Kept.csv", "utf-8");
    EXPECT_EQ(column(words, 0), numbered(typed.size()));
    EXPECT_EQ(spelledOut(column(words, 1)), reading);
    EXPECT_EQ(column(kept, 0), numbered(typed.size()));
    std::vector<std::string> asTyped;
    for (const std::string& t : column(kept, 1)) asTyped.push_back(karvelo::cp1252::fromUtf8(t));
    EXPECT_EQ(asTyped, typed) << "the sheet not chosen is kept";
  }
  {
    SCOPED_TRACE("dBASE table");
    const auto read = csvRows(home / "lo" / "iscii.csv", "utf-8");
    ASSERT_EQ(read.size(), typed.size() + 1);
    EXPECT_EQ(column(read, 0, 1), numbered(typed.size()));
    std::vector<std::string> words;
    for (const std::string& w : column(read, 1, 1)) words.push_back(w.substr(0, w.find_last_not_of(' ') + 1));
    EXPECT_EQ(isciiRead(words), reading);
    EXPECT_EQ(column(read, 2, 1), std::vector<std::string>(typed.size(), "typed by hand"));
  }

  // The publication, as Scribus's own reader opens it: one frame, the typed paragraphs in ISCII set in the ISCII
  // code's face, the English paragraph as it was.
  KARVELO_REQUIRE_READER(haveProgram("scribus"), "Scribus");
  ASSERT_TRUE(fs::exists(work / "iscii.sla")) << log;
  const fs::path report = home / "scribus.txt";
  run("cd '" + home.string() + "' && HOME='" + home.string() +
      "' QT_QPA_PLATFORM=offscreen timeout 300 scribus -g -ns -py '" + kScribusReader.string() + "' '" +
      (work / "iscii.sla").string() + "' '" + report.string() + "' > '" + (home / "scribus.log").string() + "' 2>&1");
  const std::vector<std::string> frames = lines(readFile(report));
  ASSERT_EQ(frames.size(), 2u) << readFile(report) << readFile(home / "scribus.log").substr(0, 3000);
  EXPECT_EQ(frames[0], "pages=2");
  const size_t bar = frames[1].find('|'), second = frames[1].find('|', bar + 1);
  ASSERT_NE(second, std::string::npos) << frames[1];
  EXPECT_EQ(frames[1].substr(bar + 1, second - bar - 1), "DV-TTGanesh");
  std::vector<std::string> paragraphs;
  const std::string text = frames[1].substr(second + 1);
  for (size_t at = 0;;) {
    const size_t end = text.find("\\r", at);
    std::string p = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    while (!p.empty() && p.back() == ' ') p.pop_back();
    paragraphs.push_back(p);
    if (end == std::string::npos) break;
    at = end + 2;
  }
  ASSERT_EQ(paragraphs.size(), typed.size() + 1) << text;
  EXPECT_EQ(paragraphs.back(), english);
  paragraphs.pop_back();
  EXPECT_EQ(isciiRead(paragraphs), reading);
}

// A Unicode Word document into Kruti Dev 010: LibreOffice opens the output and reads the bytes a typist types
// (but for the two words our writer spells with the face's single glyphs); that output, converted back into
// Unicode by the wizard, reads as the written-out reading, those two words included.
TEST_F(InstalledWizard, ConvertsAUnicodeWordDocumentIntoKrutiDevAndBack) {
  const fs::path work = home / "files";
  fs::create_directories(work);
  const std::string unicode = unicodeName();
  ASSERT_FALSE(unicode.empty());
  writeDocx(work / "unicode-in.docx", reading, "Mangal", home);

  const Side uniIn{work / "unicode-in.docx", "", "DOC;", "Word document"};
  const Side krutiOut{work / "kruti.docx", "", "DOC;", "Word document"};
  const Side krutiIn{work / "kruti.docx", "", "DOC;", "Word document"};
  const Side backOut{work / "unicode-again.docx", "", "DOC;", "Word document"};
  std::string script = "registry Input PrevFolder " + work.string() + "\nregistry Output PrevFolder " + work.string() +
                       "\nwait 1 20000\nclick 1 swfNext\n";
  // Unicode is a code of the web fonts' list.
  script += conversion(uniIn, krutiOut, "Kruti Dev 010", "answer Cancel\n", unicode, true);
  script += conversion(krutiIn, backOut, unicode, "answer Cancel\n");
  script += "wait 2\n";
  const std::string log = runWizard(script);
  EXPECT_EQ(log.find(" error "), std::string::npos) << log;
  EXPECT_NE(log.find(" done"), std::string::npos) << log;

  KARVELO_REQUIRE_READER(haveProgram("soffice"), "LibreOffice");
  libreOffice({krutiOut.file, backOut.file}, "txt:Text (encoded):UTF8");
  auto paragraphsOf = [&](const std::string& name) {
    std::vector<std::string> read = lines(readFile(home / "lo" / name));
    for (std::string& l : read)
      if (l.rfind("\xEF\xBB\xBF", 0) == 0) l.erase(0, 3);
    return read;
  };
  const std::vector<std::string> kruti = paragraphsOf("kruti.txt");
  ASSERT_EQ(kruti.size(), typed.size()) << log;
  const std::set<std::string> spelledOtherwise = {"कृषि", "नहीं"};
  for (size_t i = 0; i < typed.size(); ++i) {
    if (spelledOtherwise.count(reading[i])) continue;
    EXPECT_EQ(karvelo::testsupport::hexBytes(karvelo::cp1252::fromUtf8(kruti[i])),
              karvelo::testsupport::hexBytes(typed[i]))
        << reading[i];
  }
  EXPECT_EQ(spelledOut(paragraphsOf("unicode-again.txt")), reading) << "the Kruti Dev document read back";
}

}  // namespace
