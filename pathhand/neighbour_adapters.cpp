// The components PathHand asks, behind its own interfaces: the format converter of DocumentTranscoder, the
// code catalog, format catalog and font chooser of the catalogs, and the file viewer. Each part is built when its component is part
// of the build (the CMake definitions below), and installNeighbourComponents() makes them the defaults.
#include "pathhand.h"
#include "settings.h"

#if KARVELO_PATHHAND_TRANSCODER
#include "documenttranscoder.h"
#endif
#if KARVELO_PATHHAND_CATALOGS
#include "addcodelist.h"
#include "cformatstring.h"
#include "fontselect.h"
#include "listcontrol.h"
#endif
#if KARVELO_PATHHAND_FILEVIEWER
#include "fileviewer.h"
#endif

namespace karvelo::pathhand {
namespace {

#if KARVELO_PATHHAND_TRANSCODER
class TranscoderTables : public TableChooser {
 public:
  bool IsValidFormat(const std::string& file, const std::string& connect) override {
    return conv_.IsValidFormat(file, connect);
  }
  std::string GetTableNameDialog(const std::string& file, std::string& connect, bool) override {
    return conv_.GetTableNameDialog(file, connect);
  }

 private:
  CFormatConv conv_;
};
#endif

#if KARVELO_PATHHAND_CATALOGS
class CatalogCodes : public CodeCatalog {
 public:
  void AddComboList(QComboBox* box, const std::string& type) override {
    ui::ComboBoxControl list(box);
    codes_.AddComboList(list, type);
  }
  void AddComboListEng(QComboBox* box, const std::string& type) override {
    ui::ComboBoxControl list(box);
    codes_.AddComboListEng(list, type);
  }
  void AddComboListEngOp(QComboBox* box) override {
    ui::ComboBoxControl list(box);
    codes_.AddComboListEngOp(list);
  }
  std::string ReadDefaultFont(const std::string& name) override { return codes_.ReadDefaultFont(name); }

 private:
  catalogs::AddCodeList codes_;
};

class CatalogFormats : public FormatCatalog {
 public:
  void AddComboList(QComboBox* box, const std::string& type) override {
    ui::ComboBoxControl list(box);
    formats_.AddComboList(list, type);
  }
  std::string GetConnectString(const std::string& type, int index) override {
    return formats_.GetConnectString(type, index);
  }

 private:
  catalogs::CFormatString formats_;
};
#endif

}  // namespace

void installNeighbourComponents() {
#if KARVELO_PATHHAND_TRANSCODER
  if (!neighbours().tables) neighbours().tables = [] { return std::make_unique<TranscoderTables>(); };
#endif
#if KARVELO_PATHHAND_CATALOGS
  SettingsNeighbours& n = settingsNeighbours();
  if (!n.codes) n.codes = [] { return std::make_unique<CatalogCodes>(); };
  if (!n.formats) n.formats = [] { return std::make_unique<CatalogFormats>(); };
  if (!n.selectFont)
    n.selectFont = [](const std::string& code, bool permanent) { return catalogs::FontSelect().SelectFont(code, permanent); };
#endif
#if KARVELO_PATHHAND_FILEVIEWER
  SettingsNeighbours& shown = settingsNeighbours();
  if (!shown.viewFile) {
    shown.viewFile = [](const std::string& file, const std::string& database, const std::string& connect,
                        const std::string& code, const std::string& table) {
      fileviewer::Viewer().ViewFile(file, database, connect, code, table);
    };
  }
#endif
}

}  // namespace karvelo::pathhand
