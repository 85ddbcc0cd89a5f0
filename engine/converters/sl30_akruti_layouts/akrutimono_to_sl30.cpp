// AkrutimonoToSl30: the AkrutiDev faces of akrutimono into sl30 by the akruti walk (join 101, end 192; real
// AkrutiDev text ends KA and PHA with 226, which ends them here too).
#include "engine_registry.h"
#include "sl30_akruti_layouts.h"
#include "family_bytes.h"

namespace glyphrecoder {
namespace {

using F = AkrutiForm;

constexpr AkrutiRule kRules[] = {
    {F::ThreeByte, {{107}}, {72}},
    {F::FourByte, {{107}}, {72}},
    // 172 as well as 244: the sl30-to-akrutimono rules write क्र as 172 101 192.
    {F::ThreeByte, {{244, 172}}, {72, 171, 36}},
    {F::FourByte, {{244, 172}}, {72, 171}},
    {F::ThreeByte, {{72}}, {92}},
    {F::FourByte, {{72}}, {92}},
    {F::ThreeByte, {{214}}, {92, 171, 36}},
    {F::FourByte, {{214}}, {92, 171}},
    {F::Sequence, {{107}, {101}, {204}}, {148}},
    {F::Sequence, {{72}, {101}, {204}}, {226}},
    {F::Sequence, {{36}, {101}, {221}}, {71}},
    {F::Prefix, {{101}}},
};

constexpr AkrutiSign kSigns[] = {
    {{98}, 167},  {{103}, 119}, {{116}, 121}, {{201}, 165}, {{115}, 123},
    {{87}, 124},  {{120}, 125}, {{88}, 126},  {{119}, 161}, {{81}, 162},
    {{122}, 163}, {{90}, 164},  {{64}, 176},  {{66}, 177},  {{38, 245}, 169, {107, 72}},
};

constexpr AkrutiPrefix kPrefixes[] = {
    {{102}, {110}}, {{69, 197}, {113}}, {{114}, {114}}, {{82}, {116}},
    {{97}, {117}},  {{124}, {110}, 169}, {{235}, {227, 124}},
};

constexpr AkrutiFont kAkrutimono = {
    .join = 101,
    .ends = ByteSet{192, 226},
    .rules = kRules,
    .signs = kSigns,
    .prefixes = kPrefixes,
    .prefixFallback = 0,
    .targetRows = family_bytes::akrutimono::kTargetRows,
    .followers = ByteSet{101, 196, 213, 217},
};

}  // namespace

void AkrutimonoToSl30(FontConverter& fc) { AkrutiToSl30Walk(fc, kAkrutimono); }

GLYPHRECODER_ENGINE(AkrutimonoToSl30);

}  // namespace glyphrecoder
