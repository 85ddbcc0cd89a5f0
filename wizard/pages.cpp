// The page frame: each page is loaded once and then only hidden and shown; a page's Form_Activate runs at
// every showing. Pages join the frame's table by their CurrentForm number.
#include <QApplication>
#include <QCloseEvent>

#include "inputpage.h"
#include "progresspage.h"
#include "outputpage.h"
#include "runner.h"
#include "wizard.h"

namespace karvelo::wizard {

// The page keeps only a reference to its frame, so the frame must outlive it. The fixed size comes
// to 640 by 540 pixels (9,600 / 15 by 8,100 / 15).
WizardPage::WizardPage(PageFrame& f, const char* name) : frame(f) {
  setObjectName(name);
  setWindowTitle(kAppTitle);
  // 15 twips to a pixel: the pages are 9,600 by 8,100 twips.
  setFixedSize(ui::px(9600), ui::px(8100));
}

Globals& WizardPage::g() const { return frame.globals; }

void WizardPage::closeEvent(QCloseEvent* event) {
  // Closing the window is unloading the page: it asks first, and the program ends with it.
  event->ignore();
  // Once end() has set the flag, the window closes without asking again.
  if (frame.ended) {
    event->accept();
    return;
  }
  if (Form_Unload()) frame.end();
}

PageFrame::PageFrame(Globals& g, ProgramActions a) : globals(g), actions(std::move(a)) {}

PageFrame::~PageFrame() = default;

// A second registration under the same number replaces the factory, but a page already loaded from
// the old one stays.
void PageFrame::registerPage(int number, Factory make) { table_[number] = std::move(make); }

bool PageFrame::has(int number) const { return table_.count(number) != 0; }

// The first call for a number builds the page and runs Form_Load; later calls return the same
// object. A number that was never registered makes at() throw std::out_of_range.
WizardPage& PageFrame::load(int number) {
  if (auto it = pages_.find(number); it != pages_.end()) return *it->second;
  auto made = table_.at(number)(*this);
  WizardPage& page = *made;
  // The page enters the map before Form_Load runs, so a lookup of its own number from there finds
  // it instead of building a second one. The move hands over only the pointer, so the reference
  // stays valid.
  pages_[number] = std::move(made);
  page.Form_Load();
  return page;
}

WizardPage* PageFrame::loaded(int number) const {
  auto it = pages_.find(number);
  return it == pages_.end() ? nullptr : it->second.get();
}

void PageFrame::show(int number) {
  WizardPage& page = load(number);
  // Read before the show, which changes it: a page that is already visible is not activated a
  // second time.
  const bool wasVisible = page.isVisible();
  ui::formRunner().showModeless(page);
  if (!wasVisible) page.Form_Activate();
}

// True means the page is gone or was never loaded; false means it refused through Form_Unload and
// stays as it was.
bool PageFrame::unload(int number) {
  WizardPage* page = loaded(number);
  if (page == nullptr) return true;
  if (!page->Form_Unload()) return false;
  page->hide();
  // The page may be unloading itself from one of its own handlers: it goes once that has returned.
  pages_[number].release()->deleteLater();
  // The slot holds a null pointer after release(), and load() would dereference it. With the entry
  // erased, the next load builds a fresh page.
  pages_.erase(number);
  return true;
}

void PageFrame::exitFrom(int number) {
  // Cleared first, so that an "Ok" left from an earlier question cannot end the program when this
  // page refuses without asking.
  globals.strExitAnswer.clear();
  unload(number);
  if (globals.strExitAnswer == "Ok") end();
}

void PageFrame::end() {
  if (ended) return;
  // Set before the pages are hidden, so that a repeated call returns at once.
  ended = true;
  for (auto& [number, page] : pages_) page->hide();
  if (actions.end) actions.end();
}

WizardPage* PageFrame::visiblePage() const {
  for (const auto& [number, page] : pages_)
    if (page->isVisible()) return page.get();
  return nullptr;
}

// For handlers that do not trap their own errors: an exception is shown with its number and then
// ends the program.
void runUntrapped(PageFrame& frame, const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    ui::formRunner().plainMessage(
        kAppTitle, QString("Run-time error '%1':\n\n%2").arg(trapNumber(e)).arg(QString::fromUtf8(e.what())),
        ui::BoxIcon::Critical);
    frame.end();
  }
}

void onClick(QLabel* label, std::function<void()> action) {
  struct Filter : QObject {
    std::function<void()> act;
    bool eventFilter(QObject* o, QEvent* e) override {
      // An event filter sees the event ahead of the label itself, so the enabled state has to be
      // checked here. The release of any mouse button counts.
      if (e->type() == QEvent::MouseButtonRelease && static_cast<QWidget*>(o)->isEnabled()) act();
      return false;
    }
  };
  auto* f = new Filter;
  // The label owns the filter and deletes it with itself.
  f->setParent(label);
  f->act = std::move(action);
  label->installEventFilter(f);
  label->setCursor(Qt::PointingHandCursor);
}

// Qt stacks override cursors, so scopes may nest: each one takes off just the cursor it put on.
PointerScope::PointerScope(Qt::CursorShape shape) { QApplication::setOverrideCursor(shape); }
PointerScope::~PointerScope() { QApplication::restoreOverrideCursor(); }

std::string pageCaption(const QWidget* control) {
  if (control == nullptr) return {};
  if (control->property("karveloCaption").isValid()) return ui::caption(control);
  return ui::shownText(control).toStdString();
}

InputPageState readInputPageState(PageFrame& frame) {
  // A control that is not found counts as not chosen.
  auto checked = [&frame](const char* name) {
    auto* option = pageControl<QRadioButton>(frame, kInputPage, name);
    return option != nullptr && option->isChecked();
  };
  return {.marathiToEng = checked("OptMarathiToEng"),
          .engToMarathi = checked("OptEngToMarathi"),
          .nonWeb = checked("optNonWeb"),
          .web = checked("optWeb"),
          .inputName = pageCaption(pageControl<QLabel>(frame, kInputPage, "txtFileNmIp"))};
}

void registerWizardPages(PageFrame& frame) {
  frame.registerPage(kScriptPage, [](PageFrame& f) { return std::make_unique<frmSelOp>(f); });
  frame.registerPage(kInputPage, [](PageFrame& f) { return std::make_unique<frmSelect>(f); });
  frame.registerPage(kProgressPage, [](PageFrame& f) { return std::make_unique<frmProgress>(f); });
  frame.registerPage(kOutputPage, [](PageFrame& f) { return std::make_unique<frmSelectOp>(f); });
}

}  // namespace karvelo::wizard
