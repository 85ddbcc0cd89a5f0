// The format registry: every document and table format of the product, defined once.
//
// The table is generated at build time from data/formatlists/formats.tsv (tools/formatlistgen), which also
// writes the document-format lists format<type>.dll, so the lists the dialogs show and the formats the
// converter, the viewers and the chooser know cannot drift apart. A format is named by its connect string: a
// document tag ("TXT;", "RTF;", "DOC;", "XLS;", "P65;") or the table layer's connect string ("" for an Access
// database, "dBASE IV;", "FoxPro 2.6;", "Text;", "Excel 8.0;", "HTML Import;", "HTML Export;"). Lotus 1-2-3 is
// known only so that its files can be refused by name: it is offered nowhere.
#pragma once

#include <string_view>
#include <vector>

namespace karvelo::formats {

// Which converter turns a format: the text and RTF roads, the Word and workbook converters, the publication
// converter, or the database road of the table layer.
enum class Road { Text, Rtf, Word, Workbook, Publication, Database };

// The table layer's store of a table format (None for a document).
enum class Store { None, Access, Xbase, Text, Worksheet, HtmlImport, HtmlExport, Lotus };

struct Format {
  std::string_view connect;
  std::string_view name;  // the display name of the format combos
  bool table;             // a table in a file (chosen with a table name), not a document
  Road road;
  Store store;
  bool input;    // offered as an input
  bool output;   // offered as an output
  bool refused;  // known but neither read nor written
  // Extension lists: lower case, without dots, separated by ";".
  std::string_view inputExtensions;   // offered and known for an input
  std::string_view officeExtensions;  // an input read through LibreOffice first (.doc, .xls)
  std::string_view outputExtensions;  // offered and known for an output
  std::string_view alsoExtensions;    // known, offered in no dialog
  std::string_view tags;              // upper-case three-letter tags of GetConnectStr, separated by ";"
  std::string_view description;       // of the open and save dialogs, without the pattern
  int itemData;                       // the output list that goes with the format (1 tables, 2 text ...)
};

// The format of exactly this connect string (as the product spells it); nullptr when none is, or when the
// format is refused.
const Format* byConnect(std::string_view connect);

// The format a connect string belongs to: its own, or the one it is a dialect of ("Excel 5.0;",
// "Excel 8.0; HDR=NO; IMEX=1;", "FoxPro 2.0;", "Access 2000;" ...). Refused formats are answered too, so a
// caller can tell a Lotus connect string from an unknown one. nullptr when the connect string is unknown.
const Format* family(std::string_view connect);

// True for the document tags ("TXT;", "RTF;", "DOC;", "XLS;", "P65;"): the connect strings that name no table.
bool isDocumentTag(std::string_view connect);

// The road that converts a connect string: a document tag's own, the database road for every other string.
Road roadOf(std::string_view connect);

// True for the text and RTF roads, which the format converter and the preview convert themselves.
bool textRoad(std::string_view connect);
// True for Word documents, workbooks and publications, which are shown in their own application.
bool ownApplication(std::string_view connect);
// The document tag of a document road ("TXT;" for Road::Text); "" for the database road.
std::string_view documentTag(Road road);

// The format a file is by its extension, without regard to case: for a document (hasTable false) the document
// format, with a table the table format; an output takes the output format where the two sides differ ("HTML
// Export;" where an input is "HTML Import;"). An input extension read through LibreOffice (.doc, .xls) counts
// for an input only. nullptr when the extension is unknown for that side, or its format is refused.
const Format* forFile(std::string_view path, bool hasTable, bool output);

// The refused format a file is by its extension (a Lotus 1-2-3 worksheet), or nullptr; so that a caller can
// refuse such a file by name rather than call it unknown.
const Format* refusedFile(std::string_view path);

// The format converter's own naming of a file: the first three characters of its extension in upper case,
// looked up among the formats' tags ("XLS" names "Excel 8.0;", "WK4" "Lotus WK4;", "MDB" the Access format).
// Refused formats are answered too; nullptr when no tag matches.
const Format* byTag(std::string_view path);

// Every format offered on some side, in the order of formats.tsv (refused formats left out).
std::vector<const Format*> all();

// One entry of a document-format list: the format with the description and pattern the list shows.
struct ListEntry {
  const Format* format;
  std::string_view description;  // "Word documents (*.docx;*.doc)"
  std::string_view pattern;      // "*.docx;*.doc"
};

// The document-format list of a type ("IP" and "WI" for the inputs, "01" to "04" for the outputs; a number of
// one digit is read as two, so "1" is "01"), in the order the combos show it. Empty for an unknown type.
std::vector<ListEntry> list(std::string_view type);

// The extensions of a ";"-separated list, in order.
std::vector<std::string_view> extensions(std::string_view list);

}  // namespace karvelo::formats
