// Suchi40ToSuchi30: suchi40 text into suchi30, with no closing pass. suchi40 builds some conjuncts from two or three
// glyphs where suchi30 has one byte; those sequences are tried only for a byte that the reverse lookup finds in
// some row. A byte that no row holds comes out unchanged.
#include "engine_frame.h"
#include "engine_registry.h"
#include "suchi_dvb_winkey.h"

namespace glyphrecoder {
namespace {

constexpr ByteSet kStems = {226, 251};

// Appended behind the one check made before them.
constexpr SequenceRule kConjuncts[] = {
    {{{169}, {167}, kStems}, {128}},
    {{{169}, {165}}, {129}},
    {{{165}, {165}, kStems}, {130}},
    {{{191}, {182}, kStems}, {141}},
    {{{161}, {253}}, {142}},
    {{{161}, {166}, kStems}, {143}},
    {{{149}, {221}, {150}}, {144}},
};

}  // namespace

void Suchi40ToSuchi30(FontConverter& fc) {
  WalkInput(fc, {32, kS4S3}, [&fc](size_t i, uint8_t b) -> size_t {
    const int row = fc.FindSourceRow(b, 0, fc.SuchiSourceRows);
    if (row < 0) {
      AppendChecked(fc, kSISf, {b});
      return 1;
    }
    fc.CheckOverflow(kS4S3);
    if (size_t n = ApplySequence(fc, i, kConjuncts)) return n;
    Append(fc, {static_cast<uint8_t>(row)});
    return 1;
  });
  fc.CheckOverflow(kS4S3);  // the last check, after the last byte
}

GLYPHRECODER_ENGINE(Suchi40ToSuchi30);

}  // namespace glyphrecoder
