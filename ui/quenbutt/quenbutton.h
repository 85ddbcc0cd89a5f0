// QuenButton: the image button of every form. It shows one of four pictures by its state (up, hot, pressed,
// disabled), tracks the pointer to show the hot picture, can act as a check button, clicks on its access key,
// and raises its mouse and click events to the form. It draws no text.
//
// Event handlers are callbacks. MouseDown, MouseMove and MouseUp take Button, Shift, X and Y (twips) by
// reference: after MouseDown returns, the button acts on Button as the handler left it. KeyDown, KeyPress and
// KeyUp are part of the interface and never raised.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <variant>

namespace karvelo::ui {

enum STYLE_B : int32_t { abStandardButton = 0, abCheckButton = 1 };
enum VAL_U_P : int32_t { abUnPressed = 0, abPressed = 1 };
enum BACKSTYLE_TO : int32_t { abTransparent = 0, abOpaque = 1 };

inline constexpr int kTwipsPerPixel = 15;

// The host's property store: key to value (a boolean, a 32-bit number, a text or a picture).
using PropertyValue = std::variant<bool, int32_t, QString, QPixmap>;
using PropertyBag = std::map<QString, PropertyValue>;

class QuenButton : public QWidget {
  Q_OBJECT
 public:
  explicit QuenButton(QWidget* parent = nullptr);

  // Which picture is on show.
  enum class Shown { Up, Hot, Down, Disabled };

  bool Enabled() const { return enabled_; }
  void setEnabled(bool enabled);  // the property: also enables or disables the window
  const QPixmap& ImageUp() const { return up_; }
  const QPixmap& ImageHot() const { return hot_; }
  const QPixmap& ImageDown() const { return down_; }
  const QPixmap& ImageDisabled() const { return dis_; }
  void setImageUp(const QPixmap& picture);
  void setImageHot(const QPixmap& picture);
  void setImageDown(const QPixmap& picture);
  void setImageDisabled(const QPixmap& picture);
  STYLE_B Style() const { return style_; }
  void setStyle(STYLE_B style);
  int32_t Value() const { return value_; }
  void setValue(int32_t value);
  uint32_t MaskColor() const { return maskColor_; }
  void setMaskColor(uint32_t colour);
  BACKSTYLE_TO BackStyle() const { return backStyle_; }
  void setBackStyle(BACKSTYLE_TO style);
  intptr_t hWnd() const { return static_cast<intptr_t>(const_cast<QuenButton*>(this)->winId()); }
  const QString& Hotkey() const { return hotkey_; }
  void setHotkey(const QString& keys);
  int16_t MousePointer() const { return pointer_; }
  void setMousePointer(int16_t shape);
  const QPixmap& MouseIcon() const { return icon_; }
  void setMouseIcon(const QPixmap& picture);

  Shown shown() const { return shown_; }
  int16_t lastMouseButton() const { return lastButton_; }
  bool focusShapeVisible() const { return focusShape_; }

  // Events.
  std::function<void(int16_t& Button, int16_t& Shift, float& X, float& Y)> MouseDown, MouseMove, MouseUp;
  std::function<void()> Click, DblClick;
  std::function<void(int16_t& KeyCode, int16_t& Shift)> KeyDown, KeyUp;
  std::function<void(int16_t& KeyAscii)> KeyPress;

  // The host's property-changed notice, with the property's name.
  std::function<void(const QString&)> PropertyChanged;

  // The persisted properties: saving writes every key in order; loading reads them with their defaults.
  void WriteProperties(PropertyBag& bag) const;
  void ReadProperties(const PropertyBag& bag);

  // The mouse handling in the control's own terms (pixels within the control; Button 1 left, 2 right).
  void pointerDown(int16_t button, int16_t shift, QPoint at);
  void pointerMove(int16_t button, int16_t shift, QPoint at, bool captureHeldElsewhere = false);
  void pointerUp(int16_t button, int16_t shift, QPoint at);
  void click();        // a click of the window or its access key
  bool hasCapture() const { return capture_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void focusOutEvent(QFocusEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void showPicture(Shown which);
  void notify(const QString& name);
  void snapSize();
  bool inside(QPoint at) const;

  bool enabled_ = true;
  QPixmap up_, hot_, down_, dis_, icon_;
  STYLE_B style_ = abStandardButton;
  int32_t value_ = abUnPressed;
  uint32_t maskColor_ = 12632256;
  BACKSTYLE_TO backStyle_ = abOpaque;
  QString hotkey_;
  int16_t pointer_ = 0;
  int16_t lastButton_ = 0;
  bool focusShape_ = false;
  bool capture_ = false;
  bool pressedInside_ = false;
  Shown shown_ = Shown::Up;
};

}  // namespace karvelo::ui
