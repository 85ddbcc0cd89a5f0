// The folder the engine reads its table files from, and how it reads them.
//
// Files are named by the bare names the tables give ("krudev01.prv", "Sdiscii.prv"). A name is looked up as it
// is spelled first, then without regard to ASCII case, so the installed spelling need not match. Files are read
// as text: a CR LF pair is one line break.
//
// A DataFolder is made for one call: it looks at the folder once, when it is made, and reads every table that is
// unchanged since an earlier call from the table cache (table_cache.h), with the forms already parsed from it.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "table_file.h"

namespace glyphrecoder {

class FolderTables;

class DataFolder {
 public:
  // An empty path is the current directory at the time the DataFolder is made.
  explicit DataFolder(std::string path = {});
  // A folder that names none yet, to be opened later (a thread's calls each open the one they name in it, so
  // that its storage is not allocated again at every call).
  struct Unopened {};
  explicit DataFolder(Unopened) {}
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

  // Looks at the folder `path` names, as a DataFolder made for it does; Close lets go of what it holds.
  void Open(std::string_view path);
  void Close();

  const std::string& path() const { return path_; }

  // The file, or null when it cannot be opened.
  TableFilePtr Read(std::string_view name) const;

  // Why a table file read from this folder is damaged, or nothing when it is not: a table without a single byte
  // has been emptied, and one whose size differs from what the folder's manifest of installed tables records
  // (manifest.txt, written by the table compiler) has been cut short or changed. Either would lose letters of
  // every text it converts while the call succeeds.
  std::optional<std::string> Damage(const TableFile& file) const;

  // The whole file in text mode, or nothing when it cannot be opened.
  std::optional<std::string> ReadText(std::string_view name) const;

  // The table cache this folder reads through (null when the cache is off), and whether every file it handed
  // out since it was made stays the file of its name until the cache's generation changes (table_cache.h): what
  // a call works out from such files holds for later calls while that generation does.
  const std::shared_ptr<FolderTables>& Tables() const { return tables_; }
  bool AllSteady() const { return !unsteady_; }

  // The path a name resolves to in this folder (the first match without regard to case when the exact name is
  // missing), or nothing when no file of that name exists.
  std::optional<std::string> Resolve(std::string_view name) const;

 private:
  TableFilePtr ReadFromDisk(std::string_view name) const;
  std::optional<std::string> ResolveIgnoringCase(std::string_view name) const;
  std::string path_;
  std::shared_ptr<FolderTables> tables_;
  // The files this call has read already, by name: a call reads the settings file for each converter and the
  // manifest for each table.
  mutable std::array<TableFilePtr, 8> read_;
  mutable size_t readCount_ = 0;
  mutable bool unsteady_ = false;
};

// CR LF pairs become LF, as a text-mode read does.
std::string TextModeBytes(std::string_view raw);

}  // namespace glyphrecoder
