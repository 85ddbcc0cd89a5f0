// The output table of a table conversion and the Schema.ini sections of delimited text tables, with the small
// path routines the table code shares.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "tables.h"

namespace karvelo::tableroad {

// What CreateOutputTable needs of the component: the install folder (for the Schema.ini template), the two
// delimiters of the current conversion and the message box.
struct OutputTableContext {
  std::filesystem::path installFolder;
  std::string inputDelimiter, outputDelimiter;
  std::function<void(const std::string& msgId)> messageBox;
};

// Makes the output table: creates a missing Access output database, removes a table of the same name (never the
// input table itself: that request is refused and gives false), creates the table with the input's field layout
// and writes the Schema.ini sections of delimited text tables. False when the table could not be made (after
// msg034 when a table of that name is still there). With `earlier`, a table of the same name is not removed:
// the new table is made under the hidden name of a replacement (`earlier->writeAs`, where the caller writes its
// records), for the caller to finish when the conversion succeeds or to abandon when it does not.
bool CreateOutputTable(const OutputTableContext& ctx, const std::string& inDatabase, const std::string& inTable,
                       const std::string& inConnect, const std::string& outDatabase, const std::string& outTable,
                       const std::string& outConnect, tables::TableReplacement* earlier = nullptr);

// True when the output table names the very table the input is read from.
bool SameTable(const std::string& inDatabase, const std::string& inTable, const std::string& inConnect,
               const std::string& outDatabase, const std::string& outTable, const std::string& outConnect);

// The section of a delimited text table in its folder's Schema.ini: "TAB" TabDelimited, "COM" CSVDelimited,
// any other delimiter no section. `replace` false keeps a section the folder already has for the file (an input
// folder's own description wins); true puts the new one in its place.
bool WriteSchemaIni(const std::filesystem::path& installFolder, const std::string& folder, const std::string& table,
                    const std::string& delimiter, bool replace = true);
bool AppendSchemaSection(const std::filesystem::path& installFolder, const std::string& folder,
                         const std::string& section, const std::string& format, bool replace = true);

bool FileExists(const std::string& path, int32_t attributes = 0);
// The folder of a path, the caller's variable trimmed of blanks first: C:\data\a.mdb gives C:\data, C:\a.mdb
// C:\, /a.mdb /, and a name without a folder the empty string.
std::string FolderOfPath(std::string& path);
// The name without its extension, the caller's variable trimmed of blanks first.
std::string StripExtensionOf(std::string& name);

// The output layout of one input field (type and size), by the input's connect string.
void OutputFieldLayout(const std::string& inConnect, int32_t inType, int32_t inSize, int32_t& outType,
                       int32_t& outSize);
// A field name as a FoxPro output takes it: a leading digit gets "f", more than 10 characters are cut.
std::string FoxProFieldName(const std::string& name);

}  // namespace karvelo::tableroad
