// The runner of modal forms and plain message boxes. Every form of the toolkit that waits for the user goes
// through it, so a test (or the form gallery) can put its own runner in place and script the answers, with
// no screen and no event loop left waiting.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace karvelo::ui {

enum class BoxIcon { None, Critical, Question };

class FormRunner {
 public:
  virtual ~FormRunner() = default;
  // Shows the form modally and returns when it is hidden.
  virtual void runModal(QDialog& form) = 0;
  // Shows a form without waiting for it.
  virtual void showModeless(QDialog& form) = 0;
  // A plain message box of the platform with an OK button.
  virtual void plainMessage(const QString& title, const QString& text, BoxIcon icon) = 0;
  // A plain question with Yes and No; true for Yes.
  virtual bool plainQuestion(const QString& title, const QString& text) = 0;
};

// The runner in use: the screen's, unless one has been installed.
FormRunner& formRunner();
// Installs a runner (nullptr puts the screen's back). The caller keeps it alive while installed.
void setFormRunner(FormRunner* runner);

// A runner for tests and tools: each modal form is handed to the script registered for its objectName
// (which presses its buttons and so hides it); a form without a script is hidden as if closed. Plain messages
// are recorded and answered from a queue (default No).
class ScriptedRunner : public FormRunner {
 public:
  using Script = std::function<void(QDialog&)>;
  struct Message {
    QString title, text;
    BoxIcon icon;
  };

  void on(const QString& formName, Script script) { scripts_[formName].push_back(std::move(script)); }
  void runModal(QDialog& form) override;
  void showModeless(QDialog& form) override;
  void plainMessage(const QString& title, const QString& text, BoxIcon icon) override;
  bool plainQuestion(const QString& title, const QString& text) override;

  std::vector<QString> shown;      // objectNames of the forms run, in order
  std::vector<Message> messages;   // plain messages and questions, in order
  std::vector<bool> answers;       // answers to plain questions, taken from the front

 private:
  std::map<QString, std::vector<Script>> scripts_;
};

// Installs a runner for the life of a scope.
class RunnerScope {
 public:
  explicit RunnerScope(FormRunner& runner) { setFormRunner(&runner); }
  ~RunnerScope() { setFormRunner(nullptr); }
  RunnerScope(const RunnerScope&) = delete;
  RunnerScope& operator=(const RunnerScope&) = delete;
};

}  // namespace karvelo::ui
