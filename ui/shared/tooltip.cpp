/*
 * Gives image buttons a balloon window that appears while the pointer is over them. SetToolTip
 * reads the form's caption table and calls AddCustomToolTip for each matching button, which makes
 * a BalloonTip owned by the form and notes it in a table. From then on the tip works alone: its
 * event filter on the button calls popUp or hides it, and placeFor and paintEvent use the same
 * font and margins, so the window fits the text. The form's object name and its buttons must be
 * set before SetToolTip runs.
 */
#include "tooltip.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "controls.h"
#include "db.h"
#include "legacytext.h"
#include "registry.h"
#include "textcodec.h"

namespace karvelo::ui {
namespace {

// The list is separate for each thread and does not own the tips; their parent form does.
std::vector<BalloonTip*>& table() {
  thread_local std::vector<BalloonTip*> t;
  return t;
}

QFont tipFont() {
  QFont f("DVB-TTMarvikEN");
  f.setPixelSize(20);
  f.setWeight(QFont::Normal);
  return f;
}

}  // namespace

const std::vector<BalloonTip*>& subclassTable() { return table(); }

// A 100 by 50 client at 0,0 gives a body from (0,8) to (99,49) and a text box from (8,16) to
// (91,41), which is 84 by 26. The extra 1 is taken off because QRect's corner points are
// inclusive.
BalloonShape ToolTip_Shape(const QRect& c) {
  const int l = c.left(), t = c.top(), r = c.left() + c.width(), b = c.top() + c.height();
  return {QPolygon({QPoint(l + 8, t), QPoint(l + 8, t + 8), QPoint(l + 16, t + 8)}),
          QRect(QPoint(l, t + 8), QPoint(r - 1, b - 1)), QRect(QPoint(l + 8, t + 16), QPoint(r - 9, b - 9))};
}

BalloonTip::BalloonTip(QWidget* tool, std::string text, QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint), tool_(tool), text_(std::move(text)) {
  setObjectName("tooltips_class32");
  setAttribute(Qt::WA_TranslucentBackground);
  tool_->installEventFilter(this);
}

QString BalloonTip::shownText() const { return LegacyText::display(text_, tipFont()); }

// Measures with the font that display chose, not the one asked for, in a rectangle large enough
// not to limit the text. Text of 84 by 26 gives a 100 by 50 window, the reverse of ToolTip_Shape's
// margins.
QRect BalloonTip::placeFor(QPoint cursor) const {
  QFont drawn;
  const QString s = LegacyText::display(text_, tipFont(), &drawn);
  QRect measured = QFontMetrics(drawn).boundingRect(QRect(0, 0, 10000, 10000), Qt::AlignVCenter, s);
  return QRect(cursor.x() - 2, cursor.y() + 20, measured.width() + 16, measured.height() + 24);
}

void BalloonTip::popUp(QPoint cursor) {
  setGeometry(placeFor(cursor));
  show();
  raise();
}

bool BalloonTip::eventFilter(QObject* watched, QEvent* e) {
  if (watched == tool_) {
    if (e->type() == QEvent::Enter) popUp(QCursor::pos());
    else if (e->type() == QEvent::Leave || e->type() == QEvent::MouseButtonPress || e->type() == QEvent::Hide)
      hide();
  }
  // False lets the button still receive the events watched here.
  return false;
}

void BalloonTip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const BalloonShape shape = ToolTip_Shape(rect());
  QPainterPath region;
  region.addRoundedRect(QRectF(shape.body), 7.5, 7.5);
  QPainterPath tail;
  tail.addPolygon(QPolygonF(shape.tail));
  tail.closeSubpath();
  // Joined into one path, so the outline has no line between tail and body.
  region = region.united(tail);
  p.fillPath(region, palette().color(QPalette::ToolTipBase));
  p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
  p.drawPath(region);
  QFont drawn;
  const QString s = LegacyText::display(text_, tipFont(), &drawn);
  p.setFont(drawn);
  // The light copy goes first and the real text over it, one pixel up and left, which leaves a
  // light edge at the lower right.
  p.setPen(palette().color(QPalette::Light));
  p.drawText(shape.text, Qt::AlignVCenter | Qt::TextDontClip, s);
  p.setPen(palette().color(QPalette::ToolTipText));
  p.drawText(shape.text.translated(-1, -1), Qt::AlignVCenter | Qt::TextDontClip, s);
}

void AddCustomToolTip(QWidget* control, const std::string& text, QWidget* form) {
  auto* tip = new BalloonTip(control, text, form);
  table().push_back(tip);
}

void SetToolTip(QWidget* form) {
  const std::string script =
      clsRegistry().ReadValue(kHkeyLocalMachine, "Software\\Karvelo", "ScriptName");
  auto database = db::Database::open(installFolder(reinterpret_cast<const void*>(&SetToolTip)) / "captions.dll",
                                     {.readOnly = true});
  auto rs = database.openQuery("select * from " + db::quoteIdentifier(form->objectName().toStdString()));
  const std::string column = "CAP" + script;
  // Taken before the loop makes tips: these are children of the form too, and this list leaves
  // them out.
  const QList<QWidget*> controls = form->findChildren<QWidget*>();
  for (; !rs.Eof(); rs.MoveNext()) {
    const std::string capid = rs.Field("CAPID").text();
    for (QWidget* c : controls) {
      const std::string name = c->objectName().toStdString();
      if (typeName(c) == "QuenButton" && name == capid && name.rfind("swf", 0) == 0)
        AddCustomToolTip(c, rs.Field(column).text(), form);
    }
  }
}

}  // namespace karvelo::ui
