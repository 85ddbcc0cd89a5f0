// Suchi30ToSuchi40: suchi30 text into suchi40, ending with ReorderSuchi40Marks. The hub's mark 244 is dropped (the
// post-pass sets the font's own), and the conjuncts that suchi40 builds from glyphs are written out.
#include "engine_frame.h"
#include "engine_registry.h"
#include "suchi_dvb_winkey.h"

namespace glyphrecoder {
namespace {

// Appended behind the one check made before them.
constexpr SequenceRule kGlyphs[] = {
    {{{244}}, {}},
    {{{128}}, {169, 167, 251}},
    {{{129}}, {169, 165}},
    {{{130}}, {165, 165, 226}},
    {{{141}}, {191, 182, 226}},
    {{{142}}, {161, 253, 244}},
    {{{143}}, {161, 166, 226}},
    {{{144}}, {149, 221, 150}},
};

}  // namespace

void Suchi30ToSuchi40(FontConverter& fc) {
  WalkInput(fc, {122, kS3S4}, [&fc](size_t i, uint8_t b) -> size_t {
    fc.CheckOverflow(kS3S4);
    if (ApplySequence(fc, i, kGlyphs) == 0) fc.ForwardLookup(b);
    return 1;
  });
  ReorderSuchi40Marks(fc);
}

GLYPHRECODER_ENGINE(Suchi30ToSuchi40);

}  // namespace glyphrecoder
