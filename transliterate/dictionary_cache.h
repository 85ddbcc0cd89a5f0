// Parsed dictionary files, kept while the files are unchanged.
//
// Every word of a phrase is looked up in a bucket file of its data folder, and reading and splitting that file
// for every word was most of what a short phrase cost. So each file is parsed once and kept with the identity
// of what was read: device, inode, size, and the modification and change times to the nanosecond. Each use
// stats the file; any difference reads it again and a file that is gone is gone, so an edit, a replacement
// or a deletion takes effect at the next lookup exactly as without the cache.
//
// A file can be written twice within one tick of the clock that stamps its times and keep its size, and so
// keep its identity. A file modified that recently when it is read is therefore read again at every use until
// it has aged, and the library forgets every file it writes itself the moment it writes it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace karvelo::translit {

// One dictionary file: each English word (plain form) with the ISCII texts of its lines, in file order.
struct DictionaryText {
  std::unordered_map<std::string, std::vector<std::string>> words;
  // The texts of `word`, or null when no line has it.
  const std::vector<std::string>* find(const std::string& word) const;
};

// Splits the bytes of a dictionary file as the line reader does: lines end at LF, a CR before it is dropped,
// and a last line without an end counts.
DictionaryText parseDictionary(std::string_view bytes);

// The parsed file `name` of the folder `dir` (found without regard to case), or null when it cannot be opened.
std::shared_ptr<const DictionaryText> loadDictionary(const std::filesystem::path& dir, std::string_view name);

// Drops a file that the library has just written.
void forgetDictionary(const std::filesystem::path& file);

// Turns the cache on (the default) or off; off, every lookup reads its file. Returns the previous setting.
bool setDictionaryCache(bool on);

}  // namespace karvelo::translit
