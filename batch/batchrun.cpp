// The batch conversion run: Convert's click. Preparation, then the document road over the list (or, for a list
// of database files, the database road of databaseroad.cpp), the summary, and the end that gives the window
// back.
#include "batchrun.h"

#include <QApplication>

#include <filesystem>
#include <system_error>

#include "addcodelist.h"
#include "cp1252.h"
#include "db.h"
#include "failure.h"
#include "filepaths.h"
#include "filestrings.h"
#include "formats.h"
#include "mainwindow.h"
#include "properties.h"
#include "runner.h"
#include "runstate.h"

namespace karvelo::batch {
namespace fs = std::filesystem;

std::string OutputPath(const std::string& input, bool differentFolder, const std::string& destination,
                       const std::string& extension) {
  const std::string base = "Quen_Conv_" + RemoveExtension(FileNameFromPath(input)) + extension;
  if (!differentFolder) return FolderFromPath(input, true) + base;
  if (!destination.empty() && paths::isSeparator(destination.back())) return destination + base;
  return destination + "/" + base;
}

std::optional<std::string> SummaryText(int64_t listed, int64_t converted, bool report) {
  if (converted == listed) return "Conversion completed successfully.";
  if (!report) return std::nullopt;
  if (converted == 0) return "Unable to convert file.";
  return "Out of " + std::to_string(listed) + " files " + std::to_string(converted) + " file converted successfully.";
}

std::string FailureText(int32_t number, const std::string& description, const std::string& file) {
  if (number == 70 && description == "Permission denied")
    return "Output File Is Open. Please Close The File And Run The Application Again.";
  std::string text = "The conversion stopped";
  if (!file.empty()) text += " at the file " + file;
  return text + ": " + description + " (error " + std::to_string(number) + ").";
}

namespace {

// Code-list texts are the font database's 8-bit text.
std::string bytes(const QString& text) { return cp1252::fromUtf8(text.toStdString()); }

// A failure as the run's trap sees it: its error number and description.
std::pair<int32_t, std::string> describeFailure(const std::exception& e) {
  if (auto* r = dynamic_cast<const RunTimeError*>(&e)) return {r->number(), r->what()};
  if (auto* d = dynamic_cast<const db::DbError*>(&e)) return {d->number(), d->what()};
  if (auto* f = dynamic_cast<const fs::filesystem_error*>(&e)) {
    if (f->code() == std::errc::permission_denied || f->code() == std::errc::operation_not_permitted)
      return {70, "Permission denied"};
    return {75, f->what()};
  }
  if (auto* s = dynamic_cast<const std::system_error*>(&e)) {
    if (s->code() == std::errc::permission_denied || s->code() == std::errc::operation_not_permitted)
      return {70, "Permission denied"};
    return {75, s->what()};
  }
  return {5, e.what()};
}

bool converted(const ConvertResult& r) {
  if (const bool* b = std::get_if<bool>(&r)) return *b;
  if (const std::string* s = std::get_if<std::string>(&r)) return *s == "True";
  return false;
}

}  // namespace

void frmBatchConverter::setRunControls(bool enabled) {
  for (QWidget* w : std::initializer_list<QWidget*>{cmdConvert, cmdClearAll, cmdClearSel, cmdAddFile, cmdExit, Frame1})
    w->setEnabled(enabled);
}

void frmBatchConverter::convertClick() {
  if (running_) return;
  Run run;
  try {
    catalogs::AddCodeList codes;
    run.inputCode = codes.GetCodeItem(bytes(cmbInputFontCode->currentText()));
    run.outputCode = codes.GetCodeItem(bytes(cmbOutputFontCode->currentText()));
    const std::string outputFormat = bytes(cmbOutputFormat->currentText());
    run.outputExtension = formats_.FormatExtension(outputFormat);
    run.inputConnect = formats_.FormatConnectString(FormatTypeOf(strInputFilter));
    run.outputConnect = formats_.FormatConnectString(outputFormat);
    objFormat = std::make_unique<CFormatConv>(services_.module);
    objFormat->NotifyCurValue = [this](int64_t value) { objFormat_NotifyCurValue(value); };

    // The output's default font, which the converter sets converted text in, and the output code's name for
    // the heading of a converted text file.
    {
      db::Database main = db::Database::openDataSource("dsn_main", services_.registry);
      db::Recordset rs = main.openQuery("SELECT DefaultFont FROM FontCode WHERE Font_Code_Id = ?",
                                        {db::Value(std::stoll(run.outputCode))});
      if (!rs.Eof())
        services_.registry.WriteValue(kHkeyLocalMachine, "Software\\Karvelo\\Output", "FontName", rs.Field(0).text());
    }
    services_.registry.WriteValue(kHkeyLocalMachine, "Software\\Karvelo\\Output", "CodeSelected",
                                  bytes(cmbOutputFontCode->currentText()));
    fs::current_path(services_.installFolder);
  } catch (const std::exception& e) {
    const auto [number, description] = describeFailure(e);
    failRun(run, number, description);
    return;
  }

  setRunControls(false);
  running_ = true;
  try {
    if (formats_.FormatKind(strInputFilter) == "DATABASE") {
      databaseRoad(run);
    } else {
      documentRoad(run);
    }
  } catch (const std::exception& e) {
    const auto [number, description] = describeFailure(e);
    failRun(run, number, description);
    return;
  }
  finishRun(run);
}

void frmBatchConverter::documentRoad(Run& run) {
  const int64_t count = lvwIcons->count();
  const bool workbooks = formats::roadOf(run.inputConnect) == formats::Road::Workbook;
  for (int64_t i = 0; i < count; ++i) {
    const std::string key = lvwIcons->key(int(i));
    run.current = key;
    const std::string output = OutputPath(key, optDiffrentFolder->isChecked(), txtDestFolder->text().toStdString(),
                                          run.outputExtension);
    if (!CanCreateFile(output)) {
      run.report = false;
      break;
    }
    CFileInfo& in = objFormat->FileIp();
    in.setCode(std::stoi(run.inputCode));
    in.setConnectStr(run.inputConnect);
    in.setFileName(key);
    in.setTableName(RemoveExtension(FileNameFromPath(key)));
    CFileInfo& out = objFormat->FileOp();
    out.setFileDatabase(output);
    out.setCode(std::stoi(run.outputCode));
    out.setConnectStr(run.outputConnect);
    out.setFileName(output);
    out.setTableName(in.TableName());
    // Nobody chooses worksheets file by file in a batch: every worksheet of each workbook is converted.
    if (workbooks && services_.module->sheetFactory) {
      try {
        if (auto sheets = services_.module->sheetFactory()) sheets->TakeSheets(key, {});
      } catch (const std::exception&) {
        // A workbook that cannot be read fails in Convert, which says why.
      }
    }
    clearLastFailure();
    const ConvertResult result = objFormat->Convert();
    if (converted(result)) {
      ++run.success;
    } else {
      // A failure word means the converter has told the user, and so has a failure report it made; anything
      // else would leave the file out of the count without a word.
      const auto told = lastFailure();
      if (!std::holds_alternative<std::string>(result) && !(told && told->kind == KARVELO_FAILURE_BOX)) {
        const std::string reason = objFormat->LastError().empty() ? "the converter gave no result"
                                                                  : objFormat->LastError();
        message("File " + key + " was not converted: " + reason + ".");
      }
    }
    ProgressBar1->setValue(0);
  }
  run.current.clear();
}

void frmBatchConverter::finishRun(Run& run) {
  if (auto text = SummaryText(lvwIcons->count(), run.success, run.report)) message(*text);
  repaint();
  ProgressBar1->setValue(0);
  running_ = false;
  setRunControls(true);
  ValidateForConvertButton();
}

void frmBatchConverter::failRun(Run& run, int32_t number, const std::string& description) {
  message(FailureText(number, description, run.current));
  running_ = false;
  setRunControls(true);
  ValidateForConvertButton();
}

}  // namespace karvelo::batch
