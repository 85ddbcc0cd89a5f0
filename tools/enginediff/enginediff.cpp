// enginediff LIBRARY TABLES --write FILE | --check FILE | --show FROM TO
//
// Converts a fixed corpus through every pair of the codes the engine library converts and sums up each pair's
// outcomes (converted text, length, failure title and text, and the source text as the call left it) in a
// digest. --write keeps the digests in FILE; --check compares them with FILE and names every pair that differs
// (exit status 1); --show prints the outcomes of one pair in full, for comparing two libraries line by line.
//
// The corpus: the Marathi and Hindi passages of bench/data and the words of tests/fonts in ISCII, cut in pieces
// of 80 bytes and of 700 bytes (the second run into the engine's limit of 1000 bytes of output), lines of English
// text in marks, digits and signs, and lines of pseudo-random bytes (the same at every run) in each source
// code, which reach the rules that real text seldom does. Codes: the hub texts, every ISCII variant, every font
// family whose engines are built (found by converting a word into it) and, as targets, the Roman outputs.
//
// With GLYPHRECODER_NO_CACHE=1 in the environment the same run goes through the uncached path.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "failure.h"
#include "glyphrecoder.h"
#include "iscii_unicode.h"
#include "loader.h"

namespace {

using InFolderFn = decltype(&GlyphRecoderInFolder);
using LastFailureFn = decltype(&GlyphRecoderLastFailure);
using SetHookFn = decltype(&KarveloSetFailureHook);

InFolderFn g_convert = nullptr;
LastFailureFn g_lastFailure = nullptr;
std::string g_tables;

void Quiet(int, const char*, const char*, void*) {}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct Outcome {
  int32_t length = 0;
  std::string text, source, title, failure;
};

Outcome Convert(const std::string& text, int32_t from, int32_t to) {
  std::vector<unsigned char> source(text.begin(), text.end());
  source.resize(text.size() + 1024);  // room for an ISCII form written back
  std::vector<unsigned char> target(GLYPHRECODER_TARGET_SIZE);
  Outcome o;
  o.length = g_convert(source.data(), static_cast<int32_t>(source.size()), target.data(),
                       static_cast<int32_t>(target.size()), from, to, g_tables.c_str());
  o.text = reinterpret_cast<const char*>(target.data());
  o.source = reinterpret_cast<const char*>(source.data());
  char title[256], failure[1024];
  if (g_lastFailure(title, sizeof title, failure, sizeof failure)) {
    o.title = title;
    o.failure = failure;
  }
  return o;
}

// FNV-1a, 64 bits.
void Mix(uint64_t& h, const std::string& bytes) {
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ULL;
  h = (h ^ 0xff) * 0x100000001b3ULL;  // ends the field
}

std::string Hex(const std::string& bytes) {
  std::string out;
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02x", c);
    out += b;
  }
  return out;
}

std::vector<std::string> Cut(const std::string& text, size_t size) {
  std::vector<std::string> pieces;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    while (line.size() > size) {
      size_t at = line.rfind(' ', size - 1);
      if (at == std::string::npos || at == 0) at = size - 1;
      pieces.push_back(line.substr(0, at + 1));
      line.erase(0, at + 1);
    }
    if (!line.empty()) pieces.push_back(line);
  }
  return pieces;
}

// The ISCII corpus, from which every source code's text is made.
std::vector<std::string> IsciiCorpus() {
  const std::string passages = karvelo::testsupport::utf8ToIscii(
      ReadFile(KARVELO_SOURCE_DIR "/bench/data/marathi.txt") + ReadFile(KARVELO_SOURCE_DIR "/bench/data/hindi.txt"));
  std::vector<std::string> corpus = Cut(passages, 80);
  std::vector<std::string> longer = Cut(passages, 700);
  corpus.insert(corpus.end(), longer.begin(), longer.begin() + std::min<size_t>(longer.size(), 6));
  std::ifstream words(KARVELO_SOURCE_DIR "/tests/fonts/words.txt");
  std::string word, line;
  while (std::getline(words, word)) {
    if (word.empty() || word[0] == '#') continue;
    line += (line.empty() ? "" : " ") + karvelo::testsupport::utf8ToIscii(word);
    if (line.size() >= 70) {
      corpus.push_back(line);
      line.clear();
    }
  }
  if (!line.empty()) corpus.push_back(line);
  const std::string marked = karvelo::testsupport::utf8ToIscii("महाराष्ट्र");
  corpus.push_back(marked + " (((Pune 411 001, Tel. 020-2553))) " + marked);
  corpus.push_back("(((unclosed English run " + marked);
  corpus.push_back("0123456789 .,;:!?-+=/()[]{}'\"@#$%^&*_ ~`|<>");
  return corpus;
}

// Pseudo-random lines of bytes 1..255, the same at every run.
std::vector<std::string> NoiseLines(uint32_t seed) {
  std::vector<std::string> lines;
  uint32_t x = seed * 2654435761u + 12345u;
  for (int n = 0; n < 12; ++n) {
    std::string line;
    const size_t length = 5 + n * 7;
    for (size_t i = 0; i < length; ++i) {
      x = x * 1664525u + 1013904223u;
      line.push_back(static_cast<char>(1 + (x >> 24) % 255));
    }
    lines.push_back(line);
  }
  return lines;
}

std::vector<int32_t> Codes() {
  // 1600103 is SD-ISCII (a source only); 1600203 is the isfocsd font.
  std::vector<int32_t> codes = {1160101, 1180102, 1000105, 1010106, 1020107, 1030108, 1040109, 1600103, 1600203};
  const std::string word = karvelo::testsupport::utf8ToIscii("मराठी");
  for (int32_t family = 100; family <= 999; ++family) {
    for (int32_t kind : {3, 4}) {
      const int32_t code = family * 10000 + 100 + kind;
      bool known = false;
      for (int32_t c : codes) known = known || c == code;
      if (!known && Convert(word, 1000105, code).length > 0) codes.push_back(code);
    }
  }
  return codes;
}

// The texts each source code is converted from: the corpus in that code, and noise.
std::vector<std::string> SourceTexts(int32_t code, const std::vector<std::string>& corpus) {
  std::vector<std::string> texts;
  for (const std::string& iscii : corpus) {
    Outcome o = code == 1000105 ? Outcome{0, iscii, {}, {}, {}} : Convert(iscii, 1000105, code);
    if (o.length >= 0) texts.push_back(o.text);
  }
  for (const std::string& noise : NoiseLines(static_cast<uint32_t>(code))) texts.push_back(noise);
  return texts;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: enginediff LIBRARY TABLES --write FILE | --check FILE | --show FROM TO\n";
    return 2;
  }
  karvelo::Library library(argv[1]);
  if (!library) {
    std::cerr << library.error() << "\n";
    return 2;
  }
  g_convert = library.symbol<InFolderFn>("GlyphRecoderInFolder");
  g_lastFailure = library.symbol<LastFailureFn>("GlyphRecoderLastFailure");
  if (auto setHook = library.symbol<SetHookFn>("KarveloSetFailureHook")) setHook(&Quiet, nullptr);
  if (!g_convert || !g_lastFailure) {
    std::cerr << "the library lacks the engine's entry points\n";
    return 2;
  }
  g_tables = argv[2];
  const std::string mode = argv[3];
  const std::vector<std::string> corpus = IsciiCorpus();

  if (mode == "--show") {
    if (argc < 6) return 2;
    const int32_t from = std::atoi(argv[4]), to = std::atoi(argv[5]);
    for (const std::string& text : SourceTexts(from, corpus)) {
      Outcome o = Convert(text, from, to);
      std::cout << Hex(text) << " -> " << o.length << " " << Hex(o.text) << " source " << Hex(o.source) << " "
                << o.title << ": " << o.failure << "\n";
    }
    return 0;
  }

  const std::vector<int32_t> codes = Codes();
  std::vector<int32_t> targets = codes;
  targets.insert(targets.end(), {1100002, 1100003, 1100004});
  std::map<std::string, std::string> digests;
  for (int32_t from : codes) {
    const std::vector<std::string> texts = SourceTexts(from, corpus);
    for (int32_t to : targets) {
      uint64_t h = 0xcbf29ce484222325ULL;
      for (const std::string& text : texts) {
        Outcome o = Convert(text, from, to);
        Mix(h, std::to_string(o.length));
        Mix(h, o.text);
        Mix(h, o.source);
        Mix(h, o.title);
        Mix(h, o.failure);
      }
      char line[64];
      std::snprintf(line, sizeof line, "%016llx %zu", static_cast<unsigned long long>(h), texts.size());
      digests[std::to_string(from) + " " + std::to_string(to)] = line;
    }
  }

  if (mode == "--write") {
    std::ofstream out(argv[4]);
    for (const auto& [pair, digest] : digests) out << pair << " " << digest << "\n";
    std::cout << digests.size() << " pairs over " << codes.size() << " codes written\n";
    return out ? 0 : 1;
  }
  if (mode != "--check") return 2;
  std::ifstream in(argv[4]);
  std::map<std::string, std::string> kept;
  std::string a, b, digest, count;
  while (in >> a >> b >> digest >> count) kept[a + " " + b] = digest + " " + count;
  if (kept.empty()) {
    std::cerr << "no digests in " << argv[4] << "\n";
    return 2;
  }
  size_t differ = 0;
  for (const auto& [pair, d] : kept) {
    auto now = digests.find(pair);
    if (now == digests.end() || now->second != d) {
      std::cout << "differs: " << pair << "\n";
      ++differ;
    }
  }
  for (const auto& [pair, d] : digests) {
    if (!kept.count(pair)) {
      std::cout << "new pair: " << pair << "\n";
      ++differ;
    }
  }
  std::cout << digests.size() << " pairs over " << codes.size() << " codes, " << differ << " differ\n";
  return differ == 0 ? 0 : 1;
}
