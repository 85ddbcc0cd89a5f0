// Helpers of the font-data tests: a private copy of the built tables, conversions through the engine's entry,
// the glyph maps and the word list read from the source tree.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "font_families.h"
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

// ज्ञ श्व ख्र झ्र न्न प्र ह्र with a rakar after them (MARmith0 has half forms of them whose second-file rows its writer
// takes for the rakar glyph of the conjunct's first letter).
inline const std::string kMithiRakarAfterConjunct =
    "(\u091c\u094d\u091e|\u0936\u094d\u0935|\u0916\u094d\u0930|\u091d\u094d\u0930|\u0928\u094d\u0928|"
    "\u092a\u094d\u0930|\u0939\u094d\u0930)\u094d\u0930";

// A nukta on a letter other than ख (MARmith0 has the nukta form of ख alone).
inline const std::string kNuktaNotOnKha =
    "(\u0915|\u0917|\u091c|\u0921|\u0922|\u092b|\u092f)\u093c";

// क़ ग़ ज़ with the i and an anusvara.
inline const std::string kIWithAnusvaraOnJoinedNukta = "(\u0915|\u0917|\u091c)\u093c\u093f\u0902";

// ग़ ज़ with the i and an anusvara.
inline const std::string kIWithAnusvaraOnStemNukta = "(\u0917|\u091c)\u093c\u093f\u0902";

// What the font checks know of a family beyond its code: whether only the same text comes back, and the texts it
// cannot hold. The families and their codes are those of the family table (font_families.h, generated).
struct FamilyFacts {
  bool sameTextOnly = false;
  std::vector<std::string> cannotHold = {};
};

// The families whose tables this data set holds, with the font code of each.
inline const std::vector<Family>& Families() {
  static const std::vector<Family> families = [] {
    const std::map<std::string, FamilyFacts> facts = {
        // milan reads its ग़ ज़ (the half form, the stem, the nukta) as the half form, the nukta and the bar, which the
        // hubs keep so after an i with anusvara; they are not in the milan writer's consonant sets, so the anusvara it
        // holds for the i goes after the next letter.
        {"milan", {false, {kIWithAnusvaraOnStemNukta}}},
        // Kruti Dev has no glyph for ञ् and ॠ, and the kruti engines read "z~" (rakar, halant) as the caret rakar.
        {"krutien", {true, {"\u091e\u094d", "\u0960"}}},
        {"kruti", {true, {"\u091e\u094d", "\u0960", "\u094d\u0930\u094d"}}},
        {"kalakar", {true, {"\u091e\u094d", "\u0960", "\u094d\u0930\u094d"}}},
        // The newspaper faces have no glyph of the II sign with a reph: their reph after the II sign reads in sl30
        // as the two signs, which the ISCII encoder does not join (र्, a letter, ी).
        {"indica", {true, {kRephOnII}}},
        {"jagran", {true, {kRephOnII}}},
        // DV-TT draws a letter with the rakar as the letter's half-rakar glyph and the AA glyph, which its writer
        // finds by the letter's byte among the second-file rows of its half forms: a conjunct of sl30 whose half
        // form has such a row loses a rakar written after it.
        {"isfoc", {true, {kIsfocRakarAfterConjunct}}},
        {"isfocdvmar", {true, {kIsfocRakarAfterConjunct}}},
        {"dvw", {true, {kIsfocRakarAfterConjunct}}},
        {"sl40", {true}},
        {"Shree51", {true}},
        // MARmith0 and ManjushaMedium have no nukta glyph (the family table names the nukta letters each has in
        // glyphs of its own: MARmith0 ख़, Manjusha क़ ख़ ग़ ज़ ड़ ढ़ फ़; their writers set every other letter without its
        // nukta) and, with Shivaji01, no glyph for ॠ. MARmith0's writer sets 194 for फ्र, which its reader takes as
        // one hub glyph, sl30 has none for फ्र; and it finds a letter's half-rakar glyph among the second-file rows
        // of its half forms, as DV-TT's does. Shivaji01 has no glyph of the i with anusvara, and its writer has no
        // rule that puts the anusvara after the letter. Krishna, like Kruti Dev, has no glyph for ञ्. LokWeb's writer
        // sets द्र, a spacer and ्य (112 249 172) for द्य्र, which its reader takes glyph by glyph as द्र्य.
        {"mithi", {false, {kNuktaNotOnKha, "\u0960", "\u092b\u094d\u0930", kMithiRakarAfterConjunct}}},
        {"lok", {false, {"\u0926\u094d\u092f\u094d\u0930"}}},
        {"kesari", {false, {"\u092f\u093c", "\u0960"}}},
        {"dunia", {false, {"\u091e\u094d"}}},
        {"shivaji", {false, {"\u093f\u0902", "\u0960"}}},
        // The tamvo writer draws फ्र as 200, which its reader takes for a nukta typed after the letter: फ्र written
        // into tamvo does not come back. "<" and "=" are its spacing glyphs, which its reader drops.
        {"tamvo", {false, {"\u092b\u094d\u0930", "[<=]"}}},
        // The sulipi writer joins the nukta with क ग ज into one glyph before it looks at the letter that takes the
        // held anusvara of an i with anusvara: on those letters the anusvara comes back after the next letter.
        {"sulipi", {false, {kIWithAnusvaraOnJoinedNukta}}},
        // kautilya and webdunia are Kruti Dev faces: no glyph for ञ् or ॠ.
        {"kautilya", {false, {"\u091e\u094d", "\u0960"}}},
        {"webdunia", {false, {"\u091e\u094d", "\u0960"}}},
        // The isfocsd tail rule sets a blank after the glyphs 64-67 and 92-95, where its writer rules put ल with the
        // vocalic R signs, च्न and छ्ल: a word break comes back after them. Its writer rules set ग ल (sl30 74 98) as
        // the glyph 80, which its layout reads as ग्ल. (1600103 is SD-ISCII, so isfocsd takes 1600203.)
        {"isfocsd",
         {false,
          {"\u0932\u0943", "\u0932\u0944", "\u091a\u094d\u0928", "\u091b\u094d\u0932", "\u0917\u093c?\u0932"}}},
    };
    std::vector<Family> all;
    for (const fonts::FamilyCode& f : fonts::kFamilyCodes) {
      const auto it = facts.find(f.key);
      all.push_back(it == facts.end() ? Family{f.key, f.code}
                                      : Family{f.key, f.code, it->second.sameTextOnly, it->second.cannotHold});
    }
    for (const auto& [key, fact] : facts) {
      if (std::none_of(all.begin(), all.end(), [&](const Family& f) { return key == f.key; })) {
        std::fprintf(stderr, "fonts_fixture.h: %s is no family of the family table\n", key.c_str());
        std::abort();
      }
    }
    return all;
  }();
  return families;
}

// The sl30-group families (font code kind 03). Their layouts spell from parts some conjuncts that sl30 has in one
// glyph, and have several shapes where sl30 has one: the same text comes back, not always the same sl30 glyphs.
// Their font text written from ISCII (which reaches the font without the hub's composing pass) settles after one
// round through a hub.
// (The families of the Kruti Dev, newspaper, DV-TT and SHREE-DEV-0708 layouts have checks of their own: sameTextOnly
// and cannotHold.)
inline bool InSl30Group(const Family& f) { return f.code % 100 == 3 && !f.sameTextOnly; }

// The families whose reader has no rule for the i with reph that their writer folds into one glyph before the
// cluster (the reph comes back in the wrong place).
inline bool LosesRephPlace(const Family& f) {
  for (const char* key : {"mgshree", "Shree1SilverComm", "Aalekh"}) {
    if (std::string(f.key) == key) return true;
  }
  return false;
}

// The families whose writer holds the anusvara of an i with anusvara until a letter of its own set (not every
// conjunct glyph is in it) and whose reader does not fold it back into the i: sahara writes its i "g" and anusvara
// "i", while its reader folds only the i 212/213 and the anusvara 207 of the other newspaper faces.
inline bool LosesIAnusvaraPlace(const Family& f) { return std::string(f.key) == "sahara"; }

// Whether a word written into the family reads back as it was.
inline bool ReadsBack(const Family& f, const std::string& word) {
  const bool iWithReph = word.find("\u0930\u094d") != std::string::npos && word.find("\u093f") != std::string::npos;
  const bool iWithAnusvara = word.find("\u093f\u0902") != std::string::npos;
  return !(iWithReph && LosesRephPlace(f)) &&
         !(iWithAnusvara && LosesIAnusvaraPlace(f));
}

// The same for an sl30 text: the reph (169, 170) behind a pre-base i (110-113).
inline bool Sl30ReadsBack(const Family& f, const std::string& sl30) {
  bool i = false;
  for (unsigned char c : sl30) {
    if (i && (c == 169 || c == 170) && LosesRephPlace(f)) return false;
    if (c == 113 && LosesIAnusvaraPlace(f)) return false;
    if (c >= 110 && c <= 113) i = true;
  }
  return true;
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

// Both ISCII directions with their tables (the ISCII tables are built by their own data set).
inline bool IsciiRoutesBuilt(const TableCopy& t) {
  return t.Convert("\xB3", kIscii, kSl30).has_value() && t.Convert("H", kSl30, kIscii).has_value();
}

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
// text in different glyphs (त्त् or त् त्, ी after क in either width, the nukta before its letter or with it) give
// the same string.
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
  // sl30 writes the nukta before its letter (181 73) or has the letter with it in one glyph (152): the nukta goes
  // after its letter, as in the text, so that both spellings read alike
  const std::string nukta = "\u093c";
  for (size_t p = out.find(nukta); p != std::string::npos && p + 6 <= out.size(); p = out.find(nukta, p + 6)) {
    const std::string next = out.substr(p + 3, 3);
    if (next >= "\u0915" && next <= "\u0939") out.replace(p, 6, next + nukta);
  }
  return out;
}

}  // namespace fonts_test
