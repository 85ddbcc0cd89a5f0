/*
 * Draws a button as one of four pictures and turns Qt mouse, key and focus events into button
 * numbers and twip positions. The Qt handlers pass those to pointerDown, pointerMove, pointerUp
 * and click, which raise the matching callback; the pointer methods also choose a picture from
 * enabled_, value_ and style_. showPicture records the choice and paintEvent draws it. Property
 * setters store their value and tell the host through notify. The size follows the up picture, so
 * snapSize runs after that picture or the widget's size changes.
 */
#include "quenbutton.h"

#include <QApplication>
#include <QBitmap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>

namespace karvelo::ui {

QuenButton::QuenButton(QWidget* parent) : QWidget(parent) {
  setProperty("karveloType", "QuenButton");
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, Qt sends move events only while a button is held, and hovering would not
  // update the hot picture.
  setMouseTracking(true);
}

QSize QuenButton::sizeHint() const { return up_.isNull() ? QSize(32, 32) : up_.size(); }

void QuenButton::notify(const QString& name) {
  if (PropertyChanged) PropertyChanged(name);
}

void QuenButton::showPicture(Shown which) {
  shown_ = which;
  update();
}

// Called from resizeEvent, and resize raises that event again; the size comparison ends the loop
// once both sizes agree.
void QuenButton::snapSize() {
  if (!up_.isNull() && size() != up_.size()) resize(up_.size());
}

// QWidget::setEnabled is not virtual, so a call through a QWidget pointer reaches only the base
// and leaves enabled_ and the picture as they were.
void QuenButton::setEnabled(bool enabled) {
  enabled_ = enabled;
  QWidget::setEnabled(enabled);
  if (enabled) {
    if (value_ == 0) showPicture(Shown::Up);
    else if (value_ == 1) showPicture(Shown::Down);
  } else {
    showPicture(Shown::Disabled);
  }
  notify("Enabled");
}

void QuenButton::setImageUp(const QPixmap& picture) {
  up_ = picture;
  notify("ImageUp");
  showPicture(Shown::Up);
  snapSize();
}
void QuenButton::setImageHot(const QPixmap& picture) {
  hot_ = picture;
  notify("ImageHot");
}
void QuenButton::setImageDown(const QPixmap& picture) {
  down_ = picture;
  notify("ImageDown");
}
void QuenButton::setImageDisabled(const QPixmap& picture) {
  dis_ = picture;
  notify("ImageDisabled");
}

void QuenButton::setStyle(STYLE_B style) {
  style_ = style;
  notify("Style");
  showPicture(Shown::Up);
  value_ = 0;
}

void QuenButton::setValue(int32_t value) {
  value_ = value;
  notify("Value");
  if (value == 1) showPicture(Shown::Down);
  else if (value == 0) showPicture(Shown::Up);
  update();
}

void QuenButton::setMaskColor(uint32_t colour) {
  maskColor_ = colour;
  notify("MaskColor");
  update();
}

void QuenButton::setBackStyle(BACKSTYLE_TO style) {
  backStyle_ = style;
  notify("BackStyle");
  update();
}

// Each letter or digit becomes a shortcut of its own: "ab-1" gives Alt+A, Alt+B and Alt+1, and the
// dash is skipped.
void QuenButton::setHotkey(const QString& keys) {
  hotkey_ = keys;
  for (QShortcut* s : findChildren<QShortcut*>(Qt::FindDirectChildrenOnly)) delete s;
  for (QChar c : keys) {
    if (!c.isLetterOrNumber()) continue;
    auto* s = new QShortcut(QKeySequence(QString("Alt+") + c.toUpper()), this);
    s->setContext(Qt::WindowShortcut);
    connect(s, &QShortcut::activated, this, [this] { click(); });
  }
  notify("Hotkey");
}

void QuenButton::setMousePointer(int16_t shape) {
  pointer_ = shape;
  // The platform's pointer numbers: 0 default, 1 arrow, 2 cross, 3 I-beam, 11 hourglass, 13 arrow and
  // hourglass, 99 the custom picture.
  switch (shape) {
    case 2: setCursor(Qt::CrossCursor); break;
    case 3: setCursor(Qt::IBeamCursor); break;
    case 11: setCursor(Qt::WaitCursor); break;
    case 13: setCursor(Qt::BusyCursor); break;
    // With no picture yet the cursor stays as it is; setMouseIcon applies it when the picture
    // arrives, because pointer_ already holds 99.
    case 99: if (!icon_.isNull()) setCursor(QCursor(icon_)); break;
    default: unsetCursor(); break;
  }
  notify("MPTR");
}

void QuenButton::setMouseIcon(const QPixmap& picture) {
  icon_ = picture;
  if (pointer_ == 99 && !icon_.isNull()) setCursor(QCursor(icon_));
  notify("MICON");
}

void QuenButton::WriteProperties(PropertyBag& bag) const {
  bag["Enabled"] = enabled_;
  bag["ImageDown"] = down_;
  bag["ImageHot"] = hot_;
  bag["ImageDisabled"] = dis_;
  bag["ImageUp"] = up_;
  bag["Style"] = int32_t(style_);
  bag["Value"] = value_;
  bag["MaskColor"] = int32_t(maskColor_);
  bag["BackStyle"] = int32_t(backStyle_);
  // No access keys is saved as the number 0, since the text "0" would load as the access key
  // Alt+0.
  bag["Hotkey"] = hotkey_.isEmpty() ? PropertyValue(int32_t(0)) : PropertyValue(hotkey_);
  bag["MPTR"] = int32_t(pointer_);
  bag["MICON"] = icon_;
}

namespace {
// T must be one of the variant's own types; a key that is absent or holds another type gives the
// fallback.
template <class T>
T read(const PropertyBag& bag, const char* key, T fallback) {
  auto it = bag.find(key);
  if (it == bag.end()) return fallback;
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  return fallback;
}
}  // namespace

// The fields up to BackStyle are set directly, not through their setters: setStyle would reset
// value_, and each setter would notify the host.
void QuenButton::ReadProperties(const PropertyBag& bag) {
  enabled_ = read(bag, "Enabled", true);
  down_ = read(bag, "ImageDown", QPixmap());
  hot_ = read(bag, "ImageHot", QPixmap());
  dis_ = read(bag, "ImageDisabled", QPixmap());
  up_ = read(bag, "ImageUp", QPixmap());
  style_ = STYLE_B(read(bag, "Style", int32_t(0)));
  value_ = read(bag, "Value", int32_t(0));
  maskColor_ = uint32_t(read(bag, "MaskColor", int32_t(12632256)));
  backStyle_ = BACKSTYLE_TO(read(bag, "BackStyle", int32_t(1)));
  QWidget::setEnabled(enabled_);
  if (enabled_) {
    if (value_ == 1) showPicture(Shown::Down);
    else if (value_ == 0) showPicture(Shown::Up);
  } else {
    showPicture(Shown::Disabled);
  }
  // A missing key gives the text "0"; a saved number 0 means no access keys.
  auto hk = bag.find("Hotkey");
  QString keys = "0";
  if (hk != bag.end()) {
    if (const QString* s = std::get_if<QString>(&hk->second)) keys = *s;
    else if (const int32_t* n = std::get_if<int32_t>(&hk->second)) keys = *n ? QString::number(*n) : QString();
  }
  // The host's callback is set aside while the three setters run, so loading does not report
  // Hotkey, MPTR and MICON as changes.
  auto notifier = std::move(PropertyChanged);
  setHotkey(keys);
  setMousePointer(int16_t(read(bag, "MPTR", int32_t(0))));
  setMouseIcon(read(bag, "MICON", QPixmap()));
  PropertyChanged = std::move(notifier);
  snapSize();
}

// Inside when 1 <= x < width and 1 <= y < height in twips: the first pixel column and row count as outside.
bool QuenButton::inside(QPoint at) const {
  // For a width of 32 pixels the limit is 480 twips: pixel 0 gives 0 and is out, pixel 1 gives 15
  // and pixel 31 gives 465, both in.
  const int x = at.x() * kTwipsPerPixel, y = at.y() * kTwipsPerPixel;
  return x >= 1 && x < width() * kTwipsPerPixel && y >= 1 && y < height() * kTwipsPerPixel;
}

void QuenButton::pointerDown(int16_t button, int16_t shift, QPoint at) {
  // Recorded before the early return, because click refuses to act after a right press.
  lastButton_ = button;
  if (!enabled_ || button == 2) return;
  float x = float(at.x() * kTwipsPerPixel), y = float(at.y() * kTwipsPerPixel);
  if (MouseDown) MouseDown(button, shift, x, y);
  // A button whose value is set already shows the down picture, so a press on it shows the hot one
  // instead.
  if (button == 1) showPicture(value_ != 0 ? Shown::Hot : Shown::Down);
}

// Here button is the sum of the held buttons, so left and right together give 3 and change no
// picture. capture_ is only a flag; no mouse grab is made here.
void QuenButton::pointerMove(int16_t button, int16_t shift, QPoint at, bool captureHeldElsewhere) {
  if (!enabled_) return;
  float x = float(at.x() * kTwipsPerPixel), y = float(at.y() * kTwipsPerPixel);
  if (MouseMove) MouseMove(button, shift, x, y);
  if (button == 1) {
    if (captureHeldElsewhere) {
      showPicture(value_ != 0 ? Shown::Down : Shown::Up);
    } else {
      capture_ = true;
      if (!inside(at)) showPicture(value_ != 0 ? Shown::Down : Shown::Up);
      else showPicture(value_ != 0 ? Shown::Hot : Shown::Down);
    }
  } else if (button == 0) {
    capture_ = true;
    if (!inside(at)) {
      capture_ = false;
      showPicture(value_ != 0 ? Shown::Down : Shown::Up);
    } else if (value_ == 0) {
      showPicture(Shown::Hot);
    }
  }
  update();
}

void QuenButton::pointerUp(int16_t button, int16_t shift, QPoint at) {
  lastButton_ = button;
  if (!enabled_ || button == 2) return;
  float x = float(at.x() * kTwipsPerPixel), y = float(at.y() * kTwipsPerPixel);
  if (MouseUp) MouseUp(button, shift, x, y);
  if (button == 1) {
    const float w = float(width() * kTwipsPerPixel), h = float(height() * kTwipsPerPixel);
    // MouseUp takes x and y by reference, so this tests the position as the handler left it.
    if (x > 0 && x < w && y > 0 && y < h) {
      if (style_ == abCheckButton) {
        value_ = value_ == 1 ? 0 : 1;
        showPicture(value_ == 0 ? Shown::Hot : Shown::Down);
      } else {
        showPicture(Shown::Hot);
      }
    } else {
      showPicture(value_ != 0 ? Shown::Down : Shown::Up);
    }
  }
  capture_ = false;
}

void QuenButton::click() {
  if (lastButton_ == 2 || !enabled_) return;
  if (Click) Click();
}

namespace {
int16_t buttonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
  }
}
int16_t buttonsOf(Qt::MouseButtons b) {
  return int16_t((b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0));
}
int16_t shiftOf(Qt::KeyboardModifiers m) {
  return int16_t((m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0));
}
}  // namespace

void QuenButton::mousePressEvent(QMouseEvent* e) {
  pressedInside_ = true;
  pointerDown(buttonOf(e->button()), shiftOf(e->modifiers()), e->position().toPoint());
}

void QuenButton::mouseMoveEvent(QMouseEvent* e) {
  pointerMove(buttonsOf(e->buttons()), shiftOf(e->modifiers()), e->position().toPoint());
}

void QuenButton::mouseReleaseEvent(QMouseEvent* e) {
  const int16_t b = buttonOf(e->button());
  const QPoint at = e->position().toPoint();
  // pointerUp goes first so that a Click handler sees the toggled value of a check button.
  pointerUp(b, shiftOf(e->modifiers()), at);
  if (pressedInside_ && rect().contains(at)) click();
  pressedInside_ = false;
}

// pressedInside_ is not set here, so the release that ends a double click does not raise a second
// Click.
void QuenButton::mouseDoubleClickEvent(QMouseEvent* e) {
  if (enabled_ && e->button() != Qt::RightButton && DblClick) DblClick();
}

void QuenButton::enterEvent(QEnterEvent* e) { pointerMove(0, 0, e->position().toPoint()); }

void QuenButton::leaveEvent(QEvent*) {
  // While the left button is held Qt keeps sending moves to this widget, and pointerMove goes on
  // choosing the picture.
  if (enabled_ && !(QApplication::mouseButtons() & Qt::LeftButton)) {
    capture_ = false;
    showPicture(value_ != 0 ? Shown::Down : Shown::Up);
  }
}

void QuenButton::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      pointerDown(1, 1, QPoint(0, 0));  // X and Y of 1 twip: the first pixel
      click();
      return;
    case Qt::Key_Right:
    case Qt::Key_Down:
      focusNextPrevChild(true);
      return;
    case Qt::Key_Left:
    case Qt::Key_Up:
      focusNextPrevChild(false);
      return;
    default:
      return;
  }
}

void QuenButton::focusInEvent(QFocusEvent*) {
  focusShape_ = true;
  update();
}
void QuenButton::focusOutEvent(QFocusEvent*) {
  focusShape_ = false;
  update();
}

void QuenButton::resizeEvent(QResizeEvent*) { snapSize(); }

void QuenButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPixmap* pic = &up_;
  switch (shown_) {
    case Shown::Hot: pic = &hot_; break;
    case Shown::Down: pic = &down_; break;
    case Shown::Disabled: pic = &dis_; break;
    default: break;
  }
  if (!pic->isNull()) {
    // A copy, so that the mask set below does not reach the stored picture.
    QPixmap shownPic = *pic;
    if (backStyle_ == abTransparent) {
      // maskColor_ keeps red in the low byte and QRgb keeps it in the third, so the outer bytes
      // swap: 0x0000FF becomes 0xFF0000.
      const QColor mask(QRgb(((maskColor_ & 0xFF) << 16) | (maskColor_ & 0xFF00) | ((maskColor_ >> 16) & 0xFF)));
      shownPic.setMask(shownPic.createMaskFromColor(mask, Qt::MaskInColor));
    }
    p.drawPixmap(0, 0, shownPic);
  }
  if (focusShape_) {
    // 25 twips in from the left and top, 60 twips narrower and lower than the control.
    const double in = 25.0 / kTwipsPerPixel, less = 60.0 / kTwipsPerPixel;
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1, Qt::DotLine));
    // At 15 twips to the pixel the inset is about 1.67 pixels and the reduction 4, so a 32-pixel
    // button gets a frame 28 wide.
    p.drawRect(QRectF(in, in, width() - less, height() - less));
  }
}

}  // namespace karvelo::ui
