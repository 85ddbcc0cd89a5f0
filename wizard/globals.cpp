#include "wizard.h"

namespace karvelo::wizard {

CFormat::CFormat() : FormatConv(std::make_unique<CFormatConv>()) {
  FormatConv->NotifyCurValue = [this](int64_t CurrentVal) { FormatConv_NotifyCurValue(CurrentVal); };
}

void CFormat::FormatConv_NotifyCurValue(int64_t CurrentVal) {
  if (lastCount != nullptr) *lastCount = (CurrentVal >= 0 ? " " : "") + std::to_string(CurrentVal);
  if (display) display(CurrentVal);
}

Globals::Globals(const ui::Host& host)
    : objErrorReporter(host.errorReporter()), strAppPath(product("AppPath")), strScript(product("ScriptName")) {
  objCFormat.lastCount = &strLastCount;
}

std::string Globals::product(const char* name) const {
  return objRegistry.ReadValue(kHkeyLocalMachine, kProductKey, name);
}

void Globals::setProduct(const char* name, const std::string& value) {
  objRegistry.WriteValue(kHkeyLocalMachine, kProductKey, name, value);
}

}  // namespace karvelo::wizard
