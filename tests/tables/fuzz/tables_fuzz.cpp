// libFuzzer target of the table readers: the first byte chooses the reader (dBASE table, delimited text, HTML
// page, workbook), the rest is the file. Every table the file yields is read through; a damaged file may be
// refused with a TableError, never crash or read out of bounds.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tables.h"

namespace fs = std::filesystem;
using namespace karvelo::tables;

namespace {

const fs::path& folder() {
  static const fs::path dir = [] {
    char tmpl[] = "/tmp/karvelo-tables-fuzz-XXXXXX";
    return fs::path(mkdtemp(tmpl));
  }();
  return dir;
}

void readAll(Database& db) {
  for (const std::string& name : db.TableNames()) {
    Recordset rs = db.OpenRecordset(name);
    for (int n = 0; !rs.Eof() && n < 100000; ++n) {
      for (int i = 0; i < rs.FieldCount(); ++i) {
        rs.FieldInfo(i);
        rs.GetChunk(i, 0, 64);
      }
      rs.MoveNext();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int kind = data[0] % 4;
  static const char* const names[] = {"t.dbf", "t.csv", "t.htm", "t.xlsx"};
  static const char* const connects[] = {"dBASE IV;", "Text;", "HTML Import;", "Excel 8.0;"};
  const fs::path file = folder() / names[kind];
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  try {
    const std::string database = kind == 0 || kind == 1 ? folder().string() : file.string();
    Database db = Workspace::OpenDatabase(database, false, true, connects[kind]);
    readAll(db);
  } catch (const TableError&) {
    // A refused file is the expected answer to most inputs.
  }
  std::error_code ec;
  fs::remove(file, ec);
  return 0;
}
