// A Scribus .sla publication as the stand-in publication application sees it.
//
// Pages are the document's PAGE elements (numbered from 1). Text frames (PAGEOBJECT or MASTEROBJECT with
// PTYPE 4) are chained by NEXTITEM/BACKITEM into stories; a story's text is the StoryText of its first frame.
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

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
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

struct Frame {
  pugi::xml_node node;
  int page = 0;  // 1.., -3 pasteboard, -4 master page
  double left = 0, top = 0, right = 0, bottom = 0;
  std::string itemId;
};

struct Story {
  std::vector<Frame> frames;  // in chain order
  pugi::xml_node text;        // StoryText of the first frame (may be empty: the story has no text element)
  std::vector<Glyph> glyphs;
  std::vector<int> trailing;  // elements after the last character (trail ...)
  CharStyle defaults;         // the style a letter takes when nothing else says
  bool changed = false;
};

class SlaDocument {
 public:
  // Reads the file; throws std::runtime_error with a clear reason when it is not a Scribus publication.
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
