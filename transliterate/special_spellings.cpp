// Special spellings: fixed spellings and the four tables of name parts (start, plain, end and word parts),
// offered the word at a letter before the letter rules look at it. A match writes the part's ISCII text into
// the reading and takes its English letters.
#include "engine.h"

#include <algorithm>

namespace karvelo::translit {

namespace {

bool startsWith(std::string_view word, std::size_t pos, std::string_view text) {
  return pos <= word.size() && word.substr(pos, text.size()) == text;
}

}  // namespace

// The bytes of a matcher go to the reading and to the variants; a consonant that the consonant step has
// just written (and not yet given to the variants) goes to them first.
void Engine::writeSpecial(std::string_view bytes) {
  if (pending_) {
    mirrorByte(pending_);
    pending_ = 0;
  }
  for (unsigned char b : bytes) emit(b);
}

bool Engine::matchSpecial() {
  if (pos_ == 0 && matchNamePart(PartFamily::Start)) return true;
  if (matchNamePart(PartFamily::Plain)) return true;
  if (matchNamePart(PartFamily::End)) return true;
  return matchWordPart();
}

bool Engine::matchNamePart(PartFamily mode) {
  const std::string_view word = word_;
  const unsigned char s0 = at(pos_), s1 = at(pos_ + 1), s2 = at(pos_ + 2), s3 = at(pos_ + 3);

  // A one-letter word is its letter's English name.
  if (pos_ == 0 && (s1 == 0 || s1 == ' ' || s1 == '.')) {
    const std::string_view name = letterName(s0);
    if (!name.empty()) {
      writeSpecial(name);
      pos_ += 1;
      return true;
    }
  }
  // Consonant and "ru": the vocalic r sign (kru, nru, mru).
  if (!isVowel(s0) && letterCode(s0) != 0 && s1 == 'r' && s2 == 'u') {
    const char bytes[] = {static_cast<char>(letterCode(s0)), '\xDF'};
    writeSpecial({bytes, 2});
    pos_ += 3;
    return true;
  }
  if (pos_ == 0 && startsWith(word, 0, "jai") && s3 != 0 && s3 != ' ' && s3 != ',') {
    writeSpecial("\xBA\xCD");
    pos_ += 3;
    return true;
  }
  if (pos_ == 0 && startsWith(word, 0, "vad") && s3 != 'h') {
    writeSpecial("\xD4\xDA\xBF");
    pos_ += 3;
    return true;
  }
  if (startsWith(word, pos_, "shtr")) {
    // The letter after the r (its inherent a, as in "rashtra") goes with the group.
    writeSpecial("\xD6\xE8\xBD\xE8\xCF");
    pos_ = std::min(pos_ + 5, word.size());
    return true;
  }
  if (startsWith(word, pos_, "sht")) {
    writeSpecial("\xD6\xE8\xBD");
    pos_ += 3;
    return true;
  }
  if (startsWith(word, pos_, "rav") && !isVowel(s3)) {
    writeSpecial("\xCF\xDA\xD4");
    pos_ += 3;
    return true;
  }

  for (const NamePart& part : namePartsAt(mode, hindi(), s0)) {
    const std::string_view english = part.english();
    if (!startsWith(word, pos_, english)) continue;
    if (mode == PartFamily::End && !isBoundary(at(pos_ + english.size()))) continue;
    writeSpecial(part.iscii());
    // An x of a plain part that is not followed by a vowel is a half consonant.
    if (mode == PartFamily::Plain) {
      const std::size_t x = english.find('x');
      if (x != std::string_view::npos && !isVowel(at(pos_ + x + 1))) emit(0xE8);
    }
    pos_ += english.size();
    return true;
  }
  return false;
}

bool Engine::matchWordPart() {
  const std::string_view word = word_;
  if (pos_ == 0 && startsWith(word, 0, "dr") && isBoundary(at(2))) {
    writeSpecial("\xBF\xE7");
    pos_ += 2;
    return true;
  }
  if (pos_ == 0 && startsWith(word, 0, "at") && isBoundary(at(2))) {
    writeSpecial("\xAE\xE9\xBD");
    pos_ += 2;
    return true;
  }
  for (const NamePart& part : namePartsAt(PartFamily::Word, hindi(), at(pos_))) {
    if (!startsWith(word, pos_, part.english())) continue;
    writeSpecial(part.iscii());
    pos_ += part.english().size();
    return true;
  }
  return false;
}

}  // namespace karvelo::translit
