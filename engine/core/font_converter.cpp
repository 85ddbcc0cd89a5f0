#include "font_converter.h"

#include <algorithm>
#include <atomic>
#include <bitset>
#include <cstring>
#include <tuple>

#include "conversion_failure.h"
#include "steady_finding.h"
#include "table_cache.h"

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
  for (Table* table : {&source_, &target_}) {
    table->made = EmptyRows();
    table->rows = table->made.get();
    table->loads.Reset();
  }
  rowIndexFrom_ = kNoIndex;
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

namespace {

// The files of a pair, read and found whole, with their rows (parsed forms kept by the files themselves).
struct PairFiles {
  const PairRow* pair = nullptr;
  TableFilePtr file1, file2;
  const RowImage* rows1 = nullptr;
  const RowImage* rows2 = nullptr;
};

}  // namespace

void FontConverter::ReadSettings() {
  // Read by every converter of every call.
  thread_local SteadyFinding<int> t_language;
  const uint64_t generation = GenerationOf(*folder_);
  if (t_language.Holds(folder_->Tables(), generation)) {
    LanguageFlag = t_language.found;
    return;
  }
  TableFilePtr file = folder_->Read("setkarvelo.txt");
  if (!file) Fail("Error@0", MsgFileNotFound);
  LanguageFlag = file->Parsed(kLanguageValue);
  t_language.Keep(*folder_, generation, LanguageFlag);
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

  // The files of the last pairs of this thread that were read whole from steady files, by the pair.
  thread_local std::array<SteadyFinding<PairFiles>, 32> t_pairs;
  SteadyFinding<PairFiles>& kept = t_pairs[(reinterpret_cast<uintptr_t>(pair) / sizeof(PairRow)) % t_pairs.size()];
  const uint64_t generation = GenerationOf(*folder_);
  const TableFile* file1;
  const TableFile* file2;
  const RowImage* rows1;
  const RowImage* rows2;
  PairFiles read;
  if (kept.Holds(folder_->Tables(), generation) && kept.found.pair == pair) {
    file1 = kept.found.file1.get();
    file2 = kept.found.file2.get();
    rows1 = kept.found.rows1;
    rows2 = kept.found.rows2;
  } else {
    // Both files are opened before either is read, and file 1 fails first.
    read = {pair, folder_->Read(pair->file1), pair->file2 ? folder_->Read(pair->file2) : nullptr};
    if (!read.file1) Fail(pair->title1, MsgFileNotFound);
    if (pair->file2 && !read.file2) Fail(pair->title2, MsgFileNotFound);
    // A damaged table would read as rows that lose letters of the text, with success.
    for (const auto& [file, title] :
         {std::pair{read.file1.get(), pair->title1}, std::pair{read.file2.get(), pair->title2}}) {
      if (!file) continue;
      if (std::optional<std::string> damage = folder_->Damage(*file)) Fail(title, *damage);
    }
    file1 = read.file1.get();
    file2 = read.file2.get();
    rows1 = read.rows1 = &file1->Parsed(kRowImage);
    rows2 = read.rows2 = file2 ? &file2->Parsed(kRowImage) : nullptr;
    kept.Keep(*folder_, generation, read);
  }

  const bool suchi = pair->style == RowStyle::Suchi;
  if (suchi && pair->firstRow == 0) SuchiSourceRows = 0;
  LoadRows(*rows1, file1->serial(), source_, suchi ? SuchiSourceRows : SourceRows);
  rowIndexFrom_ = kNoIndex;
  if (file2) {
    if (!suchi) TargetRows = 0;
    LoadRows(*rows2, file2->serial(), target_, suchi ? SuchiTargetRows : TargetRows);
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

  const bool known = source_.loads.known && target_.loads.known;
  const Walk* walk = nullptr;
  for (const Walk& w : t_walks) {
    if (known && w.first == first && w.last == last && w.source == source_.loads && w.target == target_.loads) {
      walk = &w;
    }
  }
  // A walk made afresh (seldom: the walks of a road are kept) is made in the thread's own scratch.
  thread_local Walk t_made;
  if (!walk) {
    Walk& made = t_made;
    made = Walk{};
    const TableRows& sources = *source_.rows;
    const TableRows& targets = *target_.rows;
    made.source = source_.loads;
    made.target = target_.loads;
    made.first = first;
    made.last = last;
    for (int j = first; j <= last && made.count < made.bytes.size(); ++j) {
      const size_t r = static_cast<size_t>(j);
      const bool slash = targets.lengths[r] == 1 && targets.tokens[r][0] == '/';
      if (!slash) {
        made.bytes[made.count++] = sources.firsts[r];  // the row's first byte, 0 for an empty row
        made.set.set(sources.firsts[r]);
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

namespace {

// Writes the rows of `image` into `rows` from row `first` on, as many as fit below row 400 (`first` lies in the
// table); returns how many.
template <class Rows>
size_t PutImage(const RowImage& image, int first, Rows& rows) {
  int counter = first;
  CopyRows(image, rows.tokens, counter);
  const size_t n = static_cast<size_t>(counter - first);
  const size_t at = static_cast<size_t>(first);
  std::memcpy(rows.lengths.data() + at, image.lengths.data(), n);
  std::memcpy(rows.firsts.data() + at, image.firsts.data(), n);
  std::memset(rows.fresh.data() + at, 1, n);
  rows.written = std::max(rows.written, at + n);
  return n;
}

}  // namespace

const std::shared_ptr<const FontConverter::TableRows>& FontConverter::EmptyRows() {
  // For each thread, as the rows a sequence of loads makes: the indexes made for them are the thread's own.
  thread_local const std::shared_ptr<const TableRows> empty = std::make_shared<const TableRows>();
  return empty;
}

const std::shared_ptr<const FontConverter::TableRows>& FontConverter::MadeRows(const TableRows& before,
                                                                               uint64_t serial,
                                                                               const RowImage& image, int first) {
  // Made rows never change, so the rows a load makes of them are the same each time: they are kept with them.
  // The slot filled last first: a road asks for the same rows at every call.
  const size_t latest = (before.nextSlot + before.next.size() - 1) % before.next.size();
  if (const TableRows::Next& next = before.next[latest]; next.rows && next.serial == serial && next.at == first) {
    return next.rows;
  }
  for (const TableRows::Next& next : before.next) {
    if (next.rows && next.serial == serial && next.at == first) return next.rows;
  }
  auto made = std::make_shared<TableRows>(before);
  PutImage(image, first, *made);
  TableRows::Next& slot = before.next[before.nextSlot];
  before.nextSlot = (before.nextSlot + 1) % before.next.size();
  slot = {serial, first, std::move(made)};
  return slot.rows;
}

FontConverter::TableRows& FontConverter::Table::Own() {
  if (!own) own = std::make_unique<TableRows>();
  if (rows != own.get()) {
    *own = *rows;
    rows = own.get();
    made.reset();
  }
  return *own;
}

void FontConverter::LoadRows(const RowImage& image, uint64_t serial, Table& table, int& counter) {
  const int first = counter;
  table.loads.Add(serial, first);
  // The rows CopyRows copies: from `counter` on, as many as fit below row 400.
  if (first < 0 || first >= kTableRows || image.rows.empty()) return;
  if (table.loads.known) {
    // The table holds made rows (rows set by hand make the loads unknown): the rows this load makes of them are
    // made once, and a converter does not copy them at every call.
    table.made = MadeRows(*table.rows, serial, image, first);
    table.rows = table.made.get();
    counter += static_cast<int>(std::min(image.rows.size(), static_cast<size_t>(kTableRows - first)));
  } else {
    counter += static_cast<int>(PutImage(image, first, table.Own()));
  }
}

TokenTable FontConverter::Written(const TableRows& table) {
  TokenTable written{};
  for (size_t r = 0; r < written.size(); ++r) {
    if (table.fresh[r]) written[r] = table.tokens[r];
  }
  return written;
}

void FontConverter::SetRow(Table& table, int row, std::string_view bytes) {
  table.loads.known = false;
  if (row < 0 || row >= kTableRows) return;
  TableRows& rows = table.Own();
  const size_t at = static_cast<size_t>(row);
  TokenRow& r = rows.tokens[at];
  r.fill(0);
  std::memcpy(r.data(), bytes.data(), std::min(bytes.size(), r.size() - 1));
  rows.lengths[at] = static_cast<uint8_t>(strnlen(reinterpret_cast<const char*>(r.data()), r.size()));
  rows.firsts[at] = r[0];
  rows.fresh[at] = 1;
  rows.written = std::max(rows.written, at + 1);
}

void FontConverter::SetSourceRow(int row, std::string_view bytes) {
  SetRow(source_, row, bytes);
  rowIndexFrom_ = kNoIndex;
}

void FontConverter::SetTargetRow(int row, std::string_view bytes) { SetRow(target_, row, bytes); }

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
  const TableRows& rows = *source_.rows;
  if (source_.rows != source_.own.get()) {
    // Rows made by loads: their indexes are kept with them.
    for (const auto& index : rows.indexes) {
      if (index->from == first) {
        rowIndex_ = &index->rows;
        rowIndexStamp_ = index->stamp;
        return;
      }
    }
    constexpr size_t kKeptIndexes = 8;
    if (rows.indexes.size() < kKeptIndexes) {
      auto index = std::make_unique<TableRows::Index>();
      index->from = first;
      MakeSourceRowIndex(rows, first, index->rows);
      index->stamp = NewIndexStamp();
      rowIndex_ = &index->rows;
      rowIndexStamp_ = index->stamp;
      rows.indexes.push_back(std::move(index));
      return;
    }
  }
  // The converter's own index is made again for every change of its rows: each making has a number of its own.
  MakeSourceRowIndex(rows, first, ownIndex_);
  rowIndex_ = &ownIndex_;
  rowIndexStamp_ = NewIndexStamp();
}

uint64_t FontConverter::NewIndexStamp() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

void FontConverter::MakeSourceRowIndex(const TableRows& rows, int first, RowIndex& index) {
  std::memset(index.data(), 0xff, sizeof index);  // -1: no row
  // A search from a negative row starts at row 0; one past the last row finds nothing.
  const int from = std::max(first, 0);
  if (from >= kTableRows) return;
  // Rows from `written` on are empty: the first of them is the first row of byte 0 unless an earlier one is.
  const int written = std::max(from, static_cast<int>(rows.written));
  if (written < kTableRows) index[0] = static_cast<int16_t>(written);
  for (int r = written - 1; r >= from; --r) index[rows.firsts[static_cast<size_t>(r)]] = static_cast<int16_t>(r);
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
