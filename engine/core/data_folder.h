// The folder the engine reads its table files from, and how it reads them.
//
// Files are named by the bare names the tables give ("krudev01.prv", "Sdiscii.prv"). A name is looked up as it
// is spelled first, then without regard to ASCII case, so the installed spelling need not match. Files are read
// as text: a CR LF pair is one line break.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace glyphrecoder {

class DataFolder {
 public:
  // An empty path is the current directory at the time of each read.
  explicit DataFolder(std::string path = {}) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }

  // The whole file in text mode, or nothing when it cannot be opened.
  std::optional<std::string> ReadText(std::string_view name) const;

  // The path a name resolves to in this folder (the first match without regard to case when the exact name is
  // missing), or nothing when no file of that name exists.
  std::optional<std::string> Resolve(std::string_view name) const;

 private:
  std::optional<std::string> ResolveIgnoringCase(std::string_view name) const;
  std::string path_;
};

// CR LF pairs become LF, as a text-mode read does.
std::string TextModeBytes(std::string_view raw);

}  // namespace glyphrecoder
