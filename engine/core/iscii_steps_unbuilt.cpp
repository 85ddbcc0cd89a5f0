// The ISCII-family steps of a library built without the ISCII converters: every code of the ISCII family and
// every Roman target is refused with a clear text, so nothing pretends to convert. (The copy-through pairs of
// these codes are handled before the steps and still work.)
#include "conversion_failure.h"
#include "font_code.h"
#include "iscii_steps.h"

namespace glyphrecoder {
namespace {

bool IsIsciiFamily(int32_t code) {
  int family = FamilyIdOf(code);
  return family >= 100 && family <= 104;
}

}  // namespace

bool IsciiPreSteps(Call& call) {
  const int32_t s = call.sourceCode, t = call.targetCode;
  if (IsIsciiFamily(s) || IsIsciiFamily(t) || s == kSdIsciiCode || t == kRomanLowerCode ||
      t == kRomanUpperCode || t == kEnglishCode) {
    FailQuietly("Conversions of the ISCII family and into Roman are not built into this library.");
  }
  return false;
}

void IsciiKeySteps(Call&) {}
void IsciiPostSteps(Call&) {}

}  // namespace glyphrecoder
