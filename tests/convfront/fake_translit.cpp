// A stand-in for the transliteration library, for tests only. get_isc_frm_asc writes the phrase in capitals as
// its "reading" and leaves "comb.txt" in the data folder as the real library does: one line equal to the reading,
// three alternatives when the phrase holds "many", an empty file when it holds "none". Every call is recorded;
// a phrase over the library's 49 bytes is recorded as it came and its reading cut to 49 bytes.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Call {
  std::string phrase;
  std::string folder;
  int32_t interactive;
  std::string language;
};

std::vector<Call>& calls() {
  static std::vector<Call> c;
  return c;
}

void writeComb(const std::string& folder, const std::vector<std::string>& lines) {
  std::string path = folder + "comb.txt";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  for (const std::string& line : lines) std::fprintf(f, "%s\r\n", line.c_str());
  std::fclose(f);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t get_isc_frm_asc(const unsigned char* phrase, unsigned char* output,
                                                               const char* folder, int32_t interactive,
                                                               const char* /*fifth*/, const char* language) {
  std::string text = reinterpret_cast<const char*>(phrase);
  calls().push_back({text, folder, interactive, language});
  std::memset(output, 0, 50);
  std::string reading;
  for (char c : text.substr(0, 49)) reading += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::memcpy(output, reading.data(), reading.size());
  if (text.find("none") != std::string::npos) {
    writeComb(folder, {});
  } else if (text.find("many") != std::string::npos) {
    writeComb(folder, {reading, reading + "1", reading + "2"});
  } else {
    writeComb(folder, {reading});
  }
  return 0;
}

__attribute__((visibility("default"))) int FakeTranslitCallCount() { return static_cast<int>(calls().size()); }

__attribute__((visibility("default"))) const char* FakeTranslitPhrase(int i) { return calls().at(i).phrase.c_str(); }

__attribute__((visibility("default"))) const char* FakeTranslitFolder(int i) { return calls().at(i).folder.c_str(); }

__attribute__((visibility("default"))) int32_t FakeTranslitInteractive(int i) { return calls().at(i).interactive; }

__attribute__((visibility("default"))) const char* FakeTranslitLanguage(int i) {
  return calls().at(i).language.c_str();
}

__attribute__((visibility("default"))) void FakeTranslitReset() { calls().clear(); }

}  // extern "C"
