// What the engines of the akruti-layout sl30 fonts (apsmono, akrutimono, akrutifree, akrutipub, akshar,
// millenium) and of milan, au and shreelipi10_bhiwandi share: their overflow titles, the akruti font-to-hub and
// hub-to-font walks with the parameters that tell the six akruti fonts apart, and the longer sequence rows that
// the milan and au fonts need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "byte_set.h"
#include "font_converter.h"

namespace glyphrecoder {

// The titles of the overflow checks, as the engines have them (titles that name another engine's tag included).
namespace sl30_akruti_layouts {
constexpr std::string_view kApsSuc = "Error@Aps_2_Suc";
constexpr std::string_view kISfS = "Error@ISf_2_S";
constexpr std::string_view kSIsf = "Error@S_2_Isf";  // the pass-through of the akruti hub-to-font walk
constexpr std::string_view kSISf = "Error@S_2_ISf";
constexpr std::string_view kS3S4 = "Error@S3_2_S4";
constexpr std::string_view kAkrSuc = "Error@Akr_2_Suc";
constexpr std::string_view kSSul = "Error@S_2_Sul";
constexpr std::string_view kSucS = "Error@Suc_2_S";
}  // namespace sl30_akruti_layouts

// A sequence row of up to five places: each place is a set of bytes (an empty set ends the pattern); the row
// appends its output (up to the first 0) behind the check of its title (none when the title is empty) and
// consumes the bytes it matched.
struct LongSequenceRule {
  ByteSet pattern[5];
  uint8_t output[4];
  std::string_view check = {};
};

// Applies the first row of `rules` that matches InputText at i; returns the bytes consumed, 0 when none matches.
size_t ApplyLongSequence(FontConverter& fc, size_t i, std::span<const LongSequenceRule> rules);

// -- the akruti font-to-hub walk ------------------------------------------------------------------------------
//
// A lead byte, the join byte and the end byte stand for a letter (the three-byte form); a sign byte between the
// join byte and the end byte makes the four-byte form, the letter with that sign. A prefix byte followed by a sign
// byte stands for a pre-base i or an II form; a reph or reph with anusvara that such a form carries is held and
// written after the next letter that the table step gives.

// A sign byte of the four-byte forms and its hub sign; `leads` names the leads that have the row (empty: all).
struct AkrutiSign {
  ByteSet values;
  uint8_t sign;
  ByteSet leads = {};
};

// The second byte after a prefix byte and what the pair stands for. `third` (when not empty) must follow too and
// is consumed with it; up to `repeats` further copies of the second byte are swallowed with the pair.
struct AkrutiPrefix {
  ByteSet second;
  uint8_t output[2];
  uint8_t held = 0;  // the sign held for the next letter, 0 for none
  ByteSet third = {};
  uint8_t repeats = 0;
};

enum class AkrutiForm : uint8_t {
  Sequence,     // the pattern's bytes give the output
  ThreeByte,    // lead (pattern[0]), join byte, end byte: the output
  FourByte,     // lead, join byte, any sign byte, end byte: the output and the sign of the third byte
  Prefix,       // a prefix byte (pattern[0]) and the engine's prefix table
  KaFiveByte,   // apsmono: 107 101 x y 226, by y
  ReplaceLast,  // apsmono: ">" turns the last byte written into 90
  AaOrI,        // akshar: 246 202 is the pre-base i with reph, 246 alone the AA bar
};

struct AkrutiRule {
  AkrutiForm form;
  ByteSet pattern[5];
  uint8_t output[4] = {};
};

struct AkrutiFont {
  uint8_t join;
  ByteSet ends;  // the end byte, and for the AkrutiDev fonts 226 too, which their real text ends KA and PHA with
  std::span<const AkrutiRule> rules;
  std::span<const AkrutiSign> signs;
  std::span<const AkrutiPrefix> prefixes;
  uint8_t prefixFallback;  // appended without a check when no prefix row matches; 0: the table step follows
  ByteSet targetRows;
  ByteSet followers;
  // Variants of the table step.
  bool followerNot62 = false;         // apsmono: a lead byte and its follower only when no ">" comes next
  bool rowIndexAnchors = true;        // apsmono: a row index never lets the held sign go
  bool highRowsFromTarget = false;    // akrutipub: a row of 256 or more gives its TargetTokens row
  bool doubledJoinGivesAa = false;    // millenium: a lead and follower before 231 231 give the AA bar too
};

// The font-to-hub walk of the six akruti fonts, ending with the closing pass.
void AkrutiToSl30Walk(FontConverter& fc, const AkrutiFont& font);

// A hub byte pair and the font bytes it becomes. With `withSign`, the rule matches only when the third or the
// fourth byte is that sign and then consumes up to it (a sign that stands third is consumed, the byte after it
// is not).
struct AkrutiPair {
  uint8_t first;
  uint8_t second;
  uint8_t output[5];
  uint8_t withSign = 0;
};

// A font whose typists put the signs above the line inside the hooked letters: the sign after the stem and before
// the end glyph (APS-DV's के is 107 101 115 226, not 107 101 226 115).
struct SignsInside {
  uint8_t endByte = 0;              // the end glyph of the hooked letters (0: none)
  uint8_t stem = 0;                 // the stem before it (रु is र and the end glyph: its signs stay after it)
  std::span<const uint8_t> signs;  // the font's bytes of the signs that go inside
};

// The hub-to-font walk of the six akruti fonts; `halfForms` adds akshar's half-form rule.
void Sl30ToAkrutiWalk(FontConverter& fc, std::span<const AkrutiPair> pairs, bool halfForms = false,
                      SignsInside inside = {});

}  // namespace glyphrecoder
