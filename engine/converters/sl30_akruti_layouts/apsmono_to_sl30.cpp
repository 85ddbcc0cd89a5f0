// ApsmonoToSl30: the APS-DV faces (apsmono) into sl30 by the akruti walk. The stem 101 joins a lead to the end
// glyph 226 (a shaping glyph of the hooked letters that carries no text); ">" after a letter turns the letter
// just written into NA.
#include "engine_registry.h"
#include "sl30_akruti_layouts.h"
#include "family_bytes.h"

namespace glyphrecoder {
namespace {

using F = AkrutiForm;

constexpr AkrutiRule kRules[] = {
    {F::Sequence, {{106}, {226}}, {233}},
    {F::Sequence, {{106}, {98}, {226}}, {233, 167}},
    {F::ThreeByte, {{107}}, {72}},
    {F::FourByte, {{107}}, {72}},
    {F::ThreeByte, {{155}}, {72, 171}},
    {F::FourByte, {{155}}, {72, 171}},
    {F::KaFiveByte, {}},
    {F::Sequence, {{242}, {101}, {226}}, {186}},
    {F::Sequence, {{242}, {101}, {228}}, {186, 178}},
    {F::ThreeByte, {{72, 104}}, {92}},
    {F::FourByte, {{72, 104}}, {92}},
    {F::ThreeByte, {{248, 216}}, {92, 171, 36}},
    {F::FourByte, {{248}}, {92, 171}},
    {F::Sequence, {{107}, {101}, {228}}, {148}},
    // 104 101 228 is प with the halant (104 is प, which 226 hooks into फ): only 72 101 228 is the half फ.
    {F::Sequence, {{72}, {101}, {228}}, {226}},
    {F::Sequence, {{36}, {101}, {43}}, {71}},
    {F::Prefix, {{101}}},
    {F::ReplaceLast, {}},
};

constexpr AkrutiSign kSigns[] = {
    {{98}, 167},  {{103}, 119}, {{116}, 121}, {{61}, 165},  {{115}, 123}, {{87}, 124},
    {{120}, 125}, {{88}, 126},  {{119}, 161}, {{81}, 162},  {{122}, 163}, {{90}, 164},
    {{64}, 176},  {{66}, 177},  {{38}, 169},  {{100}, 178, {107}},
};

constexpr AkrutiPrefix kPrefixes[] = {
    {{102}, {111}, 0, {}, 1},
    {{69, 233}, {113}},
    {{114}, {114}, 0, {}, 2},
    {{98}, {116}, 0, {114}},
    {{82}, {116}},
    {{97}, {117}},
    {{124}, {110}, 169},
};

constexpr AkrutiFont kApsmono = {
    .join = 101,
    .ends = ByteSet{226},
    .rules = kRules,
    .signs = kSigns,
    .prefixes = kPrefixes,
    .prefixFallback = 0,
    .targetRows = family_bytes::apsmono::kTargetRows,
    .followers = ByteSet{101, 131, 134, 135, 166, 182, 225, 236, 237, 238},
    .followerNot62 = true,
    .rowIndexAnchors = false,
};

}  // namespace

void ApsmonoToSl30(FontConverter& fc) { AkrutiToSl30Walk(fc, kApsmono); }

GLYPHRECODER_ENGINE(ApsmonoToSl30);

}  // namespace glyphrecoder
