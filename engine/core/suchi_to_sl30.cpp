// SuchiToSl30: suchi text in InputText to composed sl30 text in OutputBuffer.
//
// English letters become runs in "(((" and ")))"; the pre-base sign i (249, 252) joins a later anusvara into the
// sl30 byte 113; the rest goes through the table of the pair ("suchi", "sl30"), whose row r holds the suchi byte
// of sl30 byte r and, in the second file, the sl30 full letter a half form makes with the stem 226 or 251.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "byte_set.h"
#include "compose_sl30_conjuncts.h"
#include "conversion_failure.h"
#include "font_converter.h"
#include "hub_crossing_room.h"

namespace glyphrecoder {
namespace {

constexpr ByteSet kNeutralBytes = ByteSet{32, 33, 34, 39, 40, 41} | ByteSet::Range(43, 63);
constexpr ByteSet kJoinTriggers = ByteSet::Range(134, 137) | ByteSet::Range(141, 154) | ByteSet{156, 157} |
                                  ByteSet::Range(196, 220) | ByteSet{222, 224, 225, 226, 228, 232, 233} |
                                  ByteSet::Range(239, 243) | ByteSet{246, 247, 251, 253, 255};
// The bytes that one of the steps 1 to 17 below may act on. Any other byte goes to the table step at once while
// no pre-base i waits for its anusvara (steps 9 to 11 need one): most letters of a text.
constexpr ByteSet kStepBytes = ByteSet::Range(0, 47) | ByteSet::Range(58, 122) |
                               ByteSet{128, 137, 139, 140, 157, 159, 162, 168, 175, 186, 190, 195, 211, 227, 228,
                                       238, 244, 249, 252};
// The same as a table of the 256 bytes, with the bytes of step 6 (English letters and punctuation, those that the
// steps before it leave) apart: most bytes of a text are of one of the first two kinds.
constexpr uint8_t kTableOnly = 0, kEnglish = 1, kOtherStep = 2;
constexpr std::array<uint8_t, 256> kStepKinds = [] {
  std::array<uint8_t, 256> kinds{};
  for (int c = 0; c < 256; ++c) {
    if (!kStepBytes.contains(static_cast<uint8_t>(c))) continue;
    const bool english = ((c >= 32 && c <= 47) || (c >= 58 && c <= 122)) && c != 35;
    kinds[static_cast<size_t>(c)] = english ? kEnglish : kOtherStep;
  }
  return kinds;
}();
// The steps 1 to 8 that a byte takes (kLater: none of them; the steps from 9 on), as a table of the 256 bytes. The
// steps take disjoint sets of bytes but for step 6, which takes the English bytes before step 5 may take 35.
enum StepClass : uint8_t { kLater, kStep6, kStep1, kStep2, kStep3Ssa, kStep3Sta, kStep4, kStep5, kStep7And8 };
constexpr std::array<uint8_t, 256> kStepClasses = [] {
  std::array<uint8_t, 256> classes{};
  for (size_t c = 0; c < 256; ++c) {
    classes[c] = kStepKinds[c] == kEnglish ? kStep6
                 : c < 32                  ? kStep1
                 : c == 137                ? kStep2
                 : c == 157                ? kStep3Ssa
                 : c == 211                ? kStep3Sta
                 : c == 244                ? kStep4
                 : c == 35                 ? kStep5
                 : c == 190 || c == 238    ? kStep7And8
                                           : kLater;
  }
  return classes;
}();
// What the walk does at once with a byte (the steps in order give the same): the table step, after steps 9 and 11
// (kByRow); the same for the letters that steps 12 and 16 (kRakar) or 17 (kLongI) take only before certain bytes,
// for the anusvara that step 9 joins to a pre-base i only while one waits for it (kAnusvara) and for the pre-base i
// itself, which starts the wait (kPreBaseI); a step of its own that adds at most one byte (kBlank after Devanagari,
// kHook, kSingle, kSign); or the steps in order (kInOrder).
enum QuickClass : uint8_t { kByRow, kRakar, kLongI, kAnusvara, kPreBaseI, kBlank, kHook, kSingle, kSign, kInOrder };
constexpr std::array<uint8_t, 256> kQuickClasses = [] {
  std::array<uint8_t, 256> classes{};
  for (size_t c = 0; c < 256; ++c) {
    classes[c] = kStepKinds[c] == kTableOnly                    ? kByRow
                 : c == 162 || c == 168 || c == 175 || c == 186 ? kRakar
                 : c == 195 || c == 227                         ? kLongI
                 : c == 139 || c == 140                         ? kAnusvara
                 : c == 249 || c == 252                         ? kPreBaseI
                 : c == 32                                      ? kBlank
                 : c == 244                                     ? kHook
                 : c == 137 || c == 157                         ? kSingle
                 : kStepClasses[c] == kStep7And8                ? kSign
                                                                : kInOrder;
  }
  return classes;
}();
constexpr std::string_view kCheck = "Error@Suc_2_S";
constexpr size_t kNone = static_cast<size_t>(-1);

bool IsAnusvara(uint8_t c) { return c == 139 || c == 140; }
bool IsStem(uint8_t c) { return c == 226 || c == 251; }
constexpr std::array<bool, 256> kStems = [] {
  std::array<bool, 256> stems{};
  stems[226] = stems[251] = true;
  return stems;
}();

// What the table step writes for a byte that no row holds: the byte itself, the stem 226 as sl30's 109.
constexpr std::array<uint8_t, 256> kUnchanged = [] {
  std::array<uint8_t, 256> bytes{};
  for (size_t c = 0; c < 256; ++c) bytes[c] = c == 226 ? 109 : static_cast<uint8_t>(c);
  return bytes;
}();

// Step 6.3: punctuation, digits-free neutral bytes and spaces after Devanagari stay outside English runs. The
// look-back stops at the start of the text; a neutral byte with nothing but neutral bytes before it joins a run.
// The walk asks at positions that only grow and the bytes behind it do not change, so the look-back stops where
// the last one began: what lies before that is known already, and no byte is looked at twice.
class LookBack {
 public:
  explicit LookBack(const uint8_t* text) : scanned_(text) {}
  bool FollowsDevanagari(const uint8_t* at) {
    for (const uint8_t* k = at; k > scanned_;) {
      const uint8_t b = *--k;
      if (!kNeutralBytes.contains(b)) {
        last_ = b;
        break;
      }
    }
    scanned_ = at;
    return last_ >= 123;
  }

 private:
  const uint8_t* scanned_;  // the bytes before this one are known
  int last_ = -1;           // the last byte among them that is not neutral (-1: none)
};

// What the walk does at once with each of the 256 bytes, as the rows, the number of rows and the lead bytes of a
// text make it: an action in the high byte of an entry, the byte it writes in the low one. A plain letter (kPlain: a
// byte that the table step alone takes and writes as one byte, with no full letter to look for) is one look-up and
// one store. The table is made again on a thread when the rows, their number or the lead bytes differ from those
// it was made for; the walks between the same hubs find it as they left it.
enum Action : uint8_t {
  kPlain,       // the table step: the byte of its row, or the byte itself when no row holds it; 2 and 3
  kLead,        // the same for a lead byte; before the stem, the full letter its half form makes
  kBlankAfter,  // 6.3: a blank, kept outside English runs after Devanagari
  kHookMark,    // 4: nothing
  kSignMark,    // 7, 8: the e or ai sign with the anusvara or reph form after it
  kLongIByRow,  // the long i, by its row unless a sign of step 17 follows
  kRakarByRow,  // a letter of steps 12 and 16, by its row unless a rakar form follows
  kPreBaseIByRow,  // 10: a pre-base i, by its row; the wait for its anusvara starts
  kOther,       // the steps in order, or the table step with the wait of a pre-base i in view
};
// While a pre-base i waits for its anusvara, the plain letters and lead bytes take steps 9 and 11 too: the walk
// then reads a second table where their actions carry this flag. The bytes that steps 9 to 17 look at take the
// other way then.
constexpr unsigned kWaitingFlag = 0x80;
struct LetterTable {
  uint64_t indexStamp = 0;  // the row index it was made from (FontConverter::SourceRowIndexStamp); 0: none
  unsigned rowsFound = 0;
  std::array<uint8_t, 100> leadBytes{};
  std::array<uint16_t, 256> entries{};
  std::array<uint16_t, 256> waitingEntries{};
};

[[gnu::noinline]] void MakeLetters(const FontConverter& fc, const int16_t* rowIndex, uint64_t indexStamp,
                                   unsigned rowsFound, LetterTable& table) {
  table.indexStamp = indexStamp;
  table.rowsFound = rowsFound;
  table.leadBytes = fc.LeadBytes();
  for (size_t c = 0; c < 256; ++c) {
    // The table step.
    const int k = rowIndex[c];
    const bool found = static_cast<unsigned>(k) < rowsFound;
    const uint8_t byRow = found ? static_cast<uint8_t>(k & 0xFF) : kUnchanged[c];
    const Action stepAction = found && fc.IsLeadByte(static_cast<uint8_t>(c)) == 1 ? kLead
                              : byRow != 0                                          ? kPlain
                                                                                    : kOther;
    // A byte whose table step writes one byte, with no full letter to look for.
    auto single = [stepAction](Action action) { return stepAction == kPlain ? action : kOther; };
    unsigned action = kOther, waitingAction = kOther;
    uint8_t written = byRow;
    switch (kQuickClasses[c]) {
      case kByRow:
        action = stepAction;
        waitingAction = stepAction == kOther ? unsigned{kOther} : stepAction | kWaitingFlag;
        break;
      case kAnusvara:  // joins a pre-base i only while one waits
        action = stepAction;
        break;
      case kLongI:
        action = single(kLongIByRow);
        break;
      case kRakar:
        action = single(kRakarByRow);
        break;
      case kPreBaseI:
        action = single(kPreBaseIByRow);
        break;
      case kBlank:
        action = waitingAction = kBlankAfter;
        written = 32;
        break;
      case kHook:
        action = waitingAction = kHookMark;
        break;
      case kSingle:  // written as a plain letter
        action = waitingAction = kPlain;
        written = c == 137 ? 239 : 240;
        break;
      case kSign:
        action = waitingAction = kSignMark;
        break;
      default:
        break;
    }
    table.entries[c] = static_cast<uint16_t>(action << 8 | written);
    table.waitingEntries[c] = static_cast<uint16_t>(waitingAction << 8 | written);
  }
}

// The table for the rows and lead bytes of `fc`: the one the thread keeps, made again when they differ.
const LetterTable& LettersOf(const FontConverter& fc, const int16_t* rowIndex, uint64_t indexStamp,
                             unsigned rowsFound) {
  thread_local LetterTable t_table;
  LetterTable& table = t_table;
  const std::array<uint8_t, 100>& leadBytes = fc.LeadBytes();
  static_assert(sizeof table.leadBytes == sizeof leadBytes);
  if (table.indexStamp != indexStamp || table.rowsFound != rowsFound ||
      std::memcmp(table.leadBytes.data(), leadBytes.data(), sizeof table.leadBytes) != 0) [[unlikely]] {
    MakeLetters(fc, rowIndex, indexStamp, rowsFound, table);
  }
  return table;
}

[[noreturn, gnu::cold, gnu::noinline]] void Overflow() { FontConverter::FailOverflow(kCheck); }

// Steps 7 and 8: the e sign (190) or the ai sign (238) with the anusvara or reph form that follows it (c1), as one
// sl30 byte. Gives the number of bytes taken.
inline size_t SignWithMark(uint8_t c, uint8_t c1, uint8_t*& o) {
  const bool e = c == 190;
  if (IsAnusvara(c1)) {
    *o++ = e ? 124 : 162;
    return 2;
  }
  if (c1 == 123) {
    *o++ = e ? 125 : 163;
    return 2;
  }
  if (c1 == 124) {
    *o++ = e ? 126 : 164;
    return 2;
  }
  *o++ = e ? 123 : 161;
  return 1;
}

// The state the walk carries from byte to byte.
struct WalkState {
  uint8_t* p;
  uint8_t* o;
  size_t pendingPosition;  // where the output of a pre-base i went (kNone: no wait)
  bool joinReady;
};
// What the quick walk reads.
struct WalkTables {
  const uint16_t* letters;
  const uint16_t* waitingLetters;
  const int16_t* rowIndex;  // fc.FindSourceRow(c, 0, fc.SourceRows) is rowIndex[c] when it is below rowsFound
  unsigned rowsFound;
  const TokenRow* targetRows;
  const uint8_t* targetLengths;
  const FontConverter* fc;
  const uint8_t* in;
  const uint8_t* start;
};

// Most letters of a text can take none of the steps 1 to 17 but 9 and 11, which only ever end or ready the wait of
// a pre-base i for its anusvara: they go to the table step at once. So do the blanks after Devanagari and the other
// bytes of the steps 1 to 8 that add at most one byte. The walk goes on up to `stop` or the first byte that needs
// the steps in order, with no overflow check: the caller sets `stop` where none can fail. When `stop` is the end of
// the text (kToEnd), the text's closing NUL, a byte of step 1, ends the walk with no test of the position. A
// function of its own, so that the walk holds its state in registers.
template <bool kToEnd>
[[gnu::noinline]] void QuickWalk(WalkState& state, const uint8_t* const stop, const WalkTables& tables) {
  const uint16_t* const idle = tables.letters;
  const uint16_t* const waiting = tables.waitingLetters;
  const uint8_t* const in = tables.in;
  const int16_t* const rowIndex = tables.rowIndex;
  const TokenRow* const targetRows = tables.targetRows;
  const uint8_t* const targetLengths = tables.targetLengths;
  uint8_t* p = state.p;
  uint8_t* o = state.o;
  size_t pendingPosition = state.pendingPosition;
  bool joinReady = state.joinReady;
  auto push = [&o](uint8_t b) {  // a 0 appends nothing
    *o = b;
    o += b != 0;
  };
  auto rowOf = [&tables](uint8_t c) {
    const int k = tables.rowIndex[c];
    return static_cast<unsigned>(k) < tables.rowsFound ? k : -1;
  };
  // The full letter that the half form of row k makes with the stem (0: none).
  auto fullLetter = [targetRows, targetLengths](int k) {
    const size_t r = static_cast<size_t>(k);
    return targetLengths[r] != 0 ? targetRows[r][0] : uint8_t{0};
  };
  const uint16_t* letters = pendingPosition != kNone ? waiting : idle;
  while (kToEnd || p < stop) {
    const uint8_t c = *p;
    const unsigned entry = letters[c];
    if (entry < 0x100) [[likely]] {
      *o++ = static_cast<uint8_t>(entry);
      p += 1;
      continue;
    }
    unsigned action = entry >> 8;
    if (action == kLead) {
      if (kStems[p[1]]) {
        push(fullLetter(rowIndex[c]));
        joinReady = true;
        p += 2;
      } else {
        push(static_cast<uint8_t>(entry));
        p += 1;
      }
      continue;
    }
    if (action & kWaitingFlag) {
      // 9: a letter after the pre-base i and the letter that readies it ends the wait; 11: a letter that readies
      // it.
      if (joinReady) {
        pendingPosition = kNone;
        letters = idle;
        joinReady = false;
      } else if (kJoinTriggers.contains(c)) {
        joinReady = true;
      }
      if (action == (kPlain | kWaitingFlag)) {
        *o++ = static_cast<uint8_t>(entry);
        p += 1;
      } else if (kStems[p[1]]) {
        push(fullLetter(rowIndex[c]));
        joinReady = true;
        p += 2;
      } else {
        push(static_cast<uint8_t>(entry));
        p += 1;
      }
      continue;
    }
    switch (action) {
      case kBlankAfter:
        if (p > in && p[-1] >= 123) {  // the byte before is Devanagari
          *o++ = 32;
          p += 1;
          continue;
        }
        break;
      case kHookMark:
        p += 1;
        continue;
      case kSignMark:
        p += SignWithMark(c, p[1], o);
        continue;
      case kLongIByRow:
        if (const uint8_t c1 = p[1]; IsAnusvara(c1) || c1 == 123 || c1 == 124) goto done;  // 17
        *o++ = static_cast<uint8_t>(entry);
        p += 1;
        continue;
      case kRakarByRow:
        // 12, 16. A byte after the stem is never past the text's NUL.
        if (const uint8_t c1 = p[1]; (c1 == 226 || (c == 175 && c1 == 251)) && p[2] == 125) goto done;
        *o++ = static_cast<uint8_t>(entry);
        p += 1;
        continue;
      case kPreBaseIByRow:  // 10
        pendingPosition = static_cast<size_t>(o - tables.start);
        letters = waiting;
        *o++ = static_cast<uint8_t>(entry);
        p += 1;
        continue;
      default:
        break;
    }
    const uint8_t quick = kQuickClasses[c];
    if (quick > kPreBaseI) break;  // the steps in order
    if (quick != kByRow) {
      const uint8_t c1 = p[1];
      // A byte after the stem is never past the text's NUL.
      if (quick == kRakar ? (c1 == 226 || (c == 175 && c1 == 251)) && p[2] == 125
          : quick == kLongI ? IsAnusvara(c1) || c1 == 123 || c1 == 124
          : quick == kAnusvara ? pendingPosition != kNone && joinReady
          : false) {
        break;
      }
    }
    if (pendingPosition != kNone) {
      // 9: a letter after the pre-base i and the letter that readies it ends the wait; 11: a letter that
      // readies it.
      if (joinReady) {
        pendingPosition = kNone;
        letters = idle;
        joinReady = false;
      } else if (kJoinTriggers.contains(c)) {
        joinReady = true;
      }
    }
    if (quick == kPreBaseI) {  // 10
      pendingPosition = static_cast<size_t>(o - tables.start);
      letters = waiting;
    }
    // 18
    const int k = rowOf(c);
    if (k < 0) {
      *o++ = kUnchanged[c];  // never 0: the byte 0 is one of the steps' bytes
      p += 1;
    } else if (kStems[p[1]] && tables.fc->IsLeadByte(c) == 1) {
      push(fullLetter(k));
      joinReady = true;
      p += 2;
    } else {
      push(static_cast<uint8_t>(k & 0xFF));
      p += 1;
    }
  }
done:
  state.p = p;
  state.o = o;
  state.pendingPosition = pendingPosition;
  state.joinReady = joinReady;
}

}  // namespace

// One walk over the text into room reserved for the longest text it can make; the closing pass reads the text
// there and writes OutputBuffer. The overflow check (the text longer than kOutputLimit before an append) is a
// comparison of the write pointer with the place the limit falls at.
void SuchiToSl30(FontConverter& fc) {
  // The walk writes the grave accents of its text as quotes (step 6), in InputText itself. The text ends in a NUL
  // (a std::string's), so the byte after the last one reads as 0 without a test.
  std::string& input = fc.InputText;
  const size_t size = input.size();
  uint8_t* const in = reinterpret_cast<uint8_t*>(input.data());
  // The appends behind a check end at most seven bytes past the limit (an English letter in its own run); the
  // others add at most a byte for each byte read.
  HubCrossingRoom room(size + FontConverter::kOutputLimit + 16);
  uint8_t* const start = room.data();
  uint8_t* o = start;
  const uint8_t* const limit = start + FontConverter::kOutputLimit;
  auto push = [&o](uint8_t b) {  // a 0 appends nothing
    *o = b;
    o += b != 0;
  };
  auto check = [&o, limit] {
    if (o > limit) [[unlikely]] Overflow();
  };

  // The rows of step 18, asked at nearly every byte: fc.FindSourceRow(c, 0, fc.SourceRows) is the row when it is
  // below rowsFound.
  const int16_t* const rowIndex = fc.SourceRowIndex(0).data();
  const unsigned rowsFound = fc.SourceRows >= 0 ? static_cast<unsigned>(fc.SourceRows) + 1 : 0;
  auto rowOf = [rowIndex, rowsFound](uint8_t c) {
    const int k = rowIndex[c];
    return static_cast<unsigned>(k) < rowsFound ? k : -1;
  };
  const LetterTable& letters = LettersOf(fc, rowIndex, fc.SourceRowIndexStamp(0), rowsFound);
  const WalkTables tables{letters.entries.data(), letters.waitingEntries.data(), rowIndex, rowsFound,
                          fc.TargetRowData(), fc.TargetRowLengths(), &fc, in, start};
  // The full letter that the half form of row k makes with the stem (0: none).
  auto fullLetter = [&tables](int k) {
    const size_t r = static_cast<size_t>(k);
    return tables.targetLengths[r] != 0 ? tables.targetRows[r][0] : uint8_t{0};
  };

  size_t pendingPosition = kNone;  // where the output of a pre-base i went
  bool joinReady = false;
  LookBack lookBack(in);
  uint8_t* p = in;
  const uint8_t* const end = in + size;
  while (p < end) {
    // The quick walk, over as many bytes as the room left below the limit takes at a byte each (no byte of it adds
    // more), without the check, which none of them can fail.
    if (o <= limit) {
      const size_t unchecked = static_cast<size_t>(limit - o) + 1;
      const uint8_t* const stop = static_cast<size_t>(end - p) < unchecked ? end : p + unchecked;
      WalkState walk{p, o, pendingPosition, joinReady};
      if (stop == end) {
        QuickWalk<true>(walk, stop, tables);
      } else {
        QuickWalk<false>(walk, stop, tables);
      }
      p = walk.p;
      o = walk.o;
      pendingPosition = walk.pendingPosition;
      joinReady = walk.joinReady;
      if (p >= end) break;
    }

    uint8_t c = *p;
    const uint8_t c1 = p[1], c2 = p + 1 < end ? p[2] : 0;

    // Steps 1 to 17; a byte that none of them takes goes to step 18.
    switch (kStepClasses[c]) {
      case kStep6: {  // English letters and punctuation
        if (c == 96) {
          *p = 34;
          c = 34;
        }
        check();
        if (kNeutralBytes.contains(c) && lookBack.FollowsDevanagari(p)) {
          *o++ = c;
        } else if (o - start >= 3 && o[-1] == ')' && o[-2] == ')' && o[-3] == ')') {
          o[-3] = c;
          *o++ = ')';
        } else {
          std::memcpy(o, "(((", 3);
          o[3] = c;
          std::memcpy(o + 4, ")))", 3);
          o += 7;
        }
        p += 1;
        continue;
      }
      case kStep1:
        check();
        push(c);
        p += 1;
        continue;
      case kStep2:
        *o++ = 239;
        p += 1;
        continue;
      case kStep3Ssa:  // suchi 157 is the conjunct ष्ठ (sl30 240); writing the half form ष् (238) lost its ठ
        *o++ = 240;
        p += 1;
        continue;
      case kStep3Sta:  // suchi 211 is the conjunct स्त, which sl30 has no glyph for: it writes स् and त
        check();
        *o++ = 241;
        *o++ = 86;
        p += 1;
        continue;
      case kStep4:  // the hook mark of suchi has no sl30 byte
        p += 1;
        continue;
      case kStep5:
        check();
        *o++ = 149;
        p += 1;
        continue;
      case kStep7And8:  // the e and ai signs with their anusvara and reph forms
        check();
        p += SignWithMark(c, c1, o);
        continue;
      default:
        break;
    }
    if (pendingPosition != kNone || kStepKinds[c] != kTableOnly) {
      if (pendingPosition != kNone && joinReady) {  // 9
        if (IsAnusvara(c)) {
          check();
          // As a write at a position of the text: one past its end appends.
          const size_t length = static_cast<size_t>(o - start);
          if (pendingPosition < length) {
            start[pendingPosition] = 113;
          } else if (pendingPosition == length) {
            *o++ = 113;
          }
          pendingPosition = kNone;
          joinReady = false;
          p += 1;
          continue;
        }
        pendingPosition = kNone;
        joinReady = false;
      }
      if (c == 249 || c == 252) pendingPosition = static_cast<size_t>(o - start);  // 10
      if (pendingPosition != kNone && kJoinTriggers.contains(c)) joinReady = true;  // 11

      switch (c) {
        case 162:
        case 168:
        case 175:
        case 186:
          if (c2 == 125 && c1 == 226) {  // 12: rakar forms
            check();
            *o++ = c == 162 ? 188 : c == 168 ? 195 : c == 175 ? 224 : 242;
            joinReady = true;
            p += 3;
            continue;
          }
          if (c == 175 && c1 == 251 && c2 == 125) {  // 16
            check();
            *o++ = 224;
            p += 3;
            continue;
          }
          break;
        case 159:  // 13: jnya
          check();
          if (IsStem(c1)) {
            *o++ = 107;
            joinReady = true;
            p += 2;
          } else {
            *o++ = 107;
            *o++ = 178;
            p += 1;
          }
          continue;
        case 128:  // 14, 15: written as two bytes
        case 228:
          check();
          *o++ = c == 128 ? 196 : 81;
          *o++ = c == 128 ? 79 : 158;
          p += 1;
          continue;
        case 195:
        case 227:
          if (IsAnusvara(c1) || c1 == 123 || c1 == 124) {  // 17: ii with its signs
            check();
            *o++ = IsAnusvara(c1) ? 116 : c1 == 123 ? 117 : 118;
            p += 2;
            continue;
          }
          break;
        default:
          break;
      }
    }

    // 18. The table step: the row of the byte, or with the stem after a lead byte the full letter the half form
    // makes; a byte that no row holds comes out unchanged (the stem 226 as sl30's 109).
    const int k = rowOf(c);
    if (k >= 0 && IsStem(c1) && fc.IsLeadByte(c) == 1) {
      check();
      push(fullLetter(k));
      joinReady = true;
      p += 2;
    } else if (k >= 0) {
      check();
      push(static_cast<uint8_t>(k & 0xFF));
      p += 1;
    } else {
      push(kUnchanged[c]);
      p += 1;
    }
  }
  const size_t length = static_cast<size_t>(o - start);
  if (length > FontConverter::kOutputLimit) Fail("Error@Sul_2_S", FontConverter::MsgOutOfBound);
  // The closing pass reads the text where it is, with the three zero bytes it reads past its end.
  std::memset(o, 0, 3);
  ComposeSl30Text(fc, start, length);
}

}  // namespace glyphrecoder
