/*
 * Turns a Scribus XML file into editable rows of characters and back again. load() reads and
 * checks the tree, then parse() resolves styles, pages and frame chains into stories whose glyphs
 * refer by index to copies of their source elements. Those copies live in a second XML document,
 * so they outlast the originals that a rewrite removes. After an edit the story's changed flag
 * must be set, because serialize() hands only flagged stories to writeStory() before it prints the
 * whole tree.
 */
#include "sla_document.h"

#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>

namespace karvelo::pub {

namespace {

// Gathers the payload bits of the lead byte, then six bits from each following byte: E2 82 AC
// starts as 2, becomes 0x82, then 0x20AC.
std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t extra = 0;
    char32_t cp = c;
    if (c >= 0x80) {
      if ((c >> 5) == 6) extra = 1, cp = c & 0x1F;
      else if ((c >> 4) == 14) extra = 2, cp = c & 0x0F;
      else if ((c >> 3) == 30) extra = 3, cp = c & 0x07;
      else extra = 99;
    }
    // Keeps s[i + k] inside the string when a sequence is cut off at its end. The 99 needs its own
    // test, since in a long string i + 99 can still be in range.
    bool ok = extra != 99 && i + extra < s.size();
    for (size_t k = 1; ok && k <= extra; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (d & 0x3F);
    }
    out.push_back(ok ? cp : U'\uFFFD');
    // A broken sequence costs one byte only, so a good character after it is still read: E2 41
    // gives U+FFFD and then "A".
    i += ok ? extra + 1 : 1;
  }
  return out;
}

std::string encodeUtf8(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// The classic locale keeps the decimal point a "." whatever the program's global locale is. Whole
// sizes come out without decimals: 12.0 gives "12", 10.5 gives "10.5".
std::string formatNumber(double v) {
  std::ostringstream s;
  s.imbue(std::locale::classic());
  s.precision(10);
  s << v;
  return s.str();
}

// Comments, the declaration and whitespace-only text become nodes, so that saving can give them
// back. Without attribute whitespace conversion, a tab or line end inside an attribute value is
// not turned into a space.
constexpr unsigned kParseFlags =
    (pugi::parse_full | pugi::parse_ws_pcdata) & ~pugi::parse_wconv_attribute;

bool isTextFrame(pugi::xml_node n) {
  const std::string_view name = n.name();
  return (name == "PAGEOBJECT" || name == "MASTEROBJECT") && n.attribute("PTYPE").as_int(-1) == 4;
}

}  // namespace

// Yields one character for each position, so index k of the result is story position from + k. An
// end past the story is clamped, and a start at or beyond the end gives an empty string.
std::u32string storyText(const Story& story, size_t from, size_t to) {
  std::u32string out;
  to = std::min(to, story.glyphs.size());
  for (size_t i = from; i < to; ++i) {
    const Glyph& g = story.glyphs[i];
    out.push_back(g.kind == GlyphKind::Letter ? g.ch
                  : g.kind == GlyphKind::Para ? U'\r'
                  : g.kind == GlyphKind::Tab  ? U'\t'
                                              : U'\v');
  }
  return out;
}

std::unique_ptr<SlaDocument> SlaDocument::load(const std::filesystem::path& file) {
  auto doc = std::unique_ptr<SlaDocument>(new SlaDocument);
  pugi::xml_parse_result r = doc->doc_.load_file(file.c_str(), kParseFlags, pugi::encoding_utf8);
  if (r.status == pugi::status_file_not_found || r.status == pugi::status_io_error)
    throw std::runtime_error(file.string() + " cannot be read");
  if (!r) throw std::runtime_error(file.string() + " is not well-formed XML: " + r.description());
  const std::string_view root = doc->doc_.document_element().name();
  if (root != "SCRIBUSUTF8NEW" && root != "SCRIBUSUTF8")
    throw std::runtime_error(file.string() + " is not a Scribus publication");
  if (!doc->doc_.document_element().child("DOCUMENT"))
    throw std::runtime_error(file.string() + " has no DOCUMENT element");
  // The XML library reads any depth without recursion, but removes and compares elements by recursion: a file
  // nested deeper than any publication is refused here, before anything could walk it.
  const pugi::xml_node top = doc->doc_.document_element();
  // Text and comment nodes are walked but add no depth: in <a>text<b/></a> the depth is 1 at a, 1
  // at the text and 2 at b.
  auto element = [](pugi::xml_node n) { return n.type() == pugi::node_element ? 1 : 0; };
  int depth = 1;  // of n, in elements, the root's being 1
  for (pugi::xml_node n = top; n;) {
    if (n.first_child()) {
      n = n.first_child();
      if ((depth += element(n)) > kDeepestNesting)
        throw std::runtime_error(file.string() + " is nested deeper than " + std::to_string(kDeepestNesting) +
                                 " elements: it is not a publication this program reads");
      continue;
    }
    // Climbs until a node has a next sibling, giving back one level for each element left.
    // Reaching the root here means the whole tree has been walked.
    while (n != top && !n.next_sibling()) {
      depth -= element(n);
      n = n.parent();
    }
    if (n == top) break;
    depth -= element(n);
    n = n.next_sibling();
    depth += element(n);
  }
  // keepTemplate() and newTemplate() hang their nodes under this element, so it must exist before
  // parse() runs.
  doc->templates_.append_child("templates");
  doc->parse();
  return doc;
}

// Returns an index that stays valid, since the list only grows. Many glyphs may share one index,
// so a stored template must not be altered for the sake of one of them.
int SlaDocument::keepTemplate(pugi::xml_node node) {
  templateNodes_.push_back(templates_.first_child().append_copy(node));
  return static_cast<int>(templateNodes_.size()) - 1;
}

int SlaDocument::newTemplate(const char* name) {
  templateNodes_.push_back(templates_.first_child().append_child(name));
  return static_cast<int>(templateNodes_.size()) - 1;
}

// Attributes that are absent leave the base value, so styles are layered by calling this from the
// weakest source to the strongest. A base of 12 points in Black with only FONTSIZE="10" gives 10
// points in Black.
CharStyle SlaDocument::styleOf(pugi::xml_node n, const CharStyle& base) const {
  CharStyle s = base;
  if (auto a = n.attribute("FONT")) s.font = a.value();
  if (auto a = n.attribute("FONTSIZE")) s.size = a.as_double(base.size);
  if (auto a = n.attribute("FCOLOR")) s.color = a.value();
  if (auto a = n.attribute("FSHADE")) s.shade = a.as_int(base.shade);
  return s;
}

// The order matters: styles must be known before letters are resolved, and page origins before
// frame positions are made relative to them.
void SlaDocument::parse() {
  pugi::xml_node d = doc_.document_element().child("DOCUMENT");
  CharStyle docStyle;
  docStyle.font = d.attribute("DFONT").value();
  docStyle.size = d.attribute("DSIZE").as_double(12);
  std::map<std::string, pugi::xml_node> paraStyles, charStyles;
  for (pugi::xml_node s : d.children("CHARSTYLE")) {
    if (*s.attribute("CNAME").value()) charStyles[s.attribute("CNAME").value()] = s;
    if (s.attribute("DefaultStyle").as_int() == 1) docStyle = styleOf(s, docStyle);
  }
  // Runs after the character styles, so what a default paragraph style sets wins over a default
  // character style.
  for (pugi::xml_node s : d.children("STYLE")) {
    if (*s.attribute("NAME").value()) paraStyles[s.attribute("NAME").value()] = s;
    if (s.attribute("DefaultStyle").as_int() == 1) docStyle = styleOf(s, docStyle);
  }

  // The map sorts pages by NUM whatever their order in the file, because OwnPage is used below as
  // an index into pages_. Of two pages with the same NUM the later one stays.
  std::map<int, Page> byNum;
  for (pugi::xml_node p : d.children("PAGE"))
    byNum[p.attribute("NUM").as_int()] = Page{p.attribute("PAGEXPOS").as_double(), p.attribute("PAGEYPOS").as_double()};
  for (auto& [num, page] : byNum) pages_.push_back(page);

  std::vector<pugi::xml_node> frames;
  for (pugi::xml_node n : d.children())
    if (isTextFrame(n)) frames.push_back(n);
  // Chains link frames by ItemID (older files: by their index among the page objects).
  std::map<std::string, size_t> byId;
  for (size_t i = 0; i < frames.size(); ++i) {
    std::string id = frames[i].attribute("ItemID") ? frames[i].attribute("ItemID").value() : std::to_string(i);
    // emplace keeps the first frame when an id occurs twice, so links to that id lead to the
    // first.
    byId.emplace(id, i);
  }
  // An absent link, "-1" and an id that belongs to no text frame all count as no link, so a chain
  // simply ends there.
  auto link = [&](pugi::xml_node n, const char* attr) -> std::optional<size_t> {
    std::string v = n.attribute(attr).value();
    if (v.empty() || v == "-1") return std::nullopt;
    auto it = byId.find(v);
    if (it == byId.end()) return std::nullopt;
    return it->second;
  };
  std::vector<bool> used(frames.size(), false);
  // Stories start at the frames without a frame before them; then every frame that no chain reached starts one:
  // the first frame of a loop (A to B to A, A to itself), or a frame whose BACKITEM names a frame that does not
  // lead to it. So no frame's text is passed over, and none is read twice.
  std::vector<size_t> starts;
  for (size_t i = 0; i < frames.size(); ++i)
    if (!link(frames[i], "BACKITEM")) starts.push_back(i);
  for (size_t i = 0; i < frames.size(); ++i) starts.push_back(i);
  for (size_t i : starts) {
    // Lets the second pass over all frames add only what the first missed. For A to B to A,
    // neither frame starts in the first pass; the second starts at A, takes B and stops because A
    // is used.
    if (used[i]) continue;
    Story story;
    for (std::optional<size_t> k = i; k && !used[*k]; k = link(frames[*k], "NEXTITEM")) {
      used[*k] = true;
      pugi::xml_node n = frames[*k];
      Frame f;
      f.node = n;
      f.itemId = n.attribute("ItemID").value();
      double x = n.attribute("XPOS").as_double(), y = n.attribute("YPOS").as_double();
      const int own = n.attribute("OwnPage").as_int(-1);
      if (std::string_view(n.name()) == "MASTEROBJECT") {
        f.page = -4;
      } else if (own < 0 || own >= static_cast<int>(pages_.size())) {
        f.page = -3;
      } else {
        // OwnPage counts from 0, page from 1. With a page origin at x = 100, a frame at XPOS 140
        // gets left = 40; master page and pasteboard frames keep the file's coordinates.
        f.page = own + 1;
        x -= pages_[static_cast<size_t>(own)].x;
        y -= pages_[static_cast<size_t>(own)].y;
      }
      f.left = x;
      f.top = y;
      f.right = x + n.attribute("WIDTH").as_double();
      f.bottom = y + n.attribute("HEIGHT").as_double();
      story.frames.push_back(f);
    }
    // Without a StoryText this is a null node, whose children read as none, so the story is simply
    // empty.
    story.text = frames[i].child("StoryText");
    story.defaults = docStyle;
    if (pugi::xml_node def = story.text.child("DefaultStyle")) {
      if (auto parent = paraStyles.find(def.attribute("PARENT").value());
          *def.attribute("PARENT").value() && parent != paraStyles.end())
        story.defaults = styleOf(parent->second, story.defaults);
      story.defaults = styleOf(def, story.defaults);
    }
    // Elements that take no position wait here until the next character claims them in its before
    // list.
    std::vector<int> pending;
    for (pugi::xml_node c : story.text.children()) {
      if (c.type() != pugi::node_element) continue;
      const std::string_view name = c.name();
      if (name == "DefaultStyle") continue;
      Glyph g;
      // An ITEXT with an empty CH fails this test and ends up in pending, so it survives a rewrite
      // without counting as a character.
      if (name == "ITEXT" && *c.attribute("CH").value()) {
        CharStyle base = story.defaults;
        if (auto cs = charStyles.find(c.attribute("CPARENT").value()); *c.attribute("CPARENT").value() && cs != charStyles.end())
          base = styleOf(cs->second, base);
        g.inherited = base;
        g.style = styleOf(c, base);
        // One template serves every letter of this ITEXT; the shared index is what lets
        // writeStory() join them into one element again.
        g.source = keepTemplate(c);
        for (char32_t ch : decodeUtf8(c.attribute("CH").value())) {
          g.ch = ch;
          // Only the first letter takes the waiting elements. The clear() makes the moved-from
          // list surely empty, so the following letters get none.
          g.before = std::move(pending);
          pending.clear();
          story.glyphs.push_back(g);
        }
        continue;
      }
      if (name == "para" || name == "tab" || name == "breakline") {
        g.kind = name == "para" ? GlyphKind::Para : name == "tab" ? GlyphKind::Tab : GlyphKind::Break;
        g.source = keepTemplate(c);
        g.style = g.inherited = story.glyphs.empty() ? story.defaults : story.glyphs.back().style;
        g.before = std::move(pending);
        pending.clear();
        story.glyphs.push_back(g);
        continue;
      }
      pending.push_back(keepTemplate(c));
    }
    story.trailing = std::move(pending);
    stories_.push_back(std::move(story));
  }
}

// Needs at least one frame in the story, which parse() ensures. Only DefaultStyle stays in place;
// other nodes are removed and rebuilt from glyphs and templates, so whitespace and comments
// between them are not carried over.
void SlaDocument::writeStory(Story& story) {
  if (!story.text) story.text = story.frames.front().node.append_child("StoryText");
  for (pugi::xml_node c = story.text.first_child(); c;) {
    // Fetched first, because removing c destroys its link to the next node.
    pugi::xml_node next = c.next_sibling();
    if (!(c.type() == pugi::node_element && std::string_view(c.name()) == "DefaultStyle")) story.text.remove_child(c);
    c = next;
  }
  auto appendCopies = [&](const std::vector<int>& list) {
    for (int t : list) story.text.append_copy(templateNodes_[static_cast<size_t>(t)]);
  };
  for (size_t i = 0; i < story.glyphs.size();) {
    const Glyph& g = story.glyphs[i];
    appendCopies(g.before);
    if (g.kind != GlyphKind::Letter) {
      if (g.source >= 0) story.text.append_copy(templateNodes_[static_cast<size_t>(g.source)]);
      else story.text.append_child(g.kind == GlyphKind::Para ? "para" : g.kind == GlyphKind::Tab ? "tab" : "breakline");
      ++i;
      continue;
    }
    std::u32string run(1, g.ch);
    size_t j = i + 1;
    // A run ends where source or style changes, or where an element must stand before the next
    // letter. If "Hello" from one ITEXT has its "ll" recoloured, it is written as "He", "ll" and
    // "o".
    for (; j < story.glyphs.size(); ++j) {
      const Glyph& h = story.glyphs[j];
      if (h.kind != GlyphKind::Letter || !h.before.empty() || h.source != g.source || !(h.style == g.style) ||
          !(h.inherited == g.inherited))
        break;
      run.push_back(h.ch);
    }
    pugi::xml_node it = g.source >= 0 ? story.text.append_copy(templateNodes_[static_cast<size_t>(g.source)])
                                      : story.text.append_child("ITEXT");
    // An attribute already on the copied element is overwritten, since it may hold the old value.
    // A missing one is added only when the style differs from the inherited one: with 12
    // inherited, size 12 adds nothing and size 10 adds FONTSIZE="10".
    auto set = [&](const char* attr, const std::string& value, bool differs) {
      if (pugi::xml_attribute a = it.attribute(attr)) a.set_value(value.c_str());
      else if (differs) it.append_attribute(attr).set_value(value.c_str());
    };
    set("FONT", g.style.font, g.style.font != g.inherited.font);
    set("FONTSIZE", formatNumber(g.style.size), g.style.size != g.inherited.size);
    set("FCOLOR", g.style.color, g.style.color != g.inherited.color);
    set("FSHADE", std::to_string(g.style.shade), g.style.shade != g.inherited.shade);
    pugi::xml_attribute ch = it.attribute("CH");
    if (!ch) ch = it.append_attribute("CH");
    // The copied element still holds the full text of its source ITEXT, so CH must be replaced by
    // this run's letters.
    ch.set_value(encodeUtf8(run).c_str());
    i = j;
  }
  appendCopies(story.trailing);
}

std::string SlaDocument::serialize() {
  for (Story& s : stories_)
    if (s.changed) {
      writeStory(s);
      s.changed = false;
    }
  std::ostringstream out;
  // Raw format adds no indentation, as the original whitespace is in the tree. A declaration read
  // from the file is saved as a node; the flag only stops a default one from being added.
  doc_.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

std::set<std::string> SlaDocument::fontNames() const {
  std::set<std::string> names;
  // Counts letters only: paragraph ends, tabs and breaks carry a style too, but only one copied
  // from their surroundings.
  for (const Story& s : stories_)
    for (const Glyph& g : s.glyphs)
      if (g.kind == GlyphKind::Letter && !g.style.font.empty()) names.insert(g.style.font);
  return names;
}

}  // namespace karvelo::pub
