// The test-only script driver of the wizard program (see scriptdriver.h).
#include "scriptdriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "msgboxdv.h"
#include "runner.h"

namespace karvelo::wizard {
namespace {

using Clock = std::chrono::steady_clock;

// The first `n` - 1 blank-separated words of a line, then the rest of it as one.
std::vector<std::string> split(const std::string& line, size_t n) {
  // The limit counts pieces: with `n` 2, "set 2 txtA Two Words" gives "set" and "2 txtA Two
  // Words"; with 3, the latter gives "2", "txtA" and "Two Words". Empty input gives an empty
  // vector, so a caller must not index the result of a blank line.
  std::vector<std::string> out;
  size_t at = 0;
  while (at < line.size() && out.size() + 1 < n) {
    while (at < line.size() && line[at] == ' ') ++at;
    const size_t end = line.find(' ', at);
    if (at >= line.size()) break;
    out.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    // Just one blank is passed over here. Further blanks are skipped when another word follows,
    // but stay at the front of the rest when the limit is reached.
    at = end == std::string::npos ? line.size() : end + 1;
  }
  if (at < line.size()) out.push_back(line.substr(at));
  return out;
}

// What a control does for a verb.
void act(QWidget* form, const std::string& verb, const std::string& name, const std::string& text) {
  // The search goes through all descendants by object name, so a control nested in another widget
  // is found too. Failures are thrown as text, which perform or runModal writes to the log.
  QWidget* w = form->findChild<QWidget*>(QString::fromStdString(name));
  if (w == nullptr) throw std::runtime_error(form->objectName().toStdString() + " has no control " + name);
  if (verb == "click") {
    if (auto* b = qobject_cast<ui::QuenButton*>(w)) {
      if (!b->Enabled()) throw std::runtime_error(name + " is disabled");
      // A button without a Click handler is passed over in silence, whereas "press" reports a
      // missing MouseDown.
      if (b->Click) b->Click();
    } else if (auto* o = qobject_cast<QAbstractButton*>(w)) {
      o->click();
    } else {
      // A caption label has no click of its own: its action hangs on the mouse release (see
      // onClick in wizard.h), so that event alone is sent. sendEvent delivers it before returning,
      // so the action has run when the next line starts.
      QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
      QCoreApplication::sendEvent(w, &release);
    }
  } else if (verb == "press") {
    auto* b = qobject_cast<ui::QuenButton*>(w);
    if (b == nullptr || !b->MouseDown) throw std::runtime_error(name + " takes no mouse press");
    int16_t button = 1, shift = 0;
    float x = 0, y = 0;
    b->MouseDown(button, shift, x, y);
  } else if (verb == "set") {
    if (auto* c = qobject_cast<QComboBox*>(w)) {
      const QString t = QString::fromStdString(text);
      if (const int at = c->findText(t); at >= 0) {
        // A person's choice from the list: the index changes and the list reports the choice.
        c->setCurrentIndex(at);
        // Qt emits activated for a user's choice only, not for setCurrentIndex, so a page
        // listening to it would otherwise miss the change.
        emit c->activated(at);
      } else if (c->isEditable())
        c->setEditText(t);
      else
        throw std::runtime_error(name + " does not list " + text);
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
      // A person's click on the entry.
      const QList<QListWidgetItem*> found = l->findItems(QString::fromStdString(text), Qt::MatchExactly);
      if (found.isEmpty()) {
        std::string entries;
        // The brackets make blanks at either end of an entry visible in the log, a common reason
        // for an exact match to fail.
        for (int i = 0; i < l->count(); ++i) entries += " [" + l->item(i)->text().toStdString() + "]";
        throw std::runtime_error(name + " does not list " + text + "; it lists" + entries);
      }
      l->setCurrentItem(found.front());
      found.front()->setSelected(true);
      emit l->itemClicked(found.front());
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      // setText emits textChanged but not textEdited, so a handler tied to the latter does not
      // run.
      e->setText(QString::fromStdString(text));
    } else {
      ui::setCaption(w, text);
    }
  } else if (verb == "unset") {
    // A person's click on a chosen entry of a list that takes several: the entry is no longer chosen.
    auto* l = qobject_cast<QListWidget*>(w);
    if (l == nullptr || l->selectionMode() != QAbstractItemView::MultiSelection)
      throw std::runtime_error(name + " is no list of several choices");
    const QList<QListWidgetItem*> found = l->findItems(QString::fromStdString(text), Qt::MatchExactly);
    if (found.isEmpty()) throw std::runtime_error(name + " does not list " + text);
    // NoUpdate moves the current entry without touching the selection, so the other chosen entries
    // stay chosen and just this one is cleared below.
    l->setCurrentItem(found.front(), QItemSelectionModel::NoUpdate);
    found.front()->setSelected(false);
    emit l->itemClicked(found.front());
  } else {
    throw std::runtime_error("no verb " + verb);
  }
}

// Runs the script and also stands in as the program's form runner. The two roles meet in answers_
// and modal_: perform fills these queues, and runModal empties them when a form comes up. A form
// is handled inside the very action that opens it, so its "answer" or "modal" line must stand
// before that action in the script.
class Driver : public ScriptDriver, public ui::FormRunner {
 public:
  Driver(std::vector<std::string> lines, const std::string& logFile)
      : lines_(std::move(lines)), log_(logFile, std::ios::app), start_(Clock::now()) {
    // Installed here and not in start, so that a form shown between the two already goes through
    // the driver.
    ui::setFormRunner(this);
  }
  ~Driver() override { ui::setFormRunner(nullptr); }

  void start(PageFrame& frame) override {
    frame_ = &frame;
    // The zero timer lets start return before the first action runs. Neither it nor the "at"
    // timers are tied to an object, so the driver must live as long as the event loop can fire
    // them.
    QTimer::singleShot(0, [this] { runAll(); });
  }

  // ---- The form runner ----
  void runModal(QDialog& form) override {
    // The form is shown without a nested event loop: show returns at once, the queued steps act on
    // the form directly, and the caller gets control back when they are through.
    form.setModal(true);
    form.show();
    if (auto* box = qobject_cast<ui::frmMsgBoxDv*>(&form)) {
      std::string answer = "Cancel";
      if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
      }
      line("message " + box->ScriptButton1->DEVMsgId + " " + answer);
      // Only the exact text "Ok" presses Ok; any other answer, "ok" included, presses Cancel.
      if (answer == "Ok")
        box->swfOk->Click();
      else
        box->swfCancel->Click();
    } else {
      line("form " + form.objectName().toStdString() + " " + form.windowTitle().toStdString());
      // One entry serves one showing: two "modal" lines for the same form supply its first and
      // second showing in that order. A showing without an entry is just logged and closed.
      auto& queued = modal_[form.objectName().toStdString()];
      if (!queued.empty()) {
        // The steps leave the queue before they run, because a step may open another form and
        // enter runModal again; the same form then finds its next entry.
        const std::vector<std::vector<std::string>> steps = std::move(queued.front());
        queued.pop_front();
        for (const auto& s : steps) {
          try {
            act(&form, s[0], s[1], s.size() > 2 ? s[2] : "");
          } catch (const std::exception& e) {
            // A failed step does not stop the later ones, so a closing click at the end of the
            // list is still tried.
            line(std::string("error modal ") + s[0] + " " + s[1] + ": " + e.what());
          }
        }
      }
    }
    // A form's close handler may refuse to close. Hiding it afterwards makes sure that no modal
    // form stays up and blocks the pages.
    if (form.isVisible()) form.close();
    if (form.isVisible()) form.hide();
  }
  void showModeless(QDialog& form) override { form.show(); }
  void plainMessage(const QString&, const QString& text, ui::BoxIcon) override { line("plain " + text.toStdString()); }
  bool plainQuestion(const QString&, const QString& text) override {
    line("question " + text.toStdString());
    return false;
  }

 private:
  void line(const std::string& text) {
    // Each log line starts with the milliseconds since the driver was made, as in "1530 done", and
    // is flushed at once so that it survives an abrupt end of the program.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count();
    log_ << ms << ' ' << text << '\n';
    log_.flush();
  }

  QWidget* page(const std::string& number) {
    const int n = std::stoi(number);
    if (!frame_->has(n)) throw std::runtime_error("no page " + number);
    // load brings in a page that was not loaded yet, but hidden. An action can therefore reach a
    // page before it is shown; a script that needs it on show puts "wait" first.
    return &frame_->load(n);
  }

  void runAll() {
    // All lines run within one timer call. Timers and queued events get their turn only where an
    // action lets events through, as "wait" does, or after the last line.
    for (const std::string& l : lines_) {
      if (l.empty() || l[0] == '#') continue;
      if (!perform(l)) return;
    }
    line("done");
  }

  // One action; false ends the script.
  bool perform(const std::string& l) {
    // A bad number, a missing word (at() throws) and an unknown name all end in the catch below:
    // the line is logged as an error and the script goes on.
    try {
      const std::vector<std::string> w = split(l, 2);
      const std::string& verb = w[0];
      if (verb == "quit") {
        line("done");
        frame_->end();
        QCoreApplication::quit();
        return false;
      }
      // "modal" and "at" keep everything after their first word whole, since it holds further
      // steps or a complete action; the other verbs take up to three pieces, the last of which may
      // contain blanks.
      const std::vector<std::string> a = split(w.size() > 1 ? w[1] : "", verb == "modal" || verb == "at" ? 2 : 3);
      if (verb == "wait") {
        const int ms = a.size() > 1 ? std::stoi(a[1]) : 30000;
        const int n = std::stoi(a.at(0));
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        // loaded is asked and not load, so that waiting never brings in the page itself. Events
        // are processed in the loop, as the page could not appear otherwise, and the short sleep
        // keeps it from spinning.
        while (!(frame_->loaded(n) != nullptr && frame_->loaded(n)->isVisible())) {
          if (Clock::now() > until) throw std::runtime_error("page " + a[0] + " did not show");
          QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
      } else if (verb == "click" || verb == "press") {
        act(page(a.at(0)), verb, a.at(1), "");
      } else if (verb == "set" || verb == "unset") {
        act(page(a.at(0)), verb, a.at(1), a.size() > 2 ? a[2] : "");
      } else if (verb == "descriptor") {
        CFormatConv& conv = *frame_->globals.objCFormat.FormatConv;
        // Any first word other than "ip" selects the output side.
        CFileInfo& side = a.at(0) == "ip" ? conv.FileIp() : conv.FileOp();
        const std::string& member = a.at(1);
        const std::string value = a.size() > 2 ? a[2] : "";
        if (member == "ConnectStr")
          side.setConnectStr(value);
        else if (member == "FileName")
          side.setFileName(value);
        else if (member == "TableName")
          side.setTableName(value);
        else if (member == "Code")
          side.setCode(std::stoi(value));
        else
          throw std::runtime_error("no member " + member);
      } else if (verb == "fields") {
        CFormatConv& conv = *frame_->globals.objCFormat.FormatConv;
        const CFileInfo& ip = conv.FileIp();
        bool all = false;
        // The input side's current values are passed on, so the "descriptor ip" lines must come
        // earlier in the script.
        conv.SelFields(ip.FileDatabase(), ip.TableName(), ip.ConnectStr(), &all);
      } else if (verb == "registry") {
        // "Input" gives Software\Karvelo\Input, while "." stands for Software\Karvelo itself. A
        // value left out is written as empty text.
        const std::string key = a.at(0) == "." ? kProductKey : std::string(kProductKey) + "\\" + a.at(0);
        frame_->globals.objRegistry.WriteValue(kHkeyLocalMachine, key, a.at(1), a.size() > 2 ? a[2] : "");
      } else if (verb == "answer") {
        answers_.push_back(a.at(0));
      } else if (verb == "modal") {
        std::vector<std::vector<std::string>> steps;
        // "click swfA ; set txtB Two Words" becomes two steps, the second with the text "Two
        // Words". A step's text cannot contain ";".
        std::stringstream parts(a.at(1));
        for (std::string step; std::getline(parts, step, ';');) {
          // The blanks around ";" part the steps: a step's text ends with its last word.
          while (!step.empty() && step.front() == ' ') step.erase(step.begin());
          while (!step.empty() && step.back() == ' ') step.pop_back();
          if (!step.empty()) steps.push_back(split(step, 3));
        }
        modal_[a.at(0)].push_back(std::move(steps));
      } else if (verb == "at") {
        const std::string action = a.at(1);
        // The time counts from this line, not from the start of the script. The action is captured
        // as a copy because the word list is gone when the timer fires.
        QTimer::singleShot(std::stoi(a.at(0)), [this, action] {
          line("at " + action);
          perform(action);
        });
      } else if (verb == "watch") {
        auto* bar = page(a.at(0))->findChild<QProgressBar*>(QString::fromStdString(a.at(1)));
        if (bar == nullptr) throw std::runtime_error("no progress bar " + a.at(1));
        // The lambda shares ownership of the stream, so the file stays open as long as the
        // connection, which ends with the bar.
        auto out = std::make_shared<std::ofstream>(a.at(2));
        QObject::connect(bar, &QProgressBar::valueChanged, bar, [this, out, bar](int value) {
          const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_).count();
          *out << us << ' ' << value << ' ' << bar->maximum() << '\n';
          out->flush();
        });
      } else {
        throw std::runtime_error("no action " + verb);
      }
    } catch (const std::exception& e) {
      line("error " + l + ": " + e.what());
    }
    return true;
  }

  std::vector<std::string> lines_;
  std::ofstream log_;
  Clock::time_point start_;
  PageFrame* frame_ = nullptr;
  std::deque<std::string> answers_;
  // Form name, then its coming showings in order, then the steps of one showing, then the words of
  // one step.
  std::map<std::string, std::deque<std::vector<std::vector<std::string>>>> modal_;
};

}  // namespace

std::unique_ptr<ScriptDriver> scriptDriverFromEnvironment() {
  const char* script = std::getenv("KARVELO_WIZARD_SCRIPT");
  // Without a script no form runner is installed, so the program's forms behave as usual.
  if (script == nullptr || *script == '\0') return nullptr;
  std::ifstream in(script);
  std::vector<std::string> lines;
  // Trailing carriage returns and blanks go, so a line of blanks arrives empty and runAll skips
  // it.
  for (std::string l; std::getline(in, l);) {
    while (!l.empty() && (l.back() == '\r' || l.back() == ' ')) l.pop_back();
    lines.push_back(l);
  }
  const char* log = std::getenv("KARVELO_WIZARD_LOG");
  return std::make_unique<Driver>(std::move(lines), log != nullptr ? log : "/dev/null");
}

}  // namespace karvelo::wizard
