// BatchConverter, the folder conversion program: a list of files of one input format converted in one run.
// Its logic lives in this library, which tests drive offscreen; the program itself sets up the host
// (ui/shared/host.h) and shows its window.
//
// Here: the program-wide strings through which its modal dialogs hand their results back.
#pragma once

#include <string>

#include "host.h"

namespace karvelo::batch {

// Made once the host is set up and kept until the program ends, so a result carries over from one use of a
// dialog to the next.
struct Globals {
  explicit Globals(const ui::Host& host);

  const ui::Host& host;          // the program's host: its runner shows the dialogs
  std::string SelectedFolder;    // the folder dialog's open folder ("" after its Cancel image button)
  std::string SelectedFontCode;  // the font search's chosen font code ("" after Cancel)
};

}  // namespace karvelo::batch
