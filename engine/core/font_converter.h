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
#include <string>
#include <string_view>
#include <utility>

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
  std::string_view SourceRow(int row) const { return RowText(SourceTokens_, sourceLengths_, row); }
  std::string_view TargetRow(int row) const { return RowText(TargetTokens_, targetLengths_, row); }
  // The storage of SourceTokens row `b` (0..255), for copying it whole: the bytes past SourceRow(b).size() are
  // whatever an earlier text left there.
  const TokenRow& SourceRowStorage(uint8_t b) const { return SourceTokens_[b]; }
  // Forward lookup: appends SourceTokens row `b` to OutputBuffer.
  void ForwardLookup(uint8_t b) { OutputBuffer.append_text(SourceRow(b)); }
  // The first row from `first` up to and including `last` (never beyond 399) whose first byte is b, or -1.
  int FindSourceRow(uint8_t b, int first, int last) const {
    // Asked at nearly every byte, from the same first row as the last time: the index answers inline.
    if (first != rowIndexFrom_) [[unlikely]] IndexSourceRows(first);
    const int r = rowIndex_[b];
    return r >= 0 && r <= last ? r : -1;  // every indexed row lies below 400 and at or past `first`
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
  TokenTable SourceTokens() const { return Written(SourceTokens_, sourceFresh_); }
  TokenTable TargetTokens() const { return Written(TargetTokens_, targetFresh_); }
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
  static std::string_view RowText(const TokenTable& table, const RowLengths& lengths, int row) {
    if (row < 0 || row >= kTableRows) return {};
    const size_t r = static_cast<size_t>(row);
    return std::string_view(reinterpret_cast<const char*>(table[r].data()), lengths[r]);
  }
  static void SetRow(TokenTable& table, RowLengths& lengths, int row, std::string_view bytes);
  // What a table holds since Start, as the loads made into it: the serial of each file and the row it went to.
  // The same loads from the same files make the same rows, so the index and the lead bytes made of them the last
  // times are kept by this record (see IndexSourceRows). A table with a row set by hand has no record.
  struct TableLoads {
    static constexpr size_t kKept = 4;
    std::array<std::pair<uint64_t, int>, kKept> loads{};
    size_t count = 0;
    bool known = true;
    void Reset() { *this = {}; }
    void Add(uint64_t serial, int at) {
      if (count == kKept) known = false;
      if (known) loads[count++] = {serial, at};
    }
    bool operator==(const TableLoads&) const = default;
  };

  // The bytes a table's rows hold, whatever Start cleared since: the latest writes of file rows (serial, first
  // row, count), newest last. A load of the same file at the same row whose rows no later write touched finds its
  // bytes in place, and a kept converter does not copy them again. Rows set by hand forget every write.
  struct RowWrites {
    struct Write {
      uint64_t serial;
      int at;
      size_t count;
    };
    std::array<Write, 8> writes{};
    size_t count = 0;
    bool Holds(uint64_t serial, int at, size_t n) const {
      for (size_t i = count; i-- > 0;) {
        const Write& w = writes[i];
        if (w.serial == serial && w.at == at && w.count == n) return true;
        if (w.at < at + static_cast<int>(n) && at < w.at + static_cast<int>(w.count)) return false;  // overlaps
      }
      return false;
    }
    void Wrote(uint64_t serial, int at, size_t n) {
      if (count == writes.size()) {  // the oldest write gives way: it is older than every write kept
        std::move(writes.begin() + 1, writes.end(), writes.begin());
        --count;
      }
      writes[count++] = {serial, at, n};
    }
    void Forget() { count = 0; }
  };

  void LoadRows(const RowImage& image, uint64_t serial, TokenTable& table, RowLengths& lengths, int& counter,
                RowLengths* firsts = nullptr);
  void FillLeadBytes(bool suchi);
  // The table with the rows that nothing wrote since Start as zeros.
  static TokenTable Written(const TokenTable& table, const std::array<uint8_t, kTableRows>& fresh);
  void LeadBytesChanged();
  // Makes FindSourceRow's index for the rows from `first` on (no row at all when first is past the table).
  void IndexSourceRows(int first) const;
  void MakeSourceRowIndex(int first) const;
  size_t CopyEngMarkRunAt(size_t i);

  // A row holds the bytes its length counts; the rest of it is not read. Start clears the lengths alone, so the
  // bytes of a row that no load of this text wrote may be an earlier text's (the fresh rows are the ones written).
  TokenTable SourceTokens_{};
  TokenTable TargetTokens_{};
  RowLengths sourceFresh_{};  // 1: a row written since Start
  RowLengths targetFresh_{};
  RowWrites sourceBytes_;
  RowWrites targetBytes_;
  // How many rows from row 0 on may hold text (rows past them are empty: length and first byte 0).
  size_t sourceWritten_ = kTableRows;
  size_t targetWritten_ = kTableRows;
  TableLoads sourceLoads_;
  TableLoads targetLoads_;
  RowLengths sourceLengths_{};  // the length of each row's text
  RowLengths targetLengths_{};
  std::array<uint8_t, 100> LeadBytes_{};
  size_t leadFilled_ = 0;  // the slots from this one on hold 0
  // The lead-byte slots as a set (IsLeadByte); an empty slot makes byte 0 a member.
  std::bitset<256> leadSet_{1};
  // The first byte of every SourceTokens row side by side (0 for an empty row), which the reverse-lookup index
  // and the lead-byte walk read instead of the rows.
  RowLengths sourceFirsts_{};
  // FindSourceRow's index: for each byte the first row from rowIndexFrom_ on that starts with it (-1: none);
  // rowIndexFrom_ is kNoIndex while no index is made for the rows as they are.
  static constexpr int kNoIndex = INT32_MIN;
  mutable std::array<int16_t, 256> rowIndex_{};
  mutable int rowIndexFrom_ = kNoIndex;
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
