// Marathi documents end to end: a text file, an RTF document and a Scribus publication in DVBW-TT Surekh
// (tests/transcoder/data, made by make_fixtures.py: the Marathi sentences of marathi.utf8.txt, written for these
// tests, that our engine wrote into DVBW-TT Surekh from ISCII) convert through the real engine, the RTF reader and
// the publication application, and read back as the same Marathi text. Text that people typed in legacy fonts goes
// through the documents in typed_text_test.cpp.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <regex>

#include "cp1252.h"
#include "db.h"
#include "dde.h"
#include "failure.h"
#include "fixture.h"
#include "iscii_unicode.h"
#include "ooxml.h"
#include "programs.h"
#include "rtfplain.h"
#include "sla_document.h"

extern char** environ;

namespace {

using namespace transcoder_test;
using karvelo::ConvertResult;

constexpr int32_t kDvbw = 1500104, kDvb = 1140104, kIscii = 1000105, kUnicode = 1040109, kKruti = 1370103;
const fs::path kData = fs::path(KARVELO_SOURCE_DIR) / "tests" / "transcoder" / "data";

// The words of a text, one blank between them (line breaks change with the cut of the pieces).
std::string words(const std::string& text) {
  return std::regex_replace(std::regex_replace(text, std::regex("[\\s]+"), " "), std::regex("^ | $"), "");
}

std::string marathi() { return words(readFile(kData / "marathi.utf8.txt")); }

// The body of a converted text file: what follows its heading's rule line and the line after it.
std::string body(const std::string& out) {
  const std::string rule = " ----------------------------------------------------";
  const size_t at = out.find(rule);
  EXPECT_NE(at, std::string::npos);
  std::string rest = out.substr(at + rule.size());
  for (const char* sep : {"\r\n\n\r\r\n", "\r\n\r\n"})
    if (rest.rfind(sep, 0) == 0) return rest.substr(std::string(sep).size());
  ADD_FAILURE() << "no line after the rule";
  return rest;
}

std::string gathered;
void gather(const uint16_t* chunk) {
  gathered += karvelo::cp1252::narrow(std::u16string_view(reinterpret_cast<const char16_t*>(chunk),
                                                          RtfChunkLength(chunk)));
}

class Marathi : public TranscoderTest {
 protected:
  void SetUp() override {
    if (!fs::exists(kApp / "libGlyphRecoder.so") || !fs::exists(kApp / "libRtfPlain.so"))
      GTEST_SKIP() << "the engine or the RTF reader is not built";
    setUpWith(kApp / "libGlyphRecoder.so", true);
    setting("Software\\Karvelo\\Output", "CodeSelected", "ISCII");
  }
};

TEST_F(Marathi, TextFileToIscii) {
  fs::copy_file(kData / "marathi.dvbw.txt", dir / "in.txt");
  sides("TXT;", dir / "in.txt", kDvbw, "TXT;", dir / "out.txt", kIscii);
  ASSERT_EQ(conv->Convert(), ConvertResult(true)) << (reporter->errors.empty() ? "" : reporter->errors[0].first);
  const std::string out = readFile(dir / "out.txt");
  EXPECT_EQ(out.rfind(std::string(karvelo::kHeadingA) + "ISCII\r\n", 0), 0u);
  EXPECT_EQ(words(karvelo::testsupport::isciiToUtf8(body(out))), marathi());
  EXPECT_EQ(readFile(dir / "in.txt"), readFile(kData / "marathi.dvbw.txt"));
  EXPECT_EQ(notified.front(), 0);
  EXPECT_EQ(notified.back(), static_cast<int64_t>(fs::file_size(dir / "in.txt")));
}

// A large document streams: the peak memory of the process grows by far less than the document's size.
TEST_F(Marathi, LargeTextFileStreams) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer keeps freed memory in quarantine, so the peak says nothing about what the road holds.
  GTEST_SKIP() << "memory is measured in the normal build";
#endif
  const std::string sample = readFile(kData / "marathi.dvbw.txt");
  {
    std::ofstream f(dir / "big.txt", std::ios::binary);
    for (size_t n = 0; n < (24u << 20); n += sample.size()) f << sample;
  }
  struct rusage before {}, after {};
  getrusage(RUSAGE_SELF, &before);
  sides("TXT;", dir / "big.txt", kDvbw, "TXT;", dir / "big-out.txt", kIscii);
  ASSERT_EQ(conv->Convert(), ConvertResult(true));
  getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 8 * 1024) << "kB";
  EXPECT_EQ(notified.back(), static_cast<int64_t>(fs::file_size(dir / "big.txt")));
  EXPECT_GT(fs::file_size(dir / "big-out.txt"), fs::file_size(dir / "big.txt") / 2);
}

TEST_F(Marathi, TextFileToAnotherFontAndBack) {
  fs::copy_file(kData / "marathi.dvbw.txt", dir / "in.txt");
  sides("TXT;", dir / "in.txt", kDvbw, "TXT;", dir / "dvb.txt", kDvb);
  ASSERT_EQ(conv->Convert(), ConvertResult(true));
  const std::string dvb = body(readFile(dir / "dvb.txt"));
  EXPECT_NE(words(dvb), words(readFile(kData / "marathi.dvbw.txt")));
  writeFile(dir / "dvb-only.txt", dvb);
  sides("TXT;", dir / "dvb-only.txt", kDvb, "TXT;", dir / "back.txt", kIscii);
  ASSERT_EQ(conv->Convert(), ConvertResult(true));
  EXPECT_EQ(words(karvelo::testsupport::isciiToUtf8(body(readFile(dir / "back.txt")))), marathi());
}

TEST_F(Marathi, RtfDocumentToTextAndToRtf) {
  fs::copy_file(kData / "marathi.dvbw.rtf", dir / "in.rtf");
  sides("RTF;", dir / "in.rtf", kDvbw, "TXT;", dir / "out.txt", kIscii);
  ASSERT_EQ(conv->Convert(), ConvertResult(true));
  EXPECT_EQ(words(karvelo::testsupport::isciiToUtf8(body(readFile(dir / "out.txt")))), marathi());

  setting("Software\\Karvelo\\Output", "FontName", "DVB-TTSurekh");
  sides("RTF;", dir / "in.rtf", kDvbw, "RTF;", dir / "out.rtf", kDvb);
  ASSERT_EQ(conv->Convert(), ConvertResult(true));
  const std::string rtf = readFile(dir / "out.rtf");
  EXPECT_NE(rtf.find("DVB-TTSurekh;}"), std::string::npos);
  // Read back by the RTF reader: the heading, then the text in DVB-TT Surekh, which reads as the same Marathi.
  gathered.clear();
  ASSERT_EQ(module->readRtfFile(&gather, (dir / "out.rtf").string()), 0);
  const std::string rule = " ----------------------------------------------------";
  const size_t start = gathered.find(rule);
  ASSERT_NE(start, std::string::npos);
  const std::string iscii = module->front().ConvertCode(gathered.substr(start + rule.size()), kDvb, kIscii);
  EXPECT_EQ(words(karvelo::testsupport::isciiToUtf8(iscii)), marathi());
}

// The lines and table cells of a text, each run of blanks as one, blanks around them and empty ones left out,
// from the line after the last heading's rule line on when there is one (a converted file converted again has the
// heading of each conversion).
std::vector<std::string> cells(std::string text) {
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  const std::string rule = " ----------------------------------------------------";
  if (const size_t at = text.rfind(rule); at != std::string::npos) text.erase(0, at + rule.size());
  std::vector<std::string> out;
  const std::regex breaks("[\r\n\t]+");
  for (const std::string& line :
       std::vector<std::string>(std::sregex_token_iterator(text.begin(), text.end(), breaks, -1), {})) {
    const std::string t = std::regex_replace(std::regex_replace(line, std::regex(" +"), " "), std::regex("^ | $"), "");
    if (!t.empty()) out.push_back(t);
  }
  return out;
}

// The text of a document as LibreOffice reads it, saved as UTF-8 text; empty when it cannot.
std::string libreOfficeText(const fs::path& doc) {
  const fs::path outdir = doc.parent_path() / ("lo-" + doc.stem().string());
  fs::create_directories(outdir);
  const std::string profile = "-env:UserInstallation=file://" + (doc.parent_path() / "lo-profile").string();
  const pid_t pid = fork();
  if (pid == 0) {
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execlp("soffice", "soffice", profile.c_str(), "--headless", "--convert-to", "txt:Text (encoded):UTF8",
           "--outdir", outdir.c_str(), doc.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const fs::path out = outdir / (doc.stem().string() + ".txt");
  return fs::exists(out) ? readFile(out) : std::string();
}

// Documents that LibreOffice made (tests/transcoder/data/make_rtf_fixtures.py): English paragraphs, three lines
// of Marathi and a table, read back by LibreOffice after the conversion.
class MixedRtf : public Marathi {
 protected:
  void SetUp() override {
    Marathi::SetUp();
    if (IsSkipped()) return;
    KARVELO_REQUIRE_PROGRAM("soffice");
  }
  std::vector<std::string> truth() { return cells(readFile(kData / "lo-mixed.txt")); }
};

TEST_F(MixedRtf, LegacyMarathiWithEnglishAndATableToUnicode) {
  fs::copy_file(kData / "lo-mixed.dvbw.rtf", dir / "in.rtf");
  sides("RTF;", dir / "in.rtf", kDvbw, "RTF;", dir / "out.rtf", kUnicode);
  ASSERT_EQ(conv->Convert(), ConvertResult(true));
  // The English runs as they were, the Marathi as the true text, every line and cell in its place.
  EXPECT_EQ(cells(libreOfficeText(dir / "out.rtf")), truth());
  const std::string rtf = readFile(dir / "out.rtf");
  // Without a chosen output font, the Unicode code's default face; the English keeps its face and its bold.
  EXPECT_NE(rtf.find("\\fcharset0 Noto Sans Devanagari;}"), std::string::npos);
  EXPECT_NE(rtf.find("\\fcharset0 Liberation Serif;}"), std::string::npos);
  EXPECT_NE(rtf.find("\\b Test document"), std::string::npos);

  // To a text file: UTF-8, the same lines and cells.
  sides("RTF;", dir / "in.rtf", kDvbw, "TXT;", dir / "out.txt", kUnicode);
  ASSERT_EQ(conv->Convert(), ConvertResult(true));
  EXPECT_EQ(cells(readFile(dir / "out.txt")), truth());
}

TEST_F(MixedRtf, UnicodeToKrutiDevAndBack) {
  fs::copy_file(kData / "lo-mixed.unicode.rtf", dir / "in.rtf");
  sides("RTF;", dir / "in.rtf", kUnicode, "RTF;", dir / "kruti.rtf", kKruti);
  ASSERT_EQ(conv->Convert(), ConvertResult(true));
  EXPECT_NE(readFile(dir / "kruti.rtf").find("\\fcharset0 Kruti Dev 010;}"), std::string::npos);
  const std::vector<std::string> kruti = cells(libreOfficeText(dir / "kruti.rtf"));
  ASSERT_GE(kruti.size(), 2u);
  const std::vector<std::string> english = truth();
  EXPECT_EQ(std::vector<std::string>(kruti.begin(), kruti.begin() + 2),
            std::vector<std::string>(english.begin(), english.begin() + 2));
  for (const char* english : {"Item 1.5", "Total: 42"})
    EXPECT_NE(std::find(kruti.begin(), kruti.end(), english), kruti.end()) << english;

  sides("RTF;", dir / "kruti.rtf", kKruti, "RTF;", dir / "back.rtf", kUnicode);
  ASSERT_EQ(conv->Convert(), ConvertResult(true));
  EXPECT_EQ(cells(libreOfficeText(dir / "back.rtf")), truth());
}

TEST_F(Marathi, PublicationThroughThePublicationApplication) {
  if (!fs::exists(kApp / "karvelo-pubserver") || !fs::exists(kApp / "libPubConv.so"))
    GTEST_SKIP() << "the publication application is not built";
  // A conversation folder of the test's own (socket paths must stay short).
  char tmpl[] = "/tmp/kvdde-XXXXXX";
  const fs::path dde = mkdtemp(tmpl);
  setenv("KARVELO_DDE_DIR", (dde / "d").c_str(), 1);
  // The publication converter finds each run's font code in the font database through its data source.
  karvelo::db::registerDataSource(*reg, "dsn_main", kApp / "Main.dll");
  karvelo::db::registerDataSource(*reg, "dsn_user", kApp / "User.dll");
  fs::copy_file(kData / "marathi.dvbw.sla", dir / "in.sla");
  const std::string before = readFile(dir / "in.sla");
  sides("P65;", dir / "in.sla", kDvbw, "P65;", dir / "out.sla", kDvb);
  EXPECT_EQ(conv->Convert(), ConvertResult(true)) << messages.size();
  unsetenv("KARVELO_DDE_DIR");
  fs::remove_all(dde);
  EXPECT_EQ(readFile(dir / "in.sla"), before);
  EXPECT_EQ(module->publicationPid, -1);
  auto doc = karvelo::pub::SlaDocument::load(dir / "out.sla");
  ASSERT_EQ(doc->stories().size(), 1u);
  // The English heading (the first paragraph) keeps its letters; the Marathi paragraphs leave DVBW-TT Surekh.
  std::string heading, text;
  bool first = true;
  for (const auto& g : doc->stories()[0].glyphs) {
    if (g.kind != karvelo::pub::GlyphKind::Letter) {
      if (!first) text += ' ';
      first = false;
      continue;
    }
    const char b = static_cast<char>(karvelo::cp1252::fromUnicode(g.ch).value_or('?'));
    if (first) {
      heading += b;
    } else {
      EXPECT_NE(g.style.font, "DVBW-TTSurekh");
      text += b;
    }
  }
  EXPECT_EQ(heading, "Marathi sample");
  text = text.substr(text.find_first_not_of(' '));
  EXPECT_EQ(words(karvelo::testsupport::isciiToUtf8(module->front().ConvertCode(text, kDvb, kIscii))), marathi());
}

// The command-line front: the result word on stdout and as the exit status.
TEST_F(Marathi, CommandLineFront) {
  if (!fs::exists(kApp / "karvelo-convert")) GTEST_SKIP() << "karvelo-convert is not built";
  const auto run = [&](const std::string& args) {
    const std::string command = "cd " + dir.string() + " && KARVELO_REGISTRY=" + (dir / "registry.ini").string() +
                                " " + (kApp / "karvelo-convert").string() + " " + args + " > result.txt 2> /dev/null";
    const int status = std::system(command.c_str());
    return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(dir / "result.txt"));
  };
  fs::copy_file(kData / "marathi.dvbw.txt", dir / "in.txt");
  EXPECT_EQ(run("--in in.txt --in-code 1500104 --out out.txt --out-code 1000105"), std::make_pair(0, std::string("True\n")));
  EXPECT_EQ(words(karvelo::testsupport::isciiToUtf8(body(readFile(dir / "out.txt")))), marathi());
  writeFile(dir / "empty.txt", "");
  EXPECT_EQ(run("--in empty.txt --in-code 1500104 --out e.txt --out-code 1000105"),
            std::make_pair(3, std::string("NoData\n")));
  EXPECT_EQ(run("--in none.txt --in-code 1500104 --out n.txt --out-code 1000105"),
            std::make_pair(2, std::string("Empty\n")));
  EXPECT_EQ(run("--in in.txt --in-code 1500104 --out in.txt --out-code 1000105"),
            std::make_pair(2, std::string("Empty\n")));
  EXPECT_EQ(readFile(dir / "in.txt"), readFile(kData / "marathi.dvbw.txt"));
  EXPECT_EQ(run("--in in.txt --out out.txt").first, 64);
}

// karvelo-convert on publications, with a fresh settings store and state folder: the first run finds the font
// database of the install folder and converts the story; Ctrl+C in the middle of a long story stops the run
// (False, exit 1) and leaves the earlier output as it was, with no temporary file and no application left running.
TEST_F(Marathi, CommandLinePublications) {
  if (!fs::exists(kApp / "karvelo-convert") || !fs::exists(kApp / "karvelo-pubserver"))
    GTEST_SKIP() << "karvelo-convert or the publication application is not built";
  char tmpl[] = "/tmp/kvdde-XXXXXX";
  const fs::path dde = mkdtemp(tmpl);
  const std::vector<std::string> env{"KARVELO_REGISTRY=" + (dir / "fresh.ini").string(),
                                     "XDG_STATE_HOME=" + (dir / "state").string(),
                                     "KARVELO_DDE_DIR=" + (dde / "d").string(), "QT_QPA_PLATFORM=offscreen"};
  setenv("KARVELO_DDE_DIR", (dde / "d").c_str(), 1);
  const auto start = [&](const std::string& in, const std::string& out) {
    const std::string program = (kApp / "karvelo-convert").string();
    std::vector<std::string> args{program, "--in", in, "--in-code", "1500104", "--out", out, "--out-code", "1140104"};
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> all(env);
    for (char** e = environ; *e; ++e) all.emplace_back(*e);
    for (auto& e : all) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, (dir / "result.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&files);
    return pid;
  };
  const auto finish = [&](pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(dir / "result.txt"));
  };

  fs::copy_file(kData / "marathi.dvbw.sla", dir / "in.sla");
  EXPECT_EQ(finish(start((dir / "in.sla").string(), (dir / "out.sla").string())), std::make_pair(0, std::string("True\n")));
  auto doc = karvelo::pub::SlaDocument::load(dir / "out.sla");
  size_t converted = 0;
  for (const auto& g : doc->stories().at(0).glyphs) converted += g.style.font == "DVB-TTSurekh";
  EXPECT_GT(converted, 100u) << "the runs' fonts were found in the font database";

  // A long story: the sample's Marathi runs, again and again, in one frame.
  {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((kData / "marathi.dvbw.sla").c_str(), pugi::parse_full));
    pugi::xml_node text = doc.select_node("//StoryText").node();
    std::ostringstream runs;
    for (pugi::xml_node c : text.children()) c.print(runs, "", pugi::format_raw);
    std::string story = "<r>";
    while (story.size() < (2u << 20)) story += runs.str();
    pugi::xml_document parsed;
    ASSERT_TRUE(parsed.load_string((story + "</r>").c_str()));
    while (text.first_child()) text.remove_child(text.first_child());
    for (pugi::xml_node c : parsed.first_child().children()) text.append_copy(c);
    ASSERT_TRUE(doc.save_file((dir / "long.sla").c_str()));
  }
  writeFile(dir / "kept.sla", "the earlier output");
  const pid_t run = start((dir / "long.sla").string(), (dir / "kept.sla").string());
  // Once its application answers, and a little later, Ctrl+C.
  for (int i = 0; i < 1000 && !karvelo::dde::serverProcess("PageMaker", "Test"); ++i) usleep(10000);
  usleep(300000);
  kill(run, SIGINT);
  EXPECT_EQ(finish(run), std::make_pair(1, std::string("False\n")));
  EXPECT_EQ(readFile(dir / "kept.sla"), "the earlier output");
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_NE(e.path().filename().string().rfind(".~pub", 0), 0u) << e.path();
  EXPECT_FALSE(karvelo::dde::serverProcess("PageMaker", "Test")) << "the application is still running";
  unsetenv("KARVELO_DDE_DIR");
  fs::remove_all(dde);
}

// karvelo-convert on Word documents, with a fresh settings store: the first run records the install folder,
// the sample converts and reads back (through the demo's own reader) as the Marathi text; a face no font list
// knows is left as it is and reported (no form waits), or converted from the input code when asked; a failure
// leaves an earlier output as it was.
TEST_F(Marathi, CommandLineWordDocuments) {
  if (!fs::exists(kApp / "karvelo-convert") || !fs::exists(kApp / "libWordConv.so"))
    GTEST_SKIP() << "karvelo-convert or the Word converter is not built";
  const fs::path source = KARVELO_SOURCE_DIR;
  const fs::path registry = dir / "fresh.ini";
  const auto run = [&](const std::string& args) {
    const std::string command = "cd " + dir.string() + " && env -u QT_QPA_PLATFORM KARVELO_REGISTRY=" +
                                registry.string() + " XDG_STATE_HOME=" + (dir / "state").string() + " timeout 120 " +
                                (kApp / "karvelo-convert").string() + " " + args + " > result.txt 2> error.txt";
    const int status = std::system(command.c_str());
    return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(dir / "result.txt"));
  };
  const auto shown = [&](const std::string& code, const fs::path& file) {
    const std::string command = (source / "scripts" / "show-marathi").string() + " " + kApp.string() + " " + code +
                                " " + file.string() + " > shown.txt";
    EXPECT_EQ(std::system(("cd " + dir.string() + " && " + command).c_str()), 0);
    return words(readFile(dir / "shown.txt"));
  };

  const fs::path sample = source / "data" / "samples" / "marathi.dvbw.docx";
  EXPECT_EQ(shown("1500104", sample), "Marathi sample " + marathi());
  EXPECT_EQ(run("--in " + sample.string() + " --in-code 1500104 --out isc.docx --out-code 1000105"),
            std::make_pair(0, std::string("True\n")));
  EXPECT_NE(readFile(registry).find("AppPath=" + kApp.string()), std::string::npos);
  EXPECT_EQ(shown("1000105", dir / "isc.docx"), "Marathi sample " + marathi());

  // The same document in a face no list knows: nobody can say its code, so its runs stay and are counted.
  const fs::path unlisted = kData / "marathi.unlisted.docx";
  EXPECT_EQ(run("--in " + unlisted.string() + " --in-code 1500104 --out left.docx --out-code 1000105"),
            std::make_pair(0, std::string("True\n")));
  EXPECT_TRUE(std::regex_search(readFile(dir / "error.txt"),
                                std::regex("karvelo-convert: [0-9]+ runs? in font Sahyadri Old Dev left unconverted: "
                                           "no font list knows it\n")))
      << readFile(dir / "error.txt");
  const auto texts = [](const fs::path& docx) {
    const std::string xml = karvelo::ooxml::Package::open(docx).read("word/document.xml");
    std::string all;
    const std::regex t("<w:t(?: [^>]*)?>([^<]*)</w:t>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), t); it != std::sregex_iterator(); ++it)
      all += (*it)[1].str();
    return all;
  };
  EXPECT_EQ(texts(dir / "left.docx"), texts(unlisted)) << "the runs keep their text";
  // Asked to, the runs are taken in the input code and read as the Marathi text.
  EXPECT_EQ(run("--in " + unlisted.string() +
                " --in-code 1500104 --out fromcode.docx --out-code 1000105 --unknown-fonts-from-input"),
            std::make_pair(0, std::string("True\n")));
  EXPECT_EQ(shown("1000105", dir / "fromcode.docx"), "Marathi sample " + marathi());

  // A document that cannot be read fails, and an earlier output stays as it was; no new output is made.
  const std::string good = readFile(dir / "isc.docx");
  writeFile(dir / "damaged.docx", readFile(sample).substr(0, 200));
  EXPECT_EQ(run("--in damaged.docx --in-code 1500104 --out isc.docx --out-code 1000105"),
            std::make_pair(2, std::string("Empty\n")));
  EXPECT_EQ(readFile(dir / "isc.docx"), good);
  EXPECT_EQ(run("--in damaged.docx --in-code 1500104 --out new.docx --out-code 1000105").first, 2);
  EXPECT_FALSE(fs::exists(dir / "new.docx"));
}

// ---- Unicode text files and the line ends of real files ------------------------------------------------------------
// The files of data/text were saved by LibreOffice (make_text_fixtures.py): Unicode text with its byte-order mark,
// and Kruti Dev 010 text with CR LF, one of them a list of one word a line.

const fs::path kText = kData / "text";

std::string withCrLf(const std::string& lf) { return std::regex_replace(lf, std::regex("\n"), "\r\n"); }

// A UTF-8 file read by iconv, which refuses anything that is not UTF-8.
std::string readUtf8(const fs::path& file) {
  const fs::path copy = file.string() + ".iconv";
  const std::string command = "iconv -f UTF-8 -t UTF-8 '" + file.string() + "' > '" + copy.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << file;
  return readFile(copy);
}

class UnicodeText : public Marathi {
 protected:
  // Converts a text file and gives the body of the output.
  std::string convert(const fs::path& in, int32_t from, const fs::path& out, int32_t to) {
    sides("TXT;", in, from, "TXT;", out, to);
    EXPECT_EQ(conv->Convert(), ConvertResult(true)) << in;
    return body(to == kUnicode ? readUtf8(out) : readFile(out));
  }
  // A legacy-font text as the engine reads it into ISCII, then as Unicode.
  std::string asUnicode(const std::string& font, int32_t code) {
    std::string text;
    size_t pos = 0;
    while (pos < font.size()) {
      const size_t end = std::min(font.find_first_of("\r\n", pos), font.size());
      const std::string iscii = module->front().ConvertCode(font.substr(pos, end - pos), code, kIscii);
      text += karvelo::testsupport::isciiToUtf8(module->front().RemoveEngMark(iscii));
      const size_t next = std::min(font.find_first_not_of("\r\n", end), font.size());
      text += font.substr(end, next - end);
      pos = next;
    }
    return text;
  }
};

TEST_F(UnicodeText, UnicodeFileIntoKrutiDevAndBack) {
  const std::string truth = readFile(kText / "true.marathi.txt");
  ASSERT_EQ(readFile(kText / "lo.marathi.utf8.txt").rfind("\xEF\xBB\xBF", 0), 0u) << "LibreOffice writes a mark";
  const std::string kruti = convert(kText / "lo.marathi.utf8.txt", kUnicode, dir / "kruti.txt", kKruti);
  EXPECT_EQ(asUnicode(kruti, kKruti), truth);
  EXPECT_EQ(conv->TypeOfRecord(), "Byte");
  EXPECT_EQ(notified.back(), static_cast<int64_t>(fs::file_size(kText / "lo.marathi.utf8.txt")));

  writeFile(dir / "kruti-only.txt", kruti);
  const std::string unicode = convert(dir / "kruti-only.txt", kKruti, dir / "back.txt", kUnicode);
  EXPECT_EQ(unicode, truth);
  EXPECT_EQ(readFile(dir / "back.txt").rfind(std::string(karvelo::kHeadingA) + "ISCII\r\n", 0), 0u);
}

// Unicode written into an RTF is its \u escapes: read back from them, the text is the true text.
TEST_F(UnicodeText, KrutiDevFileIntoUnicodeRtf) {
  sides("TXT;", kText / "lo.marathi.kruti.txt", kKruti, "RTF;", dir / "out.rtf", kUnicode);
  ASSERT_EQ(conv->Convert(), ConvertResult(true));
  const std::string rtf = readFile(dir / "out.rtf");
  // Both as the UTF-8 of their Devanagari letters (U+0900 to U+097F: E0 A4 80 to E0 A5 BF).
  std::string shown;
  const std::regex escape(R"(\\u(-?[0-9]+)\?)");
  for (std::sregex_iterator it(rtf.begin(), rtf.end(), escape), end; it != end; ++it) {
    const unsigned c = static_cast<uint16_t>(std::stoi((*it)[1].str()));
    shown += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
              static_cast<char>(0x80 | (c & 0x3F))};
  }
  const std::string text = readFile(kText / "true.marathi.txt");
  std::string truth;
  for (size_t i = 0; i + 2 < text.size(); ++i) {
    if (text[i] == '\xE0' && (text[i + 1] == '\xA4' || text[i + 1] == '\xA5')) truth += text.substr(i, 3);
  }
  EXPECT_FALSE(truth.empty());
  EXPECT_EQ(shown, truth);
}

TEST_F(UnicodeText, KrutiDevFileWithCrLfIntoUnicode) {
  const std::string unicode = convert(kText / "lo.marathi.kruti.txt", kKruti, dir / "out.txt", kUnicode);
  EXPECT_EQ(unicode, withCrLf(readFile(kText / "true.marathi.txt")));
}

TEST_F(UnicodeText, ListOfOneWordALineKeepsEveryWordWhole) {
  const std::string truth = readFile(kText / "true.marathi.txt");
  std::istringstream words(truth);
  std::string list;
  for (std::string w; words >> w;) list += w + "\r\n";
  ASSERT_GT(list.size(), 130u);
  EXPECT_EQ(convert(kText / "lo.words.kruti.txt", kKruti, dir / "out.txt", kUnicode), list);
  writeFile(dir / "list.txt", list);
  EXPECT_EQ(convert(dir / "list.txt", kUnicode, dir / "kruti.txt", kKruti), readFile(kText / "lo.words.kruti.txt"));
}

// English, digits and punctuation come through a bilingual font and back unchanged.
TEST_F(UnicodeText, EnglishDigitsAndPunctuationThroughDvbwTtSurekh) {
  const std::string truth = withCrLf(readFile(kText / "true.mixed.txt"));
  const std::string dvbw = convert(kText / "lo.mixed.utf8.txt", kUnicode, dir / "dvbw.txt", kDvbw);
  EXPECT_EQ(asUnicode(dvbw, kDvbw), truth);
  writeFile(dir / "dvbw-only.txt", dvbw);
  EXPECT_EQ(convert(dir / "dvbw-only.txt", kDvbw, dir / "back.txt", kUnicode), truth);
}

// karvelo-convert on text files with a fresh settings store: the heading names the output code as the font
// database calls it, the report counts bytes, and a Unicode input that is not UTF-8 is refused in words that name
// the file, with nothing written.
TEST_F(UnicodeText, CommandLineTextFiles) {
  if (!fs::exists(kApp / "karvelo-convert")) GTEST_SKIP() << "karvelo-convert is not built";
  const fs::path registry = dir / "fresh.ini";
  const auto run = [&](const std::string& args) {
    const std::string command = "cd " + dir.string() + " && KARVELO_REGISTRY=" + registry.string() +
                                " XDG_STATE_HOME=" + (dir / "state").string() + " timeout 120 " +
                                (kApp / "karvelo-convert").string() + " " + args + " > result.txt 2> error.txt";
    const int status = std::system(command.c_str());
    return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(dir / "result.txt"));
  };
  const fs::path in = kText / "lo.marathi.utf8.txt";
  EXPECT_EQ(run("--in " + in.string() + " --in-code 1040109 --out kruti.txt --out-code 1370103"),
            std::make_pair(0, std::string("True\n")));
  EXPECT_EQ(readFile(dir / "kruti.txt").rfind(std::string(karvelo::kHeadingA) + "Kruti Dev 010\r\n", 0), 0u);
  EXPECT_NE(readFile(dir / "error.txt").find("converted " + std::to_string(fs::file_size(in)) + " bytes of text"),
            std::string::npos)
      << readFile(dir / "error.txt");
  EXPECT_EQ(run("--in kruti.txt --in-code 1370103 --out unicode.txt --out-code 1040109"),
            std::make_pair(0, std::string("True\n")));
  EXPECT_EQ(readUtf8(dir / "unicode.txt").rfind(std::string(karvelo::kHeadingA) + "Unicode\r\n", 0), 0u);

  writeFile(dir / "latin.txt", "caf\xE9 au lait\r\n");
  EXPECT_EQ(run("--in latin.txt --in-code 1040109 --out never.txt --out-code 1370103"),
            std::make_pair(2, std::string("Empty\n")));
  const std::string error = readFile(dir / "error.txt");
  EXPECT_NE(error.find((dir / "latin.txt").string() + " is not Unicode (UTF-8) text: line 1"), std::string::npos)
      << error;
  EXPECT_FALSE(fs::exists(dir / "never.txt"));
}

// A publication the application cannot read fails as a damaged input fails on every other road: Empty, with a
// sentence that names the file, not "NoPageMaker"; nothing is written.
TEST_F(Marathi, ADamagedPublicationSaysSo) {
  if (!fs::exists(kApp / "karvelo-pubserver")) GTEST_SKIP() << "the publication application is not built";
  char tmpl[] = "/tmp/kvdde-XXXXXX";
  const fs::path dde = mkdtemp(tmpl);
  setenv("KARVELO_DDE_DIR", (dde / "d").c_str(), 1);
  const std::pair<const char*, const char*> damaged[] = {
      {"damaged.sla", "<SCRIBUSUTF8NEW><DOCUMENT><PAGEOBJECT"}, {"not-scribus.sla", "<html/>"}};
  for (const auto& [name, content] : damaged) {
    SCOPED_TRACE(name);
    writeFile(dir / name, content);
    sides("P65;", dir / name, kDvbw, "P65;", dir / "out.sla", kDvb);
    karvelo::clearLastFailure();
    EXPECT_TRUE(karvelo::isEmpty(conv->Convert()));
    EXPECT_TRUE(messages.empty());
    ASSERT_TRUE(karvelo::lastFailure());
    EXPECT_NE(karvelo::lastFailure()->text.find((dir / name).string() + " cannot be read"), std::string::npos)
        << karvelo::lastFailure()->text;
    EXPECT_FALSE(fs::exists(dir / "out.sla"));
  }
  unsetenv("KARVELO_DDE_DIR");
  fs::remove_all(dde);
}

TEST_F(Marathi, PublicationWithoutItsApplication) {
  // An install folder without the publication application: msg071 and "NoPageMaker".
  setting("Software\\Karvelo", "AppPath", (dir / "app").string());
  module->appPath = (dir / "app").string();
  fs::copy_file(kData / "marathi.dvbw.sla", dir / "in.sla");
  sides("P65;", dir / "in.sla", kDvbw, "P65;", dir / "out.sla", kDvb);
  EXPECT_EQ(conv->Convert(), ConvertResult(std::string("NoPageMaker")));
  EXPECT_EQ(messages, std::vector<std::string>{"msg071"});
  EXPECT_FALSE(fs::exists(dir / "out.sla"));
}

}  // namespace
