// Word engine: one lower-case English word to ISCII by the letter rules, with its alternative readings.
//
// The reading is built in work_ at the index out_. Wherever the romanisation is ambiguous (short or long vowel,
// dental or retroflex consonant, inherent or long a) a branch point doubles the word's variants into the two
// spellings; every other byte written to the reading is mirrored onto every variant.
#include "engine.h"

#include <array>

namespace karvelo::translit {

namespace {

constexpr std::array<unsigned char, 26> kLetterCode = {
    0xA4, 0xCA, 0xB3, 0xC4, 0xE1, 0xC9, 0xB5, 0xD8, 0xDB, 0xBA, 0xB3, 0xD1, 0xCC,  // a-m
    0xC6, 0xE5, 0xC8, 0xB3, 0xCF, 0xD7, 0xC2, 0xDD, 0xD4, 0xD4, 0x00, 0xCD, 0xBB,  // n-z (x has no code)
};

// The ISCII spelling of each letter's English name (for words without vowels and one-letter words).
constexpr std::array<std::string_view, 26> kLetterName = {
    "\xAC", "\xCA\xDC", "\xD7\xDC", "\xBF\xDC", "\xA6", "\xAC\xC9", "\xBA\xDC", "\xAC\xB8", "\xA5\xCD",
    "\xBA\xE1", "\xB3\xE1", "\xAC\xD1", "\xAC\xCC", "\xAC\xC6", "\xB0", "\xC8\xDC", "\xB3\xE8\xCD\xDE",
    "\xA5\xCF", "\xAC\xD7", "\xBD\xDC", "\xCD\xDE", "\xD4\xE8\xD8\xDC", "\xBF\xCA\xE8\xD1\xDE",
    "\xAC\xB3\xE8\xD7", "\xD4\xDA\xCD", "\xBB\xE1\xBF",
};

unsigned char independentVowel(unsigned char code) {
  switch (code) {
    case 0xA4: return 0xA4;
    case 0xA5: case 0xDA: return 0xA5;
    case 0xA6: case 0xDB: return 0xA6;
    case 0xA8: case 0xDD: return 0xA8;
    case 0xAC: case 0xE1: return 0xAC;
    case 0xB0: case 0xE5: return 0xB0;
    case 0xB1: case 0xE6: return 0xB1;
    case 0xE2: return 0xAD;
    default: return 0;
  }
}

unsigned char longInitialVowel(unsigned char letter) {
  switch (letter) {
    case 'a': return 0xA5;
    case 'e': case 'i': return 0xA7;
    default: return 0xA9;  // o, u
  }
}

unsigned char longVowelSign(unsigned char letter) {
  switch (letter) {
    case 'a': return 0xDA;
    case 'e': case 'i': return 0xDC;
    default: return 0xDE;  // o, u
  }
}

// The two spellings of a branch key: option 1 goes to the existing variants, option 2 to their copies.
struct BranchOptions {
  unsigned char first;
  unsigned char second;
};

BranchOptions variantBytes(unsigned char key) {
  switch (key) {
    case 'I': return {0xDB, 0xDC};
    case 'U': return {0xA8, 0xA9};
    case 'a': case 0xA4: return {0x00, 0xDA};
    case 'd': return {0xBF, 0xC4};
    case 'i': return {0xA6, 0xA7};
    case 'l': return {0xD1, 0xD2};
    case 'n': return {0xC6, 0xC1};
    case 't': case 0xBD: case 0xC2: return {0xBD, 0xC2};
    case 'u': return {0xDD, 0xDE};
    case 0xBE: case 0xC3: return {0xBE, 0xC3};
    case 0xC0: case 0xC5: return {0xC0, 0xC5};
    case 0xD5: case 0xD6: return {0xD5, 0xD6};
    default: return {0x00, 0x00};
  }
}

}  // namespace

unsigned char letterCode(unsigned char c) {
  const unsigned char lower = (c >= 'A' && c <= 'Z') ? c | 0x20 : c;
  return (lower >= 'a' && lower <= 'z') ? kLetterCode[lower - 'a'] : c;
}

std::string_view letterName(unsigned char c) {
  const unsigned char lower = (c >= 'A' && c <= 'Z') ? c | 0x20 : c;
  return (lower >= 'a' && lower <= 'z') ? kLetterName[lower - 'a'] : std::string_view{};
}

void toLowerAscii(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c | 0x20);
}

void toLowerAscii(unsigned char* text) {
  for (; text && *text; ++text)
    if (*text >= 'A' && *text <= 'Z') *text |= 0x20;
}

bool Engine::isBranchLetter(unsigned char c) const {
  switch (c) {
    case 'a': case 'd': case 't': return true;
    case 'l': case 'n': return !hindi();
    default: return false;
  }
}

// A word is spelt letter by letter when it has no vowel. A digit or other boundary byte keeps it from being
// spelt, and so does an x: the x has no letter code of its own and the special spellings always take it.
bool Engine::hasNoVowel() const {
  for (unsigned char c : word_)
    if (isVowel(c) || isBoundary(c) || letterCode(c) == 0) return false;
  return true;
}

std::string Engine::readingSoFar() const {
  std::string reading = work_.substr(0, out_);
  if (inRun_) reading += run_;
  return reading;
}

void Engine::writeQuiet(unsigned char b) {
  if (out_ >= work_.size()) work_.resize(out_ + 1);
  work_[out_++] = static_cast<char>(b);
}

void Engine::emit(unsigned char b) {
  writeQuiet(b);
  mirrorByte(b);
}

void Engine::mirrorByte(unsigned char b) {
  if (!variantsOn || b == 0) return;
  for (std::string& variant : wordVariants) variant += static_cast<char>(b);
}

void Engine::branchPoint(unsigned char key, int weight) {
  branchCount += weight;
  branchVariants(key);
}

void Engine::branchVariants(unsigned char key) {
  if (!variantsOn || branchCount >= 8) return;
  const BranchOptions options = variantBytes(key);
  auto give = [](std::string& text, unsigned char b) {
    if (b) text += static_cast<char>(b);
  };
  if (wordVariants.empty()) {
    std::string first = readingSoFar();
    std::string second = first;
    give(first, options.first);
    give(second, options.second);
    wordVariants = {std::move(first), std::move(second)};
    return;
  }
  const std::size_t existing = wordVariants.size();
  wordVariants.reserve(existing * 2);
  for (std::size_t k = 0; k < existing; ++k) {
    std::string copy = wordVariants[k];
    give(wordVariants[k], options.first);
    give(copy, options.second);
    wordVariants.push_back(std::move(copy));
  }
}

// The branch at a word-initial a: the variants start as the reading so far and the long vowel alone.
void Engine::startVowelPair(unsigned char b) {
  if (!variantsOn || !wordVariants.empty()) return;
  wordVariants = {work_.substr(0, out_), std::string(1, static_cast<char>(b))};
}

std::string Engine::transliterateWord(std::string_view word, std::int32_t interactive) {
  pending_ = 0;
  word_.assign(word);
  toLowerAscii(word_);
  variantsOn = interactive != 0;
  wordVariants.clear();
  work_.clear();
  run_.clear();
  inRun_ = false;
  pos_ = out_ = 0;

  if (hasNoVowel()) {
    for (unsigned char c : word_) {
      const std::string_view name = letterName(c);
      if (name.empty()) {
        emit(c);  // a byte 0x7F-0x8F has no English name: it stands for itself
        continue;
      }
      for (unsigned char b : name) emit(b);
    }
  } else {
    wordLoop();
  }
  std::string reading = work_.substr(0, out_);
  if (const auto zero = reading.find('\0'); zero != std::string::npos) reading.resize(zero);
  return reading;
}

void Engine::wordLoop() {
  while (pos_ < word_.size()) {
    const unsigned char c = at(pos_);
    if (isBoundary(c)) {
      emit(c);
      ++pos_;
    } else if (isVowel(c)) {
      if (!matchSpecial()) vowelStep();
    } else if (!matchSpecial()) {
      if (consonantStep()) return;
    }
  }
}

Engine::VowelMatch Engine::matchVowel(std::size_t p) const {
  const unsigned char s0 = at(p), s1 = at(p + 1), s2 = at(p + 2), s3 = at(p + 3);

  // Nasal groups: a doubled vowel or a vowel before n or m that is followed by a consonant.
  if (s1 == s0 && (s2 == 'n' || s2 == 'm') && s3 != 0 && !isVowel(s3) && !inSet(s3, "yrlvsh")) return {0xA2, 3};
  if (s1 == 'n' && !(inSet(s2, "nmpbyrlv") || isBoundary(s2) || isVowel(s2))) return {0xA2, 2};
  if (s1 == 'm' && !(inSet(s2, "mnyklgcjhrstvwd") || isBoundary(s2) || isVowel(s2))) return {0xA2, 2};

  switch (s0) {
    case 'a':
      if (!isVowel(s1)) return {0xA4, 1};
      if (s1 == 'a') return {0xDA, 2};
      if (s1 == 'i') return {0xE2, 2};
      if (s1 == 'o') return {0xD4, 2};
      if (s1 == 'u') return {0xE6, 2};
      return {0xA4, 1};
    case 'e':
      if (!isVowel(s1)) return {0xE1, 1};
      if (s1 == 'e' || s1 == 'a') return {0xDC, 2};
      return {0xE1, 1};
    case 'i':
      if (!isVowel(s1)) return {0xDB, 1};
      if (s1 == 'i') return {0xDC, 2};
      return {0xDB, 1};
    case 'o':
      if (s1 == 'w') return {0xE6, 2};
      if (!isVowel(s1)) return {0xE5, 1};
      if (s1 == 'o') return {0xDE, 2};
      if (s1 == 'u') return {0xE6, 2};
      return {0xE5, 1};
    default:  // u
      if (s1 == 'u') return {0xDD, 2};
      return {0xDD, 1};
  }
}

// An au group inside a word: the reading keeps its sign, the variants spell it as a or long a and then uu.
void Engine::auVowel(unsigned char v) {
  branchPoint('a', 2);
  writeQuiet(v);
  mirrorByte(0xA9);
}

// The rows that the final tables after a run and after a single consonant share.
void Engine::finalVowelSign(unsigned char v) {
  switch (v) {
    case 0xDB: emit(0xDC); break;
    case 0xD4: emit(0xDA); emit(0xD4); break;
    case 0xE6: case 0xB1: auVowel(v); break;
    default: emit(v); break;
  }
}

// The rows that the medial tables after a run and after a single consonant share; `after` is the index of the
// letter after the vowel group. Returns the letters taken beyond the group (the i that an o-sign takes).
std::size_t Engine::medialVowelSign(unsigned char v, std::size_t after) {
  switch (v) {
    case 0xD4: emit(0xDA); emit(0xD4); break;
    case 0xDB: case 0xDC:
      branchPoint('I');
      writeQuiet(v);
      break;
    case 0xDD: case 0xDE:
      branchPoint('u');
      writeQuiet(v);
      break;
    case 0xE2: case 0xAD:
      branchPoint('a');
      writeQuiet(v);
      mirrorByte(0xA7);
      break;
    case 0xE5: case 0xB0:
      emit(v);
      if (at(after) == 'i') {
        emit(0xA7);
        return 1;
      }
      break;
    case 0xE6: case 0xB1: auVowel(v); break;
    default: emit(v); break;
  }
  return 0;
}

// A vowel group met by the word loop: at the start of a word, or after a consonant run or another vowel.
void Engine::vowelStep() {
  auto [v, n] = matchVowel(pos_);
  const unsigned char s0 = at(pos_), s1 = at(pos_ + 1);
  const bool initial = pos_ == 0 || isBoundary(at(pos_ - 1));

  if (initial) {
    switch (v) {
      case 0xA2:
        emit(s1 == s0 ? longInitialVowel(s0) : independentVowel(letterCode(s0)));
        emit(0xA2);
        break;
      case 0xA4:
        emit(0xA4);
        ++branchCount;
        startVowelPair(0xA5);
        break;
      case 0xDC: emit(0xA7); break;
      case 0xDE: emit(0xA8); break;
      case 0xD4:  // "ao" opening a word: long a and v, as the same letters are spelt inside a word
        emit(0xA5);
        emit(0xD4);
        break;
      default: emit(independentVowel(v)); break;
    }
  } else if (isBoundary(at(pos_ + n))) {  // the vowel ends its part
    switch (v) {
      case 0xA4: {
        const unsigned char before1 = at(pos_ - 1), before2 = pos_ >= 2 ? at(pos_ - 2) : 0;
        if (!isVowel(before1) && !isVowel(before2) && before2 != 'n')
          branchPoint('a');
        else
          emit(0xDA);
        break;
      }
      case 0xE2: case 0xAD:
        branchPoint('a');
        emit(0xA7);
        break;
      default: finalVowelSign(v); break;
    }
  } else {
    switch (v) {
      case 0xA2:
        if (s1 == s0)
          emit(longVowelSign(s0));
        else if (s0 == 'a')
          branchPoint('a');
        else
          emit(letterCode(s0));
        emit(0xA2);
        break;
      case 0xA4: branchPoint('a'); break;
      default: n += medialVowelSign(v, pos_ + n); break;
    }
  }
  pos_ += n;
}

// A consonant letter that no special spelling takes. Returns true when the word is done.
bool Engine::consonantStep() {
  const unsigned char cn = at(pos_), s1 = at(pos_ + 1), s2 = at(pos_ + 2), s3 = at(pos_ + 3);
  const unsigned char code = letterCode(cn);
  const bool branchLetter = isBranchLetter(cn);

  // The first letter of a word: its two spellings go to the variants at once (l and n wait for later).
  bool branchedAtStart = false;
  if (pos_ == 0 && branchLetter && isVowel(s1)) {
    branchedAtStart = true;
    if (cn != 'l' && cn != 'n') branchPoint(cn);
  }

  if (s1 == 0) {  // the word's last letter
    if (branchLetter) {
      branchPoint(cn);
      writeQuiet(code);
    } else {
      emit(code);
    }
    return true;
  }

  if (!isVowel(s1)) return convertConsonantRun() == 2;

  auto writeConsonant = [&] {
    if (branchedAtStart)
      writeQuiet(code);
    else
      emit(code);
  };

  if (s1 == 'i' && s2 == 'a' && s3 == 0) {
    writeConsonant();
    emit(0xDC);
    emit(0xCD);
    emit(0xDA);
    pos_ += 3;
    return false;
  }

  // Consonant and vowel: the special spellings may take the vowel with the consonant already written.
  const std::size_t savedPos = pos_, savedOut = out_;
  writeQuiet(code);
  pending_ = branchedAtStart ? 0 : code;
  ++pos_;
  if (matchSpecial()) {
    pending_ = 0;
    return false;
  }
  pending_ = 0;
  pos_ = savedPos;
  out_ = savedOut;

  auto [v, n] = matchVowel(pos_ + 1);
  if (branchLetter && !branchedAtStart) {
    branchPoint(cn);  // the variants copy the reading without cn
    writeQuiet(code);
  } else {
    writeConsonant();
  }

  if (isBoundary(at(pos_ + 1 + n))) {
    switch (v) {
      case 0xA4: emit(0xDA); break;
      case 0xE2: emit(0xDA); emit(0xA7); break;
      default: finalVowelSign(v); break;
    }
  } else {
    switch (v) {
      case 0xA2:  // only a doubled a takes its long sign here; a doubled e, i, o or u is written as one letter
        if (s1 == 'a' && s2 == 'a')
          emit(0xDA);
        else if (s1 == 'a')
          branchPoint('a');
        else
          emit(letterCode(s1));
        emit(0xA2);
        break;
      case 0xA4: {
        branchPoint(0xA4);
        // An a followed by m, t or b and then "ai" is long in the reading (the variants keep it short).
        const unsigned char next = at(pos_ + 2);
        if ((next == 'm' || next == 't' || next == 'b') && at(pos_ + 3) == 'a' && at(pos_ + 4) == 'i')
          writeQuiet(0xDA);
        break;
      }
      default: n += medialVowelSign(v, pos_ + 1 + n); break;
    }
  }
  pos_ += n + 1;
  return false;
}

}  // namespace karvelo::translit
