#include "engine_registry.h"

#include <atomic>
#include <functional>
#include <unordered_map>
#include <string>

namespace glyphrecoder {
namespace {

struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using EngineMap = std::unordered_map<std::string, Engine, NameHash, std::equal_to<>>;

// Filled while the library starts, read only afterwards (every call looks its engines up).
EngineMap& Registry() {
  static EngineMap registry;
  return registry;
}

std::atomic<uint64_t> g_version{1};

}  // namespace

uint64_t EngineRegistryVersion() { return g_version.load(std::memory_order_acquire); }

EngineRegistration::EngineRegistration(std::string_view name, Engine engine) {
  Registry().emplace(std::string(name), engine);
  g_version.fetch_add(1, std::memory_order_acq_rel);
}

Engine ReplaceEngine(std::string_view name, Engine engine) {
  g_version.fetch_add(1, std::memory_order_acq_rel);
  auto it = Registry().find(name);
  if (it == Registry().end()) {
    if (engine) Registry().emplace(std::string(name), engine);
    return nullptr;
  }
  Engine previous = it->second;
  if (engine) {
    it->second = engine;
  } else {
    Registry().erase(it);
  }
  return previous;
}

Engine FindEngine(std::string_view name) {
  auto it = Registry().find(name);
  return it == Registry().end() ? nullptr : it->second;
}

// The hub converters are the engines of the two hub classes.
GLYPHRECODER_ENGINE(SuchiToSl30);
GLYPHRECODER_ENGINE(Sl30ToSuchi);

}  // namespace glyphrecoder
