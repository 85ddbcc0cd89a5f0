// AksharToSl30: the akshar faces into sl30 by the akruti walk (join 201, end 69). 246 is the AA bar, or with 202
// the pre-base i before र; 243 and 244 carry no text.
#include "engine_registry.h"
#include "sl30_akruti_layouts.h"
#include "family_bytes.h"

namespace glyphrecoder {
namespace {

using F = AkrutiForm;

// The four-byte form puts the sign where the three-byte form has its trailing 36: 181 201 69 gives
// 72 171 36, but 181 201 228 69 gives 72 171 123. 66 201 68 closes with 68, not the end byte, so
// it needs a row of its own.
constexpr AkrutiRule kRules[] = {
    {F::AaOrI, {}},
    {F::Sequence, {{243, 244}}, {}},
    {F::ThreeByte, {{66}}, {72}},
    {F::FourByte, {{66}}, {72}},
    {F::ThreeByte, {{181}}, {72, 171, 36}},
    {F::FourByte, {{181}}, {72, 171}},
    {F::Sequence, {{66}, {101}, {69}}, {186}},
    {F::ThreeByte, {{123}}, {92}},
    {F::FourByte, {{123}}, {92}},
    {F::ThreeByte, {{124}}, {92, 171, 36}},
    {F::FourByte, {{124}}, {92, 171}},
    {F::Sequence, {{66}, {201}, {68}}, {148}},
    {F::Sequence, {{72}, {101}, {228}}, {226}},
    {F::Sequence, {{36}, {101}, {43}}, {71}},
    {F::Prefix, {{201}}},
};

// No row names its leads, so each sign serves all the four-byte leads: 66, 181, 123 and 124.
constexpr AkrutiSign kSigns[] = {
    {{198}, 167}, {{214}, 119}, {{218}, 121}, {{223}, 165}, {{228}, 123}, {{229}, 124}, {{230}, 125},
    {{231}, 126}, {{232}, 161}, {{233}, 162}, {{234}, 163}, {{235}, 164}, {{236}, 176}, {{196}, 177},
};

// Second bytes after 201: 201 204 writes 110 and holds 169 until the next letter is out.
constexpr AkrutiPrefix kPrefixes[] = {
    {{202, 206}, {111}}, {{203, 207}, {113}},      {{210}, {114}},           {{211}, {116}},
    {{212}, {117}},      {{204, 208}, {110}, 169}, {{205, 209}, {110}, 170},
};

// 201 is join, prefix byte and follower at once, so changing it here means changing kRules too.
constexpr AkrutiFont kAkshar = {
    .join = 201,
    .ends = ByteSet{69},
    .rules = kRules,
    .signs = kSigns,
    .prefixes = kPrefixes,
    .prefixFallback = 0,
    .targetRows = family_bytes::akshar::kTargetRows,
    .followers = ByteSet{201, 240, 246, 247, 248, 249, 250, 251, 253, 254},
};

}  // namespace

void AksharToSl30(FontConverter& fc) { AkrutiToSl30Walk(fc, kAkshar); }

GLYPHRECODER_ENGINE(AksharToSl30);

}  // namespace glyphrecoder
