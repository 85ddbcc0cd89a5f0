// The cost of the ISCII family's steps on a piece of text the size the conversion front sends (80 characters
// extended to a blank), and of a whole ISCII-to-Roman call through the entry.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "glyphrecoder.h"
#include "iscii.h"
#include "iscii_unicode.h"

namespace {

using namespace glyphrecoder;

const std::string& piece() {
  static const std::string text = karvelo::testsupport::utf8ToIscii(
      "श्री गणेशाय नमः। राष्ट्रीय कार्यक्रमात सर्वांना आशीर्वाद मिळाला आणि स्त्रियांनी प्रकाशित केलेले ग्रंथ वाचले.");
  return text;
}

const DataFolder& installed() {
  static const DataFolder folder(KARVELO_APP_DIR "/ConvDll");
  return folder;
}

void BM_IsciiToSl30(benchmark::State& state) {
  std::string out;
  for (auto _ : state) {
    std::string in = piece();
    benchmark::DoNotOptimize(IsciiToSl30(in, out));
  }
}
BENCHMARK(BM_IsciiToSl30);

void BM_Sl30ToIscii(benchmark::State& state) {
  std::string sl30, in = piece(), out;
  IsciiToSl30(in, sl30);
  for (auto _ : state) {
    std::string text = sl30;
    benchmark::DoNotOptimize(Sl30ToIscii(text, out, installed()));
  }
}
BENCHMARK(BM_Sl30ToIscii);

void BM_IsciiToRomanThroughTheEntry(benchmark::State& state) {
  std::vector<unsigned char> target(GLYPHRECODER_TARGET_SIZE);
  const std::string folder = KARVELO_APP_DIR "/ConvDll";
  for (auto _ : state) {
    std::vector<unsigned char> source(piece().begin(), piece().end());
    source.push_back(0);
    benchmark::DoNotOptimize(GlyphRecoderInFolder(source.data(), static_cast<int32_t>(source.size()), target.data(),
                                                  static_cast<int32_t>(target.size()), 1000105, 1100004,
                                                  folder.c_str()));
  }
}
BENCHMARK(BM_IsciiToRomanThroughTheEntry);

}  // namespace
