// WordConv: converts a Word document (.docx; a legacy .doc goes through LibreOffice first) into a new document
// whose Devanagari text is in the chosen output encoding.
//
// The document is read and written directly as an Office Open XML package. The walk takes the paragraphs of
// the main text (tables and text boxes included), then of the headers, footers, footnotes, endnotes and
// comments, in document order; inside a paragraph it takes the runs of uniform formatting (runs of equal
// formatting that Word split for proofing or editing marks are joined, so that a letter written across two of
// them converts whole). Each run is converted from the code of its own font (GetFontCode, with its dialogs)
// to the output code through ConvertWordText and ConvertCode, and given the output font; text between the
// English marks "(((" and ")))" is set in "Times New Roman" and loses the marks. Everything else of the package
// (styles, numbering, tables, section properties, images, hyperlinks, fields, bookmarks, comments' anchors)
// stays as it was: parts without text to convert are copied byte for byte, and the converted parts keep every
// element that is not converted text.
//
// The input is never written. The output is written once, at the end (or when the caller stops the walk), to a
// temporary name that is then renamed over it; a failure writes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "convfront.h"
#include "officefonts.h"

namespace karvelo {

// The result of WordConv: the text "True", "EmptyDoc" or "OpFileOpen"; false when the caller stopped the walk;
// empty after any other failure (lastError() says what).
using OfficeResult = std::variant<std::monostate, bool, std::string>;

class clsWordConv {
 public:
  clsWordConv();
  explicit clsWordConv(std::shared_ptr<ConvFrontModule> front);
  ~clsWordConv();

  int64_t CharacterCount = 0;
  // The runs of uniform formatting the last conversion converted.
  int64_t ConvertedRuns = 0;
  bool flgConvert = false;
  std::string FontCodeIp, FontCodeOp;
  bool StopProcess() const { return false; }
  void setStopProcess(bool) {}

  // Raised once for every paragraph walked, with its length in characters (its mark included) before its
  // conversion. The handler may set flgConvert to false to stop before the next paragraph.
  std::function<void(int64_t& Count)> ConvertStatus;

  // strInput and strOutput are file names; srcId matters only for English text (1100004); trgId is the
  // output code.
  OfficeResult WordConv(const std::string& strInput, int32_t srcId, const std::string& strOutput, int32_t trgId);

  // One run's text converted from S to T (Unicode in and out: a run in a legacy font holds the characters
  // that stand for its bytes).
  std::u16string ConvertWordText(const std::u16string& text, int32_t S, int32_t T);

  // What went wrong in the last WordConv that gave an empty result.
  const std::string& lastError() const { return lastError_; }

  office::OfficeFontState& fontState() { return *fonts_; }
  const office::OfficeFontState& fontState() const { return *fonts_; }

 private:
  class Walk;
  // The bytes of a text in code S converted to code T; nothing when nothing came back for a text of substance.
  std::optional<std::string> convertBytes(std::string W, int32_t S, int32_t T);
  int32_t DocCode = 0;
  std::shared_ptr<ConvFrontModule> front_;
  std::shared_ptr<office::OfficeFontState> fonts_;
  std::string lastError_;
};

}  // namespace karvelo
