// Joins the office library's Word and workbook converters to the format converter.
#include "documenttranscoder.h"
#include "failure.h"
#include "sheetconv.h"
#include "transcoder_internal.h"
#include "wordconv.h"

namespace karvelo {

namespace {

// Copies the font state's map of unsettled faces into a plain list, one entry per face, so the
// report carries no office library types. An empty map gives a report with the count alone.
OfficeRunReport reportOf(int64_t converted, const office::OfficeFontState& fonts) {
  OfficeRunReport r;
  r.converted = converted;
  for (const auto& [face, runs] : fonts.unsettled) r.faces.push_back({face, runs.reason, runs.runs, runs.fromInput});
  return r;
}

// Wraps the Word converter behind the WordConverter interface. It holds the converter by value,
// and the hook set in WordConv captures `this`, so the adapter has to stay at one address while a
// conversion runs; the factory below puts it on the heap.
class WordAdapter : public WordConverter {
 public:
  ConvertResult WordConv(const std::string& strInput, int32_t srcId, const std::string& strOutput,
                         int32_t trgId) override {
    // The adapter's own ConvertStatus is looked up at each progress call, not copied here, so the
    // caller may set or change it at any time; while unset, progress is dropped.
    conv_.ConvertStatus = [this](int64_t& Count) {
      if (ConvertStatus) ConvertStatus(Count);
    };
    ConvertResult r = conv_.WordConv(strInput, srcId, strOutput, trgId);
    // An empty result says nothing by itself: the converter's own account goes to the failure report.
    if (isEmpty(r) && !conv_.lastError().empty()) reportConsole("WordConv: " + conv_.lastError());
    return r;
  }
  void setFlgConvert(bool value) override { conv_.flgConvert = value; }
  int64_t CharacterCount() const override { return conv_.CharacterCount; }
  void answerUnattended(int32_t inputCode, bool unsettledFromInput) override {
    // Overwrites the whole unattended setting in the same font state from which report() later
    // lists the unsettled faces.
    conv_.fontState().unattended = office::UnattendedFonts{inputCode, unsettledFromInput};
  }
  OfficeRunReport report() const override { return reportOf(conv_.ConvertedRuns, conv_.fontState()); }

 private:
  clsWordConv conv_;
};

class SheetAdapter : public SheetConverter {
 public:
  ConvertResult xl2xl(const std::string& strInputFile, const std::string& strOutputFile,
                      const std::string& input_fcode, const std::string& output_fcode) override {
    conv_.ConvertStatusForExcel = [this](int64_t& Count) {
      if (ConvertStatusForExcel) ConvertStatusForExcel(Count);
    };
    ConvertResult r = conv_.xl2xl(strInputFile, strOutputFile, input_fcode, output_fcode);
    // The workbook converter fails with the word "False": its account goes to the failure report too.
    if ((isEmpty(r) || r == ConvertResult(std::string("False"))) && !conv_.lastError().empty())
      reportConsole("xl2xl: " + conv_.lastError());
    return r;
  }
  void setFlgConvert(bool value) override { conv_.flgConvert = value; }
  int64_t MaxValueForProBar() const override { return conv_.MaxValueForProBar; }
  std::vector<std::string> TakeSheets(const std::string& workbook, const std::vector<std::string>& names) override {
    return conv_.TakeSheets(workbook, names);
  }
  void answerUnattended(int32_t inputCode, bool unsettledFromInput) override {
    conv_.fontState().unattended = office::UnattendedFonts{inputCode, unsettledFromInput};
  }
  // The count here is of converted cells, where the Word adapter's report counts runs.
  OfficeRunReport report() const override { return reportOf(conv_.ConvertedCells, conv_.fontState()); }

 private:
  clsSheetConv conv_;
};

}  // namespace

// Each call gives a new adapter holding its own converter object, owned by the caller.
std::unique_ptr<WordConverter> makeWordConverter() { return std::make_unique<WordAdapter>(); }
std::unique_ptr<SheetConverter> makeSheetConverter() { return std::make_unique<SheetAdapter>(); }

}  // namespace karvelo
