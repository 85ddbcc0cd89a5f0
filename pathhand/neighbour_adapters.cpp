// The components PathHand asks, behind its own interfaces: the format converter of DocumentTranscoder, the
// code catalog, format catalog and font chooser of the catalogs, and the file viewer. installNeighbourComponents()
// makes them the defaults; tests may put their own in place first.
#include "pathhand.h"
#include "settings.h"

#include "documenttranscoder.h"
#include "addcodelist.h"
#include "cformatstring.h"
#include "fontselect.h"
#include "listcontrol.h"
#include "fileviewer.h"

namespace karvelo::pathhand {
namespace {

// Fits the converter, catalogs, font chooser and file viewer to the interfaces PathHand calls.
// Each adapter class owns its component and forwards to it, the catalog ones wrapping a QComboBox
// for the length of a call. installNeighbourComponents registers factories and functions in the
// empty slots, so components are built when asked for, not at installation.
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

// codes_ lives as long as the adapter, while the list wrappers are locals; the box itself stays
// the caller's.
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
  // The index is passed on unchanged, so it has to be a position in the list of the same type.
  std::string GetConnectString(const std::string& type, int index) override {
    return formats_.GetConnectString(type, index);
  }

 private:
  catalogs::CFormatString formats_;
};

}  // namespace

// Filled slots are left alone, so a repeated call changes nothing and a host's or test's own
// component stays. The dialog slot needs no entry here, having makeToolkitDialog as its default.
void installNeighbourComponents() {
  if (!neighbours().tables) neighbours().tables = [] { return std::make_unique<TranscoderTables>(); };
  SettingsNeighbours& n = settingsNeighbours();
  if (!n.codes) n.codes = [] { return std::make_unique<CatalogCodes>(); };
  if (!n.formats) n.formats = [] { return std::make_unique<CatalogFormats>(); };
  if (!n.selectFont)
    n.selectFont = [](const std::string& code, bool permanent) { return catalogs::FontSelect().SelectFont(code, permanent); };
  SettingsNeighbours& shown = settingsNeighbours();
  if (!shown.viewFile) {
    shown.viewFile = [](const std::string& file, const std::string& database, const std::string& connect,
                        const std::string& code, const std::string& table) {
      // The viewer is a temporary that is destroyed when ViewFile returns.
      fileviewer::Viewer().ViewFile(file, database, connect, code, table);
    };
  }
}

}  // namespace karvelo::pathhand
