// Address expander: English address abbreviations written out (in romanised Marathi, or as English words the
// word parts know), and the words after "near", "behind" and "opp" moved in front of them, as Marathi and
// Hindi put the postposition after the noun.
#include "engine.h"

#include <array>

namespace karvelo::translit {

namespace {

struct Expansion {
  std::string_view abbreviation;
  std::string_view beforeDelimiter;
  std::string_view asLastWord;  // empty: the word stays as it is
};

constexpr std::array kExpansions = {
    Expansion{"apartment", "apaa", "apaa"}, Expansion{"apartments", "apaa", "apaa"},
    Expansion{"aptt", "apaa", "apaa"},      Expansion{"apt", "apaa", "apaa"},
    Expansion{"apts", "apaa", "apaa"},      Expansion{"apat", "apaa", "apaa"},
    Expansion{"district", "jilhaa", "jilhaa"}, Expansion{"dist", "jilhaa", "jilhaa"},
    Expansion{"distr", "jilhaa", "jilhaa"}, Expansion{"dstr", "jilhaa", "jilhaa"},
    Expansion{"hsg", "housing", "housing"}, Expansion{"hsng", "housing", "housing"},
    Expansion{"housg", "housing", "housing"},
    Expansion{"flt", "flat", ""},
    Expansion{"lane", "galli", "galli"},
    Expansion{"dr", "docr", "docr"},
    Expansion{"mr", "mister", "mister"},
    Expansion{"mrs", "sou", "sou"},
    Expansion{"smt", "shrimati", "shrimati"},
    Expansion{"th", "vaa", "vaa"},
    Expansion{"pt", "pandit", "pandit"},
    Expansion{"nd", "raa", "raa"},
    Expansion{"bld", "building", "building"}, Expansion{"bldg", "building", "building"},
    Expansion{"ctr", "centre", ""},         Expansion{"cntr", "centre", ""},
    Expansion{"no", "kramaank", "kra"},     Expansion{"number", "kramaank", "kra"},
    Expansion{"private", "praa", "praa"},   Expansion{"pvt", "praa", "praa"},
    Expansion{"tal", "tahsil", ""},         Expansion{"tah", "tahsil", "tahsil"},
    Expansion{"tahsil", "tahsil", "tahsil"},
    Expansion{"ngr", "nagar", "nagar"},
    Expansion{"blk", "block", "block"},
    Expansion{"cmplx", "complex", "complex"}, Expansion{"compl", "complex", "complex"},
    Expansion{"flr", "floor", "floor"},
    Expansion{"limited", "li", "li"},       Expansion{"ltd", "li", "li"},
    Expansion{"soc", "society", "society"}, Expansion{"society", "society", "society"},
    Expansion{"soci", "society", "society"}, Expansion{"soct", "society", "society"},
    Expansion{"socty", "society", "society"},
    Expansion{"sty", "society", ""},        Expansion{"scy", "society", ""},
    Expansion{"street", "street", ""},      Expansion{"str", "street", ""},
    Expansion{"strt", "street", ""},
    Expansion{"clny", "colony", "colony"},  Expansion{"coln", "colony", "colony"},
    Expansion{"rd", "road", "road"},
    Expansion{"new", "nyoo", "nyoo"},
    Expansion{"opp", "opp", "opposite"},
};

// Blank, ":", ".", "," and the digits 1 to 8 end a word; 0 and 9 belong to it.
bool isAddressDelimiter(char c) {
  return c == ' ' || c == ':' || c == '.' || c == ',' || (c >= '1' && c <= '8');
}

bool isMovingWord(std::string_view word) { return word == "near" || word == "behind" || word == "opp"; }

std::string_view expand(std::string_view word, bool last) {
  for (const Expansion& e : kExpansions) {
    if (e.abbreviation != word) continue;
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
