#include "wordconv.h"

#include <QString>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

#include "cp1252.h"
#include "frmconvmode.h"
#include "db.h"
#include "iscii.h"
#include "msgboxdv.h"
#include "ooxml.h"
#include "registry.h"

namespace fs = std::filesystem;

namespace karvelo {



using office::kCodeUnicode;

namespace {

constexpr size_t kShortText = 400;
constexpr size_t kFirstPiece = 200;
constexpr size_t kLongestPiece = 500;
const char* const kEnglishFace = "Times New Roman";

bool isDevanagari(char16_t c) { return c >= 0x0900 && c <= 0x097F; }

constexpr size_t kSlice = size_t(1) << 16;

// Decodes UTF-8 as QString::fromUtf8 does, a slice of some 64 KB at a time, so that a long run is never held as
// a second whole copy on the way. A slice ends before a byte that starts a character and is not the first of a
// byte order mark (which QString drops at the start of a text): slices so cut decode exactly as the whole.
template <class Each>
void decodeUtf8(std::string_view utf8, Each each) {
  for (size_t from = 0; from < utf8.size();) {
    size_t to = std::min(utf8.size(), from + kSlice);
    while (to < utf8.size() && ((static_cast<unsigned char>(utf8[to]) & 0xC0) == 0x80 ||
                                static_cast<unsigned char>(utf8[to]) == 0xEF))
      ++to;
    const QString slice = QString::fromUtf8(utf8.data() + from, qsizetype(to - from));
    each(std::u16string_view(reinterpret_cast<const char16_t*>(slice.utf16()), size_t(slice.size())));
    from = to;
  }
}

// Cuts bytes in the output code into slices of some 64 KB, each ending after a plain ASCII byte other than a
// carriage return: no two-byte ISCII reading and no CR LF pair spans two slices.
template <class Each>
void sliceBytes(std::string_view bytes, Each each) {
  for (size_t from = 0; from < bytes.size();) {
    size_t to = std::min(bytes.size(), from + kSlice);
    while (to < bytes.size() && (static_cast<unsigned char>(bytes[to - 1]) >= 0x80 || bytes[to - 1] == '\r')) ++to;
    each(bytes.substr(from, to - from));
    from = to;
  }
}

// Appends the character at `i` of a UTF-16 text as UTF-8, a surrogate pair as one character (`i` then steps past
// its second half); a lone surrogate becomes U+FFFD, as QString writes it.
void appendUtf8(std::string& out, std::u16string_view text, size_t& i) {
  char32_t c = text[i];
  if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
    c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    ++i;
  } else if (c >= 0xD800 && c <= 0xDFFF) {
    c = 0xFFFD;
  }
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

std::string name(pugi::xml_node n) { return n.name(); }

void showMessage(const std::string& id) {
  ui::CMsgBoxDv().MsgBoxDv(id, "", ui::mbOkOnly);
}

// What a run holds besides its properties: text to convert (w:t, w:tab) or something that is not (a break, a
// picture, a field character, a symbol ...).
bool isTextItem(pugi::xml_node n) { return name(n) == "w:t" || name(n) == "w:tab"; }

// Content of a paragraph that is not text at all and must never be converted or merged across.
bool isSkippedContainer(const std::string& n) {
  return n == "w:del" || n == "w:moveFrom" || n == "w:pPr" || n == "m:oMath" || n == "m:oMathPara" ||
         n == "w:p" || n == "w:tbl" || n == "w:txbxContent";
}

// Marks between runs that take no room in the text (proofing, bookmarks, comment ranges): runs on both sides
// of them are still one run of formatting.
bool isMarker(const std::string& n) {
  return n == "w:proofErr" || n == "w:bookmarkStart" || n == "w:bookmarkEnd" || n == "w:commentRangeStart" ||
         n == "w:commentRangeEnd" || n == "w:permStart" || n == "w:permEnd" || n.ends_with("RangeStart") ||
         n.ends_with("RangeEnd");
}

// A file without a name in `folder` (else beside it under a name removed at once), for what is too large to
// keep in memory: nothing of it stays on the disk when the program ends or is killed.
int unnamedFile(const fs::path& folder) {
  const fs::path dir = folder.empty() ? fs::path(".") : folder;
  int fd = -1;
#ifdef O_TMPFILE
  fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  std::string name = (dir / ".~karvelo-XXXXXX").string();
  fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) throw ooxml::OoxmlError(dir.string() + ": no working file can be made there (" + std::strerror(errno) + ")");
  unlink(name.c_str());
  return fd;
}

// Writes all of `data` to a working file; a full disk is said as such.
void writeAll(int fd, std::string_view data, const fs::path& folder) {
  while (!data.empty()) {
    const ssize_t put = ::write(fd, data.data(), data.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      const int error = put < 0 ? errno : ENOSPC;
      const std::string where = (folder.empty() ? fs::path(".") : folder).string();
      if (error == ENOSPC || error == EDQUOT || error == EFBIG)
        throw ooxml::DiskFullError(where + ": the converted text cannot be written: the disk is full (" +
                                   std::strerror(error) + ")");
      throw ooxml::OoxmlError(where + ": the converted text cannot be written (" + std::strerror(error) + ")");
    }
    data.remove_prefix(size_t(put));
  }
}

// The converted texts of a document, kept in a working file until the parts are written rather than in the
// parts' XML: a converted w:t holds only a comment that names its text (a random key no document can know,
// and the text's number), and the part's writer puts the text, escaped, in its place. A long run so costs its
// converted size on the disk, not a second time in memory.
class TextSpool {
 public:
  explicit TextSpool(fs::path folder) : folder_(std::move(folder)) {
    std::random_device random;
    char key[48];
    std::snprintf(key, sizeof key, "karvelo-%08x%08x%08x%08x", random(), random(), random(), random());
    key_ = key;
  }
  TextSpool(const TextSpool&) = delete;
  TextSpool& operator=(const TextSpool&) = delete;
  ~TextSpool() {
    if (fd_ >= 0) close(fd_);
  }

  const fs::path& folder() const { return folder_; }
  // "<!--" and the key: how every mark starts in a written part.
  std::string markStart() const { return "<!--" + key_ + ":"; }

  // Starts the next text; the comment to put where it goes.
  std::string begin() {
    texts_.push_back({written_ + buffer_.size(), 0});
    return key_ + ":" + std::to_string(texts_.size() - 1);
  }
  void append(std::string_view utf8) {
    buffer_.append(utf8);
    if (buffer_.size() >= kSlice) flush();
  }
  void end() { texts_.back().second = written_ + buffer_.size() - texts_.back().first; }

  // Writes text number `index`, XML-escaped as a writer of the part would escape it, through `out`.
  template <class Out>
  void copyEscaped(size_t index, Out out) {
    flush();
    if (index >= texts_.size()) throw ooxml::OoxmlError("a converted text is missing from the working file");
    auto [offset, length] = texts_[index];
    std::string raw(std::min<uint64_t>(length, kSlice), '\0'), escaped;
    while (length > 0) {
      const ssize_t got = pread(fd_, raw.data(), std::min<uint64_t>(length, raw.size()), off_t(offset));
      if (got <= 0) throw ooxml::OoxmlError("the converted text cannot be read back from the working file");
      escaped.clear();
      for (char c : std::string_view(raw.data(), size_t(got))) {
        if (c == '&') escaped += "&amp;";
        else if (c == '<') escaped += "&lt;";
        else if (c == '>') escaped += "&gt;";
        else escaped += c;
      }
      out(std::string_view(escaped));
      offset += uint64_t(got);
      length -= uint64_t(got);
    }
  }

 private:
  void flush() {
    if (buffer_.empty()) return;
    if (fd_ < 0) fd_ = unnamedFile(folder_);
    writeAll(fd_, buffer_, folder_);
    written_ += buffer_.size();
    buffer_.clear();
  }

  fs::path folder_;
  std::string key_;
  int fd_ = -1;
  uint64_t written_ = 0;
  std::string buffer_;
  std::vector<std::pair<uint64_t, uint64_t>> texts_;  // offset and length of each text
};

// Serialises a part into a working file, every mark of the spool replaced by its text.
class PartWriter : public pugi::xml_writer {
 public:
  PartWriter(TextSpool& spool, int fd) : spool_(spool), fd_(fd), start_(spool.markStart()) {}

  void write(const void* data, size_t size) override {
    pending_.append(static_cast<const char*>(data), size);
    size_t done = 0;
    while (true) {
      const size_t mark = pending_.find(start_, done);
      if (mark == std::string::npos) {
        // A mark may begin in the last few bytes: they wait for the next piece.
        const size_t keep = std::min(pending_.size() - done, start_.size() - 1);
        put(std::string_view(pending_).substr(done, pending_.size() - done - keep));
        done = pending_.size() - keep;
        break;
      }
      const size_t close = pending_.find("-->", mark + start_.size());
      if (close == std::string::npos) {
        put(std::string_view(pending_).substr(done, mark - done));
        done = mark;
        break;
      }
      put(std::string_view(pending_).substr(done, mark - done));
      const size_t index = std::stoull(pending_.substr(mark + start_.size(), close - mark - start_.size()));
      spool_.copyEscaped(index, [&](std::string_view text) { put(text); });
      done = close + 3;
    }
    pending_.erase(0, done);
  }

  // Writes what is left; the part is then whole in the file.
  void finish() {
    put(pending_);
    pending_.clear();
    writeAll(fd_, out_, spool_.folder());
    out_.clear();
  }

 private:
  void put(std::string_view text) {
    out_.append(text);
    if (out_.size() >= kSlice) {
      writeAll(fd_, out_, spool_.folder());
      out_.clear();
    }
  }

  TextSpool& spool_;
  int fd_;
  std::string start_;
  std::string pending_;
  std::string out_;
};

// The fonts of a theme: "minorHAnsi" and the like name them.
struct ThemeFonts {
  std::map<std::string, std::string> byRef;  // "minorHAnsi" -> typeface
};

ThemeFonts readTheme(const ooxml::Package& package, const std::string& documentPart) {
  ThemeFonts theme;
  for (const ooxml::Relationship& rel : package.relationships(documentPart)) {
    if (rel.external || !rel.type.ends_with("/theme") || !package.has(rel.target)) continue;
    pugi::xml_document doc = package.readXml(rel.target);
    pugi::xml_node scheme = doc.select_node("//a:fontScheme").node();
    for (const char* level : {"major", "minor"}) {
      pugi::xml_node font = scheme.child((std::string("a:") + level + "Font").c_str());
      const std::string latin = font.child("a:latin").attribute("typeface").value();
      std::string cs = font.child("a:cs").attribute("typeface").value();
      for (pugi::xml_node f : font.children("a:font"))
        if (cs.empty() && std::string_view(f.attribute("script").value()) == "Deva") cs = f.attribute("typeface").value();
      theme.byRef[std::string(level) + "HAnsi"] = latin;
      theme.byRef[std::string(level) + "Ascii"] = latin;
      theme.byRef[std::string(level) + "Bidi"] = cs;
      theme.byRef[std::string(level) + "EastAsia"] = font.child("a:ea").attribute("typeface").value();
    }
  }
  return theme;
}

// The run properties that style definitions give, by style id, and the document's defaults.
struct Styles {
  pugi::xml_document doc;
  std::map<std::string, pugi::xml_node> byId;
  pugi::xml_node defaults;         // w:docDefaults/w:rPrDefault/w:rPr
  std::string defaultParagraph;    // the id of the default paragraph style
};

void readStyles(const ooxml::Package& package, const std::string& documentPart, Styles& styles) {
  for (const ooxml::Relationship& rel : package.relationships(documentPart)) {
    if (rel.external || !rel.type.ends_with("/styles") || !package.has(rel.target)) continue;
    styles.doc = package.readXml(rel.target);
    pugi::xml_node root = styles.doc.child("w:styles");
    styles.defaults = root.child("w:docDefaults").child("w:rPrDefault").child("w:rPr");
    for (pugi::xml_node s : root.children("w:style")) {
      styles.byId[s.attribute("w:styleId").value()] = s;
      if (std::string_view(s.attribute("w:type").value()) == "paragraph" &&
          (std::string_view(s.attribute("w:default").value()) == "1" ||
           std::string_view(s.attribute("w:default").value()) == "true")) {
        styles.defaultParagraph = s.attribute("w:styleId").value();
      }
    }
  }
}

// The order the schema gives the elements of a run's properties; Word refuses a document whose run properties
// stand in another order.
const char* const kRunPropertyOrder[] = {
    "w:rStyle", "w:rFonts", "w:b", "w:bCs", "w:i", "w:iCs", "w:caps", "w:smallCaps", "w:strike", "w:dstrike",
    "w:outline", "w:shadow", "w:emboss", "w:imprint", "w:noProof", "w:snapToGrid", "w:vanish", "w:webHidden", "w:color",
    "w:spacing", "w:w", "w:kern", "w:position", "w:sz", "w:szCs", "w:highlight", "w:u", "w:effect", "w:bdr", "w:shd",
    "w:fitText", "w:vertAlign", "w:rtl", "w:cs", "w:em", "w:lang", "w:eastAsianLayout", "w:specVanish", "w:oMath",
    "w:rPrChange"};

int runPropertyRank(std::string_view tag) {
  for (size_t i = 0; i < std::size(kRunPropertyOrder); ++i)
    if (tag == kRunPropertyOrder[i]) return int(i);
  return -1;
}

// The element `tag` of a run's properties, made where the schema puts it when the run has none.
pugi::xml_node runProperty(pugi::xml_node rPr, const char* tag) {
  if (pugi::xml_node n = rPr.child(tag)) return n;
  const int rank = runPropertyRank(tag);
  for (pugi::xml_node c = rPr.first_child(); c; c = c.next_sibling())
    if (runPropertyRank(c.name()) > rank) return rPr.insert_child_before(tag, c);
  return rPr.append_child(tag);
}

// A toggle property (bold, italic) is on when present, unless its value turns it off.
bool toggleOn(pugi::xml_node n) {
  if (!n) return false;
  const std::string_view v = n.attribute("w:val").value();
  return v != "0" && v != "false" && v != "off";
}

// The size and weight that Latin and legacy-font text takes from a run's properties, each with the twin that
// Unicode Devanagari (a complex script to Word and LibreOffice) takes instead.
struct ShapeTwin {
  const char* plain;
  const char* complex;
  bool toggle;
};
constexpr ShapeTwin kShapeTwins[] = {{"w:sz", "w:szCs", false}, {"w:b", "w:bCs", true}, {"w:i", "w:iCs", true}};

bool isLatinLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// A Unicode text in pieces: Latin words (with the blanks and marks between them) and the rest, in order; true
// marks a Latin piece.
std::vector<std::pair<std::u16string, bool>> latinPieces(const std::u16string& text) {
  std::vector<std::pair<std::u16string, bool>> pieces;
  for (size_t i = 0; i < text.size();) {
    size_t end = i;
    if (isLatinLetter(text[i])) {
      for (size_t j = i; j < text.size() && text[j] < 0x80; ++j)
        if (isLatinLetter(text[j])) end = j + 1;
    } else {
      while (end < text.size() && !isLatinLetter(text[end])) ++end;
    }
    pieces.emplace_back(text.substr(i, end - i), isLatinLetter(text[i]));
    i = end;
  }
  return pieces;
}

}  // namespace

// ---- the walk over one document ----------------------------------------------------------------------------

class clsWordConv::Walk {
 public:
  // `folder` takes the working files (the output's folder).
  Walk(clsWordConv& owner, ooxml::Package& package, int32_t trgId, fs::path folder)
      : owner_(owner), package_(package), trgId_(trgId), lookup_(*owner.fonts_), spool_(std::move(folder)) {}
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;
  ~Walk() {
    for (int fd : partFiles_) close(fd);
  }

  // A paragraph and the pieces of its text, in order.
  struct Item {
    pugi::xml_node run;  // the run (after splitting, a run holds text items only, or none)
    bool text = false;   // a run of text; otherwise something that ends a run of formatting
  };
  struct Paragraph {
    pugi::xml_node node;
    std::vector<Item> items;
    int64_t length = 1;  // the paragraph mark counts
    bool hasVisible = false;
  };
  struct Part {
    std::string name;
    pugi::xml_document doc;
    std::vector<Paragraph> paragraphs;
    bool changed = false;
  };

  void load() {
    documentPart_ = package_.packageTarget("/officeDocument");
    if (documentPart_.empty() || !package_.has(documentPart_)) {
      throw ooxml::OoxmlError(package_.name() + " is not a Word document: it has no main document part");
    }
    if (package_.contentType(documentPart_).find("wordprocessingml") == std::string::npos) {
      throw ooxml::OoxmlError(package_.name() + " is not a Word document");
    }
    theme_ = readTheme(package_, documentPart_);
    readStyles(package_, documentPart_, styles_);
    addPart(documentPart_);
    static const char* const kStories[] = {"/header", "/footer", "/footnotes", "/endnotes", "/comments"};
    for (const ooxml::Relationship& rel : package_.relationships(documentPart_)) {
      for (const char* story : kStories)
        if (!rel.external && rel.type.ends_with(story) && package_.has(rel.target)) addPart(rel.target);
    }
  }

  int64_t characterCount() const {
    int64_t total = 0;
    for (const Part& part : parts_)
      for (const Paragraph& p : part.paragraphs) total += p.length;
    return total;
  }

  // The main text holds nothing but blanks and paragraph marks.
  bool emptyDocument() const {
    for (const Paragraph& p : parts_.front().paragraphs)
      if (p.hasVisible) return false;
    return true;
  }

  // Walks every paragraph; false when the caller stopped the walk.
  bool run() {
    for (Part& part : parts_) {
      for (Paragraph& p : part.paragraphs) {
        if (!owner_.flgConvert) return false;
        int64_t length = p.length;
        if (convertParagraph(p)) part.changed = true;
        if (owner_.ConvertStatus) owner_.ConvertStatus(length);
      }
    }
    return true;
  }

  // Each changed part is written into a working file, its converted texts in place, and goes into the package
  // from there: a large part is never built as one string.
  void store() {
    for (Part& part : parts_) {
      if (!part.changed) continue;
      const int fd = unnamedFile(spool_.folder());
      partFiles_.push_back(fd);
      PartWriter writer(spool_, fd);
      part.doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
      writer.finish();
      package_.replaceFromDescriptor(part.name, fd);
    }
  }

 private:
  void addPart(const std::string& partName) {
    Part& part = parts_.emplace_back();
    part.name = partName;
    part.doc = package_.readXml(partName);
    for (pugi::xpath_node x : part.doc.select_nodes("//w:p")) {
      Paragraph p;
      p.node = x.node();
      collect(p, p.node);
      part.paragraphs.push_back(std::move(p));
    }
  }

  // The runs of a paragraph in order, inside hyperlinks, insertions, content controls and simple fields too,
  // but not inside deleted text or the paragraphs of a text box, which are paragraphs of their own.
  void collect(Paragraph& p, pugi::xml_node parent) {
    for (pugi::xml_node child = parent.first_child(); child;) {
      pugi::xml_node next = child.next_sibling();
      const std::string n = name(child);
      if (child.type() != pugi::node_element || isMarker(n)) {
      } else if (n == "w:r") {
        splitRun(p, child);
      } else if (isSkippedContainer(n)) {
        p.items.push_back({child, false});
      } else {
        p.items.push_back({child, false});  // the border of a hyperlink or field: runs do not join across it
        collect(p, child);
        p.items.push_back({child, false});
      }
      child = next;
    }
  }

  // A run that holds text and something else (a break, a picture, a field character) becomes several runs of
  // the same properties, each holding text only or the other thing only.
  void splitRun(Paragraph& p, pugi::xml_node run) {
    std::vector<std::vector<pugi::xml_node>> groups;
    std::vector<bool> textGroup;
    for (pugi::xml_node c : run.children()) {
      if (c.type() != pugi::node_element || name(c) == "w:rPr") continue;
      const bool text = isTextItem(c);
      if (groups.empty() || textGroup.back() != text || !text) {
        groups.emplace_back();
        textGroup.push_back(text);
      }
      groups.back().push_back(c);
      if (text && name(c) == "w:tab") {
        p.length += 1;
      } else if (text) {
        decodeUtf8(c.text().get(), [&](std::u16string_view slice) {
          p.length += int64_t(slice.size());
          if (!p.hasVisible)
            p.hasVisible = std::any_of(slice.begin(), slice.end(), [](char16_t ch) { return ch != u' ' && ch != u'\t'; });
        });
      } else if (name(c) != "w:lastRenderedPageBreak" && name(c) != "w:fldChar" && name(c) != "w:instrText") {
        p.length += 1;
        if (name(c) != "w:br" && name(c) != "w:cr") p.hasVisible = true;
      }
    }
    if (groups.size() <= 1) {
      p.items.push_back({run, !groups.empty() && textGroup[0]});
      return;
    }
    pugi::xml_node parent = run.parent();
    for (size_t g = 0; g < groups.size(); ++g) {
      pugi::xml_node piece = parent.insert_copy_before(run, run);
      for (pugi::xml_node c = piece.first_child(); c;) {
        pugi::xml_node next = c.next_sibling();
        if (name(c) != "w:rPr") piece.remove_child(c);
        c = next;
      }
      for (pugi::xml_node c : groups[g]) piece.append_copy(c);
      p.items.push_back({piece, textGroup[g]});
    }
    parent.remove_child(run);
  }

  // ---- formatting ----

  std::optional<std::string> fontIn(pugi::xml_node rPr, bool complex) const {
    pugi::xml_node fonts = rPr.child("w:rFonts");
    if (!fonts) return std::nullopt;
    const char* const latinSlots[2][2] = {{"w:ascii", "w:asciiTheme"}, {"w:hAnsi", "w:hAnsiTheme"}};
    if (complex) {
      if (auto theme = fonts.attribute("w:cstheme"); theme) {
        auto it = theme_.byRef.find(theme.value());
        if (it != theme_.byRef.end() && !it->second.empty()) return it->second;
      }
      if (auto cs = fonts.attribute("w:cs"); cs && *cs.value()) return std::string(cs.value());
      return std::nullopt;
    }
    for (const auto& slot : latinSlots) {
      // A theme reference outranks the name written beside it.
      if (auto theme = fonts.attribute(slot[1]); theme) {
        auto it = theme_.byRef.find(theme.value());
        if (it != theme_.byRef.end() && !it->second.empty()) return it->second;
      }
      if (auto plain = fonts.attribute(slot[0]); plain && *plain.value()) return std::string(plain.value());
    }
    return std::nullopt;
  }

  std::optional<std::string> fontOfStyle(std::string id, bool complex) const {
    for (int depth = 0; depth < 32 && !id.empty(); ++depth) {
      auto it = styles_.byId.find(id);
      if (it == styles_.byId.end()) break;
      if (auto f = fontIn(it->second.child("w:rPr"), complex)) return f;
      id = it->second.child("w:basedOn").attribute("w:val").value();
    }
    return std::nullopt;
  }

  // The name of the font a run's text is shown in: the run's own, its character style's, its paragraph
  // style's, the default paragraph style's, the document's default, in that order.
  std::string fontOf(pugi::xml_node run, pugi::xml_node paragraph, bool complex) const {
    pugi::xml_node rPr = run.child("w:rPr");
    if (auto f = fontIn(rPr, complex)) return *f;
    if (auto f = fontOfStyle(rPr.child("w:rStyle").attribute("w:val").value(), complex)) return *f;
    std::string pStyle = paragraph.child("w:pPr").child("w:pStyle").attribute("w:val").value();
    if (auto f = fontOfStyle(pStyle.empty() ? styles_.defaultParagraph : pStyle, complex)) return *f;
    if (auto f = fontIn(styles_.defaults, complex)) return *f;
    if (complex) return fontOf(run, paragraph, false);
    return kEnglishFace;
  }

  // The element `tag` of a style's run properties, or of the styles it is based on.
  pugi::xml_node propertyOfStyle(std::string id, const char* tag) const {
    for (int depth = 0; depth < 32 && !id.empty(); ++depth) {
      auto it = styles_.byId.find(id);
      if (it == styles_.byId.end()) break;
      if (pugi::xml_node n = it->second.child("w:rPr").child(tag)) return n;
      id = it->second.child("w:basedOn").attribute("w:val").value();
    }
    return {};
  }

  // The element `tag` that gives a run this part of its formatting, found as fontOf finds the font; an empty
  // node when nothing sets it.
  pugi::xml_node propertyOf(pugi::xml_node run, pugi::xml_node paragraph, const char* tag) const {
    pugi::xml_node rPr = run.child("w:rPr");
    if (pugi::xml_node n = rPr.child(tag)) return n;
    if (pugi::xml_node n = propertyOfStyle(rPr.child("w:rStyle").attribute("w:val").value(), tag)) return n;
    std::string pStyle = paragraph.child("w:pPr").child("w:pStyle").attribute("w:val").value();
    if (pugi::xml_node n = propertyOfStyle(pStyle.empty() ? styles_.defaultParagraph : pStyle, tag)) return n;
    return styles_.defaults.child(tag);
  }

  // Text that goes from a legacy face into Unicode Devanagari (`toComplex`), or back, is shown by the other one
  // of each pair of properties: the run gets the size and weight it was shown at in that one too, so that a
  // 16-point bold heading stays 16-point bold.
  void keepShape(pugi::xml_node run, pugi::xml_node paragraph, bool toComplex) const {
    for (const ShapeTwin& twin : kShapeTwins) {
      const char* from = toComplex ? twin.plain : twin.complex;
      const char* to = toComplex ? twin.complex : twin.plain;
      const pugi::xml_node shown = propertyOf(run, paragraph, from);
      const pugi::xml_node other = propertyOf(run, paragraph, to);
      pugi::xml_node rPr = run.child("w:rPr");
      if (!rPr) rPr = run.prepend_child("w:rPr");
      if (twin.toggle) {
        const bool on = toggleOn(shown);
        if (on == toggleOn(other)) continue;
        pugi::xml_node n = runProperty(rPr, to);
        n.remove_attribute("w:val");
        if (!on) n.append_attribute("w:val") = "0";
      } else {
        // Without a size anywhere both are Word's default size.
        const std::string size = shown.attribute("w:val").value();
        if (size.empty() || size == other.attribute("w:val").value()) continue;
        pugi::xml_node n = runProperty(rPr, to);
        (n.attribute("w:val") ? n.attribute("w:val") : n.append_attribute("w:val")).set_value(size.c_str());
      }
    }
  }

  // Everything of a run's formatting but its font and its proofing language, which Word splits runs by.
  static std::string formattingKey(pugi::xml_node run) {
    pugi::xml_document copy;
    pugi::xml_node rPr = copy.append_copy(run.child("w:rPr"));
    for (const char* drop : {"w:rFonts", "w:lang", "w:noProof"}) rPr.remove_child(drop);
    std::ostringstream out;
    copy.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
  }

  // The text of runs, slice by slice (a tab as "\t").
  template <class Each>
  static void eachText(const std::vector<pugi::xml_node>& runs, Each each) {
    for (pugi::xml_node run : runs) {
      for (pugi::xml_node c : run.children()) {
        if (name(c) == "w:t") decodeUtf8(c.text().get(), each);
        if (name(c) == "w:tab") each(std::u16string_view(u"\t"));
      }
    }
  }

  static std::u16string textOf(const std::vector<pugi::xml_node>& runs) {
    size_t length = 0;
    eachText(runs, [&](std::u16string_view slice) { length += slice.size(); });
    std::u16string text;
    text.reserve(length);
    eachText(runs, [&](std::u16string_view slice) { text += slice; });
    return text;
  }

  // The text of runs in a legacy face as the bytes it stands for.
  static std::string bytesOf(const std::vector<pugi::xml_node>& runs) {
    size_t length = 0;
    eachText(runs, [&](std::u16string_view slice) { length += slice.size(); });
    std::string bytes;
    bytes.reserve(length);
    eachText(runs, [&](std::u16string_view slice) { bytes += cp1252::narrow(slice); });
    return bytes;
  }

  static void setFont(pugi::xml_node run, const std::string& face) {
    pugi::xml_node rPr = run.child("w:rPr");
    if (!rPr) rPr = run.prepend_child("w:rPr");
    pugi::xml_node fonts = rPr.child("w:rFonts");
    if (!fonts) {
      // The schema puts rFonts first, after a character style.
      pugi::xml_node style = rPr.child("w:rStyle");
      fonts = style ? rPr.insert_child_after("w:rFonts", style) : rPr.prepend_child("w:rFonts");
    }
    for (const char* theme : {"w:asciiTheme", "w:hAnsiTheme", "w:cstheme", "w:eastAsiaTheme"}) fonts.remove_attribute(theme);
    for (const char* slot : {"w:ascii", "w:hAnsi", "w:cs"}) {
      pugi::xml_attribute a = fonts.attribute(slot);
      if (!a) a = fonts.append_attribute(slot);
      a.set_value(face.c_str());
    }
  }

  // Writes a text into a run as w:t, w:tab and (for line ends) w:br, after its properties, given in slices.
  // Characters that XML cannot hold are left out. The text of each w:t goes into the spool as UTF-8 written
  // straight from the UTF-16; the w:t holds its mark.
  class RunText {
   public:
    RunText(pugi::xml_node run, TextSpool& spool) : run_(run), spool_(spool) {
      for (pugi::xml_node c = run.first_child(); c;) {
        pugi::xml_node next = c.next_sibling();
        if (name(c) != "w:rPr") run.remove_child(c);
        c = next;
      }
    }
    RunText(const RunText&) = delete;
    RunText& operator=(const RunText&) = delete;
    // Ends the last text: the run is then whole.
    void finish() { endText(); }

    void add(std::u16string_view text) {
      for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\t') {
          endText();
          run_.append_child("w:tab");
        } else if (c == u'\r' || c == u'\n') {
          if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
          endText();
          run_.append_child("w:br");
        } else if (c < 0x20 || c == 0xFFFE || c == 0xFFFF) {
          continue;
        } else {
          if (!open_) {
            pugi::xml_node t = run_.append_child("w:t");
            t.append_attribute("xml:space") = "preserve";
            t.append_child(pugi::node_comment).set_value(spool_.begin().c_str());
            open_ = true;
          }
          appendUtf8(pending_, text, i);
          if (pending_.size() >= kSlice) {
            spool_.append(pending_);
            pending_.clear();
          }
        }
      }
    }

   private:
    void endText() {
      if (!open_) return;
      spool_.append(pending_);
      pending_.clear();
      spool_.end();
      open_ = false;
    }

    pugi::xml_node run_;
    TextSpool& spool_;
    std::string pending_;
    bool open_ = false;
  };

  std::string outputFace() {
    std::string face = clsRegistry().ReadValue(kHkeyLocalMachine, "Software\\Karvelo\\Output", "FontName");
    if (!face.empty()) return cp1252::toUtf8(face);
    // Without a chosen face, the output code's default face.
    if (!defaultFace_) {
      defaultFace_ = std::string();
      try {
        db::Database main = db::Database::open(office::mainDatabase(clsRegistry()), {.readOnly = true});
        db::Recordset rs = main.openQuery("SELECT DefaultFont FROM FontCode WHERE Font_Code_Id = ?", {trgId_});
        if (!rs.Eof()) defaultFace_ = cp1252::toUtf8(rs.Field(0).text());
      } catch (const db::DbError&) {
      }
    }
    return *defaultFace_;
  }

  // ---- conversion ----

  // Converts the runs of uniform formatting of one paragraph; true when anything changed.
  bool convertParagraph(Paragraph& p) {
    bool changed = false;
    size_t i = 0;
    while (i < p.items.size()) {
      if (!p.items[i].text) {
        ++i;
        continue;
      }
      std::vector<pugi::xml_node> runs = {p.items[i].run};
      const std::string key = formattingKey(p.items[i].run);
      size_t j = i + 1;
      while (j < p.items.size() && p.items[j].text && p.items[j].run.parent() == runs[0].parent() &&
             formattingKey(p.items[j].run) == key) {
        runs.push_back(p.items[j].run);
        ++j;
      }
      // A run whose font differs only by name is a run of its own.
      size_t k = 1;
      bool complex = false;
      eachText(runs, [&](std::u16string_view slice) {
        if (!complex) complex = std::any_of(slice.begin(), slice.end(), isDevanagari);
      });
      const std::string face = fontOf(runs[0], p.node, complex);
      while (k < runs.size() && fontOf(runs[k], p.node, complex) == face) ++k;
      if (k < runs.size()) {
        runs.resize(k);
        j = i + k;
      }
      if (convertRun(runs, p.node, face)) changed = true;
      i = j;
    }
    return changed;
  }

  // A piece of a converted text: `length` characters from `from`, set in `face` (none: the run's own);
  // `devanagari` marks the pieces now in the output code, the others are Latin.
  struct Span {
    size_t from = 0, length = 0;
    std::string face;
    bool devanagari = true;
  };

  // A converted text cut at the English marks: English between "(((" and ")))" goes in Times New Roman,
  // without the marks, the rest in `target`.
  template <class Text>
  static std::vector<Span> marked(const Text& converted, const std::string& target) {
    using View = std::basic_string_view<typename Text::value_type>;
    const View text(converted);
    constexpr typename Text::value_type open3[] = {'(', '(', '(', 0}, close3[] = {')', ')', ')', 0};
    std::vector<Span> spans;
    size_t from = 0;
    while (true) {
      size_t open = text.find(open3, from);
      size_t close = open == View::npos ? open : text.find(close3, open);
      if (open == View::npos || close == View::npos) break;
      if (open > from) spans.push_back({from, open - from, target});
      spans.push_back({open + 3, close - open - 3, kEnglishFace, false});
      from = close + 3;
    }
    if (from == 0 || from < text.size() || spans.empty()) spans.push_back({from, text.size() - from, target});
    return spans;
  }

  bool convertRun(const std::vector<pugi::xml_node>& runs, pugi::xml_node paragraph, const std::string& face) {
    bool blank = true;
    eachText(runs, [&](std::u16string_view slice) {
      if (blank) blank = std::all_of(slice.begin(), slice.end(), [](char16_t c) { return c == u' ' || c == u'\t'; });
    });
    if (blank) return false;
    std::optional<std::string> code = lookup_.GetFontCode(cp1252::fromUtf8(face));
    if (!code) return false;  // an unlisted font the user did not describe: the run stays as it is
    const int32_t C = std::stoi(*code);
    // An English run of a document that is not English keeps its text and its font.
    if (C == kCodeEnglish && owner_.DocCode != kCodeEnglish) {
      office::noteUnsettled(*owner_.fonts_, cp1252::fromUtf8(face), "an English font");
      return false;
    }
    ++owner_.ConvertedRuns;
    const std::string target = C != kCodeEnglish ? outputFace() : std::string();

    // The converted text, in pieces: either the output code's bytes (a run in a legacy face, the common and the
    // long case, never held as UTF-16 on the way) or UTF-16.
    std::string bytes;
    std::u16string converted;
    std::vector<std::u16string> own;  // pieces converted one by one (Latin words between)
    std::vector<Span> spans;
    bool inBytes = false;
    if (C == kCodeUnicode && trgId_ != kCodeUnicode) {
      // Latin words of a Unicode run are shown in its Latin face, not in the Devanagari one: they stay as they
      // are, in that face, and the rest goes into the output face.
      const std::string latinFace = fontOf(runs[0], paragraph, false);
      for (auto& [piece, latin] : latinPieces(textOf(runs))) {
        own.push_back(latin ? std::move(piece) : owner_.ConvertWordText(piece, C, trgId_));
        spans.push_back({0, own.back().size(), latin ? latinFace : target, !latin});
      }
    } else {
      if (C == kCodeEnglish) {
        // An English run of an English document is transliterated without the paragraph mark, which comes back
        // after it; a run that does not end its paragraph keeps its own last character.
        converted = owner_.ConvertWordText(textOf(runs) + u'\r', C, trgId_);
        if (!converted.empty() && converted.back() == u'\r') converted.pop_back();
      } else if (C == kCodeUnicode) {
        converted = owner_.ConvertWordText(textOf(runs), C, trgId_);
      } else if (std::optional<std::string> result = owner_.convertBytes(bytesOf(runs), C, trgId_); !result) {
        converted = textOf(runs);  // nothing came back: the run keeps its own text
      } else if (trgId_ == kCodeUnicode && result->find("\xEF" "B") != std::string::npos) {
        // ISCII's attribute code takes a Latin letter with it and shows as nothing, so marks could meet across it.
        converted = iscii::toUtf16(*result);
      } else {
        bytes = std::move(*result);
        inBytes = true;
      }
      spans = inBytes ? marked(bytes, target) : marked(converted, target);
    }

    // Each piece is a run of the first run's formatting.
    std::vector<pugi::xml_node> pieces = {runs[0]};
    for (size_t c = 1; c < spans.size(); ++c)
      pieces.push_back(runs[0].parent().insert_copy_after(runs[0], pieces.back()));
    const bool scriptChanges = C != kCodeEnglish && (C == kCodeUnicode) != (trgId_ == kCodeUnicode);
    for (size_t c = 0; c < spans.size(); ++c) {
      const Span& span = spans[c];
      if (scriptChanges && span.devanagari) keepShape(pieces[c], paragraph, trgId_ == kCodeUnicode);
      RunText text(pieces[c], spool_);
      if (!own.empty()) {
        text.add(own[c]);
        std::u16string().swap(own[c]);
      } else if (!inBytes) {
        text.add(std::u16string_view(converted).substr(span.from, span.length));
      } else {
        sliceBytes(std::string_view(bytes).substr(span.from, span.length), [&](std::string_view slice) {
          text.add(trgId_ == kCodeUnicode ? iscii::toUtf16(slice) : cp1252::widen(slice));
        });
      }
      text.finish();
      if (!span.face.empty()) setFont(pieces[c], span.face);
    }
    for (size_t r = 1; r < runs.size(); ++r) runs[r].parent().remove_child(runs[r]);
    return true;
  }

  clsWordConv& owner_;
  ooxml::Package& package_;
  int32_t trgId_;
  office::FontLookup lookup_;
  std::string documentPart_;
  ThemeFonts theme_;
  Styles styles_;
  std::vector<Part> parts_;
  std::optional<std::string> defaultFace_;
  TextSpool spool_;
  std::vector<int> partFiles_;
};

// ---- clsWordConv -------------------------------------------------------------------------------------------

clsWordConv::clsWordConv() : clsWordConv(ConvFrontModule::process()) {
  // In interactive mode the phrases of English text are chosen among in the word-choice dialog.
  installWordChoiceDialog(*front_);
}

clsWordConv::clsWordConv(std::shared_ptr<ConvFrontModule> front)
    : front_(std::move(front)), fonts_(std::make_shared<office::OfficeFontState>(office::ConverterKind::Word)) {}

clsWordConv::~clsWordConv() = default;

OfficeResult clsWordConv::WordConv(const std::string& strInput, int32_t srcId, const std::string& strOutput,
                                   int32_t trgId) {
  lastError_.clear();
  flgConvert = true;
  ConvertedRuns = 0;
  fonts_->unsettled.clear();
  DocCode = srcId;
  fonts_->documentCode = srcId;
  if (strInput == "ActiveDocument" || strOutput == "ActiveDocument") {
    lastError_ = "There is no running word processor whose active document could be converted.";
    return {};
  }
  fs::path input = strInput;
  const fs::path output = strOutput;
  fs::path converted;
  try {
    if (office::isLegacyOfficeFile(input)) {
      converted = office::convertWithLibreOffice(input, "docx");
    }
  } catch (const office::LegacyFormatError& e) {
    lastError_ = e.what();
    showMessage(office::libreOfficeProgram().empty() ? "msg130" : "msg131");
    return {};
  }
  struct Cleanup {
    fs::path path;
    ~Cleanup() { office::removeConverted(path); }
  } cleanup{converted};

  if (!office::outputWritable(input, output)) {
    lastError_ = output.string() + " is open in another program, protected or the input itself.";
    showMessage("msg034");
    return std::string("OpFileOpen");
  }
  try {
    ooxml::Package package = ooxml::Package::open(converted.empty() ? input : converted);
    Walk walk(*this, package, trgId, output.parent_path());
    walk.load();
    fonts_->AskAgain = true;
    CharacterCount = walk.characterCount();
    if (walk.emptyDocument()) return std::string("EmptyDoc");
    const bool finished = walk.run();
    // A stopped run leaves an earlier output of that name as it was; with none, what it converted is saved.
    if (!finished && office::outputExists(output)) return false;
    try {
      walk.store();
      package.save(output);
    } catch (const ooxml::DiskFullError& e) {
      // Not a file held elsewhere: the run fails with the disk's own reason, as every road does.
      lastError_ = e.what();
      return {};
    } catch (const ooxml::OoxmlError& e) {
      lastError_ = e.what();
      showMessage("msg034");
      return std::string("OpFileOpen");
    }
    if (!finished) return false;
    return std::string("True");
  } catch (const ooxml::DiskFullError& e) {
    // The converted text did not fit beside the output: the disk's own reason, as above.
    lastError_ = e.what();
  } catch (const ooxml::OoxmlError& e) {
    lastError_ = e.what();
    showMessage("msg131");
  } catch (const std::exception& e) {
    lastError_ = e.what();
  }
  return {};
}

std::u16string clsWordConv::ConvertWordText(const std::u16string& text, int32_t S, int32_t T) {
  std::string W;
  if (S == kCodeUnicode) {
    W = iscii::fromUtf16(text);
    S = kCodeIscii;
  } else {
    W = cp1252::narrow(text);
  }
  if (S == kCodeEnglish && DocCode != kCodeEnglish) return text;
  std::optional<std::string> result = convertBytes(std::move(W), S, T);
  // Nothing came back for a text of substance: the run keeps its own text.
  if (!result) return text;
  return T == kCodeUnicode ? iscii::toUtf16(*result) : cp1252::widen(*result);
}

std::optional<std::string> clsWordConv::convertBytes(std::string W, int32_t S, int32_t T) {
  ClsNewModara front(front_);
  const bool englishDocument = S == kCodeEnglish && DocCode == kCodeEnglish;
  std::string result;
  result.reserve(W.size() + W.size() / 4);
  if (W.size() <= kShortText) {
    if (englishDocument) {
      std::string tail = W.size() >= 2 ? W.substr(W.size() - 2) : W;
      std::string body = W;
      if (tail.size() == 2 && tail[0] == '\r') {
        if (tail[1] == '\x07') body.resize(W.size() - 2);
        tail.clear();
      } else {
        tail = W.empty() ? std::string() : W.substr(W.size() - 1);
        if (!body.empty()) body.pop_back();
        tail = tail.empty() ? std::string() : std::string("\r");
      }
      result = front.RemoveEngMark(front.ConvertCode(body, kCodeEnglish, T) + tail);
    } else {
      result = front.ConvertCode(W, S, T);
    }
  } else {
    // The marks of an English document's pieces are stripped as they come, each with what came before it.
    EngMarkPieces english;
    size_t length = kFirstPiece;
    for (size_t p = 0; p < W.size();) {
      while (true) {
        const size_t last = p + length - 1;
        if (last < W.size() && (W[last] == ' ' || W[last] == '\t' || W[last] == '.')) break;
        ++length;
        if (length >= kLongestPiece) break;
      }
      const std::string piece = W.substr(p, length);
      if (englishDocument) {
        english.add(front.ConvertCode(piece, kCodeEnglish, T));
      } else {
        result += front.ConvertCode(piece, S, T);
      }
      p += length;
    }
    if (englishDocument) result = english.text();
  }
  if (result.empty() && W.size() > 2) return std::nullopt;
  return result;
}

}  // namespace karvelo
