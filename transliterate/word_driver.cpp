// Word driver: a phrase split into words, each word taken from the dictionary or from the rules, the words'
// readings joined into the main reading and their alternatives multiplied into the phrase's alternatives,
// which go to "comb.txt" one per line.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "data_folder.h"
#include "engine.h"

namespace karvelo::translit {

namespace {

constexpr std::string_view kCombFile = "comb.txt";

bool isSeparator(char c) { return c == ' ' || c == '-' || c == ';' || c == '*' || c == '.' || c == ','; }

// English text is ASCII from the blank up, and the bytes 0x80-0x8F that the rules treat as consonants.
bool isNotEnglish(std::string_view phrase) {
  for (unsigned char c : phrase)
    if (c < 0x20 || c > 0x8F) return true;
  return false;
}

// The language of the latest conversion: library-wide, as the dictionary entries convert in it.
std::mutex languageMutex;
std::string latestLanguage;

}  // namespace

std::string lastLanguage() {
  std::lock_guard lock(languageMutex);
  return latestLanguage;
}

void rememberLanguage(std::string_view language) {
  std::lock_guard lock(languageMutex);
  latestLanguage.assign(language);
}

Engine::Conversion Engine::getIscFrmAsc(std::string_view phrase, std::string_view folder, std::int32_t interactive,
                                        std::string_view language) {
  Conversion conversion;
  branchCount = 0;
  currentLanguage.assign(language);
  phraseOutput.clear();
  work_.clear();
  if (phrase.empty() || isNotEnglish(phrase)) return conversion;
  conversion.accepted = true;

  std::string lowered(phrase);
  toLowerAscii(lowered);
  phraseVariants.clear();
  wordVariants.clear();
  const std::string expanded = correctAddr(lowered);

  std::int32_t result = 0;
  if (transliteratePhrase(expanded, folder, interactive, result) == PhraseResult::CombUnreadable) {
    // The alternatives cannot be put together: the phrase stops here, with no reading and "comb.txt" as it is.
    conversion.stopped = true;
    phraseVariants.clear();
    wordVariants.clear();
    return conversion;
  }
  conversion.reading = phraseOutput;

  const std::string content = combText();
  phraseVariants.clear();
  wordVariants.clear();
  if (!replaceFile(fileIn(folderDir_, kCombFile), content, Durability::Scratch)) return conversion;
  conversion.result = result;
  return conversion;
}

std::string Engine::combText() const {
  std::string content;
  for (std::size_t j = 0; j < phraseVariants.size(); ++j) {
    const std::string line = phraseVariants.at(j);
    if (j > 0 && content.size() + line.size() + 2 > kMaxCombBytes) break;
    content += line;
    content += "\r\n";
  }
  return content;
}

std::optional<std::string> Engine::getIscFrmAsc1(std::string_view phrase) {
  if (phrase.empty() || isNotEnglish(phrase)) return std::nullopt;
  std::string lowered(phrase);
  return correctAddr(lowered);
}

PhraseResult Engine::transliteratePhrase(std::string_view phrase, std::string_view folder, std::int32_t interactive,
                                         std::int32_t& result) {
  phraseVariants.clear();
  wordVariants.clear();
  work_.clear();
  phraseOutput.clear();
  result = 0;

  // A dictionary hit makes the word's matches its alternatives: each lookup appends them to "comb.txt" and the
  // word reads the file back, the file having been removed as the phrase started (lines left there by an
  // earlier call would join them). In a folder that can be changed the file would hold nothing but this
  // phrase's matches, so they are kept here instead of being written and read back, and the file stays in
  // place until it is replaced at the end. It must still be able to take lines: a word counts as not in the
  // dictionary when "comb.txt" cannot be written. In a folder that cannot be changed the old file stays, and
  // every lookup appends to it and reads it back, its old lines too.
  folderDir_ = dataFolderPath(folder);
  const std::filesystem::path& dir = folderDir_;
  const bool combInFile = ::access(dir.empty() ? "." : dir.c_str(), W_OK) != 0;
  std::error_code ec;
  if (combInFile) std::filesystem::remove(fileIn(dir, kCombFile), ec);
  std::optional<bool> combWritable;
  auto combTakesLines = [&] {
    if (!combWritable) {
      auto openToAppend = [&] {
        return ::open(fileIn(dir, kCombFile).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
      };
      int fd = openToAppend();
      if (fd < 0 && std::filesystem::remove(fileIn(dir, kCombFile), ec)) fd = openToAppend();
      combWritable = fd >= 0;
      if (fd >= 0) ::close(fd);
    }
    return *combWritable;
  };

  std::string word;
  // One word with the separator that ended it (zero at the end of the phrase).
  auto finishWord = [&](unsigned char separator, bool last) {
    wordVariants.clear();
    std::string reading;
    std::vector<std::string> matches;
    bool hit = false;
    if (!word.empty()) {
      std::optional<std::string> match;
      if (combInFile) {
        match = lookUpDict(word, folder);
      } else if (auto found = dictMatches(word, dir); found && combTakesLines() && !found->empty()) {
        match = found->back();
        matches = std::move(*found);
      }
      if (match) {
        reading = std::move(*match);
        hit = true;
        result = 20;
      } else {
        reading = transliterateWord(word, interactive);
      }
      word.clear();
    }
    phraseOutput += reading;
    if (separator) phraseOutput += static_cast<char>(separator);

    if (hit && combInFile) {
      // The word's alternatives are the lines of "comb.txt": its matches after whatever the file held.
      const std::filesystem::path comb = fileIn(dir, kCombFile);
      std::vector<std::string> lines;
      if (!readLines(comb, lines)) return false;
      matches = std::move(lines);
      if (!last) std::filesystem::remove(comb, ec);
    }
    for (std::string& line : matches)
      if (!line.empty() && !(last && line == reading)) wordVariants.push_back(std::move(line));
    mergeWordVariants(reading, separator);
    return true;
  };

  for (char c : phrase) {
    if (!isSeparator(c)) {
      word += c;
      continue;
    }
    if (!finishWord(static_cast<unsigned char>(c), false)) return PhraseResult::CombUnreadable;
  }
  if (!word.empty() && !finishWord(0, true)) return PhraseResult::CombUnreadable;
  return PhraseResult::Done;
}

void Engine::mergeWordVariants(const std::string& reading, unsigned char separator) {
  const std::string suffix = separator ? std::string(1, static_cast<char>(separator)) : std::string();
  if (wordVariants.empty()) {
    phraseVariants.appendToAll(reading + suffix);
    return;
  }
  phraseVariants.multiply(wordVariants, suffix);
  wordVariants.clear();
}

void PhraseVariants::clear() {
  pieces_.clear();
  count_ = 0;
}

void PhraseVariants::appendToAll(std::string_view text) {
  if (count_ == 0) count_ = 1;
  if (!pieces_.empty() && pieces_.back().options.size() == 1) {
    pieces_.back().options.front() += text;
    return;
  }
  pieces_.push_back({{std::string(text)}, count_});
}

// Dictionary words with many matches could multiply the alternatives without end, so the list stops at its
// upper bound: the options whose pairs all lie beyond it are not kept.
void PhraseVariants::multiply(const std::vector<std::string>& options, std::string_view suffix) {
  const std::size_t before = std::max<std::size_t>(count_, 1);
  count_ = std::min(kMaxPhraseVariants, before * options.size());
  Piece piece{{}, before};
  const std::size_t reached = (count_ + before - 1) / before;
  for (std::size_t k = 0; k < reached; ++k) piece.options.push_back(options[k] + std::string(suffix));
  pieces_.push_back(std::move(piece));
}

std::string PhraseVariants::at(std::size_t index) const {
  std::vector<const std::string*> parts(pieces_.size());
  std::size_t length = 0;
  for (std::size_t p = pieces_.size(); p-- > 0;) {
    const Piece& piece = pieces_[p];
    parts[p] = &piece.options[index / piece.countBefore];
    length += parts[p]->size();
    index %= piece.countBefore;
  }
  std::string text;
  text.reserve(length);
  for (const std::string* part : parts) text += *part;
  return text;
}

}  // namespace karvelo::translit
