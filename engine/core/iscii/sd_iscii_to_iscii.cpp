// SD-ISCII to ISCII. SD-ISCII is a glyph encoding: the pre-base vowel sign I glyphs (205-212) wait for the end of
// their cluster, reph glyphs with and without a vowel sign are put into logical order, the AA stroke 204 makes a
// half form full or an E/AI sign into O/AU, and "+" is the vowel A. The letters come from "Sdiscii.prv".

#include "iscii.h"

#include "byte_set.h"
#include "conversion_failure.h"
#include "iscii_files.h"

namespace glyphrecoder {

using namespace iscii;

int SdIsciiToIscii(std::string_view input, std::string& output, const DataFolder& folder) {
  const TableFilePtr file = folder.Read("Sdiscii.prv");
  if (!file) FailOnConsole("", "Error reading sdiscii.prv");
  if (auto damage = folder.Damage(*file)) FailOnConsole("", *damage);
  const auto& rows = file->Parsed(iscii::kLineRows<256>);

  // How a consonant cluster ends: a full form closes it, a half form takes a halant unless the AA stroke 204
  // follows and makes it full.
  static constexpr ByteSet kFullForm =
      ByteSet::Range(33, 68) | ByteSet::Range(70, 74) | ByteSet{80} | ByteSet::Range(82, 89) |
      ByteSet::Range(92, 95) | ByteSet::Range(104, 114) | ByteSet{120} | ByteSet::Range(122, 139) |
      ByteSet::Range(145, 147) | ByteSet{149} | ByteSet{154} | ByteSet::Range(156, 158) | ByteSet::Range(161, 162) |
      ByteSet{164} | ByteSet{166} | ByteSet{170} | ByteSet::Range(174, 177) | ByteSet::Range(183, 192) |
      ByteSet::Range(234, 239);
  static constexpr ByteSet kHalfForm =
      ByteSet::Range(75, 79) | ByteSet{81} | ByteSet::Range(90, 91) | ByteSet::Range(96, 103) |
      ByteSet::Range(115, 119) | ByteSet{121} | ByteSet::Range(140, 144) | ByteSet::Range(150, 153) | ByteSet{159} |
      ByteSet{165} | ByteSet::Range(167, 169) | ByteSet::Range(171, 173) | ByteSet::Range(178, 181);
  auto isSign = [](unsigned b) { return InRange(b, 234, 239); };

  std::string work;
  unsigned char pending = 0;  // a pre-base vowel sign I (205-212) waiting for the end of its cluster
  auto reph = [&] { InsertReph(work, "fullchrs.prv", folder); };

  for (std::size_t i = 0; i < input.size(); ++i) {
    const unsigned char b = At(input, i);
    const unsigned char n = At(input, i + 1);
    bool full = false;

    // 1. The AA stroke with the E or AI stroke: the O and AU signs, some with anusvara and reph.
    if (b == 204 && InRange(n, 226, 233)) {
      struct OSign {
        unsigned char sign;
        bool anusvara;
        bool reph;
      };
      static constexpr OSign kO[] = {{229, false, false}, {229, true, false}, {229, false, true}, {229, true, true},
                                     {230, false, false}, {230, true, false}, {230, false, true}, {230, true, true}};
      const OSign& o = kO[n - 226];
      Put(work, o.sign);
      if (o.anusvara) Put(work, kAnusvara);
      if (o.reph) reph();
      ++i;
      continue;
    }
    // 2. The pre-base vowel sign I waits for its cluster; those with a reph put RA halant down at once.
    if (InRange(b, 205, 212)) {
      pending = b;
      if (b == 207 || b == 208 || b == 211 || b == 212) work += "\xCF\xE8";
      continue;
    }
    // 3. "<" with the reph hook is the vowel II.
    if (b == 60 && n == 202) {
      Put(work, 167);
      ++i;
      continue;
    }
    // 4.-7. Reph glyphs, alone or with a vowel sign, with or without anusvara.
    if (b == 202 || b == 203) {
      reph();
      if (b == 203) Put(work, kAnusvara);
      continue;
    }
    if (b == 215 || b == 216 || b == 228 || b == 229 || b == 232 || b == 233) {
      reph();
      Put(work, b <= 216 ? 220 : b <= 229 ? 225 : 226);
      if (b == 216 || b == 229 || b == 233) Put(work, kAnusvara);
      continue;
    }
    // 8. "+" is the vowel A: with the AA stroke it is AA, with the AI stroke AI.
    if (b == 43 && n == 204) {
      Put(work, 165);
      ++i;
      continue;
    }
    if (b == 43 && n == 226) {
      Put(work, 173);
      ++i;
      continue;
    }
    // 9. Everything else by the table.
    work += rows[b];
    if (kFullForm.contains(b)) full = !isSign(n);
    if (kHalfForm.contains(b)) {
      if (n == 204) {
        ++i;
        full = !isSign(At(input, i + 1));
      } else {
        Put(work, kHalant);
      }
    }
    if (InRange(pending, 205, 212) && full) {
      Put(work, kVowelSignI);
      if (pending == 206 || pending == 208 || pending == 210 || pending == 212) Put(work, kAnusvara);
      pending = 0;
    }
  }
  output = work;
  return static_cast<int>(output.size());
}

}  // namespace glyphrecoder
