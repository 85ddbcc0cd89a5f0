// The steps of the entry that route the ISCII family (ISCII, PC-ISCII, 7-bit ISCII, ISCII-83, SD-ISCII) and Roman
// output. Every ISCII-family text travels as ISCII: the pre-steps bring ISCII-83 and SD-ISCII sources into ISCII
// and turn a Roman target into PC-ISCII with a letter case; the key steps convert the other ISCII-family sources
// (to sl30 text when a font or hub is the target) and mark what the target needs; the post-steps turn the sl30
// text that the converters leave into ISCII and on into PC-ISCII, 7-bit ISCII or Roman.
#include "iscii_steps.h"

#include <array>
#include <cstddef>
#include <cstring>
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

// IS 13194's ATR and EXT codes (ReadAtrExt, iscii.h) in the sources:
//   - ISCII and PC-ISCII define them (PC-ISCII's byte map moves ATR from 239 to 224 and keeps EXT at 240);
//   - ISCII-83 is read on its ISCII form: its table takes every byte that its own rules do not name, 239 and 240
//     among them, at the code of the later standard;
//   - 7-bit ISCII has no spelling for them (its letters spell no byte of 235-240), but an 8-bit 240 outside a
//     letter run reaches its ISCII form as it stands, so that form is read like the others;
//   - SD-ISCII is a glyph layout whose 239 is a glyph of its own: it has neither code and is not read.
// The codes are read once, in a PC-ISCII source as it stands and in the others on their ISCII form, always before
// that form is written back into SourceText: a text that fails leaves SourceText as the caller gave it. An ISCII
// or PC-ISCII target keeps the codes as they are: both hold them, and the byte maps between the two carry them.
bool TargetKeepsCodes(const Call& call) {
  return call.targetCode == kIsciiCode || (call.targetCode == kPcIsciiCode && call.iscii.romanCase == 0);
}

void ReadCodes(Call& call, std::string& text, IsciiForm form = IsciiForm::kIscii) {
  if (call.iscii.codesRead || TargetKeepsCodes(call)) return;
  call.iscii.codesRead = true;
  // Most texts hold neither code, and stay as they are.
  const unsigned char atr = form == IsciiForm::kPcIscii ? 224 : 239;
  if (!std::memchr(text.data(), atr, text.size()) && !std::memchr(text.data(), 240, text.size())) return;
  thread_local std::string t_read;  // swapped with the text, so both keep their storage for later calls
  ReadAtrExt(text, t_read, form);
  text.swap(t_read);
}

// An ISCII-83 or SD-ISCII source becomes ISCII. The caller finds the ISCII form in SourceText afterwards when it
// fits there (it may be longer than the original text, which the caller's buffer was sized for).
bool ToIsciiSource(Call& call, int (*convert)(std::string_view, std::string&, const DataFolder&)) {
  std::string iscii;
  convert(call.current, iscii, call.folder);
  ReadCodes(call, iscii);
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
  if (call.sourceCode == kSdIsciiCode) {
    call.iscii.codesRead = true;  // SD-ISCII has no ATR or EXT codes
    if (ToIsciiSource(call, SdIsciiToIscii)) return true;
  }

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
    ReadCodes(call, call.current, IsciiForm::kPcIscii);
    PcIsciiToIscii(call.current, work);
    std::string target;
    IsciiToIscii7(work, target, call.folder);
    call.SetTarget(std::move(target));
    return;
  }
  if (key == 706) {
    Iscii7ToIscii(call.current, work, call.folder);
    ReadCodes(call, work);
    std::string target;
    IsciiToPcIscii(work, target);
    call.SetTarget(std::move(target));
    return;
  }

  // 2. A PC-ISCII source becomes ISCII (and the caller finds that form in SourceText).
  if (key >= 601 && key <= 605) {
    ReadCodes(call, call.current, IsciiForm::kPcIscii);
    PcIsciiToIscii(call.current, work);
    call.WriteBackSource(work);
    call.current = std::move(work);
    key -= 100;
    call.sourceFamily = kSl30Family;
  }
  // 3. A 7-bit ISCII source becomes ISCII (SourceText keeps the 7-bit text).
  if (key >= 701 && key <= 705) {
    Iscii7ToIscii(call.current, work, call.folder);
    ReadCodes(call, work);
    call.current = std::move(work);
    key -= 200;
    call.sourceFamily = kSl30Family;
  }
  // 4. An ISCII source: to sl30 text for the hubs and fonts, or straight to an ISCII-family target.
  if (key >= 501 && key <= 507) ReadCodes(call, call.current);
  if (key >= 501 && key <= 504) {
    thread_local std::string t_sl30;  // swapped with the text, so both keep their storage for later calls
    IsciiToSl30(call.current, t_sl30);
    call.current.swap(t_sl30);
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
  if (key == 606) {
    ReadCodes(call, call.current, IsciiForm::kPcIscii);
    call.SetTarget(call.current);
  }
}

void IsciiPostSteps(Call& call) {
  const IsciiCallState& steps = call.iscii;
  // Each step writes the scratch text and swaps it with the target, so that both keep their storage for the
  // thread's later calls.
  thread_local std::string t_out;
  std::string& out = t_out;
  if (steps.toIscii) {
    Sl30ToIscii(call.target, out, call.folder);  // the sl30 text is not needed after it
    call.target.swap(out);
  }
  const RomanCase letterCase = steps.romanCase == kRomanUpper   ? RomanCase::kUpper
                               : steps.romanCase == kRomanLower ? RomanCase::kLower
                                                                : RomanCase::kAsProduced;
  if (steps.toPcIscii && steps.romanCase != 0 && !steps.toIscii7) {
    // Roman letters straight from the ISCII text, which they read as its PC-ISCII form.
    IsciiToRoman(call.target, out, letterCase);
    call.target.swap(out);
    return;
  }
  if (steps.toPcIscii) {
    IsciiToPcIscii(call.target, out);
    call.target.swap(out);
  }
  if (steps.toIscii7) {
    IsciiToIscii7(call.target, out, call.folder);
    call.target.swap(out);
  }
  if (steps.romanCase != 0) {
    PcIsciiToRoman(call.target, out, letterCase);
    call.target.swap(out);
  }
}

}  // namespace glyphrecoder
