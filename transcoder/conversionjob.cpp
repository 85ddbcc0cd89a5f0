// ConversionJob: the conversion of the progress page for a host with nobody to answer the forms.
#include "conversionjob.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "cp1252.h"
#include "db.h"
#include "files.h"
#include "formats.h"
#include "registry.h"

namespace fs = std::filesystem;

namespace karvelo {

namespace {

bool isDocumentTag(const std::string& c) {
  return c == "TXT;" || c == "RTF;" || c == "DOC;" || c == "XLS;" || c == "P65;";
}

bool finished(const ConvertResult& r) {
  if (const bool* b = std::get_if<bool>(&r)) return *b;
  if (const std::string* s = std::get_if<std::string>(&r)) return *s == "True";
  return false;
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

std::string counted(int64_t n, const std::string& unit) {
  // "1 run", "2 runs": the units are plain English plurals.
  return std::to_string(n) + " " + (n == 1 && unit.ends_with('s') ? unit.substr(0, unit.size() - 1) : unit);
}

}  // namespace

std::vector<std::string> JobReport::lines() const {
  std::vector<std::string> out;
  if (unit == "cells") {
    out.push_back("converted " + counted(converted, unit) + " of " +
                  (sheets.empty() ? std::string("no worksheet")
                                  : (everySheet ? "every worksheet: " : "the worksheets ") + joined(sheets)));
  } else if (unit == "values") {
    out.push_back("converted " + counted(converted, unit) + " of " +
                  (fields.empty() ? std::string("no field")
                                  : (everyField ? "every text and memo field: " : "the fields ") + joined(fields)) +
                  " in " + counted(records, "records"));
  } else if (unit == "bytes") {
    out.push_back("converted " + counted(converted, unit) + " of text");
  } else if (!unit.empty()) {
    out.push_back("converted " + counted(converted, unit));
  }
  for (const OfficeRunReport::Face& f : faces) {
    out.push_back(counted(f.runs, "runs") + " in font " + cp1252::toUtf8(f.face) +
                  (f.fromInput ? " converted from the input code " + std::to_string(inputCode) : " left unconverted") +
                  ": " + f.reason);
  }
  for (const std::string& field : fieldsLeft) {
    out.push_back("field " + field + " left unconverted: " +
                  (everyField ? "past the fields that can be converted" : "not named"));
  }
  out.insert(out.end(), notes.begin(), notes.end());
  return out;
}

// A module of the job's own: jobs of one program run side by side, each with its own stop flag, progress total,
// output font and field choice.
ConversionJob::ConversionJob(fs::path installFolder)
    : ConversionJob(std::move(installFolder), std::make_shared<TranscoderModule>()) {}

ConversionJob::ConversionJob(fs::path installFolder, std::shared_ptr<TranscoderModule> module)
    : installFolder_(std::move(installFolder)), module_(std::move(module)) {
  // A first run: the install folder and the forms' script, as the set-up would record them. The converter reads
  // the install folder when it is made, so they are settled first.
  if (!installFolder_.empty()) settle("AppPath", installFolder_.string(), true);
  settle("ScriptName", "EN", true);
  conv_ = std::make_unique<CFormatConv>(module_);
}

ConversionJob::~ConversionJob() = default;

void ConversionJob::settle(const char* name, const std::string& value, bool onlyWhenMissing) {
  clsRegistry reg = module_->registryFile.empty() ? clsRegistry() : clsRegistry(module_->registryFile);
  if (onlyWhenMissing && !reg.ReadValue(kHkeyLocalMachine, "Software\\Karvelo", name).empty()) return;
  try {
    reg.WriteValue(kHkeyLocalMachine, "Software\\Karvelo", name, value);
  } catch (const std::exception& e) {
    report_.notes.push_back(std::string("the setting ") + name + " cannot be recorded: " + e.what());
  }
}

namespace {

// Why a file has no format: a refused format is named, so that the user is not told it is unknown.
std::string unknownFormat(const std::string& file) {
  if (const formats::Format* refused = formats::refusedFile(file))
    return file + " is a " + std::string(refused->name) + ", a format Karvelo does not read or write";
  return "the format of " + file + " is not known";
}

}  // namespace

std::optional<std::string> ConversionJob::formatOf(const std::string& file, bool hasTable, bool output) {
  const formats::Format* f = formats::forFile(file, hasTable, output);
  if (!f) return std::nullopt;
  return std::string(f->connect);
}

void ConversionJob::requestStop() { conv_->setStopProcess(true); }

std::string ConversionJob::resultWord(const ConvertResult& r) {
  if (const bool* b = std::get_if<bool>(&r)) return *b ? "True" : "False";
  if (const std::string* s = std::get_if<std::string>(&r)) return *s;
  return "Empty";
}

// Every worksheet, or those named. A workbook that cannot be read is the conversion's own failure, which it
// reports; only a name the workbook does not have is the caller's.
void ConversionJob::chooseSheets(const std::string& workbook) {
  if (!module_->sheetFactory) return;
  const std::unique_ptr<SheetConverter> sheets = module_->sheetFactory();
  if (!sheets) return;
  try {
    report_.sheets = sheets->TakeSheets(workbook, choices.sheets);
    report_.everySheet = choices.sheets.empty();
  } catch (const std::invalid_argument& e) {
    throw JobError(e.what());
  } catch (const std::exception&) {
  }
}

// Every text and memo field, or those named; as for the sheets, a table that cannot be read is left to the run.
void ConversionJob::chooseFields() {
  module_->fieldConvert.fill(false);
  if (!module_->databaseRoad) return;
  try {
    FieldChoice choice = module_->databaseRoad->TakeFields(*conv_, choices.fields);
    report_.fields = std::move(choice.taken);
    report_.fieldsLeft = std::move(choice.left);
    report_.everyField = choices.fields.empty();
  } catch (const std::invalid_argument& e) {
    throw JobError(e.what());
  } catch (const std::exception&) {
  }
}

std::vector<std::pair<int32_t, std::string>> ConversionJob::fontCodes(const fs::path& installFolder) {
  db::Database fonts = db::Database::open(findNoCase(installFolder, "main.dll"), {.readOnly = true});
  db::Recordset rs = fonts.openQuery("SELECT Font_Code_Id, Font_Code FROM FontCode ORDER BY Font_Code_Id", {});
  std::vector<std::pair<int32_t, std::string>> codes;
  for (; !rs.Eof(); rs.MoveNext())
    codes.emplace_back(static_cast<int32_t>(rs.Field(0).integer().value_or(0)), rs.Field(1).text());
  return codes;
}

// A missing input or output folder is named as such before any road opens a file: the roads would report it
// as an empty or damaged file, or as an output that is open elsewhere.
void ConversionJob::checkFiles() const {
  std::error_code ec;
  if (!fs::exists(input.file, ec))
    throw JobError("the input file " + input.file + " does not exist: check its name and folder", true);
  if (fs::is_directory(input.file, ec))
    throw JobError("the input " + input.file + " is a folder: name a file in it", true);
  const fs::path folder = fs::absolute(output.file, ec).parent_path();
  if (!fs::is_directory(folder, ec))
    throw JobError("the folder " + folder.string() + " of the output file " + output.file +
                   " does not exist: create it or write the output to another folder",
                   true);
}

// Both codes must be the font database's: the engine has no table for any other, and the roads would stop
// half-way with an error number. A font database that cannot be read leaves the check to the engine. Gives the
// output code's display name (its digits when the database cannot be read).
std::string ConversionJob::checkCodes() {
  std::vector<std::pair<int32_t, std::string>> codes;
  try {
    codes = fontCodes(module_->readSetting("Software\\Karvelo", "AppPath"));
  } catch (const std::exception& e) {
    report_.notes.push_back(std::string("the font database cannot be read to check the codes: ") + e.what());
    return std::to_string(output.code);
  }
  const auto find = [&codes](int32_t code) {
    return std::find_if(codes.begin(), codes.end(), [code](const auto& c) { return c.first == code; });
  };
  for (const auto& [side, code] : {std::pair{"input", input.code}, std::pair{"output", output.code}}) {
    if (find(code) == codes.end())
      throw JobError("the " + std::string(side) + " code " + std::to_string(code) +
                     " is not a font code of the font database: choose one of its codes (karvelo-convert " +
                     "--list-codes lists them)");
  }
  return find(output.code)->second;
}

// The output code's display name, which the converted text's heading names, as the wizard's output page stores
// it.
void ConversionJob::recordOutputCode(const std::string& name) {
  clsRegistry reg = module_->registryFile.empty() ? clsRegistry() : clsRegistry(module_->registryFile);
  try {
    reg.WriteValue(kHkeyLocalMachine, "Software\\Karvelo\\Output", "CodeSelected", name);
  } catch (const std::exception& e) {
    report_.notes.push_back(std::string("the setting CodeSelected cannot be recorded: ") + e.what());
  }
}

ConvertResult ConversionJob::run() {
  // The whole run, from the field choice to the report, is the module's one conversion.
  const TranscoderModule::Hold hold(*module_);
  if (!hold.held())
    throw JobError("another conversion is running in another thread on this job's converter: start this one "
                   "when it has ended, or give each thread a job of its own");
  std::vector<std::string> notes = std::move(report_.notes);
  report_ = JobReport{};
  report_.notes = std::move(notes);
  report_.inputCode = input.code;

  const std::optional<std::string> inConnect = formatOf(input.file, !input.table.empty(), false);
  if (!inConnect) throw JobError(unknownFormat(input.file));
  const std::optional<std::string> outConnect = formatOf(output.file, !output.table.empty(), true);
  if (!outConnect) throw JobError(unknownFormat(output.file));
  if (!choices.sheets.empty() && *inConnect != "XLS;")
    throw JobError("sheets are named, but " + input.file + " is not converted as a workbook");
  if (!choices.fields.empty() && isDocumentTag(*inConnect))
    throw JobError("fields are named, but no table of " + input.file + " is");
  checkFiles();
  const std::string outputName = checkCodes();

  // Relative names are the caller's: they are made whole against the current folder, which the run never changes.
  std::error_code ec;
  const std::string in = fs::absolute(input.file, ec).string();
  const std::string out = fs::absolute(output.file, ec).string();
  CFileInfo& ip = conv_->FileIp();
  ip.setConnectStr(*inConnect);
  ip.setFileName(in);
  if (!input.table.empty()) ip.setTableName(input.table);
  ip.setCode(input.code);
  CFileInfo& op = conv_->FileOp();
  op.setConnectStr(*outConnect);
  op.setFileName(out);
  if (!output.table.empty()) op.setTableName(output.table);
  op.setCode(output.code);

  if (*inConnect == "XLS;") {
    chooseSheets(in);
  } else if (!isDocumentTag(*inConnect)) {
    chooseFields();
  }
  // Nobody picks the interactive transliteration: English goes in fast mode, as the progress page writes it.
  settle("ConvMode", "Fast", false);
  recordOutputCode(outputName);
  conv_->OutputCodeName = outputName;
  conv_->unattended = CFormatConv::Unattended{choices.unknownFontsFromInput};
  lastCount_ = 0;
  conv_->NotifyCurValue = [this](int64_t value) {
    lastCount_ = value;
    if (progress) progress(value, conv_->Max(), conv_->TypeOfRecord());
  };

  const ConvertResult result = conv_->Convert();
  finishReport(*inConnect, result);
  return result;
}

void ConversionJob::finishReport(const std::string& connect, const ConvertResult& result) {
  if (connect == "TXT;" || connect == "RTF;") {
    report_.unit = "bytes";
    report_.converted = finished(result) ? conv_->Max() : lastCount_;
  } else if (connect == "DOC;" || connect == "XLS;") {
    const OfficeRunReport office = connect == "DOC;" ? (conv_->DocConvert() ? conv_->DocConvert()->report()
                                                                             : OfficeRunReport{})
                                                     : (conv_->XlsConvert() ? conv_->XlsConvert()->report()
                                                                            : OfficeRunReport{});
    report_.unit = connect == "DOC;" ? "runs" : "cells";
    report_.converted = office.converted;
    report_.faces = office.faces;
  } else if (connect != "P65;") {
    report_.unit = "values";
    report_.converted = conv_->tableCounts.values;
    report_.records = conv_->tableCounts.records;
  }
}

}  // namespace karvelo
