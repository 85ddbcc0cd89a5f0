// basFormatHandling: the document formats of the folder program, from table FORMAT of filters97.dll in the
// install folder (generated from data/formatlists/formats.tsv, section [FORMAT], so its connect strings and
// patterns are the format registry's own).
//
// From it come the open dialog's filter of the input formats, the output formats offered for an input format,
// and, for the batch run, a format's connect string, its file extension and whether it is a database kind.
//
// The database carries a password, which is a setting: the value FiltersPassword of
// HKEY_LOCAL_MACHINE\Software\Karvelo\Database, else the one the installation was built with. SQLite keeps no
// password of its own, so the database holds only the password's digest and a wrong setting fails the open as
// Jet's "Not a valid password." (3031) would; it does not hide the table from anyone who reads the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "db.h"
#include "listcontrol.h"
#include "registry.h"

namespace karvelo::batch {

inline constexpr int32_t kNotAValidPassword = 3031;

class basFormatHandling {
 public:
  // `installFolder` holds filters97.dll; `officeFound` answers whether the office suite that reads legacy Word
  // and Excel files can be started (by default: LibreOffice is installed).
  basFormatHandling(std::filesystem::path installFolder, clsRegistry& registry,
                    std::function<bool()> officeFound = {});

  // The open-dialog filter of the input formats: "Type|*.ext" entries joined by "|", in FormatType order; the
  // "WORDINST" rows only where IsWordInstalled.
  std::string BuildFormatFilter();
  // Whether the legacy Word and Excel files can be read: cached as "TRUE" or "FALSE" in the value
  // WordInstalled of Software\Karvelo (only "TRUE", in that case, counts); an empty value tests again.
  bool IsWordInstalled();
  // Adds the output formats of the entry's input format to the box, in FormatType order, and selects the first
  // (the box is not cleared here).
  void FillOutputFormats(std::string_view filterEntry, QComboBox& combo);
  // The format's connect string ("" for Access, and where the field is Null).
  std::string FormatConnectString(std::string_view formatType);
  // The format's file extension with its dot, read off the end of its pattern ("*.docx" gives ".docx"); "" for
  // a Null pattern.
  std::string FormatExtension(std::string_view formatType);
  // "DATABASE" or "NOTDATABASE", by the connect string of the entry's format.
  std::string FormatKind(std::string_view filterEntry);

  // The password the setting names.
  std::string password() const;

 private:
  db::Database open() const;
  db::Recordset row(db::Database& database, std::string_view formatType) const;

  std::filesystem::path installFolder_;
  clsRegistry& registry_;
  std::function<bool()> officeFound_;
};

// The format type of a filter entry: its text before the first "|".
std::string FormatTypeOf(std::string_view filterEntry);
// Whether a file's name fits the pattern of a filter entry ("Text Files|*.txt;*.aci"), without regard to case:
// the files a list of that format takes. An entry without a pattern takes every file.
bool FitsFilterEntry(std::string_view filterEntry, std::string_view path);
// The kind of a connect string: "DATABASE" for the empty string and the twelve Jet ISAM strings that the batch
// run copies table by table, "NOTDATABASE" for everything else (compared exactly).
std::string KindOfConnect(std::string_view connect);

}  // namespace karvelo::batch
