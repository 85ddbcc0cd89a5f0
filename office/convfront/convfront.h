// ConvFront: the conversion front. Every conversion of one text in the system passes through
// ClsNewModara::ConvertCode, which picks one of four roads by the pair of font codes:
//   - the engine, twice, through the suchi hub, for the families 1690104 and 1710104;
//   - a fixed byte exchange for 1140104 -> 1260104;
//   - transliteration of romanised English (1100004) through the transliteration library, phrase by phrase,
//     with an optional choice of spelling in interactive mode;
//   - TextCodeConverter for every other pair.
// RemoveEngMark strips the English marks "(((" and ")))" from a converted text.
//
// Texts are 8-bit bytes in the encoding of their font code. A failure of the engine or of TextCodeConverter is
// not trapped: ConvertCode throws karvelo::ConversionError and the caller's own handling applies. The English
// road traps the failures of its phrase steps itself.
//
// The state that the front keeps for the life of the component (the last output code, the phrase buffer, the
// English phrase and the chosen word, the converter, registry and library bindings) is one ConvFrontModule,
// shared by every ClsNewModara of the process unless a host or a test gives one its own. Threads may convert
// through one module at once: the bindings are made once, the engine roads run side by side, and the English
// road, whose phrase buffer and chosen word are the module's, takes turns.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "registry.h"
#include "textcodec.h"

namespace karvelo {

inline constexpr int32_t kCodeExchangeIn = 1140104;
inline constexpr int32_t kCodeExchangeOut = 1260104;
inline constexpr int32_t kCodeEngineFamilyA = 1690104;
inline constexpr int32_t kCodeEngineFamilyB = 1710104;

// What the word-choice dialog is shown: the English phrase, the proposed ISCII spelling (the phrase's own
// transliteration) and the data folder whose "comb.txt" holds the alternatives.
struct WordChoice {
  std::string_view EnglishWord;
  std::string_view Proposal;
  const std::filesystem::path& DataFolder;
};

// Shows the word-choice dialog modally and returns the ISCII word that the user took, or nothing when the dialog
// could not be shown (then the phrase keeps its own transliteration).
using WordChooser = std::function<std::optional<std::string>(const WordChoice&)>;

struct ConvFrontOptions {
  std::filesystem::path appPath;          // empty: the install folder (registry AppPath, else this library's)
  std::filesystem::path engineLibrary;    // empty: <AppPath>/libGlyphRecoder.so
  std::filesystem::path translitLibrary;  // empty: <AppPath>/libtransliterate.so
  std::filesystem::path registryFile;     // empty: the user's registry store
  // The transliteration's data folder, which it writes ("comb.txt", the user's dictionary). Empty: the user's
  // own copy of <AppPath>/Data in the state folder, seeded from the install folder, which is read-only.
  std::filesystem::path dataFolder;
};

class ConvFrontModule {
 public:
  // The transliteration's output buffer is a fixed text of this many characters.
  static constexpr size_t kPhraseBufferChars = 255;

  explicit ConvFrontModule(ConvFrontOptions options = {});
  ~ConvFrontModule();
  ConvFrontModule(const ConvFrontModule&) = delete;
  ConvFrontModule& operator=(const ConvFrontModule&) = delete;

  // The module of the process, made at its first use.
  static std::shared_ptr<ConvFrontModule> process();

  // The word-choice dialog. Until one is set, the proposal is kept. Every Word and workbook converter sets it
  // when it is made, from whichever thread makes it.
  void setWordChooser(WordChooser chooser);

  const std::filesystem::path& appPath() const { return appPath_; }
  // The writable data folder of the transliteration (see ConvFrontOptions::dataFolder). Throws ConversionError
  // when the user's copy cannot be made.
  const std::filesystem::path& dataFolder();
  TextCodeConverter& textConverter();
  clsRegistry& registry();

  int32_t LastOutputCode = 0;
  std::string PhraseBuffer = std::string(kPhraseBufferChars, ' ');
  std::string EnglishWord;
  std::string ChosenWord;

 private:
  friend class ClsNewModara;

  GlyphEngine& engine();
  // Calls get_isc_frm_asc. Throws ConversionError when the library cannot be loaded or bound: English text
  // must never come out empty as if it had been converted.
  void transliterate(const std::string& phrase, const std::string& dataFolder, int32_t interactive,
                     const std::string& language);
  std::optional<std::string> chooseWord(const WordChoice& choice);

  ConvFrontOptions options_;
  // Guards the bindings made at their first use and the word-choice dialog.
  std::mutex bindings_;
  // Held by the English road and by each change of LastOutputCode. Recursive: the word-choice dialog runs an event
  // loop, in which the same thread may convert again.
  std::recursive_mutex englishTurn_;
  std::filesystem::path appPath_;
  std::filesystem::path dataFolder_;
  std::unique_ptr<TextCodeConverter> converter_;
  std::unique_ptr<clsRegistry> registry_;
  std::unique_ptr<GlyphEngine> engine_;
  Library translitHandle_;
  void* translitEntry_ = nullptr;
  void* translitSized_ = nullptr;
  WordChooser chooser_;
};

class ClsNewModara {
 public:
  ClsNewModara();
  explicit ClsNewModara(std::shared_ptr<ConvFrontModule> module);

  // The text converted from InputCode to OutputCode; the input is never changed. Throws ConversionError when
  // the engine or TextCodeConverter fails.
  std::string ConvertCode(std::string_view InPutString, int32_t InputCode, int32_t OutputCode);

  // The text without English marks: every "(((" ... ")))" pair is removed and the text between and around the
  // marks kept in order; an opening mark without a closing one is dropped, a closing mark without an opening
  // one stays.
  std::string RemoveEngMark(std::string_view EngMarkedStr) const;

  // The transliteration data folder of the latest phrase, with its trailing separator.
  std::string DataFolder;

  // The transliteration library's phrase and reading buffers hold 49 bytes and a terminating zero; a longer
  // phrase is cut at a blank before it is handed over, and the rest goes on as the next phrase.
  static constexpr size_t kMaxPhraseBytes = 49;

 private:
  std::string TransliterateText(std::string_view text, int32_t OutputCode);
  std::string TransliteratePhrase(const std::string& phrase);
  bool HasWordChoice() const;

  std::shared_ptr<ConvFrontModule> module_;
};

// RemoveEngMark over a text that comes in pieces, as the Word road converts a long English run: the text is
// what stripping the marks again from everything converted so far at every piece gives,
// RemoveEngMark(...RemoveEngMark(RemoveEngMark(p1) + p2)... + pn), byte for byte, in time that grows with its
// length. Everything before the first "(((" is copied as it stands by every later strip, so only the text from
// there (or the last one or two '(' that may open a mark with the next piece) is read again.
class EngMarkPieces {
 public:
  void add(std::string_view piece);
  // The text so far.
  std::string text() const;

 private:
  std::string settled_;  // holds no "(((" and does not end in '('
  std::string open_;
};

// Whether a text reads as a number by the numeric rules of US English: blanks around it, a sign before or after
// it, a "$", digits with grouping commas, one decimal point, an exponent; or "&H"/"&O" with hex or octal digits.
bool isNumericText(std::string_view text);

}  // namespace karvelo
