// Dictionary store: English words with their ISCII spellings in the text files of a data folder.
//
// A dictionary line is the English word in stored form (every byte shifted up by kStoredWordShift), one blank
// and the ISCII text. The main dictionary is split into 23 bucket files "<n>_hash.dll" by the byte sum of the
// word; "user_dict.dll" and "dicten.dll" record the pairs added by the user and to the main dictionary.
// "comb.txt" collects the matches of each lookup.
#include <filesystem>

#include "data_folder.h"
#include "dictionary_cache.h"
#include "engine.h"

namespace karvelo::translit {

namespace {

constexpr std::string_view kCombFile = "comb.txt";
constexpr std::string_view kUserDict = "user_dict.dll";
constexpr std::string_view kMainRecord = "dicten.dll";

std::string bucketName(int bucket) { return std::to_string(bucket) + "_hash.dll"; }

std::string dictLine(std::string_view storedEnglish, std::string_view iscii) {
  std::string line(storedEnglish);
  line += ' ';
  line += iscii;
  return line;
}

bool containsLine(std::string_view folder, std::string_view text, bool& opened) {
  std::vector<std::string> lines;
  opened = readLines(dataFile(folder, kCombFile), lines);
  for (const std::string& line : lines)
    if (line == text) return true;
  return false;
}

// Rewrites one dictionary file without the lines of the pair. False when the file does not exist.
bool dropPair(const std::filesystem::path& file, std::string_view english, std::string_view iscii) {
  std::vector<std::string> lines;
  if (!readLines(file, lines)) return false;
  std::string content;
  std::string lineEnglish, lineIscii;
  for (const std::string& line : lines) {
    splitDictLine(line, lineEnglish, lineIscii);
    if (decodeStoredWord(lineEnglish) == english && lineIscii == iscii) continue;
    content += line;
    content += "\r\n";
  }
  replaceFile(file, content, Durability::Durable, "new_");
  forgetDictionary(file);
  return true;
}

}  // namespace

std::string encodeStoredWord(std::string_view word) {
  std::string stored(word);
  for (char& c : stored) c = static_cast<char>(static_cast<unsigned char>(c) + kStoredWordShift);
  return stored;
}

std::string decodeStoredWord(std::string_view word) {
  std::string plain(word);
  for (char& c : plain) c = static_cast<char>(static_cast<unsigned char>(c) - kStoredWordShift);
  return plain;
}

int bucketNumber(std::string_view word) {
  unsigned long sum = 0;
  for (unsigned char c : word) sum += c;
  return static_cast<int>(sum % 23);
}

void splitDictLine(std::string_view line, std::string& english, std::string& iscii) {
  const std::size_t blank = line.find(' ');
  english.assign(line.substr(0, blank));
  iscii.clear();
  if (blank == std::string_view::npos) return;
  for (char c : line.substr(blank + 1))
    if (c != ' ') iscii += c;
}

// Shifted by 0x60, the bytes 0x21-0x8F (what a phrase may hold, blank excepted) stay clear of zero, blank, CR
// and LF, so the stored word can neither end early nor break its line.
bool storableEnglish(std::string_view word) {
  if (word.empty()) return false;
  for (unsigned char c : word)
    if (c < 0x21 || c > 0x8F) return false;
  return true;
}

bool storableIscii(std::string_view iscii) {
  return !iscii.empty() && iscii.find_first_of("\r\n") == std::string_view::npos;
}

std::optional<std::vector<std::string>> Engine::dictMatches(std::string& word, const std::filesystem::path& dir) {
  const int bucket = bucketNumber(word);
  toLowerAscii(word);
  const std::shared_ptr<const DictionaryText> text = loadDictionary(dir, bucketName(bucket));
  if (!text) return std::nullopt;
  if (const std::vector<std::string>* found = text->find(word)) return *found;
  return std::vector<std::string>();
}

std::optional<std::string> Engine::lookUpDict(std::string& word, std::string_view folder) {
  const std::filesystem::path dir = dataFolderPath(folder);
  const std::optional<std::vector<std::string>> matches = dictMatches(word, dir);
  if (!matches) return std::nullopt;
  if (!appendLines(fileIn(dir, kCombFile), *matches)) return std::nullopt;
  if (matches->empty()) return std::nullopt;
  return matches->back();  // a later line replaces an earlier one
}

void Engine::appendToBucket(std::string& word, std::string_view iscii, std::string_view folder) {
  const int bucket = bucketNumber(word);
  toLowerAscii(word);
  word = encodeStoredWord(word);
  const std::filesystem::path file = dataFile(folder, bucketName(bucket));
  appendLines(file, {dictLine(word, iscii)});
  forgetDictionary(file);
}

bool Engine::addToDict(std::string& english, std::string_view iscii, std::int32_t which, std::string_view folder) {
  toLowerAscii(english);
  currentFolder.assign(folder);

  auto isDelimiter = [](char c) { return c == ' ' || c == '.'; };
  bool allStored = true;
  std::string englishWord, isciiWord;
  std::size_t ip = 0;
  bool collecting = false;  // the ISCII text ran out before a delimiter: the pair waits for the end
  for (char c : english) {
    if (!isDelimiter(c)) {
      englishWord += c;
      continue;
    }
    while (ip < iscii.size() && !isDelimiter(iscii[ip])) isciiWord += iscii[ip++];
    if (ip < iscii.size()) {
      allStored &= addWordPair(englishWord, isciiWord, which, folder);
      englishWord.clear();
      isciiWord.clear();
      ++ip;
      collecting = false;
    } else {
      collecting = true;
    }
  }
  if (collecting) {
    allStored &= addWordPair(englishWord, isciiWord, which, folder);
  } else if (!english.empty() && !isDelimiter(english.back())) {
    allStored &= addWordPair(englishWord, iscii.substr(ip), which, folder);
  }
  return allStored;
}

// Adds one pair unless the rules or the dictionary already give it. False when the pair cannot be stored.
bool Engine::addWordPair(std::string english, std::string_view iscii, std::int32_t which, std::string_view folder) {
  if (!storableEnglish(english) || !storableIscii(iscii)) return false;

  const Conversion converted = getIscFrmAsc(english, currentFolder, 1, currentLanguage);
  if (converted.accepted && !converted.stopped && converted.reading == iscii) return true;

  if (!lookUpDict(english, folder)) {
    appendToBucket(english, iscii, folder);
  } else {
    bool opened = false;
    if (containsLine(folder, iscii, opened) || !opened) return true;
    toLowerAscii(english);
    appendToBucket(english, iscii, folder);
  }
  appendLines(dataFile(folder, which == 1 ? kUserDict : kMainRecord), {dictLine(english, iscii)});
  return true;
}

std::string Engine::deleteFromDict(std::string english, std::string_view iscii, std::string_view folder) {
  std::string expanded = correctAddr(english);
  const std::filesystem::path bucket = dataFile(folder, bucketName(bucketNumber(expanded)));
  if (dropPair(bucket, expanded, iscii)) dropPair(dataFile(folder, kUserDict), expanded, iscii);
  return expanded;
}

std::int32_t Engine::loadData(std::string_view folder) {
  std::vector<std::string> lines;
  if (!readLines(dataFile(folder, kUserDict), lines)) return 100;
  std::string stored, iscii;
  for (const std::string& line : lines) {
    splitDictLine(line, stored, iscii);
    std::string english = decodeStoredWord(stored);
    toLowerAscii(english);
    if (!lookUpDict(english, folder)) {
      appendToBucket(english, iscii, folder);
      continue;
    }
    bool opened = false;
    if (!containsLine(folder, iscii, opened) && opened) appendToBucket(english, iscii, folder);
  }
  return 0;
}

}  // namespace karvelo::translit
