// DocumentTranscoder: converts one document or table, described by two file descriptors, from the input's font
// code to the output's, end to end, with progress events and a stop request.
//
//   CFileInfo    one side of a conversion: file, folder, database, table, format (connect string), font code,
//                text attributes (objFont).
//   CFormatConv  the format converter: Convert chooses the road by the input's connect string
//                  "TXT;", "RTF;"  plain text and RTF, here (ConvertTxtToTxt ... ConvertRtfToRtf);
//                  "DOC;", "XLS;"  the Word and workbook converters (WordConverter, SheetConverter below);
//                  "P65;"          the publication converter Pm2Pm of libPubConv.so, after starting the
//                                  publication application (karvelo-pubserver) with the input;
//                  anything else   the database road (DatabaseRoad below);
//                and answers format questions (GetConnectStr, IsValidFormat, FilterString, TempFileName ...).
//
// Texts are 8-bit bytes in the encoding of their font code. Everything runs on the caller's thread; the roads let
// the message loop run once per piece, so a Stop button can set StopProcess while Convert runs.
//
// The state shared by every converter of the process (stop flag, progress total, install folder, output font,
// field flags, delimiters, the shared objects and the hooks to the office and table libraries) is one
// TranscoderModule. That state is one conversion's at a time: a conversion holds its module while it runs, and
// a conversion started on the same module from another thread meanwhile is refused with its reason (see
// TranscoderModule::Hold). Conversions side by side each have a module of their own, as conversion jobs do.
//
// Nothing is lost: an input is never written; outputs are written under a temporary name in the output's folder
// and renamed over the output only when the run ends well (or is stopped, so that the user can see what was
// converted); a document output that is the input itself is refused before anything is written.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "failure.h"
#include "loader.h"

struct RtfRun;  // a run of the RTF reader (rtfplain.h)

namespace karvelo {

class ClsNewModara;

// The result of Convert and of its roads: Empty (a trapped error), a Boolean (true: the text or publication road
// finished; false: a run was stopped or failed as a whole) or a text ("True" from an office converter that
// finished, or a failure word: "NoData", "NoRecord", "NoPageMaker", "EmptyDoc", "EmptyExcel", "OpFileOpen").
// The text "True" and the Boolean true are different results.
using ConvertResult = std::variant<std::monostate, bool, std::string>;

bool isEmpty(const ConvertResult& r);
// "Empty", "True"/"False" for the Booleans, or the text in quotes (for logs and test messages).
std::string describe(const ConvertResult& r);

// A run-time error with its number, as the components' handlers report it (13 type mismatch, 75 path or file
// access error, 429 component cannot be created, 5 anything else).
class RunTimeError : public std::runtime_error {
 public:
  RunTimeError(int32_t number, const std::string& description)
      : std::runtime_error(description), number_(number) {}
  int32_t number() const { return number_; }

 private:
  int32_t number_;
};

// The error number of any exception, as a handler reports it.
int32_t errorNumber(const std::exception& e);

// Text attributes of one side.
class objFont {
 public:
  std::string Name;
  int32_t Size = 0;
  bool Bold = false;
  bool Italic = false;
  bool UnderLine = false;
};

class CFileInfo {
 public:
  // Created with its first read.
  std::shared_ptr<objFont> Font();
  void setFont(std::shared_ptr<objFont> font) { font_ = std::move(font); }

  // Throws RunTimeError 13 (type mismatch) when what is stored is not a whole number (also before any let).
  int32_t Code() const;
  void setCode(int32_t code) { code_ = std::to_string(code); }

  const std::string& ConnectStr() const { return connect_; }
  void setConnectStr(std::string_view v) { connect_ = v; }

  // The let splits the name into FilePath and FileNameOnly and works out FileDatabase and, for some connect
  // strings, TableName, from the connect string stored at that moment: set ConnectStr first.
  const std::string& FileName() const { return fileName_; }
  void setFileName(std::string_view v);

  const std::string& TableName() const { return table_; }
  void setTableName(std::string_view v) { table_ = v; }
  const std::string& Dilimiter() const { return delimiter_; }
  void setDilimiter(std::string_view v) { delimiter_ = v; }
  const std::string& FileDatabase() const { return database_; }
  void setFileDatabase(std::string_view v) { database_ = v; }
  const std::string& FilePath() const { return filePath_; }
  void setFilePath(std::string_view v) { filePath_ = v; }
  const std::string& FileNameOnly() const { return nameOnly_; }
  void setFileNameOnly(std::string_view v) { nameOnly_ = v; }
  // "MDB", "TXT" or "DBF", from the connect string. The let stores a value that the get never reads.
  std::string FormatType() const;
  void setFormatType(std::string_view v) { formatType_ = v; }

 private:
  void DeriveFileParts();

  std::shared_ptr<objFont> font_;
  std::string code_, connect_, fileName_, table_, delimiter_, database_, filePath_, nameOnly_, formatType_;
};

// Path routines of the descriptor. They take "\" and "/" as separators (so Windows-style names split as they
// always did) and a bare drive ("C:") or the root ("/") as a folder of its own; they never fail.
std::string GetPathName(std::string_view path);     // folder part, without a trailing separator
std::string GetFileName(std::string_view path);     // name part
std::string StripExtension(std::string_view name);  // name without its extension
std::string GetExtension(std::string_view name);    // text after the last "." of the last component

// What an office converter did in its last run: what it converted, and the faces whose runs it did not convert
// from a code of the font lists (left as they were, or converted from the input code), with the reason.
struct OfficeRunReport {
  struct Face {
    std::string face;  // as the font lists spell it (Windows-1252 bytes)
    std::string reason;
    int64_t runs = 0;
    bool fromInput = false;
    bool operator==(const Face&) const = default;
  };
  int64_t converted = 0;  // runs of a Word document, cells of a workbook
  std::vector<Face> faces;
};

// The Word converter of the office library, as the format converter drives it. A converter raises its
// progress event through ConvertStatus after each paragraph; its paragraph loop runs while flgConvert is true.
class WordConverter {
 public:
  virtual ~WordConverter() = default;
  virtual ConvertResult WordConv(const std::string& strInput, int32_t srcId, const std::string& strOutput,
                                 int32_t trgId) = 0;
  virtual void setFlgConvert(bool value) = 0;
  virtual int64_t CharacterCount() const = 0;
  // For a run that nobody watches: the font questions are answered without dialogs (a face several codes share
  // in the input code when it is one of them; a face no list settles left, or converted from the input code).
  virtual void answerUnattended(int32_t inputCode, bool unsettledFromInput) = 0;
  virtual OfficeRunReport report() const = 0;
  std::function<void(int64_t& Count)> ConvertStatus;
};

// The workbook converter of the office library (font codes as decimal text, as it always took them).
class SheetConverter {
 public:
  virtual ~SheetConverter() = default;
  virtual ConvertResult xl2xl(const std::string& strInputFile, const std::string& strOutputFile,
                              const std::string& input_fcode, const std::string& output_fcode) = 0;
  virtual void setFlgConvert(bool value) = 0;
  virtual int64_t MaxValueForProBar() const = 0;
  // The worksheet choice without the dialog (every worksheet, or those named); the choice stays with the
  // component for its next conversion of that workbook, as SelectSheet's does. Gives the worksheets taken; throws
  // std::invalid_argument for a named sheet that the workbook does not have or that is no worksheet, another
  // std::exception when the workbook cannot be read.
  virtual std::vector<std::string> TakeSheets(const std::string& workbook, const std::vector<std::string>& names) = 0;
  virtual void answerUnattended(int32_t inputCode, bool unsettledFromInput) = 0;
  virtual OfficeRunReport report() const = 0;
  std::function<void(int64_t& Count)> ConvertStatusForExcel;
};

// The text and memo fields of a table as the database road will convert them: those taken, and those left as
// they are.
struct FieldChoice {
  std::vector<std::string> taken, left;
};

class CFormatConv;

// The database road and the table, worksheet and field dialogs, which the table layer's code supplies.
class DatabaseRoad {
 public:
  virtual ~DatabaseRoad() = default;
  // Converts FileIp's table into FileOp's record by record (raising progress through RaiseCurValue).
  virtual ConvertResult convert(CFormatConv& conv) = 0;
  // Opens the database as Jet would with that connect string, to see whether it can be read; throws on failure.
  virtual void probe(const std::string& database, const std::string& connect, bool exclusive, bool readOnly) = 0;
  virtual std::string GetTableName(CFormatConv& conv, const std::string& strFileName, const std::string& ConnectStr,
                                   bool IsIpTbl) = 0;
  virtual ConvertResult SelFields(CFormatConv& conv, const std::string& strFileName, const std::string& strTblName,
                                  const std::string& ConnectStr, bool* AllFields) = 0;
  virtual bool DisplayTable(CFormatConv& conv, const std::string& strFileName) = 0;
  virtual std::string GetTableNameDialog(CFormatConv& conv, const std::string& strDatabadse, std::string& strConnect,
                                         bool* DisplayTbl) = 0;
  // The field choice without the dialog, over FileIp's table as the road opens it: every text and memo field
  // (`names` empty) or the fields named (letter case aside). Throws std::invalid_argument for a named field that
  // the table does not have or that holds no text; the table layer's errors when the table cannot be read.
  virtual FieldChoice TakeFields(CFormatConv& conv, const std::vector<std::string>& names) = 0;
};


// The component-wide state, shared by every CFormatConv of the process (or of a test that makes its own).
class TranscoderModule {
 public:
  TranscoderModule();
  ~TranscoderModule();
  TranscoderModule(const TranscoderModule&) = delete;
  TranscoderModule& operator=(const TranscoderModule&) = delete;

  static std::shared_ptr<TranscoderModule> process();

  std::atomic<bool> stopFlag = false;  // set from any thread (a Stop button while a worker converts)
  int64_t progressTotal = 0;  // what Max returns
  std::string appPath;        // the install folder, read again whenever a converter is created
  std::shared_ptr<objFont> OutputFont = std::make_shared<objFont>();
  std::array<bool, 501> fieldConvert{};    // by field position: which text and memo fields the table road converts
  std::array<bool, 501> fieldSelection{};  // by position in the field dialog's list: the user's last choice
  std::string inputDelimiter, outputDelimiter;
  // Exclusive and read-only options for opening a database to read it, decided per file by its own attribute.
  bool dbExclusive = false, dbReadOnly = false;
  // How long a table run waits for another run that writes the same output table before it gives up.
  std::chrono::milliseconds otherRunWait{10000};

  // Shared objects, made on first use; hosts and tests may put their own in place.
  ClsNewModara& front();
  void setFront(std::shared_ptr<ClsNewModara> front) { front_ = std::move(front); }
  // Shows a user message by identifier in the current script with an OK button (CMsgBoxDv by default).
  std::function<void(const std::string& msgId)> messageBox;
  // Lets the message loop run once (QCoreApplication::processEvents when there is an application).
  std::function<void()> pump;
  ErrorReporter& errors();
  void setErrorReporter(std::shared_ptr<ErrorReporter> r) { errors_ = std::move(r); }
  // A registry value of HKEY_LOCAL_MACHINE ("" when missing).
  std::string readSetting(std::string_view subkey, std::string_view name) const;
  // The settings file (empty: the user's store).
  std::filesystem::path registryFile;

  // Opens a publication in the publication application and gives the shell's answer: 31 when there is no
  // application for it, above 32 when it was started. By default it starts karvelo-pubserver from the install
  // folder with the publication and waits until it answers on "PageMaker"/"Test".
  std::function<int32_t(const std::string& file)> openPublication;
  // Pm2Pm of libPubConv.so (bound from the install folder at its first call by default; its stoppable form, which
  // asks `pump` and the stop flag between requests): 1 converted, 150 no application, 2 stopped (the road's
  // result false), anything else a failure that the converter has reported (Empty).
  std::function<int32_t(const std::string& in, const std::string& out, int32_t src, int32_t trg)> pm2pm;
  // Called when a publication run is over: ends the application that openPublication started if it is still
  // there (Pm2Pm normally ends it) and collects it.
  std::function<void()> closePublication;

  // Factories of the office converters and the database road (the office library's and the table layer's by
  // default; tests may put their own in place).
  std::function<std::unique_ptr<WordConverter>()> wordFactory;
  std::function<std::unique_ptr<SheetConverter>()> sheetFactory;
  std::shared_ptr<DatabaseRoad> databaseRoad;

  // The RTF reader's entry (ReadRtfFile of libRtfPlain.so, bound from the install folder at its first call).
  using RtfSink = void (*)(const uint16_t* chunk);
  int32_t readRtfFile(RtfSink sink, const std::string& path);
  // Its reading by runs of one face and weight (ReadRtfRuns), bound the same way.
  using RtfRunSink = void (*)(const ::RtfRun* run, void* context);
  int32_t readRtfRuns(RtfRunSink sink, void* context, const std::string& path);

  // Where the publication application last started (for closePublication).
  int publicationPid = -1;

  // The module held by the conversion under way on this thread. `held()` is false when a conversion of another
  // thread holds the module; the thread that holds it may take it again (an event loop run inside a conversion
  // may start one).
  class Hold {
   public:
    explicit Hold(TranscoderModule& m) : m_(m), held_(m.running_.try_lock()) {}
    ~Hold() {
      if (held_) m_.running_.unlock();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    bool held() const { return held_; }

   private:
    TranscoderModule& m_;
    bool held_;
  };
  // The reason a conversion is refused while another thread's conversion holds the module.
  static const char* const kBusy;

 private:
  std::recursive_mutex running_;
  std::shared_ptr<ClsNewModara> front_;
  std::shared_ptr<ErrorReporter> errors_;
  Library rtfLib_;
  Library pubLib_;
  Library& pubLibrary();
};

class CFormatConv {
 public:
  CFormatConv();
  explicit CFormatConv(std::shared_ptr<TranscoderModule> module);
  ~CFormatConv();
  CFormatConv(const CFormatConv&) = delete;
  CFormatConv& operator=(const CFormatConv&) = delete;

  TranscoderModule& module() { return *module_; }

  CFileInfo& FileIp();
  CFileInfo& FileOp();
  void setFileIp(std::shared_ptr<CFileInfo> f) { fileIp_ = std::move(f); }
  void setFileOp(std::shared_ptr<CFileInfo> f) { fileOp_ = std::move(f); }

  bool AllFieldOption = false;
  std::string IsCancelTableName;
  std::string Script;

  // Set for a run that nobody watches (a conversion job): the office converters answer their font questions
  // themselves (see WordConverter::answerUnattended); empty, their dialogs ask.
  struct Unattended {
    bool unsettledFromInput = false;
  };
  std::optional<Unattended> unattended;

  // What the database road did in the last run: the records it saved and the text and memo values it converted.
  struct TableCounts {
    int64_t records = 0;
    int64_t values = 0;
  };
  TableCounts tableCounts;

  // The output code's name that the heading of a converted text names; empty: the name the wizard's output page
  // stored (Output\CodeSelected). A run that knows its code names it here, so that a conversion of another
  // program that stores its own meanwhile cannot change this run's heading.
  std::string OutputCodeName;

  std::string TempFileName() const;
  ConvertResult Convert();
  // What the last Convert trapped, as its failure describes it ("" when it trapped nothing): for a caller that
  // tells the user which file failed and why.
  const std::string& LastError() const { return lastError_; }
  ConvertResult KarveloTXT();
  int64_t Max() const { return module_->progressTotal; }
  const std::string& TypeOfRecord() const { return typeOfRecord_; }
  bool StopProcess() const { return module_->stopFlag; }
  void setStopProcess(bool v) { module_->stopFlag = v; }

  std::string GetConnectStr(std::string_view strFileName) const;
  std::string GetTableName(const std::string& strFileName, const std::string& ConnectStr, bool IsIpTbl);
  ConvertResult SelFields(const std::string& strFileName, const std::string& strTblName, const std::string& ConnectStr,
                          bool* AllFields = nullptr);
  bool DisplayTable(const std::string& strFileName);
  bool IsValidFormat(const std::string& strFileName, const std::string& strConnectstr);
  std::string FilterString() const;
  void ReadRtfString(std::string_view parm);
  ConvertResult ConvertTxtToTxt(const std::string& InputFile, const std::string& OutputFile, int32_t IpCode,
                                int32_t OpCode);
  ConvertResult ConvertTxtToRtf(const std::string& InputFile, const std::string& OutputFile, int32_t IpCode,
                                int32_t OpCode);
  ConvertResult ConvertRtfToTxt(const std::string& InputFile, const std::string& OutputFile, int32_t IpCode,
                                int32_t OpCode, const std::string& OpConStr);
  ConvertResult ConvertRtfToRtf(const std::string& InputFile, const std::string& OutputFile, int32_t IpCode,
                                int32_t OpCode, const std::string& OpConStr);
  // Creates the text file with the heading of converted files (replacing it when flag is "True").
  void Create_File(const std::string& FileName, const std::string& flag);
  std::string GetTableNameDialog(const std::string& strDatabadse, std::string& strConnect, bool* DisplayTbl = nullptr);
  void XlsConvert_ConvertStatusForExcel(int64_t& Count);
  bool MakeCancelTrue() const { return IsCancelTableName == "True"; }
  bool CheckForFNumeric(const std::string& FieldName) const;

  // The event: the progress count (for the database road, the number of the record just filled).
  std::function<void(int64_t CurrentVal)> NotifyCurValue;

  // Raises NotifyCurValue (the database road's progress goes through it).
  void RaiseCurValue(int64_t value);
  void setTypeOfRecord(std::string v) { typeOfRecord_ = std::move(v); }
  int64_t runningCount() const { return running_; }

  // The office converters of the current conversion (null when their library is not wired in).
  WordConverter* DocConvert() { return doc_.get(); }
  SheetConverter* XlsConvert() { return xls_.get(); }

 private:
  void DocConvert_ConvertStatus(int64_t& Count);
  std::string ReadOutputFontName(const std::string& code) const;
  std::string HeadingCodeName() const;
  ConvertResult PublicationRoad();
  void report(const std::string& tag, const std::exception& e);
  void yieldOnce();
  bool sameDocument();

  std::shared_ptr<TranscoderModule> module_;
  std::shared_ptr<CFileInfo> fileIp_, fileOp_;
  std::string typeOfRecord_;
  std::string lastError_;
  int64_t running_ = 0;
  std::unique_ptr<WordConverter> doc_;
  std::unique_ptr<SheetConverter> xls_;

  friend struct TextRoad;
  friend struct RtfRoad;
};

// The heading every converted text and RTF file begins with (text A, text B, the rule line).
extern const char* const kHeadingA;
extern const char* const kHeadingB;
extern const char* const kHeadingRule;

// One piece of text as the text road cleans it before conversion (line breaks, the two control sequences).
std::string CleanPiece(std::string_view piece);

}  // namespace karvelo
