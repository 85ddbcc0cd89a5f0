// AkrutifreeToSl30: the akrutifree faces into sl30 by the akruti walk (join 231, end 192). A prefix byte that
// starts no sign pair is the AA bar.
#include "engine_registry.h"
#include "sl30_akruti_layouts.h"
#include "family_bytes.h"

namespace glyphrecoder {
namespace {

using F = AkrutiForm;

// The sl30-to-akrutifree rules write KA with U or vocalic R on the lead 74, क्र on 172 and फ्र on 210: those
// leads are read as well, so that the font's own text comes back.
constexpr AkrutiRule kRules[] = {
    {F::ThreeByte, {{107, 74}}, {72}},
    {F::Sequence, {{107, 74}, {231}, {225}, {98}, {192}}, {72, 119, 167}},
    {F::FourByte, {{107, 74}}, {72}},
    {F::ThreeByte, {{244, 172}}, {72, 171, 36}},
    {F::FourByte, {{244, 172}}, {72, 171}},
    {F::ThreeByte, {{72}}, {92}},
    {F::FourByte, {{72}}, {92}},
    {F::ThreeByte, {{214, 210}}, {92, 171, 36}},
    {F::FourByte, {{214, 210}}, {92, 171}},
    {F::Sequence, {{107}, {231}, {119}}, {148}},
    {F::Sequence, {{72}, {231}, {204}}, {226}},
    {F::Sequence, {{36}, {231}, {221}}, {71}},
    {F::Prefix, {{101, 231}}},
};

constexpr AkrutiSign kSigns[] = {
    {{98}, 167},      {{167, 225}, 119}, {{211, 232}, 121}, {{61, 201, 227}, 165}, {{237}, 123},
    {{87}, 124},      {{120}, 125},      {{88}, 126},       {{204}, 161},          {{81}, 162},
    {{122}, 163},     {{90}, 164},       {{64}, 176},       {{66}, 177},           {{38}, 169, {107, 74, 72}},
};

constexpr AkrutiPrefix kPrefixes[] = {
    {{113, 198}, {111}}, {{69, 197}, {113}}, {{199}, {114}},      {{82}, {116}},
    {{97}, {117}},       {{124}, {110}, 169}, {{92}, {110}, 170}, {{65}, {118}},
};

constexpr AkrutiFont kAkrutifree = {
    .join = 231,
    .ends = ByteSet{192},
    .rules = kRules,
    .signs = kSigns,
    .prefixes = kPrefixes,
    .prefixFallback = 109,
    .targetRows = family_bytes::akrutifree::kTargetRows,
    .followers = ByteSet{101, 196, 213, 217, 231},
};

}  // namespace

void AkrutifreeToSl30(FontConverter& fc) { AkrutiToSl30Walk(fc, kAkrutifree); }

GLYPHRECODER_ENGINE(AkrutifreeToSl30);

}  // namespace glyphrecoder
