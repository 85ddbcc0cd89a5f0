// dBASE and FoxPro tables: a folder of .dbf files read and written through shapelib, memo values in the
// .dbt (dBASE) or .fpt (FoxPro) file beside the table.
//
// Text is read as Windows-1252 whatever the language-driver byte says (the system's ANSI code page), and the
// tables written here carry 03 (Windows ANSI) in that byte. The header of a file is checked against its size
// before shapelib reads it, so a header that promises more records or longer fields than the file holds is
// refused (3343) or read only as far as the file goes, never past its end.
#include <shapefil.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "files.h"
#include "store.h"

namespace karvelo::tables {

namespace fs = std::filesystem;

namespace {

thread_local std::string lastShapeError;

SAHooks hooks() {
  SAHooks h;
  SASetupDefaultHooks(&h);
  h.Error = [](const char* message) { lastShapeError = message ? message : ""; };
  return h;
}

struct DbfCloser {
  void operator()(DBFInfo* h) const {
    if (h) DBFClose(h);
  }
};
using Dbf = std::unique_ptr<DBFInfo, DbfCloser>;

Dbf openDbf(const fs::path& file, const char* access) {
  SAHooks h = hooks();
  lastShapeError.clear();
  Dbf dbf(DBFOpenLL(file.c_str(), access, &h));
  if (!dbf) fail(kUnrecognisedFormat, "'" + file.string() + "' is not a dBASE table " + lastShapeError);
  return dbf;
}

uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint32_t be32(const unsigned char* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// A Visual FoxPro header holds a 263-byte link to its database container after the field descriptions.
constexpr uint32_t kLongestHeaderTail = 263;

// What the header promises, checked against the file: the number of records the file really holds. A header
// whose length does not agree with its field descriptions (records would be read from inside the descriptions,
// or from past the first record) or whose fields are longer than its records is refused.
int64_t checkedRecordCount(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char h[32] = {};
  if (!in.read(reinterpret_cast<char*>(h), 32)) fail(kUnrecognisedFormat, "'" + file.string() + "' is too short");
  const uint32_t records = le32(h + 4);
  const uint32_t headerLength = h[8] | (h[9] << 8);
  const uint32_t recordLength = h[10] | (h[11] << 8);
  std::error_code ec;
  const uint64_t size = fs::file_size(file, ec);
  if (headerLength < 33 || recordLength < 1 || headerLength > size) {
    fail(kUnrecognisedFormat, "'" + file.string() + "' has a damaged header");
  }
  // The field descriptions run from byte 32 to the terminator (0x0D), which must lie inside the header, and the
  // header may hold no more after it than a Visual FoxPro header does.
  uint32_t widths = 1, fields = 0, end = 0;
  for (uint32_t at = 32; at < headerLength; at += 32) {
    unsigned char d[32] = {};
    in.seekg(at);
    in.read(reinterpret_cast<char*>(d), std::min<std::streamsize>(32, headerLength - at));
    if (d[0] == 0x0D) {
      end = at + 1;
      break;
    }
    if (at + 32 > headerLength) break;
    widths += d[16];
    ++fields;
  }
  if (end == 0 || fields == 0 || headerLength > end + kLongestHeaderTail) {
    fail(kUnrecognisedFormat, "'" + file.string() + "' has a damaged header: its length (" +
                                  std::to_string(headerLength) + " bytes) does not agree with its " +
                                  std::to_string(fields) + " field descriptions");
  }
  if (widths > recordLength) fail(kUnrecognisedFormat, "'" + file.string() + "' has fields longer than its records");
  return std::min<uint64_t>(records, (size - headerLength) / recordLength);
}

// ---- memo files ------------------------------------------------------------------------------------------

fs::path memoFileOf(const fs::path& dbf, bool create, bool foxPro) {
  fs::path folder = dbf.parent_path();
  const std::string stem = dbf.stem().string();
  for (const char* ext : {".fpt", ".dbt"}) {
    fs::path found = entryNoCase(folder, stem + ext);
    if (!found.empty()) return found;
  }
  return create ? folder / (stem + (foxPro ? ".fpt" : ".dbt")) : fs::path{};
}

// A memo value as its block holds it. A block past the end of the memo file, or one that claims more bytes
// than the file holds after it (4 GB in a file of a few hundred bytes), is refused before anything is read: the
// value could not be read whole, and a claim is never taken as a size to allocate.
std::string readMemo(std::ifstream& memo, const fs::path& memoFile, uint64_t memoSize, bool fpt, uint32_t blockSize,
                     uint64_t block) {
  if (block == 0) return {};
  auto damaged = [&](const std::string& what) {
    fail(kUnrecognisedFormat, "the memo file '" + memoFile.string() + "' is damaged: " + what);
  };
  if (memoSize == 0 || block > (memoSize - 1) / blockSize) {
    damaged("block " + std::to_string(block) + " lies past its end");
  }
  const uint64_t start = block * blockSize, left = memoSize - start;
  memo.clear();
  memo.seekg(static_cast<std::streamoff>(start));
  unsigned char head[8] = {};
  const bool headed = left >= 8 && memo.read(reinterpret_cast<char*>(head), 8) &&
                      (fpt || (head[0] == 0xFF && head[1] == 0xFF && head[2] == 0x08 && head[3] == 0x00));
  if (fpt && !headed) damaged("block " + std::to_string(block) + " is cut short");
  if (headed) {
    // FoxPro: type and length (big-endian) of the text after the 8 bytes; dBASE IV: the length with them.
    const uint64_t length = fpt ? be32(head + 4) : std::max<uint32_t>(le32(head + 4), 8) - 8;
    if (length > left - 8) {
      damaged("block " + std::to_string(block) + " claims " + std::to_string(length) + " bytes and the file holds " +
              std::to_string(left - 8) + " after it");
    }
    std::string data(static_cast<size_t>(length), '\0');
    if (!memo.read(data.data(), static_cast<std::streamsize>(data.size()))) {
      damaged("block " + std::to_string(block) + " cannot be read");
    }
    return data;
  }
  // dBASE III: the text runs to the first end-of-file mark, or to the end of the file.
  memo.clear();
  memo.seekg(static_cast<std::streamoff>(start));
  std::string data;
  char buffer[8192];
  while (memo.read(buffer, sizeof buffer) || memo.gcount() > 0) {
    const std::string_view piece(buffer, static_cast<size_t>(memo.gcount()));
    const size_t mark = piece.find('\x1A');
    data.append(piece.substr(0, mark));
    if (mark != std::string_view::npos) break;
  }
  return data;
}

// ---- the store -------------------------------------------------------------------------------------------

Field fieldOf(DBFInfo* h, int i) {
  char name[XBASE_FLDNAME_LEN_READ + 1] = {};
  int width = 0, decimals = 0;
  DBFGetFieldInfo(h, i, name, &width, &decimals);
  const char type = DBFGetNativeFieldType(h, i);
  switch (type) {
    case 'C': return {name, dbText, width};
    case 'N':
    case 'F':
      if (decimals == 0 && width <= 11) return {name, dbLong, 4};
      return {name, dbDouble, 8};
    case 'D': return {name, dbDate, 8};
    case 'L': return {name, dbBoolean, 1};
    case 'M': return {name, dbMemo, 0};
    case 'I': return {name, dbLong, 4};
    default: return {name, dbText, width};
  }
}

class XbaseCursor : public Cursor {
 public:
  explicit XbaseCursor(const fs::path& file) : count_(checkedRecordCount(file)), dbf_(openDbf(file, "rb")) {
    n_ = DBFGetFieldCount(dbf_.get());
    for (int i = 0; i < n_; ++i) {
      fields_.push_back(fieldOf(dbf_.get(), i));
      if (fields_.back().Type == dbMemo) hasMemo_ = true;
    }
    if (hasMemo_) {
      fs::path m = memoFileOf(file, false, false);
      if (!m.empty()) {
        memoFile_ = m;
        std::error_code ec;
        memoSize_ = fs::file_size(m, ec);
        memo_.open(m, std::ios::binary);
        fpt_ = sameNoCase(m.extension().string(), ".fpt");
        unsigned char head[32] = {};
        memo_.read(reinterpret_cast<char*>(head), 32);
        blockSize_ = fpt_ ? (head[6] << 8 | head[7]) : (head[20] | head[21] << 8);
        if (!fpt_ && (blockSize_ == 0 || head[16] == 0x03)) blockSize_ = 512;
        if (blockSize_ == 0) blockSize_ = 512;
      }
    }
  }
  bool next(std::vector<Value>& row) override {
    DBFInfo* h = dbf_.get();
    while (record_ < count_) {
      const int r = static_cast<int>(record_++);
      if (DBFIsRecordDeleted(h, r)) continue;
      row.assign(n_, Value{});
      for (int i = 0; i < n_; ++i) {
        const Field& f = fields_[i];
        if (DBFIsAttributeNULL(h, r, i)) continue;
        const char* raw = DBFReadStringAttribute(h, r, i);
        if (!raw) fail(kUnrecognisedFormat, "record " + std::to_string(r + 1) + " cannot be read");
        std::string s(raw);
        switch (f.Type) {
          case dbLong: {
            char* end = nullptr;
            long long v = std::strtoll(s.c_str(), &end, 10);
            row[i] = (end && *end == '\0') ? Value(v) : Value(s);
            break;
          }
          case dbDouble: {
            char* end = nullptr;
            double v = std::strtod(s.c_str(), &end);
            row[i] = (end && *end == '\0') ? Value(v) : Value(s);
            break;
          }
          case dbBoolean:
            if (s == "T" || s == "t" || s == "Y" || s == "y") row[i] = Value(-1);
            else if (s == "F" || s == "f" || s == "N" || s == "n") row[i] = Value(0);
            break;
          case dbDate:
            row[i] = s.size() == 8 ? Value(s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2)) : Value(s);
            break;
          case dbMemo:
            if (memo_.is_open()) {
              uint64_t block = std::strtoull(s.c_str(), nullptr, 10);
              row[i] = Value(readMemo(memo_, memoFile_, memoSize_, fpt_, blockSize_, block));
            }
            break;
          default:
            row[i] = Value(s);
        }
      }
      return true;
    }
    return false;
  }

 private:
  int64_t count_;
  Dbf dbf_;
  int n_ = 0;
  int64_t record_ = 0;
  std::vector<Field> fields_;
  bool hasMemo_ = false;
  std::ifstream memo_;
  fs::path memoFile_;
  uint64_t memoSize_ = 0;
  bool fpt_ = false;
  uint32_t blockSize_ = 512;
};

// Appends to a copy of the table (and of its memo file) and puts the copies in place at commit, so the table
// file never holds a half-written record run.
class XbaseWriter : public Writer {
 public:
  XbaseWriter(const fs::path& file, bool foxPro) : file_(file), temp_(tempBeside(file, true)), foxPro_(foxPro) {
    std::error_code ec;
    fs::copy_file(file, temp_, fs::copy_options::overwrite_existing, ec);
    if (ec) fail(kDiskFull, "cannot copy '" + file.string() + "': " + ec.message());
    dbf_ = openDbf(temp_, "rb+");
    for (int i = 0; i < DBFGetFieldCount(dbf_.get()); ++i) {
      if (DBFGetNativeFieldType(dbf_.get(), i) == 'M') hasMemo_ = true;
    }
    if (hasMemo_) openMemo();
  }
  ~XbaseWriter() override {
    try {
      commit();
    } catch (...) {
    }
  }
  void append(const std::vector<Value>& row) override {
    DBFInfo* h = dbf_.get();
    const int r = DBFGetRecordCount(h);
    for (int i = 0; i < DBFGetFieldCount(h) && i < static_cast<int>(row.size()); ++i) {
      const Value& v = row[i];
      int ok = 1;
      char type = DBFGetNativeFieldType(h, i);
      int width = 0, decimals = 0;
      DBFGetFieldInfo(h, i, nullptr, &width, &decimals);
      if (v.isNull()) {
        ok = DBFWriteNULLAttribute(h, r, i);
      } else if (type == 'M') {
        ok = DBFWriteStringAttribute(h, r, i, std::to_string(writeMemo(v.text())).c_str());
      } else if (type == 'L') {
        auto n = v.integer();
        std::string t = v.text();
        bool yes = n ? *n != 0 : (t == "T" || t == "Y" || t == "true" || t == "True");
        ok = DBFWriteLogicalAttribute(h, r, i, yes ? 'T' : 'F');
      } else if (type == 'D') {
        std::string t = v.text();
        t.erase(std::remove(t.begin(), t.end(), '-'), t.end());
        ok = DBFWriteStringAttribute(h, r, i, t.substr(0, 8).c_str());
      } else if (type == 'N' || type == 'F') {
        if (auto* d = std::get_if<double>(&v.raw())) {
          ok = DBFWriteDoubleAttribute(h, r, i, *d);
        } else {
          std::string t = v.text();
          if (static_cast<int>(t.size()) > width) fail(kFieldTooSmall, "the number " + t + " does not fit its field");
          std::string padded = padLeft(t, width);
          ok = DBFWriteAttributeDirectly(h, r, i, padded.data());
        }
      } else {
        std::string t = v.text();
        if (static_cast<int>(t.size()) > width) fail(kFieldTooSmall, "the text does not fit its field");
        ok = DBFWriteStringAttribute(h, r, i, t.c_str());
      }
      if (!ok) fail(kDiskFull, "cannot write record " + std::to_string(r + 1) + " " + lastShapeError);
    }
    if (row.empty()) DBFWriteNULLAttribute(h, r, 0);
  }
  void commit() override {
    if (!dbf_) return;
    lastShapeError.clear();
    dbf_.reset();  // writes the record count into the header
    if (memo_.is_open()) {
      finishMemo();
      memo_.close();
      if (!memo_) fail(kDiskFull, "cannot write the memo file of '" + file_.string() + "'");
    }
    if (!lastShapeError.empty()) fail(kDiskFull, lastShapeError);
    if (hasMemo_) putInPlace(memoTemp_, memoFile_);
    putInPlace(temp_, file_);
  }

 private:
  static std::string padLeft(const std::string& t, int width) {
    return t.size() >= static_cast<size_t>(width) ? t : std::string(width - t.size(), ' ') + t;
  }
  void openMemo() {
    memoFile_ = memoFileOf(file_, true, foxPro_);
    fpt_ = sameNoCase(memoFile_.extension().string(), ".fpt");
    memoTemp_ = tempBeside(memoFile_, true);
    std::error_code ec;
    if (fs::exists(memoFile_, ec)) {
      fs::copy_file(memoFile_, memoTemp_, fs::copy_options::overwrite_existing, ec);
    } else {
      std::ofstream(memoTemp_, std::ios::binary).write(std::string(512, '\0').data(), 512);
    }
    memo_.open(memoTemp_, std::ios::binary | std::ios::in | std::ios::out);
    if (!memo_) fail(kDiskFull, "cannot write the memo file of '" + file_.string() + "'");
    memo_.seekg(0, std::ios::end);
    const uint64_t size = static_cast<uint64_t>(memo_.tellg());
    blockSize_ = fpt_ ? 64 : 512;
    nextBlock_ = std::max<uint64_t>(1, (size + blockSize_ - 1) / blockSize_);
    if (fpt_) nextBlock_ = std::max<uint64_t>(nextBlock_, 512 / blockSize_);
  }
  uint64_t writeMemo(const std::string& text) {
    if (text.empty()) return 0;
    const uint64_t block = nextBlock_;
    std::string data;
    if (fpt_) {
      unsigned char head[8] = {0, 0, 0, 1, 0, 0, 0, 0};
      const uint32_t n = static_cast<uint32_t>(text.size());
      head[4] = n >> 24, head[5] = (n >> 16) & 0xff, head[6] = (n >> 8) & 0xff, head[7] = n & 0xff;
      data.assign(reinterpret_cast<char*>(head), 8);
      data += text;
    } else {
      data = text + "\x1A\x1A";
    }
    const uint64_t blocks = (data.size() + blockSize_ - 1) / blockSize_;
    data.resize(blocks * blockSize_, '\0');
    memo_.seekp(static_cast<std::streamoff>(block * blockSize_));
    memo_.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!memo_) fail(kDiskFull, "cannot write the memo file of '" + file_.string() + "'");
    nextBlock_ += blocks;
    return block;
  }
  void finishMemo() {
    unsigned char head[32] = {};
    const uint32_t next = static_cast<uint32_t>(nextBlock_);
    if (fpt_) {
      head[0] = next >> 24, head[1] = (next >> 16) & 0xff, head[2] = (next >> 8) & 0xff, head[3] = next & 0xff;
      head[6] = 0, head[7] = static_cast<unsigned char>(blockSize_);
    } else {
      head[0] = next & 0xff, head[1] = (next >> 8) & 0xff, head[2] = (next >> 16) & 0xff, head[3] = next >> 24;
      head[16] = 0x03;
    }
    memo_.seekp(0);
    memo_.write(reinterpret_cast<char*>(head), 32);
    memo_.flush();
    // The table's version byte says that a memo file belongs to it.
    std::fstream t(temp_, std::ios::binary | std::ios::in | std::ios::out);
    t.seekp(0);
    t.put(static_cast<char>(fpt_ ? 0xF5 : 0x83));
  }

  fs::path file_, temp_;
  bool foxPro_;
  Dbf dbf_;
  bool hasMemo_ = false;
  fs::path memoFile_, memoTemp_;
  std::fstream memo_;
  bool fpt_ = false;
  uint32_t blockSize_ = 512;
  uint64_t nextBlock_ = 1;
};

class XbaseStore : public Store {
 public:
  XbaseStore(const fs::path& folder, bool foxPro) : folder_(folder), foxPro_(foxPro) { completeSwaps(folder); }

  std::vector<std::string> tableNames() override {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder_, ec)) {
      if (e.is_regular_file() && sameNoCase(e.path().extension().string(), ".dbf")) {
        names.push_back(e.path().stem().string());
      }
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // A table is named by its file's name with or without ".dbf"; a name of exactly eight characters also
  // names the one table whose name begins with it (the short form of a longer name).
  std::optional<std::string> resolve(std::string_view name) override {
    std::string n(name);
    if (n.size() > 4 && sameNoCase(n.substr(n.size() - 4), ".dbf")) n.resize(n.size() - 4);
    auto names = tableNames();
    for (auto& t : names) {
      if (sameNoCase(t, n)) return t;
    }
    if (n.size() == 8) {
      std::optional<std::string> only;
      for (auto& t : names) {
        if (t.size() > 8 && sameNoCase(t.substr(0, 8), n)) {
          if (only) return std::nullopt;
          only = t;
        }
      }
      return only;
    }
    return std::nullopt;
  }
  std::vector<Field> fields(const std::string& table) override {
    fs::path f = file(table);
    checkedRecordCount(f);
    Dbf dbf = openDbf(f, "rb");
    std::vector<Field> out;
    for (int i = 0; i < DBFGetFieldCount(dbf.get()); ++i) out.push_back(fieldOf(dbf.get(), i));
    return out;
  }
  std::unique_ptr<Cursor> read(const std::string& table) override { return std::make_unique<XbaseCursor>(file(table)); }
  std::unique_ptr<Writer> write(const std::string& table, const std::vector<Field>&) override {
    return std::make_unique<XbaseWriter>(file(table), foxPro_);
  }
  void create(const TableDef& def) override {
    std::string name = def.Name;
    if (name.size() > 4 && sameNoCase(name.substr(name.size() - 4), ".dbf")) name.resize(name.size() - 4);
    if (name.find('/') != std::string::npos || name == "." || name == "..") {
      fail(kInvalidArgument, "'" + def.Name + "' is not a valid table name");
    }
    if (def.Fields.empty()) fail(kInvalidArgument, "a table needs at least one field");
    const fs::path target = folder_ / (name + ".dbf");
    const fs::path temp = tempBeside(target, true);
    SAHooks h = hooks();
    lastShapeError.clear();
    {
      // "LDID/3": the language-driver byte (29) says Windows ANSI.
      Dbf dbf(DBFCreateLL(temp.c_str(), "LDID/3", &h));
      if (!dbf) fail(kDiskFull, "cannot create '" + target.string() + "' " + lastShapeError);
      for (const Field& f : def.Fields) {
        if (f.Name.empty() || f.Name.size() > XBASE_FLDNAME_LEN_WRITE) {
          dbf.reset();
          fs::remove(temp);
          fail(kInvalidArgument, "the field name '" + f.Name + "' is too long for a dBASE table");
        }
        char type = 'C';
        int width = 0, decimals = 0;
        switch (f.Type) {
          case dbBoolean: type = 'L', width = 1; break;
          case dbByte: type = 'N', width = 4; break;
          case dbInteger: type = 'N', width = 6; break;
          case dbLong: type = 'N', width = 11; break;
          case dbCurrency: type = 'N', width = 20, decimals = 4; break;
          case dbSingle:
          case dbDouble: type = 'N', width = 20, decimals = 6; break;
          case dbDate: type = 'D', width = 8; break;
          case dbMemo:
          case dbLongBinary: type = 'M', width = 10; break;
          default: type = 'C', width = std::clamp(f.Size > 0 ? f.Size : 254, 1, 254);
        }
        if (DBFAddNativeFieldType(dbf.get(), f.Name.c_str(), type, width, decimals) < 0) {
          dbf.reset();
          fs::remove(temp);
          fail(kInvalidArgument, "cannot add the field '" + f.Name + "'");
        }
      }
    }
    if (!lastShapeError.empty()) {
      fs::remove(temp);
      fail(kDiskFull, lastShapeError);
    }
    putInPlace(temp, target);
  }
  void drop(const std::string& table) override {
    fs::path f = file(table);
    std::error_code ec;
    fs::path memo = memoFileOf(f, false, foxPro_);
    if (!fs::remove(f, ec) || ec) fail(kAccessError, "cannot delete '" + f.string() + "'");
    if (!memo.empty()) fs::remove(memo, ec);
  }
  // The new table of a replacement: ".NAME.karvelo-tmp-PID-TAG.dbf" and its memo file.
  std::string hiddenName(const std::string& table) override {
    return temporaryBeside(file(table), true).stem().string();
  }
  // The new table's file and memo file take the places of the earlier ones; the earlier table's memo file (when
  // the new one has none, or spells its name otherwise) and its index files go, as they describe records that
  // are no longer there.
  Swap swapOf(const TableReplacement& replacement) override {
    const fs::path from = file(replacement.writeAs), to = file(replacement.table);
    Swap swap;
    const fs::path memo = memoFileOf(from, false, foxPro_);
    fs::path memoTo;
    if (!memo.empty()) {
      memoTo = to.parent_path() / (to.stem().string() + memo.extension().string());
      swap.renames.emplace_back(memo, memoTo);
    }
    // The table's own file goes last: it is the table a reader looks for.
    swap.renames.emplace_back(from, to);
    const std::string stem = to.stem().string();
    for (const char* ext : {".fpt", ".dbt", ".mdx", ".cdx"}) {
      const fs::path earlier = entryNoCase(folder_, stem + ext);
      if (!earlier.empty() && earlier != memoTo) swap.removals.push_back(earlier);
    }
    return swap;
  }
  fs::path file(const std::string& table) override {
    auto f = entryNoCase(folder_, table + ".dbf");
    return f.empty() ? folder_ / (table + ".dbf") : f;
  }
  int32_t missingTable() const override { return kObjectNotFound; }

 private:
  fs::path folder_;
  bool foxPro_;
};

}  // namespace

std::unique_ptr<Store> openXbaseStore(const fs::path& folder, bool foxPro) {
  return std::make_unique<XbaseStore>(folder, foxPro);
}

}  // namespace karvelo::tables
