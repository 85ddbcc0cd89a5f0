// Sl30ToMilan: sl30 into the milan font. The hub's nukta (written before its letter) goes after the next glyph as
// 165 (between the body and the hook of क and फ); the pre-base i with anusvara, KA and PHA with the rakar and प्र take a second part (the pending suffix)
// that the font types after the next consonant.
#include <string>

#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_akruti_layouts.h"

namespace glyphrecoder {
namespace {

using namespace sl30_akruti_layouts;

constexpr ByteSet kFirstConsonants =
    ByteSet::Range(65, 108) | ByteSet::Range(131, 143) | ByteSet{152, 155, 156} | ByteSet::Range(184, 186) |
    ByteSet{188, 190, 195} | ByteSet::Range(197, 201) | ByteSet{204} | ByteSet::Range(208, 219) |
    ByteSet{222, 224, 225, 231, 233, 234, 239, 240, 242, 243} | ByteSet::Range(245, 248) | ByteSet{252, 253};

constexpr ByteSet kSecondConsonants =
    ByteSet{33} | ByteSet::Range(35, 37) | ByteSet::Range(49, 56) |
    ByteSet{64, 65, 76, 78, 79, 80, 86, 87, 88, 97, 100, 104, 108, 111, 114, 119, 126, 131, 172, 191, 196, 198, 199,
            201, 214, 220, 225};

class MilanWriter {
 public:
  explicit MilanWriter(FontConverter& fc) : fc_(fc) {}

  void Run() {
    fc_.OutputBuffer.clear();
    for (size_t i = 0; i < fc_.InputText.size();) {
      const size_t next = fc_.CopyEngMarkRun(i);
      i = next != i ? next : i + Step(i);
    }
  }

 private:
  // A new suffix goes before one that is still pending, which keeps its place after it: the anusvara of an i with
  // anusvara before प्र (or before KA or PHA with the rakar) is written after the cluster's own suffix, not lost.
  void Suffix(uint8_t a, uint8_t b = 0) {
    std::string next(1, static_cast<char>(a));
    if (b != 0) next.push_back(static_cast<char>(b));
    if (pending_) next += suffix_;
    suffix_ = std::move(next);
    pending_ = true;
  }

  size_t Step(size_t i) {
    const uint8_t b = fc_.InputAt(i);
    const uint8_t b1 = fc_.InputAt(i + 1);
    if (b <= 32) {
      AppendChecked(fc_, kS3S4, {b});
      return 1;
    }
    if (b == 36 || b == 62) return 1;
    if (b == 181 || b == 182) {
      reph_ = true;
      return 1;
    }
    if (b == 113) {
      AppendChecked(fc_, kISfS, {57});
      Suffix(39);
      return 1;
    }
    if ((b == 72 || b == 92) && (b1 == 171 || b1 == 172)) {
      AppendChecked(fc_, kISfS, {b == 72 ? uint8_t{107} : uint8_t{102}});
      Suffix(58);
      return 1;  // the rakar is the next byte
    }
    size_t consumed = 1;
    if (b == 224) {
      // प्र: 112, the glyph of 224, and 59 62 after the consonant. The byte after 224 is its own glyph and is
      // converted in its own turn.
      AppendChecked(fc_, kISfS, {112});
      Suffix(59, 62);
    }
    if (kFirstConsonants.contains(b)) consonant_ = true;
    ForwardLookupChecked(fc_, kS3S4, b);
    uint8_t now = b;
    if (b == 130) {  // ज्ज्: with the bar the full conjunct, with O or AU its sign too; before a letter a halant
      const uint8_t b2 = fc_.InputAt(i + 2);
      if (b1 == 109 && b2 == 123) {
        Append(fc_, {101});
        consumed = 3;
      } else if (b1 == 109 && b2 == 161) {
        Append(fc_, {69});
        consumed = 3;
      } else if (b1 == 109) {
        consumed = 2;
      } else {
        Append(fc_, {178});  // the byte after it keeps its own turn
      }
      now = fc_.InputAt(i + consumed - 1);
    }
    if (kSecondConsonants.contains(now)) consonant_ = true;
    if (reph_ && (b == 72 || b == 92) && fc_.OutputBuffer.back() == 58) {
      // क and फ are the body and the hook: the nukta goes between them, where the reader takes it (after the
      // hook it would be lost).
      fc_.CheckOverflow(kSISf);
      fc_.OutputBuffer.resize_down(fc_.OutputBuffer.size() - 1);
      Append(fc_, {165, 58});
      reph_ = false;
    }
    if (reph_) {
      AppendChecked(fc_, kSISf, {165});
      reph_ = false;
    }
    if (pending_ && consonant_) {
      fc_.CheckOverflow(kISfS);
      for (char c : suffix_) Append(fc_, {static_cast<uint8_t>(c)});
      pending_ = false;
      consonant_ = false;
    }
    return consumed;
  }

  FontConverter& fc_;
  bool reph_ = false;
  bool pending_ = false;
  bool consonant_ = false;
  std::string suffix_;  // the bytes due after the next consonant, newest first
};

}  // namespace

void Sl30ToMilan(FontConverter& fc) { MilanWriter(fc).Run(); }

GLYPHRECODER_ENGINE(Sl30ToMilan);

}  // namespace glyphrecoder
