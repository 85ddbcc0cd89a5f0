// formgallery OUTDIR
//
// Renders every form of the toolkit, in each interface script (DV, HN, EN), offscreen to OUTDIR/<form>-<script>.png
// for review, lists what each captioned control shows in OUTDIR/captions.tsv (form, script, control, text,
// font family, and whether the font draws every character) and every message of Devmsg.dll as the message
// box shows it in each script (form "MsgSrvr"), which the gallery test checks. The run uses a
// registry of its own in OUTDIR, with the install folder set to the program's own folder and the font settings
// an installation writes. A tool for tests and review, not part of the product.
//
// A later form joins the gallery with one line in kForms.
#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QDir>
#include <QFontMetrics>
#include <QRawFont>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextStream>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "batch.h"
#include "controls.h"
#include "db.h"
#include "dialogs.h"
#include "fontselect.h"
#include "frmconvmode.h"
#include "officefonts.h"
#include "sheetconv.h"
#include "msgboxdv.h"
#include "skin.h"
#include "registry.h"
#include "runner.h"
#include "settings.h"
#include "pathhand.h"
#include "scriptbutton.h"
#include "textcodec.h"
#include "ucselectfont.h"
#include "table_dialogs.h"
#include "txtprogress.h"
#include "fileviewer.h"
#include "folderdialog.h"
#include "fontsearch.h"
#include "batch.h"
#include "mainwindow.h"
#include "outputpage.h"
#include "userstate.h"
#include "host.h"
#include "legacytext.h"
#include "panes.h"
#include "sourceview.h"
#include "tables.h"
#include "wizard.h"
#include "inputpage.h"
#include "progresspage.h"

using namespace karvelo;
using namespace karvelo::ui;

namespace {

// The gallery's error traps: each goes to stderr, where the gallery's test sees it.
class GalleryErrors : public ErrorReporter {
 public:
  void ReportError(const std::string& tag, int32_t number) override {
    std::fprintf(stderr, "formgallery: error %d in %s\n", int(number), tag.c_str());
  }
};

// The settings dialog loaded from a few stored values, with sample code lists (the installed lists belong to
// the font catalog), on the page named.
std::unique_ptr<QWidget> settingsForm(const char* page) {
  struct SampleCodes : pathhand::CodeCatalog {
    void AddComboList(QComboBox* b, const std::string&) override {
      b->clear();
      b->addItem("ISFOC DV-TT Surekh", 1);
      b->addItem("Shree-Lipi SL40 (SHREE-DEV-0708)", 1);
    }
    void AddComboListEng(QComboBox* b, const std::string&) override {
      b->clear();
      b->addItem("Ascii (English) Files", 1);
    }
    void AddComboListEngOp(QComboBox* b) override { AddComboList(b, "01"); }
    std::string ReadDefaultFont(const std::string&) override { return "DV-TTSurekh"; }
  };
  pathhand::settingsNeighbours().codes = [] { return std::make_unique<SampleCodes>(); };
  pathhand::settingsNeighbours().screenFonts = [] { return std::vector<std::string>{"DV-TTSurekh"}; };
  pathhand::moduleState().appPath = QCoreApplication::applicationDirPath().toStdString();
  clsRegistry reg;
  const std::string home = QCoreApplication::applicationDirPath().toStdString();
  for (const char* side : {"Software\\Karvelo\\Input", "Software\\Karvelo\\Output"}) reg.WriteValue(kHkeyLocalMachine, side, "Folder", home);
  reg.WriteValue(kHkeyLocalMachine, "Software\\Karvelo\\Input", "Format", "0");
  reg.WriteValue(kHkeyLocalMachine, "Software\\Karvelo\\Input", "RefFormatFile", "IP");
  reg.WriteValue(kHkeyLocalMachine, "Software\\Karvelo\\Input", "RefCodeFile", "NW");
  reg.WriteValue(kHkeyLocalMachine, "Software\\Karvelo", "LanguageOption", "Marathi");
  auto f = std::make_unique<pathhand::frmSettings>();
  ChangeWallPaper(f.get());
  f->load();
  if (std::string(page) == "input") f->selectOption(f->optInput);
  if (std::string(page) == "output") f->selectOption(f->optOutput);
  if (std::string(page) == "dictionary") f->selectOption(f->OptChangeDict);
  f->refreshCaptions();
  return f;
}

// The previews of the viewers hold a real Marathi sample, converted by SourceView itself through the engine of
// the install folder, as a user would see it.
std::filesystem::path gOut;
// The folder program's results, made on the gallery's host.
batch::Globals* gBatch = nullptr;
batch::Globals& batchGlobals() { return *gBatch; }
const char* const kMarathiSample =
    "\u092e\u0939\u093e\u0930\u093e\u0937\u094d\u091f\u094d\u0930 \u0930\u093e\u091c\u094d\u092f\u093e\u091a\u0940 "
    "\u0930\u093e\u091c\u0927\u093e\u0928\u0940 \u092e\u0941\u0902\u092c\u0908 \u0906\u0939\u0947. "
    "\u092a\u0941\u0923\u0947 \u0939\u0947 \u0935\u093f\u0926\u094d\u092f\u0947\u091a\u0947 "
    "\u092e\u093e\u0939\u0947\u0930\u0918\u0930 \u092e\u094d\u0939\u0923\u0942\u0928 "
    "\u0913\u0933\u0916\u0932\u0947 \u091c\u093e\u0924\u0947.";

std::string isciiSample() { return karvelo::ui::unicodeToIscii(QString::fromUtf8(kMarathiSample)); }

// One preview state per sample: a new sample clears the earlier previews of its folder.
karvelo::sourceview::SourceViewState& previewState(const char* folder) {
  auto* s = new karvelo::sourceview::SourceViewState;
  s->previewFolder = gOut / folder;
  return *s;
}

karvelo::sourceview::SourceViewState& textState() {
  static auto& s = previewState("text-preview");
  return s;
}

karvelo::sourceview::SourceViewState& tableState() {
  static auto& s = previewState("table-preview");
  return s;
}

// The RTF preview of the sample as a text input in ISCII.
const std::string& textPreviewFile() {
  static const std::string file = [] {
    const auto input = gOut / "marathi-sample.txt";
    karvelo::replaceFile(input, isciiSample(), karvelo::Durability::Scratch);
    karvelo::sourceview::MyDataSrc s(textState());
    s.InputInfo()->FileName = input.string();
    s.InputInfo()->ConnectString = "TXT;";
    s.InputInfo()->FontCode = "1000105";
    s.setSetDefaultOutput(true);
    s.Convert();
    return s.OutputInfo()->FileName;
  }();
  return file;
}

// The preview database of a small table of Marathi titles in ISCII.
const std::string& tablePreviewDatabase() {
  static const std::string file = [] {
    namespace tb = karvelo::tables;
    const auto db = gOut / "marathi-sample.mdb";
    std::filesystem::remove(db);
    {
      tb::Database d = tb::Workspace::CreateDatabase(db.string(), ";LANGID=0x0409;CP=1252;COUNTRY=0");
      tb::TableDef def = tb::Database::CreateTableDef("Books");
      def.CreateField("Title", tb::dbText, 120);
      def.CreateField("Pages", tb::dbLong, 4);
      d.AppendTableDef(def);
      tb::Recordset rs = d.OpenRecordset("Books");
      const QStringList sentences = QString::fromUtf8(kMarathiSample).split('.', Qt::SkipEmptyParts);
      int pages = 120;
      for (const QString& t : sentences) {
        rs.AddNew();
        rs.SetField(0, tb::Value(karvelo::ui::unicodeToIscii(t.trimmed())));
        rs.SetField(1, tb::Value(pages += 40));
        rs.Update();
      }
      rs.Close();
      d.Close();
    }
    karvelo::sourceview::MyDataSrc s(tableState());
    s.InputInfo()->FileName = db.string();
    s.InputInfo()->FileDatabase = db.string();
    s.InputInfo()->TableName = "Books";
    s.InputInfo()->ConnectString = "";
    s.InputInfo()->FontCode = "1000105";
    s.setSetDefaultOutput(true);
    s.Convert();
    return s.OutputInfo()->FileDatabase;
  }();
  return file;
}

// The folder program's window, as it starts, with what it needs kept for the rest of the gallery's run.
std::unique_ptr<karvelo::batch::frmBatchConverter> batchWindow() {
  static clsRegistry registry;
  static karvelo::batch::UserState state(gOut / "batch-state");
  static auto module = std::make_shared<karvelo::TranscoderModule>();
  const std::filesystem::path app = QCoreApplication::applicationDirPath().toStdString();
  if (db::dataSourceFile(registry, "dsn_main").empty()) db::registerDataSource(registry, "dsn_main", app / "Main.dll");
  return std::make_unique<karvelo::batch::frmBatchConverter>(karvelo::batch::WindowServices{
      .globals = *gBatch, .installFolder = app, .registry = registry, .state = state, .module = module});
}

// The window with a list of three Marathi files of the product fonts, to go into another folder.
std::unique_ptr<karvelo::batch::frmBatchConverter> batchWindowWithList() {
  auto f = batchWindow();
  std::vector<std::string> files;
  for (const char* name : {"Letter.txt", "Minutes of 2024.txt", "Notice.txt"}) {
    const auto path = gOut / "batch-inputs" / name;
    std::filesystem::create_directories(path.parent_path());
    karvelo::replaceFile(path, isciiSample(), karvelo::Durability::Scratch);
    files.push_back(path.string());
  }
  f->addFiles(files, "Text Files|*.txt");
  f->optProduct->setChecked(true);
  f->productClick();
  f->optDiffrentFolder->setChecked(true);
  f->folderOptionClick();
  f->txtDestFolder->setText(QString::fromStdString((gOut / "batch-outputs").string()));
  f->lvwIcons->select(1, true);
  f->ValidateForConvertButton();
  return f;
}

template <class Form>
void preparePreview(Form& f) {
  f.load();
  f.selectByRefCode("NW");
  f.setListIndex(0);
  AddMoviesToswfButts(&f);
}

const Host* gHost = nullptr;

// The wizard's objects for its forms, made once and kept while the gallery runs (the pages belong to the frame).
wizard::PageFrame& wizardFrame() {
  static auto* globals = new wizard::Globals(*gHost);
  static auto* frame = new wizard::PageFrame(*globals, {});
  return *frame;
}

// The script page as its activation captions it: the language blocks, the captions, the information text and
// the fonts. The pictures and tips of its load are installed data that the gallery shows when it is there.
std::unique_ptr<QWidget> scriptPage() {
  wizard::PageFrame& frame = wizardFrame();
  auto f = std::make_unique<wizard::frmSelOp>(frame);
  ui::AddMoviesToswfButts(f.get());
  wizard::CaptionLanguageLabels(f.get(), "DV", frame.globals.objRegistry, f->converter());
  wizard::CaptionLanguageLabels(f.get(), "HN", frame.globals.objRegistry, f->converter());
  wizard::RecaptionPage(frame.globals, f.get(), "HN");
  wizard::LoadInfoText(frame.globals, f->lblMainInfo1,
                       std::filesystem::path(frame.globals.strAppPath) / "help" / "lumboHN.txt");
  setDesignCaption(f->Label1, "2.0 QX");
  f->languageFonts();
  return f;
}

// The input page after its load and activation, with a file chosen, captioned in the script shown (the wizard
// itself always shows it in Hindi).
std::unique_ptr<QWidget> inputPage(const std::string& script) {
  wizard::PageFrame& frame = wizardFrame();
  clsRegistry reg;
  reg.WriteValue(kHkeyLocalMachine, "Software\\Karvelo\\Input", "RefCodeFile", "NW");
  reg.WriteValue(kHkeyLocalMachine, "Software\\Karvelo\\Input", "Code", "0");
  auto f = std::make_unique<wizard::frmSelect>(frame);
  f->Form_Load();
  f->Form_Activate();
  setCaption(f->txtFileNmIp, "/home/asha/Documents/patra.txt");
  f->DisplayTblTxtBox();
  f->ScriptButton1->RefreshForm(script);
  return f;
}

// The progress page in a script, with a summary of a text conversion; idle, or in the middle of its run.
std::unique_ptr<QWidget> progressPage(const std::string& script, bool running) {
  auto f = std::make_unique<wizard::frmProgress>(wizardFrame());
  ui::AddMoviesToswfButts(f.get());
  f->imgMain->setPixmap(loadPicture(std::filesystem::path("images") / "backmx.gif"));
  f->ScriptButton1->RefreshForm(script);
  setDesignCaption(f->Label2, "2.0 QX");
  f->NewlblFileNameIp->setText(QString::fromStdString(ShortenFileName("/home/asha/patre/marathi-patra.txt", 30)));
  f->NewlblCodeIp1->setText("Kruti Dev 010");
  f->NewlblFormatIp1->setText("Plain Text File (*.txt)");
  f->NewlblFileNameOp->setText(QString::fromStdString(ShortenFileName("/home/asha/patre/marathi-patra-dvtt.txt", 30)));
  f->NewlblCodeOp1->setText("DV-TT Surekh");
  f->NewlblFormatOp1->setText("Plain Text File (*.txt)");
  if (running) {
    f->ControlsStatus(false);
    f->lblInfo->hide();
    f->ProgressBar1->show();
    f->ProgressBar1->setRange(0, 200);
    f->ProgressBar1->setValue(90);
    f->NewlblPercent->setText(QString::fromStdString(wizard::percentText(90, 200)));
    f->NewlblNoofRecs->setText(QString::fromStdString(wizard::countText(90, 200, "Record")));
  }
  return f;
}

// The input page's controls that the output page reads, for a frame without the input page: a Marathi file of
// the product fonts in the first product code.
class GalleryInputPage : public wizard::WizardPage {
 public:
  explicit GalleryInputPage(wizard::PageFrame& f) : WizardPage(f, "frmSelect") {
    auto* list = new QComboBox(this);
    list->setObjectName("cmbCodeIp");
    list->addItem("ISCII", 1);
    for (const char* name : {"optNonWeb", "optWeb", "OptEngToMarathi", "OptMarathiToEng"})
      (new QRadioButton(this))->setObjectName(name);
    findChild<QRadioButton*>("optNonWeb")->setChecked(true);
    setCaption(captionLabel(this, "txtFileNmIp", 0, 0, 3000, 300), (gOut / "Letter.txt").string());
  }
};

// The output page after a text file was chosen, captioned in the script given (the wizard itself always shows
// its pages in Hindi).
std::unique_ptr<QWidget> outputPage(const std::string& script) {
  wizard::PageFrame& frame = wizardFrame();
  wizard::registerWizardPages(frame);
  if (!frame.has(wizard::kInputPage))
    frame.registerPage(wizard::kInputPage, [](wizard::PageFrame& f) { return std::make_unique<GalleryInputPage>(f); });
  auto f = std::make_unique<wizard::frmSelectOp>(frame);
  ui::AddMoviesToswfButts(f.get());
  f->FillCodeList();
  f->GetValues();
  f->DisplayTblTxtBox(false);
  f->imgMain->setPixmap(loadPicture(std::filesystem::path("images") / "backgr.gif"));
  setDesignCaption(f->Label1, "2.0 QX");
  f->txtTblNmOp->setText("Not a Database File___/");
  f->setOutputFileName((gOut / "Converted letters" / "Letter of the committee, converted.txt").string());
  f->ScriptButton1->RefreshForm(script);
  return f;
}

struct GalleryForm {
  const char* name;
  std::function<std::unique_ptr<QWidget>(const std::string& script)> make;
  // A form that speaks one script whatever ScriptName says (the wizard's pages speak Hindi; the folder program's
  // forms have fixed English texts) is shown in it only.
  const char* onlyScript = nullptr;
};

const GalleryForm kForms[] = {
    {"frmMsgBoxDv-ok", [](const std::string& s) {
       auto f = std::make_unique<frmMsgBoxDv>();
       CMsgBoxDv().prepare(*f, "msg030", s, mbOkOnly);
       return std::unique_ptr<QWidget>(std::move(f));
     }},
    {"frmMsgBoxDv-okcancel", [](const std::string& s) {
       auto f = std::make_unique<frmMsgBoxDv>();
       CMsgBoxDv().prepare(*f, "msg039", s, mbYesNo);
       return std::unique_ptr<QWidget>(std::move(f));
     }},
    {"frmMsgBoxDv-view", [](const std::string& s) {
       auto f = std::make_unique<frmMsgBoxDv>();
       CMsgBoxDv().prepare(*f, "msg034", s, mbOKView);
       return std::unique_ptr<QWidget>(std::move(f));
     }},
    {"frmDialog", [](const std::string&) {
       auto f = std::make_unique<frmDialog>();
       FillFormatCombos("02", f->cmbFormat, f->cmbPatt);
       f->Dir1->setPath(QCoreApplication::applicationDirPath().toStdString());
       f->activate();
       return std::unique_ptr<QWidget>(std::move(f));
     }},
    {"frmBrowFolder", [](const std::string&) {
       auto f = std::make_unique<frmBrowFolder>();
       f->Dir1->setPath(QCoreApplication::applicationDirPath().toStdString());
       f->ScriptButton1->RefreshForm("");
       ChangeWallPaper(f.get());
       return std::unique_ptr<QWidget>(std::move(f));
     }},
    {"frmCreateFolder", [](const std::string&) {
       auto f = std::make_unique<frmCreateFolder>();
       f->lblCurDir->setText(QCoreApplication::applicationDirPath());
       ChangeWallPaper(f.get());
       // The new-folder dialog has no script switch of its own; it is captioned as its callers' forms are.
       ScriptButton(f.get()).RefreshForm("");
       return std::unique_ptr<QWidget>(std::move(f));
     }},
    {"frmFonts", [](const std::string&) {
       auto f = std::make_unique<frmFonts>();
       // Nothing fills the name list in the product; a few names show how a filled one looks.
       f->lstSearch->addItems({"DVB-TTSurekh", "DVB-TTMarvikEN", "DejaVu Sans"});
       ScriptButton(f.get()).RefreshForm("");
       return std::unique_ptr<QWidget>(std::move(f));
     }},
    {"ucSelectFont", [](const std::string&) {
       auto f = std::make_unique<catalogs::ucSelectFont>();
       f->setDataBaseName("");  // the host's signal: re-caption and dress the control
       f->txtFontName->setText("DV");
       return std::unique_ptr<QWidget>(std::move(f));
     }},
    {"frmSelectFont", [](const std::string&) {
       auto f = std::make_unique<catalogs::frmSelectFont>();
       f->load();
       for (const char* face : {"DVB-TTSurekh", "DVB-TTMarvikEN"}) f->lstFontName->addItem(face);
       catalogs::setLabelText(f->lblFontCode, "DVB-TT Surekh");
       catalogs::setLabelText(f->lblFontName, "DVB-TTSurekh");
       f->setListText("DVB-TTSurekh");
       return std::unique_ptr<QWidget>(std::move(f));
     }},
    {"frmConformFont", [](const std::string&) {
       auto f = std::make_unique<catalogs::frmConformFont>();
       f->load();
       catalogs::setLabelText(f->lblFontCode, "DVB-TT Surekh");
       catalogs::setLabelText(f->lblFontName, "DVB-TTSurekh");
       return std::unique_ptr<QWidget>(std::move(f));
     }},
    // The office converters' dialogs, with the state of the Word converter (the workbook's differs only in
    // the Cancel button of frmAddFont).
    {"frmMultipleFonts", [](const std::string&) {
       static office::OfficeFontState state(office::ConverterKind::Word);
       auto f = std::make_unique<office::frmMultipleFonts>(state);
       f->cmbFontCode->addItems({"Shree-Lipi SL40 (SHREE-DEV-0708)", "SL30 (SHREE708)"});
       return std::unique_ptr<QWidget>(std::move(f));
     }},
    {"frmAddToFontList", [](const std::string&) {
       static office::OfficeFontState state(office::ConverterKind::Word);
       auto f = std::make_unique<office::frmAddToFontList>(state);
       f->setFontName("Marathi Sharada");
       return std::unique_ptr<QWidget>(std::move(f));
     }},
    {"frmAddFont", [](const std::string&) {
       static office::OfficeFontState state(office::ConverterKind::Workbook);
       auto f = std::make_unique<office::frmAddFont>(state);
       return std::unique_ptr<QWidget>(std::move(f));
     }},
    {"frmNewVender", [](const std::string&) {
       static office::OfficeFontState state(office::ConverterKind::Word);
       return std::unique_ptr<QWidget>(std::make_unique<office::frmNewVender>(state));
     }},
    {"frmNewProduct", [](const std::string&) {
       static office::OfficeFontState state(office::ConverterKind::Word);
       return std::unique_ptr<QWidget>(std::make_unique<office::frmNewProduct>(state, "C-DAC"));
     }},
    {"FrmSelectSheet", [](const std::string&) {
       return std::unique_ptr<QWidget>(std::make_unique<FrmSelectSheet>(std::vector<std::string>{"Sheet1", "Accounts", "Summary"}));
     }},
    {"FrmConvMode", [](const std::string&) {
       static auto module = std::make_shared<ConvFrontModule>();
       static const std::filesystem::path folder = module->appPath() / "Data";
       // "namaskar" as the transliteration proposes it, in ISCII.
       const std::string proposal = "\xC6\xCC\xDA\xD5\xB3\xDA\xCF";
       return std::unique_ptr<QWidget>(std::make_unique<FrmConvMode>(*module, WordChoice{"namaskar", proposal, folder}));
     }},
    {"frmTxtProgress", [](const std::string&) {
       auto f = std::make_unique<karvelo::frmTxtProgress>();
       ChangeFormWallPaper(f.get(), "msgbx", "");
       f->ProgressBar1->setMaximum(100);
       f->setValue(40);
       return std::unique_ptr<QWidget>(std::move(f));
     }},
    {"frmSelfields", [](const std::string&) {
       auto f = std::make_unique<karvelo::tableroad::frmSelfields>();
       for (const char* n : {"Name", "City", "Pages"}) f->lstSelFields->addItem(n);
       f->lstSelFields->item(0)->setSelected(true);
       ChangeFormWallPaper(f.get(), "msgbx", "");
       return std::unique_ptr<QWidget>(std::move(f));
     }},
    {"frmSelTbl", [](const std::string&) {
       auto& d = karvelo::tableroad::TableDialogs::instance();
       auto f = std::make_unique<karvelo::tableroad::frmSelTbl>(true, d.state, d.host);
       for (const char* n : {"Books", "Customers", "Orders"}) f->lstTable->addItem(n);
       d.state.IsInputTable = false;
       d.state.NewTableEntryShown = true;
       ChangeFormWallPaper(f.get(), "msgbx", "");
       f->activate();
       return std::unique_ptr<QWidget>(std::move(f));
     }},
    {"FrmNewSelTbl", [](const std::string&) {
       auto& d = karvelo::tableroad::TableDialogs::instance();
       auto f = std::make_unique<karvelo::tableroad::frmSelTbl>(false, d.state, d.host);
       d.state.IsInputTable = false;
       ChangeFormWallPaper(f.get(), "msgbx", "");
       f->activate();
       return std::unique_ptr<QWidget>(std::move(f));
     }},
    {"frmSelXL", [](const std::string&) {
       auto& d = karvelo::tableroad::TableDialogs::instance();
       auto f = std::make_unique<karvelo::tableroad::frmSelXL>(true, d.state, d.host);
       for (const char* n : {"Sheet1$", "Sheet2$"}) f->lstTable[0]->addItem(n);
       f->lstTable[1]->addItem("Prices");
       d.state.IsInputTable = false;
       ChangeFormWallPaper(f.get(), "submn", "");
       f->activate();
       return std::unique_ptr<QWidget>(std::move(f));
     }},
    {"FrmNewSelXl", [](const std::string&) {
       auto& d = karvelo::tableroad::TableDialogs::instance();
       auto f = std::make_unique<karvelo::tableroad::frmSelXL>(false, d.state, d.host);
       d.state.IsInputTable = false;
       ChangeFormWallPaper(f.get(), "submn", "");
       f->activate();
       return std::unique_ptr<QWidget>(std::move(f));
     }},
    {"frmSplash", [](const std::string&) {
       auto f = std::make_unique<wizard::frmSplash>(wizardFrame());
       // The animation is installed data: shown when it is there.
       const std::filesystem::path movie = QCoreApplication::applicationDirPath().toStdString() + "/images/splash.gif";
       if (std::filesystem::exists(movie)) f->playMovie(movie);
       return std::unique_ptr<QWidget>(std::move(f));
     }, "HN"},
    {"frmSelOp", [](const std::string&) { return scriptPage(); }, "HN"},
    {"frmSelect", [](const std::string& s) { return inputPage(s); }},
    {"frmProgress", [](const std::string& s) { return progressPage(s, false); }},
    {"frmProgress-running", [](const std::string& s) { return progressPage(s, true); }},
    {"FrmModeSelection", [](const std::string&) {
       auto f = std::make_unique<wizard::FrmModeSelection>(wizardFrame().globals);
       f->Form_Load();
       f->Form_Activate();
       return std::unique_ptr<QWidget>(std::move(f));
     }},
    {"frmSelectOp", [](const std::string& s) { return outputPage(s); }},
    // The font-code search: the search control, captioned from its own table, in the wizard's dialog.
    {"ucSelectFont-frmSearchCode", [](const std::string&) {
       auto f = std::make_unique<wizard::frmSearchCode>(wizardFrame().globals);
       f->Form_Activate();
       f->ucSelectFont1->txtFontName->setText("DV");
       return std::unique_ptr<QWidget>(std::move(f));
     }},
    {"frmBatchConverter", [](const std::string&) { return std::unique_ptr<QWidget>(batchWindow()); }, "EN"},
    {"frmBatchConverter-list", [](const std::string&) { return std::unique_ptr<QWidget>(batchWindowWithList()); },
     "EN"},
    {"frmBatchConverter-icons", [](const std::string&) {
       auto f = batchWindowWithList();
       f->viewClick(0);
       return std::unique_ptr<QWidget>(std::move(f));
     }, "EN"},
    {"frmSettings", [](const std::string&) { return settingsForm("main"); }},
    {"frmSettings-input", [](const std::string&) { return settingsForm("input"); }},
    {"frmSettings-output", [](const std::string&) { return settingsForm("output"); }},
    {"frmSettings-dictionary", [](const std::string&) { return settingsForm("dictionary"); }},
    {"frmAbout", [](const std::string&) {
       clsRegistry().WriteValue(kHkeyLocalMachine, "Software\\Karvelo", "Version", "2.0");
       pathhand::moduleState().appPath = QCoreApplication::applicationDirPath().toStdString();
       auto f = std::make_unique<pathhand::frmAbout>();
       f->load();
       f->activate();
       return std::unique_ptr<QWidget>(std::move(f));
     }},
    {"frmConformFont-pathhand", [](const std::string&) {
       std::unique_ptr<QWidget> owner = settingsForm("dictionary");
       auto& settings = static_cast<pathhand::frmSettings&>(*owner);
       settings.fontCodesOfFont = {"Shree-Lipi SL40 (SHREE-DEV-0708)", "Shree51 (SHREE-DEV-0708)"};
       settings.fontCodesRead = 0;
       auto f = std::make_unique<pathhand::frmConformFont>(settings);
       ChangeWallPaper(f.get());
       f->activate();
       // The settings dialog lives as long as the confirmation that reads it (a hidden window of its own).
       owner.release()->setParent(f.get(), Qt::Window);
       return std::unique_ptr<QWidget>(std::move(f));
     }},
    {"ViewRTF", [](const std::string&) {
       textPreviewFile();
       auto f = std::make_unique<karvelo::sourceview::ViewRTF>(textState());
       preparePreview(*f);
       f->setWindowTitle(QString::fromStdString(textState().SharedInputInfo->FileName));
       f->loadPane(textPreviewFile());
       return std::unique_ptr<QWidget>(std::move(f));
     }},
    {"ViewData", [](const std::string&) {
       const std::string db = tablePreviewDatabase();
       auto f = std::make_unique<karvelo::sourceview::ViewData>(tableState());
       preparePreview(*f);
       f->database = db;
       f->recordSource = "temp";
       f->refresh();
       return std::unique_ptr<QWidget>(std::move(f));
     }},
    {"FileViewRTF", [](const std::string&) {
       auto f = std::make_unique<karvelo::fileviewer::ViewRTF>();
       karvelo::viewers::RichPane::loadFile(f->RichTextBox1, textPreviewFile());
       return std::unique_ptr<QWidget>(std::move(f));
     }},
    {"FileViewData", [](const std::string&) {
       const std::string db = tablePreviewDatabase();
       auto f = std::make_unique<karvelo::fileviewer::ViewData>();
       f->database = db;
       f->recordSource = "temp";
       f->refresh();
       f->Combo1->setCurrentText("DVB-TTMarvik");
       f->faceClick();
       return std::unique_ptr<QWidget>(std::move(f));
     }},    // The folder program's own dialogs, with fixed English texts.
    {"BatchConverter.frmBrowFolder", [](const std::string&) {
       auto f = std::make_unique<batch::frmBrowFolder>(batchGlobals());
       f->Dir1->setPath(QCoreApplication::applicationDirPath().toStdString());
       return std::unique_ptr<QWidget>(std::move(f));
     }, "EN"},
    {"BatchConverter.frmCreateFolder", [](const std::string&) {
       auto f = std::make_unique<batch::frmCreateFolder>(batchGlobals());
       f->lblCurDir->setText(QCoreApplication::applicationDirPath());
       f->txtNewFolder->setText("Converted");
       return std::unique_ptr<QWidget>(std::move(f));
     }, "EN"},
    {"BatchConverter.frmSearchFont", [](const std::string&) {
       auto f = std::make_unique<batch::frmSearchFont>(batchGlobals());
       f->txtFontName->setText("DV");
       return std::unique_ptr<QWidget>(std::move(f));
     }, "EN"},
};

bool drawsAll(const QString& text, const QFont& font) {
  QRawFont raw = QRawFont::fromFont(font);
  for (QChar c : text)
    if (c.unicode() > 0x20 && c.unicode() != 0x200C && c.unicode() != 0x200D && !raw.supportsCharacter(c))
      return false;
  return true;
}

}  // namespace

// Under the leak checker (the sanitizer build runs the gallery): fontconfig keeps its configuration for the
// life of the process, which is not a leak.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: formgallery OUTDIR\n");
    return 2;
  }
  const std::filesystem::path out = std::filesystem::absolute(argv[1]);
  std::filesystem::create_directories(out);
  gOut = out;
  const std::filesystem::path registryFile = out / "gallery-registry.ini";
  std::filesystem::remove(registryFile);
  setenv("KARVELO_REGISTRY", registryFile.c_str(), 1);
  // Every box a form would show, failure reports included, is recorded by the runner: the gallery counts it.
  ScriptedRunner runner;
  Host host(argc, argv, {.errors = std::make_shared<GalleryErrors>(), .runner = &runner});
  batch::Globals batchResults(host);
  gBatch = &batchResults;
  gHost = &host;
  const std::filesystem::path appDir = QCoreApplication::applicationDirPath().toStdString();
  clsRegistry reg;
  reg.WriteValue(kHkeyLocalMachine, "Software\\Karvelo", "AppPath", appDir.string());
  seedScriptFonts(reg, appDir / "language.tsv");

  QFile listFile(QString::fromStdString((out / "captions.tsv").string()));
  if (!listFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    std::fprintf(stderr, "formgallery: cannot write %s\n", (out / "captions.tsv").c_str());
    return 1;
  }
  QTextStream list(&listFile);
  list << "form\tscript\tcontrol\ttext\tfamily\tdrawn\n";
  int failures = 0;
  for (const char* script : {"DV", "HN", "EN"}) {
    reg.WriteValue(kHkeyLocalMachine, "Software\\Karvelo", "ScriptName", script);
    for (const GalleryForm& g : kForms) {
      if (g.onlyScript != nullptr && std::string(g.onlyScript) != script) continue;
      try {
        std::unique_ptr<QWidget> form = g.make(script);
        form->show();
        QApplication::processEvents();
        const QString png = QString::fromStdString((out / (std::string(g.name) + "-" + script + ".png")).string());
        if (!form->grab().save(png)) throw std::runtime_error("cannot write " + png.toStdString());
        for (QWidget* c : form->findChildren<QWidget*>()) {
          if (!c->isVisible() || c->property("karveloCaption").isNull()) continue;
          const QString text = shownText(c);
          list << g.name << '\t' << script << '\t' << c->objectName() << '\t' << text << '\t' << c->font().family()
               << '\t' << (drawsAll(text, c->font()) ? "yes" : "no") << '\n';
        }
        // The texts that are no control's caption: the title (drawn by the desktop, not in a face of ours) and
        // the headings of the grids.
        if (!form->windowTitle().isEmpty())
          list << g.name << '\t' << script << '\t' << form->objectName() << '\t' << form->windowTitle()
               << "\ttitle bar\tyes\n";
        for (QTableWidget* grid : form->findChildren<QTableWidget*>()) {
          if (!grid->isVisible()) continue;
          for (int c = 0; c < grid->columnCount(); ++c) {
            const QTableWidgetItem* head = grid->horizontalHeaderItem(c);
            if (head == nullptr) continue;
            list << g.name << '\t' << script << '\t' << grid->objectName() << '.' << c << '\t' << head->text()
                 << '\t' << head->font().family() << '\t' << (drawsAll(head->text(), head->font()) ? "yes" : "no")
                 << '\n';
          }
        }
        // The content of the viewers' panes and grids: a real Marathi sample, which must read as Devanagari too.
        for (QTextEdit* pane : form->findChildren<QTextEdit*>("RichTextBox1")) {
          const QString text = pane->toPlainText().trimmed();
          if (!pane->isVisible() || text.isEmpty()) continue;
          QTextCursor at(pane->document());
          at.movePosition(QTextCursor::NextCharacter);
          const QStringList families = at.charFormat().fontFamilies().toStringList();
          const QFont drawn(families.isEmpty() ? pane->font().family() : families.first());
          list << g.name << '\t' << script << '\t' << pane->objectName() << '\t' << text << '\t' << drawn.family()
               << '\t' << (drawsAll(text, drawn) ? "yes" : "no") << '\n';
        }
        for (QTableWidget* grid : form->findChildren<QTableWidget*>("MSFlexGrid1")) {
          QStringList cells;
          QFont drawn = grid->font();
          for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c)
              if (const QTableWidgetItem* item = grid->item(r, c)) {
                cells << item->text();
                drawn = item->font();
              }
          const QString text = cells.join(' ');
          if (!grid->isVisible() || text.trimmed().isEmpty()) continue;
          list << g.name << '\t' << script << '\t' << grid->objectName() << '\t' << text << '\t' << drawn.family()
               << '\t' << (drawsAll(text, drawn) ? "yes" : "no") << '\n';
        }
        for (const auto& m : runner.messages) {
          std::fprintf(stderr, "formgallery: %s in %s: %s\n", g.name, script, m.text.toStdString().c_str());
          ++failures;
        }
        runner.messages.clear();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "formgallery: %s in %s: %s\n", g.name, script, e.what());
        ++failures;
      }
    }
  }
  // Every message, in each script, as the message box shows it.
  try {
    auto database = db::Database::open(appDir / "Devmsg.dll", {.readOnly = true});
    std::vector<std::string> ids;
    for (auto rs = database.openQuery("select MSGID from MsgSrvr order by MSGID"); !rs.Eof(); rs.MoveNext())
      ids.push_back(rs.Field(0).text());
    for (const char* script : {"DV", "HN", "EN"}) {
      for (const std::string& id : ids) {
        frmMsgBoxDv box;
        CMsgBoxDv().prepare(box, id, script, mbOkOnly);
        const QString text = shownText(box.lblMsgDv);
        list << "MsgSrvr" << '\t' << script << '\t' << QString::fromStdString(id) << '\t' << text << '\t'
             << box.lblMsgDv->font().family() << '\t' << (drawsAll(text, box.lblMsgDv->font()) ? "yes" : "no") << '\n';
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "formgallery: messages: %s\n", e.what());
    ++failures;
  }
  return failures ? 1 : 0;
}
