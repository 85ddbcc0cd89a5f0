// The sample conversions of plain text and RTF: the first 2,000 or so characters of a text file, or 3,000 of
// the text of an RTF file, converted into a plain text or an RTF preview. The RTF preview is built in memory
// (the sample is small) the way the rich-text box built it, with English runs in Arial.
#include <fstream>
#include <sstream>

#include "convfront.h"
#include "cp1252.h"
#include "files.h"
#include "formats.h"
#include "runner.h"
#include "sourceview.h"

namespace fs = std::filesystem;

namespace karvelo::sourceview {

namespace {

// With this input code SampleTxtToRtf skips ConvertCode, inserts the filtered text as it stands
// and sets the tail in Times New Roman.
constexpr int32_t kEnglish = 1100004;
// Compared with SampleCount, which counts filtered bytes before conversion. The piece that reaches
// the limit is left out whole: at 1,950 counted, a piece of 90 makes 2,040 and is not converted.
constexpr int64_t kTextLimit = 2000;
constexpr int64_t kRtfLimit = 3000;

// The hidden rich-text box: a character format for what is inserted next, and the whole content saved as RTF.
class RtfBox {
 public:
  void clear() { runs_.clear(); }
  // Only sets the format for the next insert; no run exists until text arrives. RTF's \fs counts
  // half-points, so 10 points is stored as 20.
  void setFormat(const std::string& name, int32_t points, bool b, bool i, bool u, bool strike) {
    fmt_ = Run{name, points * 2, b, i, u, strike, {}};
  }
  void insert(std::string_view bytes) {
    if (bytes.empty()) return;
    // Text in an unchanged format joins the last run, so successive pieces in one font give a
    // single run in the file.
    if (runs_.empty() || !same(runs_.back(), fmt_)) {
      runs_.push_back(fmt_);
      runs_.back().text.clear();
    }
    runs_.back().text.append(bytes);
  }
  // Throws std::runtime_error when the file cannot be written (the preview stays as it was).
  void save(const fs::path& file) const {
    // A font's place in this list is its \f number. The default font must stay first, because
    // \deff0 and the opening \f0 refer to it; the others follow in order of first use.
    std::vector<std::string> fonts{"MS Sans Serif"};
    for (const Run& r : runs_)
      if (std::find(fonts.begin(), fonts.end(), r.name) == fonts.end()) fonts.push_back(r.name);
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    for (size_t k = 0; k < fonts.size(); ++k) rtf += "{\\f" + std::to_string(k) + "\\fnil\\fcharset0 " + escape(fonts[k], true) + ";}";
    rtf += "}\r\n\\viewkind4\\uc1\\pard\\plain\\f0\\fs17 ";
    for (const Run& r : runs_) {
      const size_t f = std::find(fonts.begin(), fonts.end(), r.name) - fonts.begin();
      // \plain resets the character format, so bold or italic from the run before does not carry
      // over.
      rtf += "\\plain\\f" + std::to_string(f) + "\\fs" + std::to_string(r.halfPoints);
      if (r.bold) rtf += "\\b";
      if (r.italic) rtf += "\\i";
      if (r.underline) rtf += "\\ul";
      if (r.strike) rtf += "\\strike";
      // The blank ends the last control word and is not shown. Without it, a run in size 10
      // starting with "5" would read as \fs205.
      rtf += ' ';
      rtf += escape(r.text, false);
    }
    rtf += "\\par\r\n}\r\n";
    if (!replaceFile(file, rtf, Durability::Scratch, ".")) throw std::runtime_error("cannot write " + file.string());
  }

 private:
  struct Run {
    std::string name;
    int32_t halfPoints = 17;
    bool bold = false, italic = false, underline = false, strike = false;
    std::string text{};
  };
  static bool same(const Run& a, const Run& b) {
    return a.name == b.name && a.halfPoints == b.halfPoints && a.bold == b.bold && a.italic == b.italic &&
           a.underline == b.underline && a.strike == b.strike;
  }
  // With `name` set the bytes go into the font table, where ";" ends an entry and so is written as
  // hex, as are line breaks and tabs. In run text those two become \par and \tab. Bytes from 0x80
  // up are written in hex too: 0xE9 gives \'e9.
  static std::string escape(std::string_view bytes, bool name) {
    static const char* hex = "0123456789abcdef";
    std::string r;
    for (size_t i = 0; i < bytes.size(); ++i) {
      // Unsigned, so that bytes from 0x80 up compare correctly and c >> 4 stays a valid index into
      // `hex`.
      const unsigned char c = bytes[i];
      if (!name && (c == '\r' || c == '\n')) {
        // CR LF is one line break, so its second byte is skipped; a lone CR or LF also gives one
        // \par.
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        r += "\\par\r\n";
      } else if (!name && c == '\t') {
        r += "\\tab ";
      } else if (c == '\\' || c == '{' || c == '}') {
        r += '\\';
        r += static_cast<char>(c);
      } else if (c >= 0x80 || c < 0x20 || (name && c == ';')) {
        r += "\\'";
        r += hex[c >> 4];
        r += hex[c & 15];
      } else {
        r += static_cast<char>(c);
      }
    }
    return r;
  }
  Run fmt_ = [] {
    Run r;
    r.name = "MS Sans Serif";
    return r;
  }();
  std::vector<Run> runs_;
};

// The marked-run insertion: English runs "(((" ... ")))" in Arial 10, the text before them in the output font,
// the tail in `tail`; the marks themselves are never inserted. An unclosed run takes the rest, with no tail.
void insertMarked(RtfBox& box, std::string_view s, const PreviewFont& font, const std::string& tail) {
  // For "ab(((cd)))ef", open is 2 and close is 7: "ab" goes in the output font, "cd" in Arial, and
  // start becomes 10, leaving "ef" for the tail. The closing mark is sought only after an opening
  // one, so a stray ")))" stays as text.
  size_t start = 0;
  for (;;) {
    const size_t open = s.find("(((", start);
    if (open == std::string_view::npos) break;
    box.setFormat(font.Name, font.Size, font.Bold, font.Italic, font.Underline, false);
    box.insert(s.substr(start, open - start));
    const size_t close = s.find(")))", open + 3);
    box.setFormat("Arial", 10, font.Bold, font.Italic, font.Underline, false);
    if (close == std::string_view::npos) {
      box.insert(s.substr(open + 3));
      return;
    }
    box.insert(s.substr(open + 3, close - open - 3));
    start = close + 3;
  }
  // Text without any marks never enters the loop's insertions, so all of it is set in the tail
  // font.
  box.setFormat(tail, font.Size, font.Bold, font.Italic, font.Underline, false);
  box.insert(s.substr(start));
}

// Reads the input in pieces of at most 130 bytes, running on to a blank where one comes soon
// enough, so that words are seldom split between two conversions.
class ByteFile {
 public:
  explicit ByteFile(const std::string& file) : in_(file, std::ios::binary) {
    if (!in_) throw std::runtime_error("cannot read " + file);
  }
  bool atEnd() { return in_.peek() == std::char_traits<char>::eof(); }
  // 80 bytes, then at most 50 more up to and including the first blank.
  std::string piece() {
    std::string p(80, '\0');
    in_.read(p.data(), 80);
    // The last piece may be shorter than 80 bytes; without the resize its zero padding would pass
    // for text.
    p.resize(static_cast<size_t>(in_.gcount()));
    for (int i = 0; i < 50 && !atEnd(); ++i) {
      const char c = static_cast<char>(in_.get());
      p += c;
      if (c == ' ') break;
    }
    // A read error also ends the loops above, so it is checked here to keep it from passing for
    // the end of the file.
    if (in_.bad()) throw std::runtime_error("cannot read the input");
    return p;
  }

 private:
  std::ifstream in_;
};

// Must run before the output is emptied, or the input itself would be lost. Comparing the files
// rather than the names also catches links. With the error code, a preview that does not exist yet
// gives false instead of throwing.
void refuseInputAsOutput(const std::string& in, const std::string& out) {
  std::error_code ec;
  if (fs::equivalent(in, out, ec)) throw std::runtime_error("the preview would be written over its input");
}

}  // namespace

std::string FilterPiece(std::string_view r) {
  std::string p;
  const size_t n = r.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = r[i];
    // Of two adjacent break bytes only the second is kept, and a single one becomes a blank:
    // "a\r\nb" gives "a\nb", "a\nb" gives "a b". A break in the piece's last place is kept as it
    // is, since nothing after it can be seen.
    if ((c == 13 || c == 10) && i + 1 < n) {
      const unsigned char next = r[i + 1];
      if (next == 13 || next == 10) {
        c = next;
        ++i;
      } else {
        c = 32;
      }
    }
    // Code 31 and a following byte from 45 to 54 are dropped together, along with a 30 right after
    // them: 31, 50, 30, "A" leaves "A". A 31 followed by anything else is kept.
    if (c == 31 && i + 1 < n && static_cast<unsigned char>(r[i + 1]) >= 45 && static_cast<unsigned char>(r[i + 1]) <= 54) {
      i += 1;
      if (i + 1 < n && r[i + 1] == 30) ++i;
      continue;
    }
    // Code 239 is dropped with its next byte only when that byte is 48 to 57 or 64 to 75;
    // otherwise both are treated as ordinary bytes.
    if (c == 239 && i + 1 < n) {
      const unsigned char next = r[i + 1];
      if ((next >= 48 && next <= 57) || (next >= 64 && next <= 75)) {
        ++i;
        continue;
      }
    }
    if (c != 30) p += static_cast<char>(c);
  }
  return p;
}

// Chooses one of the four sample roads from the two connect strings. Shared descriptors take
// precedence over this object's own. An output that is not text is treated as RTF, and an input
// that is neither text nor RTF does nothing.
void MyDataSrc::SampleText() {
  auto in = state_.SharedInputInfo ? state_.SharedInputInfo : InputInfo();
  auto out = state_.SharedOutputInfo ? state_.SharedOutputInfo : OutputInfo();
  // std::stoi throws on an empty or non-numeric code, which happens here before any file is
  // touched.
  const int32_t inCode = std::stoi(in->FontCode);
  const int32_t outCode = std::stoi(out->FontCode);
  const formats::Road inRoad = formats::roadOf(in->ConnectString);
  const bool toText = formats::roadOf(out->ConnectString) == formats::Road::Text;
  if (inRoad == formats::Road::Text) {
    if (toText) SampleTxtToTxt(in->FileName, out->FileName, inCode, outCode);
    else SampleTxtToRtf(in->FileName, out->FileName, inCode, outCode);
  } else if (inRoad == formats::Road::Rtf) {
    if (toText) SampleRtfToTxt(in->FileName, out->FileName, inCode, outCode, out->ConnectString);
    else SampleRtfToRtf(in->FileName, out->FileName, inCode, outCode, out->ConnectString);
  }
}

bool MyDataSrc::SampleTxtToTxt(const std::string& inName, const std::string& outName, int32_t inCode,
                               int32_t outCode) {
  if (!state_.isOwnPreview(outName)) return false;
  refuseInputAsOutput(inName, outName);
  // Opened before the output is emptied, so an unreadable input throws while the old preview is
  // still intact.
  ByteFile in(inName);
  std::string written;
  // Emptying the target first also shows whether it can be written, before any conversion is done.
  if (!replaceFile(outName, "", Durability::Scratch, ".")) return false;
  state_.SampleCount = 0;
  ClsNewModara& front = state_.converter();
  bool finished = true;
  try {
    while (!in.atEnd()) {
      const std::string p = FilterPiece(in.piece());
      state_.SampleCount += static_cast<int64_t>(p.size());
      state_.yieldOnce();
      if (state_.SampleCount >= kTextLimit) break;
      std::string v = front.ConvertCode(p, inCode, outCode);
      // A piece that converts to nothing still leaves a blank, which keeps its neighbours apart.
      if (v.empty()) v = " ";
      written += front.RemoveEngMark(v);
    }
  } catch (...) {
    finished = false;  // the pieces converted so far stay in the preview
  }
  replaceFile(outName, written, Durability::Scratch, ".");
  return finished;
}

bool MyDataSrc::SampleTxtToRtf(const std::string& inName, const std::string& outName, int32_t inCode,
                               int32_t outCode) {
  if (!state_.isOwnPreview(outName)) return false;
  refuseInputAsOutput(inName, outName);
  RtfBox box;
  ByteFile in(inName);
  state_.SampleCount = 0;
  // A font set on this object wins over the output descriptor's.
  const PreviewFont font = OutputFont ? *OutputFont : *OutputInfo()->Font();
  const std::string tail = inCode == kEnglish ? "Times New Roman" : font.Name;
  ClsNewModara& front = state_.converter();
  try {
    // Once the limit is reached nothing more is inserted, so the reading stops there too.
    while (!in.atEnd()) {
      const std::string p = FilterPiece(in.piece());
      state_.SampleCount += static_cast<int64_t>(p.size());
      state_.yieldOnce();
      if (state_.SampleCount >= kTextLimit) break;
      std::string v = inCode == kEnglish ? p : front.ConvertCode(p, inCode, outCode);
      if (v.empty()) v = " ";
      insertMarked(box, v, font, tail);
    }
  } catch (...) {
    // What was converted before the failure is still shown.
  }
  // The target is first written here, so the old preview stays until the new one is complete. A
  // failed save throws to the caller.
  box.save(outName);
  return true;
}

namespace {

// The values of the RTF road, which the reader's callback reaches without a context of its own.
struct RtfRoad {
  // Exactly one of `text` and `box` is set by each road below. `outConnect` must agree with that
  // choice, because ReadRtfString picks the target from it and does not test the pointers.
  SourceViewState* state = nullptr;
  int32_t inCode = 0, outCode = 0;
  std::string outConnect;
  std::string* text = nullptr;  // the text output
  RtfBox* box = nullptr;        // the RTF output
  PreviewFont font;
};
// Points to a local of the running sample method, so it is valid only during readRtfFile and is
// cleared on success and failure alike. It holds one road at a time.
RtfRoad* currentRoad = nullptr;

void ReadRtfString(const uint16_t* chunk) {
  RtfRoad& road = *currentRoad;
  try {
    uint32_t length;
    // The chunk's length in bytes lies in the four bytes before its first character; halving gives
    // UTF-16 units, so 24 means 12 characters.
    std::memcpy(&length, reinterpret_cast<const char*>(chunk) - 4, 4);
    length /= 2;
    const std::string t = cp1252::narrow(std::u16string_view(reinterpret_cast<const char16_t*>(chunk), length));
    road.state->SampleCount += static_cast<int64_t>(t.size());
    road.state->yieldOnce();
    // The callback returns nothing and cannot stop the reader, so chunks past the limit still
    // arrive and are dropped here.
    if (road.state->SampleCount >= kRtfLimit) return;
    ClsNewModara& front = road.state->converter();
    const std::string v = front.ConvertCode(t, road.inCode, road.outCode);
    road.state->yieldOnce();
    if (formats::roadOf(road.outConnect) == formats::Road::Text) {
      *road.text += front.RemoveEngMark(v);
      return;
    }
    insertMarked(*road.box, v, road.font, road.font.Name);
  } catch (...) {
    // The piece is lost; the count starts again.
    road.state->SampleCount = 0;
  }
}

// Opens the file only to throw early if it cannot be read, since failures inside readRtfFile are
// swallowed by the callers.
void readable(const std::string& file) {
  std::ifstream f(file, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + file);
}

}  // namespace

void MyDataSrc::SampleRtfToTxt(const std::string& inName, const std::string& outName, int32_t inCode,
                               int32_t outCode, const std::string& outConnect) {
  if (!state_.isOwnPreview(outName)) return;
  refuseInputAsOutput(inName, outName);
  if (!replaceFile(outName, "", Durability::Scratch, ".")) return;
  readable(inName);
  std::string text;
  RtfRoad road{&state_, inCode, outCode, outConnect, &text, nullptr, *OutputInfo()->Font()};
  state_.SampleCount = 0;
  currentRoad = &road;
  try {
    state_.readRtfFile(&ReadRtfString, inName);
  } catch (...) {
  }
  currentRoad = nullptr;
  // Reached after a failed read as well, so the text gathered up to then is still shown.
  replaceFile(outName, text, Durability::Scratch, ".");
}

void MyDataSrc::SampleRtfToRtf(const std::string& inName, const std::string& outName, int32_t inCode,
                               int32_t outCode, const std::string& outConnect) {
  if (!state_.isOwnPreview(outName)) return;
  refuseInputAsOutput(inName, outName);
  readable(inName);
  RtfBox box;
  auto out = state_.SharedOutputInfo ? state_.SharedOutputInfo : OutputInfo();
  RtfRoad road{&state_, inCode, outCode, outConnect, nullptr, &box, *out->Font()};
  state_.SampleCount = 0;
  currentRoad = &road;
  try {
    state_.readRtfFile(&ReadRtfString, inName);
  } catch (...) {
    // Unlike the text road, a failed read saves nothing: the box is discarded and the previous
    // preview stays.
    currentRoad = nullptr;
    return;
  }
  currentRoad = nullptr;
  try {
    box.save(outName);
  } catch (...) {
    // A save that fails ends in this message and is not passed on to the caller.
    ui::formRunner().plainMessage("", "File is opened by other application . Please close that appliaction and try again",
                                  ui::BoxIcon::None);
  }
}

}  // namespace karvelo::sourceview
