#include "wizard.h"

namespace karvelo::wizard {
namespace {

std::string product(const clsRegistry& registry, const char* name) {
  return registry.ReadValue(kHkeyLocalMachine, "Software\\Karvelo", name);
}

}  // namespace

CFormat::CFormat() : FormatConv(std::make_unique<CFormatConv>()) {}

Globals::Globals(const ui::Host& host)
    : objErrorReporter(host.errorReporter()),
      strAppPath(product(objRegistry, "AppPath")),
      strScript(product(objRegistry, "ScriptName")) {}

}  // namespace karvelo::wizard
