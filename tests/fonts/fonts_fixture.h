// Helpers of the font-data tests: a private copy of the built tables, conversions through the engine's entry,
// the glyph maps and the word list read from the source tree.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "glyphrecoder.h"

namespace fonts_test {

struct Family {
  const char* key;
  int32_t code;
  // The family's glyphs are fewer than sl30's (one pre-base i, one width of a sign, conjuncts spelled from half
  // forms): an sl30 text written into it comes back as the same text, not always in the same sl30 glyphs.
  bool sameTextOnly = false;
  // Texts (UTF-8) that the family has no way to hold, and which the checks of real words therefore skip.
  std::vector<std::string> cannotHold = {};
};

// True when the word holds a text that the family cannot hold (the entries are patterns over UTF-8 bytes).
inline bool CannotHold(const Family& f, const std::string& word) {
  for (const std::string& pattern : f.cannotHold) {
    if (std::regex_search(word, std::regex(pattern))) return true;
  }
  return false;
}

// र्, one letter, ी: the reph on a syllable with the II sign.
inline const std::string kRephOnII = "\u0930\u094d...\u0940";

// स्र प्र न्न द्य श्व ज्ञ with a rakar after them.
inline const std::string kIsfocRakarAfterConjunct =
    "(\u0938\u094d\u0930|\u092a\u094d\u0930|\u0928\u094d\u0928|\u0926\u094d\u092f|\u0936\u094d\u0935|"
    "\u091c\u094d\u091e)\u094d\u0930";

// The families whose tables this data set holds, with the font code of each.
inline const std::vector<Family>& Families() {
  static const std::vector<Family> families = {
      {"swadeshpremier", 1690104}, {"swadeshpremierdevoe", 1710104}, {"Winkeybank", 1700104},
      {"dvb", 1140104},            {"dvb30", 1260104},               {"dvbw", 1500104},
      {"winkey", 1340104},         {"suchi40", 1190104},
      // Kruti Dev has no glyph for ञ् and ॠ, and the kruti engines read "z~" (rakar, halant) as the caret rakar.
      {"krutien", 1370103, true, {"\u091e\u094d", "\u0960"}},
      {"kruti", 1280103, true, {"\u091e\u094d", "\u0960", "\u094d\u0930\u094d"}},
      {"kalakar", 1380103, true, {"\u091e\u094d", "\u0960", "\u094d\u0930\u094d"}},
      // The newspaper faces read the nukta typed after its letter, but their writer has no rule that puts it
      // there: a nukta written into them is lost. They have no glyph of the II sign with a reph: their reph after
      // the II sign reads in sl30 as the two signs, which the ISCII encoder does not join (र्, a letter, ी).
      {"indica", 1300103, true, {"\u093c", kRephOnII}},
      {"jagran", 1430103, true, {"\u093c", kRephOnII}},
      // DV-TT draws a letter with the rakar as the letter's half-rakar glyph and the AA glyph, which its writer
      // finds by the letter's byte among the second-file rows of its half forms: a conjunct of sl30 whose half
      // form has such a row loses a rakar written after it.
      {"isfoc", 1130103, true, {kIsfocRakarAfterConjunct}},
      {"isfocdvmar", 1410103, true, {kIsfocRakarAfterConjunct}},
      {"dvw", 1360103, true, {kIsfocRakarAfterConjunct}},
      {"sl40", 1170103, true},
      {"Shree51", 1680103, true}};
  return families;
}

// True when an sl30 text comes back from the family as the same text, not always in the same glyphs: the dvb
// faces and the sl30-group fonts.
inline bool SameTextOnly(const Family& f) { return f.sameTextOnly || std::string(f.key).starts_with("dvb"); }

inline constexpr int32_t kSl30 = 1160101;
inline constexpr int32_t kSuchi = 1180102;
inline constexpr int32_t kIscii = 1000105;

using engine_test::Bytes;

inline std::string Show(const std::string& s) {
  std::string out;
  for (unsigned char c : s) out += (out.empty() ? "" : " ") + std::to_string(c);
  return "[" + out + "]";
}

// A temporary folder holding a copy of every built table file and a settings file of its own.
class TableCopy {
 public:
  explicit TableCopy(int language = 0) {
    for (const auto& entry : std::filesystem::directory_iterator(std::string(KARVELO_APP_DIR) + "/ConvDll")) {
      std::filesystem::copy_file(entry.path(), path() + "/" + entry.path().filename().string());
    }
    folder_.Write("setkarvelo.txt", "[Language]\n" + std::to_string(language) + "\n");
  }
  const std::string& path() const { return folder_.path(); }

  // The text converted from one font code to another, or nothing when the conversion fails.
  std::optional<std::string> Convert(const std::string& text, int32_t from, int32_t to) const {
    std::vector<unsigned char> source(text.begin(), text.end());
    source.resize(text.size() + 1 + 64, 0);
    std::vector<unsigned char> target(GLYPHRECODER_TARGET_SIZE, 0);
    int32_t n = GlyphRecoderInFolder(source.data(), static_cast<int32_t>(source.size()), target.data(),
                                     static_cast<int32_t>(target.size()), from, to, path().c_str());
    if (n < 0) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(target.data()), static_cast<size_t>(n));
  }

  // As Convert, failing the test when the conversion fails.
  std::string Must(const std::string& text, int32_t from, int32_t to) const {
    auto out = Convert(text, from, to);
    if (!out) {
      char title[200] = {0}, msg[200] = {0};
      GlyphRecoderLastFailure(title, sizeof title, msg, sizeof msg);
      ADD_FAILURE() << from << " -> " << to << " of " << Show(text) << " failed: " << title << ": " << msg;
      return {};
    }
    return *out;
  }

 private:
  engine_test::TempFolder folder_;
};

// One row of a glyph map in data/glyphmaps: its bytes, text and role.
struct MapRow {
  std::vector<int> bytes;
  std::string text;
  std::string role;
};

inline std::vector<MapRow> ReadMap(const std::string& name) {
  std::ifstream in(std::string(KARVELO_SOURCE_DIR) + "/data/glyphmaps/" + name + ".tsv");
  std::vector<MapRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line[0] == '@') continue;
    std::stringstream fields(line);
    std::string bytes, text, role;
    std::getline(fields, bytes, '\t');
    std::getline(fields, text, '\t');
    std::getline(fields, role, '\t');
    MapRow row{{}, text, role};
    std::stringstream b(bytes);
    for (int v; b >> v;) row.bytes.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

// The words of tests/fonts/words.txt (UTF-8 Devanagari).
inline std::vector<std::string> Words() {
  std::ifstream in(std::string(KARVELO_SOURCE_DIR) + "/tests/fonts/words.txt");
  std::vector<std::string> words;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] != '#') words.push_back(line);
  }
  return words;
}

// The sl30 text without the marks 36 and 62, which carry no text.
inline std::string WithoutMarks(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c != 36 && c != 62) out.push_back(c);
  }
  return out;
}

// The text an sl30 string stands for, glyph by glyph as the sl30 map reads them (marks dropped, the dotted circle
// of the signs taken out, a half form followed by the AA bar read as the full letter). Two spellings of the same
// text in different glyphs (त्त् or त् त्, ी after क in either width) give the same string.
inline std::string Sl30GlyphText(const std::string& sl30) {
  static const std::map<int, std::string> texts = [] {
    std::map<int, std::string> m;
    for (const MapRow& row : ReadMap("sl30")) {
      if (row.bytes.size() != 1 || row.role == "read") continue;
      std::string t = row.text.substr(0, row.text.find('#'));
      for (size_t p; (p = t.find("\u25cc")) != std::string::npos;) t.erase(p, 3);
      m[row.bytes[0]] = t;
    }
    return m;
  }();
  auto text = [](unsigned char c) {
    auto it = texts.find(c);
    return it != texts.end() ? it->second : std::string(1, static_cast<char>(c));
  };
  std::string out;
  for (size_t i = 0; i < sl30.size(); ++i) {
    const unsigned char c = sl30[i];
    // sl30 writes the nukta before its letter (181, 182) or in one glyph with it (152, 153): the same text
    if ((c == 181 || c == 182) && i + 1 < sl30.size()) {
      out += text(sl30[++i]) + text(c);
    } else {
      out += text(c);
    }
  }
  for (size_t p; (p = out.find("\u094d\u093e")) != std::string::npos;) out.erase(p, 6);
  return out;
}

}  // namespace fonts_test
