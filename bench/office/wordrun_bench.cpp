// A Word document whose one paragraph holds a long run typed in DVBW-TT Surekh (the Marathi sample of the
// converter's tests, repeated, its line ends as blanks) converted by clsWordConv through the real engine, into
// another legacy face (DVB-TT Surekh) and into Unicode. The run is one w:t, or many short runs of one formatting
// with proofing marks between them (Word's way of writing a long paragraph), which the walk joins into one.
//
// Each conversion runs in a child process, so that what an earlier one left in the allocator's hands does not
// hide what the next one needs. Besides the speed it reports how far the child's peak memory rose during the
// conversion (peak_growth_kB, from VmHWM after a reset) and that rise as a multiple of the run's size in
// characters (x_run: one byte each in a legacy face, the smaller measure; the document holds the run as UTF-8,
// some 1.6 bytes a character) and of the document's main part as it is inflated (x_part: of many short runs, the
// part is mostly their markup, which the walk holds parsed). A conversion that does not end "True" is
// marked as an error, and so is a single run that costs more than 4 times its size.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cp1252.h"
#include "ooxml.h"
#include "wordconv.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kDvbwSurekh = 1500104;
constexpr int32_t kDvbSurekh = 1140104;
constexpr int32_t kUnicode = 1040109;

long peakKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The settings of every run stay in one folder: the install folder is the build's.
const fs::path& folder() {
  static const fs::path dir = [] {
    char tmpl[] = "/tmp/wordrun_bench_XXXXXX";
    const fs::path d = ::mkdtemp(tmpl);
    std::ofstream(d / "registry.ini") << "[HKEY_LOCAL_MACHINE\\Software\\Karvelo]\nAppPath=" KARVELO_APP_DIR
                                         "\nConvMode=Fast\n";
    setenv("KARVELO_REGISTRY", (d / "registry.ini").c_str(), 1);
    setenv("XDG_STATE_HOME", (d / "state").c_str(), 1);
    std::atexit([] { fs::remove_all(folder()); });
    return d;
  }();
  return dir;
}

// `characters` characters of the sample in DVBW-TT Surekh, one byte each.
std::string sampleBytes(size_t characters) {
  std::ifstream sampleFile(fs::path(KARVELO_SOURCE_DIR) / "tests" / "transcoder" / "data" / "marathi.dvbw.txt",
                           std::ios::binary);
  std::string sample{std::istreambuf_iterator<char>(sampleFile), {}};
  for (char& c : sample)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  std::string bytes;
  while (bytes.size() < characters) bytes += sample;
  bytes.resize(characters);
  return bytes;
}

// Legacy-font bytes as the characters of a document: UTF-8, XML escaped.
std::string documentText(const std::string& bytes) {
  std::string text;
  for (char c : karvelo::cp1252::toUtf8(bytes)) {
    if (c == '&') text += "&amp;";
    else if (c == '<') text += "&lt;";
    else if (c == '>') text += "&gt;";
    else text += c;
  }
  return text;
}

std::string run(const std::string& text) {
  return "<w:r><w:rPr><w:rFonts w:ascii=\"DVBW-TTSurekh\" w:hAnsi=\"DVBW-TTSurekh\" w:cs=\"DVBW-TTSurekh\"/>"
         "<w:sz w:val=\"28\"/></w:rPr><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

struct Document {
  fs::path file;
  size_t partSize = 0;  // the size of its main part, inflated
};

// A document of one paragraph: the text in one run, or in runs of `piece` characters with a proofing mark after
// each.
Document writeDocument(size_t characters, size_t piece) {
  const fs::path file = folder() / ("run-" + std::to_string(characters) + "-" + std::to_string(piece) + ".docx");
  const std::string bytes = sampleBytes(characters);
  std::string body;
  if (piece == 0) {
    body = run(documentText(bytes));
  } else {
    for (size_t from = 0; from < bytes.size(); from += piece)
      body += run(documentText(bytes.substr(from, piece))) + "<w:proofErr w:type=\"spellStart\"/>";
  }
  const std::string ns = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
  karvelo::ooxml::Package package = karvelo::ooxml::Package::create(file.string());
  package.replace("[Content_Types].xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Types "
                  "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
                  "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
                  "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" ContentType=\"application/"
                  "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>");
  package.replace("_rels/.rels",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Relationships "
                  "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
                  "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                  "Target=\"word/document.xml\"/></Relationships>");
  std::string part = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document " + ns +
                     "><w:body><w:p>" + body + "</w:p></w:body></w:document>";
  const size_t partSize = part.size();
  package.replace("word/document.xml", std::move(part));
  package.save(file);
  return {file, partSize};
}

struct ChildReport {
  long grownKb = 0;
  bool converted = false;
};

// One conversion in a child process: how far its peak memory rose, and whether it ended "True".
ChildReport convertInChild(const fs::path& input, int32_t target) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    ChildReport report;
    {
      karvelo::clsWordConv conv;
      conv.fontState().unattended = karvelo::office::UnattendedFonts{kDvbwSurekh, false};
      resetPeak();
      const long before = peakKb();
      const karvelo::OfficeResult r =
          conv.WordConv(input.string(), kDvbwSurekh, (folder() / "out.docx").string(), target);
      report.grownKb = peakKb() - before;
      report.converted = r == karvelo::OfficeResult(std::string("True"));
    }
    (void)!write(pipeEnds[1], &report, sizeof report);
    _exit(0);
  }
  close(pipeEnds[1]);
  ChildReport report;
  if (read(pipeEnds[0], &report, sizeof report) != sizeof report) report = {};
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return report;
}

// `bound`: the most x_run may be (0: none); past it the run is marked as an error, and so is a single run that costs more than 4 times its size.
void BM_LongWordRun(benchmark::State& state, int32_t target, size_t piece, double bound) {
  const auto characters = static_cast<size_t>(state.range(0)) << 20;
  // The engine and its tables are loaded once before the children start, so that they do not count as the run's.
  convertInChild(writeDocument(4096, 0).file, target);
  const Document document = writeDocument(characters, piece);
  const fs::path& input = document.file;
  ChildReport worst;
  for (auto _ : state) {
    const ChildReport report = convertInChild(input, target);
    if (!report.converted) {
      state.SkipWithError("the conversion failed");
      return;
    }
    worst.grownKb = std::max(worst.grownKb, report.grownKb);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * characters));
  state.counters["peak_growth_kB"] = static_cast<double>(worst.grownKb);
  state.counters["x_run"] = static_cast<double>(worst.grownKb) * 1024.0 / static_cast<double>(characters);
  state.counters["x_part"] = static_cast<double>(worst.grownKb) * 1024.0 / static_cast<double>(document.partSize);
  state.counters["part_kB"] = static_cast<double>(document.partSize / 1024);
  if (bound > 0 && state.counters["x_run"] > bound)
    state.SkipWithError("a long run costs more than a small constant times its size: the walk holds copies of it");
}

BENCHMARK_CAPTURE(BM_LongWordRun, OneRunIntoLegacy, kDvbSurekh, 0, 4.0)->Arg(8)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_LongWordRun, OneRunIntoUnicode, kUnicode, 0, 4.0)->Arg(8)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_LongWordRun, ManyRunsIntoLegacy, kDvbSurekh, 64, 0.0)->Arg(8)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_LongWordRun, ManyRunsIntoUnicode, kUnicode, 64, 0.0)->Arg(8)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
