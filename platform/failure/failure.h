// Failure reports of the native libraries.
//
// The libraries tell the user about a failed step with a title and a text (a message box on the desktop the
// engine was first written for). Here every such report goes through one process-wide hook: by default it is
// written to stderr, a host program installs its own (a Qt program shows a box), and tests read the last report
// of the calling thread.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// A message-box report (title and text) or a console report (text only, title empty).
enum KarveloFailureKind { KARVELO_FAILURE_BOX = 0, KARVELO_FAILURE_CONSOLE = 1 };

typedef void (*KarveloFailureHook)(int kind, const char* title, const char* text, void* user);

void KarveloReportFailure(const char* title, const char* text);
void KarveloReportConsole(const char* text);

// Installs a hook for the whole process; a null hook restores the default (stderr).
void KarveloSetFailureHook(KarveloFailureHook hook, void* user);

// Copies the calling thread's last report into the two buffers (always terminated, cut to fit).
// Returns 1 when there is one, 0 when there is none since the last clear.
int KarveloLastFailure(char* title, size_t title_size, char* text, size_t text_size);
void KarveloClearLastFailure(void);

#ifdef __cplusplus
}

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace karvelo {

struct Failure {
  KarveloFailureKind kind = KARVELO_FAILURE_BOX;
  std::string title;
  std::string text;
};

void reportFailure(std::string_view title, std::string_view text);
void reportConsole(std::string_view text);
std::optional<Failure> lastFailure();
void clearLastFailure();

// Records a trapped run-time error under the location tag of the procedure that trapped it. The components hold
// one and a host may install its own; nothing a caller does depends on how the error is recorded.
class ErrorReporter {
 public:
  virtual ~ErrorReporter() = default;
  virtual void ReportError(const std::string& tag, int32_t number) = 0;
};

// The reporter of a host that installs none: each error is appended as one line "time, tag, number" to
// errors.log in the per-user state folder, and reported through the failure hook's console report as
// "<component>: error <number> in <tag>". A log that cannot be written loses only its line; the report still
// goes to the hook.
class LogErrorReporter : public ErrorReporter {
 public:
  explicit LogErrorReporter(std::string component) : component_(std::move(component)) {}
  void ReportError(const std::string& tag, int32_t number) override;

 private:
  std::string component_;
};

}  // namespace karvelo
#endif
