// BatchConverter, the folder conversion program: a list of files of one input format converted in one run.
// Its logic lives in this library, which tests drive offscreen; the program itself sets up the host
// (ui/shared/host.h) and shows its window.
//
// Here: the program-wide strings through which its modal dialogs hand their results back.
#pragma once

#include <memory>
#include <string>

#include "host.h"

namespace karvelo::batch {

class frmBrowFolder;
class frmCreateFolder;

// Made once the host is set up and kept until the program ends, so a result carries over from one use of a
// dialog to the next.
struct Globals {
  explicit Globals(const ui::Host& host);
  ~Globals();

  const ui::Host& host;          // the program's host: its runner shows the dialogs
  std::string SelectedFolder;    // the folder dialog's open folder ("" after its Cancel image button)
  std::string SelectedFontCode;  // the font search's chosen font code ("" after Cancel)
  std::string NewFolderPath;     // the folder the new-folder dialog made ("" after its Cancel or a failure)

  // The folder dialogs once loaded: they stay loaded between uses (folderdialog.h).
  std::unique_ptr<frmBrowFolder> browFolder;
  std::unique_ptr<frmCreateFolder> createFolder;
};

}  // namespace karvelo::batch
