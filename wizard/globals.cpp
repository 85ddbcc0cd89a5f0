#include "wizard.h"

namespace karvelo::wizard {

CFormat::CFormat() : FormatConv(std::make_unique<CFormatConv>()) {}

Globals::Globals(const ui::Host& host)
    : objErrorReporter(host.errorReporter()), strAppPath(product("AppPath")), strScript(product("ScriptName")) {}

std::string Globals::product(const char* name) const {
  return objRegistry.ReadValue(kHkeyLocalMachine, kProductKey, name);
}

void Globals::setProduct(const char* name, const std::string& value) {
  objRegistry.WriteValue(kHkeyLocalMachine, kProductKey, name, value);
}

}  // namespace karvelo::wizard
