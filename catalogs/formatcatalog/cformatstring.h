// FormatCatalog: the document-format lists, CFormatString.
//
// A format list is the text file "format<type>.dll" of the install folder (type "IP" or "WI" for the inputs,
// "01" to "04" for the outputs; a number gets two digits, so "1" reads format01.dll). Each line is one format:
//   display name , connect string , description | pattern , NN
// where NN, the last two characters, begin with the item data (for an input format, the type of the output
// list that goes with it). The files are generated from data/formatlists/formats.tsv.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "listcontrol.h"

namespace karvelo::catalogs {

// A format list that cannot be read, or a line that lacks the part asked for.
class FormatListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file name of a list type: "format" + the type with at least two digits when it is a number + ".dll".
std::string FormatListFileName(std::string_view FileType);

class CFormatString {
 public:
  CFormatString();

  void setFormatString(std::vector<std::string> lines) {
    lines_ = std::make_unique<std::vector<std::string>>(std::move(lines));
  }
  std::vector<std::string>& FormatString();

  // Reads the list into FormatString. A list that cannot be read throws FormatListError and leaves
  // FormatString as it was.
  void AddFormatListItemSet(const std::string& FileType);
  // The filter "description|pattern" of the Index-th format (from 1). Throws FormatListError.
  std::string GetFilterString(const std::string& FileType, int Index);
  // The display names, with their item data. Throws FormatListError (the box untouched when the list cannot
  // be read; the formats before a line without a comma stay in it).
  void AddComboList(ui::ListControl& cmbObj, const std::string& FileType);
  // The file patterns (the text between the first "|" and the comma after it; a line without "|" gives its
  // display name). Throws FormatListError.
  void AddPattrenList(ui::ListControl& cmbObj, const std::string& FileType);
  // The connect string of the Index-th format (from 1), or "" when the list, the line or the field is missing.
  std::string GetConnectString(const std::string& FileType, int Index);

 private:
  const std::string& line(int Index);
  std::unique_ptr<std::vector<std::string>> lines_;
};

}  // namespace karvelo::catalogs
