// Test access to the stand-in libraries: their paths (given by the build) and their call records.
#pragma once

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace fakes {

inline void* open(const char* path) {
  void* h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!h) throw std::runtime_error(std::string("cannot load ") + path + ": " + dlerror());
  return h;
}

template <typename F>
F bind(void* h, const char* name) {
  void* f = dlsym(h, name);
  if (!f) throw std::runtime_error(std::string("no entry ") + name);
  return reinterpret_cast<F>(f);
}

struct Engine {
  static std::filesystem::path path() { return FAKE_ENGINE_PATH; }
  void* h = open(FAKE_ENGINE_PATH);
  ~Engine() { dlclose(h); }
  int calls() const { return bind<int (*)()>(h, "FakeEngineCallCount")(); }
  std::string text(int i) const { return bind<const char* (*)(int)>(h, "FakeEngineCallText")(i); }
  // The folder the call read its tables from (the one it was told, else the current directory).
  std::string tableFolder(int i) const { return bind<const char* (*)(int)>(h, "FakeEngineCallFolder")(i); }
  void reset() const { bind<void (*)()>(h, "FakeEngineReset")(); }
};

#ifdef FAKE_TRANSLIT_PATH
struct Translit {
  static std::filesystem::path path() { return FAKE_TRANSLIT_PATH; }
  void* h = open(FAKE_TRANSLIT_PATH);
  ~Translit() { dlclose(h); }
  int calls() const { return bind<int (*)()>(h, "FakeTranslitCallCount")(); }
  std::string phrase(int i) const { return bind<const char* (*)(int)>(h, "FakeTranslitPhrase")(i); }
  std::string folder(int i) const { return bind<const char* (*)(int)>(h, "FakeTranslitFolder")(i); }
  int interactive(int i) const { return bind<int (*)(int)>(h, "FakeTranslitInteractive")(i); }
  std::string language(int i) const { return bind<const char* (*)(int)>(h, "FakeTranslitLanguage")(i); }
  void reset() const { bind<void (*)()>(h, "FakeTranslitReset")(); }
};
#endif

}  // namespace fakes
