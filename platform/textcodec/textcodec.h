// TextCodeConverter: re-encodes a text from one font code to another over the GlyphRecoder engine, and the
// engine binding that it shares with the conversion front.
//
// Texts are 8-bit bytes in the encoding that their font code names (std::string), never Unicode.
//
// The engine library is loaded by its file name at the first conversion and bound by its export name. It reads
// its pair tables from its table folder ("ConvDll" of the install folder). A conversion that the engine refuses
// (a negative result) never comes back as text: it throws ConversionError with the failure's title and text as
// the engine reported them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "files.h"
#include "loader.h"

namespace karvelo {

// Font codes that the callers of this layer name.
inline constexpr int32_t kCodeIscii = 1000105;
inline constexpr int32_t kCodeEnglish = 1100004;
inline constexpr int32_t kCodeSuchiHub = 1180102;

// A conversion that failed: the engine could not be loaded or bound, or it refused the text.
class ConversionError : public std::runtime_error {
 public:
  ConversionError(std::string title, std::string text);
  const std::string& title() const { return title_; }
  const std::string& text() const { return text_; }

 private:
  std::string title_;
  std::string text_;
};

// The install folder (AppPath): the registry value AppPath of Software\Karvelo when it names a folder, else the
// folder of the shared object that holds `anchor` (a function or object of the calling library).
std::filesystem::path installFolder(const void* anchor);

// One binding of the engine library. Threads may convert through one binding at once: the library is bound once,
// and the engine's calls are reentrant.
class GlyphEngine {
 public:
  // The room the conversion front has always given the engine's output.
  static constexpr size_t kBufferChars = 10000;

  explicit GlyphEngine(std::filesystem::path library);
  ~GlyphEngine();
  GlyphEngine(const GlyphEngine&) = delete;
  GlyphEngine& operator=(const GlyphEngine&) = delete;

  // Converts `text` with the engine, which reads its tables from `tableFolder` (named to the engine, which must
  // then have GlyphRecoderInFolder; empty: the current directory).
  // The library is loaded at the first call. A text that holds zero bytes is converted piece by piece between
  // them and the zero bytes are kept, since the engine stops at the first one. Throws ConversionError with the
  // title and text of the engine's failure.
  std::string convert(std::string_view text, int32_t sourceCode, int32_t targetCode,
                      const std::filesystem::path& tableFolder = {});
  // The same, appended to `out` (a long text converted piece by piece grows one string). On a failure `out`
  // holds what the pieces before it gave.
  void appendConverted(std::string& out, std::string_view text, int32_t sourceCode, int32_t targetCode,
                       const std::filesystem::path& tableFolder = {});

  const std::filesystem::path& library() const { return library_; }

 private:
  void bind();
  void convertPiece(std::string& out, std::string_view piece, int32_t sourceCode, int32_t targetCode,
                    const std::filesystem::path& tableFolder);

  std::filesystem::path library_;
  std::mutex binding_;
  Library handle_;
  void* plain_ = nullptr;
  void* sized_ = nullptr;
  void* inFolder_ = nullptr;
  void* lastFailure_ = nullptr;
};

class TextCodeConverter {
 public:
  // Over the engine of the install folder: <AppPath>/libGlyphRecoder.so with its tables in <AppPath>/ConvDll.
  TextCodeConverter();
  // Over a given engine library and table folder (hosts and tests).
  TextCodeConverter(std::filesystem::path engineLibrary, std::filesystem::path tableFolder);

  // The whole text in the target encoding. An empty text gives an empty text without touching the engine.
  // A run of English text between "(((" and ")))" comes back as it was, marks included; an opening mark without
  // a closing one keeps the rest of the text as English. The engine is told its table folder
  // (GlyphRecoderInFolder); the caller's current directory is never changed. Throws ConversionError.
  std::string ConvertText(std::string_view text, int32_t sourceCode, int32_t targetCode);

  // The correction applied to a converted text: every zero byte and every byte 127 (DEL) is removed. No font
  // layout of the system gives either byte a glyph; a zero byte would cut the text short for every C caller
  // and DEL shows as an empty box. Everything else is returned as it stands, in the same code.
  std::string NormalizeText(std::string_view text) const;

  // Longest stretch of text handed to the engine in one call: the engine refuses a result over 1000 bytes,
  // and a converted text may run to a few times the length of its source (conjunct glyphs, the marks around
  // English letters), so a longer stretch is cut after a line end, a blank or a tab.
  static constexpr size_t kPieceBytes = 250;
  // A word longer than a piece is handed over whole up to this length rather than cut inside.
  static constexpr size_t kLongestPieceBytes = 500;

 private:
  void convertPlain(std::string& out, std::string_view text, int32_t sourceCode, int32_t targetCode);

  GlyphEngine engine_;
  std::filesystem::path tableFolder_;
};

}  // namespace karvelo
