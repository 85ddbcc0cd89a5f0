// Balloon tool tips of the image buttons. A tip's text comes from the form's table of captions.dll (column
// "CAP" and the script) and is drawn exactly as stored, in the tip face DVB-TTMarvikEN, 20 pixels high: a
// rounded balloon with a small tail, placed 2 pixels left of and 20 pixels below the pointer.
//
// SetToolTip and AddCustomToolTip trap nothing: a missing database, a form without a table (Jet error 3078) or
// a script without a column fails the call with db::DbError.
#pragma once

#include <QPolygon>
#include <QRect>
#include <QWidget>

#include <string>
#include <vector>

namespace karvelo::ui {

// The balloon's parts within a tip window's client rectangle.
struct BalloonShape {
  QPolygon tail;  // (left+8, top), (left+8, top+8), (left+16, top+8)
  QRect body;     // (left, top+8) to (right, bottom), corners rounded 15 by 15
  QRect text;     // (left+8, top+16) to (right-8, bottom-8)
};
BalloonShape ToolTip_Shape(const QRect& client);

// The window of one tip.
class BalloonTip : public QWidget {
  Q_OBJECT
 public:
  BalloonTip(QWidget* tool, std::string text, QWidget* owner);
  const std::string& text() const { return text_; }
  QWidget* tool() const { return tool_; }
  // The tip's place and size for a pointer at `cursor` (global): 2 left, 20 below, and the measured text
  // 16 pixels wider and 24 higher.
  QRect placeFor(QPoint cursor) const;
  QString shownText() const;
  void popUp(QPoint cursor);

 protected:
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject*, QEvent*) override;

 private:
  QWidget* tool_;
  std::string text_;
};

// Every tip window the component has made, in creation order (entries are not removed).
const std::vector<BalloonTip*>& subclassTable();

void AddCustomToolTip(QWidget* control, const std::string& text, QWidget* form);
void SetToolTip(QWidget* form);

}  // namespace karvelo::ui
