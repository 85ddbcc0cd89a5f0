// FontConverter: the base of every converter class (the font classes and the two hub classes).
//
// One converter carries one text through one or two conversion steps of one call: it holds the text to convert
// (InputText), the pair tables of the current step, the output and a scratch buffer. Engines are functions over a
// converter: they read InputText and the tables and append to OutputBuffer behind overflow checks.
#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "byte_text.h"
#include "data_folder.h"
#include "pair_table.h"

namespace glyphrecoder {

class FontConverter {
 public:
  static constexpr std::string_view MsgBadInput = "Error Reading Input Data!";
  static constexpr std::string_view MsgOutOfBound = "Array out of bound!";
  static constexpr std::string_view MsgFileNotFound = "File not found!";

  // The longest text an engine may still append to; a longer one fails the overflow check.
  static constexpr size_t kOutputLimit = 1000;

  // Copies the text and reads the language value of "setkarvelo.txt" in the folder (fails without it).
  FontConverter(std::string_view text, const DataFolder& folder);
  virtual ~FontConverter() = default;
  FontConverter(const FontConverter&) = delete;
  FontConverter& operator=(const FontConverter&) = delete;

  // The three operations, in this order in every class.
  virtual void ToOtherHub(int unused) = 0;
  virtual void ToHub() = 0;
  virtual void FromHub() = 0;

  void CommitOutput();
  void ReadSettings();
  void ComposeSl30Input(std::string_view text);
  void ComposeSuchiInput(std::string_view text);
  bool HasLanguageFlag() const { return LanguageFlag != 0; }
  void LoadPairTables(std::string_view from, std::string_view to) { LoadPairTables(FindPair(from, to)); }
  // The same for the pair table's row (null: a pair the table does not hold).
  void LoadPairTables(const PairRow* pair);
  int IsLeadByte(uint8_t c) const { return leadSet_.test(c) ? 1 : 0; }
  const ByteText& GetOutput() const { return OutputBuffer; }
  const DataFolder& Folder() const { return *folder_; }

  // Engine helpers.

  // The overflow check made before an append: fails with the box MsgOutOfBound titled `title` when the text in
  // OutputBuffer is already longer than 1000 bytes.
  void CheckOverflow(std::string_view title) const {
    if (OutputBuffer.size() > kOutputLimit) [[unlikely]] FailOverflow(title);
  }
  // A row of SourceTokens or TargetTokens as text; rows outside the table read as empty.
  std::string_view SourceRow(int row) const { return RowText(*source_.rows, row); }
  std::string_view TargetRow(int row) const { return RowText(*target_.rows, row); }
  // The storage of SourceTokens row `b` (0..255), for copying it whole: the bytes past SourceRow(b).size() are
  // whatever an earlier text left there.
  const TokenRow& SourceRowStorage(uint8_t b) const { return source_.rows->tokens[b]; }
  // The same for TargetTokens row `row` (0..399).
  const TokenRow& TargetRowStorage(int row) const { return target_.rows->tokens[static_cast<size_t>(row)]; }
  // The rows of each table (kTableRows of them) and their lengths, for a pass to hold in locals while it walks:
  // read through the converter at every byte, they are read back from memory after each byte the pass stores.
  // They hold until the next load or row set by hand.
  const TokenRow* SourceRowData() const { return source_.rows->tokens.data(); }
  const uint8_t* SourceRowLengths() const { return source_.rows->lengths.data(); }
  const TokenRow* TargetRowData() const { return target_.rows->tokens.data(); }
  const uint8_t* TargetRowLengths() const { return target_.rows->lengths.data(); }
  // Forward lookup: appends SourceTokens row `b` to OutputBuffer.
  void ForwardLookup(uint8_t b) { OutputBuffer.append_text(SourceRow(b)); }
  // The first row from `first` up to and including `last` (never beyond 399) whose first byte is b, or -1.
  int FindSourceRow(uint8_t b, int first, int last) const {
    // Asked at nearly every byte, from the same first row as the last time: the index answers inline.
    if (first != rowIndexFrom_) [[unlikely]] IndexSourceRows(first);
    const int r = (*rowIndex_)[b];
    return r >= 0 && r <= last ? r : -1;  // every indexed row lies below 400 and at or past `first`
  }
  // FindSourceRow from row `first` as a table: for each byte, the first row from `first` on that starts with it
  // (-1: none). FindSourceRow(b, first, last) is the row when it is at most `last`, else -1. The table holds while
  // the rows do: a pass that loads no rows asks for it once.
  const std::array<int16_t, 256>& SourceRowIndex(int first) const {
    if (first != rowIndexFrom_) [[unlikely]] IndexSourceRows(first);
    return *rowIndex_;
  }
  // A number that names the table SourceRowIndex(first) gives: two tables with the same number (on any converter
  // of any thread) hold the same rows. No number is given twice in a process, so a pass that keeps what it made of
  // a table finds out by it whether the table is still the same, without comparing the table.
  uint64_t SourceRowIndexStamp(int first) const {
    if (first != rowIndexFrom_) [[unlikely]] IndexSourceRows(first);
    return rowIndexStamp_;
  }
  // The first byte of InputText at position i, 0 past its end.
  uint8_t InputAt(size_t i) const { return i < InputText.size() ? static_cast<uint8_t>(InputText[i]) : 0; }
  // When InputText holds "(((" at i: appends the run up to and including its ")))" to OutputBuffer and returns
  // the position after it (a run without ")))" is copied to the end of the text and closed). Otherwise returns i.
  size_t CopyEngMarkRun(size_t i) {
    // Asked at every byte of every walk: the common answer without a call.
    if (i >= InputText.size() || InputText[i] != '(') return i;
    return CopyEngMarkRunAt(i);
  }

  // The tables as the loads left them (a copy), and their lead-byte slots.
  TokenTable SourceTokens() const { return Written(*source_.rows); }
  TokenTable TargetTokens() const { return Written(*target_.rows); }
  const std::array<uint8_t, 100>& LeadBytes() const { return LeadBytes_; }
  // Writes a row or a lead-byte slot directly (tests that set up a converter without table files).
  void SetSourceRow(int row, std::string_view bytes);
  void SetTargetRow(int row, std::string_view bytes);
  void SetLeadByte(size_t slot, uint8_t b);

  std::string InputText;
  ByteText OutputBuffer;
  ByteText WorkBuffer;
  int SourceRows = 0;
  int TargetRows = 0;
  int SuchiSourceRows = kSuchiFirstRow;
  int SuchiTargetRows = kSuchiFirstRow;
  int LanguageFlag = 0;

  [[noreturn]] static void FailOverflow(std::string_view title);

 protected:
  // Puts the converter in the state the constructor leaves it in, for the text and folder given: a converter
  // kept from an earlier call starts afresh with the storage it already has.
  void Start(std::string_view text, const DataFolder& folder);

 private:
  using RowLengths = std::array<uint8_t, kTableRows>;
  using RowIndex = std::array<int16_t, 256>;

  // What a table holds since Start, as the loads made into it: the serial of each file and the row it went to.
  // The same loads from the same files make the same rows. A table with a row set by hand has no record.
  struct TableLoads {
    static constexpr size_t kKept = 8;
    std::array<std::pair<uint64_t, int>, kKept> loads{};
    size_t count = 0;
    bool known = true;
    void Reset() {
      count = 0;
      known = true;
    }
    void Add(uint64_t serial, int at) {
      if (count == kKept) known = false;
      if (known) loads[count++] = {serial, at};
    }
    // The slots past `count` are not compared: they hold what earlier records left there.
    bool operator==(const TableLoads& other) const {
      return count == other.count && known == other.known &&
             std::equal(loads.begin(), loads.begin() + static_cast<ptrdiff_t>(count), other.loads.begin());
    }
  };

  // The rows of one table. A row holds the bytes its length counts; the rest of it is not read.
  struct TableRows {
    TokenTable tokens;
    RowLengths lengths{};  // the length of each row's text
    RowLengths firsts{};   // the first byte of each row, 0 for an empty row (read instead of the rows)
    RowLengths fresh{};    // 1: a row written since Start
    size_t written = 0;    // rows from this one on are empty (length and first byte 0)
    // FindSourceRow's indexes made for these rows, by the row they start from. They are made as they are asked
    // for and kept as long as the rows (an index does not move once made).
    struct Index {
      int from;
      RowIndex rows;
      uint64_t stamp;  // SourceRowIndexStamp
    };
    mutable std::vector<std::unique_ptr<Index>> indexes;
    // The rows that one more load (of the file with that serial, at that row) makes of these rows: the latest
    // few made.
    struct Next {
      uint64_t serial = 0;
      int at = 0;
      std::shared_ptr<const TableRows> rows;
    };
    mutable std::array<Next, 8> next;
    mutable size_t nextSlot = 0;

    TableRows() = default;
    // A copy of the rows, without their indexes and the rows made of them.
    TableRows(const TableRows& other)
        : tokens(other.tokens), lengths(other.lengths), firsts(other.firsts), fresh(other.fresh),
          written(other.written) {}
    TableRows& operator=(const TableRows& other) {
      tokens = other.tokens;
      lengths = other.lengths;
      firsts = other.firsts;
      fresh = other.fresh;
      written = other.written;
      indexes.clear();
      next = {};
      nextSlot = 0;
      return *this;
    }
  };

  // A table as the engines read it. The rows that a sequence of loads makes are made once for each thread and
  // shared by its converters (`rows` points to `made`); a table that no record describes (rows set by hand, more
  // loads than a record keeps) is written in the converter's own storage (`rows` points to `own`).
  struct Table {
    const TableRows* rows;
    std::shared_ptr<const TableRows> made;
    std::unique_ptr<TableRows> own;
    TableLoads loads;
    // The converter's own rows as the table holds them now, to be written.
    TableRows& Own();
  };

  static std::string_view RowText(const TableRows& table, int row) {
    if (row < 0 || row >= kTableRows) return {};
    const size_t r = static_cast<size_t>(row);
    return std::string_view(reinterpret_cast<const char*>(table.tokens[r].data()), table.lengths[r]);
  }
  static void SetRow(Table& table, int row, std::string_view bytes);
  // The rows the empty table holds (Start), for each thread, and the ones a load makes of made rows.
  static const std::shared_ptr<const TableRows>& EmptyRows();
  static const std::shared_ptr<const TableRows>& MadeRows(const TableRows& before, uint64_t serial,
                                                          const RowImage& image, int first);

  void LoadRows(const RowImage& image, uint64_t serial, Table& table, int& counter);
  void FillLeadBytes(bool suchi);
  // The table with the rows that nothing wrote since Start as zeros.
  static TokenTable Written(const TableRows& table);
  void LeadBytesChanged();
  // Makes FindSourceRow's index for the rows from `first` on (no row at all when first is past the table).
  void IndexSourceRows(int first) const;
  static void MakeSourceRowIndex(const TableRows& rows, int first, RowIndex& index);
  static uint64_t NewIndexStamp();
  size_t CopyEngMarkRunAt(size_t i);

  Table source_;
  Table target_;
  std::array<uint8_t, 100> LeadBytes_{};
  size_t leadFilled_ = 0;  // the slots from this one on hold 0
  // The lead-byte slots as a set (IsLeadByte); an empty slot makes byte 0 a member.
  std::bitset<256> leadSet_{1};
  // FindSourceRow's index for the rows from rowIndexFrom_ on; rowIndexFrom_ is kNoIndex while no index is made
  // for the rows as they are.
  static constexpr int kNoIndex = INT32_MIN;
  mutable const RowIndex* rowIndex_ = nullptr;
  mutable int rowIndexFrom_ = kNoIndex;
  mutable uint64_t rowIndexStamp_ = 0;
  mutable RowIndex ownIndex_{};  // the index of the converter's own rows
  const DataFolder* folder_;
};

// True when the text holds "(((" at position i.
inline bool IsEngMarkOpen(std::string_view text, size_t i) {
  return i < text.size() && text[i] == '(' && text.size() - i >= 3 && text[i + 1] == '(' && text[i + 2] == '(';
}

// The closing passes and the hub converters (members of the converter base in spirit: they work on its fields).
void ComposeSl30Conjuncts(FontConverter& fc);
void ComposeSuchiConjuncts(FontConverter& fc);
int AppendJoinedGlyph(FontConverter& fc, uint8_t letter);
void SuchiToSl30(FontConverter& fc);
void Sl30ToSuchi(FontConverter& fc);

}  // namespace glyphrecoder
