// CodeCatalog: the font-code lists of the system's forms, and the default font of each code.
//
// The font database is Main.dll in the install folder (FontCode, FontList, Product, Vender) and User.dll in
// the "Karvelo Shared" folder (EnglishList, UserList, and FontCode, Product and Vender, which the wizard's
// first run turns into links to Main.dll's tables). Schemas: data/fontdb/main.sql and user.sql.
//
// A code list is the FontCode rows whose FileType holds a list type, ordered by Font_Code. Each row becomes a
// code list entry "Font_Code;Font_Code_Id,OPType": the combo shows the text before the ";" and takes as item
// data the number that the entry's last two characters begin with (the output list type that goes with an
// input code).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "listcontrol.h"

namespace karvelo::catalogs {

// The list type as the lists are looked up: a number gets at least two digits ("1" and "001" read "01"),
// "WI" in any case reads "IP", any other text is kept.
std::string CodeListType(std::string_view type);

// The code list entry of a FontCode row, its display text and its item data.
std::string CodeListEntry(std::string_view fontCode, int64_t fontCodeId, std::string_view opType);
std::string EntryDisplayText(std::string_view entry);
// The number the last two characters begin with (blanks before it skipped), or 0.
int32_t LastTwoValue(std::string_view text);

// User.dll: "Karvelo Shared" under the common-files folder, the value CommonFilesDir of
// Software\Microsoft\Windows\CurrentVersion, or under the per-user state folder when that value is not set.
std::filesystem::path UserDatabasePath();

class AddCodeList {
 public:
  AddCodeList();

  void setCode(std::vector<std::string> list) { code_ = std::make_unique<std::vector<std::string>>(std::move(list)); }
  std::vector<std::string>& Code();

  // The Font_Code_Id of the code named FontCode. Throws db::DbError 3021 when no row has that name, or the
  // database's error when Main.dll cannot be opened.
  std::string GetCodeItem(const std::string& FontCode);
  // The code's DefaultFont, read through User.dll; "" when it cannot be read.
  std::string ReadDefaultFont(const std::string& FontCode);
  // Stores strFont as the code's DefaultFont in Main.dll. Throws db::DbError (3021 for a code without a row,
  // the database's error when Main.dll cannot be written); nothing is written then.
  void SaveDefaultFont(const std::string& strFontCode, const std::string& strFont);
  // Fills the box with the code list of the list type; a list that cannot be loaded leaves the previous one.
  void AddComboList(ui::ListControl& cmbObj, const std::string& FileType);
  // Copies every code's DefaultFont from Main.dll into User.dll's FontCode rows.
  void RestoreDefaultFonts();
  // The English-input entry: the box holds "Ascii (English) Files" when FileType is exactly "ETH".
  void AddComboListEng(ui::ListControl& cmbObj, const std::string& FileType);
  // The output codes for English input. Throws db::DbError when Main.dll cannot be read or nothing qualifies.
  void AddComboListEngOp(ui::ListControl& cmbObj);

 private:
  void LoadCodes(const std::string& type);
  std::unique_ptr<std::vector<std::string>> code_;
};

}  // namespace karvelo::catalogs
