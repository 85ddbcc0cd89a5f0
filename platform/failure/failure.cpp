/*
 * Passes failure reports to one process-wide hook, or to stderr when none is installed. Box and
 * console reports both run through deliver(), which keeps a copy for the calling thread before it
 * calls out. The hook is shared between threads behind a lock, while the kept report belongs to
 * its own thread and needs none. The extern "C" functions work on the same state.
 */
#include "failure.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>

#include "files.h"

namespace karvelo {
namespace {

struct HookSlot {
  std::mutex lock;
  KarveloFailureHook hook = nullptr;
  void* user = nullptr;
};

// Built on first use, so a report made from another file's static constructor still finds a ready
// lock.
HookSlot& slot() {
  static HookSlot s;
  return s;
}

thread_local std::optional<Failure> t_last;

void deliver(KarveloFailureKind kind, std::string_view title, std::string_view text) {
  // Kept before the hook runs, so the hook can already read this report through
  // KarveloLastFailure.
  t_last = Failure{kind, std::string(title), std::string(text)};
  const Failure& f = *t_last;
  KarveloFailureHook hook;
  void* user;
  {
    // Hook and user pointer are copied as a pair, and the call comes after the lock is released. A
    // hook may therefore call KarveloSetFailureHook itself without waiting on a lock its own
    // thread holds.
    std::lock_guard<std::mutex> g(slot().lock);
    hook = slot().hook;
    user = slot().user;
  }
  if (hook) {
    hook(kind, f.title.c_str(), f.text.c_str(), user);
  } else if (kind == KARVELO_FAILURE_CONSOLE) {
    std::fprintf(stderr, "%s\n", f.text.c_str());
  } else {
    std::fprintf(stderr, "%s: %s\n", f.title.c_str(), f.text.c_str());
  }
}

// With size 4, "Save failed" becomes "Sav" and the terminator; a null or zero-sized buffer is left
// alone.
void copyCut(char* out, size_t size, const std::string& s) {
  if (!out || size == 0) return;
  size_t n = s.size() < size - 1 ? s.size() : size - 1;
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

}  // namespace

void reportFailure(std::string_view title, std::string_view text) { deliver(KARVELO_FAILURE_BOX, title, text); }
void reportConsole(std::string_view text) { deliver(KARVELO_FAILURE_CONSOLE, {}, text); }
std::optional<Failure> lastFailure() { return t_last; }
void clearLastFailure() { t_last.reset(); }

void LogErrorReporter::ReportError(const std::string& tag, int32_t number) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char when[32] = "";
  if (localtime_r(&now, &local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  const std::string line = std::string(when) + ", " + tag + ", " + std::to_string(number) + "\n";
  // One write of a line opened for appending: programs that report at the same moment never mix their lines.
  std::error_code ec;
  const std::filesystem::path folder = stateFolder();
  std::filesystem::create_directories(folder, ec);
  const int fd = ::open((folder / "errors.log").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) {
    [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
    ::close(fd);
  }
  reportConsole(component_ + ": error " + std::to_string(number) + " in " + tag);
}

}  // namespace karvelo

extern "C" {

void KarveloReportFailure(const char* title, const char* text) {
  karvelo::reportFailure(title ? title : "", text ? text : "");
}

void KarveloReportConsole(const char* text) { karvelo::reportConsole(text ? text : ""); }

void KarveloSetFailureHook(KarveloFailureHook hook, void* user) {
  auto& s = karvelo::slot();
  std::lock_guard<std::mutex> g(s.lock);
  s.hook = hook;
  s.user = user;
}

int KarveloLastFailure(char* title, size_t title_size, char* text, size_t text_size) {
  const auto& f = karvelo::t_last;
  if (!f) {
    // Both buffers become empty strings here, so a caller that ignores the result reads no stale
    // text.
    karvelo::copyCut(title, title_size, {});
    karvelo::copyCut(text, text_size, {});
    return 0;
  }
  karvelo::copyCut(title, title_size, f->title);
  karvelo::copyCut(text, text_size, f->text);
  return 1;
}

void KarveloClearLastFailure(void) { karvelo::clearLastFailure(); }

}  // extern "C"
