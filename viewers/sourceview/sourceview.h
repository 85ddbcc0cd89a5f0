// SourceView: a sample of an input (a plain text file, an RTF file or a table) converted into a preview target
// and shown in a display font, so that the user can confirm or change the input's font code and direction.
//
//   clsFileInfo   one side of a sample conversion (file, table, font code, database, connect string, font).
//   MyDataSrc     converts the sample (Convert), shows it (ViewFile) and removes its preview (DeleteTempFiles).
//   SourceViewer  shows a preview target: text and RTF in the form ViewRTF (a rich-text pane), tables in the
//                 form ViewData (a grid); documents, workbooks and publications in their own applications.
//
// Preview targets are files named "<day><month><minute><second>.tmp" in the user's own preview folder
// (<state folder>/preview, private to the user); the install folder is read-only and never written. Clean-up
// removes only files of that folder that end in ".tmp": whatever else a descriptor names is left alone.
//
// The state shared by every MyDataSrc and both forms is one SourceViewState per process (tests make their own).
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextEdit>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "quenbutton.h"
#include "scriptbutton.h"

namespace karvelo {
class ClsNewModara;
}
namespace karvelo::ui {
class CMsgBoxDv;
}

namespace karvelo::sourceview {

// Text attributes of one side.
struct PreviewFont {
  std::string Name;
  int32_t Size = 0;
  bool Bold = false, Italic = false, Underline = false, Strikethrough = false;
};

class clsFileInfo {
 public:
  std::string FileName, TableName, FontCode, FileDatabase, ConnectString;
  // Created on first use.
  std::shared_ptr<PreviewFont> Font();
  void setFont(std::shared_ptr<PreviewFont> f) { font_ = std::move(f); }
  // Nothing in the component reads the delimiter; it is kept as given.
  std::string TextFileDilimiter;

 private:
  std::shared_ptr<PreviewFont> font_;
};

class ViewRTF;
class ViewData;

// The component-wide state and what the component uses of its surroundings.
class SourceViewState {
 public:
  SourceViewState();
  ~SourceViewState();
  static SourceViewState& process();

  std::shared_ptr<clsFileInfo> SharedInputInfo, SharedOutputInfo;
  std::string SharedFontCode, SharedFontCodeID;
  int32_t SharedFontCodeListIndex = 0;
  bool SharedPreviewAccepted = false;
  int64_t SampleCount = 0;

  // The conversion front (made on first use).
  ClsNewModara& converter();
  void setConverter(std::shared_ptr<ClsNewModara> f) { front_ = std::move(f); }
  // Lets the message loop run once (processEvents when there is an application).
  std::function<void()> pump;
  void yieldOnce();
  // The folder of the preview targets (empty: <state folder>/preview). Made private to the user on first use.
  std::filesystem::path previewFolder;
  std::filesystem::path previews();
  // Whether a path is one of the component's own preview targets: a file ending ".tmp" directly in the
  // preview folder. Nothing else is ever deleted by the component.
  bool isOwnPreview(const std::string& path);
  // Deletes the file when it is one of the component's own preview targets.
  void removePreview(const std::string& path);
  // ReadRtfFile of libRtfPlain.so (bound from the install folder at its first call).
  using RtfSink = void (*)(const uint16_t* chunk);
  std::function<int32_t(RtfSink, const std::string&)> readRtfFile;
  // The registry (HKEY_LOCAL_MACHINE; "" for a missing value). Empty file: the user's store.
  std::filesystem::path registryFile;
  std::string readSetting(const std::string& subkey, const std::string& name) const;
  void writeSetting(const std::string& subkey, const std::string& name, const std::string& value);
  // The clock the preview names are made from (tests fix it).
  std::function<std::time_t()> clock;

  // The forms, loaded on first use and unloaded after each preview.
  ViewRTF& viewRtf();
  ViewData& viewData();
  bool viewRtfLoaded() const { return viewRtf_ != nullptr; }
  void unloadViewRtf();
  void unloadViewData();

 private:
  std::shared_ptr<ClsNewModara> front_;
  std::unique_ptr<ViewRTF> viewRtf_;
  std::unique_ptr<ViewData> viewData_;
};

class MyDataSrc {
 public:
  explicit MyDataSrc(SourceViewState& state = SourceViewState::process());

  std::shared_ptr<clsFileInfo> InputInfo();
  void setInputInfo(std::shared_ptr<clsFileInfo> f) { input_ = std::move(f); }
  std::shared_ptr<clsFileInfo> OutputInfo();
  void setOutputInfo(std::shared_ptr<clsFileInfo> f) { output_ = std::move(f); }

  // Runs the sample conversion; never fails towards the caller.
  void Convert();
  int32_t PercentConvert() const { return percentage_; }
  // Above 100 shows "Invalid Input. value must be less than or equal to 100" and stores 100.
  void setPercentConvert(int64_t value);
  std::string GetWhichOptionSelcted();
  bool SetDefaultOutput() const { return defaultOutput_; }
  void setSetDefaultOutput(bool value);
  std::monostate Max() const { return {}; }
  void setMax(int64_t) {}
  std::string FontCodeID;
  int32_t FontCodeListIndex = 0;
  std::string FontCode;
  void ViewFile();
  void DeleteTempFiles();

  // The sample roads (public for the forms' View and for tests).
  void SampleText();
  bool SampleTxtToTxt(const std::string& in, const std::string& out, int32_t inCode, int32_t outCode);
  bool SampleTxtToRtf(const std::string& in, const std::string& out, int32_t inCode, int32_t outCode);
  void SampleRtfToTxt(const std::string& in, const std::string& out, int32_t inCode, int32_t outCode,
                      const std::string& outConnect);
  void SampleRtfToRtf(const std::string& in, const std::string& out, int32_t inCode, int32_t outCode,
                      const std::string& outConnect);
  void SampleTables();
  // The preview's output table: the input table's fields in order (basConvert).
  void mCreateFile();
  // A new preview target name in the preview folder.
  std::string previewName();

 private:
  void SampleByFormat();
  void ApplyDefaultOutput();
  void ClearPreviewTarget();

  SourceViewState& state_;
  std::shared_ptr<clsFileInfo> input_, output_;
  std::shared_ptr<PreviewFont> OutputFont;
  int32_t percentage_ = 0;
  bool defaultOutput_ = false;
};

// One piece of plain text as the sample conversion filters it (line breaks, the two control sequences, code 30).
std::string FilterPiece(std::string_view piece);

// The rounding of the table sample: the number of records of a table of `count` records that a preview
// converts at `percent`.
int64_t SampleRecords(int64_t count, int32_t percent);

class SourceViewer {
 public:
  explicit SourceViewer(SourceViewState& state = SourceViewState::process());
  void ViewFile(const std::string& FileName, const std::string& FileDatabase, const std::string& Connectstr,
                const std::string& Code, std::string TableName = {});
  // A message box a host may hand over; the viewer makes its own for each message.
  std::shared_ptr<ui::CMsgBoxDv> devmsgbox;

 private:
  SourceViewState& state_;
};

// What both preview forms share: the code choice, the options, View, Ok and Cancel.
class PreviewForm : public QDialog {
  Q_OBJECT
 public:
  PreviewForm(SourceViewState& state, const char* name, bool text);
  SourceViewState& state;
  const bool isText;

  QLabel* Image1;
  QLabel* lblFileName;
  QComboBox* Combo1;
  QComboBox* Combo2;
  QComboBox* cmbCodeIp;
  QRadioButton* optNonWeb;
  QRadioButton* optWeb;
  QRadioButton* OptEngToMarathi;
  QRadioButton* OptMarathiToEng;
  QLabel* lblNonWeb;
  QLabel* lblWeb;
  QLabel* lblEngToMarathi;
  QLabel* lblMarathiToEnglish;
  QLabel* lblCode;
  ui::QuenButton* swfView;
  ui::QuenButton* swfOk;
  ui::QuenButton* swfCancel;
  QLabel* cmdGo;
  QLabel* cmdOk;
  QLabel* cmdCancel;
  ui::ScriptButton* ScriptButton1;

  // Selects the option named by a RefCodeFile value ("NW", "WB", "EtoM", "MtoE"; anything else: none).
  void selectByRefCode(const std::string& ref);
  // Selects an entry of the code box from code (runs the box's handler, as the user's choice does).
  void setListIndex(int index);
  // Puts the code's display name in the box (selecting its entry when the list has it).
  void setCodeText(const std::string& code);
  std::string codeText() const;
  void activate();
  void viewClick();
  void okClick();
  void cancelClick();
  // The handlers run by the user's clicks: a failure shows its message and leaves the program running.
  void guarded(const std::function<void()>& step);

 protected:
  void codeClick();
  void optionChosen(QRadioButton* option);
  virtual void clearPreview() = 0;
  virtual void showPreview() = 0;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;
};

class ViewRTF : public PreviewForm {
  Q_OBJECT
 public:
  explicit ViewRTF(SourceViewState& state);
  QTextEdit* RichTextBox1;
  QCheckBox* Check1;  // bold
  QCheckBox* Check3;  // italic
  QCheckBox* Check2;  // underline
  void load();
  void unload();
  void loadPane(const std::string& file);
  void sizeClick();
  void selectionChanged();
  void paneClick();

 protected:
  void clearPreview() override;
  void showPreview() override;
  bool eventFilter(QObject* o, QEvent* e) override;
};

class ViewData : public PreviewForm {
  Q_OBJECT
 public:
  explicit ViewData(SourceViewState& state);
  QTableWidget* MSFlexGrid1;
  // The data control: connect string, database and record source of the grid.
  std::string Connect, database, recordSource;
  void load();
  void unload();
  void refresh();
  void faceClick();
  void sizeClick();

 protected:
  void clearPreview() override;
  void showPreview() override;
};

}  // namespace karvelo::sourceview
