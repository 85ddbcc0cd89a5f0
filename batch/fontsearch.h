// frmSearchFont: the folder program's font search. The user narrows the fonts of the font database (Main.dll of
// the install folder) down by font name, product and vendor, double-clicks a font in the grid and takes it with
// Done; the chosen font's code display name goes back to the program in SelectedFontCode (Globals, batch.h):
// Done sets it, Cancel empties it, and closing the window leaves it as it was.
//
// The names the user types enter every query as bound values inside LIKE patterns whose own wildcards are
// escaped, so a name is searched for as it stands, whatever it holds.
//
// The caller makes the form (which loads it: an error while loading, such as a missing picture or a database
// that cannot be opened, is thrown to the caller), shows it with Show and destroys it afterwards.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <filesystem>
#include <string>

#include "batch.h"
#include "db.h"
#include "quenbutton.h"
#include "ucselectfont.h"

namespace karvelo::batch {

using catalogs::DataCombo;

// Gives every control of the form whose name begins "swf" its four pictures from the install folder's Butt
// folder (<rest>1.gif up and pressed, <rest>2.gif hot, <rest>3.gif disabled). Throws std::runtime_error at the
// first picture that cannot be loaded.
void AddMoviesToswfButts(QWidget* form);

class frmSearchFont : public QDialog {
  Q_OBJECT
 public:
  explicit frmSearchFont(Globals& globals, QWidget* parent = nullptr);

  QLabel *lblName, *lblProduct, *lblVendor, *lblDetails, *lblHelp1, *lblHelp2;
  QLineEdit* txtFontName;
  DataCombo *dbcProduct, *dbcVender;
  QTableWidget* dbgFontName;  // Font_Name, Nick_Name, Font_Code
  QPushButton *cmdDone, *cmdCancel, *cmdResetAll;
  ui::QuenButton *swfOk, *swfCancel, *swfRefresh;

  // Shows the form modally through the form runner; returns when it is unloaded or closed.
  void Show();

  // What the user does, as the handlers see it.
  void nameChange();
  void productChange();
  void productClick(DataCombo::Area area);
  void vendorChange();
  void vendorClick(DataCombo::Area area);
  void gridDoubleClick();
  void doneClick();
  void cancelClick();
  void resetAllClick();

  bool ProductTyping() const { return productTyping_; }
  bool VenderTyping() const { return venderTyping_; }
  bool FontPicked() const { return fontPicked_; }
  // True once Done or Cancel has unloaded the form.
  bool unloaded() const { return unloaded_; }

  // A data control's record source: the query and the values bound to its "?" placeholders.
  struct Source {
    std::string sql;
    db::Params params;
  };
  const Source& dtFontList() const { return fontList_; }
  const Source& dtProduct() const { return product_; }
  const Source& dtVender() const { return vender_; }

 private:
  void setFontList(Source source);
  void setProductList(Source source);
  void setVenderList(Source source);
  void noRecords();
  void unload();
  // Runs the steps of a search; a marked one says "No records found" when it leaves the grid empty.
  template <class Search>
  void search(Search&& steps, bool marked = true);

  Globals& g_;
  std::filesystem::path database_;
  Source fontList_, product_, vender_;
  bool productTyping_ = false, venderTyping_ = false, fontPicked_ = false, unloaded_ = false;
};

}  // namespace karvelo::batch
