// Consonant runs: a consonant followed by another consonant letter.
//
// The run is written into run_ (copied into the reading at its end): the digraphs and groups of romanised
// Marathi and Hindi, the conjuncts joined with a virama, the pairs written as separate consonants with their
// inherent vowel, and a simple final i, u or a. While a run is open, a first pair of variants starts from the
// reading followed by the run so far.
#include "engine.h"

#include <array>

namespace karvelo::translit {

namespace {

constexpr unsigned char kVirama = 0xE8;

// The joining sets of the letter table: the consonants after C that send it to the joining step (any vowel
// also does). c joins nothing but a vowel or the end of the word, and no vowel joins r (both in the rows);
// q, z and the bytes 0x7F-0x8F join a vowel only.
constexpr std::array<std::string_view, 26> kJoinsWith = {
    "",      "bdrjy", "",           "drvwy",    "",           // a-e
    "f",     "nvwy",  "hry",        "",         "jvwy",       // f-j
    "krty",  "lhmpty", "mrhy",      "nmry",     "",           // k-o
    "pnrty", "",      "djvnmywtks", "snmktvwy", "tmnprvwys",  // p-t
    "",      "vhry",  "wry",        "",         "y",  "",     // u-z
};

std::string_view joinsWith(unsigned char c) { return c >= 'a' && c <= 'z' ? kJoinsWith[c - 'a'] : ""; }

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
  auto putAll = [&](std::string_view bytes) {
    for (unsigned char b : bytes) put(b);
  };
  // Offers the word at run position k to the special spellings, the run so far counted as written. When a
  // matcher takes it, the run and the matcher's bytes stand and the word loop goes on after them.
  // The run only grows and nothing else writes behind runPlace while it is open, so the bytes copied by an
  // earlier offer are still in place and only the newer ones are copied (a long run stays linear).
  std::size_t copied = 0;
  auto offer = [&](std::size_t k) {
    const std::size_t savedPos = pos_, savedOut = out_;
    out_ = runPlace + copied;
    for (; copied < run_.size(); ++copied) writeQuiet(static_cast<unsigned char>(run_[copied]));
    pos_ = base + k;
    inRun_ = false;
    if (matchSpecial()) return true;
    pos_ = savedPos;
    out_ = savedOut;
    inRun_ = true;
    return false;
  };
  enum class Next { Continue, End, Return };

  // A shr or sr group (`taken` letters) ends the run; it takes a following i or ee as its long i.
  auto shrGroup = [&](std::size_t taken) {
    putAll("\xD5\xE8\xCF");
    i += taken;
    if (R(i) == 'i') {
      put(0xDC);
      i += 1;
    } else if (R(i) == 'e' && R(i + 1) == 'e') {
      put(0xDC);
      i += 2;
    }
    return Next::End;
  };

  // Run-ending vowel rules: a final i or u, "ia" at the end, and an a before a boundary or a final n or m.
  auto endingVowel = [&] {
    const unsigned char c = R(i), f1 = R(i + 1), f2 = R(i + 2);
    if (c == 'i' && f1 == 'a' && f2 == 0) {
      putAll("\xDC\xCD\xDA");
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
      putAll("\xDC\xCD\xDA");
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

  // One row of the letter table for C: its digraphs and groups first, then the joining step when the next
  // letter is in C's joining set, then what C writes otherwise. Continuing rows set the join-pending marker.
  auto row = [&]() -> Next {
    const unsigned char c = R(i), f1 = R(i + 1), f2 = R(i + 2), f3 = R(i + 3);
    // A digraph or group that continues the run: its bytes, then the next consonant joins it.
    auto cont = [&](std::string_view bytes, std::size_t taken) {
      putAll(bytes);
      i += taken;
      joinPending = true;
      return Next::Continue;
    };
    // A digraph whose consonant is a branch point of its own (dh, sh, th).
    auto branchCont = [&](unsigned char consonant) {
      branchPoint(consonant);
      putQuiet(consonant);
      return cont("", 2);
    };
    // A group that ends the run.
    auto ends = [&](std::string_view bytes, std::size_t taken) {
      putAll(bytes);
      i += taken;
      return Next::End;
    };
    auto end = [&](unsigned char b) {
      put(b);
      i += 1;
      return Next::End;
    };

    switch (c) {
      case 'b':
        if (f1 == 'h') return cont("\xCB", 2);
        break;
      case 'c':
        if (f1 == 'h' && f2 == 'h') return cont("\xB9", 3);
        if (f1 == 'h') return cont("\xB8", 2);
        if (f1 == 0) return join();
        break;
      case 'd':
        if (f1 == 'h') return branchCont(0xC5);
        if (f1 == 'n' && f2 == 'y') return ends("\xBA\xE8\xBC\xDA", 4);
        break;
      case 'g':
        if (f1 == 'h') return cont("\xB6", 2);
        break;
      case 'j':
        if (f1 == 'h') return cont("\xBB", 2);
        if (f1 == 'n' && f2 == 'y') return cont("\xBA\xE8\xBC", 3);
        break;
      case 'k':
        if (f1 == 'h') return cont("\xB4", 2);
        if (f1 == 's' && f2 == 'h') return cont("\xB3\xE8\xD6", 3);
        break;
      case 'l':
        if (hindi()) return end(0xD1);  // never a branch point, never joined
        break;
      case 'm':
        if (f1 == 'r' && f2 == 'a' && f3 == 'v') return end(0xCC);
        if (f1 == 'r' && f2 == 'u') return ends("\xCC\xDF", 3);
        break;
      case 'n':
        if (f1 == 'r' && f2 == 'a' && (f3 == 'v' || f3 == 'o')) return end(0xC6);
        if (f1 == 'r' && f2 == 'u') return ends("\xC6\xDF", 3);
        break;
      case 'p':
        if (f1 == 'h') return cont("\xC9", 2);
        break;
      case 'r':
        // A vowel after r does not join; a consonant before h does ("rth", "rdh").
        if (isVowel(f1)) return end(0xCF);
        if (isConsonantLetter(f1) && f2 == 'h') return join();
        break;
      case 's':
        if (f1 == 'h' && f2 == 'r') return shrGroup(3);
        if (f1 == 'h') return branchCont(0xD5);
        if (f1 == 'r') return shrGroup(2);
        break;
      case 't':
        if (f1 == 'h') return branchCont(0xC3);
        break;
      case 'x':
        // The special spellings take every x before it can get here; spelt as they spell it.
        return ends("\xB3\xE8\xD6", 1);
      default:
        break;
    }

    if (isVowel(f1) || inSet(f1, joinsWith(c))) return join();

    switch (c) {
      case 'b':
        // b before another consonant keeps its inherent vowel: both letters are written in full.
        put(0xCA);
        if (f1 != 0 && f1 != 'x') return cont(std::string(1, static_cast<char>(letterCode(f1))), 2);
        return cont("", 1);
      case 'c':
        put(0xB3);
        put(kVirama);
        if (f1 != 'x') return cont(std::string(1, static_cast<char>(letterCode(f1))), 2);
        return cont("", 1);
      case 'd': case 'l': case 't':  // dental or retroflex: a branch point on the letter itself
        branchPoint(c);
        putQuiet(letterCode(c));
        i += 1;
        return Next::End;
      default:
        // Every other letter ends the run with its own code. q is written as k and ends the run, so the letter
        // after it stays for the word loop.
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
