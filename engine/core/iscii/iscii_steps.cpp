// The steps of the entry that route the ISCII family (ISCII, PC-ISCII, 7-bit ISCII, ISCII-83, SD-ISCII) and Roman
// output. Every ISCII-family text travels as ISCII: the pre-steps bring ISCII-83 and SD-ISCII sources into ISCII
// and turn a Roman target into PC-ISCII with a letter case; the key steps convert the other ISCII-family sources
// (to sl30 text when a font or hub is the target) and mark what the target needs; the post-steps turn the sl30
// text that the converters leave into ISCII and on into PC-ISCII, 7-bit ISCII or Roman.
#include "iscii_steps.h"

#include <string>

#include "font_code.h"
#include "iscii/iscii.h"

namespace glyphrecoder {
namespace {

// The Roman case of call.iscii.romanCase: the three Roman target codes end in these digits.
constexpr int kRomanLower = 2;
constexpr int kRomanUpper = 3;
constexpr int kRomanAsProduced = 4;

constexpr int kSl30Family = 116;

// An ISCII-83 or SD-ISCII source becomes ISCII. The caller finds the ISCII form in SourceText afterwards when it
// fits there (it may be longer than the original text, which the caller's buffer was sized for).
bool ToIsciiSource(Call& call, int (*convert)(std::string_view, std::string&, const DataFolder&)) {
  std::string iscii;
  convert(call.current, iscii, call.folder);
  call.WriteBackSource(iscii);
  call.current = std::move(iscii);
  if (call.targetCode == kIsciiCode) {
    call.SetTarget(call.current);
    return true;
  }
  call.sourceCode = kIsciiCode;
  return false;
}

}  // namespace

bool IsciiPreSteps(Call& call) {
  call.iscii = IsciiCallState{};
  if (call.sourceCode == kIsciiAliasCode) call.sourceCode = kIsciiCode;
  if (call.targetCode == kIsciiAliasCode) call.targetCode = kIsciiCode;

  if (call.sourceCode == kIscii83Code && ToIsciiSource(call, Iscii83ToIscii)) return true;
  if (call.sourceCode == kSdIsciiCode && ToIsciiSource(call, SdIsciiToIscii)) return true;

  switch (call.targetCode) {
    case kRomanLowerCode: call.iscii.romanCase = kRomanLower; break;
    case kRomanUpperCode: call.iscii.romanCase = kRomanUpper; break;
    case kEnglishCode: call.iscii.romanCase = kRomanAsProduced; break;
    default: break;
  }
  if (call.iscii.romanCase != 0) call.targetCode = kPcIsciiCode;
  return false;
}

void IsciiKeySteps(Call& call) {
  int& key = call.routeKey;
  std::string work;

  // 1. Between PC-ISCII and 7-bit ISCII: two byte-level steps through ISCII.
  if (key == 607) {
    PcIsciiToIscii(call.current, work);
    std::string target;
    IsciiToIscii7(work, target, call.folder);
    call.SetTarget(std::move(target));
    return;
  }
  if (key == 706) {
    Iscii7ToIscii(call.current, work, call.folder);
    std::string target;
    IsciiToPcIscii(work, target);
    call.SetTarget(std::move(target));
    return;
  }

  // 2. A PC-ISCII source becomes ISCII (and the caller finds that form in SourceText).
  if (key >= 601 && key <= 605) {
    PcIsciiToIscii(call.current, work);
    call.WriteBackSource(work);
    call.current = std::move(work);
    key -= 100;
    call.sourceFamily = kSl30Family;
  }
  // 3. A 7-bit ISCII source becomes ISCII (SourceText keeps the 7-bit text).
  if (key >= 701 && key <= 705) {
    Iscii7ToIscii(call.current, work, call.folder);
    call.current = std::move(work);
    key -= 200;
    call.sourceFamily = kSl30Family;
  }
  // 4. An ISCII source: to sl30 text for the hubs and fonts, or straight to an ISCII-family target.
  if (key >= 501 && key <= 504) {
    std::string sl30;
    IsciiToSl30(call.current, sl30);
    call.current = std::move(sl30);
    key -= 400;
    call.sourceFamily = kSl30Family;
    if (key == 101) call.SetTarget(call.current);
  } else if (key == 505) {
    call.SetTarget(call.current);
  } else if (key == 506) {
    std::string target;
    IsciiToPcIscii(call.current, target);
    call.SetTarget(std::move(target));
  } else if (key == 507) {
    std::string target;
    IsciiToIscii7(call.current, target, call.folder);
    call.SetTarget(std::move(target));
  }
  // 5. An ISCII-family target of a hub or font source: the route makes sl30 text, the post-steps the rest.
  const int x = key / 100, kind = key % 100;
  if (x >= 1 && x <= 4 && kind >= 5 && kind <= 7) {
    call.iscii.toIscii = true;
    call.iscii.toPcIscii = kind == 6;
    call.iscii.toIscii7 = kind == 7;
    key = x * 100 + 1;
    call.targetFamily = kSl30Family;
    if (key == 101) call.SetTarget(call.current);
  }
  // 6. A PC-ISCII text that is to become Roman.
  if (key == 606) call.SetTarget(call.current);
}

void IsciiPostSteps(Call& call) {
  const IsciiCallState& steps = call.iscii;
  std::string out;
  if (steps.toIscii) {
    std::string sl30 = call.target;
    Sl30ToIscii(sl30, out, call.folder);
    call.target = std::move(out);
  }
  if (steps.toPcIscii) {
    IsciiToPcIscii(call.target, out);
    call.target = std::move(out);
  }
  if (steps.toIscii7) {
    IsciiToIscii7(call.target, out, call.folder);
    call.target = std::move(out);
  }
  if (steps.romanCase != 0) {
    PcIsciiToRoman(call.target, out);
    call.target = std::move(out);
    for (char& c : call.target) {  // ASCII letters only
      if (steps.romanCase == kRomanUpper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (steps.romanCase == kRomanLower && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
  }
}

}  // namespace glyphrecoder
