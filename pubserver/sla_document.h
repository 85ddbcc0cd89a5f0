// A Scribus .sla publication as the stand-in publication application sees it.
//
// Pages are the document's PAGE elements (numbered from 1). Text frames (PAGEOBJECT or MASTEROBJECT with
// PTYPE 4) are chained by NEXTITEM/BACKITEM into stories; a story's text is the StoryText of its first frame.
// Every frame belongs to one story: a chain that loops (A to B to A, or A to itself) is one story that starts at
// its first frame in the file, and a frame whose BACKITEM names a frame that does not lead to it starts a story
// of its own.
// Frames on master pages stand on page -4, frames on the pasteboard (OwnPage -1) on page -3. Frame positions are
// in points from the top left corner of their page.
//
// A story's text is a row of characters: letters (ITEXT), paragraph ends (para, one character, carriage
// return), tabs (tab, character 9) and line breaks (breakline, character 11). Each letter has its effective
// font, size, colour and shade: the ITEXT's own attributes, else its character style (CPARENT), else the
// story's DefaultStyle, else the document's default paragraph style, else the document's DFONT and DSIZE and
// the colour "Black". Other elements of a story's text count no position and stay before the character they
// preceded.
//
// Only the stories that were changed are written anew when the document is saved; every other byte of the
// file comes back as it was read (whitespace, comments and attribute order included; pugixml writes escapes in
// its own form).
#pragma once

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <pugixml.hpp>

namespace karvelo::pub {

struct CharStyle {
  std::string font;  // UTF-8
  double size = 12;
  std::string color = "Black";  // UTF-8
  int shade = 100;
  bool operator==(const CharStyle&) const = default;
};

enum class GlyphKind { Letter, Para, Tab, Break };

struct Glyph {
  GlyphKind kind = GlyphKind::Letter;
  char32_t ch = 0;       // letters only
  int source = -1;       // the element this character came from (a copy in the document's template store)
  CharStyle style;       // effective
  CharStyle inherited;   // what the letter would have without attributes of its own
  std::vector<int> before;  // elements (template store) that stood before this character
};

// The characters of a story, kept with a gap where the last edit was: the publication converter walks a story
// from its start to its end, cutting and typing as it goes, so each edit moves only the characters between it
// and the one before, never the rest of the story.
template <class T>
class GapRow {
 public:
  template <class Row, class Ref>
  class Iter {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = std::remove_reference_t<Ref>*;
    using reference = Ref;
    Iter() = default;
    Iter(Row* row, size_t i) : row_(row), i_(i) {}
    Ref operator*() const { return (*row_)[i_]; }
    pointer operator->() const { return &(*row_)[i_]; }
    Iter& operator++() { ++i_; return *this; }
    Iter operator++(int) { Iter t = *this; ++i_; return t; }
    Iter& operator--() { --i_; return *this; }
    Iter operator+(difference_type n) const { return Iter(row_, static_cast<size_t>(static_cast<difference_type>(i_) + n)); }
    difference_type operator-(const Iter& o) const { return static_cast<difference_type>(i_) - static_cast<difference_type>(o.i_); }
    bool operator==(const Iter& o) const { return i_ == o.i_; }

   private:
    Row* row_ = nullptr;
    size_t i_ = 0;
  };
  using iterator = Iter<GapRow, T&>;
  using const_iterator = Iter<const GapRow, const T&>;

  size_t size() const { return items_.size() - (gapEnd_ - gapStart_); }
  bool empty() const { return size() == 0; }
  T& operator[](size_t i) { return items_[i < gapStart_ ? i : i + (gapEnd_ - gapStart_)]; }
  const T& operator[](size_t i) const { return items_[i < gapStart_ ? i : i + (gapEnd_ - gapStart_)]; }
  T& at(size_t i) { return i < size() ? (*this)[i] : throw std::out_of_range("GapRow::at"); }
  const T& at(size_t i) const { return i < size() ? (*this)[i] : throw std::out_of_range("GapRow::at"); }
  T& back() { return (*this)[size() - 1]; }
  const T& back() const { return (*this)[size() - 1]; }
  iterator begin() { return {this, 0}; }
  iterator end() { return {this, size()}; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  void push_back(T item) {
    moveGap(size());
    reserveGap(1);
    items_[gapStart_++] = std::move(item);
  }
  // Removes the characters [from, to).
  void erase(size_t from, size_t to) {
    moveGap(from);
    for (size_t i = gapEnd_; i < gapEnd_ + (to - from); ++i) items_[i] = T{};
    gapEnd_ += to - from;
  }
  // Puts the characters before position `at`.
  void insert(size_t at, std::vector<T>&& added) {
    moveGap(at);
    reserveGap(added.size());
    for (T& item : added) items_[gapStart_++] = std::move(item);
  }

 private:
  void moveGap(size_t at) {
    if (at < gapStart_) {
      std::move_backward(items_.begin() + static_cast<std::ptrdiff_t>(at), items_.begin() + static_cast<std::ptrdiff_t>(gapStart_),
                         items_.begin() + static_cast<std::ptrdiff_t>(gapEnd_));
      gapEnd_ -= gapStart_ - at;
      gapStart_ = at;
    } else if (at > gapStart_) {
      const size_t n = at - gapStart_;
      std::move(items_.begin() + static_cast<std::ptrdiff_t>(gapEnd_), items_.begin() + static_cast<std::ptrdiff_t>(gapEnd_ + n),
                items_.begin() + static_cast<std::ptrdiff_t>(gapStart_));
      gapStart_ += n;
      gapEnd_ += n;
    }
  }
  void reserveGap(size_t n) {
    if (gapEnd_ - gapStart_ >= n) return;
    const size_t tail = items_.size() - gapEnd_;
    std::vector<T> grown(std::max(items_.size() * 2, items_.size() + n + 16));
    std::move(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(gapStart_), grown.begin());
    std::move(items_.begin() + static_cast<std::ptrdiff_t>(gapEnd_), items_.end(),
              grown.end() - static_cast<std::ptrdiff_t>(tail));
    gapEnd_ = grown.size() - tail;
    items_ = std::move(grown);
  }

  std::vector<T> items_;
  size_t gapStart_ = 0, gapEnd_ = 0;
};

struct Frame {
  pugi::xml_node node;
  int page = 0;  // 1.., -3 pasteboard, -4 master page
  double left = 0, top = 0, right = 0, bottom = 0;
  std::string itemId;
};

struct Story {
  std::vector<Frame> frames;  // in chain order
  pugi::xml_node text;        // StoryText of the first frame (may be empty: the story has no text element)
  GapRow<Glyph> glyphs;
  std::vector<int> trailing;  // elements after the last character (trail ...)
  CharStyle defaults;         // the style a letter takes when nothing else says
  bool changed = false;
};

// Publications are a few elements deep (groups of frames nest some more); a file nested deeper is refused.
constexpr int kDeepestNesting = 256;

class SlaDocument {
 public:
  // Reads the file; throws std::runtime_error with a clear reason when it is not a Scribus publication (or is
  // nested deeper than kDeepestNesting elements).
  static std::unique_ptr<SlaDocument> load(const std::filesystem::path& file);

  // The publication as XML, with changed stories written anew.
  std::string serialize();

  int pageCount() const { return static_cast<int>(pages_.size()); }
  std::vector<Story>& stories() { return stories_; }
  const std::vector<Story>& stories() const { return stories_; }
  std::set<std::string> fontNames() const;

  // A copy of an element kept for rebuilding stories (for example a paragraph end entered anew).
  int keepTemplate(pugi::xml_node node);
  int newTemplate(const char* name);

 private:
  void parse();
  void writeStory(Story& story);
  CharStyle styleOf(pugi::xml_node node, const CharStyle& base) const;

  pugi::xml_document doc_;
  pugi::xml_document templates_;
  std::vector<pugi::xml_node> templateNodes_;
  struct Page {
    double x = 0, y = 0;
  };
  std::vector<Page> pages_;
  std::vector<Story> stories_;
};

// The text of a story's characters [from, to) as Unicode, one character per position.
std::u32string storyText(const Story& story, size_t from, size_t to);

}  // namespace karvelo::pub
