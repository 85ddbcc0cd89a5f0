// CFileInfo: one side of a conversion, and the path routines it splits names with.
#include <unistd.h>

#include <filesystem>

#include "documenttranscoder.h"
#include "filepaths.h"
#include "formats.h"
#include "registry.h"

namespace karvelo {

namespace {

bool isSep(char c) { return c == '\\' || c == '/'; }

// The separator a path is written with: "/" unless the path uses "\" alone (a Windows-style name).
char sepOf(std::string_view path) {
  return path.find('/') == std::string_view::npos && path.find('\\') != std::string_view::npos ? '\\' : '/';
}

std::string currentFolder() {
  std::error_code ec;
  std::string cwd = std::filesystem::current_path(ec).string();
  if (cwd.size() > 1 && isSep(cwd.back())) cwd.pop_back();
  return cwd;
}

}  // namespace

std::string GetPathName(std::string_view path) {
  const size_t n = paths::folderLength(path);
  if (n == 0) return currentFolder();
  std::string r(path.substr(0, n));
  if (r.back() == ':') r += '\\';
  // The root stays itself, as a bare drive keeps its backslash.
  if (r.size() > 1 && isSep(r.back())) r.pop_back();
  if (r.size() == 3 && r[1] == ':' && isSep(r[2])) r.pop_back();
  return r;
}

std::string GetFileName(std::string_view path) { return paths::fileName(path); }

std::string StripExtension(std::string_view name) { return paths::stripExtension(name); }

std::string GetExtension(std::string_view name) { return paths::extension(name); }

std::shared_ptr<objFont> CFileInfo::Font() {
  if (!font_) font_ = std::make_shared<objFont>();
  return font_;
}

int32_t CFileInfo::Code() const {
  size_t used = 0;
  long long v = 0;
  try {
    v = std::stoll(code_, &used);
  } catch (const std::exception&) {
    throw RunTimeError(13, "Type mismatch: the font code \"" + code_ + "\" is not a number");
  }
  if (used != code_.size() || v < INT32_MIN || v > INT32_MAX)
    throw RunTimeError(13, "Type mismatch: the font code \"" + code_ + "\" is not a number");
  return static_cast<int32_t>(v);
}

void CFileInfo::setFileName(std::string_view v) {
  fileName_ = v;
  DeriveFileParts();
}

namespace {

// The table layer's store of a connect string or of the format it is a dialect of; None for a document tag or
// a connect string no format knows.
formats::Store storeOf(const std::string& c) {
  const formats::Format* f = formats::family(c);
  return f ? f->store : formats::Store::None;
}

// The Jet dBASE driver was told to read the files as ANSI text. The file itself is not touched: the table layer
// reads every .dbf as Windows-1252 whatever its header says, and an input is never written.
void SetXbaseAnsi() {
  try {
    clsRegistry().WriteValue(kHkeyLocalMachine, "Software\\Microsoft\\Jet\\3.5\\Engines\\Xbase", "DataCodePage",
                             "ANSI");
  } catch (const std::exception&) {
  }
}

}  // namespace

void CFileInfo::DeriveFileParts() {
  filePath_ = GetPathName(fileName_);
  nameOnly_ = GetFileName(fileName_);
  const char sep = sepOf(fileName_);
  std::string folder = filePath_;
  if (folder.size() > 1 && isSep(folder.back())) folder.pop_back();
  if (folder.size() == 2 && folder[1] == ':') folder += '\\';
  std::string full = filePath_;
  if (full.empty() || !isSep(full.back())) full += sep;
  full += nameOnly_;

  // A database file is the whole path, whatever dialect of a workbook or Lotus names it; of the Access
  // connect strings only the format's own (the empty one) is, "Access 2000;" takes the folder.
  const formats::Store store = storeOf(connect_);
  if ((store == formats::Store::Access && formats::byConnect(connect_)) || store == formats::Store::Worksheet ||
      store == formats::Store::Lotus) {
    database_ = full;
  } else if (store == formats::Store::HtmlExport) {
    database_ = folder;
    table_ = nameOnly_;
  } else if (store == formats::Store::HtmlImport) {
    database_ = full;
    table_ = StripExtension(nameOnly_);
  } else if (store == formats::Store::Text) {
    database_ = folder;
    table_ = StripExtension(nameOnly_) + "#" + GetExtension(nameOnly_);
  } else if (store == formats::Store::Xbase) {
    SetXbaseAnsi();
    database_ = folder;
    table_ = StripExtension(nameOnly_);
  } else {
    database_ = folder;
    table_ = nameOnly_;
  }
}

std::string CFileInfo::FormatType() const {
  // Worksheets read without a header row count with the single-table files.
  const formats::Store store = storeOf(connect_);
  if ((store == formats::Store::Access && formats::byConnect(connect_)) || store == formats::Store::Lotus ||
      (store == formats::Store::Worksheet && connect_.find("HDR=NO") == std::string::npos))
    return "MDB";
  const formats::Format* f = formats::byConnect(connect_);
  if (f && (f->road == formats::Road::Text || f->road == formats::Road::Rtf)) return "TXT";
  return "DBF";
}

}  // namespace karvelo
