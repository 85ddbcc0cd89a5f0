// The transliteration engine behind the exports: the word driver, the word engine with its consonant runs and
// special spellings, the dictionary store and the address expander. One instance holds the state of one call
// into the library: each exported entry makes its own, so calls on several threads share nothing but the
// parsed dictionary files (dictionary_cache.h) and the language of the latest conversion.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace karvelo::translit {

// ---- Character classes and fixed maps of the word engine ----

constexpr bool isVowel(unsigned char c) {
  switch (c | 0x20) {
    case 'a': case 'e': case 'i': case 'o': case 'u': return true;
    default: return false;
  }
}

// Blank, punctuation, digits and the zero byte. A part of a word ends at one of them.
constexpr bool isBoundary(unsigned char c) {
  return c == 0 || (c >= 0x20 && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

constexpr bool isLetter(unsigned char c) { return !isBoundary(c); }
// Whether c is one of the bytes of `set` (never for the zero byte).
constexpr bool inSet(unsigned char c, std::string_view set) {
  return c != 0 && set.find(static_cast<char>(c)) != std::string_view::npos;
}
constexpr bool isConsonantLetter(unsigned char c) { return !isBoundary(c) && !isVowel(c); }

unsigned char letterCode(unsigned char c);
std::string_view letterName(unsigned char c);  // empty for a byte outside a-z
void toLowerAscii(std::string& text);
void toLowerAscii(unsigned char* text);

// ---- Name-part tables ----

// One entry: English length, ISCII length, the English letters, then the ISCII bytes (together at most 18).
struct NamePart {
  std::uint8_t englishLength;
  std::uint8_t isciiLength;
  char bytes[18];
  std::string_view english() const { return {bytes, englishLength}; }
  std::string_view iscii() const { return {bytes + englishLength, isciiLength}; }
};
static_assert(sizeof(NamePart) == 20);

enum class PartFamily { Start, Plain, End, Word };

struct NamePartRange {
  const NamePart* first = nullptr;
  std::size_t count = 0;
  const NamePart* begin() const { return first; }
  const NamePart* end() const { return first + count; }
};

// The entries of one family in one language whose English text starts with `letter` (a-z), in table order.
NamePartRange namePartsAt(PartFamily family, bool hindi, unsigned char letter);
// Every entry of one family in one language, in table order.
NamePartRange namePartsAll(PartFamily family, bool hindi);

// ---- Address expander ----

std::string correctAddr(std::string& text);  // lower-cases `text`, returns the expanded phrase

// ---- Dictionary store ----

// Every byte of a stored English word is shifted up by this constant; the installed files use the same one.
inline constexpr unsigned char kStoredWordShift = 0x60;

std::string encodeStoredWord(std::string_view word);
std::string decodeStoredWord(std::string_view word);
int bucketNumber(std::string_view word);  // byte sum modulo 23
// English part (stored form) and ISCII part (its non-blank bytes) of a dictionary line.
void splitDictLine(std::string_view line, std::string& english, std::string& iscii);
// A word can be stored when every byte shifts clear of the line format's own bytes; an ISCII part when it is
// not empty and holds no line end.
bool storableEnglish(std::string_view word);
bool storableIscii(std::string_view iscii);

// ---- The alternatives of a phrase ----

// Upper bound of the alternatives of one phrase: dictionary words with several matches multiply them.
inline constexpr std::size_t kMaxPhraseVariants = 1024;
// Upper bound of the bytes of "comb.txt": the bound above at the longest reading of the classic entries (49
// bytes and CR LF). The alternatives are written in order while they fit; the first one is always written.
inline constexpr std::size_t kMaxCombBytes = kMaxPhraseVariants * (49 + 2);

// The alternatives of a phrase as merging each word's variants into them gives them, word variant outside and
// phrase variant inside, at most kMaxPhraseVariants of them. They are kept as the words' pieces, not as whole
// texts: variant j after a word with options W is variant (j mod n) before it followed by W[j / n], n being
// the count before it. So a long phrase costs its own length, not its length times the count, and only the
// alternatives that are written are ever put together.
class PhraseVariants {
 public:
  void clear();
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  // Every alternative gets `text` (the first word makes the one alternative `text`).
  void appendToAll(std::string_view text);
  // The alternatives become every pair of an alternative and an option (each followed by `suffix`).
  void multiply(const std::vector<std::string>& options, std::string_view suffix);
  std::string at(std::size_t index) const;

 private:
  struct Piece {
    std::vector<std::string> options;
    std::size_t countBefore;
  };
  std::vector<Piece> pieces_;
  std::size_t count_ = 0;
};

// ---- The engine ----

enum class PhraseResult { Done, CombUnreadable };

class Engine {
 public:
  // State of the call.
  std::string currentLanguage;
  std::string currentFolder;
  bool variantsOn = false;
  std::int32_t branchCount = 0;
  std::vector<std::string> wordVariants;
  PhraseVariants phraseVariants;
  std::string phraseOutput;

  bool hindi() const { return currentLanguage == "Hindi"; }

  // Word driver and entries.
  struct Conversion {
    bool accepted = false;      // false for an empty or non-English phrase
    bool stopped = false;       // "comb.txt" could not be read back after a dictionary hit
    std::int32_t result = 0;    // 20 or 0
    std::string reading;
  };
  Conversion getIscFrmAsc(std::string_view phrase, std::string_view folder, std::int32_t interactive,
                          std::string_view language);
  static std::optional<std::string> getIscFrmAsc1(std::string_view phrase);
  PhraseResult transliteratePhrase(std::string_view phrase, std::string_view folder, std::int32_t interactive,
                                   std::int32_t& result);
  // "comb.txt" as written at the end of a phrase: the alternatives in order, as many as kMaxCombBytes holds.
  std::string combText() const;

  // Word engine.
  std::string transliterateWord(std::string_view word, std::int32_t interactive);

  // Dictionary. The matches of a word in its bucket, in file order (empty: none), or nothing when the bucket
  // cannot be read; lookUpDict also appends them to "comb.txt" and gives the last, as the editing entries use.
  static std::optional<std::vector<std::string>> dictMatches(std::string& word, const std::filesystem::path& dir);
  std::optional<std::string> lookUpDict(std::string& word, std::string_view folder);
  void appendToBucket(std::string& word, std::string_view iscii, std::string_view folder);
  bool addToDict(std::string& english, std::string_view iscii, std::int32_t which, std::string_view folder);
  bool addWordPair(std::string english, std::string_view iscii, std::int32_t which, std::string_view folder);
  std::string deleteFromDict(std::string english, std::string_view iscii, std::string_view folder);
  std::int32_t loadData(std::string_view folder);

 private:
  struct VowelMatch {
    unsigned char code;
    std::size_t length;
  };

  // The data folder of the phrase under conversion, found once for all its files.
  std::filesystem::path folderDir_;

  // State of the word under conversion.
  std::string word_;  // lower-cased copy
  std::string work_;  // the reading under construction; the reading is work_[0, out_)
  std::size_t pos_ = 0;
  std::size_t out_ = 0;
  unsigned char pending_ = 0;
  bool inRun_ = false;
  std::string run_;

  unsigned char at(std::size_t i) const { return i < word_.size() ? static_cast<unsigned char>(word_[i]) : 0; }
  bool hasNoVowel() const;
  bool isBranchLetter(unsigned char c) const;
  std::string readingSoFar() const;

  void writeQuiet(unsigned char b);  // at out_, not given to the variants
  void emit(unsigned char b);        // at out_, and mirrored
  void mirrorByte(unsigned char b);
  void branchPoint(unsigned char key, int weight = 1);
  void branchVariants(unsigned char key);
  void startVowelPair(unsigned char b);

  void wordLoop();
  VowelMatch matchVowel(std::size_t p) const;
  void vowelStep();
  bool consonantStep();  // true when the word is done
  void auVowel(unsigned char v);
  void finalVowelSign(unsigned char v);
  std::size_t medialVowelSign(unsigned char v, std::size_t after);

  // Consonant runs.
  int convertConsonantRun();

  // Special spellings.
  bool matchSpecial();
  bool matchNamePart(PartFamily mode);
  bool matchWordPart();
  void writeSpecial(std::string_view bytes);

  void mergeWordVariants(const std::string& reading, unsigned char separator);
};

// The language of the latest conversion of the library, which the dictionary entries convert in.
std::string lastLanguage();
void rememberLanguage(std::string_view language);

}  // namespace karvelo::translit
