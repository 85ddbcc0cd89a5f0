// The font-code search dialog and the wizard's balloon tips.
#include <QShowEvent>

#include "db.h"
#include "tooltip.h"
#include "wizard.h"

namespace karvelo::wizard {

frmSearchCode::frmSearchCode(Globals& g, QWidget* parent) : QDialog(parent), g_(g) {
  setObjectName("frmSearchCode");
  setWindowTitle("Search Font");
  // The control keeps its own name: it is captioned from its own table of captions.dll by that name.
  ucSelectFont1 = new catalogs::ucSelectFont(this);
  ucSelectFont1->move(0, 0);
  setFixedSize(ucSelectFont1->size());
  ucSelectFont1->Done = [this] { ucSelectFont1_Done(); };
}

void frmSearchCode::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Form_Activate();
}

void frmSearchCode::Form_Activate() {
  // The control takes this as its signal to re-caption itself and open its font database.
  ucSelectFont1->setDataBaseName(g_.strAppPath + "/fontlist.mdb");
}

void frmSearchCode::ucSelectFont1_Done() {
  g_.SearchFontId = ucSelectFont1->Font_id().toInt();
  g_.SearchFontCode = ucSelectFont1->Font_code().toString().toStdString();
  hide();
}

void SetToolTip(QWidget* form) {
  // The wizard's tips are always the Hindi texts, whatever the interface script ScriptName names.
  const std::string script = "HN";
  auto database = db::Database::open(installFolder(reinterpret_cast<const void*>(&SetToolTip)) / "captions.dll",
                                     {.readOnly = true});
  auto rs = database.openQuery("select * from  " + db::quoteIdentifier(form->objectName().toStdString()));
  rs.MoveLast();  // an empty table has no last record: 3021 to the calling form's trap
  rs.MoveFirst();
  const int64_t n = rs.RecordCount();
  const std::string column = "CAP" + script;
  const QList<QWidget*> controls = form->findChildren<QWidget*>();
  for (int64_t i = 0; i < n; ++i) {
    const std::string capid = rs.Field("CAPID").text();
    for (QWidget* c : controls) {
      const std::string name = c->objectName().toStdString();
      if (ui::typeName(c) == "QuenButton" && name == capid && name.rfind("swf", 0) == 0)
        ui::AddCustomToolTip(c, rs.Field(column).text(), form);
    }
    rs.MoveNext();
  }
}

}  // namespace karvelo::wizard
