// A publication whose one story holds 512 KB of Marathi typed in DVBW-TT Surekh (the Marathi sample of the
// converter's tests, repeated, its line ends as paragraph ends) converted into DVB-TT Surekh through CFormatConv,
// as the wizard runs it: the publication application started with it, the publication converter walking its runs
// over the conversation, and the real engine. It reports the story's bytes per second; a run that does not end
// True is marked as an error.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cp1252.h"
#include "documenttranscoder.h"

namespace fs = std::filesystem;

namespace {

std::string escaped(const std::string& utf8) {
  std::string out;
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// One story of at least `size` bytes of the sample, a paragraph end for each line end.
void writePublication(const fs::path& file, size_t size) {
  std::ifstream sampleFile(fs::path(KARVELO_SOURCE_DIR) / "tests" / "transcoder" / "data" / "marathi.dvbw.txt",
                           std::ios::binary);
  const std::string sample{std::istreambuf_iterator<char>(sampleFile), {}};
  std::ofstream f(file, std::ios::binary);
  f << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SCRIBUSUTF8NEW Version=\"1.5.8\"><DOCUMENT ANZPAGES=\"1\" "
       "DFONT=\"DVBW-TTSurekh\" DSIZE=\"14\"><PAGE PAGEXPOS=\"100\" PAGEYPOS=\"20\" PAGEWIDTH=\"595\" "
       "PAGEHEIGHT=\"842\" NUM=\"0\"/><PAGEOBJECT XPOS=\"140\" YPOS=\"60\" OwnPage=\"0\" ItemID=\"1\" PTYPE=\"4\" "
       "WIDTH=\"400\" HEIGHT=\"700\" NEXTITEM=\"-1\" BACKITEM=\"-1\"><StoryText><DefaultStyle/>";
  for (size_t written = 0; written < size;) {
    size_t start = 0;
    for (size_t i = 0; i <= sample.size(); ++i) {
      if (i < sample.size() && sample[i] != '\n' && sample[i] != '\r') continue;
      if (i > start) f << "<ITEXT FONT=\"DVBW-TTSurekh\" CH=\"" << escaped(karvelo::cp1252::toUtf8(sample.substr(start, i - start))) << "\"/>";
      if (i < sample.size() && sample[i] == '\n') f << "<para/>";
      written += i - start + 1;
      start = i + 1;
    }
  }
  f << "</StoryText></PAGEOBJECT></DOCUMENT></SCRIBUSUTF8NEW>\n";
}

void BM_PublicationStory512KB(benchmark::State& state) {
  char tmpl[] = "/tmp/pubconv_bench_XXXXXX";
  const fs::path dir = ::mkdtemp(tmpl);
  std::ofstream(dir / "registry.ini") << "[HKEY_LOCAL_MACHINE\\Software\\Karvelo]\nAppPath=" KARVELO_APP_DIR "\n";
  setenv("KARVELO_REGISTRY", (dir / "registry.ini").c_str(), 1);
  setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
  setenv("KARVELO_DDE_DIR", (dir / "dde").c_str(), 1);
  constexpr size_t kStory = 512 * 1024;
  writePublication(dir / "in.sla", kStory);
  for (auto _ : state) {
    karvelo::CFormatConv conv;
    conv.FileIp().setConnectStr("P65;");
    conv.FileIp().setFileName((dir / "in.sla").string());
    conv.FileIp().setCode(1500104);
    conv.FileOp().setConnectStr("P65;");
    conv.FileOp().setFileName((dir / "out.sla").string());
    conv.FileOp().setCode(1140104);
    if (conv.Convert() != karvelo::ConvertResult(true)) {
      state.SkipWithError("the conversion failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kStory));
  fs::remove_all(dir);
}
BENCHMARK(BM_PublicationStory512KB)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
