// MyDataSrc and clsFileInfo: the preview target, the order of a sample conversion and its clean-up, and the
// preview's output table (basConvert).
#include <sys/stat.h>

#include <QCoreApplication>

#include <cctype>
#include <ctime>

#include "convfront.h"
#include "files.h"
#include "formats.h"
#include "loader.h"
#include "registry.h"
#include "runner.h"
#include "sourceview.h"
#include "tables.h"

namespace fs = std::filesystem;

namespace karvelo::sourceview {

// Prepares a sample conversion for preview and keeps the state that the preview forms share.
// MyDataSrc fills an input and an output descriptor; Convert publishes both in SourceViewState,
// wipes earlier preview files, builds an empty output table where the format needs one, and then
// converts the sample. ViewFile hands the result to SourceViewer and reads the font choice back
// from the same state. The input's connect string must be set before the default output is
// requested, because the kind of output is chosen from it. File deletions and table creation go
// through isOwnPreview first.
std::shared_ptr<PreviewFont> clsFileInfo::Font() {
  if (!font_) font_ = std::make_shared<PreviewFont>();
  return font_;
}

// ---- the component-wide state ------------------------------------------------------------------------------------

SourceViewState::SourceViewState() = default;
// The forms go first, while the other members they refer to through their state reference are
// still alive.
SourceViewState::~SourceViewState() {
  viewRtf_.reset();
  viewData_.reset();
}

// The object is allocated once and not deleted, so its destructor, and with it the destruction of
// any form it holds, does not run during static teardown.
SourceViewState& SourceViewState::process() {
  static SourceViewState* s = new SourceViewState;
  return *s;
}

ClsNewModara& SourceViewState::converter() {
  if (!front_) front_ = std::make_shared<ClsNewModara>();
  return *front_;
}

// A pump that is set replaces Qt's event loop here. Without one, pending events are processed, so
// handlers of an open form can run in the middle of a conversion.
void SourceViewState::yieldOnce() {
  if (pump) pump();
  else if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// Creates the folder on demand. The owner-only mode is set just when the folder was missing; an
// existing folder keeps its mode. A failure to create it is not reported here, so it shows up
// later, when a file is opened in it.
fs::path SourceViewState::previews() {
  fs::path folder = previewFolder.empty() ? stateFolder() / "preview" : previewFolder;
  std::error_code ec;
  if (!fs::is_directory(folder)) {
    fs::create_directories(folder, ec);
    ::chmod(folder.c_str(), 0700);
  }
  return folder;
}

// Accepts a path whose extension is ".tmp" in either case and whose parent resolves to the preview
// folder itself, so "preview/a.TMP" passes while "preview/sub/a.tmp" and "preview/a.mdb" do not. A
// name that does not exist yet also passes, which lets mCreateFile check its target before
// creating it.
bool SourceViewState::isOwnPreview(const std::string& path) {
  if (path.empty()) return false;
  const fs::path p(path);
  std::string ext = p.extension().string();
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext != ".tmp") return false;
  std::error_code ec;
  const fs::path folder = fs::weakly_canonical(previews(), ec);
  // Resolving both sides makes different spellings of the same folder compare equal. A bare file
  // name has an empty parent and is taken as lying in the working directory.
  const fs::path parent = fs::weakly_canonical(p.parent_path().empty() ? fs::path(".") : p.parent_path(), ec);
  if (ec || parent != folder) return false;
  // A link or a folder of that name is not a preview we wrote.
  const fs::file_status st = fs::symlink_status(p, ec);
  return !fs::exists(st) || fs::is_regular_file(st);
}

void SourceViewState::removePreview(const std::string& path) {
  if (!isOwnPreview(path)) return;
  std::error_code ec;
  fs::remove(path, ec);
}

// Any failure to open or read the registry gives an empty string, so a caller cannot tell a
// missing value from an unreadable one.
std::string SourceViewState::readSetting(const std::string& subkey, const std::string& name) const {
  try {
    clsRegistry reg = registryFile.empty() ? clsRegistry() : clsRegistry(registryFile);
    return reg.ReadValue(kHkeyLocalMachine, subkey, name);
  } catch (...) {
    return {};
  }
}

// Unlike readSetting, this lets a failure through to the caller; the forms call it inside
// PreviewForm::guarded, or under the catch in SourceViewer::ViewFile.
void SourceViewState::writeSetting(const std::string& subkey, const std::string& name, const std::string& value) {
  clsRegistry reg = registryFile.empty() ? clsRegistry() : clsRegistry(registryFile);
  reg.WriteValue(kHkeyLocalMachine, subkey, name, value);
}

namespace {

// The function's own address tells libraryFolder which loaded library to look for.
fs::path ownFolder() { return libraryFolder(reinterpret_cast<const void*>(&ownFolder)); }

}  // namespace

// ---- MyDataSrc --------------------------------------------------------------------------------------------------

MyDataSrc::MyDataSrc(SourceViewState& state) : state_(state) {
  // A reader already placed in the state is kept. The default one captures the state and not this
  // object, because it stays in the state after this MyDataSrc is gone.
  if (!state_.readRtfFile) {
    state_.readRtfFile = [&s = state_](SourceViewState::RtfSink sink, const std::string& path) -> int32_t {
      // The reader beside this library, else in the install folder that the settings name.
      static Library lib;
      // The library is loaded on the first read and then kept for the process. A failed load
      // throws and leaves the handle empty, so the next read tries again.
      if (!lib) {
        const fs::path app = s.readSetting("Software\\Karvelo", "AppPath");
        lib = Library(findLibrary("libRtfPlain.so", {ownFolder(), app}));
        if (!lib) throw std::runtime_error("Error in loading DLL libRtfPlain.so: " + lib.error());
      }
      auto fn = lib.symbol<int32_t (*)(SourceViewState::RtfSink, const char*)>("ReadRtfFile");
      if (!fn) throw std::runtime_error("libRtfPlain.so has no entry ReadRtfFile");
      return fn(sink, path.c_str());
    };
  }
}

std::shared_ptr<clsFileInfo> MyDataSrc::InputInfo() {
  if (!input_) input_ = std::make_shared<clsFileInfo>();
  return input_;
}

std::shared_ptr<clsFileInfo> MyDataSrc::OutputInfo() {
  if (!output_) output_ = std::make_shared<clsFileInfo>();
  return output_;
}

// Values above 100 are reported and then capped, so the call still takes effect.
void MyDataSrc::setPercentConvert(int64_t value) {
  if (value > 100) {
    ui::formRunner().plainMessage("", "Invalid Input. value must be less than or equal to 100", ui::BoxIcon::None);
    value = 100;
  }
  percentage_ = static_cast<int32_t>(value);
}

// The name is built from day, month, minute and second: 5 March at 12:07:09 gives "5030709.tmp",
// the day being the one part without padding. A clock placed in the state makes the name
// predictable.
std::string MyDataSrc::previewName() {
  const std::time_t now = state_.clock ? state_.clock() : std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char name[32];
  std::snprintf(name, sizeof name, "%d%02d%02d%02d.tmp", t.tm_mday, t.tm_mon + 1, t.tm_min, t.tm_sec);
  return (state_.previews() / name).string();
}

void MyDataSrc::setSetDefaultOutput(bool value) {
  defaultOutput_ = value;
  ApplyDefaultOutput();
}

// Overwrites the output descriptor according to the input's connect string: an RTF file for a text
// input, a preview database with table "temp" for the others, except Word, whose descriptor is
// left alone.
void MyDataSrc::ApplyDefaultOutput() {
  if (!defaultOutput_) return;
  const std::string c = InputInfo()->ConnectString;
  auto out = OutputInfo();
  if (formats::textRoad(c)) {
    out->FileDatabase = previewName();
    out->FileName = previewName();
    out->ConnectString = std::string(formats::documentTag(formats::Road::Rtf));
    out->TableName = "temp";
    out->FontCode = "1360103";
    *out->Font() = PreviewFont{"DVW-TTMarvikEN", 14, false, false, false, false};
  } else if (formats::roadOf(c) != formats::Road::Word) {
    out->FileDatabase = previewName();
    out->FileName = previewName();
    out->ConnectString = "";
    out->TableName = "temp";
    out->FontCode = "1260104";
    *out->Font() = PreviewFont{"DVB-TTMarvik", 14, false, false, false, false};
  }
  // This also replaces a percentage the caller set earlier, so another percentage has to be set
  // after the default output is applied.
  setPercentConvert(10);
}

// The order matters: the wipe removes every preview file in the folder, so it has to come before
// mCreateFile makes the new one. Errors of the steps are swallowed here, and a failed output table
// does not keep the sample from being tried.
void MyDataSrc::Convert() {
  // The state receives the same descriptor objects, not copies, so the forms see the changes the
  // conversion makes to them.
  state_.SharedInputInfo = InputInfo();
  state_.SharedOutputInfo = OutputInfo();
  // Earlier previews: every ".tmp" file of the preview folder (the folder is the component's own).
  try {
    const fs::path folder = state_.previews();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
      if (e.is_regular_file(ec) && state_.isOwnPreview(e.path().string())) fs::remove(e.path(), ec);
  } catch (...) {
  }
  try {
    mCreateFile();
  } catch (...) {
  }
  try {
    SampleByFormat();
  } catch (...) {
  }
  state_.SharedFontCodeListIndex = FontCodeListIndex;
}

void MyDataSrc::SampleByFormat() {
  auto in = InputInfo();
  auto out = OutputInfo();
  const std::string& c = in->ConnectString;
  if (formats::textRoad(c)) {
    OutputFont = out->Font();
    SampleText();
  } else if (formats::ownApplication(c)) {
    // The document itself is shown in its own program; nothing is converted.
    out->FileName = in->FileName;
    out->ConnectString = in->ConnectString;
  } else {
    SampleTables();
  }
}

// SourceViewer takes the font choice from the state, so it is stored there first. After the modal
// form closes, the code and its ID are read back; they are empty if the user cancelled or closed
// the window without Ok.
void MyDataSrc::ViewFile() {
  state_.SharedFontCode = FontCode;
  state_.SharedFontCodeID = FontCodeID;
  state_.SharedFontCodeListIndex = FontCodeListIndex;
  auto out = OutputInfo();
  SourceViewer(state_).ViewFile(out->FileName, out->FileDatabase, out->ConnectString, out->FontCode, out->TableName);
  FontCode = state_.SharedFontCode;
  FontCodeID = state_.SharedFontCodeID;
}

void MyDataSrc::DeleteTempFiles() { ClearPreviewTarget(); }

void MyDataSrc::ClearPreviewTarget() {
  if (!defaultOutput_) return;
  try {
    const std::string c = InputInfo()->ConnectString;
    // The output of a document, workbook or publication is the input itself; and only the component's own
    // preview files are ever deleted, whatever the descriptor names.
    if (!formats::ownApplication(c)) state_.removePreview(OutputInfo()->FileName);
  } catch (...) {
  }
  try {
    setPercentConvert(10);
  } catch (...) {
  }
}

// Asks the text form for its selected option; when no such form exists, this call creates and
// loads one.
std::string MyDataSrc::GetWhichOptionSelcted() {
  ViewRTF& f = state_.viewRtf();
  if (f.optWeb->isChecked()) return "WB";
  if (f.optNonWeb->isChecked()) return "NW";
  if (f.OptEngToMarathi->isChecked()) return "EtoM";
  if (f.OptMarathiToEng->isChecked()) return "MtoE";
  return "";
}

// ---- the output table of a table sample ----------------------------------------------------------------------

void MyDataSrc::mCreateFile() {
  auto in = InputInfo();
  const std::string& c = in->ConnectString;
  if (formats::textRoad(c) || formats::roadOf(c) == formats::Road::Word) return;
  auto out = OutputInfo();
  // The structure goes only into the component's own preview database: an output database of any other name is
  // someone's file and is neither deleted nor changed.
  if (!state_.isOwnPreview(out->FileDatabase))
    throw std::runtime_error("the output is not a preview database: " + out->FileDatabase);
  // The input is opened before the old output is removed, so an input that cannot be opened leaves
  // the output untouched.
  tables::Database dbIn = tables::Workspace::OpenDatabase(in->FileDatabase, false, true, c);
  dbIn.QueryTimeout = 5;
  state_.removePreview(out->FileDatabase);
  try {
    // A failure is ignored at this point because opening the database just below fails too if
    // there is nothing to open.
    tables::Workspace::CreateDatabase(out->FileDatabase, ";LANGID=0x0409;CP=1252;COUNTRY=0").Close();
  } catch (...) {
  }
  tables::Database dbOut = tables::Workspace::OpenDatabase(out->FileDatabase, false, false, out->ConnectString);
  dbOut.QueryTimeout = 5;
  for (const std::string& name : dbOut.TableNames())
    if (sameNoCase(name, out->TableName)) {
      dbOut.DeleteTableDef(name);
      break;
    }
  tables::TableDef def = tables::Database::CreateTableDef(out->TableName);
  const tables::TableDef source = dbIn.GetTableDef(in->TableName);
  static const char* const kWorkbooks[] = {"Excel 3.0;", "Excel 4.0;", "Excel 5.0;", "Excel 8.0;",
                                           "Excel 8.0; HDR=YES; IMEX=1;"};
  static const char* const kFoxPro[] = {"FoxPro 2.0;", "FoxPro 2.5;", "FoxPro 2.6;", "FoxPro 3.0;"};
  const bool workbook = std::any_of(std::begin(kWorkbooks), std::end(kWorkbooks), [&](const char* w) { return c == w; });
  const bool foxPro =
      std::any_of(std::begin(kFoxPro), std::end(kFoxPro), [&](const char* w) { return out->ConnectString == w; });
  // Fields are created in source order, which SampleTables relies on when it copies by index.
  for (const tables::Field& f : source.Fields) {
    std::string name = f.Name;
    if (foxPro) {
      // The prefix is added before the cut, so the result stays within ten characters:
      // "2ndAddress1" becomes "f2ndAddress1" and then "f2ndAddres".
      if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) name = "f" + name;
      if (name.size() > 10) name.resize(10);
    }
    // Workbook columns all become text of 254. Other fields keep their type, with sizes capped, so
    // 300 becomes 254 and 50 stays 50.
    if (workbook) def.CreateField(name, tables::dbText, 254);
    else def.CreateField(name, f.Type, f.Size >= 254 ? 254 : f.Size);
  }
  dbOut.AppendTableDef(def);
  dbIn.Close();
  dbOut.Close();
}

// ---- the table sample -----------------------------------------------------------------------------------------

int64_t SampleRecords(int64_t count, int32_t percent) {
  // count * percent / 100, a half going to the even neighbour.
  const int64_t num = count * percent;
  int64_t n = num / 100;
  const int64_t rem = num % 100;
  if (rem > 50 || (rem == 50 && (n % 2) != 0)) ++n;
  // With 10 percent, 245 records give 24.5, which rounds to 24, so all 245 are taken; 246 give
  // 24.6, which rounds to 25, so 25 are taken.
  return n < 25 ? count : 25;
}

namespace {

std::string trimBlanks(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The text of a non-text field, taken back by the output field's own type.
tables::Value typedValue(const tables::Value& v, int32_t type) {
  // Null stays null and does not turn into empty text.
  if (v.isNull()) return {};
  const std::string t = trimBlanks(v.text());
  switch (type) {
    case tables::dbBoolean: case tables::dbByte: case tables::dbInteger: case tables::dbLong:
      try {
        size_t used = 0;
        const long long n = std::stoll(t, &used);
        // The number counts only if the whole text was consumed: "12" is stored as 12, while
        // "12abc" stays text. Empty or out-of-range text makes stoll throw and also stays text.
        if (used == t.size()) return tables::Value(n);
      } catch (...) {
      }
      return tables::Value(t);
    case tables::dbCurrency: case tables::dbSingle: case tables::dbDouble:
      try {
        size_t used = 0;
        const double d = std::stod(t, &used);
        if (used == t.size()) return tables::Value(d);
      } catch (...) {
      }
      return tables::Value(t);
    default:
      return tables::Value(t);
  }
}

}  // namespace

void MyDataSrc::SampleTables() {
  auto in = InputInfo();
  auto out = OutputInfo();
  // The descriptor itself is changed, so the longer connect string remains after this call.
  if (in->ConnectString == "Excel 8.0;") in->ConnectString = "Excel 8.0; HDR=NO; IMEX=1;";
  if (!state_.isOwnPreview(out->FileDatabase))
    throw std::runtime_error("the output is not a preview database: " + out->FileDatabase);
  // A font code that does not start with a number throws here, before either database is opened.
  const int32_t inCode = std::stoi(in->FontCode);
  const int32_t outCode = std::stoi(out->FontCode);
  // The input is only read: it is opened read-only whatever its own attribute says.
  tables::Database dbIn = tables::Workspace::OpenDatabase(in->FileDatabase, false, true, in->ConnectString);
  tables::Recordset rsIn = dbIn.OpenRecordset(in->TableName);
  tables::Database dbOut = tables::Workspace::OpenDatabase(out->FileDatabase, false, false, out->ConnectString);
  tables::Recordset rsOut = dbOut.OpenRecordset(out->TableName);
  const int64_t count = rsIn.RecordCount();
  if (count == 0) return;
  rsIn.MoveLast();
  rsIn.MoveFirst();
  const int64_t n = SampleRecords(count, percentage_);
  ClsNewModara& front = state_.converter();
  for (int64_t r = 0; r < n && !rsIn.Eof(); ++r) {
    rsOut.AddNew();
    const int fields = rsIn.FieldCount();
    for (int i = 0; i < fields; ++i) {
      try {
        const int32_t type = rsIn.FieldInfo(i).Type;
        if (type == tables::dbText) {
          std::string s;
          const tables::Value& v = rsIn.FieldValue(i);
          if (inCode != 1100004) {
            if (!v.isNull()) s = front.RemoveEngMark(front.ConvertCode(v.text(), inCode, outCode));
          } else {
            if (!v.isNull()) s = v.text();
            // Text in this code is copied unconverted, and the output descriptor is changed to
            // match, so ViewData::refresh draws the grid in this face.
            out->FontCode = "1100004";
            out->Font()->Name = "Times New Roman";
          }
          // The converter reports failure through this marker text. The whole sample stops:
          // records already updated remain, the one in progress is not written.
          if (s == "~~!FALSE!~~") {
            ui::formRunner().plainMessage("Karvelo", "Unable to Convert", ui::BoxIcon::None);
            return;
          }
          // Null and empty text are both stored as one blank.
          if (s.empty()) s = " ";
          const int32_t k = rsOut.FieldInfo(i).Size;
          // Conversion can lengthen the text, so it is cut to the output field's size in bytes.
          if (k > 0 && static_cast<int32_t>(s.size()) > k) s.resize(k);
          rsOut.SetField(i, tables::Value(s));
        } else if (type == tables::dbMemo) {
          const int64_t length = rsIn.FieldSize(i);
          // Memos are converted piece by piece: 70000 bytes are read at offsets 0, 32768 and
          // 65536, the last piece holding 4464.
          for (int64_t off = 0; off < length; off += 32768)
            rsOut.AppendChunk(i, front.ConvertCode(rsIn.GetChunk(i, off, 32768), inCode, outCode));
        } else {
          rsOut.SetField(i, typedValue(rsIn.FieldValue(i), rsOut.FieldInfo(i).Type));
        }
      } catch (...) {
        // A field that cannot be converted or stored is left as it is; the record goes on.
      }
    }
    // Events run while the new record is still pending, so a handler must not disturb the open
    // recordsets.
    state_.yieldOnce();
    try {
      // A record that cannot be saved is dropped and the loop moves to the next one.
      rsOut.Update();
    } catch (...) {
    }
    rsIn.MoveNext();
  }
  rsIn.Close();
  dbIn.Close();
  rsOut.Close();
  dbOut.Close();
}

}  // namespace karvelo::sourceview
