// A test-only driver of the wizard program: when the environment variable KARVELO_WIZARD_SCRIPT names a file of
// actions, the program runs them against its pages by control name, answers its modal forms and message boxes as
// the file says, and writes what it saw to the file KARVELO_WIZARD_LOG. Nothing of it runs otherwise.
//
// One action a line ("#" begins a remark); <page> is the page number (CurrentForm), <control> a control's name:
//   wait <page> [ms]                   until the page is on show (at most ms, default 30000)
//   click <page> <control>             an image button's Click, a caption's click, an option or check box set
//   press <page> <control>             an image button's mouse press (MouseDown)
//   set <page> <control> <text>        a list's entry (chosen as a person does), a text box's text or a label's caption
//   unset <page> <control> <text>      an entry of a list of several choices no longer chosen (a person's click on it)
//   descriptor ip|op <member> <value>  ConnectStr, FileName, TableName or Code of the format converter's side
//   fields                             the field choice of the input table (the format converter's SelFields)
//   registry <subkey> <name> <value>   a value of HKEY_LOCAL_MACHINE (subkey under Software\Karvelo, "." itself)
//   answer Ok|Cancel                   the answer to the next message box (without one: Cancel)
//   modal <form> <verb> <control> [<text>]   for the next showing of that form: click, press, set or unset a
//                                      control
//   at <ms> <action>                   the action after ms, while the later lines go on
//   watch <page> <control> <file>      every new value of a progress bar, with the time, written to the file
//   quit                               ends the program
// The log has one line for each form, message and plain box shown ("form NAME", "message ID ANSWER",
// "plain TEXT"), for each failure of an action ("error LINE: WHY") and "done" after the last action.
#pragma once

#include <memory>

#include "wizard.h"

namespace karvelo::wizard {

class ScriptDriver {
 public:
  virtual ~ScriptDriver() = default;
  // Runs the actions once the event loop runs.
  virtual void start(PageFrame& frame) = 0;
};

// The driver the environment asks for (its form runner installed), or nothing.
std::unique_ptr<ScriptDriver> scriptDriverFromEnvironment();

}  // namespace karvelo::wizard
