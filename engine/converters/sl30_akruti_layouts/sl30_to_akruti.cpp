// Sl30ToApsmono, Sl30ToAkrutimono, Sl30ToAkrutifree, Sl30ToAkrutipub, Sl30ToAkshar and Sl30ToMillenium: one walk
// from sl30 into the six akruti fonts, each with its own pairs of hub bytes (KA and PHA with the rakar, and for
// akrutifree with U or vocalic R); akshar also writes a letter before a rakar as its half form and 201.
#include "engine_registry.h"
#include "sl30_akruti_layouts.h"

namespace glyphrecoder {
namespace {

constexpr AkrutiPair kApsmono[] = {
    {72, 171, {155, 101, 226}},
    {92, 171, {248, 101, 226}},
};

// APS-DV typists put the E and AI signs (and with the anusvara) inside KA, PHA and their rakar forms: के is
// 107 101 115 226.
constexpr uint8_t kApsmonoSignsInside[] = {115, 119, 87, 81};

constexpr AkrutiPair kAkrutimono[] = {
    {72, 171, {172, 101, 192}},
};

// KA or PHA with U and an anusvara: the anusvara is taken with the pair only when it stands right after the U or
// behind a trail mark.
constexpr AkrutiPair kAkrutifree[] = {
    {72, 171, {172, 231, 192}},
    {92, 171, {210, 231, 192}},
    {72, 119, {74, 231, 225, 192, 98}, 167},
    {72, 119, {74, 231, 225, 192}},
    {92, 119, {72, 231, 225, 192, 98}, 167},
    {92, 119, {72, 231, 225, 192}},
    {72, 165, {74, 231, 61, 192}},
    {92, 165, {72, 231, 61, 192}},
};

constexpr AkrutiPair kAkrutipub[] = {
    {72, 171, {107, 101, 180, 192}},
    {92, 171, {214, 101, 192}},
};

constexpr AkrutiPair kMillenium[] = {
    {72, 171, {107, 231, 207, 192}},
    {92, 171, {214, 231, 192}},
};

constexpr AkrutiPair kAkshar[] = {
    {72, 171, {181, 201, 69}},
    {92, 171, {124, 201, 69}},
};

}  // namespace

void Sl30ToApsmono(FontConverter& fc) { Sl30ToAkrutiWalk(fc, kApsmono, false, {226, 101, kApsmonoSignsInside}); }
void Sl30ToAkrutimono(FontConverter& fc) { Sl30ToAkrutiWalk(fc, kAkrutimono); }
void Sl30ToAkrutifree(FontConverter& fc) { Sl30ToAkrutiWalk(fc, kAkrutifree); }
void Sl30ToAkrutipub(FontConverter& fc) { Sl30ToAkrutiWalk(fc, kAkrutipub); }
void Sl30ToMillenium(FontConverter& fc) { Sl30ToAkrutiWalk(fc, kMillenium); }
void Sl30ToAkshar(FontConverter& fc) { Sl30ToAkrutiWalk(fc, kAkshar, true); }

GLYPHRECODER_ENGINE(Sl30ToApsmono);
GLYPHRECODER_ENGINE(Sl30ToAkrutimono);
GLYPHRECODER_ENGINE(Sl30ToAkrutifree);
GLYPHRECODER_ENGINE(Sl30ToAkrutipub);
GLYPHRECODER_ENGINE(Sl30ToMillenium);
GLYPHRECODER_ENGINE(Sl30ToAkshar);

}  // namespace glyphrecoder
