#include "convfront.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace karvelo {
namespace fs = std::filesystem;

namespace {

using GetIscFrmAscFn = int32_t (*)(const unsigned char* phrase, unsigned char* output, const char* folder,
                                   int32_t interactive, const char* fifth, const char* language);
using GetIscFrmAscSizedFn = int32_t (*)(const unsigned char* phrase, unsigned char* output, int32_t outputSize,
                                        const char* folder, int32_t interactive, const char* fifth,
                                        const char* language);

constexpr std::string_view kProductKey = "Software\\Karvelo";

std::string trimBlanks(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

// Every byte in `which` becomes a carriage return and a line feed.
std::string toCrLf(std::string_view s, std::string_view which) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (which.find(c) != std::string_view::npos) {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

// The lines of a text file as a line-by-line reader sees them: a line ends at CR LF, at a lone CR or at a lone
// LF, and a last line without an end counts too. An empty file has none; a file that cannot be read, no count.
std::optional<size_t> countLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  size_t lines = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      ++lines;
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else if (bytes[i] == '\n') {
      ++lines;
    }
  }
  if (!bytes.empty() && bytes.back() != '\r' && bytes.back() != '\n') ++lines;
  return lines;
}

std::string padded(std::string_view text, size_t size) {
  std::string out(text.substr(0, size));
  out.resize(size, ' ');
  return out;
}

bool isFirstScanSeparator(char c) {
  return c == '(' || c == ',' || c == '-' || c == ')' || c == '\r' || c == '\n';
}

bool isSecondScanSeparator(char c) { return c == ' ' || c == ',' || c == '-' || c == '\n' || c == '\r'; }

// A byte that the transliteration refuses in a phrase: a control byte, or one above 0x8F.
bool isNotEnglishByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b > 0x8F;
}

}  // namespace

// ---- ConvFrontModule ----

ConvFrontModule::ConvFrontModule(ConvFrontOptions options) : options_(std::move(options)) {
  appPath_ = options_.appPath;
  if (appPath_.empty()) {
    // The install folder as the store this module reads names it, else the folder of this library.
    std::string named = registry().ReadValue(kHkeyLocalMachine, kProductKey, "AppPath");
    std::error_code ec;
    appPath_ = (!named.empty() && fs::is_directory(named, ec))
                   ? fs::path(named)
                   : libraryFolder(reinterpret_cast<const void*>(&isNumericText));
  }
  if (options_.engineLibrary.empty()) options_.engineLibrary = findNoCase(appPath_, "libGlyphRecoder.so");
  if (options_.translitLibrary.empty()) options_.translitLibrary = findNoCase(appPath_, "libtransliterate.so");
}

ConvFrontModule::~ConvFrontModule() = default;

std::shared_ptr<ConvFrontModule> ConvFrontModule::process() {
  static std::once_flag once;
  static std::shared_ptr<ConvFrontModule> module;
  std::call_once(once, [] { module = std::make_shared<ConvFrontModule>(); });
  return module;
}

TextCodeConverter& ConvFrontModule::textConverter() {
  std::lock_guard lock(bindings_);
  if (!converter_) {
    converter_ = std::make_unique<TextCodeConverter>(options_.engineLibrary, findNoCase(appPath_, "ConvDll"));
  }
  return *converter_;
}

clsRegistry& ConvFrontModule::registry() {
  std::lock_guard lock(bindings_);
  if (!registry_) {
    registry_ = options_.registryFile.empty() ? std::make_unique<clsRegistry>()
                                              : std::make_unique<clsRegistry>(options_.registryFile);
  }
  return *registry_;
}

GlyphEngine& ConvFrontModule::engine() {
  std::lock_guard lock(bindings_);
  if (!engine_) engine_ = std::make_unique<GlyphEngine>(options_.engineLibrary);
  return *engine_;
}

const fs::path& ConvFrontModule::dataFolder() {
  std::lock_guard lock(bindings_);
  if (dataFolder_.empty()) {
    try {
      dataFolder_ = options_.dataFolder.empty() ? seededStateFolder(appPath_, "Data") : options_.dataFolder;
    } catch (const FileError& e) {
      throw ConversionError("Transliteration", e.what());
    }
  }
  return dataFolder_;
}

void ConvFrontModule::transliterate(const std::string& phrase, const std::string& dataFolder,
                                    int32_t interactive, const std::string& language) {
  if (!translitEntry_ && !translitSized_) {
    if (!translitHandle_) translitHandle_ = Library(options_.translitLibrary);
    if (!translitHandle_) {
      throw ConversionError("Transliteration", "The transliteration library " + options_.translitLibrary.string() +
                                                   " cannot be loaded: " + translitHandle_.error());
    }
    // The entry that is told the buffer's size, where the library has it.
    translitSized_ = translitHandle_.symbol<void*>("get_isc_frm_asc_n");
    translitEntry_ = translitHandle_.symbol<void*>("get_isc_frm_asc");
    if (!translitEntry_ && !translitSized_) {
      throw ConversionError("Transliteration", "The transliteration library " + options_.translitLibrary.string() +
                                                   " has no get_isc_frm_asc entry");
    }
  }
  std::vector<unsigned char> source(phrase.begin(), phrase.end());
  source.push_back(0);
  // The buffer is the whole phrase buffer with a guard zero after it. The sized entry answers minus the size it
  // needs when a reading does not fit; the buffer then grows once and the phrase is read again.
  std::vector<unsigned char> buffer(PhraseBuffer.begin(), PhraseBuffer.end());
  buffer.push_back(0);
  if (translitSized_) {
    auto sized = reinterpret_cast<GetIscFrmAscSizedFn>(translitSized_);
    int32_t got = sized(source.data(), buffer.data(), static_cast<int32_t>(buffer.size() - 1), dataFolder.c_str(),
                        interactive, "", language.c_str());
    if (got < 0 && static_cast<size_t>(-static_cast<int64_t>(got)) > buffer.size() - 1) {
      buffer.assign(static_cast<size_t>(-static_cast<int64_t>(got)) + 1, ' ');
      buffer.back() = 0;
      sized(source.data(), buffer.data(), static_cast<int32_t>(buffer.size() - 1), dataFolder.c_str(), interactive,
            "", language.c_str());
    }
  } else {
    reinterpret_cast<GetIscFrmAscFn>(translitEntry_)(source.data(), buffer.data(), dataFolder.c_str(),
                                                     interactive, "", language.c_str());
  }
  PhraseBuffer.assign(reinterpret_cast<const char*>(buffer.data()), std::max(buffer.size() - 1, kPhraseBufferChars));
}

void ConvFrontModule::setWordChooser(WordChooser chooser) {
  std::lock_guard lock(bindings_);
  chooser_ = std::move(chooser);
}

std::optional<std::string> ConvFrontModule::chooseWord(const WordChoice& choice) {
  WordChooser chooser;
  {
    std::lock_guard lock(bindings_);
    chooser = chooser_;
  }
  if (!chooser) return std::nullopt;
  return chooser(choice);
}

namespace {

std::string removeEngMark(std::string_view text) {
  constexpr std::string_view kOpen = "(((";
  constexpr std::string_view kClose = ")))";
  std::string out;
  out.reserve(text.size());
  size_t copy = 0;
  size_t search = 0;
  while (true) {
    size_t open = text.find(kOpen, search);
    if (open == std::string_view::npos) break;
    size_t close = text.find(kClose, open);
    out.append(text.substr(copy, open - copy));
    if (close == std::string_view::npos) {
      out.append(text.substr(open + kOpen.size()));
      return out;
    }
    out.append(text.substr(open + kOpen.size(), close - open - kOpen.size()));
    copy = close + kClose.size();
    search = close;
  }
  out.append(text.substr(copy));
  return out;
}

}  // namespace

// ---- ClsNewModara ----

ClsNewModara::ClsNewModara() : module_(ConvFrontModule::process()) {}

ClsNewModara::ClsNewModara(std::shared_ptr<ConvFrontModule> module) : module_(std::move(module)) {}

std::string ClsNewModara::ConvertCode(std::string_view InPutString, int32_t InputCode, int32_t OutputCode) {
  ConvFrontModule& m = *module_;
  {
    std::lock_guard turn(m.englishTurn_);
    m.LastOutputCode = OutputCode;
  }
  if (InPutString.empty()) return {};

  // Engine road: these two families reach every other code through the suchi hub. The engine is told where
  // its tables are; the process's current directory is the user's and stays as it is.
  if ((InputCode == kCodeEngineFamilyA || InputCode == kCodeEngineFamilyB) && OutputCode != kCodeSuchiHub) {
    if (trimBlanks(InPutString).empty()) return std::string(InPutString);
    const fs::path tables = findNoCase(m.appPath(), "ConvDll");
    std::string hub = m.engine().convert(InPutString, InputCode, kCodeSuchiHub, tables);
    return m.engine().convert(hub, kCodeSuchiHub, OutputCode, tables);
  }

  // Exchange road: the two fonts differ only in these three bytes.
  if (InputCode == kCodeExchangeIn && OutputCode == kCodeExchangeOut) {
    std::string out(InPutString);
    for (char& c : out) {
      switch (static_cast<unsigned char>(c)) {
        case 158: c = static_cast<char>(159); break;
        case 159: c = static_cast<char>(158); break;
        case 142: c = static_cast<char>(129); break;
        default: break;
      }
    }
    return out;
  }

  if (InputCode == kCodeEnglish) {
    std::lock_guard turn(m.englishTurn_);
    return TransliterateText(InPutString, OutputCode);
  }

  return m.textConverter().ConvertText(InPutString, InputCode, OutputCode);
}

namespace {

// Moves the bytes of `text` from `at` into `phrase` up to the first position where `stop` holds (positions count
// from 1, as the scan limits are stated that way). The byte there becomes the separator, and is taken with the
// phrase, when `keep` holds; otherwise the next phrase starts with it. A text that never stops is all taken.
// `at` moves past what was taken: the text itself is never copied, so a long text costs its length.
template <class Stop, class Keep>
void takePhrase(std::string_view text, size_t& at, std::string& phrase, std::string& separator, Stop stop, Keep keep) {
  const std::string_view rest = text.substr(at);
  for (size_t i = 1; i <= rest.size(); ++i) {
    const char c = rest[i - 1];
    if (stop(i, c)) {
      if (keep(i, c)) {
        separator = c;
        ++i;
      }
      at += i - 1;
      return;
    }
    phrase += c;
  }
  at = text.size();
}

// result = trimBlanks(result + " " + reading + separator) for a result that has no blanks at its ends: only what
// is added is looked at, so the joined text grows in time proportionate to its length.
void joinPhrase(std::string& result, std::string_view reading, std::string_view separator) {
  const bool first = result.empty();
  result += ' ';
  result += reading;
  result += separator;
  const size_t last = result.find_last_not_of(' ');
  if (last == std::string::npos) {
    result.clear();
    return;
  }
  result.resize(last + 1);
  if (first) result.erase(0, result.find_first_not_of(' '));
}

}  // namespace

// English text is cut into phrases of about 25 characters, a phrase ending at a parenthesis, comma, hyphen or
// line end; a phrase that reaches 25 characters without one is carried on to the next blank, comma, hyphen or
// line end. Each phrase is transliterated to ISCII and the phrases are joined with their separators, then the
// whole ISCII text is converted into the output code.
std::string ClsNewModara::TransliterateText(std::string_view text, int32_t OutputCode) {
  ConvFrontModule& m = *module_;
  std::string result;
  size_t at = 0;
  while (at < text.size()) {
    std::string phrase;
    std::string separator;

    takePhrase(text, at, phrase, separator, [](size_t i, char c) { return i > 25 || isFirstScanSeparator(c); },
               [](size_t i, char) { return i < 25; });

    if (phrase.size() < 25) {
      joinPhrase(result, TransliteratePhrase(phrase), separator);
      continue;
    }

    takePhrase(text, at, phrase, separator, [](size_t i, char c) { return isSecondScanSeparator(c) || i >= 30; },
               [](size_t i, char c) { return i < 30 || c != ' '; });

    // The extended phrase may run past what the transliteration library holds. It is cut after its last blank
    // within the limit (at the limit when it has none) and the rest, with the separator, is read again as the
    // start of the next phrase, so no letter is dropped or passed on untransliterated as a separator.
    if (phrase.size() > kMaxPhraseBytes) {
      size_t cut = phrase.rfind(' ', kMaxPhraseBytes);
      if (cut == std::string::npos || cut == 0) cut = kMaxPhraseBytes;
      at -= phrase.size() - cut + separator.size();
      phrase.resize(cut);
      separator.clear();
    }

    if (at < text.size()) {
      joinPhrase(result, TransliteratePhrase(phrase), separator);
      continue;
    }

    result = result + " " + TransliteratePhrase(phrase) + separator;
    result = trimBlanks(toCrLf(result, "\n"));
    return m.textConverter().ConvertText(result, kCodeIscii, OutputCode);
  }

  result = trimBlanks(toCrLf(result, std::string_view("\n\x10", 2)));
  if (result == "(" || result == ")") return result;
  TextCodeConverter& converter = m.textConverter();
  return converter.NormalizeText(converter.ConvertText(result, kCodeIscii, OutputCode));
}

std::string ClsNewModara::TransliteratePhrase(const std::string& phrase) {
  ConvFrontModule& m = *module_;
  if (phrase.empty()) return {};

  // The transliteration takes English text only (the blank up to byte 0x8F) and answers any other phrase with
  // an empty reading, so a tab or a typographic quote would make every word of its phrase vanish. Such bytes
  // stand as they are, and the English between them is transliterated piece by piece, its blanks kept.
  if (std::any_of(phrase.begin(), phrase.end(), isNotEnglishByte)) {
    std::string result;
    size_t i = 0;
    while (i < phrase.size()) {
      const bool english = !isNotEnglishByte(phrase[i]);
      size_t j = i;
      while (j < phrase.size() && isNotEnglishByte(phrase[j]) != english) ++j;
      const std::string_view piece(phrase.data() + i, j - i);
      if (!english) {
        result += piece;
      } else {
        const size_t first = piece.find_first_not_of(' ');
        if (first == std::string_view::npos) {
          result += piece;
        } else {
          const size_t last = piece.find_last_not_of(' ');
          result += piece.substr(0, first);
          result += TransliteratePhrase(std::string(piece.substr(first, last - first + 1)));
          result += piece.substr(last + 1);
        }
      }
      i = j;
    }
    m.PhraseBuffer = padded(result, ConvFrontModule::kPhraseBufferChars);
    return result;
  }

  m.PhraseBuffer.assign(ConvFrontModule::kPhraseBufferChars, ' ');

  fs::path dataFolder = m.dataFolder();
  // The setting is read once a phrase: it picks the data folder and goes to the library as it stands.
  const std::string language = m.registry().ReadValue(kHkeyLocalMachine, kProductKey, "LanguageOption");
  if (language == "Hindi") {
    dataFolder = findNoCase(dataFolder, "Hindi");
  }
  DataFolder = (dataFolder / "").string();
  std::error_code ec;
  fs::remove(fs::path(DataFolder) / "comb.txt", ec);  // a missing file is no error

  if (isNumericText(phrase)) return phrase;

  std::string mode = m.registry().ReadValue(kHkeyLocalMachine, kProductKey, "ConvMode");
  m.transliterate(phrase, DataFolder, mode == "Fast" ? 0 : 1, language);

  size_t zero = m.PhraseBuffer.find('\0');
  std::string word = trimBlanks(std::string_view(m.PhraseBuffer).substr(0, zero));
  m.PhraseBuffer = padded(word, ConvFrontModule::kPhraseBufferChars);

  if (mode == "InterActive" && HasWordChoice()) {
    m.EnglishWord = phrase;
    fs::path folder(DataFolder);
    std::optional<std::string> chosen = m.chooseWord(WordChoice{m.EnglishWord, word, folder});
    // A dialog that could not be shown leaves the phrase its own transliteration.
    if (chosen) {
      m.ChosenWord = *chosen;
      word = m.ChosenWord;
      m.PhraseBuffer = padded(word, ConvFrontModule::kPhraseBufferChars);
    }
  }
  return word;
}

bool ClsNewModara::HasWordChoice() const {
  fs::path comb = fs::path(DataFolder) / "comb.txt";
  std::error_code ec;
  if (!fs::exists(comb, ec)) return false;
  // A failure while counting means no dialog.
  std::optional<size_t> lines = countLines(comb);
  return lines && *lines != 1;
}

std::string ClsNewModara::RemoveEngMark(std::string_view EngMarkedStr) const { return removeEngMark(EngMarkedStr); }

void EngMarkPieces::add(std::string_view piece) {
  open_.append(piece);
  open_ = removeEngMark(open_);
  size_t settle = open_.find("(((");
  if (settle == std::string::npos) {
    settle = open_.size();
    while (settle > 0 && open_.size() - settle < 2 && open_[settle - 1] == '(') --settle;
  }
  settled_.append(open_, 0, settle);
  open_.erase(0, settle);
}

std::string EngMarkPieces::text() const { return settled_ + open_; }

}  // namespace karvelo
