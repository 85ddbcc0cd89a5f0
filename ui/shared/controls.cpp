/*
 * Keeps each control's caption as raw font bytes, with the font they belong to, in dynamic
 * properties of the widget, and derives the visible text from them. setCaption and applyFont each
 * change one of the two and then redraw through show, so they may be called in either order.
 */
#include "controls.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLineEdit>

#include "cp1252.h"
#include "legacytext.h"

namespace karvelo::ui {

QString typeName(const QWidget* w) { return w->property("karveloType").toString(); }

namespace {

// The caption's face: the font set by applyFont, kept apart from the font Qt draws in.
QFont captionFont(const QWidget* w) {
  // Until applyFont has run, the widget's own font stands in. Afterwards that font is the one show
  // draws in, and using it here would lose the caption's face.
  QVariant f = w->property("karveloFont");
  return f.isValid() ? f.value<QFont>() : w->font();
}

// Works from the stored bytes, never from the text on screen, so repeated calls do not convert
// twice.
void show(QWidget* w) {
  const std::string bytes = caption(w);
  QFont drawn;
  const QString text = LegacyText::display(bytes, captionFont(w), &drawn);
  w->setFont(drawn);
  if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
  else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(text);
  else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(text);
  else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
}

}  // namespace

void setDesignCaption(QWidget* w, const QString& text) {
  setCaption(w, cp1252::narrow(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                   size_t(text.size()))));
}

QLabel* captionLabel(QWidget* form, const char* name, int left, int top, int width, int height, const char* design) {
  auto* l = make<QLabel>(form, "Label", name, left, top, width, height);
  if (design != nullptr) setDesignCaption(l, design);
  return l;
}

std::string caption(const QWidget* w) { return w->property("karveloCaption").toByteArray().toStdString(); }

void setCaption(QWidget* w, std::string bytes) {
  // Stored first, because show reads the bytes back from the property.
  w->setProperty("karveloCaption", QByteArray::fromStdString(bytes));
  show(w);
}

void applyFont(QWidget* w, const ScriptFont& f) {
  // Starts from the present caption font, so an empty name or a size of 0 keeps the family or size
  // already set.
  QFont font = captionFont(w);
  if (!f.FontName.empty()) font.setFamily(QString::fromStdString(cp1252::toUtf8(f.FontName)));
  if (f.FontSize > 0) font.setPointSize(f.FontSize);
  font.setBold(f.FontBold);
  font.setUnderline(f.FontUnderline);
  font.setStrikeOut(f.FontStrikeThru);
  w->setProperty("karveloFont", font);
  show(w);
}

QString shownText(const QWidget* w) {
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  return {};
}

// Reads the text back with the caption font, not the widget's font, which may be a substitute used
// for drawing.
std::string typedText(const QWidget* w) { return LegacyText::typed(shownText(w), captionFont(w)); }

}  // namespace karvelo::ui
