/*
 * Creates the table that a conversion writes its records into, and maintains the Schema.ini
 * sections that describe delimited text tables. CreateOutputTable leads: it opens the input
 * read-only, makes a missing Access database, has SameTable rule out that both ends are one table,
 * settles the name to write under, and then builds the field list from the input's. The output's
 * schema section is written before the table is appended. No state is kept here between calls, and
 * errors inside CreateOutputTable and SameTable come back as false, not as exceptions.
 */
#include "output_table.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "filepaths.h"
#include "files.h"
#include "formats.h"
#include "tables.h"

namespace karvelo::tableroad {

namespace fs = std::filesystem;
using namespace karvelo::tables;

namespace {

// Takes off spaces only; tabs and line ends stay. For "  a b " the first kept position is 2 and
// the last 4, so three characters, "a b", are returned.
std::string trimBlanks(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

bool isOneOf(const std::string& s, std::initializer_list<const char*> list) {
  return std::any_of(list.begin(), list.end(), [&](const char* x) { return s == x; });
}

// Delimited text tables are described by a Schema.ini beside them.
bool delimitedText(const std::string& c) {
  // A connect string the format list does not know gives a null format, which counts as not
  // delimited.
  const formats::Format* f = formats::byConnect(c);
  return f && f->store == formats::Store::Text;
}

// The whole string must match, with its case and closing semicolon; a connect string with further
// options is not taken as FoxPro.
bool isFoxPro(const std::string& c) { return isOneOf(c, {"FoxPro 2.0;", "FoxPro 2.5;", "FoxPro 2.6;", "FoxPro 3.0;"}); }

// The table layer is given an empty connect string for Access, and the checks for a missing Access
// database below rely on that form.
std::string accessBlank(const std::string& c) { return c == "Access 2000;" ? std::string() : c; }

}  // namespace

void OutputFieldLayout(const std::string& inConnect, int32_t inType, int32_t inSize, int32_t& outType,
                       int32_t& outSize) {
  if (isOneOf(inConnect, {"Excel 3.0;", "Excel 4.0;", "Excel 5.0;", "Excel 8.0;", "Excel 8.0; HDR=YES; IMEX=1;"})) {
    outType = dbText;
    outSize = 254;
  } else if (inType == dbText) {
    outType = dbText;
    // Text fields get twice their input size, up to 254: 50 becomes 100, while 127 and 200 both
    // become 254.
    outSize = inSize * 2 < 254 ? inSize * 2 : 254;
  } else {
    outType = inType;
    outSize = inSize < 254 ? inSize : 254;
  }
}

std::string FoxProFieldName(const std::string& name) {
  std::string n = name;
  // The "f" goes in front before the cut, so the result stays within 10 characters: "2ndname_long"
  // becomes "f2ndname_long" and then "f2ndname_l".
  if (!n.empty() && std::isdigit(static_cast<unsigned char>(n[0]))) n = "f" + n;
  if (n.size() > 10) n.resize(10);
  return n;
}

bool FileExists(const std::string& path, int32_t) {
  std::error_code ec;
  // The error-code form answers false for a path that cannot be examined, where the other form
  // would throw. A directory is not a file here.
  return !path.empty() && fs::is_regular_file(resolveNoCase(path), ec);
}

std::string FolderOfPath(std::string& path) {
  path = trimBlanks(path);
  if (path.empty()) return {};
  const size_t i = path.find_last_of("\\/");
  if (i == std::string::npos) return {};
  std::string folder = path.substr(0, i);
  if (folder.empty()) return std::string(1, path[0]);  // the root
  // "C:" alone means the current folder of that drive, so the backslash cut off with the file name
  // is put back.
  if (folder.size() == 2 && folder[1] == ':') folder += "\\";
  return folder;
}

std::string StripExtensionOf(std::string& name) {
  name = trimBlanks(name);
  return paths::stripExtension(name);
}

bool AppendSchemaSection(const fs::path& installFolder, const std::string& folder, const std::string& section,
                         const std::string& format, bool replace) {
  try {
    // An existing file is looked for first, so that its other sections are carried over into the
    // new content.
    fs::path ini = findNoCase(folder, "Schema.ini");
    std::error_code ec;
    std::string content;
    if (fs::exists(ini, ec)) {
      std::ifstream in(ini, std::ios::binary);
      std::ostringstream s;
      s << in.rdbuf();
      content = s.str();
    } else {
      ini = fs::path(folder) / "Schema.ini";
      // A folder without a Schema.ini starts from the install folder's template, if there is one;
      // otherwise the new section is the whole file.
      fs::path tpl = installFolder.empty() ? fs::path{} : findNoCase(installFolder, "schema.ini");
      if (!tpl.empty() && fs::exists(tpl, ec)) {
        std::ifstream in(tpl, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        content = s.str();
      }
    }
    // One section per file: an earlier section for the same file is replaced, not followed by a second one
    // that the text driver would never read.
    std::istringstream lines(content);
    std::string line, kept;
    bool inOld = false, had = false;
    while (std::getline(lines, line)) {
      std::string bare = line;
      if (!bare.empty() && bare.back() == '\r') bare.pop_back();
      // Only a header line changes the state, so everything from the matching header up to the
      // next header belongs to the old section. The comparison uses the line without its carriage
      // return, while kept lines retain theirs.
      if (!bare.empty() && bare.front() == '[') inOld = sameNoCase(bare, "[" + section + "]");
      if (inOld) {
        had = true;
        // Nothing has been written yet at this point, so the folder's file stays exactly as it
        // was.
        if (!replace) return false;
        continue;
      }
      kept += line + "\n";
    }
    if (!kept.empty() && kept.size() >= 2 && kept.substr(kept.size() - 2) != "\n\n" && kept.back() == '\n' &&
        kept.find_last_not_of("\r\n") != std::string::npos) {
      kept += "\r\n";
    }
    (void)had;
    kept += "[" + section + "]\r\nCharacterSet=ANSI\r\nFORMAT=" + format + "\r\n\r\n";
    replaceFile(ini, kept, Durability::Durable);
  } catch (...) {
    // The conversion goes on without the section, as it always did.
  }
  return false;
}

bool WriteSchemaIni(const fs::path& installFolder, const std::string& folder, const std::string& table,
                    const std::string& delimiter, bool replace) {
  // The section is named after the table's own file: data#csv is data.csv.
  std::string file = table;
  // Only the last '#' stands for the dot: "a#b#csv" names a#b.csv. A name with neither '#' nor dot
  // gets .txt, so "list" becomes list.txt.
  const size_t hash = file.rfind('#');
  if (hash != std::string::npos) file[hash] = '.';
  else if (file.find('.') == std::string::npos) file += ".txt";
  if (delimiter == "TAB") return AppendSchemaSection(installFolder, folder, file, "TabDelimited", replace);
  if (delimiter == "COM") return AppendSchemaSection(installFolder, folder, file, "CSVDelimited", replace);
  return false;
}

bool SameTable(const std::string& inDatabase, const std::string& inTable, const std::string& inConnect,
               const std::string& outDatabase, const std::string& outTable, const std::string& outConnect) {
  try {
    Database in = Workspace::OpenDatabase(inDatabase, false, true, accessBlank(inConnect));
    const fs::path inFile = in.TableFile(inTable);
    fs::path outFile;
    std::error_code ec;
    const Connect oc = Connect::parse(accessBlank(outConnect));
    // For these kinds the database path is itself the file that holds the tables; for the others
    // it is a folder, and the table's own file inside it is compared.
    if (oc.kind == Connect::Access || oc.kind == Connect::Workbook || oc.kind == Connect::HtmlImport) {
      outFile = outDatabase;
    } else if (fs::is_directory(outDatabase, ec)) {
      outFile = Workspace::OpenDatabase(outDatabase, false, true, accessBlank(outConnect)).TableFile(outTable);
    }
    // The files are compared by identity, not by spelling, so a link or another path to the same
    // file is also recognised. An output file not there yet cannot be the input.
    if (outFile.empty() || !fs::exists(outFile, ec) || !fs::equivalent(inFile, outFile, ec)) return false;
    // One file, one table (dBASE, text, HTML page): the same file is the same table.
    const Connect ic = Connect::parse(accessBlank(inConnect));
    const bool oneTablePerFile = ic.kind == Connect::Xbase || ic.kind == Connect::Text || ic.kind == Connect::HtmlExport;
    if (oneTablePerFile) return true;
    std::string a = inTable, b = outTable;
    // A sheet may be named with or without its closing '$', so "Sheet1$" and "Sheet1" have to
    // compare equal.
    if (!a.empty() && a.back() == '$') a.pop_back();
    if (!b.empty() && b.back() == '$') b.pop_back();
    return sameNoCase(a, b);
  } catch (...) {
    return false;
  }
}

bool CreateOutputTable(const OutputTableContext& ctx, const std::string& inDatabase, const std::string& inTable,
                       const std::string& inConnect, const std::string& outDatabase, const std::string& outTable,
                       const std::string& outConnect, TableReplacement* earlier) {
  try {
    // The input is opened read-only whatever its attributes: it is never written.
    Database in = Workspace::OpenDatabase(inDatabase, false, true, accessBlank(inConnect));
    in.QueryTimeout = 5;
    const std::string oc = accessBlank(outConnect);
    // An empty connect string means Access here. The database is created and closed at once,
    // because SameTable and the writable open below each open it for themselves.
    if (oc.empty() && !FileExists(outDatabase, 0)) {
      Workspace::CreateDatabase(outDatabase, ";LANGID=0x0409;CP=1252;COUNTRY=0").Close();
    }
    // An output that is the input table itself would be deleted before it was read.
    if (SameTable(inDatabase, inTable, inConnect, outDatabase, outTable, outConnect)) return false;
    Database out = Workspace::OpenDatabase(outDatabase, false, false, oc);
    out.QueryTimeout = 5;
    std::string made = outTable;
    for (const std::string& name : out.TableNames()) {
      if (sameNoCase(name, outTable) || (Connect::parse(oc).kind == Connect::Workbook && sameNoCase(name, outTable + "$"))) {
        // Over an earlier table, the new one is made under a hidden name and takes its place when it is whole; a
        // replacement that cannot begin fails the run with the earlier table as it was.
        if (earlier) {
          *earlier = out.BeginReplacement(outTable);
          made = earlier->writeAs;
          break;
        }
        // Deletes by the name as the database lists it, which may differ from outTable in case or
        // by a closing '$'.
        out.DeleteTableDef(name);
        break;
      }
    }
    TableDef def = Database::CreateTableDef(made);
    for (const Field& f : in.GetTableDef(inTable).Fields) {
      int32_t type = dbText, size = 0;
      OutputFieldLayout(inConnect, f.Type, f.Size, type, size);
      // Fields are created in the input's order, and this must hold: the record conversion writes
      // source field j to target field j by position, not by name, which FoxPro outputs may
      // change.
      def.CreateField(isFoxPro(oc) ? FoxProFieldName(f.Name) : f.Name, type, size);
    }
    if (delimitedText(inConnect)) WriteSchemaIni(ctx.installFolder, inDatabase, inTable, ctx.inputDelimiter, false);
    if (delimitedText(oc)) WriteSchemaIni(ctx.installFolder, outDatabase, made, ctx.outputDelimiter, true);
    out.AppendTableDef(def);
    return true;
  } catch (const TableError& e) {
    // Only a table that still exists gets its own message here. The record conversion shows msg035
    // on any false, so in that case the user sees both.
    if (e.number() == kTableExists && ctx.messageBox) ctx.messageBox("msg034");
    return false;
  } catch (...) {
    return false;
  }
}

}  // namespace karvelo::tableroad
