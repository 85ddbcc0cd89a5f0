// The installed ConvertWizard end to end: the build installed into a folder of the test's own (cmake --install),
// the program started offscreen with a script of actions (KARVELO_WIZARD_SCRIPT, see wizard/scriptdriver.h) that
// goes through the pages by control name and answers the message boxes, for Marathi typed in Kruti Dev 010 in a
// text file, an RTF document, a Word document and an SQLite table, each converted into Unicode. Every output is
// read back by a program of its own (python3, LibreOffice, sqlite3) and compared with the written-out reading of
// the typed text; the conversion log holds a block for each run; the viewer is asked to show the text output.
//
// The script goes through the real pages as a person does (see conversion()): nothing of the converter's
// descriptors or of the registry is set behind the pages' backs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <fstream>
#include <sstream>

#include "conversionjob.h"
#include "cp1252.h"
#include "formats.h"
#include "programs.h"
#include "registry.h"

namespace {

namespace fs = std::filesystem;
using karvelo::testsupport::haveProgram;
using karvelo::testsupport::run;

const fs::path kTyped = fs::path(KARVELO_SOURCE_DIR) / "tests" / "transcoder" / "data" / "typed";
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

std::string xmlEscaped(const std::string& utf8) {
  std::string out;
  for (char c : utf8) {
    if (c == '&')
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
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all, fs::perm_options::replace);
    typed = lines(readFile(kTyped / "kruti.typed.txt"));
    reading = lines(readFile(kTyped / "kruti.reading.txt"));
    ASSERT_EQ(typed.size(), reading.size());
  }

  fs::path logFile() const { return home / "state" / "karvelo" / "Lumbo.lgf"; }

  // Runs the installed program with the script; gives the driver's log.
  std::string runWizard(const std::string& script) {
    writeFile(home / "script.txt", script + "quit\n");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KARVELO_REGISTRY", QString::fromStdString((home / "registry.ini").string()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString((home / "run").string()));
    env.insert("XDG_STATE_HOME", QString::fromStdString((home / "state").string()));
    env.insert("KARVELO_WIZARD_SCRIPT", QString::fromStdString((home / "script.txt").string()));
    env.insert("KARVELO_WIZARD_LOG", QString::fromStdString((home / "driver.log").string()));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QString::fromStdString(home.string()));
    p.start(QString::fromStdString((prefix() / "ConvertWizard").string()), {});
    EXPECT_TRUE(p.waitForStarted());
    EXPECT_TRUE(p.waitForFinished(240000)) << "the wizard did not end";
    if (p.state() != QProcess::NotRunning) p.kill();
    p.waitForFinished();
    return readFile(home / "driver.log");
  }

  // The script lines of one conversion through the four pages, from the input page on, as a person goes:
  // the option and Browse (the file dialog answered with the format and the file), Table where the input is a
  // table (the table dialog and the field choice answered), the code and Next (the field choice once more);
  // then Browse for the output (the file dialog, and the new table's name where the output is a table), the
  // output code and Next; then Start.
  std::string conversion(const Side& in, const Side& out, const std::string& codeName, const std::string& afterRun) {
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
    s += "set 2 cmbCodeIp Kruti Dev 010\n";
    if (!in.table.empty()) s += "modal frmSelfields click optSelAllFields ; click swfOk\n";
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

  std::vector<std::string> typed, reading;
};
bool InstalledWizard::installed_ = false;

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

}  // namespace
