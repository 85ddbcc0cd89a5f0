// Consonant runs: a consonant followed by another consonant letter.
//
// The run is written into run_ (copied into the reading at its end): the digraphs and groups of romanised
// Marathi and Hindi, the conjuncts joined with a virama, the pairs written as separate consonants with their
// inherent vowel, and a simple final i, u or a. While a run is open, a first pair of variants starts from the
// reading followed by the run so far.
#include "engine.h"

namespace karvelo::translit {

namespace {

constexpr unsigned char kVirama = 0xE8;

bool in(unsigned char c, std::string_view set) {
  return c != 0 && set.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

int Engine::convertConsonantRun() {
  run_.clear();
  inRun_ = true;
  const std::size_t base = pos_;
  const std::size_t runPlace = out_;
  std::size_t i = 0;
  bool joinPending = false;
  int result = 0;

  auto R = [&](std::size_t k) { return at(base + k); };
  auto put = [&](unsigned char b) {
    if (b == 0) return;
    run_ += static_cast<char>(b);
    mirrorByte(b);
  };
  auto putQuiet = [&](unsigned char b) {
    if (b) run_ += static_cast<char>(b);
  };
  // Offers the word at run position k to the special spellings, the run so far counted as written. When a
  // matcher takes it, the run and the matcher's bytes stand and the word loop goes on after them.
  auto offer = [&](std::size_t k) {
    const std::size_t savedPos = pos_, savedOut = out_;
    out_ = runPlace;
    for (unsigned char b : run_) writeQuiet(b);
    pos_ = base + k;
    inRun_ = false;
    if (matchSpecial()) return true;
    pos_ = savedPos;
    out_ = savedOut;
    inRun_ = true;
    return false;
  };
  // A shr or sr group takes a following i or ee as its long i.
  auto takeLongI = [&] {
    if (R(i) == 'i') {
      put(0xDC);
      i += 1;
    } else if (R(i) == 'e' && R(i + 1) == 'e') {
      put(0xDC);
      i += 2;
    }
  };

  enum class Next { Continue, End, Return };

  // Run-ending vowel rules: a final i or u, "ia" at the end, and an a before a boundary or a final n or m.
  auto endingVowel = [&] {
    const unsigned char c = R(i), f1 = R(i + 1), f2 = R(i + 2);
    if (c == 'i' && f1 == 'a' && f2 == 0) {
      put(0xDC);
      put(0xCD);
      put(0xDA);
      i += 2;
      return;
    }
    if (isBoundary(f1)) {
      if (c == 'i') {
        put(0xDC);
        i += 1;
        return;
      }
      if (c == 'u') {
        put(0xDE);
        i += 1;
        return;
      }
    }
    if (c == 'a' && !isVowel(f1)) {
      if (isBoundary(f1)) {
        put(0xDA);
        put(f1);
        i += f1 ? 2 : 1;
      } else if (f1 == 'n' || f1 == 'm') {
        if (f2 == 0) {
          branchPoint('a');
          put(letterCode(f1));
          i += 2;
        } else if (isVowel(f2)) {
          i += 1;
        }
      }
    }
    // Any other vowel is left to the word loop.
  };

  // Consonant-vowel rules of the joining step; C has just been written at i and a vowel follows it.
  auto consonantVowel = [&]() -> Next {
    const unsigned char f1 = R(i + 1), f2 = R(i + 2), f3 = R(i + 3);
    if (f1 == 'i' && f2 == 'a' && f3 == 0) {
      put(0xDC);
      put(0xCD);
      put(0xDA);
      i += 3;
      return Next::End;
    }
    if (f2 == 0 || f2 == ' ' || f2 == '.') {
      if (f1 == 'i' || f1 == 'u') {
        put(f1 == 'i' ? 0xDC : 0xDE);
        i += 2;
        return Next::Continue;
      }
    }
    std::size_t k = i + 1;
    if (f1 == 'a' && !isVowel(f2) && f2 != 0) {
      if ((f2 == 'n' || f2 == 'm') && f3 == 0) {
        put(0xDA);
        put(letterCode(f2));
        k += 2;
      } else if ((f2 == 'n' || f2 == 'm') && (isConsonantLetter(f3) || isBoundary(f3))) {
        // the a and its nasal are left to the word loop
      } else {
        branchPoint('a');  // the reading keeps the inherent vowel
        k += 1;
      }
    }
    if (isBoundary(f2)) {
      for (const auto& [letter, sign] : {std::pair{'i', 0xDC}, std::pair{'u', 0xDE}, std::pair{'a', 0xDA}}) {
        if (R(k) == letter) {
          put(static_cast<unsigned char>(sign));
          ++k;
        }
      }
    }
    i = k;
    return Next::End;
  };

  // The joining step: C is written and joined to the next consonant with a virama, or takes its vowel.
  auto join = [&]() -> Next {
    const unsigned char c = R(i), f1 = R(i + 1);
    if (isBranchLetter(c) && c != 'l') {
      branchPoint(c);
      putQuiet(letterCode(c));
    } else {
      put(letterCode(c));
    }
    if (isVowel(f1)) {
      if (offer(i + 1)) return Next::Return;
      return consonantVowel();
    }
    if (f1 != 0) {
      if (offer(i + 1)) return Next::Return;
      put(kVirama);
    }
    i += 1;
    return Next::Continue;
  };

  // One row of the letter table for C. Continuing rows set the join-pending marker.
  auto row = [&]() -> Next {
    const unsigned char c = R(i), f1 = R(i + 1), f2 = R(i + 2), f3 = R(i + 3);
    auto joins = [&](std::string_view set) { return isVowel(f1) || in(f1, set); };
    // A digraph or group that continues the run: its bytes, then the next consonant joins it.
    auto cont = [&](std::string_view bytes, std::size_t taken) {
      for (unsigned char b : bytes) put(b);
      i += taken;
      joinPending = true;
      return Next::Continue;
    };
    auto end = [&](unsigned char b) {
      put(b);
      i += 1;
      return Next::End;
    };
    switch (c) {
      case 'b':
        if (f1 == 'h') return cont("\xCB", 2);
        if (joins("bdrjy")) return join();
        // b before another consonant keeps its inherent vowel: both letters are written in full.
        put(0xCA);
        if (f1 != 0 && f1 != 'x') return cont(std::string(1, static_cast<char>(letterCode(f1))), 2);
        return cont("", 1);
      case 'c':
        if (f1 == 'h' && f2 == 'h') return cont("\xB9", 3);
        if (f1 == 'h') return cont("\xB8", 2);
        if (isVowel(f1) || f1 == 0) return join();
        put(0xB3);
        put(kVirama);
        if (f1 != 'x') return cont(std::string(1, static_cast<char>(letterCode(f1))), 2);
        return cont("", 1);
      case 'd':
        if (f1 == 'h') {
          branchPoint(0xC5);
          putQuiet(0xC5);
          return cont("", 2);
        }
        if (f1 == 'n' && f2 == 'y') {
          for (unsigned char b : {0xBA, 0xE8, 0xBC, 0xDA}) put(b);
          i += 4;
          return Next::End;
        }
        if (joins("drvwy")) return join();
        branchPoint('d');
        putQuiet(0xC4);
        i += 1;
        return Next::End;
      case 'f':
        if (joins("f")) return join();
        return end(0xC9);
      case 'g':
        if (f1 == 'h') return cont("\xB6", 2);
        if (joins("nvwy")) return join();
        return end(0xB5);
      case 'h':
        if (joins("hry")) return join();
        return end(0xD8);
      case 'j':
        if (f1 == 'h') return cont("\xBB", 2);
        if (f1 == 'n' && f2 == 'y') {
          return cont("\xBA\xE8\xBC", 3);
        }
        if (joins("jvwy")) return join();
        return end(0xBA);
      case 'k':
        if (f1 == 'h') return cont("\xB4", 2);
        if (f1 == 's' && f2 == 'h') {
          return cont("\xB3\xE8\xD6", 3);
        }
        if (joins("krty")) return join();
        return end(0xB3);
      case 'l':
        if (hindi()) return end(0xD1);  // never a branch point, never joined
        if (joins("lhmpty")) return join();
        branchPoint('l');
        putQuiet(0xD1);
        i += 1;
        return Next::End;
      case 'm':
        if (f1 == 'r' && f2 == 'a' && f3 == 'v') return end(0xCC);
        if (f1 == 'r' && f2 == 'u') {
          put(0xCC);
          put(0xDF);
          i += 3;
          return Next::End;
        }
        if (joins("mrhy")) return join();
        return end(0xCC);
      case 'n':
        if (f1 == 'r' && f2 == 'a' && (f3 == 'v' || f3 == 'o')) return end(0xC6);
        if (f1 == 'r' && f2 == 'u') {
          put(0xC6);
          put(0xDF);
          i += 3;
          return Next::End;
        }
        if (joins("nmry")) return join();
        return end(0xC6);
      case 'p':
        if (f1 == 'h') return cont("\xC9", 2);
        if (joins("pnrty")) return join();
        return end(0xC8);
      case 'q':
        // q is written as k and ends the run, so the letter after it stays for the word loop.
        if (isVowel(f1)) return join();
        return end(0xB3);
      case 'r':
        // A vowel after r does not join; a consonant before h does ("rth", "rdh").
        if (!isVowel(f1) && (in(f1, "djvnmywtks") || (isConsonantLetter(f1) && f2 == 'h'))) return join();
        return end(0xCF);
      case 's':
        if (f1 == 'h' && f2 == 'r') {
          for (unsigned char b : {0xD5, 0xE8, 0xCF}) put(b);
          i += 3;
          takeLongI();
          return Next::End;
        }
        if (f1 == 'h') {
          branchPoint(0xD5);
          putQuiet(0xD5);
          return cont("", 2);
        }
        if (f1 == 'r') {
          for (unsigned char b : {0xD5, 0xE8, 0xCF}) put(b);
          i += 2;
          takeLongI();
          return Next::End;
        }
        if (joins("snmktvwy")) return join();
        return end(0xD7);
      case 't':
        if (f1 == 'h') {
          branchPoint(0xC3);
          putQuiet(0xC3);
          return cont("", 2);
        }
        if (joins("tmnprvwys")) return join();
        branchPoint('t');
        putQuiet(0xC2);
        i += 1;
        return Next::End;
      case 'v':
        if (joins("vhry")) return join();
        return end(0xD4);
      case 'w':
        if (joins("wry")) return join();
        return end(0xD4);
      case 'y':
        if (joins("y")) return join();
        return end(0xCD);
      case 'x':
        // The special spellings take every x before it can get here; spelt as they spell it.
        for (unsigned char b : {0xB3, 0xE8, 0xD6}) put(b);
        i += 1;
        return Next::End;
      default:  // z and the bytes 0x7F-0x8F
        if (isVowel(f1)) return join();
        return end(letterCode(c));
    }
  };

  for (;;) {
    const unsigned char c = R(i);
    if (c != 0 && isBoundary(c)) {
      put(c);
      i += 1;
      break;
    }
    if (isVowel(c)) {
      endingVowel();
      break;
    }
    if (c == 0) {
      result = 2;
      break;
    }
    if (joinPending) {
      if (offer(i)) return 1;
      put(kVirama);
      joinPending = false;
    }
    const Next next = row();
    if (next == Next::Return) return 1;
    if (next == Next::End) break;
  }

  out_ = runPlace;
  for (unsigned char b : run_) writeQuiet(b);
  pos_ = base + i;
  inRun_ = false;
  return result;
}

}  // namespace karvelo::translit
