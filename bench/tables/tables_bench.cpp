// Long memo values (Marathi in DVBW-TT Surekh, the converter's sample over and over) of 8, 32 and 100 MB:
// written into an SQLite table through the table layer in pieces of 32 KB and read back the same way, and a
// table holding one such value converted into ISCII through CFormatConv and the real engine, as the wizard runs
// it. The time of both grows with the length of the value (the complexity Google Benchmark fits is O(N)); a
// copy of the whole value for every piece once made 32 MB take 45 seconds and 100 MB more than two minutes.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "documenttranscoder.h"
#include "tables.h"

namespace fs = std::filesystem;
using namespace karvelo::tables;

namespace {

constexpr int64_t kPiece = 32768;

struct Folder {
  fs::path dir = fs::temp_directory_path() / ("tables_bench." + std::to_string(getpid()));
  Folder() {
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The settings of the run stay in the folder: the install folder is the build's.
    std::ofstream(dir / "registry.ini") << "[HKEY_LOCAL_MACHINE\\Software\\Karvelo]\nAppPath=" KARVELO_APP_DIR "\n";
    setenv("KARVELO_REGISTRY", (dir / "registry.ini").c_str(), 1);
    setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
  }
  ~Folder() { fs::remove_all(dir); }
};

std::string marathi(int64_t bytes) {
  std::ifstream f(fs::path(KARVELO_SOURCE_DIR) / "tests" / "transcoder" / "data" / "marathi.dvbw.txt",
                  std::ios::binary);
  const std::string sample{std::istreambuf_iterator<char>(f), {}};
  std::string text;
  text.reserve(static_cast<size_t>(bytes) + sample.size());
  while (static_cast<int64_t>(text.size()) < bytes) text += sample;
  text.resize(static_cast<size_t>(bytes));
  return text;
}

// Makes `table` of the database with one record whose memo is `value`, written in pieces.
void writeValue(const fs::path& db, const std::string& table, const std::string& value) {
  if (!fs::exists(db)) Workspace::CreateDatabase(db.string(), "").Close();
  Database d = Workspace::OpenDatabase(db.string());
  if (!d.TableNames().empty()) d.DeleteTableDef(table);
  TableDef def = Database::CreateTableDef(table);
  def.CreateField("Text", dbMemo);
  d.AppendTableDef(def);
  Recordset rs = d.OpenRecordset(table);
  rs.AddNew();
  for (int64_t at = 0; at < static_cast<int64_t>(value.size()); at += kPiece) {
    rs.AppendChunk(0, std::string_view(value).substr(static_cast<size_t>(at), kPiece));
  }
  rs.Update();
  rs.Close();
}

void BM_LongValueThroughTheLayer(benchmark::State& state) {
  Folder folder;
  const std::string value = marathi(state.range(0) << 20);
  for (auto _ : state) {
    writeValue(folder.dir / "values.mdb", "Notes", value);
    Database d = Workspace::OpenDatabase((folder.dir / "values.mdb").string(), false, true);
    Recordset rs = d.OpenRecordset("Notes");
    int64_t read = 0;
    for (int64_t at = 0; at < rs.FieldSize(0); at += kPiece) {
      read += static_cast<int64_t>(rs.GetChunk(0, at, kPiece).size());
    }
    if (read != static_cast<int64_t>(value.size())) state.SkipWithError("the value came back another length");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(value.size()));
  state.SetComplexityN(static_cast<int64_t>(value.size()));
}
BENCHMARK(BM_LongValueThroughTheLayer)->Arg(8)->Arg(32)->Arg(100)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_LongValueThroughTheRoad(benchmark::State& state) {
  Folder folder;
  const std::string value = marathi(state.range(0) << 20);
  writeValue(folder.dir / "in.mdb", "Notes", value);
  for (auto _ : state) {
    fs::remove(folder.dir / "out.mdb");
    karvelo::CFormatConv conv;
    conv.module().fieldConvert.fill(false);
    conv.module().fieldConvert[0] = true;
    conv.FileIp().setConnectStr("");
    conv.FileIp().setFileName((folder.dir / "in.mdb").string());
    conv.FileIp().setTableName("Notes");
    conv.FileIp().setCode(1500104);
    conv.FileOp().setConnectStr("");
    conv.FileOp().setFileName((folder.dir / "out.mdb").string());
    conv.FileOp().setTableName("Notes");
    conv.FileOp().setCode(1000105);
    if (conv.Convert() != karvelo::ConvertResult(true)) {
      state.SkipWithError("the conversion failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(value.size()));
  state.SetComplexityN(static_cast<int64_t>(value.size()));
}
BENCHMARK(BM_LongValueThroughTheRoad)->Arg(8)->Arg(32)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond)
    ->Complexity(benchmark::oN);

}  // namespace
