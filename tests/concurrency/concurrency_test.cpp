// Conversions side by side: two conversion jobs in two threads of one program, and two karvelo-convert runs at
// once, each with its own input and output and its own output code, write exactly what each writes alone; a
// format converter that is busy in another thread refuses a second conversion and leaves the first whole.
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <latch>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "conversionjob.h"
#include "cp1252.h"
#include "dde.h"
#include "failure.h"
#include "fixtures.h"
#include "iscii_unicode.h"
#include "jobsuite.h"
#include "ooxml.h"
#include "runner.h"
#include "textcodec.h"

namespace {

namespace fs = std::filesystem;
using karvelo::ConversionJob;
using karvelo::ConvertResult;
using karvelo::test::docxPackage;
using karvelo::test::para;
using karvelo::test::readFile;
using karvelo::test::wordRun;
using karvelo::test::writeFile;

const fs::path kApp = KARVELO_APP_DIR;
const fs::path kData = fs::path(KARVELO_SOURCE_DIR) / "tests" / "transcoder" / "data";
constexpr int32_t kSurekh = 1130103, kIscii = 1000105, kUnicode = 1040109, kDvbw = 1500104, kKruti = 1370103;

// One settings store and state folder for the program, as a user has: the runs side by side share them.
const fs::path& suiteFolder() { return karvelo::testsupport::suiteFolder("side"); }

// The program has its application, as karvelo-convert and the forms do: the roads that would show a window
// must not build one on a thread that is not the application's.
QApplication& app() { return karvelo::testsupport::offscreenApp("concurrency_test"); }

std::string fontBytes(const std::string& marathi, int32_t code) {
  karvelo::TextCodeConverter converter(kApp / "libGlyphRecoder.so", kApp / "ConvDll");
  return converter.ConvertText(karvelo::testsupport::utf8ToIscii(marathi), kIscii, code);
}

const std::vector<std::string> kWords = {"संत ज्ञानेश्वरांनी", "सह्याद्रीच्या डोंगररांगांमध्ये", "पुणे", "नमस्कार",
                                         "प्रिंटर", "क्रमांक", "श्रीमती", "राष्ट्र"};

// Inputs long enough that two runs overlap for many pieces, records or paragraphs.
void makeText(const fs::path& file) {
  const std::string one = readFile(kData / "marathi.dvbw.txt");
  std::string text;
  for (int i = 0; i < 60; ++i) text += one + "\r\n";
  writeFile(file, text);
}

// The sample's paragraphs again and again in one document.
void makeRtf(const fs::path& file) {
  const std::string sample = readFile(kData / "marathi.dvbw.rtf");
  const size_t body = sample.find("\\pard"), end = sample.rfind('}');
  std::string rtf = sample.substr(0, body);
  for (int i = 0; i < 30; ++i) rtf += sample.substr(body, end - body) + "\\par\n";
  writeFile(file, rtf + "}");
}

void makeDocx(const fs::path& file) {
  std::string body;
  for (int i = 0; i < 40; ++i) {
    for (const std::string& w : kWords)
      body += para(wordRun("DV-TTSurekh", karvelo::cp1252::toUtf8(fontBytes(w, kSurekh))) +
                   wordRun("Times New Roman", " Pune " + std::to_string(i)));
  }
  writeFile(file, docxPackage(body));
}

// A delimited table in Kruti Dev 010: a name and a number a row.
void makeTable(const fs::path& file) {
  std::string csv = "Name,Pages\r\n";
  for (int i = 0; i < 60; ++i) {
    for (const std::string& w : kWords) {
      std::string quoted;
      for (char c : fontBytes(w, kKruti)) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
      csv += "\"" + quoted + "\"," + std::to_string(i) + "\r\n";
    }
  }
  writeFile(file, csv);
}

// What a run wrote, to be compared whole: a document package part by part (the archive's own bytes may differ in
// the times it records), any other output byte for byte.
std::map<std::string, std::string> written(const fs::path& file) {
  if (file.extension() == ".docx") {
    const karvelo::ooxml::Package p = karvelo::ooxml::Package::open(file);
    std::map<std::string, std::string> parts;
    for (const std::string& name : p.partNames()) parts[name] = p.read(name);
    return parts;
  }
  return {{"", readFile(file)}};
}

// One kind of input, converted by two runs into two output codes.
struct Kind {
  const char* name;
  void (*make)(const fs::path&);
  const char* in;   // input file name
  const char* out;  // output file name (the run's letter is put before it)
  int32_t inCode;
  int32_t outCodes[2];
  bool table = false;  // a delimited table: its table is the file's name with "#" for the dot
};
void PrintTo(const Kind& k, std::ostream* out) { *out << k.name; }

std::string tableOf(const Kind& k, const fs::path& file) {
  return k.table ? file.stem().string() + "#" + file.extension().string().substr(1) : std::string();
}

const Kind kKinds[] = {
    {"text", makeText, "in.txt", "out.txt", kDvbw, {kIscii, kUnicode}},
    {"rtf", makeRtf, "in.rtf", "out.rtf", kDvbw, {kIscii, kSurekh}},
    {"docx", makeDocx, "in.docx", "out.docx", kSurekh, {kUnicode, kKruti}},
    {"table", makeTable, "in.csv", "out.csv", kKruti, {kIscii, kSurekh}, true},
};

class SideBySide : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    if (!fs::exists(kApp / "libGlyphRecoder.so") || !fs::exists(kApp / "Main.dll"))
      GTEST_SKIP() << "the engine or the font lists are not built";
    dir = suiteFolder() / GetParam().name;
    fs::remove_all(dir);
    app();
    karvelo::ui::setFormRunner(&runner);
    const fs::path input = dir / "source" / GetParam().in;
    fs::create_directories(input.parent_path());
    GetParam().make(input);
    // What each run makes alone.
    for (int run = 0; run < 2; ++run) {
      place("alone", run);
      ConversionJob job(kApp);
      job.converter().module().messageBox = [](const std::string& id) { ADD_FAILURE() << "message " << id; };
      sides(job, "alone", run);
      ASSERT_EQ(ConversionJob::resultWord(job.run()), "True") << GetParam().name << " run " << run;
      alone[run] = written(output("alone", run));
      ASSERT_FALSE(alone[run].empty());
    }
    ASSERT_NE(alone[0], alone[1]) << "the two output codes give different outputs";
  }
  void TearDown() override {
    karvelo::ui::setFormRunner(nullptr);
    if (!dir.empty() && !HasFailure()) fs::remove_all(dir);
  }

  // Each run its own copy of the input, in the folder of the way it is run.
  fs::path input(const std::string& way, int run) const {
    return dir / way / (std::string(run ? "b-" : "a-") + GetParam().in);
  }
  fs::path output(const std::string& way, int run) const {
    return dir / way / (std::string(run ? "b-" : "a-") + GetParam().out);
  }
  void place(const std::string& way, int run) const {
    fs::create_directories(dir / way);
    fs::copy_file(dir / "source" / GetParam().in, input(way, run), fs::copy_options::overwrite_existing);
  }
  void sides(ConversionJob& job, const std::string& way, int run) const {
    const Kind& k = GetParam();
    job.input = {input(way, run).string(), tableOf(k, input(way, run)), k.inCode};
    job.output = {output(way, run).string(), tableOf(k, output(way, run)), k.outCodes[run]};
  }

  fs::path dir;
  karvelo::ui::ScriptedRunner runner;
  std::map<std::string, std::string> alone[2];
};

TEST_P(SideBySide, TwoJobsInTwoThreadsWriteWhatEachWritesAlone) {
  for (int run = 0; run < 2; ++run) place("threads", run);
  std::string words[2];
  std::latch start(2);
  std::vector<std::thread> threads;
  for (int run = 0; run < 2; ++run) {
    threads.emplace_back([&, run] {
      ConversionJob job(kApp);
      std::string message;
      job.converter().module().messageBox = [&message](const std::string& id) { message += id + " "; };
      sides(job, "threads", run);
      start.arrive_and_wait();
      try {
        words[run] = ConversionJob::resultWord(job.run()) + message;
      } catch (const std::exception& e) {
        words[run] = e.what();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(words[run], "True") << "run " << run;
    EXPECT_TRUE(written(output("threads", run)) == alone[run]) << "run " << run << " differs from its run alone";
    EXPECT_EQ(readFile(input("threads", run)), readFile(dir / "source" / GetParam().in)) << "the input is kept";
  }
}

TEST_P(SideBySide, TwoProgramsAtOnceWriteWhatEachWritesAlone) {
  if (!fs::exists(kApp / "karvelo-convert")) GTEST_SKIP() << "karvelo-convert is not built";
  const Kind& k = GetParam();
  std::vector<pid_t> pids;
  for (int run = 0; run < 2; ++run) {
    place("programs", run);
    const auto side = [&k](const fs::path& file) {
      return k.table ? file.string() + ":" + tableOf(k, file) : file.string();
    };
    const std::string in = side(input("programs", run)), out = side(output("programs", run));
    const std::string inCode = std::to_string(k.inCode), outCode = std::to_string(k.outCodes[run]);
    const std::string program = (kApp / "karvelo-convert").string();
    const std::string log = (dir / "programs" / (std::string(run ? "b" : "a") + ".log")).string();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const int fd = ::creat(log.c_str(), 0600);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::execl(program.c_str(), program.c_str(), "--in", in.c_str(), "--in-code", inCode.c_str(), "--out",
              out.c_str(), "--out-code", outCode.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    pids.push_back(pid);
  }
  for (int run = 0; run < 2; ++run) {
    int status = 0;
    ASSERT_EQ(waitpid(pids[run], &status, 0), pids[run]);
    const std::string log = readFile(dir / "programs" / (std::string(run ? "b" : "a") + ".log"));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "run " << run << ": " << log;
    EXPECT_TRUE(written(output("programs", run)) == alone[run]) << "run " << run << " differs from its run alone";
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SideBySide, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

// A format converter's module is one conversion's at a time: a conversion started on it from another thread while
// one runs is refused with its reason, writes nothing, and the running one finishes as it would alone.
TEST(OneModule, ASecondConversionFromAnotherThreadIsRefused) {
  if (!fs::exists(kApp / "libGlyphRecoder.so") || !fs::exists(kApp / "Main.dll"))
    GTEST_SKIP() << "the engine or the font lists are not built";
  const fs::path dir = suiteFolder() / "one-module";
  fs::remove_all(dir);
  fs::create_directories(dir);
  app();
  makeText(dir / "in.txt");
  makeText(dir / "second.txt");
  auto module = std::make_shared<karvelo::TranscoderModule>();
  std::vector<std::string> messages;
  module->messageBox = [&messages](const std::string& id) { messages.push_back(id); };

  ConversionJob alone(kApp, module);
  alone.input = {(dir / "in.txt").string(), "", kDvbw};
  alone.output = {(dir / "alone.txt").string(), "", kIscii};
  ASSERT_EQ(alone.run(), ConvertResult(true));

  ConversionJob first(kApp, module);
  first.input = {(dir / "in.txt").string(), "", kDvbw};
  first.output = {(dir / "first.txt").string(), "", kIscii};
  // Once the first run is under way, a job and a bare format converter on the same module try to start.
  std::string jobRefusal;
  ConvertResult bareResult = true;
  std::optional<karvelo::Failure> bareReport;
  bool tried = false;
  first.progress = [&](int64_t done, int64_t, const std::string&) {
    if (tried || done == 0) return;
    tried = true;
    std::thread([&] {
      ConversionJob second(kApp, module);
      second.input = {(dir / "second.txt").string(), "", kDvbw};
      second.output = {(dir / "second-out.txt").string(), "", kUnicode};
      try {
        second.run();
      } catch (const karvelo::JobError& e) {
        jobRefusal = e.what();
      }
      karvelo::CFormatConv bare(module);
      bare.FileIp().setConnectStr("TXT;");
      bare.FileIp().setFileName((dir / "second.txt").string());
      bare.FileIp().setCode(kDvbw);
      bare.FileOp().setConnectStr("TXT;");
      bare.FileOp().setFileName((dir / "bare-out.txt").string());
      bare.FileOp().setCode(kUnicode);
      karvelo::clearLastFailure();
      bareResult = bare.Convert();
      bareReport = karvelo::lastFailure();
    }).join();
  };
  EXPECT_EQ(first.run(), ConvertResult(true));
  ASSERT_TRUE(tried);
  EXPECT_NE(jobRefusal.find("another conversion is running"), std::string::npos) << jobRefusal;
  EXPECT_TRUE(karvelo::isEmpty(bareResult)) << karvelo::describe(bareResult);
  ASSERT_TRUE(bareReport.has_value());
  EXPECT_NE(bareReport->text.find("Another conversion is running"), std::string::npos) << bareReport->text;
  EXPECT_FALSE(fs::exists(dir / "second-out.txt"));
  EXPECT_FALSE(fs::exists(dir / "bare-out.txt"));
  EXPECT_EQ(readFile(dir / "first.txt"), readFile(dir / "alone.txt"));
  EXPECT_TRUE(messages.empty());

  // The module is free again once the run is over.
  ConversionJob after(kApp, module);
  after.input = {(dir / "second.txt").string(), "", kDvbw};
  after.output = {(dir / "second-out.txt").string(), "", kIscii};
  EXPECT_EQ(after.run(), ConvertResult(true));
  EXPECT_EQ(readFile(dir / "second-out.txt"), readFile(dir / "alone.txt"));
  fs::remove_all(dir);
}

// One publication application answers for the user at a time: a publication converted while the application has
// another one open is refused (msg071, "NoPageMaker"), and the open one is neither converted in its place nor
// closed.
TEST(Publications, OneConvertedWhileAnotherIsOpenIsRefused) {
  if (!fs::exists(kApp / "karvelo-pubserver") || !fs::exists(kApp / "libPubConv.so") ||
      !fs::exists(kApp / "Main.dll"))
    GTEST_SKIP() << "the publication application is not built";
  const fs::path dir = suiteFolder() / "publications";
  fs::remove_all(dir);
  fs::create_directories(dir);
  app();
  setenv("KARVELO_DDE_DIR", (dir / "dde").c_str(), 1);
  fs::copy_file(kData / "marathi.dvbw.sla", dir / "open.sla");
  fs::copy_file(kData / "marathi.dvbw.sla", dir / "in.sla");
  const std::string before = readFile(dir / "open.sla");

  const std::string program = (kApp / "karvelo-pubserver").string(), open = (dir / "open.sla").string();
  const pid_t server = fork();
  ASSERT_GE(server, 0);
  if (server == 0) {
    ::execl(program.c_str(), program.c_str(), "--no-font-report", open.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int i = 0; i < 1000 && karvelo::dde::serverProcess("PageMaker", "Test") != server; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(karvelo::dde::serverProcess("PageMaker", "Test"), std::optional<pid_t>(server));

  ConversionJob job(kApp);
  std::vector<std::string> messages;
  job.converter().module().messageBox = [&messages](const std::string& id) { messages.push_back(id); };
  job.input = {(dir / "in.sla").string(), "", kDvbw};
  job.output = {(dir / "out.sla").string(), "", 1140104};
  EXPECT_EQ(ConversionJob::resultWord(job.run()), "NoPageMaker");
  EXPECT_EQ(messages, std::vector<std::string>{"msg071"});
  EXPECT_FALSE(fs::exists(dir / "out.sla"));
  int status = 0;
  EXPECT_EQ(waitpid(server, &status, WNOHANG), 0) << "the open publication's application still runs";
  EXPECT_EQ(karvelo::dde::serverProcess("PageMaker", "Test"), std::optional<pid_t>(server));
  ::kill(server, SIGTERM);
  waitpid(server, &status, 0);
  EXPECT_EQ(readFile(dir / "open.sla"), before);
  unsetenv("KARVELO_DDE_DIR");
  fs::remove_all(dir);
}

}  // namespace
