// CMsgBoxDv: every user message of the system, shown by identifier in the interface script on the form
// frmMsgBoxDv, with one of fourteen button styles. The answer is "Ok", "Cancel", or "" when the window was
// closed otherwise. The form waits through the form runner, so tests script the answer.
#pragma once

#include <QDialog>
#include <QLabel>

#include <functional>
#include <string>

#include "quenbutton.h"
#include "scriptbutton.h"

namespace karvelo::ui {

class frmMsgBoxDv : public QDialog {
  Q_OBJECT
 public:
  explicit frmMsgBoxDv(QWidget* parent = nullptr);

  QLabel* imgMain;
  QLabel* lblMsgDv;
  QuenButton* swfOk;
  QuenButton* swfCancel;
  QLabel* cmdOk;
  QLabel* cmdCancel;
  ScriptButton* ScriptButton1;

  std::string result;   // "Ok", "Cancel" or ""
  bool viewFlag = false;
  // Shows the conversion output (the View button of style 2).
  std::function<void()> view;

  void okClick();
  void cancelClick();
};

// The geometry that fits the box to a message of n characters (form height, label top, button top, in twips).
struct MsgBoxSize {
  int formHeight, labelTop, buttonTop;
};
MsgBoxSize MsgBoxFit(int n);

class CMsgBoxDv {
 public:
  CMsgBoxDv();
  std::string MsgBoxDv(const std::string& mMsgId, const std::string& mScriptMsg,
                       MBoxButtons mbButtonStyle = mbYesNo);

  // Prepares the form for a message as MsgBoxDv does, without waiting (the form gallery shows it this way).
  void prepare(frmMsgBoxDv& form, const std::string& mMsgId, const std::string& mScriptMsg, MBoxButtons style);

  // The file viewer the View button calls with FileName, FileDatabase, ConnectString, Code and TableName.
  using Viewer = std::function<void(const std::string& file, const std::string& database, const std::string& connect,
                                    const std::string& code, std::string& table)>;
  static void setViewer(Viewer viewer);

 private:
  std::filesystem::path appPath_;
};

}  // namespace karvelo::ui
