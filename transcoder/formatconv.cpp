// CFormatConv: Convert and its dispatch by format, the progress of the office roads, the publication road, the
// component-wide state and the format queries.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QThread>

#include <cerrno>
#include <chrono>
#include <ios>
#include <system_error>
#include <thread>

#include "convfront.h"
#include "dde.h"
#include "documenttranscoder.h"
#include "failure.h"
#include "files.h"
#include "formats.h"
#include "msgboxdv.h"
#include "record_conversion.h"
#include "registry.h"
#include "textcodec.h"
#include "transcoder_internal.h"

extern char** environ;

namespace fs = std::filesystem;

namespace karvelo {

bool isEmpty(const ConvertResult& r) { return std::holds_alternative<std::monostate>(r); }

std::string describe(const ConvertResult& r) {
  if (isEmpty(r)) return "Empty";
  if (const bool* b = std::get_if<bool>(&r)) return *b ? "True" : "False";
  return "\"" + std::get<std::string>(r) + "\"";
}

int32_t errorNumber(const std::exception& e) {
  if (auto* r = dynamic_cast<const RunTimeError*>(&e)) return r->number();
  if (dynamic_cast<const std::ios_base::failure*>(&e) || dynamic_cast<const fs::filesystem_error*>(&e) ||
      dynamic_cast<const FileError*>(&e))
    return 75;
  if (dynamic_cast<const std::bad_alloc*>(&e)) return 7;
  return 5;
}

namespace {


fs::path componentFolder() { return libraryFolder(reinterpret_cast<const void*>(&componentFolder)); }

void stopPublicationServer(TranscoderModule& m);

constexpr int32_t kUnreadablePublication = 3;

// Starts the publication application with the publication and waits until it answers: 31 (no application)
// when it cannot be started, has ended at once (another publication is open in a running one) or another
// publication's application answers in its place; kUnreadablePublication when it ended because it cannot read
// the publication (it has said why on its standard error).
int32_t startPublicationServer(TranscoderModule& m, const std::string& file) {
  const fs::path program = resolveNoCase(fs::path(m.appPath.empty() ? componentFolder() : fs::path(m.appPath)) /
                                         "karvelo-pubserver");
  if (::access(program.c_str(), X_OK) != 0) return 31;
  const std::string prog = program.string();
  char* argv[] = {const_cast<char*>(prog.c_str()), const_cast<char*>(file.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, prog.c_str(), nullptr, nullptr, argv, environ) != 0) return 31;
  m.publicationPid = pid;
  // A server already answering for another publication (another conversion's, of this program or another)
  // would be converted in place of this one and lose its own: our server refuses to start then, and only an
  // answer from the server started here counts.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  std::optional<pid_t> answering;
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      m.publicationPid = -1;
      return WIFEXITED(status) && WEXITSTATUS(status) == 3 ? kUnreadablePublication : 31;
    }
    answering = dde::serverProcess("PageMaker", "Test");
    if (answering == pid) return 42;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (answering) {
    stopPublicationServer(m);
    return 31;
  }
  return 42;  // started but silent: Pm2Pm finds nobody and says so
}

void stopPublicationServer(TranscoderModule& m) {
  if (m.publicationPid <= 0) return;
  const pid_t pid = m.publicationPid;
  m.publicationPid = -1;
  int status = 0;
  for (int i = 0; i < 50; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGTERM);
  // An application that does not end on SIGTERM (stopped, or hung) is killed: the run never waits for it for
  // ever. Either way it writes nothing it had not written.
  for (int i = 0; i < 50; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

}  // namespace

bool formsOnThisThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return qobject_cast<QApplication*>(app) && QThread::currentThread() == app->thread();
}

TranscoderModule::TranscoderModule()
    : wordFactory(makeWordConverter), sheetFactory(makeSheetConverter), databaseRoad(tableroad::makeTableRoad()) {
  messageBox = [](const std::string& id) {
    QCoreApplication* app = QCoreApplication::instance();
    if (formsOnThisThread()) {
      ui::CMsgBoxDv().MsgBoxDv(id, "", ui::mbOkOnly);
    } else if (qobject_cast<QApplication*>(app)) {
      // A conversion on another thread waits until the box on the application's thread is answered, as it
      // would wait for its own box.
      QMetaObject::invokeMethod(app, [id] { ui::CMsgBoxDv().MsgBoxDv(id, "", ui::mbOkOnly); },
                                Qt::BlockingQueuedConnection);
    } else {
      reportConsole("DocumentTranscoder: message " + id);
    }
  };
  pump = [] {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
  };
  openPublication = [this](const std::string& file) { return startPublicationServer(*this, file); };
  pm2pm = [this](const std::string& in, const std::string& out, int32_t src, int32_t trg) -> int32_t {
    // The stop of the run (a Stop button, Ctrl+C) reaches the publication converter between its requests.
    using Stopped = int32_t (*)(void*);
    if (auto stoppable = pubLibrary().symbol<int32_t (*)(const char*, const char*, int32_t, int32_t, Stopped, void*)>(
            "Pm2PmStoppable")) {
      const Stopped asked = [](void* module) -> int32_t {
        auto& m = *static_cast<TranscoderModule*>(module);
        if (m.pump) m.pump();
        return m.stopFlag ? 1 : 0;
      };
      return stoppable(in.c_str(), out.c_str(), src, trg, asked, this);
    }
    auto fn = pubLibrary().symbol<int32_t (*)(const char*, const char*, int32_t, int32_t)>("Pm2Pm");
    if (!fn) throw RunTimeError(453, "libPubConv.so has no entry Pm2Pm");
    return fn(in.c_str(), out.c_str(), src, trg);
  };
  closePublication = [this] { stopPublicationServer(*this); };
}

TranscoderModule::~TranscoderModule() {
  stopPublicationServer(*this);
}

std::shared_ptr<TranscoderModule> TranscoderModule::process() {
  static std::shared_ptr<TranscoderModule> m = std::make_shared<TranscoderModule>();
  return m;
}

ClsNewModara& TranscoderModule::front() {
  if (!front_) front_ = std::make_shared<ClsNewModara>();
  return *front_;
}

ErrorReporter& TranscoderModule::errors() {
  if (!errors_) errors_ = std::make_shared<LogErrorReporter>("DocumentTranscoder");
  return *errors_;
}

std::string TranscoderModule::readSetting(std::string_view subkey, std::string_view name) const {
  const clsRegistry reg = registryFile.empty() ? clsRegistry() : clsRegistry(registryFile);
  return reg.ReadValue(kHkeyLocalMachine, subkey, name);
}

namespace {

// The library beside this one, else in the install folder that the settings name.
Library openLibrary(const TranscoderModule& m, const char* name) {
  Library library(findLibrary(name, {componentFolder(), fs::path(m.appPath)}));
  if (!library) throw RunTimeError(48, std::string("Error in loading DLL ") + name + ": " + library.error());
  return library;
}

}  // namespace

int32_t TranscoderModule::readRtfFile(RtfSink sink, const std::string& path) {
  if (!rtfLib_) rtfLib_ = openLibrary(*this, "libRtfPlain.so");
  auto fn = rtfLib_.symbol<int32_t (*)(RtfSink, const char*)>("ReadRtfFile");
  if (!fn) throw RunTimeError(453, "libRtfPlain.so has no entry ReadRtfFile");
  return fn(sink, path.c_str());
}

int32_t TranscoderModule::readRtfRuns(RtfRunSink sink, void* context, const std::string& path) {
  if (!rtfLib_) rtfLib_ = openLibrary(*this, "libRtfPlain.so");
  auto fn = rtfLib_.symbol<int32_t (*)(RtfRunSink, void*, const char*)>("ReadRtfRuns");
  if (!fn) throw RunTimeError(453, "libRtfPlain.so has no entry ReadRtfRuns");
  return fn(sink, context, path.c_str());
}

Library& TranscoderModule::pubLibrary() {
  if (!pubLib_) pubLib_ = openLibrary(*this, "libPubConv.so");
  return pubLib_;
}

CFormatConv::CFormatConv() : CFormatConv(TranscoderModule::process()) {}

const char* const TranscoderModule::kBusy =
    "Another conversion is running in this program on the same converter: this one was not started and nothing "
    "was written. Start it again when the other one has ended.";

CFormatConv::CFormatConv(std::shared_ptr<TranscoderModule> module) : module_(std::move(module)) {
  // While another thread's conversion holds the module, the install folder stays as that conversion reads it.
  const TranscoderModule::Hold hold(*module_);
  if (hold.held()) module_->appPath = module_->readSetting("Software\\Karvelo", "AppPath");
}

CFormatConv::~CFormatConv() = default;

CFileInfo& CFormatConv::FileIp() {
  if (!fileIp_) fileIp_ = std::make_shared<CFileInfo>();
  return *fileIp_;
}

CFileInfo& CFormatConv::FileOp() {
  if (!fileOp_) fileOp_ = std::make_shared<CFileInfo>();
  return *fileOp_;
}

void CFormatConv::report(const std::string& tag, const std::exception& e) {
  lastError_ = e.what();
  try {
    module_->errors().ReportError(tag, errorNumber(e));
  } catch (...) {
  }
}

void CFormatConv::yieldOnce() {
  if (module_->pump) module_->pump();
}

void CFormatConv::RaiseCurValue(int64_t value) {
  if (NotifyCurValue) NotifyCurValue(value);
}

std::string CFormatConv::ReadOutputFontName(const std::string&) const {
  return module_->readSetting("Software\\Karvelo\\Output", "FontName");
}

std::string CFormatConv::HeadingCodeName() const {
  if (!OutputCodeName.empty()) return OutputCodeName;
  return module_->readSetting("Software\\Karvelo\\Output", "CodeSelected");
}

namespace {

// The publication converter's engine reads its tables by bare name from the current directory: the table folder
// is current while it runs, and the caller's folder comes back afterwards (whatever happens, as
// SetCurrentDirectory's result was never read).
class CurrentFolder {
 public:
  explicit CurrentFolder(const fs::path& folder) {
    std::error_code ec;
    previous_ = fs::current_path(ec);
    fs::current_path(folder, ec);
  }
  ~CurrentFolder() {
    std::error_code ec;
    if (!previous_.empty()) fs::current_path(previous_, ec);
  }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  fs::path previous_;
};

fs::path convDll(const TranscoderModule& m) {
  const std::string app = m.readSetting("Software\\Karvelo", "AppPath");
  return findNoCase(app.empty() ? componentFolder() : fs::path(app), "Convdll");
}

}  // namespace

// An output that is the input itself (the same file under any name) would be emptied before it is read.
bool CFormatConv::sameDocument() {
  if (!formats::isDocumentTag(FileIp().ConnectStr())) return false;
  std::error_code ec;
  const bool same = fs::equivalent(FileIp().FileName(), FileOp().FileName(), ec);
  return same && !ec;
}

ConvertResult CFormatConv::Convert() {
  ConvertResult result;
  lastError_.clear();
  const TranscoderModule::Hold hold(*module_);
  if (!hold.held()) {
    reportFailure("Karvelo", TranscoderModule::kBusy);
    return result;
  }
  try {
    doc_.reset();
    xls_.reset();
    if (module_->wordFactory) {
      doc_ = module_->wordFactory();
      if (doc_) doc_->ConvertStatus = [this](int64_t& Count) { DocConvert_ConvertStatus(Count); };
    }
    if (module_->sheetFactory) {
      xls_ = module_->sheetFactory();
      if (xls_) xls_->ConvertStatusForExcel = [this](int64_t& Count) { XlsConvert_ConvertStatusForExcel(Count); };
    }
    if (unattended) {
      const int32_t inputCode = FileIp().Code();
      if (doc_) doc_->answerUnattended(inputCode, unattended->unsettledFromInput);
      if (xls_) xls_->answerUnattended(inputCode, unattended->unsettledFromInput);
    }
    tableCounts = {};

    auto font = FileOp().Font();
    font->Name = ReadOutputFontName(std::to_string(FileOp().Code()));
    font->Bold = false;
    font->Italic = false;
    font->Size = 14;
    font->UnderLine = false;

    module_->stopFlag = false;

    if (sameDocument()) {
      module_->messageBox("msg020");
      return result;
    }

    // A connect string that is no document tag names a table, whatever its dialect.
    const formats::Road road = formats::roadOf(FileIp().ConnectStr());
    if (road == formats::Road::Text || road == formats::Road::Rtf) {
      result = KarveloTXT();
    } else if (road == formats::Road::Word) {
      running_ = 0;
      typeOfRecord_ = "Word";
      if (!doc_) throw RunTimeError(429, "The Word converter cannot be created");
      result = doc_->WordConv(FileIp().FileName(), FileIp().Code(), FileOp().FileName(), FileOp().Code());
    } else if (road == formats::Road::Workbook) {
      running_ = 0;
      typeOfRecord_ = "Record";
      if (!xls_) throw RunTimeError(429, "The workbook converter cannot be created");
      result = xls_->xl2xl(FileIp().FileName(), FileOp().FileName(), std::to_string(FileIp().Code()),
                           std::to_string(FileOp().Code()));
    } else if (road == formats::Road::Publication) {
      const int32_t shell = module_->openPublication(FileIp().FileName());
      yieldOnce();
      if (shell == 31) {
        module_->messageBox("msg071");
        return std::string("NoPageMaker");
      }
      if (shell == kUnreadablePublication) {
        // A damaged input is the road's own failure, as on every other road: said, and Empty.
        reportFailure("Karvelo", "The publication " + FileIp().FileName() +
                                     " cannot be read: it is damaged or is not a Scribus publication. Nothing "
                                     "was converted.");
        return result;
      }
      result = PublicationRoad();
    } else {
      if (!module_->databaseRoad) throw RunTimeError(429, "The table layer is not available");
      result = module_->databaseRoad->convert(*this);
    }
    module_->fieldSelection[0] = false;
  } catch (const std::exception& e) {
    report("Convert", e);
  }
  return result;
}

ConvertResult CFormatConv::PublicationRoad() {
  ConvertResult result;
  struct Close {
    TranscoderModule& m;
    ~Close() {
      if (m.closePublication) m.closePublication();
    }
  } close{*module_};
  const CurrentFolder tables(convDll(*module_));
  const int32_t r = module_->pm2pm(FileIp().FileName(), FileOp().FileName(), FileIp().Code(), FileOp().Code());
  if (r == 150) {
    module_->messageBox("msg071");
    result = std::string("NoPageMaker");
  } else if (r == 1) {
    result = true;
  } else if (r == 2) {
    result = false;  // stopped: the output keeps what it had
  }
  return result;
}

ConvertResult CFormatConv::KarveloTXT() {
  auto& out = *module_->OutputFont;
  auto font = FileOp().Font();
  out.Name = font->Name;
  out.Bold = font->Bold;
  out.Italic = font->Italic;
  out.Size = font->Size;
  out.UnderLine = font->UnderLine;
  try {
    typeOfRecord_ = "Word";
    const std::string in = FileIp().FileName(), op = FileOp().FileName();
    const std::string& oc = FileOp().ConnectStr();
    const formats::Road out = formats::roadOf(oc);
    if (formats::roadOf(FileIp().ConnectStr()) == formats::Road::Text) {
      if (out == formats::Road::Text) return ConvertTxtToTxt(in, op, FileIp().Code(), FileOp().Code());
      if (out == formats::Road::Rtf) return ConvertTxtToRtf(in, op, FileIp().Code(), FileOp().Code());
    } else {
      if (out == formats::Road::Text) return ConvertRtfToTxt(in, op, FileIp().Code(), FileOp().Code(), oc);
      if (out == formats::Road::Rtf) return ConvertRtfToRtf(in, op, FileIp().Code(), FileOp().Code(), oc);
    }
    return {};
  } catch (const std::exception& e) {
    if (errorNumber(e) == 75) {
      module_->messageBox("msg034");
    } else {
      report("convfor_lumbotxt", e);
    }
    return false;
  }
}

// The office converters raise their events once a paragraph or cell: the message loop runs there too, so a Stop
// (a button, or an interrupt that the host's pump turns into one) reaches them as it reaches the text roads.
void CFormatConv::DocConvert_ConvertStatus(int64_t& Count) {
  yieldOnce();
  if (module_->stopFlag) doc_->setFlgConvert(false);
  module_->progressTotal = doc_->CharacterCount();
  running_ += Count;
  RaiseCurValue(running_);
}

void CFormatConv::XlsConvert_ConvertStatusForExcel(int64_t& Count) {
  yieldOnce();
  if (module_->stopFlag) xls_->setFlgConvert(false);
  module_->progressTotal = xls_->MaxValueForProBar();
  running_ += Count;
  RaiseCurValue(running_);
}

// ---- Format queries -------------------------------------------------------------------------------------------

std::string CFormatConv::GetConnectStr(std::string_view strFileName) const {
  const formats::Format* f = formats::byTag(strFileName);
  return f ? std::string(f->connect) : std::string();
}

bool CFormatConv::IsValidFormat(const std::string& strFileName, const std::string& strConnectstr) {
  try {
    struct stat st {};
    if (::stat(strFileName.c_str(), &st) != 0) return false;
    // The open options follow this file's own attribute (they used to stick for every later database).
    const bool readOnly = ::access(strFileName.c_str(), W_OK) != 0;
    module_->dbExclusive = readOnly;
    module_->dbReadOnly = readOnly;
    const std::string& c = strConnectstr;
    const formats::Format* format = formats::family(c);
    // A dBASE or FoxPro table and a delimited text table are files of a database that is their folder.
    if (format && (format->store == formats::Store::Xbase || format->store == formats::Store::Text)) {
      if (!module_->databaseRoad) return false;
      std::string folder = strFileName.substr(0, strFileName.find_last_of("/\\") == std::string::npos
                                                     ? 0
                                                     : strFileName.find_last_of("/\\"));
      if (folder.size() == 2 && folder[1] == ':') folder += '\\';
      if (folder.empty()) folder = strFileName.find_first_of("/\\") == 0 ? strFileName.substr(0, 1) : ".";
      module_->databaseRoad->probe(folder, c, module_->dbExclusive, module_->dbReadOnly);
      return true;
    }
    if (formats::isDocumentTag(c)) return true;
    if (!module_->databaseRoad) return false;
    module_->databaseRoad->probe(strFileName, c == "Access 2000;" ? "" : c, module_->dbExclusive,
                                 module_->dbReadOnly);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string CFormatConv::FilterString() const {
  return "All Supported File Format |*.mdb;*.dbf;*.xls;*.wk*;*.txt;*.rtf;*.aci|"
         "Access-97 files (*.mdb)|*.mdb|"
         "ALP File (*.ACI)|*.ACI|"
         "dBASE files (*.dbf)|*.dbf|"
         "Execl files (*.xls)|*.xls|"
         "FoxPro files (*.dbf)|*.dbf|"
         "Lotus files (*.wk*)|*.wk*|"
         "Rich Text File (*.RTF)|*.rtf|"
         "Plain Text File (*.txt)|*.txt";
}

// The scratch name lies in the user's own private temporary folder, so nobody else can put a file or a link
// there under that fixed name.
std::string CFormatConv::TempFileName() const {
  const fs::path folder = fs::temp_directory_path() / ("karvelo-" + std::to_string(::getuid()));
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw RunTimeError(75, "cannot make the temporary folder " + folder.string());
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 077) != 0)
    throw RunTimeError(75, "the temporary folder " + folder.string() + " is not the user's own private folder");
  return (folder / "~D903F.tmp").string();
}

bool CFormatConv::CheckForFNumeric(const std::string& FieldName) const {
  if (FieldName.empty() || FieldName[0] != 'F') return false;
  return isNumericText(std::string_view(FieldName).substr(1));
}

}  // namespace karvelo
