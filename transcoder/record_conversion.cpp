#include "record_conversion.h"

#include <QApplication>
#include <sys/stat.h>

#include <iostream>

#include "convfront.h"
#include "cp1252.h"
#include "failure.h"
#include "field_choice.h"
#include "files.h"
#include "output_table.h"
#include "runner.h"
#include "table_choice.h"
#include "textcodec.h"
#include "transcoder_internal.h"

namespace karvelo::tableroad {

namespace fs = std::filesystem;
using namespace karvelo::tables;

namespace {

std::string upperAscii(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

constexpr int64_t kChunk = 32768;
const char* const kSentinel = "~~!FALSE!~~";

std::string accessBlank(const std::string& c) { return c == "Access 2000;" ? std::string() : c; }

// The "Unable to Convert" box: a plain message box titled "Karvelo" (from another thread than the forms', the
// failure report that the program's host shows as that box).
void plainMessage(const std::string& text) {
  if (formsOnThisThread()) {
    ui::formRunner().plainMessage("Karvelo", QString::fromStdString(text), ui::BoxIcon::None);
  } else if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    reportFailure("Karvelo", text);
  } else {
    std::cerr << "Karvelo: " << text << "\n";
  }
}

std::string trimBlanks(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The record check: none, or a single record of nothing but Nulls from a file ending "xls".
bool noRecords(Recordset& rs, int64_t count, const std::string& fileName) {
  if (count == 0) return true;
  if (count == 1) {
    std::string t = trimBlanks(fileName);
    if (t.size() >= 3 && t.compare(t.size() - 3, 3, "xls") == 0 && !rs.Eof()) {
      for (int i = 0; i < rs.FieldCount(); ++i) {
        if (!rs.FieldValue(i).isNull()) return false;
      }
      return true;
    }
  }
  return false;
}

// Counts records up to `limit` without reading the rest.
int64_t countUpTo(Database& db, const std::string& table, int64_t limit) {
  Recordset rs = db.OpenRecordset(table);
  int64_t n = 0;
  while (!rs.Eof() && n < limit) {
    ++n;
    rs.MoveNext();
  }
  return n;
}

// Says why the road failed, beside the error's number in the error report: every failure names its reason.
void say(const std::string& reason) { reportConsole("DocumentTranscoder: " + reason); }

std::string reasonOf(const std::exception& e) {
  auto* t = dynamic_cast<const TableError*>(&e);
  if (t && t->number() == kDiskFull) return std::string("the disk is full (or refused the write): ") + e.what();
  return e.what();
}

// An error that ends the road: reported, or handed to the caller's trap.
struct RoadEnd {
  ConvertResult result;
};

bool continuesCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The first `count` characters of a text: bytes, or UTF-8 characters.
std::string firstCharacters(const std::string& s, size_t count, bool utf8) {
  if (!utf8) return s.substr(0, count);
  size_t end = 0;
  for (size_t seen = 0; end < s.size(); ++end) {
    if (!continuesCharacter(s[end]) && seen++ == count) break;
  }
  return s.substr(0, end);
}

}  // namespace

void CopyLongValue(const Recordset& source, int sourceField, Recordset& target, int targetField) {
  const int64_t n = source.FieldSize(sourceField);
  for (int64_t offset = 0; offset < n; offset += kChunk) {
    target.AppendChunk(targetField, source.GetChunk(sourceField, offset, kChunk));
  }
}

void ConvertLongValue(const Recordset& source, int sourceField, Recordset& target, int targetField,
                      int32_t inputCode, int32_t outputCode, ClsNewModara& front) {
  // The value goes through the front whole. The front itself cuts a long text only where a line or a word ends;
  // chunks of a fixed length, each converted by itself, parted letters from their signs at every seam and
  // garbled a long value that converts well as one text.
  if (source.FieldSize(sourceField) == 0) return;
  const bool unicodeIn = inputCode == detail::kCodeUnicode, unicodeOut = outputCode == detail::kCodeUnicode;
  const std::string value = source.FieldValue(sourceField).text();
  // Unicode text (UTF-8) goes through the engine as ISCII.
  const std::string text = front.RemoveEngMark(front.ConvertCode(unicodeIn ? detail::isciiFromUtf8(value) : value,
                                                                 unicodeIn ? kCodeIscii : inputCode,
                                                                 unicodeOut ? kCodeIscii : outputCode));
  target.AppendChunk(targetField, unicodeOut ? detail::utf8FromIscii(text) : text);
}

namespace {

ConvertResult convertRecords(CFormatConv& conv, TableReplacement& earlier) {
  TranscoderModule& m = conv.module();
  CFileInfo& ip = conv.FileIp();
  CFileInfo& op = conv.FileOp();
  auto report = [&](const std::string& tag, int32_t number) { m.errors().ReportError(tag, number); };
  auto numberOf = [](const std::exception& e) {
    if (auto* t = dynamic_cast<const TableError*>(&e)) return t->number();
    return errorNumber(e);
  };

  conv.setTypeOfRecord("Record");
  // Text in code 1040109 is Unicode in the table (UTF-8) and goes through the engine as ISCII.
  const int32_t inCode = ip.Code(), outCode = op.Code();
  const bool unicodeIn = inCode == detail::kCodeUnicode, unicodeOut = outCode == detail::kCodeUnicode;
  const TextForm inForm = unicodeIn ? TextForm::Unicode : TextForm::Bytes;
  const TextForm outForm = unicodeOut ? TextForm::Unicode : TextForm::Bytes;
  int stage = 0;  // 0 general, 10 input open, 11 output open, 12 output recordset
  try {
    if (ip.ConnectStr() == "Excel 8.0;") ip.setConnectStr("Excel 8.0; HDR=NO; IMEX=1;");

    // First record check, on a connection of its own.
    {
      Database first = Workspace::OpenDatabase(ip.FileDatabase(), false, true, accessBlank(ip.ConnectStr()));
      // A table that cannot hold Unicode text is refused before anything is written: its text would be neither
      // the font's bytes nor Unicode.
      if ((unicodeIn && !first.KeepsUnicode()) || (unicodeOut && !ConnectKeepsUnicode(accessBlank(op.ConnectStr())))) {
        plainMessage(std::string("Unicode text (font code 1040109) is read from and written to Access (SQLite) "
                                 "databases and delimited text tables only; the ") +
                     (unicodeIn && !first.KeepsUnicode() ? "input" : "output") +
                     " table is of another kind. Nothing was converted.");
        return {};
      }
      const int64_t some = countUpTo(first, ip.TableName(), 2);
      Recordset rs = first.OpenRecordset(ip.TableName());
      if (noRecords(rs, some, ip.FileName())) {
        m.messageBox("msg036");
        return std::string("NoRecord");
      }
    }

    m.stopFlag = false;
    m.inputDelimiter = ip.Dilimiter();
    m.outputDelimiter = op.Dilimiter();

    OutputTableContext ctx{m.appPath, m.inputDelimiter, m.outputDelimiter, m.messageBox};
    if (!CreateOutputTable(ctx, ip.FileDatabase(), ip.TableName(), ip.ConnectStr(), op.FileDatabase(), op.TableName(),
                           op.ConnectStr(), &earlier)) {
      m.messageBox("msg035");
      return false;
    }
    if (ip.ConnectStr() == "Access 2000;") ip.setConnectStr("");
    if (op.ConnectStr() == "Access 2000;") op.setConnectStr("");
    // dBASE and FoxPro outputs get the Windows ANSI language byte from the table layer when they are made; the
    // input file is never touched.

    stage = 10;
    Database in = Workspace::OpenDatabase(ip.FileDatabase(), false, true, ip.ConnectStr());
    Recordset src = in.OpenRecordset(ip.TableName(), inForm);
    const int64_t count = src.RecordCount();

    stage = 11;
    Database out = Workspace::OpenDatabase(op.FileDatabase(), false, false, op.ConnectStr());
    stage = 12;
    std::string outTable = op.TableName();
    if (upperAscii(GetExtension(op.FileNameOnly())) == "DBF") outTable += ".dbf";
    // Over an earlier table, the new one is written under its hidden name until it is whole.
    if (!earlier.empty()) outTable = earlier.writeAs;
    Recordset dst = out.OpenRecordset(outTable, outForm);
    stage = 0;

    if (noRecords(src, count, ip.FileName())) {
      m.messageBox("msg036");
      return std::string("NoRecord");
    }
    m.progressTotal = count;

    const int fields = src.FieldCount();
    ClsNewModara& front = m.front();
    const int32_t from = unicodeIn ? kCodeIscii : inCode, to = unicodeOut ? kCodeIscii : outCode;
    // A value that is not converted reaches the output as the stores would have bridged it.
    auto carried = [&](const std::string& text) {
      if (unicodeIn == unicodeOut) return text;
      return unicodeIn ? cp1252::fromUtf8(text) : cp1252::toUtf8(text);
    };
    int64_t skipped = 0;
    int32_t firstSkipped = 0;
    auto skip = [&](const std::exception& e) {
      if (skipped++ == 0) firstSkipped = numberOf(e);
    };

    for (int64_t i = 1; i <= count; ++i) {
      if (m.stopFlag) {
        src.Close();
        dst.Close();
        return false;
      }
      dst.AddNew();
      for (int j = 0; j < fields; ++j) {
        const int32_t type = src.FieldInfo(j).Type;
        const bool mark = j < static_cast<int>(m.fieldConvert.size()) && m.fieldConvert[j];
        if (type == dbText) {
          const Value& v = src.FieldValue(j);
          std::string s;
          if (!v.isNull()) {
            if (mark) {
              try {
                s = front.RemoveEngMark(
                    front.ConvertCode(unicodeIn ? detail::isciiFromUtf8(v.text()) : v.text(), from, to));
                if (unicodeOut) s = detail::utf8FromIscii(s);
                ++conv.tableCounts.values;
              } catch (const ConversionError&) {
                // A value the converters could not convert is never written as if it were converted.
                s = kSentinel;
              } catch (const std::invalid_argument&) {
                // Nor one that is not UTF-8 in a table given as Unicode.
                s = kSentinel;
              }
            } else {
              s = carried(v.text());
            }
          }
          if (s == kSentinel) {
            plainMessage("Unable to Convert");
            return {};
          }
          if (s.empty()) s = " ";
          try {
            if (mark) {
              const int32_t size = j < dst.FieldCount() ? dst.FieldInfo(j).Size : 0;
              dst.SetField(j, Value(size > 0 ? firstCharacters(s, static_cast<size_t>(size), unicodeOut) : s));
            } else {
              dst.SetField(j, v.isText() ? Value(carried(v.text())) : v);
            }
          } catch (const std::exception& e) {
            skip(e);
          }
        } else if (type == dbMemo) {
          try {
            if (mark) {
              ConvertLongValue(src, j, dst, j, inCode, outCode, front);
              if (src.FieldSize(j) > 0) ++conv.tableCounts.values;
            } else if (unicodeIn != unicodeOut) {
              dst.AppendChunk(j, carried(src.FieldValue(j).text()));
            } else {
              CopyLongValue(src, j, dst, j);
            }
          } catch (const ConversionError&) {
            plainMessage("Unable to Convert");
            return {};
          } catch (const std::invalid_argument&) {
            plainMessage("Unable to Convert");
            return {};
          } catch (const std::exception& e) {
            skip(e);
          }
        } else {
          try {
            const Value& v = src.FieldValue(j);
            dst.SetField(j, v.isText() ? Value(carried(trimBlanks(v.text()))) : v);
          } catch (const std::exception& e) {
            skip(e);
          }
        }
      }
      if (m.pump) m.pump();
      conv.RaiseCurValue(i);
      try {
        dst.Update();
        ++conv.tableCounts.records;
        src.MoveNext();
      } catch (const std::exception& e) {
        // A record that cannot be saved ends the run as a failure; the records saved before it are kept.
        report("convfor_lumbo", numberOf(e));
        say("record " + std::to_string(i) + " could not be saved: " + reasonOf(e));
        try {
          dst.Close();
        } catch (...) {
        }
        return false;
      }
    }
    src.Close();
    dst.Close();
    // Values that could not be stored are not lost in silence: the run says so once.
    if (skipped) {
      report("convfor_lumbo", firstSkipped);
      say(std::to_string(skipped) + " values could not be stored in the output table (error " +
          std::to_string(firstSkipped) + " first)");
    }
    return true;
  } catch (const std::exception& e) {
    say(reasonOf(e));
    if (stage == 12) {
      report("Karvelo", numberOf(e));
      report("convfor_lumbo", numberOf(e));
      return false;
    }
    if (stage == 10 || stage == 11) return {};
    report("convfor_lumbo", numberOf(e));
    return false;
  }
}

}  // namespace

namespace {

// Where an Access output is written. An existing database file takes the new table where it stands. A new
// database, and one that the output's name reaches through a symbolic link, are written under a temporary name
// beside it (the link's database copied there first) and put in place when the run ends: so a link is replaced,
// never written through, and a run that fails leaves no database of its own behind.
// A hidden name beside `file` for writing it (temporaryBeside); the database files that killed runs left in the
// folder under such names go first.
fs::path tempBeside(const fs::path& file) {
  removeStaleTemporaries(file.parent_path());
  return temporaryBeside(file);
}

struct AccessOutput {
  fs::path named;  // the output database as named
  fs::path work;   // empty: written where it stands
  bool fresh = false;

  bool prepare(const std::string& database) {
    named = resolveNoCase(database);
    std::error_code ec;
    const fs::file_status link = fs::symlink_status(named, ec);
    if (fs::is_symlink(link)) {
      work = tempBeside(named);
      fresh = !fs::exists(named, ec);
      if (!fresh && !fs::copy_file(named, work, ec)) {
        say("the output database '" + database + "' (a link) could not be copied to be replaced: " + ec.message());
        fs::remove(work, ec);
        return false;
      }
    } else if (!fs::exists(link)) {
      work = tempBeside(named);
      fresh = true;
    }
    return true;
  }
  // Puts the work file in place, or removes it.
  bool finish(bool keep) {
    if (work.empty()) return true;
    std::error_code ec;
    if (keep && fs::exists(work, ec)) {
      fs::rename(work, named, ec);
      if (!ec) return true;
      say("the output database could not be put in place as '" + named.string() + "': " + ec.message());
    }
    fs::remove(work, ec);
    fs::remove(fs::path(work.string() + "-journal"), ec);
    return !keep;
  }
};

// The output descriptor names the work file while the records are written, and its own name again afterwards.
class WorkName {
 public:
  WorkName(CFileInfo& op, const fs::path& work) : op_(op), named_(op.FileDatabase()) {
    if (!work.empty()) op_.setFileDatabase(work.string());
  }
  ~WorkName() { op_.setFileDatabase(named_); }
  WorkName(const WorkName&) = delete;
  WorkName& operator=(const WorkName&) = delete;

 private:
  CFileInfo& op_;
  std::string named_;
};

}  // namespace

ConvertResult ConvertDatabase(CFormatConv& conv) {
  TranscoderModule& m = conv.module();
  CFileInfo& ip = conv.FileIp();
  CFileInfo& op = conv.FileOp();
  // Two runs into one table of a database take turns: the second waits for the first, and after a while gives
  // up saying so; neither adds records to the other's table.
  // (An output folder that is not there fails the run further on, as it always did.)
  std::error_code ec;
  const bool access = Connect::parse(accessBlank(op.ConnectStr())).kind == Connect::Access &&
                      fs::is_directory(fs::absolute(resolveNoCase(op.FileDatabase()), ec).parent_path(), ec);
  TableHold hold;
  AccessOutput output;
  if (access) {
    m.stopFlag = false;
    try {
      hold = HoldTable(op.FileDatabase(), op.TableName(), m.otherRunWait, [&] {
        if (m.pump) m.pump();
        return m.stopFlag.load();
      });
    } catch (const TableError& e) {
      say(std::string(e.what()) + ". Nothing was converted.");
      return {};
    }
    if (!hold.Held()) return false;
    // A link that leads to the input table itself is refused as that table named directly is.
    if (fs::is_symlink(fs::symlink_status(resolveNoCase(op.FileDatabase()), ec)) &&
        SameTable(ip.FileDatabase(), ip.TableName(), ip.ConnectStr(), op.FileDatabase(), op.TableName(),
                  op.ConnectStr())) {
      m.messageBox("msg035");
      return false;
    }
    if (!output.prepare(op.FileDatabase())) return {};
  }

  // An earlier output table of the same name stays where it is while the new one is written under a hidden name
  // beside it. A run that ends well puts the new table in its place in one step; a run that ends in anything
  // else (a record that cannot be saved, a full disk, a value that cannot be converted, Stop, a kill) leaves it
  // as it was, so a partial table never takes the place of a whole one; a run with no earlier table keeps the
  // records it saved.
  TableReplacement earlier;
  ConvertResult result;
  {
    WorkName work(op, output.work);
    result = convertRecords(conv, earlier);
    const bool succeeded = std::holds_alternative<bool>(result) && std::get<bool>(result);
    if (!earlier.empty()) {
      try {
        Database out = Workspace::OpenDatabase(op.FileDatabase(), false, false, accessBlank(op.ConnectStr()));
        try {
          if (succeeded) out.FinishReplacement(earlier);
          else out.AbandonReplacement(earlier);
        } catch (const TableError&) {
          out.AbandonReplacement(earlier);
          throw;
        }
      } catch (const TableError& e) {
        // The earlier table stays as it was; the converted table could not take its place.
        m.errors().ReportError("convfor_lumbo", e.number());
        say(std::string("the converted table could not take the earlier output table's place: ") + e.what());
        if (succeeded) result = false;
      }
    }
  }
  // A database of the run's own is put in place when the run ends well or is stopped, or when it holds records
  // saved before a failure; a failure before any record leaves no database behind, and the link it would have
  // replaced stays as it was.
  const bool succeeded = std::holds_alternative<bool>(result) && std::get<bool>(result);
  const bool keep = succeeded || (std::holds_alternative<bool>(result) && m.stopFlag) ||
                    (output.fresh && conv.tableCounts.records > 0);
  if (!output.finish(keep)) return {};
  return result;
}

namespace {

class TableRoad : public DatabaseRoad {
 public:
  ConvertResult convert(CFormatConv& conv) override { return ConvertDatabase(conv); }
  void probe(const std::string& database, const std::string& connect, bool exclusive, bool readOnly) override {
    Workspace::OpenDatabase(database, exclusive, readOnly, connect).TableNames();
  }
  std::string GetTableName(CFormatConv& conv, const std::string& strFileName, const std::string& ConnectStr,
                           bool IsIpTbl) override {
    return tableroad::GetTableName(conv, strFileName, ConnectStr, IsIpTbl);
  }
  ConvertResult SelFields(CFormatConv& conv, const std::string& strFileName, const std::string& strTblName,
                          const std::string& ConnectStr, bool* AllFields) override {
    return tableroad::SelFields(conv, strFileName, strTblName, ConnectStr, AllFields);
  }
  FieldChoice TakeFields(CFormatConv& conv, const std::vector<std::string>& names) override {
    return tableroad::TakeFields(conv, names);
  }
  bool DisplayTable(CFormatConv&, const std::string& strFileName) override {
    return tableroad::DisplayTable(strFileName);
  }
  std::string GetTableNameDialog(CFormatConv& conv, const std::string& strDatabadse, std::string& strConnect,
                                 bool* DisplayTbl) override {
    return tableroad::GetTableNameDialog(conv, strDatabadse, strConnect, DisplayTbl);
  }
};

}  // namespace

std::shared_ptr<DatabaseRoad> makeTableRoad() { return std::make_shared<TableRoad>(); }

}  // namespace karvelo::tableroad
