// The output under a temporary name, the byte reader, the RTF builder and the English runs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "transcoder_internal.h"

#include "files.h"
#include "iscii.h"

namespace fs = std::filesystem;

namespace karvelo::detail {

namespace {

// A full disk (or quota, or file size limit) is said in so many words; the error number stays the file access
// error every write failure of these roads reports.
[[noreturn]] void fail(const std::string& what, const fs::path& file) {
  // Saved first, because building the message strings may change errno.
  const int error = errno;
  if (error == ENOSPC || error == EDQUOT || error == EFBIG) {
    throw RunTimeError(75, what + " " + file.string() + ": the disk is full (" + std::strerror(error) + ")");
  }
  throw RunTimeError(75, what + " " + file.string() + ": " + std::strerror(error));
}

}  // namespace

// Does not follow links, so a link whose target is gone still counts as existing. If the status
// cannot be read, the answer is false and nothing is thrown.
bool outputExists(const fs::path& output) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(output, ec));
}

namespace {

// What a new output file gets: the usual permissions under the user's mask.
unsigned newFileMode() {
  // umask can be read only by setting it, so the next call puts the old value back at once. A mask
  // of 022 turns 0666 into 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

AtomicOutput::AtomicOutput(const fs::path& target) : target_(target), file_(target, ".", newFileMode()) {
  if (!file_.isOpen()) fail("cannot create a file in the folder of", target);
}

void AtomicOutput::write(std::string_view bytes) {
  if (!file_.write(bytes)) {
    // Set before fail, which throws and never comes back.
    failed_ = true;
    fail("cannot write", target_);
  }
}

// Bytes written so far take the target's place only here, so the caller must finish all writes
// first.
void AtomicOutput::commit() {
  if (!file_.commit(Durability::Durable)) {
    failed_ = true;
    fail("cannot replace", target_);
  }
}

ByteReader::ByteReader(const fs::path& file) : buf_(1 << 16) {
  file_ = std::fopen(file.c_str(), "rb");
  if (!file_) fail("cannot read", file);
  struct stat st {};
  // On Linux fopen can open a directory for reading, and the error would appear only at the first
  // read. Testing here reports it together with the other open errors.
  if (::fstat(::fileno(file_), &st) == 0 && S_ISDIR(st.st_mode)) {
    // The destructor does not run when a constructor throws, so the file is closed here. errno is
    // set afterwards because fclose may change it.
    std::fclose(file_);
    file_ = nullptr;
    errno = EISDIR;
    fail("cannot read", file);
  }
}

ByteReader::~ByteReader() {
  if (file_) std::fclose(file_);
}

// Reads the next block only when the current one is used up, so pos_ never passes len_. An empty
// block means the end of the file unless ferror says otherwise; that case throws.
bool ByteReader::fill() {
  if (pos_ < len_) return true;
  len_ = std::fread(buf_.data(), 1, buf_.size(), file_);
  pos_ = 0;
  if (len_ == 0 && std::ferror(file_)) throw RunTimeError(75, std::string("cannot read the input: ") + std::strerror(errno));
  return len_ > 0;
}

bool ByteReader::atEnd() { return !fill(); }

int ByteReader::get() {
  if (!fill()) return -1;
  // The cast keeps byte 0xFF at 255, distinct from the -1 that marks the end.
  return static_cast<unsigned char>(buf_[pos_++]);
}

// Appends to out without clearing it, and crosses block borders as needed. A result below n means
// the input has ended.
size_t ByteReader::read(size_t n, std::string& out) {
  size_t got = 0;
  while (got < n && fill()) {
    const size_t take = std::min(n - got, len_ - pos_);
    out.append(buf_.data() + pos_, take);
    pos_ += take;
    got += take;
  }
  return got;
}

int ByteReader::peek() {
  if (!fill()) return -1;
  return static_cast<unsigned char>(buf_[pos_]);
}

// Takes 80 bytes and goes on to the end of the current word, so that a piece does not break inside
// one. kLongestWord bounds input that has no blanks.
std::string readPiece(ByteReader& in) {
  const auto endsWord = [](int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  const auto continues = [](int c) { return c >= 0x80 && c <= 0xBF; };
  std::string piece;
  piece.reserve(160);
  in.read(80, piece);
  while (!in.atEnd() && piece.size() < kLongestWord) {
    const int c = in.get();
    piece += static_cast<char>(c);
    if (endsWord(c)) return piece;
  }
  // Reached at the end of the input or at the length limit. A UTF-8 character has at most three
  // continuation bytes, so if the limit fell after E0 A4, the closing 95 is still taken. At the
  // end peek gives -1, which stops the loop.
  for (int i = 0; i < 3 && continues(in.peek()); ++i) piece += static_cast<char>(in.get());
  return piece;
}

// ---- RTF ------------------------------------------------------------------------------------------------------

namespace {

std::string escapeName(const std::string& name) {
  std::string r;
  for (unsigned char c : name) {
    // A semicolon ends a font table entry, so it is escaped along with the RTF signs: ';' is 0x3B
    // and becomes \'3b.
    if (c == '\\' || c == '{' || c == '}' || c == ';' || c >= 0x80 || c < 0x20) {
      static const char* hex = "0123456789abcdef";
      r += "\\'";
      r += hex[c >> 4];
      r += hex[c & 15];
    } else {
      r += static_cast<char>(c);
    }
  }
  return r;
}

}  // namespace

RtfOutput::RtfOutput(const fs::path& target, const std::string& outputFont, const std::vector<std::string>& keptFaces)
    : out_(target), fonts_{"MS Sans Serif", "Arial"}, name_("MS Sans Serif") {
  // The place in fonts_ is the face's \f number. Names already present are skipped: "Arial" adds
  // nothing, while a first new face becomes \f2.
  if (!outputFont.empty() && fontIndex(outputFont) < 0) fonts_.push_back(outputFont);
  for (const std::string& face : keptFaces)
    if (!face.empty() && fontIndex(face) < 0) fonts_.push_back(face);
  std::string head = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
  for (size_t i = 0; i < fonts_.size(); ++i)
    head += "{\\f" + std::to_string(i) + "\\fnil\\fcharset0 " + escapeName(fonts_[i]) + ";}";
  head += "}\r\n\\viewkind4\\uc1\\pard\\plain\\f0\\fs17 ";
  out_.write(head);
}

int RtfOutput::fontIndex(const std::string& name) const {
  for (size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i] == name) return static_cast<int>(i);
  return -1;
}

void RtfOutput::setFormat(const std::string& name, int halfPoints, bool bold, bool italic, bool underline,
                          bool strike) {
  // The font table is already written and cannot grow, so an unknown face falls back to the first
  // one. A size of zero or less keeps the current size.
  name_ = fontIndex(name) < 0 ? fonts_[0] : name;
  size_ = halfPoints > 0 ? halfPoints : size_;
  bold_ = bold;
  italic_ = italic;
  underline_ = underline;
  strike_ = strike;
  emitFormat();
}

void RtfOutput::setBold(bool bold) {
  bold_ = bold;
  emitFormat();
}

void RtfOutput::emitFormat() {
  // \plain switches all attributes off, so only those that are on need to be written. The closing
  // space ends the last control word and is not shown as text.
  std::string f = "\\plain\\f" + std::to_string(fontIndex(name_)) + "\\fs" + std::to_string(size_);
  if (bold_) f += "\\b";
  if (italic_) f += "\\i";
  if (underline_) f += "\\ul";
  if (strike_) f += "\\strike";
  out_.write(f + " ");
}

void RtfOutput::insert(std::string_view bytes) {
  static const char* hex = "0123456789abcdef";
  std::string r;
  r.reserve(bytes.size() + 16);
  for (unsigned char c : bytes) {
    const bool cr = c == '\r';
    // lastWasCr_ outlives the call, so a CR LF pair split between two inserts still makes one
    // paragraph. Two bare line feeds make two.
    if (c == '\n' && lastWasCr_) {
      lastWasCr_ = false;
      continue;  // the line feed of a CR LF pair: the paragraph is already ended
    }
    lastWasCr_ = cr;
    if (c == '\r' || c == '\n') {
      r += "\\par\r\n";
    } else if (c == '\t') {
      r += "\\tab ";
    } else if (c == '\\' || c == '{' || c == '}') {
      r += '\\';
      r += static_cast<char>(c);
    } else if (c >= 0x80 || c < 0x20) {
      // Bytes outside printable ASCII go out as hex in the declared code page: 0xE9 becomes \'e9.
      r += "\\'";
      r += hex[c >> 4];
      r += hex[c & 15];
    } else {
      r += static_cast<char>(c);
    }
  }
  out_.write(r);
}

void RtfOutput::insertUnicode(std::u16string_view text) {
  std::string ascii;
  for (const char16_t c : text) {
    if (c < 0x80) {
      ascii += static_cast<char>(c);
      continue;
    }
    // The waiting ASCII must go out first, or it would land behind this character.
    insert(ascii);
    ascii.clear();
    // A line feed after this character no longer belongs to an earlier carriage return.
    lastWasCr_ = false;
    // RTF gives \u its number as a signed 16-bit value; a character beyond the first plane is its two halves.
    out_.write("\\u" + std::to_string(static_cast<int16_t>(c)) + "?");
  }
  insert(ascii);
}

void RtfOutput::commit() {
  // The brace closes the group opened by the header; without it the document would be incomplete.
  out_.write("\\par\r\n}\r\n");
  out_.commit();
}

// Splits at the marks and drops them: "ab(((cd)))ef" gives ab, cd as English, and ef. open_ is
// kept between calls, so a run left open goes on in the next text. The parts are views into t and
// must not outlive it.
std::vector<EnglishRuns::Part> EnglishRuns::split(std::string_view t) {
  std::vector<Part> parts;
  size_t pos = 0;
  // Equality is allowed because a mark may end the text; the last part is then empty and the loop
  // stops.
  while (pos <= t.size()) {
    if (!open_) {
      const size_t f = t.find("(((", pos);
      if (f == std::string_view::npos) {
        parts.push_back({false, t.substr(pos)});
        break;
      }
      parts.push_back({false, t.substr(pos, f - pos)});
      open_ = true;
      pos = f + 3;
    } else {
      const size_t g = t.find(")))", pos);
      if (g == std::string_view::npos) {
        parts.push_back({true, t.substr(pos)});
        break;
      }
      parts.push_back({true, t.substr(pos, g - pos)});
      open_ = false;
      pos = g + 3;
    }
  }
  return parts;
}

std::string EnglishRuns::strip(std::string_view text) {
  // Goes through split, so it also moves the open or closed state on for the next text.
  std::string r;
  for (const Part& p : split(text)) r += p.text;
  return r;
}

void setConvertedText(RtfOutput& box, EnglishRuns& runs, const objFont& font, std::string_view text,
                      bool englishInOutputFont, bool unicode) {
  for (const auto& p : runs.split(text)) {
    if (p.text.empty()) continue;
    // Sizes are passed in half points: 20 is 10-point Arial for English runs, while the font's own
    // size is doubled below.
    if (p.english && !englishInOutputFont) {
      box.setFormat("Arial", 20, font.Bold, font.Italic, font.UnderLine, false);
    } else {
      box.setFormat(font.Name, font.Size * 2, font.Bold, font.Italic, font.UnderLine, false);
    }
    // Only the non-English runs are turned from ISCII into UTF-16; English bytes are inserted as
    // they are.
    if (unicode && !p.english) {
      box.insertUnicode(iscii::toUtf16(p.text));
    } else {
      box.insert(p.text);
    }
  }
}

}  // namespace karvelo::detail
