/*
 * Sends forms and plain boxes through one replaceable runner: the screen's, which opens real
 * windows, or a scripted one, which records each request and replies from queues. The runner is
 * looked up at each call, so a change applies from the next one.
 */
#include "runner.h"

#include <QMessageBox>

namespace karvelo::ui {
namespace {

class ScreenRunner : public FormRunner {
 public:
  void runModal(QDialog& form) override { form.exec(); }
  void showModeless(QDialog& form) override { form.show(); }
  void plainMessage(const QString& title, const QString& text, BoxIcon icon) override {
    QMessageBox box(icon == BoxIcon::Critical ? QMessageBox::Critical : QMessageBox::NoIcon, title, text,
                    QMessageBox::Ok);
    box.exec();
  }
  bool plainQuestion(const QString& title, const QString& text) override {
    return QMessageBox::question(nullptr, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  }
};

ScreenRunner screen;
FormRunner* installed = nullptr;

}  // namespace

FormRunner& formRunner() { return installed ? *installed : screen; }
// Not owned; null brings the screen's runner back.
void setFormRunner(FormRunner* runner) { installed = runner; }

void ScriptedRunner::runModal(QDialog& form) {
  shown.push_back(form.objectName());
  form.setModal(true);
  // Unlike exec(), show() returns at once, so the script can work on the open form.
  form.show();
  auto it = scripts_.find(form.objectName());
  if (it != scripts_.end() && !it->second.empty()) {
    // Leaves the queue before it runs, so a script that opens the same form again gets the next
    // one.
    Script script = std::move(it->second.front());
    it->second.erase(it->second.begin());
    script(form);
  }
  if (form.isVisible()) form.close();
}

void ScriptedRunner::showModeless(QDialog& form) {
  shown.push_back(form.objectName());
  form.show();
}

void ScriptedRunner::plainMessage(const QString& title, const QString& text, BoxIcon icon) {
  messages.push_back({title, text, icon});
}

bool ScriptedRunner::plainQuestion(const QString& title, const QString& text) {
  messages.push_back({title, text, BoxIcon::Question});
  // With the queue empty the answer is No: a single true gives Yes, then No.
  if (answers.empty()) return false;
  bool a = answers.front();
  answers.erase(answers.begin());
  return a;
}

}  // namespace karvelo::ui
