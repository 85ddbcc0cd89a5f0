// sl30 to ISCII.
//
// The encoder walks the sl30 glyphs and puts back into ISCII's logical order what sl30 writes out of it: the
// vowel sign I before its cluster, the reph after it, the nukta before its letter. It reads three tables at every
// call: "iscii.prv" (line k is the ISCII spelling of sl30 byte k - 1), "fullchar.prv" (the full characters: the
// consonant glyphs that end a cluster) and "halfchar.prv" (the half forms).
//
// ISCII bytes written: 162 anusvara, 207 RA, 218 AA, 219 I, 220 II, 225 E, 226 AI, 229 O, 230 AU, 232 halant.

#include "iscii.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>
#include <string_view>

#include "byte_set.h"
#include "conversion_failure.h"
#include "failure.h"
#include "iscii_files.h"
#include "steady_finding.h"

namespace glyphrecoder {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kFileNotFound = "File Not Found!";

constexpr ByteSet kInClusterSigns = {171, 172, 173, 181, 182, 231, 158};

// The half forms of the letters that take a nukta (क् in its two glyphs, ख् ग् ज् फ्): composed text writes ज़्य
// as nukta, ज्, य.
constexpr ByteSet kNuktaHalfForms = {148, 183, 187, 189, 193, 226};

// The reph glyphs and the glyphs that spell more than their row (the main walk asks at every byte).
constexpr ByteSet kRephGlyphs = {117, 118, 125, 126, 163, 164, 169, 170};
constexpr ByteSet kSpecialGlyphs = {69, 129, 130, 196, 206};

// The ISCII signs that the settling looks at: candrabindu, anusvara and the vowel signs to the nukta.
constexpr ByteSet kSignsToSettle = ByteSet{161, 162} | ByteSet::Range(221, 234);

// What the main walk does with each byte, in the order it asks (a glyph that no rule takes is looked up).
enum class Kind : unsigned char {
  kRow,  // a glyph that is no half form: its row, the common byte
  kGlyph,
  kSpace,
  kParenthesis,
  kIndependentVowel,
  kPreBaseI,
  kAaSign,
  kReph,
  kSpecial
};
constexpr std::array<Kind, 256> kKinds = [] {
  std::array<Kind, 256> kinds{};
  for (int b = 255; b >= 0; --b) {
    const unsigned char c = static_cast<unsigned char>(b);
    Kind k = Kind::kRow;
    if (kSpecialGlyphs.contains(c)) k = Kind::kSpecial;
    if (kRephGlyphs.contains(c)) k = Kind::kReph;
    if (c == 109) k = Kind::kAaSign;
    if (c >= 110 && c <= 113) k = Kind::kPreBaseI;
    if (c == 65 || c == 66) k = Kind::kIndependentVowel;
    if (c == '(') k = Kind::kParenthesis;
    if (c <= 32) k = Kind::kSpace;
    kinds[c] = k;
  }
  return kinds;
}();

// The bytes after a half form that its rules look at (the AA bar, the nukta signs), and those after the AA bar that
// its rules look at (the signs that join it): any other byte leaves the glyph to its row.
constexpr ByteSet kHalfFormJoins = {109, 181, 182};
constexpr ByteSet kAaJoins = {123, 124, 161, 162, 176, 177, 125, 126, 163, 164, 169, 170};
// The glyphs after अ that make another vowel of it.
constexpr ByteSet kAfterA = {109, 176, 177, 114, 119, 121, 123};
template <const ByteSet& Set>
constexpr std::array<bool, 256> kIn = [] {
  std::array<bool, 256> in{};
  for (int b = 0; b < 256; ++b) in[static_cast<std::size_t>(b)] = Set.contains(static_cast<unsigned char>(b));
  return in;
}();

// The rows of "iscii.prv" (line k spells sl30 byte k - 1), each in a slot of its own that is copied whole: a row
// holds at most 9 bytes.
struct IsciiRows {
  static constexpr std::size_t kSlot = 16;
  std::array<std::array<char, kSlot>, 256> slots{};
  std::array<unsigned char, 256> lengths{};
};
IsciiRows ParseIsciiRows(std::string_view file) {
  const std::vector<std::string> lines = iscii::LineRows(file, 256);
  IsciiRows rows;
  for (std::size_t b = 0; b < 256; ++b) {
    std::memcpy(rows.slots[b].data(), lines[b].data(), lines[b].size());  // at most 9 bytes
    rows.lengths[b] = static_cast<unsigned char>(lines[b].size());
  }
  return rows;
}
constexpr Parser<IsciiRows> kIsciiRows{&ParseIsciiRows};

// "halfchar.prv" as the set of half forms and the kinds of the main walk: a half form that no rule takes is a
// kGlyph, which the half-form rules look at; any other glyph is a kRow.
struct HalfChars {
  iscii::TableSet set;
  std::array<Kind, 256> kinds{};
};
HalfChars ParseHalfChars(std::string_view file) {
  HalfChars half{iscii::TableSet(file, 80), kKinds};
  for (int b = 0; b < 256; ++b) {
    if (half.kinds[static_cast<std::size_t>(b)] == Kind::kRow && half.set.contains(static_cast<unsigned char>(b))) {
      half.kinds[static_cast<std::size_t>(b)] = Kind::kGlyph;
    }
  }
  return half;
}
constexpr Parser<HalfChars> kHalfChars{&ParseHalfChars};

// The most bytes of ISCII that one sl30 byte makes: a row (9 bytes) and the two signs that a reph glyph writes
// behind the row of the reph it puts into the text; the text's end adds the signs of a cut-off cluster.
constexpr std::size_t kMostPerByte = 12;
constexpr std::size_t kMostAtTheEnd = 32;

class Sl30IsciiEncoder {
 public:
  // Writes into `output`, whose storage it reuses; `text` is read, never changed.
  Sl30IsciiEncoder(const std::string& text, std::string& output, const DataFolder& folder)
      : text_(text), output_(output), folder_(folder) {}

  // Loads the tables, converts, and settles the signs.
  void Encode() {
    LoadTables();
    // The text is written through a pointer into room for the most it can make (and a row slot more), then
    // settled into the output.
    thread_local std::string t_encoded;
    // A 0 stands before the text (NormalizeSigns reads the byte before a sign).
    const std::size_t room = 1 + kMostPerByte * text_.size() + kMostAtTheEnd + IsciiRows::kSlot;
    if (t_encoded.size() < room) t_encoded.resize(room);
    t_encoded[0] = 0;
    start_ = w_ = t_encoded.data() + 1;
    // The common bytes keep the walk in locals; the rules work on the members.
    const char* const text = text_.data();
    const std::size_t size = text_.size();
    const Kind* const kinds = kinds_;
    const IsciiRows& rows = *rows_;
    const iscii::TableSet& fullSet = *fullSet_;
    char* w = w_;
    for (std::size_t pos = 0; pos < size; ++pos) {
      const unsigned char ch = static_cast<unsigned char>(text[pos]);
      const Kind kind = kinds[ch];
      if (kind == Kind::kRow) [[likely]] {
        std::memcpy(w, rows.slots[ch].data(), IsciiRows::kSlot);  // the slot whole: a fixed-size copy
        w += rows.lengths[ch];
        // The next byte too when it is a row (the text's terminating 0 is none) or a blank.
        const unsigned char next = static_cast<unsigned char>(text[pos + 1]);
        if (kinds[next] == Kind::kRow) {
          std::memcpy(w, rows.slots[next].data(), IsciiRows::kSlot);
          w += rows.lengths[next];
          ++pos;
        } else if (next == ' ') {
          *w++ = ' ';
          ++pos;
        }
        continue;
      }
      if (kind == Kind::kSpace) {
        *w++ = static_cast<char>(ch);
        continue;
      }
      // A half form or the AA bar that joins nothing behind it (the text's terminating 0 ends it too).
      if ((kind == Kind::kGlyph && !kIn<kHalfFormJoins>[static_cast<unsigned char>(text[pos + 1])]) ||
          (kind == Kind::kAaSign && !kIn<kAaJoins>[static_cast<unsigned char>(text[pos + 1])])) {
        std::memcpy(w, rows.slots[ch].data(), IsciiRows::kSlot);
        w += rows.lengths[ch];
        continue;
      }
      // अ and इ with no glyph behind them that makes another vowel of them: their rows.
      if (kind == Kind::kIndependentVowel) {
        const unsigned char x = static_cast<unsigned char>(text[pos + 1]);  // the terminating 0 at the end
        if (ch == 65 ? !kIn<kAfterA>[x] : (x != 169 && x != 170)) {
          std::memcpy(w, rows.slots[ch].data(), IsciiRows::kSlot);
          w += rows.lengths[ch];
          continue;
        }
      }
      // The vowel sign I before a lone full character (its trail marks aside) with no sign of the cluster behind
      // it: the character's row, then the sign's.
      if (kind == Kind::kPreBaseI && pos + 1 < size) {
        const unsigned char b = static_cast<unsigned char>(text[pos + 1]);
        std::size_t next = pos + 2;
        while (text[next] == 36 || text[next] == 62) ++next;  // the text's terminating 0 ends the marks
        const unsigned char c = static_cast<unsigned char>(text[next]);
        if (fullSet.contains(b) && b != 65 && b != 206 && c != 178 && !kIn<kInClusterSigns>[c]) {
          std::memcpy(w, rows.slots[b].data(), IsciiRows::kSlot);
          w += rows.lengths[b];
          std::memcpy(w, rows.slots[ch].data(), IsciiRows::kSlot);
          w += rows.lengths[ch];
          if (ch == 113) *w++ = static_cast<char>(162);
          ++pos;
          continue;
        }
      }
      w_ = w;
      pos_ = pos;
      Step(ch, kind);
      w = w_;
      pos = pos_;
    }
    w_ = w;
    NormalizeSigns();
  }

 private:
  // A byte that is no plain glyph: the rules.
  void Step(unsigned char ch, Kind kind) {
    switch (kind) {
      case Kind::kRow: putRow(ch); return;
      case Kind::kSpace: put(ch); return;
      case Kind::kParenthesis:
        if (at(pos_ + 1) == '(' && at(pos_ + 2) == '(') {
          copyEnglishRun();
          return;
        }
        break;
      case Kind::kIndependentVowel: ConvertIndependentVowel(); return;
      case Kind::kPreBaseI: ConvertPreBaseI(); return;
      case Kind::kAaSign: ConvertAaSign(); return;
      case Kind::kReph: ConvertRephGlyph(); return;
      case Kind::kSpecial: ConvertSpecialGlyph(); return;
      case Kind::kGlyph: break;
    }
    if (!IsHalfChar(ch)) {  // a parenthesis that starts no English run
      putRow(ch);
    } else if (isHalfFormWithNukta(pos_)) {
      putHalfFormWithNukta(pos_);
      ++pos_;
    } else if (at(pos_ + 1) == 109) {
      // A half form and the AA bar make the full consonant: the row without its final halant.
      const std::string_view r = row(ch);
      put(r.substr(0, r.empty() ? 0 : r.size() - 1));
      ++pos_;
    } else {
      putRow(ch);
    }
  }

  // The three files, found whole: kept by the thread while its folder's files stay as they are, so that a call
  // does not look each name up and check it against the manifest again.
  struct Files {
    std::array<TableFilePtr, 3> files;
    // Their parsed forms, which live as long as the files.
    const IsciiRows* rows = nullptr;
    const iscii::TableSet* fullSet = nullptr;
    const HalfChars* half = nullptr;
  };

  void LoadTables() {
    thread_local SteadyFinding<Files> t_kept;
    const uint64_t generation = GenerationOf(folder_);
    if (t_kept.Holds(folder_.Tables(), generation)) {
      const Files& kept = t_kept.found;
      rows_ = kept.rows;
      fullSet_ = kept.fullSet;
      halfSet_ = &kept.half->set;
      kinds_ = kept.half->kinds.data();
      return;
    }
    // Every file is tried, and each missing one reported, before the conversion fails.
    struct Table {
      const char* name;
      const char* title;
      TableFilePtr file;
    };
    Table tables[] = {{"iscii.prv", "Error@000", {}}, {"fullchar.prv", "Error@001", {}},
                      {"halfchar.prv", "Error@002", {}}};
    const Table* missing = nullptr;
    for (Table& t : tables) {
      t.file = folder_.Read(t.name);
      if (t.file) continue;
      karvelo::reportFailure(t.title, kFileNotFound);
      missing = &t;  // the last report is the failure of the call
    }
    if (missing) throw ConversionFailure{missing->title, std::string(kFileNotFound)};
    for (const Table& t : tables) {
      if (auto damage = folder_.Damage(*t.file)) Fail(t.title, *damage);
    }
    UseFiles({tables[0].file, tables[1].file, tables[2].file});
    t_kept.Keep(folder_, generation, Files{files_, rows_, fullSet_, half_});
  }

  void UseFiles(const std::array<TableFilePtr, 3>& files) {
    files_ = files;
    rows_ = &files_[0]->Parsed(kIsciiRows);
    fullSet_ = &files_[1]->Parsed(iscii::kTableSet<150>);
    half_ = &files_[2]->Parsed(kHalfChars);
    halfSet_ = &half_->set;
    kinds_ = half_->kinds.data();
  }

  bool IsFullChar(unsigned char b) const { return fullSet_->contains(b); }
  bool IsHalfChar(unsigned char b) const { return halfSet_->contains(b); }

  unsigned char at(std::size_t k) const { return k < text_.size() ? static_cast<unsigned char>(text_[k]) : 0; }

  // The trail marks "$" (36) and ">" (62) stand after the letters whose glyph needs them; they spell nothing.
  static bool IsTrailMark(unsigned char b) { return b == 36 || b == 62; }
  // The index of the first byte from k on that is not a trail mark (the text's length when none is left).
  std::size_t pastTrailMarks(std::size_t k) const {
    while (k < text_.size() && IsTrailMark(at(k))) ++k;
    return k;
  }
  // The index just behind the last byte before k that is not a trail mark (0 when none is left).
  std::size_t beforeTrailMarks(std::size_t k) const {
    while (k > 0 && IsTrailMark(at(k - 1))) --k;
    return k;
  }
  std::string_view row(unsigned char b) const { return {rows_->slots[b].data(), rows_->lengths[b]}; }

  // A half form with the nukta behind it (where the pre-pass put it): the nukta belongs to the letter, so it goes
  // before the halant that ends the half form's row (ज़् is ज ़ ्, not ज ् ़, the soft halant).
  bool isHalfFormWithNukta(std::size_t k) const {
    return !IsFullChar(at(k)) && IsHalfChar(at(k)) && (at(k + 1) == 181 || at(k + 1) == 182) && !row(at(k)).empty();
  }
  void putHalfFormWithNukta(std::size_t k) {
    const std::string_view r = row(at(k));
    put(r.substr(0, r.size() - 1)), put(row(at(k + 1))), put(r.substr(r.size() - 1));
  }
  void put(unsigned char b) { *w_++ = static_cast<char>(b); }
  void put(std::string_view s) {
    char* w = w_;
    if (s.size() <= 16) {
      for (char c : s) *w++ = c;
    } else {
      std::memcpy(w, s.data(), s.size());
      w += s.size();
    }
    w_ = w;
  }
  // The row of b, its slot copied whole (a fixed-size copy is two moves).
  void putRow(unsigned char b) {
    char* w = w_;
    std::memcpy(w, rows_->slots[b].data(), IsciiRows::kSlot);
    w_ = w + rows_->lengths[b];
  }

  // An English run passes through, markers included. A run whose ")))" never comes runs to the end of the text.
  void copyEnglishRun() {
    const std::size_t close = text_.find(")))", pos_ + 3);
    const std::size_t end = close == std::string::npos ? text_.size() : close + 3;
    put(std::string_view(text_).substr(pos_, end - pos_));
    pos_ = end - 1;
  }

  void ConvertIndependentVowel() {
    const unsigned char ch = at(pos_), x = at(pos_ + 1), y = at(pos_ + 2);
    if (ch == 66) {
      if (x == 169) return put(167), void(pos_ += 1);
      if (x == 170) return put("\xA7\xA2"sv), void(pos_ += 1);
      return put(row(66));
    }
    if (x == 109) {
      switch (y) {
        case 176: return put(178), void(pos_ += 2);
        // The glyph 177 is the candrabindu (candra and dot): after अ and आ it is अँ and आँ (as in आँख), not the
        // candra vowels with an anusvara, which the ISCII-to-sl30 converter never writes this way.
        case 177: return put("\xA5\xA1"sv), void(pos_ += 2);
        case 123: return put(176), void(pos_ += 2);
        case 124: return put("\xB0\xA2"sv), void(pos_ += 2);
        case 161: return put(177), void(pos_ += 2);
        case 162: return put("\xB1\xA2"sv), void(pos_ += 2);
        default: return put(165), void(pos_ += 1);
      }
    }
    switch (x) {
      case 176: return put("\xAE\xE9"sv), void(pos_ += 1);
      case 177: return put("\xA4\xA1"sv), void(pos_ += 1);
      case 114: return put(167), void(pos_ += 1);
      case 119: return put(168), void(pos_ += 1);
      case 121: return put(169), void(pos_ += 1);
      case 123:
        if (y == 123) return put(173), void(pos_ += 2);
        return put(172), void(pos_ += 1);
      default: return put(row(65));
    }
  }

  // The vowel sign I glyph stands before its cluster: write the cluster up to its full character, then the sign.
  // A letter with the explicit halant (178) is a half form of the cluster, and a half form with the AA bar is its
  // full character. The signs that follow the full character inside the cluster (the rakar and nukta glyphs, and
  // the ya- and va-phala 231 and 158) go before the vowel sign. Composed text sets the trail marks 36 and 62 right
  // behind the letters that carry them (ङ > ् न for ङ्न): a mark is no character and does not end the cluster, so
  // the glyph that tells how the cluster goes on is the first one after the marks.
  void ConvertPreBaseI() {
    const unsigned char ch = at(pos_);
    if (pos_ + 1 >= text_.size()) {
      put(row(ch));
      return;
    }
    std::size_t k = pos_ + 1;
    bool closed = false;  // the cluster's full character was found and the sign written behind it
    for (; k < text_.size(); ++k) {
      const unsigned char b = at(k);
      std::size_t next = pastTrailMarks(k + 1);
      const unsigned char c = at(next);
      if (IsFullChar(b) && c == 178) {
        put(row(b)), put(row(c));
        k = next;
        continue;
      }
      if (!IsFullChar(b) && IsHalfChar(b) && c == 109) {
        const std::string_view r = row(b);
        put(r.substr(0, r.empty() ? 0 : r.size() - 1));
        k = next;
        const std::size_t after = pastTrailMarks(k + 1);
        if (kInClusterSigns.contains(at(after))) {
          put(row(at(after)));
          k = after;
        }
        put(row(ch));
        closed = true;
        break;
      }
      if (isHalfFormWithNukta(k)) {
        putHalfFormWithNukta(k);
        ++k;
        continue;
      }
      if (!IsFullChar(b)) {
        put(row(b));
        continue;
      }
      if (b == 65) put(166);
      if (kInClusterSigns.contains(c)) {
        put(row(b)), put(row(c));
        k = next;
        // A nukta may be followed by another sign of the cluster (ड़्य), and a letter with its nukta by the
        // explicit halant, which makes it a half form of a longer cluster (ड़्नि).
        for (next = pastTrailMarks(k + 1); kInClusterSigns.contains(at(next)); next = pastTrailMarks(k + 1)) {
          put(row(at(next)));
          k = next;
        }
        if (at(next) == 178) {
          put(row(178));
          k = next;
          continue;
        }
        put(row(ch));
      } else if (b == 206) {
        if (c == 109) {
          put("\xC2\xE8\xC2"sv);
        } else {
          put("\xC2\xE8\xC2\xE8"sv);
          put(row(c));
        }
        k = next;
        put(row(ch));
      } else {
        put(row(b)), put(row(ch));
      }
      closed = true;
      break;
    }
    // With no full character behind it the cluster ran to the end of the text; the sign still comes last.
    if (!closed) put(row(ch));
    // A cluster that took the rest of the text (a full character followed by nothing, or by trail marks only)
    // ends on the last byte.
    k = std::min(k, text_.size() - 1);
    if (ch == 113) put(162);
    pos_ = k;
  }

  // How many bytes of the output belong to the cluster whose glyphs end just before sl30 index `end`: the signs
  // and marks behind its full character, the full character, the half forms before it, and (for a reph glyph) the
  // vowel sign I that was written behind the cluster when its glyph stood in front. Each glyph counts with the
  // length of its row, once; the walk stops at the start of the cluster, so a reph never lands inside a conjunct
  // or in front of the syllable before.
  std::size_t clusterLength(std::size_t end, bool withPreBaseI) const {
    // A half form with the AA bar is a full character whose text is its row without the final halant.
    auto barredHalf = [&](std::size_t k) { return k >= 2 && at(k - 1) == 109 && IsHalfChar(at(k - 2)); };
    // The AA bar and the sign behind it (the O and AU signs, the candra O) are one ISCII text of their own
    // (ConvertAaSign), shorter than their two rows; the bar of a half form or of an independent vowel is not.
    auto barAndSign = [&](std::size_t k) -> std::size_t {
      if (k < 2 || at(k - 2) != 109) return 0;
      if (k >= 3 && (IsHalfChar(at(k - 3)) || at(k - 3) == 65)) return 0;
      switch (at(k - 1)) {
        case 123: case 161: case 176: return 1;
        case 124: case 162: case 177: return 2;
        default: return 0;
      }
    };
    std::size_t n = 0;
    std::size_t k = end;
    while (k > 0 && !barredHalf(k) && !IsFullChar(at(k - 1)) && !IsHalfChar(at(k - 1))) {
      if (const std::size_t merged = barAndSign(k)) {
        n += merged;
        k -= 2;
      } else {
        n += row(at(--k)).size();
      }
    }
    if (barredHalf(k)) {
      n += std::max<std::size_t>(row(at(k - 2)).size(), 1) - 1;
      k -= 2;
    } else if (k > 0 && IsFullChar(at(k - 1))) {
      n += row(at(--k)).size();
    }
    for (;;) {  // the half forms before it, and letters with the explicit halant
      if (k > 0 && IsHalfChar(at(k - 1))) {
        n += row(at(--k)).size();
        continue;
      }
      if (k >= 2 && isHalfFormWithNukta(k - 2)) {
        n += row(at(k - 2)).size() + row(at(k - 1)).size();
        k -= 2;
        continue;
      }
      // Composed text may set a trail mark behind the halant too (ड्ख is 83 178 36 73); a mark spells nothing.
      const std::size_t halant = beforeTrailMarks(k);
      if (halant == 0 || at(halant - 1) != 178) break;
      // A letter, its nukta and its trail mark may stand before the halant.
      std::size_t letter = beforeTrailMarks(halant - 1);
      std::size_t nukta = 0;
      if (letter >= 2 && (at(letter - 1) == 181 || at(letter - 1) == 182)) nukta = row(at(--letter)).size();
      if (letter == 0 || !IsFullChar(at(letter - 1))) break;
      n += row(178).size() + nukta + row(at(letter - 1)).size();
      k = letter - 1;
    }
    if (withPreBaseI && k > 0 && at(k - 1) >= 110 && at(k - 1) <= 112) n += 1;
    return n;
  }

  // Puts row 169 (RA halant) into the output before the ISCII text of the last n bytes.
  void insertReph(std::size_t n) {
    const std::size_t written = static_cast<std::size_t>(w_ - start_);
    char* const at = start_ + (written >= n ? written - n : 0);
    const std::string_view r = row(169);
    std::memmove(at + r.size(), at, static_cast<std::size_t>(w_ - at));
    std::memcpy(at, r.data(), r.size());
    w_ += r.size();
  }

  void ConvertAaSign() {
    const unsigned char x = at(pos_ + 1);
    switch (x) {
      case 123: put(229); break;
      case 124: put("\xE5\xA2"sv); break;
      case 161: put(230); break;
      case 162: put("\xE6\xA2"sv); break;
      case 176: put(231); break;
      case 177: put("\xDA\xA1"sv); break;
      case 125: case 126: case 163: case 164: case 169: case 170: {
        insertReph(clusterLength(pos_, false));
        switch (x) {
          case 125: put(229); break;
          case 126: put("\xE5\xA2"sv); break;
          case 163: put(230); break;
          case 164: put("\xE6\xA2"sv); break;
          case 169: put(218); break;
          default: put("\xDA\xA2"sv); break;
        }
        break;
      }
      default:
        put(row(109));
        return;
    }
    ++pos_;
  }

  void ConvertRephGlyph() {
    const unsigned char ch = at(pos_);
    insertReph(clusterLength(pos_, true));
    switch (ch) {
      case 117: put(220); break;
      case 118: put("\xDC\xA2"sv); break;
      case 125: put(225); break;
      case 126: put("\xE1\xA2"sv); break;
      case 163: put(226); break;
      case 164: put("\xE2\xA2"sv); break;
      case 170: put(162); break;
      default: break;
    }
  }

  void ConvertSpecialGlyph() {
    const unsigned char ch = at(pos_), x = at(pos_ + 1);
    auto consume = [&] { ++pos_; };
    switch (ch) {
      case 69:
        if (x == 123) return put(173), consume();
        if (x == 176) return put(174), consume();  // ए with the candra is ऍ
        return put(row(69));
      case 129:
        if (x == 109) return put("\xBC\xE8\xB8"sv), consume();
        return put(row(129));  // ञ्च without the bar: its row, the half form
      case 130:
        if (x == 109) return put("\xBA\xE8\xBA"sv), consume();
        return put("\xBA\xE8\xBA\xE8"sv);
      case 196:
        if (x == 109) return put(188), consume();
        return put(row(196));
      case 206:
        switch (x) {
          case 109: return put("\xC2\xE8\xC2"sv), consume();
          case 114: case 115: return put("\xC2\xE8\xC2\xDC"sv), consume();
          case 116: return put("\xC2\xE8\xC2\xDC\xA2"sv), consume();
          case 117: return put("\xCF\xE8\xC2\xDC"sv), consume();
          case 118: return put("\xCF\xE8\xC2\xDC\xA2"sv), consume();
          default: return put(row(206));
        }
      default:
        return;
    }
  }

  // The index of the first sign that the settling may change, the text's size when there is none: a sign of the
  // settling with AA or one of the signs from U to the candra E behind it (an E sign and AA make O; a halant before
  // the pair drops; an O sign swallows the sign behind it; an anusvara goes behind the sign; a doubled sign counts
  // once), or a candrabindu or an anusvara doubled. Sixteen bytes are tried at a time; the room behind the
  // encoded text (a row slot at least) is read but its bytes are never taken for the text's.
  static std::size_t firstSettled(unsigned char* in, std::size_t size) {
    using Bytes = unsigned char __attribute__((vector_size(16)));
    in[size] = 0;  // the byte behind the text reads as 0 (no sign pairs with it)
    auto pairs = [](const Bytes& c, const Bytes& n) {
      const Bytes settled = (c == 161) | (c == 162) | (static_cast<Bytes>(c - 221) <= 13);
      const Bytes joins = (n == 218) | (static_cast<Bytes>(n - 221) <= 6);
      return static_cast<Bytes>((settled & joins) | ((c == n) & (static_cast<Bytes>(c - 161) <= 1)));
    };
    std::size_t i = 0;
    for (; i < size; i += 16) {
      Bytes c, n;
      std::memcpy(&c, in + i, 16);
      std::memcpy(&n, in + i + 1, 16);
      const Bytes found = pairs(c, n);
      uint64_t halves[2];
      std::memcpy(halves, &found, 16);
      if ((halves[0] | halves[1]) == 0) continue;
      for (std::size_t k = i; k < i + 16 && k < size; ++k) {
        const unsigned char a = in[k], b = in[k + 1];
        if (kIn<kSignsToSettle>[a] && (b == 218 || (b >= 221 && b <= 227))) return k;
        if (a == b && (a == 161 || a == 162)) return k;
      }
    }
    return size;
  }

  // Settles the signs: an anusvara goes behind the vowel sign, a doubled sign counts once, E with AA is O. Reads
  // the encoded text and writes the output.
  //
  // A sign changes only where another sign stands right behind it (see firstSettled), which most texts never
  // have: the text up to the first such pair is the encoded text as it stands, copied whole.
  void NormalizeSigns() {
    unsigned char* const in = reinterpret_cast<unsigned char*>(start_);
    const std::size_t size = static_cast<std::size_t>(w_ - start_);
    const std::size_t first = firstSettled(in, size);
    if (first >= size) {
      output_.assign(start_, size);
      return;
    }
    // The encoded text has a 0 before it (the byte before a sign is read as it stands) and a sign behind it, which
    // ends the runs of other bytes without a check of the length.
    *w_ = static_cast<char>(161);
    // No step writes more bytes than it reads, so the result is written through a pointer into room for the
    // whole text and cut to its length at the end.
    output_.resize(size);
    char* const start = output_.data();
    std::memcpy(start, in, first);
    char* w = start + first;
    auto isSign = [](unsigned char b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; };
    for (std::size_t i = first;; ++i) {
      unsigned char c = in[i];
      while (!kIn<kSignsToSettle>[c]) {
        *w++ = static_cast<char>(c);
        c = in[++i];
      }
      if (i >= size) break;
      const unsigned char p = in[i - 1];
      const unsigned char n = i + 1 < size ? in[i + 1] : 0;
      if (p == 232 && n == 218) {
        // The halant before this sign was written by the last step (no step takes a halant with the byte before it).
        w[-1] = static_cast<char>(c);
        ++i;
      } else if (isSign(c, 228, 231) && isSign(n, 221, 227)) {
        *w++ = static_cast<char>(c);
        ++i;
      } else if (n == 218) {
        *w++ = static_cast<char>(isSign(c, 224, 227) ? c + 4 : c);
        if (!isSign(c, 224, 227)) *w++ = static_cast<char>(218);
        ++i;
      } else if (c == 162 && isSign(n, 221, 226)) {
        *w++ = static_cast<char>(n);
        *w++ = static_cast<char>(162);
        ++i;
      } else if ((c == 161 || c == 162 || isSign(c, 221, 226)) && n == c) {
        // one of two equal signs stays
      } else {
        *w++ = static_cast<char>(c);
      }
    }
    output_.resize(static_cast<std::size_t>(w - start));
  }

  const std::string& text_;
  std::size_t pos_ = 0;
  std::string& output_;
  // The encoded text before its signs are settled: from start_ up to w_.
  char* start_ = nullptr;
  char* w_ = nullptr;
  // The parsed tables, which live as long as their files are held.
  std::array<TableFilePtr, 3> files_;
  const IsciiRows* rows_ = nullptr;
  const iscii::TableSet* fullSet_ = nullptr;
  const iscii::TableSet* halfSet_ = nullptr;
  const Kind* kinds_ = nullptr;
  const HalfChars* half_ = nullptr;
  const DataFolder& folder_;
};

// sl30 writes the nukta signs 181 and 182 before their letter; this moves each behind the letter: the next byte
// from 65 to 109, or the half form of a nukta letter that has no AA bar behind it (with the bar it is the full
// letter, and the nukta goes behind the bar).
void moveNuktaBehindLetter(const std::string& text, std::string& out) {
  // Every byte is written once at most: the result is written through a pointer into room for the whole text. The
  // runs between the signs are copied whole; the next of each sign is found from where the walk stands.
  const std::size_t n = text.size();
  out.resize(n);
  char* const start = out.data();
  char* w = start;
  const char* const d = text.data();
  auto find = [d, n](int sign, std::size_t from) {
    const void* at = std::memchr(d + from, sign, n - from);
    return at ? static_cast<std::size_t>(static_cast<const char*>(at) - d) : n;
  };
  auto isSign = [](unsigned char b) { return b == 181 || b == 182; };
  std::size_t next181 = find(181, 0), next182 = find(182, 0);
  std::size_t i = 0;
  for (;;) {
    const std::size_t sign = std::min(next181, next182);
    std::memcpy(w, d + i, sign - i);
    w += sign - i;
    i = sign;
    if (i >= n) break;
    const unsigned char b = static_cast<unsigned char>(d[i]);
    if (i + 1 < n && isSign(static_cast<unsigned char>(d[i + 1]))) {
      ++i;  // two in a row count as one
    } else {
      std::size_t k = i + 1;
      for (; k < n; ++k) {
        const unsigned char c = static_cast<unsigned char>(d[k]);
        *w++ = static_cast<char>(c);
        const bool barred = k + 1 < n && static_cast<unsigned char>(d[k + 1]) == 109;
        if ((c >= 65 && c <= 109) || (kNuktaHalfForms.contains(c) && !barred)) {
          *w++ = static_cast<char>(b);
          break;
        }
      }
      i = k + 1;  // a sign with no letter behind it is dropped
    }
    if (i >= n) break;
    if (next181 < i) next181 = find(181, i);
    if (next182 < i) next182 = find(182, i);
  }
  out.resize(static_cast<std::size_t>(w - start));
}

}  // namespace

int Sl30ToIscii(std::string& text, std::string& output, const DataFolder& folder) {
  // Most texts have no nukta sign, and the pre-pass leaves them as they are.
  if (std::memchr(text.data(), 181, text.size()) || std::memchr(text.data(), 182, text.size())) {
    thread_local std::string moved;  // its storage serves the thread's later calls
    moveNuktaBehindLetter(text, moved);
    text.swap(moved);
  }
  Sl30IsciiEncoder(text, output, folder).Encode();
  return static_cast<int>(output.size());
}

}  // namespace glyphrecoder
