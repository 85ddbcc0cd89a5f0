/*
 * Builds the message box form, fills it for one message and waits for the answer. MsgBoxDv makes a
 * fresh form for each call, prepare sets its buttons, text and size, and the click handlers leave
 * the answer in the form's result, read once the runner returns. The text arrives through the
 * form's ScriptButton, so the sizing has to follow its refresh. The file viewer is shared by the
 * whole process, and View opens nothing until one is set.
 */
#include "msgboxdv.h"

#include "runner.h"
#include "skin.h"
#include "tooltip.h"

namespace karvelo::ui {
namespace {

constexpr int kFormWidth = 4470, kFormHeight = 3255, kLabelTop = 600, kButtonTop = 2280;

// A static inside the function is built on first use, so setViewer works however early it is
// called.
CMsgBoxDv::Viewer& viewer() {
  static CMsgBoxDv::Viewer v;
  return v;
}

QuenButton* button(QWidget* form, const char* name, int left, const QString& key) {
  auto* b = imageButton(form, name, left, kButtonTop);
  b->setHotkey(key);
  return b;
}

}  // namespace

void CMsgBoxDv::setViewer(Viewer v) { viewer() = std::move(v); }

frmMsgBoxDv::frmMsgBoxDv(QWidget* parent) : QDialog(parent) {
  setObjectName("frmMsgBoxDv");
  setWindowTitle("Karvelo 2.0");
  setFixedSize(px(kFormWidth), px(kFormHeight));
  imgMain = formBackground(this, kFormWidth, kFormHeight);
  lblMsgDv = make<QLabel>(this, "Label", "lblMsgDv", 210, kLabelTop, 4035, 1245);
  lblMsgDv->setWordWrap(true);
  lblMsgDv->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  swfOk = button(this, "swfOk", 1560, "o");
  swfCancel = button(this, "swfCancel", 2520, "c");
  cmdOk = make<QLabel>(this, "Label", "cmdOk", 1560, kButtonTop + 480, 480, kTwips);
  cmdCancel = make<QLabel>(this, "Label", "cmdCancel", 2520, kButtonTop + 480, 480, kTwips);
  // One pixel high, under the background: their captions never show as a cut line of text.
  cmdOk->lower();
  cmdCancel->lower();
  ScriptButton1 = new ScriptButton(this);
  swfOk->Click = [this] { okClick(); };
  swfCancel->Click = [this] { cancelClick(); };
}

void frmMsgBoxDv::okClick() {
  result = "Ok";
  hide();
}

// With viewFlag set this button only opens the viewer: the box stays up and result stays empty.
void frmMsgBoxDv::cancelClick() {
  if (viewFlag) {
    if (view) view();
    return;
  }
  result = "Cancel";
  hide();
}

// Shrinks the box for short messages, in twips with integer division: 40 characters give height
// 3255 - 1085 = 2170, label top 450 and button top 1140; 100 characters give 2442, 600 and 1520.
MsgBoxSize MsgBoxFit(int n) {
  if (n < 75) return {kFormHeight - kFormHeight / 3, kLabelTop - kLabelTop / 4, kButtonTop - kButtonTop / 2};
  if (n > 75 && n < 125) return {kFormHeight - kFormHeight / 4, kLabelTop, kButtonTop - kButtonTop / 3};
  return {kFormHeight, kLabelTop, kButtonTop};
}

CMsgBoxDv::CMsgBoxDv() : appPath_(installFolder(reinterpret_cast<const void*>(&MsgBoxFit))) {}

void CMsgBoxDv::prepare(frmMsgBoxDv& f, const std::string& id, const std::string& script, MBoxButtons style) {
  f.result.clear();
  SetToolTip(&f);
  setButtonPictures(f.swfOk, "Ok");
  f.viewFlag = false;
  const int inner = kFormWidth;
  switch (style) {
    case mbOkOnly:
      f.swfCancel->hide();
      // Centres the 480 twip button: (4470 - 480) / 2 = 1995 twips, or 133 pixels. y() is already
      // in pixels and must not go through px.
      f.swfOk->move(px((inner - 480) / 2), f.swfOk->y());
      break;
    case mbOKView:
    case mbYesNo:
      f.swfCancel->show();
      f.swfOk->move(px(inner / 2 - 480), f.swfOk->y());
      f.cmdOk->move(f.swfOk->x(), f.cmdOk->y());
      if (style == mbOKView) {
        f.viewFlag = true;
        setButtonPictures(f.swfCancel, "View");
      } else {
        setButtonPictures(f.swfCancel, "Cancel");
      }
      break;
    default:
      break;
  }
  f.ScriptButton1->DEVMsgId = id;
  f.ScriptButton1->RefreshForm(script);
  f.imgMain->setPixmap(loadPicture(std::filesystem::path("images") / ("msgbx" + wallpaperCode() + ".gif")));
  // Has to come after RefreshForm, which puts the message into lblMsgDv. The length counts bytes
  // in the label's font, not Unicode characters.
  const MsgBoxSize size = MsgBoxFit(int(caption(f.lblMsgDv).size()));
  f.setFixedSize(px(kFormWidth), px(size.formHeight));
  f.imgMain->resize(f.width(), f.height());
  f.lblMsgDv->move(f.lblMsgDv->x(), px(size.labelTop));
  f.swfOk->move(f.swfOk->x(), px(size.buttonTop));
  f.swfCancel->move(f.swfCancel->x(), px(size.buttonTop));
}

std::string CMsgBoxDv::MsgBoxDv(const std::string& id, const std::string& script, MBoxButtons style) {
  frmMsgBoxDv form;
  prepare(form, id, script, style);
  form.view = [] {
    clsRegistry reg;
    const char* key = "Software\\Karvelo\\Output";
    std::string table = reg.ReadValue(kHkeyLocalMachine, key, "TableName");
    if (viewer())
      viewer()(reg.ReadValue(kHkeyLocalMachine, key, "FileName"), reg.ReadValue(kHkeyLocalMachine, key, "FileDatabase"),
               reg.ReadValue(kHkeyLocalMachine, key, "ConnectString"), "", table);
  };
  formRunner().runModal(form);
  return form.result;
}

}  // namespace karvelo::ui
