// FileViewer: shows a finished output without converting anything. Text and RTF files appear in the form
// ViewRTF (a rich-text pane with font, size and style boxes), tables in the form ViewData (a grid with font and
// size boxes); Word documents, workbooks and publications open in the desktop's own application. Legacy
// Devanagari faces that are not installed are drawn through the toolkit's display layer.
//
// The viewer closes no other program's window: a workbook is only opened.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QTableWidget>
#include <QTextEdit>

#include <memory>
#include <string>

namespace karvelo {
class clsRegistry;
}

namespace karvelo::fileviewer {

class ViewRTF : public QDialog {
  Q_OBJECT
 public:
  ViewRTF();
  QTextEdit* RichTextBox1;
  QComboBox* Combo1;
  QComboBox* Combo2;
  QCheckBox* Check1;  // bold
  QCheckBox* Check3;  // italic
  QCheckBox* Check2;  // underline
  void fontClick();
  void selectionChanged();
  void paneClick();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;
};

class ViewData : public QDialog {
  Q_OBJECT
 public:
  ViewData();
  QTableWidget* MSFlexGrid1;
  QComboBox* Combo1;
  QComboBox* Combo2;
  // The data control: connect string, database and record source of the grid.
  std::string Connect, database, recordSource;
  void refresh();
  void faceClick();
  void sizeClick();

 protected:
  void resizeEvent(QResizeEvent* e) override;
};

class Viewer {
 public:
  // The scratch file name of the temporary folder ("~D903F.tmp" in it).
  std::string TempFileName() const;
  void ViewFile(const std::string& FileName, const std::string& FileDatabase, const std::string& Connectstr,
                const std::string& Code, std::string TableName = {});
  // How the progress page shows a conversion result: every failure shows msg091.
  void ViewFileWithLock(const std::string& FileName, const std::string& FileDatabase, const std::string& Connectstr,
                        const std::string& Code, std::string TableName = {});

  // A registry object a host may hand over; the viewer reads no setting.
  std::shared_ptr<karvelo::clsRegistry> clsRegistry;

  // The forms, one per process, loaded on first use.
  static ViewRTF& viewRtf();
  static ViewData& viewData();

 private:
  void view(const std::string& FileName, const std::string& FileDatabase, const std::string& Connectstr,
            const std::string& TableName, bool withLock);
};

}  // namespace karvelo::fileviewer
