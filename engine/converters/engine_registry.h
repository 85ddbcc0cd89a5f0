// Engines and how a converter class finds them.
//
// An engine is a function over a converter: it reads InputText and the tables that the class loaded just before
// it and leaves its result in OutputBuffer. The family table names every class's two engines; each engine is
// defined in a file of its own and registered under its name:
//
//   namespace glyphrecoder {
//   void KrutiToSl30(FontConverter& fc) { ... }
//   GLYPHRECODER_ENGINE(KrutiToSl30);
//   }
//
// A class whose engines are not all registered is not built: the factories refuse it with a clear text.
#pragma once

#include <cstdint>
#include <string_view>

#include "font_converter.h"

namespace glyphrecoder {

using Engine = void (*)(FontConverter&);

// The engine registered under the name, or null.
Engine FindEngine(std::string_view name);

// Puts an engine under a name in place of the one registered there and returns that one (null when none was).
// Tests use it to stand in for engines; the library itself never calls it.
Engine ReplaceEngine(std::string_view name, Engine engine);

// A number that changes whenever an engine is registered or replaced (so a caller may keep what it found).
uint64_t EngineRegistryVersion();

struct EngineRegistration {
  EngineRegistration(std::string_view name, Engine engine);
};

}  // namespace glyphrecoder

#define GLYPHRECODER_ENGINE(Name) \
  static const ::glyphrecoder::EngineRegistration kEngineRegistration##Name { #Name, &Name }
