// AkrutipubToSl30: the AkrutiDev faces of akrutipub into sl30 by the akruti walk (join 101, end 192; real
// AkrutiDev text ends KA and PHA with 226, which ends them here too). Its sign rows differ by lead, and a byte
// whose first row lies at 256 or more gives that row's hub text.
#include "engine_registry.h"
#include "sl30_akruti_layouts.h"
#include "family_bytes.h"

namespace glyphrecoder {
namespace {

using F = AkrutiForm;

constexpr AkrutiRule kRules[] = {
    {F::Sequence, {{106}, {192}}, {233}},
    {F::ThreeByte, {{107}}, {72}},
    {F::FourByte, {{107}}, {72}},
    {F::Sequence, {{107}, {101}, {103}, {98}, {192}}, {72, 119, 167}},
    {F::Sequence, {{107}, {101}, {115}, {180}, {192}}, {72, 171, 123, 36}},
    {F::Sequence, {{172, 175}, {101}, {192}}, {72, 171}},
    {F::Sequence, {{107}, {101}, {115}, {98}, {192}}, {72, 124}},
    {F::ThreeByte, {{72}}, {92}},
    {F::FourByte, {{72}}, {92}},
    {F::ThreeByte, {{214}}, {92, 171}},
    {F::FourByte, {{214}}, {92, 171}},
    {F::Sequence, {{107}, {101}, {204}}, {148}},
    {F::Sequence, {{72}, {101}, {204}}, {226}},
    {F::Sequence, {{36}, {101}, {221, 43}}, {71}},
    {F::Prefix, {{101}}},
};

constexpr AkrutiSign kSigns[] = {
    {{98}, 167},  {{103}, 119},           {{116}, 121},          {{61}, 165, {107}}, {{201}, 165, {72, 214}},
    {{115}, 123}, {{87}, 124},            {{120}, 125},          {{88}, 126},        {{119}, 161},
    {{81}, 162},  {{122}, 163},           {{90}, 164},           {{64}, 176},        {{66}, 177},
    {{38, 245}, 169, {107, 72}},          {{180}, 171, {107}},
};

constexpr AkrutiPrefix kPrefixes[] = {
    {{102}, {111}}, {{113}, {112}},      {{69, 197}, {113}},  {{114}, {114}},
    {{82}, {116}},  {{97}, {117}},       {{124}, {110}, 169}, {{235}, {227, 124}},
};

constexpr AkrutiFont kAkrutipub = {
    .join = 101,
    .ends = ByteSet{192, 226},
    .rules = kRules,
    .signs = kSigns,
    .prefixes = kPrefixes,
    .prefixFallback = 0,
    .targetRows = family_bytes::akrutipub::kTargetRows,
    .followers = ByteSet{101, 196, 213, 217},
    .highRowsFromTarget = true,
};

}  // namespace

void AkrutipubToSl30(FontConverter& fc) { AkrutiToSl30Walk(fc, kAkrutipub); }

GLYPHRECODER_ENGINE(AkrutipubToSl30);

}  // namespace glyphrecoder
