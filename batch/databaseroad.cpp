// The database road of the batch run: for each listed file and each table in it, the table source copies the
// table into the output in the output's format, and every text and memo value of every record is converted from
// the input code to the output code on its way (NormalizeText(ConvertText(...))).
//
// What the road keeps from the old program, and where it parts from it:
//   - a Null stays Null; numbers, dates and the other fields are copied as they are and never turned into text;
//   - a converted value that its column does not take keeps the value it had;
//   - the overwrite question is asked for each file the copy really writes, and nothing else is deleted;
//   - a file counts as converted only when every one of its tables was copied and every text in it converted;
//   - the scratch database of the dBASE source lives in this program's own state folder.
#include "databaseroad.h"

#include <QApplication>

#include <algorithm>
#include <cstdint>
#include <set>

#include "filestrings.h"
#include "iscii.h"
#include "mainwindow.h"
#include "properties.h"
#include "runstate.h"
#include "textcodec.h"

namespace karvelo::batch {
namespace fs = std::filesystem;

SourceKind SourceKindOf(std::string_view c) {
  if (c.empty()) return SourceKind::Access;
  if (c == "Excel 3.0;" || c == "Excel 4.0;" || c == "Excel 5.0;" || c == "Excel 8.0;") return SourceKind::Excel;
  if (c == "FoxPro 2.0;" || c == "FoxPro 2.5;" || c == "FoxPro 2.6;" || c == "FoxPro 3.0;") return SourceKind::dBASE;
  if (c == "HTML Import;") return SourceKind::Html;
  return SourceKind::None;
}

int SourceTypeCode(std::string_view c) {
  switch (SourceKindOf(c)) {
    case SourceKind::Access: return 1;
    case SourceKind::Excel: return 21;
    case SourceKind::dBASE: return 11;
    case SourceKind::Html: return 31;
    case SourceKind::None: break;
  }
  return 0;
}

int OutputTypeCode(std::string_view c) {
  if (c == "ACCESS2000;") return 2;
  if (c == "ACCESS97;") return 1;
  if (c == "Excel 3.0;") return 21;
  if (c == "Excel 4.0;") return 22;
  if (c == "Excel 5.0;") return 23;
  if (c == "Excel 8.0;") return 25;
  if (c == "FoxPro 2.0;" || c == "FoxPro 2.5;" || c == "FoxPro 2.6;" || c == "FoxPro 3.0;") return 13;
  if (c == "HTML Import;" || c == "HTML Export;") return 31;
  if (c == "Text;") return 51;
  return 0;
}

FileValues ValuesOfFile(const std::string& key, const std::string& text, bool differentFolder,
                        const std::string& destination, const std::string& outputExtension) {
  FileValues v;
  v.sourceFile = FileNameFromPath(key);
  v.sourceFolder = FolderFromPath(key, true);
  v.B = RemoveExtension(text);
  if (differentFolder) {
    v.checkFolder = destination;
    if (v.checkFolder.empty() || (v.checkFolder.back() != '/' && v.checkFolder.back() != '\\')) v.checkFolder += "/";
  } else {
    v.checkFolder = v.sourceFolder;
  }
  v.checkName = "Cnv_" + RemoveExtension(v.sourceFile) + outputExtension;
  v.C = RemoveExtension(v.checkName);
  v.D = FolderFromPath(v.checkFolder, false);
  // The root keeps its one separator, as a drive kept its closing one.
  if (v.D.empty()) v.D = "/";
  return v;
}

namespace {

constexpr int32_t kCodeUnicode = 1040109;

std::string beforeDot(const std::string& name) { return name.substr(0, name.find('.')); }

}  // namespace

bool NameTable(int outputCode, int sourceCode, const FileValues& f, const std::string& T, TableOutput& out) {
  const bool s11 = sourceCode == 11;
  const std::string X = JoinPath(f.D, f.B);
  TableOutput n;
  switch (outputCode) {
    case 1: case 2:
      n = {f.checkFolder, f.checkName, T, f.checkFolder + f.checkName, "", f.checkFolder + f.checkName};
      break;
    case 11: case 12: case 13:
      if (s11) n = {f.D, f.C + ".dbf", f.C + ".dbf", f.D, "", JoinPath(f.D, f.C + ".dbf")};
      else n = {X, T + ".dbf", T + ".dbf", X, X, JoinPath(X, T + ".dbf")};
      break;
    // The workbook and page names below are those the sources really write: the dBASE and Excel sources cut a
    // workbook's file name, and the dBASE source a page's, at its first "." (a workbook named without an
    // extension is then "<name>.xls"), the Access source keeps it whole.
    case 21: case 22:
      if (s11) n = {f.D, f.C + ".xls", f.B, f.D, "", WorkbookFile(JoinPath(f.D, beforeDot(f.C)))};
      else n = {X + "/", T, T, X + "/", X, WorkbookFile(JoinPath(X, sourceCode == 21 ? beforeDot(T) : T))};
      break;
    case 23: case 24: case 25: {
      const std::string file = "Quen_Conv_" + f.B + ".xls";
      const std::string written = sourceCode == 1 ? file : WorkbookFile(beforeDot(file));
      n = {f.checkFolder, file, T, f.checkFolder + file, "", f.checkFolder + written};
      break;
    }
    case 31:
      if (s11) n = {f.D, f.C, f.C + ".htm", f.D, "", JoinPath(f.D, beforeDot(f.C) + ".htm")};
      else n = {X, T + ".HTM", T + ".HTM", X, X, JoinPath(X, sourceCode == 21 ? beforeDot(T) + ".htm" : T + ".HTM")};
      break;
    case 51:
      if (s11) n = {f.D, f.C + ".txt", f.C + ".txt", f.D, "", JoinPath(f.D, f.C + ".txt")};
      else n = {X, T + ".txt", T + ".txt", X, X, JoinPath(X, T + ".txt")};
      break;
    default: return false;
  }
  out = n;
  return true;
}

std::unique_ptr<clsSuper> MakeTableSource(SourceKind kind, const fs::path& stateFolder) {
  switch (kind) {
    case SourceKind::Access: return std::make_unique<clsAccess>();
    case SourceKind::Excel: return std::make_unique<clsExcel>();
    case SourceKind::dBASE: return std::make_unique<clsdBASE>(stateFolder);
    case SourceKind::Html:
    case SourceKind::None: break;
  }
  return nullptr;
}

void frmBatchConverter::databaseRoad(Run& run) {
  const SourceKind kind = SourceKindOf(run.inputConnect);
  if (kind == SourceKind::None)
    throw RunTimeError(3170, "No table source reads the input format (" + run.inputConnect + ")");
  if (kind == SourceKind::Html) throw RunTimeError(438, "The table source of HTML pages cannot list their tables");
  const int sourceCode = SourceTypeCode(run.inputConnect);
  const int outputCode = OutputTypeCode(run.outputConnect);
  std::unique_ptr<clsSuper> source = MakeTableSource(kind, services_.state.folder());
  if (!services_.textConverter)
    services_.textConverter = std::make_shared<TextCodeConverter>(services_.installFolder / "libGlyphRecoder.so",
                                                                  services_.installFolder / "ConvDll");
  TextCodeConverter& converter = *services_.textConverter;
  const int32_t in = std::stoi(run.inputCode), out = std::stoi(run.outputCode);
  // Text in code 1040109 is Unicode in the table and goes through the conversion front as ISCII (the engine's
  // name for it). Only an Access database and a delimited text table hold Unicode text as such: any other is
  // refused before anything is written, as its text would be neither a font's bytes nor Unicode.
  const bool unicodeIn = in == kCodeUnicode, unicodeOut = out == kCodeUnicode;
  const bool inputRefused = unicodeIn && kind != SourceKind::Access;
  const bool outputRefused = unicodeOut && outputCode != 1 && outputCode != 2 && outputCode != 51;
  if (inputRefused || outputRefused)
    throw RunTimeError(3170, std::string("Unicode text (font code 1040109) is read from and written to Access "
                                         "databases and delimited text tables only; the ") +
                                 (inputRefused ? "input" : "output") + " is of another kind. Nothing was converted");
  source->hooks.readAs = unicodeIn ? tables::TextForm::Unicode : tables::TextForm::Bytes;
  source->hooks.writeAs = unicodeOut ? tables::TextForm::Unicode : tables::TextForm::Bytes;

  // Until the first value is converted a failure ends the run; from then on it is passed over and the file it
  // belongs to is not counted.
  bool converting = false;
  // The first value of the file being copied that the conversion front refused (it keeps its old value).
  std::string refused;
  source->hooks.convert = [&](const tables::Field& field, const tables::Value& value) -> std::optional<tables::Value> {
    // The conversion of the records has begun with their first field, whatever its type.
    converting = true;
    if ((field.Type != tables::dbText && field.Type != tables::dbMemo) || !value.isText()) return std::nullopt;
    try {
      const std::string text = unicodeIn ? iscii::fromUtf8(value.text()) : value.text();
      const std::string converted = converter.NormalizeText(converter.ConvertText(text, in, out));
      return tables::Value(unicodeOut ? iscii::toUtf8(converted) : converted);
    } catch (const std::exception& e) {
      // A value that cannot be converted keeps its old value; its file is not counted as converted.
      if (refused.empty()) refused = e.what();
      return std::nullopt;
    }
  };
  source->hooks.progress = [&](int64_t record) {
    QApplication::processEvents();
    ProgressBar1->setValue(static_cast<int>(std::min<int64_t>(record, ProgressBar1->maximum())));
  };

  TableOutput names;  // a table whose output code has no naming rule keeps the names of the one before
  const int64_t count = lvwIcons->count();
  for (int64_t i = 0; i < count; ++i) {
    const std::string key = lvwIcons->key(int(i));
    run.current = key;
    const FileValues file = ValuesOfFile(key, lvwIcons->text(int(i)), optDiffrentFolder->isChecked(),
                                         txtDestFolder->text().toStdString(), run.outputExtension);
    const std::vector<std::string> listed = source->GetTables({}, sourceCode, file.sourceFile, file.sourceFolder);
    if (listed.empty()) {
      if (!converting) throw RunTimeError(9, "The file holds no table that can be read");
      message("File " + key + " was not converted: it holds no table that can be read.");
      continue;
    }
    // The overwrite question is asked for every file the tables will really be written to, before the first of
    // them is: a file the user keeps passes the whole input over, so none of its tables is half written.
    bool declined = false;
    std::set<std::string> asked;
    TableOutput ahead = names;
    for (const std::string& T : listed) {
      NameTable(outputCode, sourceCode, file, T, ahead);
      if (!ahead.written.empty() && asked.insert(ahead.written).second && !CanCreateFile(ahead.written)) {
        declined = true;
        break;
      }
    }
    if (declined) continue;
    bool whole = true;
    std::string failed;
    refused.clear();
    for (const std::string& T : listed) {
      try {
        NameTable(outputCode, sourceCode, file, T, names);
        if (!names.makeFolder.empty()) CreateFolderIfMissing(names.makeFolder);
        tables::Recordset* fields = source->GetFields({}, sourceCode, file.sourceFile, file.sourceFolder, T);
        if (!fields) throw RunTimeError(3078, "The table " + T + " of " + key + " cannot be opened");
        std::vector<std::string> list;
        for (int f = 0; f < fields->FieldCount(); ++f) list.push_back(fields->FieldInfo(f).Name);
        QApplication::processEvents();
        ProgressBar1->setMaximum(static_cast<int>(std::min<int64_t>(source->GetTotalRecords(), INT32_MAX)));
        const bool copied = source->Convert(list, {}, sourceCode, file.sourceFile, file.sourceFolder, T, {}, {}, {},
                                            {}, outputCode, names.file, names.folder, names.table);
        ProgressBar1->setValue(0);
        if (!copied) throw RunTimeError(3011, "The table " + T + " of " + key + " could not be copied");
      } catch (const std::exception& e) {
        ProgressBar1->setValue(0);
        if (!converting) throw;
        whole = false;
        if (failed.empty()) failed = e.what();
      }
    }
    if (whole && !refused.empty()) {
      whole = false;
      failed = "a text could not be converted (" + refused + ")";
    }
    if (whole) {
      ++run.success;
    } else {
      message("File " + key + " was not converted whole: " + failed + ".");
    }
  }
  run.current.clear();
}

}  // namespace karvelo::batch
