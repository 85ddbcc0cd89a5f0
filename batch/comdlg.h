// clsComdlg: the folder program's own file dialogs. It opens Qt's own open and save dialog (multiple selection
// included) and folder dialog, and hands the choice back as plain properties and two collections, in the form
// the system's common dialog reported it: one full path, or a folder with the names chosen in it.
//
// The dialogs wait through the form runner (ui/shared/runner.h) under the objectName "clsComdlg", so tests and
// tools script them.
#pragma once

#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace karvelo::batch {

// The dialog flags the class sets, clears and reports.
enum ComdlgFlag : int32_t {
  OFN_READONLY = 0x1,
  OFN_OVERWRITEPROMPT = 0x2,
  OFN_HIDEREADONLY = 0x4,
  OFN_NOCHANGEDIR = 0x8,
  OFN_ALLOWMULTISELECT = 0x200,
  OFN_PATHMUSTEXIST = 0x800,
  OFN_FILEMUSTEXIST = 0x1000,
  OFN_EXPLORER = 0x80000,
  OFN_LONGNAMES = 0x200000,
};

// What a file dialog hands back, as the common dialog reports it: the file buffer (the chosen path, or for a
// choice of several files the folder and the names with a NUL after each but the last), the file title (empty
// after a choice of several), where the first name begins in the buffer (nFileOffset, counted from 0) and where
// its extension begins (nFileExtension, 0 when it has none).
struct DialogReturn {
  std::string file;
  std::string fileTitle;
  int nFileOffset = 0;
  int nFileExtension = 0;
};

// The return for the full paths a dialog gave: one path as it stands, several as their folder and names.
DialogReturn dialogReturn(const std::vector<std::string>& chosen);

class clsComdlg {
 public:
  clsComdlg() = default;

  void setAllowMultiSelect(bool on);
  void setDialogTitle(const std::string& title) { title_ = title; }

  // Written as "text|pattern|text|pattern" or as the list of its parts. Read back: nothing (an empty variant)
  // while FilterIndex is 0, else the pair at FilterIndex as "text|pattern"; throws std::out_of_range (a
  // subscript out of range) for an index past the pairs.
  void setFilter(const std::string& filter);
  void setFilter(const std::vector<std::string>& parts);
  std::optional<std::string> Filter() const;
  int32_t FilterIndex() const { return filterIndex_; }
  void setFilterIndex(int32_t index) { filterIndex_ = index; }

  void setRestoreCurDir(bool on);
  void setExistFlags(int32_t bits) { flags_ |= bits; }
  void setCheckBoxVisible(bool visible);
  bool CheckBoxSelected() const { return (flags_ & OFN_READONLY) != 0; }
  void setCheckBoxSelected(bool on);
  int32_t Flags() const { return flags_; }

  // Written: the preset of the name box (a text over 260 characters is ignored), the folder the dialog opens
  // in, and the default extension (dots removed, at most three characters, lower case). Read: the last
  // successful dialog's results.
  const std::string& FileName() const { return fileName_; }
  void setFileName(const std::string& preset);
  const std::string& FileTitle() const { return fileTitle_; }
  const std::string& Directory() const { return directory_; }
  void setDirectory(const std::string& initial) { initialDir_ = initial; }
  const std::string& Extension() const { return extension_; }
  void setExtension(const std::string& extension);
  // Every file chosen by the successful dialogs of this object, in order.
  const std::vector<std::string>& FileNames() const { return fileNames_; }
  const std::vector<std::string>& FileTitles() const { return fileTitles_; }

  // True when the user made a choice; a cancelled dialog changes no result.
  bool ShowOpen();
  bool ShowSave();
  // The folder the user chose, or "" when cancelled.
  std::string GetFolder(QWidget* owner, const std::string& title);

  // Takes a dialog's return into the results, as every successful dialog does.
  void takeReturn(const DialogReturn& r);

 private:
  bool showFileDialog(bool open);
  void setFlag(int32_t flag, bool on);

  int32_t flags_ = OFN_EXPLORER | OFN_LONGNAMES | OFN_HIDEREADONLY;
  std::string title_, filter_, preset_, initialDir_, defaultExt_;
  int32_t filterIndex_ = 0;
  std::string fileName_, fileTitle_, directory_, extension_;
  std::vector<std::string> fileNames_, fileTitles_;
};

}  // namespace karvelo::batch
