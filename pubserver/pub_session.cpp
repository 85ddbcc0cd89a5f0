/*
 * Carries a publication conversation, one request at a time, against a document loaded once. A
 * request is parsed and matched by its lower-cased name in three stages: exit, then what needs an
 * open document, then what needs an active story window. A client therefore selects a point and
 * sends editstory before it reads or changes text. Edits go straight into the story's glyphs,
 * while saveas and save only take a serialized copy in memory, which close or exit writes to disk.
 * A separate function compares the document's fonts with those that fontconfig lists.
 */
#include "pub_session.h"

#include <fontconfig/fontconfig.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "cp1252.h"
#include "files.h"
#include "pub_grammar.h"

namespace karvelo::pub {

namespace fs = std::filesystem;

namespace {

dde::Reply ok(std::string data = {}) { return {dde::kNoError, std::move(data)}; }
dde::Reply refused(std::string why = {}) { return {dde::kNotProcessed, std::move(why)}; }

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A character that cp1252 lacks becomes a question mark, so the result has one byte for each
// character and offsets into it still match.
std::string bytesOf(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    auto b = cp1252::fromUnicode(c);
    out.push_back(b ? static_cast<char>(*b) : '?');
  }
  return out;
}

std::string quotedReply(std::string_view bytes) {
  std::string out = "\"";
  for (char c : bytes) {
    if (c == '"') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

// Trailing zeros are dropped: 12.0 gives 12 and 10.5 gives 10.5.
std::string number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

std::string fixed3(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

// A whole number from a number argument, held inside the range of int (NaN reads as 0).
int whole(double v) {
  if (!(v == v)) return 0;
  // The limits are tested before the cast, because casting a double outside the range of int is
  // undefined.
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

size_t position(double v, size_t length) {
  if (!(v > 0)) return 0;
  return v >= static_cast<double>(length) ? length : static_cast<size_t>(v);
}

}  // namespace

// The input path is only a starting value for file_: nothing is pending before a saveas has put
// another path there, since save is refused until then.
PubSession::PubSession(const fs::path& input) : input_(input), file_(input) { doc_ = SlaDocument::load(input); }

// The last entry of windows_ is the front window. In layout view the result is -1 even while
// windows are open. Story numbers count from 0 here and from 1 in requests and replies.
int PubSession::activeNumber() const { return storyView_ && !windows_.empty() ? windows_.back() : -1; }

// The pointer leads into the document's stories, so it must not be kept past close, which drops
// the document.
Story* PubSession::activeStory() {
  const int n = activeNumber();
  return doc_ && n >= 0 ? &doc_->stories()[static_cast<size_t>(n)] : nullptr;
}

// Gives the reason for refusing, or an empty string when the target will do. Asking at saveas
// tells the client early, long before the write at close or exit.
std::string PubSession::refusedTarget(const fs::path& file) const {
  std::error_code ec;
  // Equivalence compares the files themselves, so a link to the publication or another spelling of
  // its path is caught too.
  if (fs::exists(file, ec) && fs::equivalent(file, input_, ec)) return file.string() + " is the publication itself";
  if (fs::is_directory(file, ec)) return file.string() + " is a folder";
  // A bare file name has an empty parent path, which stands for the current folder.
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return file.string() + " cannot be written: " + std::strerror(errno);
  return {};
}

// An empty result means written or nothing to write. After a failure pending_ and saved_ stay, so
// a later close or exit tries again, and saveFailure_ holds the reason until a write succeeds.
std::string PubSession::writeSaved() {
  if (!pending_) return {};
  errno = 0;
  if (!karvelo::replaceFile(file_, saved_, Durability::Durable, ".~pub")) {
    // Copied at once, since building the message could change errno.
    const int e = errno;
    saveFailure_ = file_.string() + " cannot be written: " +
                   (e == ENOSPC || e == EDQUOT || e == EFBIG ? std::string("the disk is full")
                                                                       : std::string(std::strerror(e)));
    return saveFailure_;
  }
  pending_ = false;
  saved_.clear();
  saveFailure_.clear();
  return {};
}

// Lists the story count, then for each story its name, number and frame count, then for each frame
// its page, four edges and running number. One story with one frame on page 2 gives
// 1,"a.sla",1,1,2,10.000,20.000,110.000,220.000,1.
std::string PubSession::storyList() const {
  std::string name = file_.filename().string();
  if (name.size() > 29) name.resize(29);
  // These bytes would break up the comma-separated, quoted reply.
  for (char& c : name)
    if (c == ',' || c == '"' || static_cast<unsigned char>(c) < 0x20) c = '_';
  name = "\"" + name + "\"";
  const auto& stories = doc_->stories();
  std::string out = std::to_string(stories.size());
  for (size_t s = 0; s < stories.size(); ++s) {
    out += "," + name + "," + std::to_string(s + 1) + "," + std::to_string(stories[s].frames.size());
    int k = 0;
    for (const Frame& f : stories[s].frames)
      out += "," + std::to_string(f.page) + "," + fixed3(f.left) + "," + fixed3(f.top) + "," + fixed3(f.right) + "," +
             fixed3(f.bottom) + "," + std::to_string(++k);
  }
  return out;
}

// Looks for the form of the next typed text in a fixed order: the form pending at the cursor, the
// nearest letter before it, the first letter from it onward, then the story's defaults.
Glyph PubSession::typingForm(Story& story, Cursor& c) {
  if (c.typing) return *c.typing;
  for (size_t i = c.a; i-- > 0;)
    if (story.glyphs[i].kind == GlyphKind::Letter) return story.glyphs[i];
  for (size_t i = c.a; i < story.glyphs.size(); ++i)
    if (story.glyphs[i].kind == GlyphKind::Letter) return story.glyphs[i];
  Glyph g;
  g.style = g.inherited = story.defaults;
  return g;
}

void PubSession::cut(Story& story, Cursor& c) {
  // An empty selection leaves typing and paraMarks alone, so a textenter after a separate cut can
  // still use what that cut put there.
  if (c.b <= c.a) return;
  std::vector<int> before;
  std::optional<Glyph> form;
  std::vector<int> marks;
  for (size_t i = c.a; i < c.b; ++i) {
    Glyph& g = story.glyphs[i];
    before.insert(before.end(), g.before.begin(), g.before.end());
    if (g.kind == GlyphKind::Letter && !form) form = g;
    if (g.kind != GlyphKind::Letter && g.source >= 0) marks.push_back(g.source);
  }
  // Everything needed from the glyphs is gathered above; from here on index c.a means the glyph
  // that followed the cut.
  story.glyphs.erase(c.a, c.b);
  // Elements that stood inside the cut text stay where it was.
  std::vector<int>& into = c.a < story.glyphs.size() ? story.glyphs[c.a].before : story.trailing;
  // They go in front of the elements already there, which keeps document order.
  into.insert(into.begin(), before.begin(), before.end());
  if (form) {
    form->before.clear();
    c.typing = form;
  }
  c.paraMarks = std::move(marks);
  c.b = c.a;
  story.changed = true;
}

dde::Reply PubSession::handle(std::string_view item) {
  std::optional<Command> parsed = parseCommand(item);
  if (!parsed) return refused();
  const std::string name = lower(parsed->name);
  const auto& args = parsed->args;
  auto num = [&](size_t i) { return i < args.size() && !args[i].quoted ? args[i].number : 0.0; };
  // Tests only the first n arguments and ignores further ones. They must be numbers, except that
  // firstQuoted demands a quoted first one.
  auto has = [&](size_t n, bool firstQuoted = false) {
    if (args.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
      if (args[i].quoted != (firstQuoted && i == 0)) return false;
    return true;
  };

  if (name == "exit") {
    // Set before the write, so the session ends even when the write fails.
    exit_ = true;
    const std::string failed = writeSaved();
    return failed.empty() ? ok() : refused(failed);
  }
  if (!doc_) return name == "getpmstate" ? ok("0") : refused();

  if (name == "saveas") {
    if (!has(1, true) || args[0].text.empty()) return refused();
    const fs::path target(args[0].text);
    if (std::string why = refusedTarget(target); !why.empty()) return refused(why);
    file_ = target;
    renamed_ = true;
    // A snapshot: edits made after it reach the file only through another save or saveas.
    saved_ = doc_->serialize();
    pending_ = true;
    return ok();
  }
  if (name == "save") {
    if (!renamed_) return refused();
    saved_ = doc_->serialize();
    pending_ = true;
    return ok();
  }
  if (name == "close") {
    // The saved publication reaches its file only now, whole: a conversation that ends before (its converter
    // stopped or killed, this program killed) leaves the file, or the earlier file of that name, as it was.
    if (std::string failed = writeSaved(); !failed.empty()) return refused(failed);
    doc_.reset();
    windows_.clear();
    cursors_.clear();
    storyView_ = false;
    selected_ = -1;
    return ok();
  }
  if (name == "page") {
    if (!has(1)) return refused();
    const int p = whole(num(0));
    if (p < 1 || p > doc_->pageCount()) return refused();
    page_ = p;
    selected_ = -1;
    storyView_ = false;
    return ok();
  }
  if (name == "tool" || name == "textedit") return ok();
  if (name == "select") {
    if (!has(2)) return refused();
    selected_ = -1;
    const double x = num(0), y = num(1);
    const auto& stories = doc_->stories();
    // The search does not stop at a hit, so where frames overlap the last match wins. Edges count
    // as inside.
    for (size_t s = 0; s < stories.size(); ++s)
      for (const Frame& f : stories[s].frames)
        if (f.page == page_ && x >= f.left && x <= f.right && y >= f.top && y <= f.bottom) selected_ = static_cast<int>(s);
    return ok();
  }
  if (name == "editstory") {
    if (!storyView_ && selected_ >= 0) {
      // Removing the story before adding it moves an open window to the front and keeps each story
      // in the list once: 0,2,1 with story 0 selected becomes 2,1,0.
      windows_.erase(std::remove(windows_.begin(), windows_.end(), selected_), windows_.end());
      windows_.push_back(selected_);
      selected_ = -1;
      storyView_ = true;
    } else if (!windows_.empty()) {
      storyView_ = true;
    }
    return ok();
  }
  if (name == "editlayout") {
    // The windows and their cursors stay, so editstory with nothing selected returns to the same
    // front window.
    storyView_ = false;
    return ok();
  }
  if (name == "closestory") {
    if (!storyView_ || windows_.empty()) return refused();
    cursors_.erase(windows_.back());
    windows_.pop_back();
    storyView_ = !windows_.empty();
    return ok();
  }
  if (name == "getpmstate") return ok(storyView_ && !windows_.empty() ? "1" : selected_ >= 0 ? "3" : "2");
  if (name == "getselectinfo") {
    if (selected_ < 0) return ok("0,0,0,0");
    return ok("1,4," + std::to_string(page_) + "," + std::to_string(selected_ + 1));
  }
  if (name == "getstorylist") return ok(storyList());

  // Everything below works in the active story window.
  Story* story = activeStory();
  if (name == "gettextcursor" || name == "getstorytext" || name == "getfont" || name == "getsize" ||
      name == "getcolor") {
    if (!story) return ok();
    Cursor& c = cursor();
    if (name == "gettextcursor")
      return ok(std::to_string(activeNumber() + 1) + "," + std::to_string(c.a) + "," + std::to_string(c.b));
    if (name == "getstorytext") return ok(quotedReply(bytesOf(storyText(*story, c.a, c.b))));
    std::vector<const CharStyle*> styles;
    for (size_t i = c.a; i < c.b; ++i)
      if (story->glyphs[i].kind == GlyphKind::Letter) styles.push_back(&story->glyphs[i].style);
    // Without a letter in the selection its first glyph alone stands in, as the loop ends once
    // styles holds an entry.
    for (size_t i = c.a; styles.empty() && i < c.b; ++i) styles.push_back(&story->glyphs[i].style);
    // Declared outside the block because styles keeps a pointer into it.
    Glyph form;
    if (styles.empty()) {
      form = typingForm(*story, c);
      styles.push_back(&form.style);
    }
    auto same = [&](auto field) {
      return std::all_of(styles.begin(), styles.end(), [&](const CharStyle* s) { return field(*s) == field(*styles[0]); });
    };
    if (name == "getfont")
      return ok(same([](const CharStyle& s) { return s.font; }) ? quotedReply(cp1252::fromUtf8(styles[0]->font)) : "\"\"");
    if (name == "getsize") return ok(same([](const CharStyle& s) { return s.size; }) ? number(styles[0]->size) : "-2");
    if (same([](const CharStyle& s) { return std::make_pair(s.color, s.shade); }))
      return ok(quotedReply(cp1252::fromUtf8(styles[0]->color)) + "," + std::to_string(styles[0]->shade));
    return ok("\"\",-2");
  }
  if (!story) return refused();
  Cursor& c = cursor();
  const size_t length = story->glyphs.size();
  if (name == "settextcursor") {
    if (!has(3) || whole(num(0)) != activeNumber() + 1) return refused();
    size_t a = position(num(1), length), b = position(num(2), length);
    if (b < a) std::swap(a, b);
    // A moved start drops the pending form; a change of the end alone keeps it.
    if (a != c.a) c.typing.reset();
    c.a = a;
    c.b = b;
    return ok();
  }
  if (name == "textselect") {
    if (!has(2)) return refused();
    const size_t n = position(num(1), length);
    // Only the end moves, and never before the start: with a selection from 4 to 10, going back by
    // 8 leaves it empty at 4.
    if (num(0) == 0) c.b = std::min(length, c.b + n);
    else c.b = c.b - std::min(n, c.b - c.a);
    return ok();
  }
  if (name == "cut") {
    cut(*story, c);
    return ok();
  }
  if (name == "font") {
    if (!has(1, true)) return refused();
    const std::string font = cp1252::toUtf8(args[0].text);
    if (c.a == c.b) {
      Glyph form = typingForm(*story, c);
      form.style.font = font;
      // The form is a copy of a glyph, and the elements attached to that glyph must not be entered
      // twice.
      form.before.clear();
      c.typing = form;
      return ok();
    }
    for (size_t i = c.a; i < c.b; ++i) story->glyphs[i].style.font = font;
    story->changed = true;
    return ok();
  }
  if (name == "textenter") {
    if (!has(1, true)) return refused();
    // Cutting first makes the typed text replace the selection and take the form of its first
    // letter.
    cut(*story, c);
    const Glyph form = typingForm(*story, c);
    std::vector<Glyph> typed;
    size_t mark = 0;
    for (char byte : args[0].text) {
      const unsigned char b = static_cast<unsigned char>(byte);
      Glyph g = form;
      g.before.clear();
      if (b == 13 || b == 9 || b == 11) {
        g.kind = b == 13 ? GlyphKind::Para : b == 9 ? GlyphKind::Tab : GlyphKind::Break;
        g.source = -1;
        // Typed paragraph ends, tabs and breaks take over the sources of the cut ones in order. If
        // the cut left 5 and 6, three typed ones get 5, 6 and -1.
        if (mark < c.paraMarks.size()) g.source = c.paraMarks[mark++];
      } else {
        // Other control bytes except 10 become visible symbols: byte 1 turns into U+2401.
        g.ch = b < 0x20 && b != 10 ? char32_t(0x2400 + b) : char32_t(cp1252::toUnicode(b));
      }
      typed.push_back(std::move(g));
    }
    // Taken before the move, after which the size of typed can't be relied on.
    const size_t typedLength = typed.size();
    story->glyphs.insert(c.a, std::move(typed));
    c.a = c.b = c.a + typedLength;
    c.typing.reset();
    c.paraMarks.clear();
    story->changed = true;
    return ok();
  }
  return refused();
}

// If fontconfig cannot start, the installed set stays empty and every font of the document is
// reported.
std::vector<std::string> missingFonts(const SlaDocument& doc) {
  std::set<std::string> installed;
  if (FcInit()) {
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
      FcChar8* style = nullptr;
      FcPatternGetString(fonts->fonts[i], FC_STYLE, 0, &style);
      FcChar8* family = nullptr;
      for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &family) == FcResultMatch; ++k) {
        // Both the bare family and the family with its style count as installed, for each family
        // name of a font, so a document may use either form. The set holds copies, which outlive
        // the font list.
        installed.insert(reinterpret_cast<const char*>(family));
        if (style) installed.insert(std::string(reinterpret_cast<const char*>(family)) + " " +
                                    reinterpret_cast<const char*>(style));
      }
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcFini();  // the list is made once; fontconfig's caches are not kept
  }
  std::vector<std::string> missing;
  for (const std::string& font : doc.fontNames())
    if (!installed.count(font)) missing.push_back(font);
  return missing;
}

}  // namespace karvelo::pub
