// What the text and RTF roads share inside the component: the output written under a temporary name, the
// input read as bytes, the RTF builder that stands for the hidden rich-text box, and the English runs of a
// converted text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "documenttranscoder.h"
#include "files.h"

namespace karvelo {

// The office library's Word and workbook converters, as every TranscoderModule starts with them.
std::unique_ptr<WordConverter> makeWordConverter();
std::unique_ptr<SheetConverter> makeSheetConverter();

// Whether forms can be built on the calling thread: the program has an application with forms and this is its
// thread. Qt builds widgets on that thread alone; a conversion on another thread shows none of its own.
bool formsOnThisThread();

}  // namespace karvelo

namespace karvelo::detail {

// Whether an earlier output of that name is there (a symbolic link counts, wherever it points). A stopped run
// leaves it as it was and writes nothing; with none, the stopped run's output holds what it converted.
bool outputExists(const std::filesystem::path& output);

// An output file written as a ReplacementFile in its own folder (without a name until commit(), so a run that is
// killed leaves nothing behind) and put in place of the target by commit(). Destroying it uncommitted leaves the
// target as it was and no file beside it. Write failures (a full disk) throw RunTimeError 75.
class AtomicOutput {
 public:
  explicit AtomicOutput(const std::filesystem::path& target);
  void write(std::string_view bytes);
  void commit();
  const std::filesystem::path& target() const { return target_; }
  // A write has failed (a full disk): nothing more can be written.
  bool failed() const { return failed_; }

 private:
  std::filesystem::path target_;
  ReplacementFile file_;
  bool failed_ = false;
};

// A file read as bytes, with the text stream's AtEndOfStream. Read failures throw RunTimeError 75.
class ByteReader {
 public:
  explicit ByteReader(const std::filesystem::path& file);
  ~ByteReader();
  ByteReader(const ByteReader&) = delete;
  ByteReader& operator=(const ByteReader&) = delete;
  bool atEnd();
  // Appends up to n bytes to out; gives how many.
  size_t read(size_t n, std::string& out);
  int get();  // one byte, or -1 at the end
  int peek();  // the next byte without taking it, or -1 at the end

 private:
  bool fill();
  FILE* file_ = nullptr;
  std::vector<char> buf_;
  size_t pos_ = 0, len_ = 0;
};

// A run of this many bytes without a blank or line end is no word: a piece may be cut inside it.
inline constexpr size_t kLongestWord = 1024;

// The next piece of the text road: 80 bytes, extended up to and including the next blank, tab or line end, so
// that no word is cut. A run longer than kLongestWord is cut there, after the UTF-8 continuation bytes that
// follow, so that a character of Unicode text is never cut either.
std::string readPiece(ByteReader& in);

// The rich-text box as an RTF writer: a character format for what is inserted next, text inserted at the end,
// saved as RTF (Windows-1252 with \'hh for bytes above 127; every line end a paragraph). The document streams
// to its output, so memory does not grow with the text.
class RtfOutput {
 public:
  // The font table holds the box's own face, Arial, the output font and the faces an RTF input keeps.
  RtfOutput(const std::filesystem::path& target, const std::string& outputFont,
            const std::vector<std::string>& keptFaces = {});
  void setFormat(const std::string& name, int halfPoints, bool bold, bool italic, bool underline, bool strike);
  void setBold(bool bold);
  int halfPoints() const { return size_; }
  void insert(std::string_view bytes);
  // Inserts Unicode text: ASCII as insert() does, every other character as a \uN escape with '?' for readers
  // that know no Unicode.
  void insertUnicode(std::u16string_view text);
  void commit();
  bool failed() const { return out_.failed(); }

 private:
  int fontIndex(const std::string& name) const;
  void emitFormat();
  AtomicOutput out_;
  std::vector<std::string> fonts_;
  std::string name_;
  int size_ = 17;  // the box starts in MS Sans Serif at 8.5 points
  bool bold_ = false, italic_ = false, underline_ = false, strike_ = false;
  bool lastWasCr_ = false;
};

// Splits a converted text into its parts outside and inside the English marks "(((" ... ")))", without the
// marks. An English run left open at the end of one text goes on into the next text given to the same
// splitter, so a run cut by a piece boundary is still found whole.
class EnglishRuns {
 public:
  struct Part {
    bool english;
    std::string_view text;
  };
  std::vector<Part> split(std::string_view text);
  // The text without its marks.
  std::string strip(std::string_view text);

 private:
  bool open_ = false;
};

// Sets a converted text into the box: English runs in Arial at 10 points, the rest in the output font; bold,
// italic and underline from the output font. With `unicode` the text is ISCII that goes into the box as Unicode
// (\u escapes), as code 1040109 is written in RTF.
void setConvertedText(RtfOutput& box, EnglishRuns& runs, const objFont& font, std::string_view text,
                      bool englishInOutputFont = false, bool unicode = false);

}  // namespace karvelo::detail

namespace karvelo::detail {

// Code 1040109 in a text file is Unicode text, UTF-8; the engine reads and writes that code as ISCII.
inline constexpr int32_t kCodeUnicode = 1040109;

// The product's one ISCII <-> Unicode mapping (platform/iscii), for text files in code 1040109. isciiFromUtf8
// throws std::invalid_argument on text that is not valid UTF-8.
std::string isciiFromUtf8(std::string_view utf8);
std::string utf8FromIscii(std::string_view iscii);

}  // namespace karvelo::detail
