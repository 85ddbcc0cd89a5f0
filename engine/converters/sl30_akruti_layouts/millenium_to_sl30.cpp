// MilleniumToSl30: the Millennium faces into sl30 by the akruti walk (join 231, end 192). Several bytes start
// the pre-base i pairs; a letter with its follower before 231 231 takes the AA bar too.
#include "engine_registry.h"
#include "sl30_akruti_layouts.h"
#include "family_bytes.h"

namespace glyphrecoder {
namespace {

using F = AkrutiForm;

// 74 has the three-byte form only; a sign between 231 and 192 is read after 107, 72 or 214, so 107
// 231 237 192 gives 72 123. 173 and 224 match alone and take their output from here, not from the
// table step.
constexpr AkrutiRule kRules[] = {
    {F::Sequence, {{106}, {192}}, {233}},
    {F::ThreeByte, {{74, 107}}, {72}},
    {F::FourByte, {{107}}, {72}},
    {F::Sequence, {{172, 175}, {231}, {192}}, {72, 171}},
    {F::ThreeByte, {{72}}, {92}},
    {F::FourByte, {{72}}, {92}},
    {F::ThreeByte, {{214}}, {92, 171}},
    {F::FourByte, {{214}}, {92, 171}},
    {F::Sequence, {{107}, {231}, {119}}, {148}},
    {F::Sequence, {{72}, {231}, {119}}, {226}},
    {F::Sequence, {{36}, {231}, {221}}, {71}},
    {F::Sequence, {{173}}, {230}},
    {F::Sequence, {{224}}, {213}},
    {F::Prefix, {{190, 196, 209, 213, 217, 231, 242, 243}}},
};

// 180 and 207 are tied to lead 107, so 107 231 207 192, which Sl30ToMillenium writes for 72 171,
// reads back as 72 171.
constexpr AkrutiSign kSigns[] = {
    {{98}, 167},           {{167, 225}, 119},         {{211, 232}, 121}, {{61, 201, 227}, 165},
    {{237}, 123},          {{87}, 124},               {{120}, 125},      {{88}, 126},
    {{204}, 161},          {{81}, 162},               {{122}, 163},      {{90}, 164},
    {{64}, 176},           {{66}, 177},               {{38, 245}, 169, {107, 72}},
    {{180, 207}, 171, {107}},
};

// One table serves all eight prefix bytes: 231 92 and 190 92 both write 111 and hold 170 for the
// next letter.
constexpr AkrutiPrefix kPrefixes[] = {
    {{113}, {112}}, {{198}, {111}},      {{69, 197}, {113}},  {{199}, {114}}, {{82}, {116}},
    {{97}, {117}},  {{124}, {110}, 169}, {{92}, {111}, 170},  {{65}, {118}},
};

// 226 does not end a letter here, unlike in akrutimono. The followers are the prefix bytes and
// 244.
constexpr AkrutiFont kMillenium = {
    .join = 231,
    .ends = ByteSet{192},
    .rules = kRules,
    .signs = kSigns,
    .prefixes = kPrefixes,
    .prefixFallback = 0,
    .targetRows = family_bytes::millenium::kTargetRows,
    .followers = ByteSet{190, 196, 209, 213, 217, 231, 242, 243, 244},
    .doubledJoinGivesAa = true,
};

}  // namespace

// The walk includes the closing pass, so no conjunct step has to follow it.
void MilleniumToSl30(FontConverter& fc) { AkrutiToSl30Walk(fc, kMillenium); }

GLYPHRECODER_ENGINE(MilleniumToSl30);

}  // namespace glyphrecoder
