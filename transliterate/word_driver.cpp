// Word driver: a phrase split into words, each word taken from the dictionary or from the rules, the words'
// readings joined into the main reading and their alternatives multiplied into the phrase's alternatives,
// which go to "comb.txt" one per line.
#include <filesystem>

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

}  // namespace

Engine& translitEngine() {
  static Engine engine;
  return engine;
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

  // Each dictionary hit collects its matches in "comb.txt" and reads them back as the word's alternatives.
  // Lines left from an earlier call would be read back too and multiply into this phrase's alternatives (and
  // into the next call's, so the file would grow with every call): the phrase starts with no scratch lines.
  std::error_code ec;
  std::filesystem::remove(dataFile(folder, kCombFile), ec);

  std::int32_t result = 0;
  if (transliteratePhrase(expanded, folder, interactive, result) == PhraseResult::CombUnreadable) {
    // The alternatives cannot be put together: the phrase stops here, with no reading and "comb.txt" as it is.
    conversion.stopped = true;
    phraseVariants.clear();
    wordVariants.clear();
    return conversion;
  }
  conversion.reading = phraseOutput;

  std::string content;
  for (const std::string& variant : phraseVariants) {
    content += variant;
    content += "\r\n";
  }
  phraseVariants.clear();
  wordVariants.clear();
  if (!replaceFile(dataFile(folder, kCombFile), content, Durability::Scratch)) return conversion;
  conversion.result = result;
  return conversion;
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

  std::string word;
  // One word with the separator that ended it (zero at the end of the phrase).
  auto finishWord = [&](unsigned char separator, bool last) {
    wordVariants.clear();
    std::string reading;
    bool hit = false;
    if (!word.empty()) {
      if (auto match = lookUpDict(word, folder)) {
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

    if (hit) {
      // The word's alternatives are its dictionary matches, read back from "comb.txt".
      const std::filesystem::path comb = dataFile(folder, kCombFile);
      std::vector<std::string> lines;
      if (!readLines(comb, lines)) return false;
      for (std::string& line : lines)
        if (!line.empty() && !(last && line == reading)) wordVariants.push_back(std::move(line));
      if (!last) {
        std::error_code ec;
        std::filesystem::remove(comb, ec);
      }
    }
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
    if (phraseVariants.empty()) {
      phraseVariants.push_back(reading + suffix);
    } else {
      for (std::string& variant : phraseVariants) variant += reading + suffix;
    }
    return;
  }
  std::vector<std::string> merged;
  if (phraseVariants.empty()) {
    for (const std::string& w : wordVariants) merged.push_back(w + suffix);
  } else {
    // Word variant outside, phrase variant inside; dictionary words with many matches could multiply the
    // alternatives without end, so the list stops at its upper bound.
    for (const std::string& w : wordVariants) {
      for (const std::string& p : phraseVariants) {
        if (merged.size() >= kMaxPhraseVariants) break;
        merged.push_back(p + w + suffix);
      }
    }
  }
  phraseVariants = std::move(merged);
  wordVariants.clear();
}

}  // namespace karvelo::translit
