// FontFinder: the font search control ucSelectFont. The user finds the font code of a document's font from
// part of its name, its product or its vendor: the control searches FontList, Product and Vender of Main.dll,
// shows the fonts found in a grid (font name, nick name, code), and raises Done with the chosen font's code
// (Font_code) when the user accepts it, or with "" when the user cancels.
//
// Every search text enters its query as a bound value inside a LIKE pattern with its own %, _ and \ escaped,
// so whatever a name holds (quotes, percent signs, the characters the name box refuses) it is searched as it
// stands and never changes what the query does.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db.h"
#include "msgboxdv.h"
#include "quenbutton.h"
#include "scriptbutton.h"

namespace karvelo::catalogs {

// A data-bound combo of the control: its list holds the rows of its row source, its edit part the text the user
// types. The three places a click can land are told apart: the edit part, the list (an entry picked) and the
// drop-down button.
class DataCombo : public QComboBox {
  Q_OBJECT
 public:
  enum class Area { Edit, List, Button };
  explicit DataCombo(QWidget* parent = nullptr);
  std::function<void(Area)> Click;
  std::function<void()> Change;  // the edit part's text changed
  // The rows of the row source, keeping the text in the edit part.
  void setRows(const std::vector<std::string>& rows);
  std::string text() const;
  void setText(const std::string& text);
  void showPopup() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class ucSelectFont : public QWidget {
  Q_OBJECT
 public:
  explicit ucSelectFont(QWidget* parent = nullptr);

  QLabel *lblName, *lblProduct, *lblVendor, *lblDetails, *lblHelp1, *lblHelp2, *lblCancel, *Label1, *Label2, *imgMain;
  QLineEdit* txtFontName;
  DataCombo *dbcProduct, *dbcVender;
  QTableWidget* dbgFontName;
  ui::QuenButton *swfCancel, *swfRefresh, *swfOk;
  QPushButton *cmdCancel, *cmdResetAll, *cmdDone;
  ui::ScriptButton* ScriptButton1;

  // Members of the control's interface.
  std::string DataBaseName() const;
  void setDataBaseName(const std::string& value);  // the value is not used (see the header comment of .cpp)
  const QVariant& Font_code() const { return fontCode_; }
  void setFont_code(const QVariant&);  // throws std::logic_error: read-only
  const QVariant& Font_id() const { return fontId_; }
  void setFont_id(const QVariant&);  // throws std::logic_error: read-only
  void AddMoviesToswfButts(QWidget* frm);
  ui::CMsgBoxDv& ScriptMsgBox();
  void setScriptMsgBox(std::shared_ptr<ui::CMsgBoxDv> box) { msgBox_ = std::move(box); }

  // The host's property store.
  void ReadProperties(const ui::PropertyBag& bag);
  void WriteProperties(ui::PropertyBag& bag) const;
  std::function<void(const QString&)> PropertyChanged;

  // Event: a font was accepted or the search cancelled.
  std::function<void()> Done;

  // What the user does, as the handlers see it.
  void fontNameChanged();
  void productClick(DataCombo::Area area);
  void productChanged();
  void vendorClick(DataCombo::Area area);
  void vendorChanged();
  void gridDoubleClick();
  void doneClick();
  void cancelClick();
  void resetAllClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Query {
    std::string sql;
    db::Params params;
  };
  // Runs a row source; a failure leaves the list as it was and says so.
  bool fill(const Query& fonts);
  bool fillList(DataCombo* combo, const Query& rows);
  void designSources();
  void noFontFound();
  std::string fontText() const;

  std::filesystem::path database_;
  QVariant fontCode_ = 0, fontId_ = 0;
  bool fromGrid_ = false, productTyping_ = false, vendorTyping_ = false;
  std::shared_ptr<ui::CMsgBoxDv> msgBox_;
};

// The nine characters that may not be typed into the font name.
bool forbiddenInFontName(char32_t c);

}  // namespace karvelo::catalogs
