#include "font_converter.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <tuple>

#include "conversion_failure.h"

namespace glyphrecoder {

FontConverter::FontConverter(std::string_view text, const DataFolder& folder) { Start(text, folder); }

void FontConverter::Start(std::string_view text, const DataFolder& folder) {
  folder_ = &folder;
  InputText.assign(text.substr(0, text.find('\0')));
  OutputBuffer.clear();
  WorkBuffer.clear();
  // Room for what the engines usually make of the text, so that appends seldom move it.
  OutputBuffer.reserve(2 * InputText.size() + 64);
  WorkBuffer.reserve(2 * InputText.size() + 64);
  // Only the rows an earlier text wrote can hold bytes: a kept converter clears those and not the whole tables,
  // which are larger than most texts.
  std::memset(sourceLengths_.data(), 0, sourceWritten_);
  std::memset(targetLengths_.data(), 0, targetWritten_);
  std::memset(sourceFirsts_.data(), 0, sourceWritten_);
  std::memset(sourceFresh_.data(), 0, sourceWritten_);
  std::memset(targetFresh_.data(), 0, targetWritten_);
  rowIndexFrom_ = kNoIndex;
  sourceWritten_ = 0;
  targetWritten_ = 0;
  sourceLoads_.Reset();
  targetLoads_.Reset();
  LeadBytes_ = {};
  leadFilled_ = 0;
  leadSet_.reset();
  leadSet_.set(0);  // every slot is empty
  SourceRows = 0;
  TargetRows = 0;
  SuchiSourceRows = kSuchiFirstRow;
  SuchiTargetRows = kSuchiFirstRow;
  LanguageFlag = 0;
  ReadSettings();
}

void FontConverter::ReadSettings() {
  TableFilePtr file = folder_->Read("setkarvelo.txt");
  if (!file) Fail("Error@0", MsgFileNotFound);
  LanguageFlag = file->Parsed(kLanguageValue);
}

void FontConverter::CommitOutput() {
  InputText.assign(OutputBuffer.view());
  OutputBuffer.clear();
  LeadBytes_.fill(0);
  leadFilled_ = 0;
  leadSet_.reset();
  leadSet_.set(0);  // every slot is empty
  WorkBuffer.clear();
  SourceRows = 0;
  TargetRows = 0;
  SuchiSourceRows = kSuchiFirstRow;
  SuchiTargetRows = kSuchiFirstRow;
}

void FontConverter::ComposeSl30Input(std::string_view text) {
  OutputBuffer.assign(text);
  ComposeSl30Conjuncts(*this);
  InputText.assign(OutputBuffer.view());
  // The hub-to-font engine that follows may have a post-pass of its own over WorkBuffer, which it takes to be
  // empty: the pass's copy is not left there.
  WorkBuffer.clear();
}

void FontConverter::ComposeSuchiInput(std::string_view text) {
  OutputBuffer.assign(text);
  ComposeSuchiConjuncts(*this);
  InputText.assign(OutputBuffer.view());
  WorkBuffer.clear();  // as in ComposeSl30Input
}

void FontConverter::LoadPairTables(const PairRow* pair) {
  if (!pair) return;  // a pair the table does not hold loads nothing and changes nothing

  // Both files are opened before either is read, and file 1 fails first.
  TableFilePtr file1 = folder_->Read(pair->file1);
  TableFilePtr file2 = pair->file2 ? folder_->Read(pair->file2) : nullptr;
  if (!file1) Fail(pair->title1, MsgFileNotFound);
  if (pair->file2 && !file2) Fail(pair->title2, MsgFileNotFound);
  // A damaged table would read as rows that lose letters of the text, with success.
  for (const auto& [file, title] : {std::pair{file1.get(), pair->title1}, std::pair{file2.get(), pair->title2}}) {
    if (!file) continue;
    if (std::optional<std::string> damage = folder_->Damage(*file)) Fail(title, *damage);
  }

  const bool suchi = pair->style == RowStyle::Suchi;
  if (suchi && pair->firstRow == 0) SuchiSourceRows = 0;
  LoadRows(file1->Parsed(kRowImage), file1->serial(), SourceTokens_, sourceLengths_,
           suchi ? SuchiSourceRows : SourceRows, &sourceFirsts_);
  rowIndexFrom_ = kNoIndex;
  if (file2) {
    if (!suchi) TargetRows = 0;
    LoadRows(file2->Parsed(kRowImage), file2->serial(), TargetTokens_, targetLengths_,
             suchi ? SuchiTargetRows : TargetRows);
  }

  if (pair->leadBytes) FillLeadBytes(suchi);
}

void FontConverter::FillLeadBytes(bool suchi) {
  // The walk includes the row the target counter names (the row after the last one read): it contributes too
  // unless its target is "/". The slots after the ones it writes keep their bytes.
  const int first = suchi ? kSuchiFirstRow : 0;
  const int last = std::min(suchi ? SuchiTargetRows : TargetRows, kTableRows - 1);

  // The last walks of this thread, by the loads of the two tables they walked: a walk over the rows of the same
  // loads gives the same bytes. A few cover the pairs of a road; the oldest gives way.
  struct Walk {
    TableLoads source, target;
    int first = -1, last = -1;
    size_t count = 0;  // the slots the walk writes
    std::array<uint8_t, std::tuple_size_v<decltype(LeadBytes_)>> bytes{};
    std::bitset<256> set;  // the bytes of those slots
  };
  thread_local std::array<Walk, 4> t_walks;
  thread_local size_t t_nextWalk = 0;

  const bool known = sourceLoads_.known && targetLoads_.known;
  const Walk* walk = nullptr;
  for (const Walk& w : t_walks) {
    if (known && w.first == first && w.last == last && w.source == sourceLoads_ && w.target == targetLoads_) walk = &w;
  }
  Walk made;
  if (!walk) {
    made.source = sourceLoads_;
    made.target = targetLoads_;
    made.first = first;
    made.last = last;
    for (int j = first; j <= last && made.count < made.bytes.size(); ++j) {
      const size_t r = static_cast<size_t>(j);
      const bool slash = targetLengths_[r] == 1 && TargetTokens_[r][0] == '/';
      if (!slash) {
        made.bytes[made.count++] = sourceFirsts_[r];  // the row's first byte, 0 for an empty row
        made.set.set(sourceFirsts_[r]);
      }
    }
    walk = &made;
    if (known) {
      t_walks[t_nextWalk] = made;
      t_nextWalk = (t_nextWalk + 1) % t_walks.size();
    }
  }
  std::copy_n(walk->bytes.begin(), walk->count, LeadBytes_.begin());
  leadSet_ = walk->set;
  // The slots after the walk's keep their bytes: those from leadFilled_ on are all 0.
  for (size_t k = walk->count; k < leadFilled_; ++k) leadSet_.set(LeadBytes_[k]);
  leadFilled_ = std::max(leadFilled_, walk->count);
  if (leadFilled_ < LeadBytes_.size()) leadSet_.set(0);
}

void FontConverter::LeadBytesChanged() {
  leadSet_.reset();
  for (uint8_t b : LeadBytes_) leadSet_.set(b);
}

void FontConverter::LoadRows(const RowImage& image, uint64_t serial, TokenTable& table, RowLengths& lengths,
                             int& counter, RowLengths* firsts) {
  const int first = counter;
  const bool source = &table == &SourceTokens_;
  (source ? sourceLoads_ : targetLoads_).Add(serial, first);
  // The rows CopyRows copies: from `counter` on, as many as fit below row 400.
  const size_t rows = first < 0 || first >= kTableRows
                          ? 0
                          : std::min(image.rows.size(), static_cast<size_t>(kTableRows - first));
  RowWrites& bytes = source ? sourceBytes_ : targetBytes_;
  if (rows > 0 && bytes.Holds(serial, first, rows)) {
    counter += static_cast<int>(rows);  // the rows hold these bytes already
  } else {
    CopyRows(image, table, counter);
    if (rows > 0) bytes.Wrote(serial, first, rows);
  }
  if (counter > first) {
    const size_t n = static_cast<size_t>(counter - first);
    std::memcpy(lengths.data() + first, image.lengths.data(), n);
    if (firsts) std::memcpy(firsts->data() + first, image.firsts.data(), n);
    size_t& written = source ? sourceWritten_ : targetWritten_;
    written = std::max(written, static_cast<size_t>(counter));
    std::memset((source ? sourceFresh_ : targetFresh_).data() + first, 1, n);
  }
}

TokenTable FontConverter::Written(const TokenTable& table, const std::array<uint8_t, kTableRows>& fresh) {
  TokenTable written{};
  for (size_t r = 0; r < written.size(); ++r) {
    if (fresh[r]) written[r] = table[r];
  }
  return written;
}

void FontConverter::SetRow(TokenTable& table, RowLengths& lengths, int row, std::string_view bytes) {
  if (row < 0 || row >= kTableRows) return;
  TokenRow& r = table[static_cast<size_t>(row)];
  r.fill(0);
  std::memcpy(r.data(), bytes.data(), std::min(bytes.size(), r.size() - 1));
  lengths[static_cast<size_t>(row)] = static_cast<uint8_t>(strnlen(reinterpret_cast<const char*>(r.data()), r.size()));
}

void FontConverter::SetSourceRow(int row, std::string_view bytes) {
  if (row >= 0 && row < kTableRows) sourceWritten_ = std::max(sourceWritten_, static_cast<size_t>(row) + 1);
  SetRow(SourceTokens_, sourceLengths_, row, bytes);
  sourceBytes_.Forget();
  if (row >= 0 && row < kTableRows) sourceFresh_[static_cast<size_t>(row)] = 1;
  sourceLoads_.known = false;
  if (row >= 0 && row < kTableRows) sourceFirsts_[static_cast<size_t>(row)] = SourceTokens_[static_cast<size_t>(row)][0];
  rowIndexFrom_ = kNoIndex;
}

void FontConverter::SetTargetRow(int row, std::string_view bytes) {
  if (row >= 0 && row < kTableRows) targetWritten_ = std::max(targetWritten_, static_cast<size_t>(row) + 1);
  SetRow(TargetTokens_, targetLengths_, row, bytes);
  targetBytes_.Forget();
  if (row >= 0 && row < kTableRows) targetFresh_[static_cast<size_t>(row)] = 1;
  targetLoads_.known = false;
}

void FontConverter::SetLeadByte(size_t slot, uint8_t b) {
  if (slot >= LeadBytes_.size()) return;
  LeadBytes_[slot] = b;
  leadFilled_ = std::max(leadFilled_, slot + 1);
  LeadBytesChanged();
}

void FontConverter::FailOverflow(std::string_view title) { Fail(title, MsgOutOfBound); }

void FontConverter::IndexSourceRows(int first) const {
  // The engines search from one or two starting rows, at most bytes of the text: for the starting row of the
  // last search, the first row from there on of every first byte, made when the rows or the start change.
  rowIndexFrom_ = first;

  // The last indexes of this thread, by the loads of the rows they index: the same loads make the same rows. A
  // few cover the tables of a road; the oldest gives way.
  struct Index {
    TableLoads loads;
    int first = kNoIndex;
    std::array<int16_t, 256> rows;
  };
  thread_local std::array<Index, 4> t_indexes;
  thread_local size_t t_nextIndex = 0;
  if (sourceLoads_.known) {
    for (const Index& kept : t_indexes) {
      if (kept.first == first && kept.loads == sourceLoads_) {
        rowIndex_ = kept.rows;
        return;
      }
    }
  }
  MakeSourceRowIndex(first);
  if (sourceLoads_.known) {
    Index& kept = t_indexes[t_nextIndex];
    t_nextIndex = (t_nextIndex + 1) % t_indexes.size();
    kept.loads = sourceLoads_;
    kept.first = first;
    kept.rows = rowIndex_;
  }
}

void FontConverter::MakeSourceRowIndex(int first) const {
  std::memset(rowIndex_.data(), 0xff, sizeof rowIndex_);  // -1: no row
  // A search from a negative row starts at row 0; one past the last row finds nothing.
  const int from = std::max(first, 0);
  if (from >= kTableRows) return;
  // Rows from sourceWritten_ on are empty: the first of them is the first row of byte 0 unless an earlier
  // one is.
  const int written = std::max(from, static_cast<int>(sourceWritten_));
  if (written < kTableRows) rowIndex_[0] = static_cast<int16_t>(written);
  for (int r = written - 1; r >= from; --r) rowIndex_[sourceFirsts_[static_cast<size_t>(r)]] = static_cast<int16_t>(r);
}

size_t FontConverter::CopyEngMarkRunAt(size_t i) {
  if (!IsEngMarkOpen(InputText, i)) return i;
  size_t close = InputText.find(")))", i + 3);
  size_t end = close == std::string::npos ? InputText.size() : close;
  OutputBuffer.append(std::string_view(InputText).substr(i, end - i));
  OutputBuffer.append(")))");
  return close == std::string::npos ? InputText.size() : close + 3;
}

}  // namespace glyphrecoder
