// ConversionJob: one conversion run exactly as the wizard's progress page runs it, for a host with nobody there to
// answer (the command line, scripts): input and output (a document file, or a file and one of its tables) with
// their font codes, the format found from each file, the first-run settings where none exist, the output code's
// display name for the heading of a converted text (as the output page stores it), progress, stop, and the result
// word.
//
// Where the forms would ask, the job answers with a stated default that converts what a user would expect, and
// its report says what it did:
//   - a workbook: every worksheet, unless sheets are named;
//   - a table: every text and memo field, unless fields are named;
//   - a run whose face no font list knows (or that several codes share, none of them the input code): left as it
//     is and counted, or, when asked, converted from the input code; a face that several codes share, one of them
//     the input code, is taken in the input code;
//   - English text is transliterated in fast mode (ConvMode "Fast"), as the progress page sets it when nobody
//     picks the interactive mode.
// The job never shows a form of its own; message boxes of the converters go wherever the host sends them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "documenttranscoder.h"

namespace karvelo {

// One side of a conversion.
struct JobSide {
  std::string file;
  std::string table;  // empty: the file is a document
  int32_t code = 0;
};

// The answers the job gives in place of the forms.
struct JobChoices {
  std::vector<std::string> sheets;  // the worksheets of a workbook to convert; empty: every worksheet
  std::vector<std::string> fields;  // the fields of a table to convert; empty: every text and memo field
  bool unknownFontsFromInput = false;  // a face no list settles is converted from the input code, not left
};

// What a run converted and what it left as it was, and why.
struct JobReport {
  // What `converted` counts: "runs" (Word), "cells" (workbooks), "values" (tables), "bytes" (text and RTF);
  // empty where the road counts nothing (publications).
  std::string unit;
  int64_t converted = 0;
  int64_t records = 0;                 // records saved (tables)
  std::vector<std::string> sheets;     // the worksheets converted
  bool everySheet = false;             // ... by default, none being named
  std::vector<std::string> fields;     // the fields converted
  std::vector<std::string> fieldsLeft; // the text and memo fields left as they are
  bool everyField = false;             // ... by default, none being named
  int32_t inputCode = 0;
  std::vector<OfficeRunReport::Face> faces;  // runs not converted from a listed code, by face
  std::vector<std::string> notes;      // settings that could not be recorded

  // The report as a user reads it, one line each (UTF-8).
  std::vector<std::string> lines() const;
};

// An input or output the job cannot take as given (a format not known, an input file or an output folder that is
// not there, a font code the font database does not know, a sheet or a field that is not there): found before
// anything is converted or written. The text is one sentence that names the file or code and what to do.
class JobError : public std::runtime_error {
 public:
  // `missing`: an input file or output folder that is not there, which the run fails on (its word is "Empty"),
  // as against arguments the job cannot take.
  explicit JobError(const std::string& what, bool missing = false) : std::runtime_error(what), missing(missing) {}
  bool missing = false;
};

class ConversionJob {
 public:
  // `installFolder`: the folder the programs and data are installed in; a first run (no AppPath in the settings)
  // records it as AppPath, and English as the forms' script, as the set-up would. The job has a format-converter
  // module of its own, so jobs run side by side in threads of one program; a job given a module shares it, and
  // its run is refused (JobError) while a conversion of another thread holds that module.
  explicit ConversionJob(std::filesystem::path installFolder);
  ConversionJob(std::filesystem::path installFolder, std::shared_ptr<TranscoderModule> module);
  ~ConversionJob();
  ConversionJob(const ConversionJob&) = delete;
  ConversionJob& operator=(const ConversionJob&) = delete;

  JobSide input, output;
  JobChoices choices;
  // Raised as the run goes on: units done, the run's total and the unit word ("Record", "Word").
  std::function<void(int64_t done, int64_t total, const std::string& unit)> progress;

  // Asks the running conversion to end at its next step (StopProcess), from the progress callback, the module's
  // pump or any other thread.
  void requestStop();

  // Runs the conversion and gives its result. Throws JobError before anything is converted when a format is not
  // known, the input file or the output's folder is not there, a code is not one of the font database's, a
  // named sheet or field is not there, or another thread's conversion holds the job's module.
  ConvertResult run();

  // Every font code of the font database (FontCode in Main.dll of `installFolder`) with its display name, by code.
  // Throws std::runtime_error when the database cannot be read.
  static std::vector<std::pair<int32_t, std::string>> fontCodes(const std::filesystem::path& installFolder);

  const JobReport& report() const { return report_; }
  // The format converter the job drives: a host sets its module's message box and pump on it.
  CFormatConv& converter() { return *conv_; }

  // "True", "False", "Empty", or the failure word ("NoData", "NoRecord", "EmptyDoc", "EmptyExcel",
  // "OpFileOpen", "NoPageMaker").
  static std::string resultWord(const ConvertResult& r);

 private:
  // The connect string of a file: a format tag for a document, a Jet connect string for a file with a table
  // (input or output); nothing when the format is not known.
  static std::optional<std::string> formatOf(const std::string& file, bool hasTable, bool output);
  void settle(const char* name, const std::string& value, bool onlyWhenMissing);
  void checkFiles() const;
  std::string checkCodes();
  void recordOutputCode(const std::string& name);
  void chooseSheets(const std::string& workbook);
  void chooseFields();
  void finishReport(const std::string& connect, const ConvertResult& result);

  std::filesystem::path installFolder_;
  std::shared_ptr<TranscoderModule> module_;
  std::unique_ptr<CFormatConv> conv_;
  JobReport report_;
  int64_t lastCount_ = 0;
};

}  // namespace karvelo
