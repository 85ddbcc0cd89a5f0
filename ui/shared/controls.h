// The controls of the toolkit's forms, as the caption and skin routines see them.
//
// Every control carries a type name ("Label", "CommandButton", "OptionButton", "CheckBox", "Frame", "TextBox",
// "Image", "QuenButton", "ScriptButton" ...) and its objectName, by which the captions and pictures find it.
// A caption is kept as the bytes of the control's font (legacy Devanagari, or Windows-1252 for English) and shown
// through LegacyText. Positions and sizes are given in twips, 15 to a pixel.
//
// How a form of the system is built (frmMsgBoxDv and the dialogs of ScriptDialogs are built this way):
//   - a QDialog whose objectName is the form's name, which is also its table in captions.dll;
//   - its controls made with make<T>(form, type name, control name, left, top, width, height) in twips, the
//     English design captions set with setDesignCaption, image buttons (QuenButton) handled by their Click;
//   - on loading: AddMoviesToswfButts, ChangeWallPaper and SetToolTip; on activation: RefreshForm of its
//     ScriptButton1 with the script;
//   - shown through formRunner().runModal, so tests script it; user messages through CMsgBoxDv by identifier;
//   - its captions in data/ui/captions.tsv (every lbl, chk, cmd, fra and opt control and every swf button, in
//     the three scripts), and a line in tools/formgallery's kForms.
#pragma once

#include <QFont>
#include <QLabel>
#include <QWidget>

#include <string>
#include <string_view>

namespace karvelo::ui {

inline constexpr int kTwips = 15;
inline int px(int twips) { return twips / kTwips; }

// The per-script font settings under Software\Karvelo\Settings\Language\<script>.
struct ScriptFont {
  std::string FontName;
  int FontSize = 0;
  bool FontItalic = false, FontBold = false, FontUnderline = false, FontStrikeThru = false;
  int32_t FontCodeIP = 0, FontCodeOP = 0;
};

QString typeName(const QWidget* w);

// Creates a control of a type, with its name, in twips.
template <class W>
W* make(QWidget* parent, const char* type, const QString& name, int left, int top, int width, int height) {
  auto* w = new W(parent);
  w->setProperty("karveloType", type);
  w->setObjectName(name);
  w->setGeometry(px(left), px(top), px(width), px(height));
  return w;
}

// Design-time caption (English, Windows-1252 text as the form designer gave it).
void setDesignCaption(QWidget* w, const QString& text);

// A caption label (type "Label") at a place and size in twips, with its design caption when one is given (a
// label without one shows nothing until the form captions it). It shows one line; a label sized for several
// lines of caption is set to wrap by its form.
QLabel* captionLabel(QWidget* form, const char* name, int left, int top, int width, int height,
                     const char* design = nullptr);
// The caption's bytes and the font they are in.
std::string caption(const QWidget* w);
void setCaption(QWidget* w, std::string bytes);
// The face, size and styles of a control's caption font; the caption is shown again in it.
void applyFont(QWidget* w, const ScriptFont& font);
// What the control shows on screen (after the legacy-face display).
QString shownText(const QWidget* w);

// Text typed into a text box, in the bytes of its font.
std::string typedText(const QWidget* w);

}  // namespace karvelo::ui
