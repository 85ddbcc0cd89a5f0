// The byte-level converters between ISCII and its variants (ISCII-83, SD-ISCII, PC-ISCII, 7-bit ISCII) and the
// two insertion routines that put a reph or a rakar into logical order.
//
// ISCII bytes named here: 162 anusvara, 207 RA, 219 vowel sign I, 232 halant, 233 nukta.

#include "iscii.h"

#include <array>

#include "conversion_failure.h"
#include "iscii_files.h"

namespace glyphrecoder {
namespace {

constexpr unsigned char kAnusvara = 162;
constexpr unsigned char kRa = 207;
constexpr unsigned char kVowelSignI = 219;
constexpr unsigned char kHalant = 232;
constexpr unsigned char kNukta = 233;

unsigned char at(std::string_view s, std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0; }

void put(std::string& out, unsigned char b) { out += static_cast<char>(b); }

bool inRange(unsigned b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; }

// The full-character set of InsertReph and InsertRakar; both set files report with the same text.
iscii::TableSet ReadFullCharSet(std::string_view setFile, const DataFolder& folder) {
  const auto file = folder.ReadText(setFile);
  if (!file) FailOnConsole("", "Error reading fullchar.prv");
  return iscii::TableSet(*file, 256);
}

}  // namespace

int InsertReph(std::string& text, std::string_view setFile, const DataFolder& folder) {
  const iscii::TableSet fullSet = ReadFullCharSet(setFile, folder);
  // From the last byte down to the second: the first byte is never examined.
  for (std::size_t p = text.size(); p-- > 1;) {
    if (!fullSet.contains(static_cast<unsigned char>(text[p]))) continue;
    std::size_t at = p;
    // A halant before the character means a cluster: the reph goes before the character ahead of the halant.
    // A halant that is the first byte leaves nothing ahead of it, so the reph goes to the start.
    if (static_cast<unsigned char>(text[p - 1]) == kHalant) at = p >= 2 ? p - 2 : 0;
    text.insert(at, "\xCF\xE8");
    return 1;
  }
  return 0;
}

int InsertRakar(std::string& text, const DataFolder& folder) {
  const iscii::TableSet fullSet = ReadFullCharSet("fullchar83.prv", folder);
  for (std::size_t p = text.size(); p-- > 0;) {
    if (!fullSet.contains(static_cast<unsigned char>(text[p]))) continue;
    text.insert(p + 1, "\xE8\xCF");
    return 1;
  }
  return 0;
}

int Iscii83ToIscii(std::string_view input, std::string& output, const DataFolder& folder) {
  const auto file = folder.ReadText("iscii83.prv");
  if (!file) FailOnConsole("", "Error reading iscii83.prv");
  // Line k (from 1) is the ISCII spelling of ISCII-83 byte 157 + k.
  const auto rows = iscii::LineRows(*file, 98);
  std::string work;
  for (unsigned char b : input) {
    if (b == 2 || b == 5 || b == 141 || b == 143) continue;
    if (b < 158) {
      put(work, b);
    } else if (b == 245) {  // reph marker, typed after its cluster
      InsertReph(work, "fullchar83.prv", folder);
    } else if (b == 241) {  // rakar marker
      InsertRakar(work, folder);
    } else if (b == 233) {
      put(work, 227);
    } else {
      work += rows[b - 158];
    }
  }
  output = work;
  return static_cast<int>(output.size());
}

int SdIsciiToIscii(std::string_view input, std::string& output, const DataFolder& folder) {
  const auto file = folder.ReadText("Sdiscii.prv");
  if (!file) FailOnConsole("", "Error reading sdiscii.prv");
  const auto rows = iscii::LineRows(*file, 256);

  // How a consonant cluster ends: a full form closes it, a half form takes a halant unless the AA stroke 204
  // follows and makes it full.
  static constexpr auto kFullForm = [] {
    std::array<bool, 256> s{};
    auto range = [&](int lo, int hi) {
      for (int b = lo; b <= hi; ++b) s[b] = true;
    };
    range(33, 68), range(70, 74), range(80, 80), range(82, 89), range(92, 95), range(104, 114);
    range(120, 120), range(122, 139), range(145, 147), range(149, 149), range(154, 154), range(156, 158);
    range(161, 162), range(164, 164), range(166, 166), range(170, 170), range(174, 177), range(183, 192);
    range(234, 239);
    return s;
  }();
  static constexpr auto kHalfForm = [] {
    std::array<bool, 256> s{};
    auto range = [&](int lo, int hi) {
      for (int b = lo; b <= hi; ++b) s[b] = true;
    };
    range(75, 79), range(81, 81), range(90, 91), range(96, 103), range(115, 119), range(121, 121);
    range(140, 144), range(150, 153), range(159, 159), range(165, 165), range(167, 169), range(171, 173);
    range(178, 181);
    return s;
  }();
  auto isSign = [](unsigned b) { return inRange(b, 234, 239); };

  std::string work;
  unsigned char pending = 0;  // a pre-base vowel sign I (205-212) waiting for the end of its cluster
  auto reph = [&] { InsertReph(work, "fullchrs.prv", folder); };

  for (std::size_t i = 0; i < input.size(); ++i) {
    const unsigned char b = at(input, i);
    const unsigned char n = at(input, i + 1);
    bool full = false;

    // 1. The AA stroke with the E or AI stroke: the O and AU signs, some with anusvara and reph.
    if (b == 204 && inRange(n, 226, 233)) {
      struct OSign {
        unsigned char sign;
        bool anusvara;
        bool reph;
      };
      static constexpr OSign kO[] = {{229, false, false}, {229, true, false}, {229, false, true}, {229, true, true},
                                     {230, false, false}, {230, true, false}, {230, false, true}, {230, true, true}};
      const OSign& o = kO[n - 226];
      put(work, o.sign);
      if (o.anusvara) put(work, kAnusvara);
      if (o.reph) reph();
      ++i;
      continue;
    }
    // 2. The pre-base vowel sign I waits for its cluster; those with a reph put RA halant down at once.
    if (inRange(b, 205, 212)) {
      pending = b;
      if (b == 207 || b == 208 || b == 211 || b == 212) work += "\xCF\xE8";
      continue;
    }
    // 3. "<" with the reph hook is the vowel II.
    if (b == 60 && n == 202) {
      put(work, 167);
      ++i;
      continue;
    }
    // 4.-7. Reph glyphs, alone or with a vowel sign, with or without anusvara.
    if (b == 202 || b == 203) {
      reph();
      if (b == 203) put(work, kAnusvara);
      continue;
    }
    if (b == 215 || b == 216 || b == 228 || b == 229 || b == 232 || b == 233) {
      reph();
      put(work, b <= 216 ? 220 : b <= 229 ? 225 : 226);
      if (b == 216 || b == 229 || b == 233) put(work, kAnusvara);
      continue;
    }
    // 8. "+" is the vowel A: with the AA stroke it is AA, with the AI stroke AI.
    if (b == 43 && n == 204) {
      put(work, 165);
      ++i;
      continue;
    }
    if (b == 43 && n == 226) {
      put(work, 173);
      ++i;
      continue;
    }
    // 9. Everything else by the table.
    work += rows[b];
    if (kFullForm[b]) full = !isSign(n);
    if (kHalfForm[b]) {
      if (n == 204) {
        ++i;
        full = !isSign(at(input, i + 1));
      } else {
        put(work, kHalant);
      }
    }
    if (inRange(pending, 205, 212) && full) {
      put(work, kVowelSignI);
      if (pending == 206 || pending == 208 || pending == 210 || pending == 212) put(work, kAnusvara);
      pending = 0;
    }
  }
  output = work;
  return static_cast<int>(output.size());
}

int IsciiToPcIscii(std::string_view input, std::string& output) {
  output.clear();
  output.reserve(input.size());
  for (unsigned char b : input) {
    unsigned char c = b;
    if (inRange(b, 161, 208)) c = b - 33;
    else if (inRange(b, 209, 223)) c = b + 16;
    else if (inRange(b, 224, 234)) c = b + 17;
    else if (b == 239) c = 224;
    else if (inRange(b, 241, 250)) c = b - 193;  // ISCII digits become the ASCII digits
    put(output, c);
  }
  return static_cast<int>(output.size());
}

int PcIsciiToIscii(std::string_view input, std::string& output) {
  output.clear();
  output.reserve(input.size());
  for (unsigned char b : input) {
    unsigned char c = b;
    if (inRange(b, 128, 175)) c = b + 33;
    else if (b == 224) c = 239;
    else if (inRange(b, 225, 239)) c = b - 16;
    else if (inRange(b, 241, 251)) c = b - 17;
    put(output, c);
  }
  return static_cast<int>(output.size());
}

int IsciiToIscii7(std::string_view input, std::string& output, const DataFolder& folder) {
  const auto file = folder.ReadText("iscii2iscii7.prv");
  if (!file) Fail("Error@iscii7Toiscii", "Iscii2Iscii7.prv file not found");
  // Row r is the 7-bit spelling of ISCII byte 161 + r.
  const auto rows = iscii::LineRows(*file, 255);
  std::string work;
  unsigned char previous = 0;
  for (std::size_t i = 0; i < input.size(); ++i) {
    unsigned char b = at(input, i);
    // ISCII digits are written as the ASCII digits, which 7-bit ISCII copies as they stand; a digit therefore
    // ends a run of letters like any other byte below 161.
    if (inRange(b, 241, 250)) b = static_cast<unsigned char>('0' + (b - 241));
    if (b >= 1 && b <= 160) {
      put(work, b);
    } else if (b >= 161) {
      if (i == 0 || previous < 161) put(work, 'x');  // every run of ISCII letters opens with "x"
      work += rows[b - 161];
    }
    previous = b;
  }
  output = work;
  return static_cast<int>(output.size());
}

int Iscii7ToIscii(std::string_view input, std::string& output, const DataFolder& folder) {
  const auto file = folder.ReadText("iscii7.prv");
  if (!file) Fail("Error@iscii7Toiscii", "iscii7.prv file not found");
  // T[k] is the ISCII byte of 7-bit code 65 + k; entries that the file does not reach are 0 (write nothing).
  std::array<unsigned char, 255> table{};
  const std::string_view entries = std::string_view(*file).substr(0, table.size());
  for (std::size_t k = 0; k < entries.size(); ++k) table[k] = static_cast<unsigned char>(entries[k]);
  auto letter = [&](unsigned char b) { return table[b - 65]; };  // only called with b >= 65

  output.clear();
  bool inRun = false;  // the "x" mode: letters stand for ISCII bytes
  const std::size_t n = input.size();
  std::size_t i = 0;
  while (i < n) {
    unsigned char b = at(input, i);
    unsigned char next = at(input, i + 1);
    if (b >= 1 && b <= 64) {
      put(output, b);
      if (b == 32) inRun = false;
      ++i;
      continue;
    }
    if (inRange(b, 128, 175)) {
      put(output, b + 33);
      ++i;
      continue;
    }
    if (inRange(b, 225, 239)) {
      put(output, b - 16);
      ++i;
      continue;
    }
    if (inRange(b, 241, 251)) {
      put(output, b - 17);
      ++i;
      continue;
    }
    if (b == 'x') {
      const bool opens = i == 0 || at(input, i - 1) <= 64;
      // An "x" that opens a run needs a letter behind it; one followed by the end of the text or by a byte below
      // 65 opens nothing and stays in the text as the English letter it is.
      if (!opens || next < 65) {
        inRun = false;
        put(output, b);
        ++i;
        continue;
      }
      inRun = true;
      ++i;
      b = next;
      next = at(input, i + 1);
    } else if (!inRun) {
      put(output, b);
      ++i;
      continue;
    }

    // A letter of a run.
    if (b < 65) {  // a NUL inside the text: no letter
      put(output, b);
      ++i;
      continue;
    }
    if (next == 'x') {
      switch (b) {
        case 'B': put(output, 163); break;
        case 'D': case 'E': case 'F': case 'J': case 'N': case 'O': case 'l': case 'm': case 'p': case 'y':
          if (letter(b) != 0) put(output, letter(b));
          put(output, kNukta);
          break;
        case 'G': put(output, 183); break;
        case 'K': put(output, 188); break;
        case 'U': put(output, 199); break;
        case 'a': put(output, 206); break;
        case 'j': put(output, 217); break;
        case 's': put(output, 227); break;
        case 'v': put(output, 231); break;
        default:
          // No pair: the letter writes nothing, and the "x" behind it ends the run in its own step.
          ++i;
          continue;
      }
      i += 2;
      continue;
    }
    if (b == 'C') {  // the independent vowels: "C" and the letter of the vowel sign
      const bool furtherX = at(input, i + 2) == 'x';
      unsigned char vowel = 0;
      unsigned char withX = 0;  // what a further "x" makes of it (0: the x is not part of the vowel)
      bool skipX = false;
      switch (next) {
        case 'k': vowel = 165; break;
        case 'l': vowel = 166; skipX = true; break;
        case 'm': vowel = 167; skipX = true; break;
        case 'n': vowel = 168; break;
        case 'o': vowel = 169; break;
        case 'p': vowel = 170; withX = 170; break;
        case 'q': vowel = 171; break;
        case 'r': vowel = 172; break;
        case 's': vowel = 173; withX = 174; break;
        case 't': vowel = 175; break;
        case 'u': vowel = 176; break;
        case 'v': vowel = 177; withX = 178; break;
        default: break;
      }
      if (vowel == 0) {
        put(output, 164);
        ++i;
        continue;
      }
      if (furtherX && withX != 0) {
        put(output, withX);
        if (next == 'p') put(output, kNukta);
        i += 3;
      } else if (furtherX && skipX) {
        put(output, vowel);
        i += 3;
      } else {
        put(output, vowel);
        i += 2;
      }
      continue;
    }
    if (letter(b) != 0) put(output, letter(b));
    ++i;
  }
  return static_cast<int>(output.size());
}

}  // namespace glyphrecoder
