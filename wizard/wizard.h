// ConvertWizard, the conversion wizard: one file or table at a time, from the interface script through the input
// and the output to a run with progress. Its logic lives in this library, which tests drive offscreen; the
// program itself sets up the host (ui/shared/host.h) and starts the wizard.
//
// Here: the objects and values that the wizard's start-up makes and that every page shares for the whole run.
#pragma once

#include <memory>
#include <string>

#include "dialogs.h"
#include "documenttranscoder.h"
#include "host.h"
#include "msgboxdv.h"
#include "registry.h"

namespace karvelo::wizard {

// Holds the wizard's one format converter for the whole run: the input and output pages fill its two file
// descriptors, the progress page runs it. Made with its converter.
class CFormat {
 public:
  CFormat();
  std::unique_ptr<CFormatConv> FormatConv;
};

// The wizard's program-wide objects, made once the host is set up and kept until the program ends. The shared
// objects come first, in the order start-up makes them (objDialog, objMsgBox, objCFormat); then the install
// folder and the interface script are read from the registry values AppPath and ScriptName.
class Globals {
 public:
  explicit Globals(const ui::Host& host);

  clsRegistry objRegistry;
  std::shared_ptr<ErrorReporter> objErrorReporter;  // the host's: every error trap of the pages reports through it
  ui::CDialog objDialog;
  ui::CMsgBoxDv objMsgBox;
  CFormat objCFormat;
  std::string strAppPath;
  std::string strScript;
  std::string strExitAnswer;   // "Ok" or "Cancel": the answer to the last exit or stop question
  bool blnOutputUsed = false;  // set after a run, read by the output page
};

}  // namespace karvelo::wizard
