// SheetConv: converts the Devanagari text of a workbook (.xlsx; a legacy .xls goes through LibreOffice first)
// from the encodings of its cells' fonts into one output encoding, over the worksheets the user chose.
//
// The workbook is read and written directly as an Office Open XML package. On each chosen worksheet the cells of
// its used range (wherever it starts) are visited column by column, top to bottom. A text cell (shared or
// inline string) is converted from the code of its font (GetFontCode, with its dialogs) through ConvertCode and
// given the output font; a rich-text cell converts each of its pieces from its own font. Numbers, dates,
// truth values, error values and formulas are left exactly as they are, as is every part of the package that
// holds no converted text (charts, drawings, defined names, other sheets ...).
//
// The input is never written. The output is written once, at the end (or when the caller stops the walk),
// through a temporary name; a failure writes nothing.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QCheckBox>
#include <QPushButton>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "convfront.h"
#include "officefonts.h"
#include "quenbutton.h"
#include "scriptbutton.h"

namespace karvelo {

using OfficeResult = std::variant<std::monostate, bool, std::string>;

// The sheet choice of the component: entry k is true when the sheet at position k (from 1, every kind of sheet
// counted) is to be converted. Entry 0 is never used. SelectSheet fills it; xl2xl reads it.
std::vector<bool>& SelectedSheets();

// The names of a workbook's sheets in its order. Throws std::runtime_error with a message for the user.
std::vector<std::string> SheetNames(const std::filesystem::path& workbook);

class clsSheetConv {
 public:
  clsSheetConv();
  explicit clsSheetConv(std::shared_ptr<ConvFrontModule> front);
  ~clsSheetConv();

  // "True", "EmptyExcel", "OpFileOpen" or "False"; false when the caller stopped the conversion.
  OfficeResult xl2xl(const std::string& strInputFile, const std::string& strOutputFile,
                     const std::string& input_fcode, const std::string& output_fcode);
  std::u16string WriteUnicodeCorrection(const std::u16string& strOutput) const;
  void SelectSheet(const std::string& ExcelFileName);
  // The sheet choice made without the dialog, for a conversion that nobody watches: every worksheet of the
  // workbook (`names` empty) or the worksheets named (letter case aside). Gives the names of the worksheets
  // taken, in the workbook's order. Throws std::invalid_argument with a message for the user when the workbook has
  // no worksheet of a name given, and the package's or LibreOffice's error when it cannot be read.
  std::vector<std::string> TakeSheets(const std::string& ExcelFileName, const std::vector<std::string>& names);

  // The number of cells the conversion visits, set before the first event.
  int64_t MaxValueForProBar = 0;
  // The text cells the last conversion converted.
  int64_t ConvertedCells = 0;
  bool flgConvert = false;
  // Raised as the cells are visited; Count is the number of cells visited since the last event (a run of
  // empty cells of the used range is reported with the next cell that holds something).
  std::function<void(int64_t& Count)> ConvertStatusForExcel;

  const std::string& lastError() const { return lastError_; }
  office::OfficeFontState& fontState() { return *fonts_; }
  const office::OfficeFontState& fontState() const { return *fonts_; }

 private:
  class Walk;
  std::shared_ptr<ConvFrontModule> front_;
  std::shared_ptr<office::OfficeFontState> fonts_;
  std::string lastError_;
};

// FrmSelectSheet: "Select SpreadSheet".
class FrmSelectSheet : public QDialog {
  Q_OBJECT
 public:
  explicit FrmSelectSheet(const std::vector<std::string>& sheets, QWidget* parent = nullptr);
  QLabel* imgMain;
  QListWidget* lstSelFields;
  QCheckBox* optSelAllFields;
  QLabel* lblSelAllFields;
  QLabel* lblSelFields;
  ui::QuenButton* swfOk;
  ui::QuenButton* swfCancel;
  QLabel* cmdOk;
  QLabel* cmdCancel;
  QPushButton* cmdOk1;
  ui::ScriptButton* ScriptButton1;

  void okClick();
  void cancelClick();
  void listClick();
  void allClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool untickedByList_ = false;
};

}  // namespace karvelo
