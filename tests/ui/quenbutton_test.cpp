// The image button: which picture shows in each situation, which events are raised, and what it saves.
#include <QKeyEvent>
#include <QPixmap>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "quenbutton.h"
#include "ui_env.h"

namespace karvelo::ui {
namespace {

using Shown = QuenButton::Shown;

// The default of 32 pixels fixes the size of the buttons under test, because a button takes the
// size of its up picture. The test points further down rely on it.
QPixmap picture(Qt::GlobalColor c, int size = 32) {
  QPixmap p(size, size);
  p.fill(c);
  return p;
}

// The application exists before any widget or picture.
struct WithApp {
  WithApp() { test::app(); }
};

// A button with four different pictures that writes down its events and its property notices.
// WithApp is a base and not a member because bases are constructed before members, so the
// application exists by the time b is built.
struct Button : WithApp {
  QuenButton b;
  std::vector<std::string> events;
  std::vector<std::string> notices;
  Button(STYLE_B style, int32_t value) {
    b.setImageUp(picture(Qt::blue));
    b.setImageHot(picture(Qt::yellow));
    b.setImageDown(picture(Qt::darkBlue));
    b.setImageDisabled(picture(Qt::gray));
    // The style has to come before the value, since setting a style puts Value back to 0.
    b.setStyle(style);
    if (value) b.setValue(value);
    // The arguments are references, so a handler can alter what the button goes on to use; this
    // one only reads them.
    b.MouseDown = [this](int16_t& bt, int16_t& sh, float&, float&) {
      events.push_back("MouseDown " + std::to_string(bt) + " " + std::to_string(sh));
    };
    b.MouseUp = [this](int16_t& bt, int16_t&, float&, float&) { events.push_back("MouseUp " + std::to_string(bt)); };
    b.Click = [this] { events.push_back("Click"); };
    b.PropertyChanged = [this](const QString& n) { notices.push_back(n.toStdString()); };
  }
};

// For a 32 by 32 button, kIn is inside and kOut lies 8 pixels past the right edge. The last two
// are on column 0 and row 0, which the button treats as outside.
constexpr QPoint kIn(10, 10), kOut(40, 10), kFirstColumn(0, 10), kFirstRow(10, 0);

// One row: a button is built with the style and value, act drives it, and then the picture shown
// and Value are compared. Value is checked too because picture and value can differ, as while a
// check button is held down.
struct PictureCase {
  const char* situation;
  STYLE_B style;
  int32_t value;
  std::function<void(QuenButton&)> act;
  Shown shown;
  int32_t valueAfter;
};

TEST(QuenButton, ShowsThePictureOfEachSituation) {
  // The pointer calls take the mouse button (0 for none, 1 for left), the shift state and the
  // position. A check button changes its value on release inside, not on the press: from Value 1,
  // a press shows Hot with Value still 1, and the release makes it 0. Released outside, it keeps
  // Value 1 and goes back to Down.
  const PictureCase cases[] = {
      {"pointer over, value 0", abStandardButton, 0, [](QuenButton& b) { b.pointerMove(0, 0, kIn); }, Shown::Hot, 0},
      {"pointer over a pressed check button", abCheckButton, 1, [](QuenButton& b) { b.pointerMove(0, 0, kIn); },
       Shown::Down, 1},
      {"pointer on and off again", abStandardButton, 0,
       [](QuenButton& b) { b.pointerMove(0, 0, kIn); b.pointerMove(0, 0, kOut); }, Shown::Up, 0},
      {"pointer off a pressed check button", abCheckButton, 1, [](QuenButton& b) { b.pointerMove(0, 0, kOut); },
       Shown::Down, 1},
      {"first pixel column is outside", abStandardButton, 0,
       [](QuenButton& b) { b.pointerMove(0, 0, kFirstColumn); }, Shown::Up, 0},
      {"first pixel row is outside", abStandardButton, 0, [](QuenButton& b) { b.pointerMove(0, 0, kFirstRow); },
       Shown::Up, 0},
      {"left press", abStandardButton, 0, [](QuenButton& b) { b.pointerDown(1, 0, kIn); }, Shown::Down, 0},
      {"left press on a pressed check button", abCheckButton, 1, [](QuenButton& b) { b.pointerDown(1, 0, kIn); },
       Shown::Hot, 1},
      {"held inside", abStandardButton, 0,
       [](QuenButton& b) { b.pointerDown(1, 0, kIn); b.pointerMove(1, 0, kIn); }, Shown::Down, 0},
      {"held outside", abStandardButton, 0,
       [](QuenButton& b) { b.pointerDown(1, 0, kIn); b.pointerMove(1, 0, kOut); }, Shown::Up, 0},
      {"held outside, pressed check button", abCheckButton, 1,
       [](QuenButton& b) { b.pointerDown(1, 0, kIn); b.pointerMove(1, 0, kOut); }, Shown::Down, 1},
      {"capture held by another window", abStandardButton, 0, [](QuenButton& b) { b.pointerMove(1, 0, kIn, true); },
       Shown::Up, 0},
      {"released inside, standard", abStandardButton, 0,
       [](QuenButton& b) { b.pointerDown(1, 0, kIn); b.pointerUp(1, 0, kIn); }, Shown::Hot, 0},
      {"released inside, check button up", abCheckButton, 0,
       [](QuenButton& b) { b.pointerDown(1, 0, kIn); b.pointerUp(1, 0, kIn); }, Shown::Down, 1},
      {"released inside, check button pressed", abCheckButton, 1,
       [](QuenButton& b) { b.pointerDown(1, 0, kIn); b.pointerUp(1, 0, kIn); }, Shown::Hot, 0},
      {"released outside", abStandardButton, 0,
       [](QuenButton& b) { b.pointerDown(1, 0, kIn); b.pointerUp(1, 0, kOut); }, Shown::Up, 0},
      {"released outside, pressed check button", abCheckButton, 1,
       [](QuenButton& b) { b.pointerDown(1, 0, kIn); b.pointerUp(1, 0, kOut); }, Shown::Down, 1},
      {"disabled", abStandardButton, 0, [](QuenButton& b) { b.setEnabled(false); }, Shown::Disabled, 0},
      {"Value 1 on a disabled button", abStandardButton, 0,
       [](QuenButton& b) { b.setEnabled(false); b.setValue(1); }, Shown::Down, 1},
      {"Style resets Value", abCheckButton, 1, [](QuenButton& b) { b.setStyle(abCheckButton); }, Shown::Up, 0},
  };
  for (const PictureCase& c : cases) {
    // A new button for each row, so that no capture, value or picture carries over from the row
    // before.
    Button t(c.style, c.value);
    c.act(t.b);
    EXPECT_EQ(t.b.shown(), c.shown) << c.situation;
    EXPECT_EQ(t.b.Value(), c.valueAfter) << c.situation;
  }
}

TEST(QuenButton, HotTrackingLeavesNoCapture) {
  Button t(abStandardButton, 0);
  // Capture is taken while the pointer is over the button without any mouse button held, which
  // lets it notice the pointer leaving. It must be given up then, or other widgets would get no
  // mouse input.
  t.b.pointerMove(0, 0, kIn);
  EXPECT_TRUE(t.b.hasCapture());
  t.b.pointerMove(0, 0, kOut);
  EXPECT_FALSE(t.b.hasCapture());
}

TEST(QuenButton, RaisesItsEvents) {
  struct EventCase {
    const char* what;
    std::function<void(Button&)> act;
    std::vector<std::string> events;
  };
  // pointerUp does not raise Click itself, so the rows call click() where a click would follow.
  // Releasing button 2 mutes later clicks, whether or not a press came first, until another button
  // is released: after 2 and then 4, the click gets through with "MouseUp 4" before it.
  const EventCase cases[] = {
      {"left click", [](Button& t) { t.b.pointerDown(1, 0, kIn); t.b.pointerUp(1, 0, kIn); t.b.click(); },
       {"MouseDown 1 0", "MouseUp 1", "Click"}},
      {"right click raises nothing", [](Button& t) { t.b.pointerDown(2, 0, kIn); t.b.pointerUp(2, 0, kIn); t.b.click(); },
       {}},
      {"after a right click the access key raises nothing",
       [](Button& t) { t.b.pointerUp(2, 0, kIn); t.b.click(); }, {}},
      {"another button restores the access key",
       [](Button& t) { t.b.pointerUp(2, 0, kIn); t.b.pointerUp(4, 0, kIn); t.b.click(); }, {"MouseUp 4", "Click"}},
      {"space presses and clicks without a release",
       [](Button& t) {
         // sendEvent delivers the event before it returns, so the event can live on the stack and
         // the results are there when the row is compared.
         QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
         QCoreApplication::sendEvent(&t.b, &space);
       },
       {"MouseDown 1 1", "Click"}},
      {"disabled raises nothing", [](Button& t) { t.b.setEnabled(false); t.b.pointerDown(1, 0, kIn); t.b.click(); },
       {}},
  };
  for (const EventCase& c : cases) {
    Button t(abStandardButton, 0);
    c.act(t);
    EXPECT_EQ(t.events, c.events) << c.what;
  }
}

TEST(QuenButton, AMouseDownHandlerCanCancelThePressedPicture) {
  Button t(abStandardButton, 0);
  // Replaces the recording handler. The button looks at bt again after the handler returns, so
  // changing 1 to 2 keeps the Down picture from being shown.
  t.b.MouseDown = [](int16_t& bt, int16_t&, float&, float&) { bt = 2; };
  t.b.pointerDown(1, 0, kIn);
  EXPECT_EQ(t.b.shown(), Shown::Up);
}

TEST(QuenButton, ACheckButtonClickedTwiceComesBackWithoutNotice) {
  Button t(abCheckButton, 0);
  // Building the button already went through setters that may notify, so the list is emptied to
  // keep only what the clicks cause.
  t.notices.clear();
  for (int i = 0; i < 2; ++i) {
    t.b.pointerDown(1, 0, kIn);
    t.b.pointerUp(1, 0, kIn);
    t.b.click();
  }
  // Each release inside flips the value, 0 to 1 and back to 0. Unlike setValue, which announces
  // "Value", these flips send no notice.
  EXPECT_EQ(t.b.Value(), 0);
  EXPECT_EQ(std::count(t.events.begin(), t.events.end(), "Click"), 2);
  EXPECT_TRUE(t.notices.empty());
}

TEST(QuenButton, TakesTheSizeOfItsUpPicture) {
  Button t(abStandardButton, 0);
  // Qt holds back the resize event of a hidden widget, so the button must be visible for it to
  // react to the resize at once.
  t.b.show();
  t.b.resize(80, 20);
  // The requested 80 by 20 does not last: the button returns to its picture's size, and a new up
  // picture of another size changes it again.
  EXPECT_EQ(t.b.size(), QSize(32, 32));
  t.b.setImageUp(picture(Qt::red, 24));
  EXPECT_EQ(t.b.size(), QSize(24, 24));
}

TEST(QuenButton, SavesAndLoadsItsProperties) {
  test::app();
  QuenButton fresh;
  PropertyBag bag;
  fresh.WriteProperties(bag);
  std::vector<std::string> keys;
  for (const auto& [k, v] : bag) keys.push_back(k.toStdString());
  // The bag is keyed by name, so this counts distinct properties; a newly saved property means
  // raising the number.
  EXPECT_EQ(keys.size(), 12u);
  EXPECT_EQ(std::get<bool>(bag["Enabled"]), true);
  EXPECT_EQ(std::get<int32_t>(bag["MaskColor"]), 12632256);
  EXPECT_EQ(std::get<int32_t>(bag["BackStyle"]), 1);
  // An untouched hotkey is saved as the number 0, not as text, and std::get would throw if the
  // stored type were different. Loading gives it back as the text "0".
  EXPECT_EQ(std::get<int32_t>(bag["Hotkey"]), 0);

  QuenButton loaded;
  // With an empty bag each property falls back to its default, and those checked here match what a
  // fresh button saves.
  loaded.ReadProperties({});
  EXPECT_TRUE(loaded.Enabled());
  EXPECT_EQ(loaded.Hotkey(), "0");
  EXPECT_EQ(loaded.BackStyle(), abOpaque);
  EXPECT_EQ(loaded.MaskColor(), 12632256u);

  PropertyBag disabled = {{"Enabled", false}, {"Value", int32_t(1)}, {"Hotkey", QString("o")}};
  loaded.ReadProperties(disabled);
  // Loading Enabled false together with Value 1 ends on the Disabled picture. That differs from
  // calling setValue(1) on a button already disabled, which shows Down.
  EXPECT_EQ(loaded.shown(), Shown::Disabled);
  EXPECT_EQ(loaded.Hotkey(), "o");
}

TEST(QuenButton, SettersNotifyTheHostByName) {
  Button t(abStandardButton, 0);
  t.notices.clear();
  t.b.setMousePointer(13);
  t.b.setMouseIcon(QPixmap());
  t.b.setHotkey("c");
  t.b.setValue(1);
  // The host matches on these exact strings, which for the first two are not the setters' names.
  // The order is that of the calls, one notice each.
  EXPECT_EQ(t.notices, (std::vector<std::string>{"MPTR", "MICON", "Hotkey", "Value"}));
}

}  // namespace
}  // namespace karvelo::ui
