#include "font_converter.h"

#include <algorithm>
#include <cstring>

#include "conversion_failure.h"

namespace glyphrecoder {

FontConverter::FontConverter(std::string_view text, const DataFolder& folder)
    : InputText(text.substr(0, text.find('\0'))), folder_(folder) {
  ReadSettings();
}

void FontConverter::ReadSettings() {
  std::optional<std::string> file = folder_.ReadText("setkarvelo.txt");
  if (!file) Fail("Error@0", MsgFileNotFound);
  LanguageFlag = ReadLanguageValue(*file);
}

void FontConverter::CommitOutput() {
  InputText = OutputBuffer.str();
  LeadBytes.fill(0);
  OutputBuffer.clear();
  WorkBuffer.clear();
  SourceRows = 0;
  TargetRows = 0;
  SuchiSourceRows = kSuchiFirstRow;
  SuchiTargetRows = kSuchiFirstRow;
}

void FontConverter::ComposeSl30Input(std::string_view text) {
  OutputBuffer.assign(text);
  ComposeSl30Conjuncts(*this);
  InputText = OutputBuffer.str();
  // The hub-to-font engine that follows may have a post-pass of its own over WorkBuffer, which it takes to be
  // empty: the pass's copy is not left there.
  WorkBuffer.clear();
}

void FontConverter::ComposeSuchiInput(std::string_view text) {
  OutputBuffer.assign(text);
  ComposeSuchiConjuncts(*this);
  InputText = OutputBuffer.str();
  WorkBuffer.clear();  // as in ComposeSl30Input
}

void FontConverter::LoadPairTables(std::string_view from, std::string_view to) {
  const PairRow* pair = FindPair(from, to);
  if (!pair) return;  // a pair the table does not hold loads nothing and changes nothing

  std::optional<std::string> file1 = folder_.ReadText(pair->file1);
  std::optional<std::string> file2;
  if (pair->file2) file2 = folder_.ReadText(pair->file2);
  if (!file1) Fail(pair->title1, MsgFileNotFound);
  if (pair->file2 && !file2) Fail(pair->title2, MsgFileNotFound);

  const bool suchi = pair->style == RowStyle::Suchi;
  if (suchi && pair->firstRow == 0) SuchiSourceRows = 0;
  ReadRows(*file1, SourceTokens, suchi ? SuchiSourceRows : SourceRows);
  if (file2) {
    if (!suchi) TargetRows = 0;
    ReadRows(*file2, TargetTokens, suchi ? SuchiTargetRows : TargetRows);
  }

  if (pair->leadBytes) {
    // The walk includes the row the target counter names (the row after the last one read): it contributes
    // too unless its target is "/".
    const int first = suchi ? kSuchiFirstRow : 0;
    const int last = std::min(suchi ? SuchiTargetRows : TargetRows, kTableRows - 1);
    size_t k = 0;
    for (int j = first; j <= last && k < LeadBytes.size(); ++j) {
      if (TargetRow(j) != "/") LeadBytes[k++] = SourceTokens[static_cast<size_t>(j)][0];
    }
  }
}

int FontConverter::IsLeadByte(uint8_t c) const {
  return std::find(LeadBytes.begin(), LeadBytes.end(), c) != LeadBytes.end() ? 1 : 0;
}

void FontConverter::CheckOverflow(std::string_view title) const {
  if (OutputBuffer.size() > kOutputLimit) Fail(title, MsgOutOfBound);
}

int FontConverter::FindSourceRow(uint8_t b, int first, int last) const {
  last = std::min(last, kTableRows - 1);
  for (int row = std::max(first, 0); row <= last; ++row) {
    if (SourceTokens[static_cast<size_t>(row)][0] == b) return row;
  }
  return -1;
}

std::string_view FontConverter::RowText(const TokenTable& table, int row) {
  if (row < 0 || row >= kTableRows) return {};
  const TokenRow& r = table[static_cast<size_t>(row)];
  const char* bytes = reinterpret_cast<const char*>(r.data());
  return std::string_view(bytes, strnlen(bytes, r.size()));
}

bool IsEngMarkOpen(std::string_view text, size_t i) { return text.substr(i, 3) == "((("; }

size_t FontConverter::CopyEngMarkRun(size_t i) {
  if (!IsEngMarkOpen(InputText, i)) return i;
  size_t close = InputText.find(")))", i + 3);
  size_t end = close == std::string::npos ? InputText.size() : close;
  OutputBuffer.append(std::string_view(InputText).substr(i, end - i));
  OutputBuffer.append(")))");
  return close == std::string::npos ? InputText.size() : close + 3;
}

}  // namespace glyphrecoder
