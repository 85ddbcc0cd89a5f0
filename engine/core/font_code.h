// Font codes: seven decimal digits d1..d7. FamilyId is d1 d2 d3 (the converter class), CodeKind is d6 d7 (what the
// text is: a hub text, a font of one of the hubs, or a member of the ISCII family); d4 d5 are not read.
#pragma once

#include <cstdint>

namespace glyphrecoder {

enum class CodeKind : int {
  Sl30Text = 1,
  SuchiText = 2,
  Sl30Font = 3,
  SuchiFont = 4,
  Iscii = 5,
  PcIscii = 6,
  Iscii7 = 7,
  Iscii83 = 8,
  IsciiAlias = 9,
};

// Codes with a meaning of their own.
inline constexpr int32_t kSl30TextCode = 1160101;
inline constexpr int32_t kSuchiTextCode = 1180102;
inline constexpr int32_t kIsciiCode = 1000105;
inline constexpr int32_t kPcIsciiCode = 1010106;
inline constexpr int32_t kIscii7Code = 1020107;
inline constexpr int32_t kIscii83Code = 1030108;
inline constexpr int32_t kIsciiAliasCode = 1040109;
inline constexpr int32_t kSdIsciiCode = 1600103;
inline constexpr int32_t kRomanLowerCode = 1100002;
inline constexpr int32_t kRomanUpperCode = 1100003;
inline constexpr int32_t kEnglishCode = 1100004;  // also Roman as produced

constexpr bool IsSevenDigitCode(int32_t code) { return code >= 1000000 && code <= 9999999; }
constexpr int FamilyIdOf(int32_t code) { return code / 10000; }
constexpr int CodeKindOf(int32_t code) { return code % 100; }
constexpr int RouteKeyOf(int32_t source, int32_t target) { return 100 * CodeKindOf(source) + CodeKindOf(target); }

}  // namespace glyphrecoder
