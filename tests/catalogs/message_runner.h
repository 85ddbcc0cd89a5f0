// A scripted runner that answers every message box with OK and notes its message identifier.
#pragma once

#include <string>
#include <vector>

#include "msgboxdv.h"
#include "runner.h"

namespace karvelo::catalogs::test {

class MessageRunner : public ui::ScriptedRunner {
 public:
  std::vector<std::string> ids;
  void runModal(QDialog& form) override {
    if (auto* box = qobject_cast<ui::frmMsgBoxDv*>(&form)) {
      shown.push_back(form.objectName());
      ids.push_back(box->ScriptButton1->DEVMsgId);
      return;
    }
    ScriptedRunner::runModal(form);
  }
};

}  // namespace karvelo::catalogs::test
