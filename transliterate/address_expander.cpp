// Address expander: English address abbreviations written out (in romanised Marathi, or as English words the
// word parts know), and the words after "near", "behind" and "opp" moved in front of them, as Marathi and
// Hindi put the postposition after the noun.
#include "engine.h"

#include <array>

namespace karvelo::translit {

namespace {

// One row of the expansion table: the abbreviations (separated by blanks) that share one expansion.
struct Expansion {
  std::string_view abbreviations;
  std::string_view beforeDelimiter;
  std::string_view asLastWord;  // empty: the word stays as it is
};

constexpr std::array kExpansions = {
    Expansion{"apartment apartments aptt apt apts apat", "apaa", "apaa"},
    Expansion{"district dist distr dstr", "jilhaa", "jilhaa"},
    Expansion{"hsg hsng housg", "housing", "housing"},
    Expansion{"flt", "flat", ""},
    Expansion{"lane", "galli", "galli"},
    Expansion{"dr", "docr", "docr"},
    Expansion{"mr", "mister", "mister"},
    Expansion{"mrs", "sou", "sou"},
    Expansion{"smt", "shrimati", "shrimati"},
    Expansion{"th", "vaa", "vaa"},
    Expansion{"pt", "pandit", "pandit"},
    Expansion{"nd", "raa", "raa"},
    Expansion{"bld bldg", "building", "building"},
    Expansion{"ctr cntr", "centre", ""},
    Expansion{"no number", "kramaank", "kra"},
    Expansion{"private pvt", "praa", "praa"},
    Expansion{"tal", "tahsil", ""},
    Expansion{"tah tahsil", "tahsil", "tahsil"},
    Expansion{"ngr", "nagar", "nagar"},
    Expansion{"blk", "block", "block"},
    Expansion{"cmplx compl", "complex", "complex"},
    Expansion{"flr", "floor", "floor"},
    Expansion{"limited ltd", "li", "li"},
    Expansion{"soc society soci soct socty", "society", "society"},
    Expansion{"sty scy", "society", ""},
    Expansion{"street str strt", "street", ""},
    Expansion{"clny coln", "colony", "colony"},
    Expansion{"rd", "road", "road"},
    Expansion{"new", "nyoo", "nyoo"},
    Expansion{"opp", "opp", "opposite"},
};

// Whether `word` is one of the blank-separated abbreviations of `list`.
bool listed(std::string_view list, std::string_view word) {
  for (;;) {
    const std::size_t blank = list.find(' ');
    if (list.substr(0, blank) == word) return true;
    if (blank == std::string_view::npos) return false;
    list.remove_prefix(blank + 1);
  }
}

// Blank, ":", ".", "," and the digits 1 to 8 end a word; 0 and 9 belong to it.
bool isAddressDelimiter(char c) {
  return c == ' ' || c == ':' || c == '.' || c == ',' || (c >= '1' && c <= '8');
}

bool isMovingWord(std::string_view word) { return word == "near" || word == "behind" || word == "opp"; }

std::string_view expand(std::string_view word, bool last) {
  for (const Expansion& e : kExpansions) {
    if (!listed(e.abbreviations, word)) continue;
    if (!last) return e.beforeDelimiter;
    return e.asLastWord.empty() ? word : e.asLastWord;
  }
  return word;
}

}  // namespace

std::string correctAddr(std::string& text) {
  toLowerAscii(text);
  const std::string copy = text;
  std::string output;
  std::string word;
  std::size_t k = 0;
  while (k < copy.size()) {
    const char b = copy[k];
    if (!isAddressDelimiter(b)) {
      word += b;
      ++k;
      continue;
    }
    if (word.empty()) {
      output += b;
      ++k;
      continue;
    }
    if (isMovingWord(word)) {
      // The moved text runs to the next "," or the end; after a "." it starts past the dot.
      const std::size_t start = b == '.' ? k + 1 : k;
      const std::size_t comma = copy.find(',', k + 1);
      if (comma == std::string::npos) {
        output += copy.substr(start);
        output += ' ';
        k = copy.size();
        break;  // the word is the phrase's last word
      }
      output += copy.substr(start, comma - start);
      output += ' ';
      output += word;
      output += b;
      output += ',';
      word.clear();
      k = comma + 1;
      continue;
    }
    output += expand(word, false);
    output += b;
    word.clear();
    ++k;
  }
  if (!word.empty()) output += expand(word, true);
  return output;
}

}  // namespace karvelo::translit
