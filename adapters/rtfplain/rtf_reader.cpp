// The RTF reader: a byte loop over groups, control words with their numbers, control symbols, hexadecimal
// escapes and binary data, driven by a keyword table; the text of the body goes through a chunk buffer to the
// caller's sink.
#include "rtf_reader.h"

#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cp1252.h"

namespace karvelo::rtf {
namespace {

// ---- Properties. The property keywords write them and groups save and restore them; nothing of the
// delivered text depends on them, except the face, the weight and the \uc count of a reading by runs.

struct CharProps {
  uint8_t bold = 0, underline = 0, italic = 0;
  int32_t font = -1;     // the \f number; -1: the document's default face
  int32_t fallback = 1;  // \ucN: the characters after a \uN that stand in for it
};
struct ParaProps {
  int32_t leftIndent = 0, rightIndent = 0, firstIndent = 0;
  uint8_t justification = 0;
};
struct SectionProps {
  int32_t columns = 0;
  uint8_t breakKind = 0;
  int32_t pageNumberX = 0, pageNumberY = 0;
  uint8_t pageNumberFormat = 0;
};
struct DocProps {
  int32_t pageWidth = 0, pageHeight = 0, marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0,
          firstPage = 0;
  uint8_t facingPages = 0, landscape = 0;
};
struct Properties {
  CharProps chp;
  ParaProps pap;
  SectionProps sep;
  DocProps dop;
};

enum class Prop {
  Bold, Underline, Italic,
  LeftIndent, RightIndent, FirstIndent, Justification,
  Columns, BreakKind, PageNumberX, PageNumberY, PageNumberFormat,
  PageWidth, PageHeight, MarginLeft, MarginRight, MarginTop, MarginBottom, FirstPage, FacingPages, Landscape,
};

enum class Kind { Char, Dest, Prop, Special };
enum class Special { Bin, Hex, SkipDest };

struct Keyword {
  std::string_view word;
  int32_t defaultValue;
  bool useDefault;  // the default is the value whatever number follows
  Kind kind;
  int32_t index;    // the byte (Char), the Prop, the Special
};

constexpr int32_t p(Prop x) { return static_cast<int32_t>(x); }
constexpr int32_t s(Special x) { return static_cast<int32_t>(x); }

// Looked up from the first row on, letter case included.
constexpr std::array<Keyword, 82> kKeywords = {{
    {"b", 1, false, Kind::Prop, p(Prop::Bold)},
    {"u", 1, false, Kind::Prop, p(Prop::Underline)},
    {"i", 1, false, Kind::Prop, p(Prop::Italic)},
    {"li", 0, false, Kind::Prop, p(Prop::LeftIndent)},
    {"ri", 0, false, Kind::Prop, p(Prop::RightIndent)},
    {"fi", 0, false, Kind::Prop, p(Prop::FirstIndent)},
    {"cols", 1, false, Kind::Prop, p(Prop::Columns)},
    {"sbknone", 0, true, Kind::Prop, p(Prop::BreakKind)},
    {"sbkcol", 1, true, Kind::Prop, p(Prop::BreakKind)},
    {"sbkeven", 2, true, Kind::Prop, p(Prop::BreakKind)},
    {"sbkodd", 3, true, Kind::Prop, p(Prop::BreakKind)},
    {"sbkpage", 4, true, Kind::Prop, p(Prop::BreakKind)},
    {"pgnx", 0, false, Kind::Prop, p(Prop::PageNumberX)},
    {"pgny", 0, false, Kind::Prop, p(Prop::PageNumberY)},
    {"pgndec", 0, true, Kind::Prop, p(Prop::PageNumberFormat)},
    {"pgnucrm", 1, true, Kind::Prop, p(Prop::PageNumberFormat)},
    {"pgnlcrm", 2, true, Kind::Prop, p(Prop::PageNumberFormat)},
    {"pgnucltr", 3, true, Kind::Prop, p(Prop::PageNumberFormat)},
    {"pgnlcltr", 4, true, Kind::Prop, p(Prop::PageNumberFormat)},
    {"qc", 2, true, Kind::Prop, p(Prop::Justification)},
    {"ql", 0, true, Kind::Prop, p(Prop::Justification)},
    {"qr", 1, true, Kind::Prop, p(Prop::Justification)},
    {"qj", 3, true, Kind::Prop, p(Prop::Justification)},
    {"paperw", 12240, false, Kind::Prop, p(Prop::PageWidth)},
    {"paperh", 15480, false, Kind::Prop, p(Prop::PageHeight)},
    {"margl", 1800, false, Kind::Prop, p(Prop::MarginLeft)},
    {"margr", 1800, false, Kind::Prop, p(Prop::MarginRight)},
    {"margt", 1440, false, Kind::Prop, p(Prop::MarginTop)},
    {"margb", 1440, false, Kind::Prop, p(Prop::MarginBottom)},
    {"pgnstart", 1, true, Kind::Prop, p(Prop::FirstPage)},
    {"facingp", 1, true, Kind::Prop, p(Prop::FacingPages)},
    {"landscape", 1, true, Kind::Prop, p(Prop::Landscape)},
    {"par", 0, false, Kind::Char, 0x0A},
    {"\n", 0, false, Kind::Char, 0x0A},  // a backslash before a line break
    {"\r", 0, false, Kind::Char, 0x0A},
    {"tab", 0, false, Kind::Char, 0x09},
    {"ldblquote", 0, false, Kind::Char, 0x93},
    {"rdblquote", 0, false, Kind::Char, 0x94},
    {"bin", 0, false, Kind::Special, s(Special::Bin)},
    {"*", 0, false, Kind::Special, s(Special::SkipDest)},
    {"'", 0, false, Kind::Special, s(Special::Hex)},
    {"author", 0, false, Kind::Dest, 0},
    {"buptim", 0, false, Kind::Dest, 0},
    {"colortbl", 0, false, Kind::Dest, 0},
    {"comment", 0, false, Kind::Dest, 0},
    {"creatim", 0, false, Kind::Dest, 0},
    {"doccomm", 0, false, Kind::Dest, 0},
    {"fonttbl", 0, false, Kind::Dest, 0},
    {"footer", 0, false, Kind::Dest, 0},
    {"footerf", 0, false, Kind::Dest, 0},
    {"footerl", 0, false, Kind::Dest, 0},
    {"footerr", 0, false, Kind::Dest, 0},
    {"footnote", 0, false, Kind::Dest, 0},
    {"ftncn", 0, false, Kind::Dest, 0},
    {"ftnsep", 0, false, Kind::Dest, 0},
    {"ftnsepc", 0, false, Kind::Dest, 0},
    {"header", 0, false, Kind::Dest, 0},
    {"headerf", 0, false, Kind::Dest, 0},
    {"headerl", 0, false, Kind::Dest, 0},
    {"headerr", 0, false, Kind::Dest, 0},
    {"info", 0, false, Kind::Dest, 0},
    {"keywords", 0, false, Kind::Dest, 0},
    {"operator", 0, false, Kind::Dest, 0},
    {"pict", 0, false, Kind::Dest, 0},
    {"printim", 0, false, Kind::Dest, 0},
    {"private1", 0, false, Kind::Dest, 0},
    {"revtim", 0, false, Kind::Dest, 0},
    {"rxe", 0, false, Kind::Dest, 0},
    {"stylesheet", 0, false, Kind::Dest, 0},
    {"subject", 0, false, Kind::Dest, 0},
    {"tc", 0, false, Kind::Dest, 0},
    {"title", 0, false, Kind::Dest, 0},
    {"txe", 0, false, Kind::Dest, 0},
    {"xe", 0, false, Kind::Dest, 0},
    {"{", 0, false, Kind::Char, 0x7B},
    {"}", 0, false, Kind::Char, 0x7D},
    {"\\", 0, false, Kind::Char, 0x5C},
    {"lquote", 0, false, Kind::Char, 0x91},
    {"rquote", 0, false, Kind::Char, 0x92},
    {"bullet", 0, false, Kind::Char, 0x95},
    {"endash", 0, false, Kind::Char, 0x96},
    {"emdash", 0, false, Kind::Char, 0x97},
}};

// A keyword and its number are held in buffers of 30 and 20 characters with their terminators: longer ones
// are read to their end and cut to 29 letters and 19 digits.
constexpr size_t kMaxKeyword = 29;
constexpr size_t kMaxDigits = 19;

// The chunk buffer holds up to 51 characters.
constexpr size_t kChunkSize = 51;
// A run of a reading by runs is handed over after this many characters at the latest.
constexpr size_t kMaxRun = 4096;

enum class DestState : uint8_t { Normal, Skip, FontTable };
enum class InputState : uint8_t { Normal, Binary, Hex };

// What a group restores when it closes. The properties are saved only by a group that changes them (on their
// first change inside it), so a group costs three bytes until it does: a run of bare braces costs next to
// nothing.
struct GroupState {
  DestState dest;
  InputState input;
  bool savedProps;  // the properties as they stood at its opening are on top of the saved-properties stack
};

// One call of the reader; nests are refused (the sink must not read another file from inside a delivery).
thread_local bool t_reading = false;

enum class Step { Ok, Fail };

class Reader {
 public:
  Reader(std::FILE* stream, RtfTextSink sink) : stream_(stream), sink_(sink) {}
  Reader(std::FILE* stream, RtfRunSink sink, void* context)
      : stream_(stream), sink_(nullptr), runSink_(sink), context_(context), byRuns_(true) {}

  int32_t run() {
    if (parse() == Step::Fail) return 1;
    if (byRuns_) return deliverRun() == Step::Fail ? 1 : 0;
    if (deliver() == Step::Fail) return 1;  // the rest of the buffer, also when empty
    return 0;
  }

 private:
  // ---- The stream, byte by byte with one byte of push-back.
  int next() {
    if (pushed_ >= 0) {
      int c = pushed_;
      pushed_ = -1;
      return c;
    }
    return std::getc(stream_);
  }
  void putBack(int c) { pushed_ = c; }

  Step parse() {
    int c;
    while ((c = next()) != EOF) {
      const auto byte = static_cast<unsigned char>(c);
      if (input_ == InputState::Binary) {
        if (parseChar(byte) == Step::Fail) return Step::Fail;
        continue;
      }
      Step step = Step::Ok;
      switch (byte) {
        case '{': step = pushGroup(); break;
        case '}': step = popGroup(); break;
        case '\\': step = parseKeyword(); break;
        case 0x0D:
        case 0x0A: break;
        default:
          if (input_ == InputState::Normal) {
            step = parseChar(byte);
          } else {
            step = hexDigit(byte);
          }
      }
      if (step == Step::Fail) return Step::Fail;
    }
    // A stream that stopped on a read error (a folder, a failing disk) has not been read to its end.
    if (std::ferror(stream_)) return Step::Fail;
    return groups_.empty() ? Step::Ok : Step::Fail;
  }

  Step hexDigit(unsigned char byte) {
    int digit;
    if (byte >= '0' && byte <= '9') {
      digit = byte - '0';
    } else if (byte >= 'a' && byte <= 'f') {
      digit = byte - 'a' + 10;
    } else if (byte >= 'A' && byte <= 'F') {
      digit = byte - 'A' + 10;
    } else {
      return Step::Fail;
    }
    hexValue_ = hexValue_ * 16 + digit;
    if (++hexDigits_ < 2) return Step::Ok;
    Step step = parseChar(static_cast<unsigned char>(hexValue_));
    hexValue_ = 0;
    hexDigits_ = 0;
    input_ = InputState::Normal;
    return step;
  }

  Step parseKeyword() {
    int c = next();
    if (c == EOF) return Step::Fail;
    if (!isLetter(c)) {
      // A control symbol: the one character, no number; the byte after it is not read.
      char symbol = static_cast<char>(c);
      return translateKeyword(std::string_view(&symbol, 1), false, 0);
    }
    char word[kMaxKeyword + 1];
    size_t length = 0;
    while (c != EOF && isLetter(c)) {
      if (length < kMaxKeyword) word[length++] = static_cast<char>(c);
      c = next();
    }
    bool negative = false;
    if (c == '-') {
      negative = true;
      c = next();
      if (c == EOF) return Step::Fail;
    }
    bool hasNumber = false;
    int64_t magnitude = 0;
    size_t digits = 0;
    while (c != EOF && c >= '0' && c <= '9') {
      hasNumber = true;
      if (digits < kMaxDigits) {
        ++digits;
        // Past the 32-bit range the value stays clipped; the digits are still read.
        if (magnitude <= INT32_MAX) magnitude = magnitude * 10 + (c - '0');
      }
      c = next();
    }
    int32_t number = 0;
    if (hasNumber) {
      const int32_t clipped = magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t>(magnitude);
      number = negative ? -clipped : clipped;
    }
    if (c != ' ' && c != EOF) putBack(c);
    return translateKeyword(std::string_view(word, length), hasNumber, number);
  }

  static bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

  Step translateKeyword(std::string_view word, bool hasNumber, int32_t number) {
    if (byRuns_) {
      Step step = Step::Ok;
      if (runKeyword(word, hasNumber, number, step)) {
        skipIfUnknown_ = false;
        return step;
      }
    }
    const Keyword* found = nullptr;
    for (const auto& k : kKeywords) {
      if (k.word == word) {
        found = &k;
        break;
      }
    }
    if (!found) {
      if (skipIfUnknown_) dest_ = DestState::Skip;
      skipIfUnknown_ = false;
      return Step::Ok;
    }
    skipIfUnknown_ = false;
    switch (found->kind) {
      case Kind::Prop:
        applyProperty(static_cast<Prop>(found->index),
                      (found->useDefault || !hasNumber) ? found->defaultValue : number);
        return Step::Ok;
      case Kind::Char: return parseChar(static_cast<unsigned char>(found->index));
      case Kind::Dest: dest_ = DestState::Skip; return Step::Ok;
      case Kind::Special: return parseSpecial(static_cast<Special>(found->index), number);
    }
    return Step::Ok;
  }

  // The keywords that only a reading by runs acts on: the font table, the face, the weight's reset, the
  // Unicode characters and the table's cells and rows. False for any other keyword.
  bool runKeyword(std::string_view word, bool hasNumber, int32_t number, Step& step) {
    if (word == "fonttbl") {
      if (dest_ != DestState::Skip) dest_ = DestState::FontTable;
    } else if (word == "f") {
      if (dest_ == DestState::FontTable) {
        fontEntry_ = number;
        fontName_.clear();
      } else if (dest_ == DestState::Normal) {
        saveProps();
        props_.chp.font = number;
      }
    } else if (word == "deff") {
      deff_ = number;
    } else if (word == "plain") {
      if (dest_ == DestState::Normal) {
        saveProps();
        props_.chp.bold = props_.chp.underline = props_.chp.italic = 0;
        props_.chp.font = -1;
      }
    } else if (word == "uc") {
      if (dest_ != DestState::Skip) {
        saveProps();
        props_.chp.fallback = number < 0 ? 0 : number;
      }
    } else if (word == "u" && hasNumber) {
      if (dest_ == DestState::Skip) return true;
      if (dest_ == DestState::Normal) step = emitUnit(static_cast<char16_t>(number < 0 ? number + 65536 : number));
      fallbackLeft_ = props_.chp.fallback;
    } else if (word == "cell") {
      step = parseChar(0x09);
    } else if (word == "row" || word == "line") {
      step = parseChar(0x0A);
    } else {
      return false;
    }
    return true;
  }

  void saveProps() {
    if (!groups_.empty() && !groups_.back().savedProps) {
      savedProps_.push_back(props_);
      groups_.back().savedProps = true;
    }
  }

  void applyProperty(Prop prop, int32_t value) {
    if (dest_ != DestState::Normal) return;
    saveProps();
    const auto low = static_cast<uint8_t>(value);
    switch (prop) {
      case Prop::Bold: props_.chp.bold = low; break;
      case Prop::Underline: props_.chp.underline = low; break;
      case Prop::Italic: props_.chp.italic = low; break;
      case Prop::LeftIndent: props_.pap.leftIndent = value; break;
      case Prop::RightIndent: props_.pap.rightIndent = value; break;
      case Prop::FirstIndent: props_.pap.firstIndent = value; break;
      case Prop::Justification: props_.pap.justification = low; break;
      case Prop::Columns: props_.sep.columns = value; break;
      case Prop::BreakKind: props_.sep.breakKind = low; break;
      case Prop::PageNumberX: props_.sep.pageNumberX = value; break;
      case Prop::PageNumberY: props_.sep.pageNumberY = value; break;
      case Prop::PageNumberFormat: props_.sep.pageNumberFormat = low; break;
      case Prop::PageWidth: props_.dop.pageWidth = value; break;
      case Prop::PageHeight: props_.dop.pageHeight = value; break;
      case Prop::MarginLeft: props_.dop.marginLeft = value; break;
      case Prop::MarginRight: props_.dop.marginRight = value; break;
      case Prop::MarginTop: props_.dop.marginTop = value; break;
      case Prop::MarginBottom: props_.dop.marginBottom = value; break;
      case Prop::FirstPage: props_.dop.firstPage = value; break;
      case Prop::FacingPages: props_.dop.facingPages = low; break;
      case Prop::Landscape: props_.dop.landscape = low; break;
    }
  }

  Step parseSpecial(Special special, int32_t number) {
    // Inside a skipped destination only \bin acts, so that its data is stepped over.
    if (dest_ == DestState::Skip && special != Special::Bin) return Step::Ok;
    switch (special) {
      case Special::Bin:
        // \binN is followed by N bytes of data (a minus sign is not read as one). Without a number, or with
        // 0, no data follows: the count is this word's own, never a number left by an earlier word or file.
        binCount_ = number < 0 ? -number : number;
        if (binCount_ > 0) input_ = InputState::Binary;
        break;
      case Special::Hex:
        input_ = InputState::Hex;
        hexValue_ = 0;
        hexDigits_ = 0;
        break;
      case Special::SkipDest: skipIfUnknown_ = true; break;
    }
    return Step::Ok;
  }

  Step parseChar(unsigned char byte) {
    if (input_ == InputState::Binary && --binCount_ <= 0) input_ = InputState::Normal;
    if (dest_ == DestState::Skip) return Step::Ok;
    if (!byRuns_) return emitChar(byte);
    if (fallbackLeft_ > 0) {
      --fallbackLeft_;
      return Step::Ok;
    }
    if (dest_ == DestState::FontTable) {
      if (byte == ';') {
        while (!fontName_.empty() && fontName_.back() == ' ') fontName_.pop_back();
        fonts_[fontEntry_] = fontName_;
        fontName_.clear();
      } else {
        fontName_ += static_cast<char>(byte);
      }
      return Step::Ok;
    }
    return emitUnit(cp1252::toUnicode(byte));
  }

  // A character of a reading by runs: a change of face or weight ends the run before it.
  Step emitUnit(char16_t unit) {
    const int32_t font = props_.chp.font >= 0 ? props_.chp.font : deff_;
    const bool bold = props_.chp.bold != 0;
    if (!run_.empty() && (font != runFont_ || bold != runBold_) && deliverRun() == Step::Fail) return Step::Fail;
    if (run_.empty()) {
      runFont_ = font;
      runBold_ = bold;
    }
    run_ += unit;
    if (run_.size() >= kMaxRun || (run_.size() > 31 && (unit == 0x20 || unit == 0x0A))) return deliverRun();
    return Step::Ok;
  }

  Step deliverRun() {
    if (run_.empty()) return Step::Ok;
    if (runSink_) {
      static const std::string kNoFace;
      const auto face = fonts_.find(runFont_);
      const RtfRun r{reinterpret_cast<const uint16_t*>(run_.data()), static_cast<uint32_t>(run_.size()),
                     (face == fonts_.end() ? kNoFace : face->second).c_str(), runBold_ ? 1 : 0};
      runSink_(&r, context_);
    }
    run_.clear();
    return Step::Ok;
  }

  // A chunk ends after its 51st character, or at a blank or line break once it holds more than 31.
  Step emitChar(unsigned char byte) {
    const size_t n = length_;
    chunk_[length_++] = byte;
    if (n == kChunkSize - 1) return deliver();
    if (n > 30 && (byte == 0x20 || byte == 0x0A)) return deliver();
    return Step::Ok;
  }

  // The chunk as a counted wide string: a 32-bit byte count, the characters, a terminating 0.
  Step deliver() {
    if (sink_) {
      std::unique_ptr<uint16_t[]> text(new (std::nothrow) uint16_t[2 + length_ + 1]);
      if (!text) return Step::Fail;
      const uint32_t bytes = static_cast<uint32_t>(length_ * 2);
      std::memcpy(text.get(), &bytes, sizeof bytes);
      for (size_t i = 0; i < length_; ++i) text[2 + i] = cp1252::toUnicode(chunk_[i]);
      text[2 + length_] = 0;
      sink_(text.get() + 2);
    }
    length_ = 0;
    return Step::Ok;
  }

  Step pushGroup() {
    if (groups_.size() >= static_cast<size_t>(kMaxGroupDepth)) return Step::Fail;
    try {
      groups_.push_back({dest_, input_, false});
    } catch (const std::bad_alloc&) {
      return Step::Fail;
    }
    input_ = InputState::Normal;  // the destination state carries into the group
    return Step::Ok;
  }

  Step popGroup() {
    if (groups_.empty()) return Step::Fail;
    const GroupState& top = groups_.back();
    if (top.savedProps) {
      props_ = savedProps_.back();
      savedProps_.pop_back();
    }
    dest_ = top.dest;
    input_ = top.input;
    groups_.pop_back();
    fallbackLeft_ = 0;  // the characters standing in for a \uN end with its group
    return Step::Ok;
  }

  std::FILE* stream_;
  RtfTextSink sink_;
  int pushed_ = -1;

  Properties props_;
  DestState dest_ = DestState::Normal;
  InputState input_ = InputState::Normal;
  int32_t binCount_ = 0;
  bool skipIfUnknown_ = false;
  int hexValue_ = 0;
  int hexDigits_ = 0;
  std::vector<GroupState> groups_;  // the group depth is its size
  std::vector<Properties> savedProps_;

  std::array<unsigned char, kChunkSize> chunk_{};
  size_t length_ = 0;

  // A reading by runs.
  RtfRunSink runSink_ = nullptr;
  void* context_ = nullptr;
  bool byRuns_ = false;
  std::map<int32_t, std::string> fonts_;  // the font table: number to face
  int32_t fontEntry_ = 0;
  std::string fontName_;
  int32_t deff_ = 0;
  int32_t fallbackLeft_ = 0;
  std::u16string run_;
  int32_t runFont_ = 0;
  bool runBold_ = false;
};

}  // namespace

int32_t readRtfStream(std::FILE* stream, RtfTextSink sink) {
  if (!stream || t_reading) return 1;
  t_reading = true;
  int32_t result;
  try {
    result = Reader(stream, sink).run();
  } catch (...) {
    result = 1;
  }
  t_reading = false;
  return result;
}

}  // namespace karvelo::rtf

namespace karvelo::rtf {

int32_t readRtfRuns(std::FILE* stream, RtfRunSink sink, void* context) {
  if (!stream || t_reading) return 1;
  t_reading = true;
  int32_t result;
  try {
    result = Reader(stream, sink, context).run();
  } catch (...) {
    result = 1;
  }
  t_reading = false;
  return result;
}

}  // namespace karvelo::rtf
