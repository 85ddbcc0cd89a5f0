// 7-bit ISCII to ISCII and back. In 7-bit ISCII a run of Devanagari opens with "x" and spells each ISCII byte
// with 7-bit letters ("iscii7.prv": letter -> ISCII byte; "iscii2iscii7.prv": ISCII byte -> spelling); a letter
// followed by "x" and "C" followed by a vowel sign's letter spell the bytes the single letters do not reach.

#include "iscii.h"

#include <array>

#include "conversion_failure.h"
#include "iscii_files.h"

namespace glyphrecoder {

using namespace iscii;

int IsciiToIscii7(std::string_view input, std::string& output, const DataFolder& folder) {
  const TableFilePtr file = folder.Read("iscii2iscii7.prv");
  if (!file) Fail("Error@iscii7Toiscii", "Iscii2Iscii7.prv file not found");
  if (auto damage = folder.Damage(*file)) Fail("Error@iscii7Toiscii", *damage);
  // Row r is the 7-bit spelling of ISCII byte 161 + r.
  const auto& rows = file->Parsed(iscii::kLineRows<255>);
  std::string work;
  unsigned char previous = 0;
  for (std::size_t i = 0; i < input.size(); ++i) {
    unsigned char b = At(input, i);
    // ISCII digits are written as the ASCII digits, which 7-bit ISCII copies as they stand; a digit therefore
    // ends a run of letters like any other byte below 161.
    if (InRange(b, 241, 250)) b = static_cast<unsigned char>('0' + (b - 241));
    if (b >= 1 && b <= 160) {
      Put(work, b);
    } else if (b >= 161) {
      if (i == 0 || previous < 161) Put(work, 'x');  // every run of ISCII letters opens with "x"
      work += rows[b - 161];
    }
    previous = b;
  }
  output = work;
  return static_cast<int>(output.size());
}

int Iscii7ToIscii(std::string_view input, std::string& output, const DataFolder& folder) {
  const TableFilePtr file = folder.Read("iscii7.prv");
  if (!file) Fail("Error@iscii7Toiscii", "iscii7.prv file not found");
  if (auto damage = folder.Damage(*file)) Fail("Error@iscii7Toiscii", *damage);
  // T[k] is the ISCII byte of 7-bit code 65 + k; entries that the file does not reach are 0 (write nothing).
  std::array<unsigned char, 255> table{};
  const std::string_view entries = std::string_view(file->text()).substr(0, table.size());
  for (std::size_t k = 0; k < entries.size(); ++k) table[k] = static_cast<unsigned char>(entries[k]);
  auto letter = [&](unsigned char b) { return table[b - 65]; };  // only called with b >= 65

  output.clear();
  bool inRun = false;  // the "x" mode: letters stand for ISCII bytes
  const std::size_t n = input.size();
  std::size_t i = 0;
  while (i < n) {
    unsigned char b = At(input, i);
    unsigned char next = At(input, i + 1);
    if (b >= 1 && b <= 64) {
      Put(output, b);
      if (b == 32) inRun = false;
      ++i;
      continue;
    }
    if (InRange(b, 128, 175)) {
      Put(output, b + 33);
      ++i;
      continue;
    }
    if (InRange(b, 225, 239)) {
      Put(output, b - 16);
      ++i;
      continue;
    }
    if (InRange(b, 241, 251)) {
      Put(output, b - 17);
      ++i;
      continue;
    }
    if (b == 'x') {
      const bool opens = i == 0 || At(input, i - 1) <= 64;
      // An "x" that opens a run needs a letter behind it; one followed by the end of the text or by a byte below
      // 65 opens nothing and stays in the text as the English letter it is.
      if (!opens || next < 65) {
        inRun = false;
        Put(output, b);
        ++i;
        continue;
      }
      inRun = true;
      ++i;
      b = next;
      next = At(input, i + 1);
    } else if (!inRun) {
      Put(output, b);
      ++i;
      continue;
    }

    // A letter of a run.
    if (b < 65) {  // a NUL inside the text: no letter
      Put(output, b);
      ++i;
      continue;
    }
    if (next == 'x') {
      switch (b) {
        case 'B': Put(output, 163); break;
        case 'D': case 'E': case 'F': case 'J': case 'N': case 'O': case 'l': case 'm': case 'p': case 'y':
          if (letter(b) != 0) Put(output, letter(b));
          Put(output, kNukta);
          break;
        case 'G': Put(output, 183); break;
        case 'K': Put(output, 188); break;
        case 'U': Put(output, 199); break;
        case 'a': Put(output, 206); break;
        case 'j': Put(output, 217); break;
        case 's': Put(output, 227); break;
        case 'v': Put(output, 231); break;
        default:
          // No pair: the letter writes nothing, and the "x" behind it ends the run in its own step.
          ++i;
          continue;
      }
      i += 2;
      continue;
    }
    if (b == 'C') {  // the independent vowels: "C" and the letter of the vowel sign
      const bool furtherX = At(input, i + 2) == 'x';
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
        Put(output, 164);
        ++i;
        continue;
      }
      if (furtherX && withX != 0) {
        Put(output, withX);
        if (next == 'p') Put(output, kNukta);
        i += 3;
      } else if (furtherX && skipX) {
        Put(output, vowel);
        i += 3;
      } else {
        Put(output, vowel);
        i += 2;
      }
      continue;
    }
    if (letter(b) != 0) Put(output, letter(b));
    ++i;
  }
  return static_cast<int>(output.size());
}

}  // namespace glyphrecoder
