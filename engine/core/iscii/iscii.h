// The ISCII family of the engine: the byte-level converters between ISCII and its variants, ISCII to sl30,
// the sl30-to-ISCII encoder and PC-ISCII to Roman.
//
// Every converter takes its input and an output string and returns the length of the result. The results grow
// as needed: none of these converters has a fixed result limit. Table files are read from the data folder at every
// call, so a changed file takes effect at the next call; a missing one is reported (a failure box, or a console
// report for the three files whose readers write to the console) and ends the conversion (ConversionFailure).
#pragma once

#include <string>
#include <string_view>

#include "data_folder.h"

namespace glyphrecoder {

// ISCII-83 to ISCII ("iscii83.prv", "fullchar83.prv").
int Iscii83ToIscii(std::string_view input, std::string& output, const DataFolder& folder);

// SD-ISCII to ISCII ("Sdiscii.prv", "fullchrs.prv").
int SdIsciiToIscii(std::string_view input, std::string& output, const DataFolder& folder);

// ISCII to PC-ISCII and back, byte by byte (no tables).
int IsciiToPcIscii(std::string_view input, std::string& output);
int PcIsciiToIscii(std::string_view input, std::string& output);

// 7-bit ISCII to ISCII ("iscii7.prv") and back ("iscii2iscii7.prv").
int Iscii7ToIscii(std::string_view input, std::string& output, const DataFolder& folder);
int IsciiToIscii7(std::string_view input, std::string& output, const DataFolder& folder);

// Puts a reph (RA halant) before the last full character of the text; setFile names the full-character set.
// Returns 1 when it inserted, 0 when the text has no full character after its first byte.
int InsertReph(std::string& text, std::string_view setFile, const DataFolder& folder);

// Puts a rakar (halant RA) behind the last full character of the text ("fullchar83.prv"); 1 or 0 as above.
int InsertRakar(std::string& text, const DataFolder& folder);

// The byte forms that hold IS 13194's ATR and EXT codes: ISCII (ATR 239, EXT 240) and PC-ISCII (ATR 224, EXT 240).
enum class IsciiForm { kIscii, kPcIscii };

// Copies the text without its ATR codes of a display attribute, the default script or Devanagari; ends the
// conversion (ConversionFailure, no box) at an ATR code of another script or of no defined attribute, at an EXT
// code, and at either code cut off by the end of the text.
int ReadAtrExt(std::string_view input, std::string& output, IsciiForm form);

// ISCII to sl30. Changes the input too: every backquote (96) it reaches becomes a double quote (34). The output
// is written in place: it must not be the input.
int IsciiToSl30(std::string& input, std::string& output);

// sl30 to ISCII ("iscii.prv", "fullchar.prv", "halfchar.prv"). Rewrites its text with the pre-pass that moves the
// pre-positioned nukta signs behind their letter.
int Sl30ToIscii(std::string& text, std::string& output, const DataFolder& folder);

// PC-ISCII to Roman letters, every word capitalised. The output is written in place: it must not hold the input.
int PcIsciiToRoman(std::string_view input, std::string& output);

// The letter cases of the Roman targets: every letter small, every letter a capital, or every word capitalised.
enum class RomanCase { kLower, kUpper, kAsProduced };

// The same in one of the letter cases (the letters of an English run in it too), and the same from ISCII text, which
// is read as its PC-ISCII form (IsciiToPcIscii) would be.
int PcIsciiToRoman(std::string_view input, std::string& output, RomanCase letterCase);
int IsciiToRoman(std::string_view input, std::string& output, RomanCase letterCase);

}  // namespace glyphrecoder
