// The stand-in publication application: one open publication and the script commands and queries that the
// publication converter sends (see pub_grammar.h for the language).
//
// Views: the layout view (a page, a tool, at most one selected text frame) and story windows, one per story
// opened, the last opened active. "EditStory" in the layout view opens the story of the selected frame (and
// takes the selection), or with nothing selected brings back the active story window; "CloseStory" closes the
// active window; "EditLayOut" goes back to the layout view.
//
// Replies of queries (8-bit text, Windows-1252):
//   GetFont          "name", or "" when the selection holds several fonts
//   GetColor         "name",shade, or "",-2 when it holds several colours
//   GetSize          the size in points, or -2 when it holds several sizes
//   GetStoryText     the selected text in double quotes, each " inside written \" ; paragraph ends are
//                    carriage returns, tabs 9, line breaks 11; a character with no Windows-1252 byte reads "?"
//   GetTextCursor    story,start,end (positions from the story's start)
//   GetPMState       0 no publication, 1 story window active, 2 layout view with nothing selected,
//                    3 layout view with a text frame selected
//   GetSelectInfo    selected objects,their kind (4 text frame),page,story
//   GetStoryList     stories, then for each story: the list name, the story's number, its number of frames,
//                    and for each frame: page,left,top,right,bottom,frame number; the list name is the
//                    publication's file name in double quotes (commas, quotes and control bytes written "_",
//                    31 bytes at most)
// A query that has nothing to answer (no story window open) replies with nothing. A command or query that is
// not understood, or that cannot be carried out, fails with DMLERR_NOTPROCESSED.
//
// Typed text (TextEnter) is Windows-1252: byte 13 ends a paragraph, 9 is a tab, 11 a line break; the other
// control bytes, which an XML file cannot hold, are kept as their Unicode control pictures (U+2400 + byte).
//
// The publication the server was started with is its input and is never written: "Save" works once "SaveAs"
// has given the publication another file, and "SaveAs" refuses the input file itself (under any of its names), a
// folder, and a file in a folder that cannot be written. What "SaveAs" and "Save" save reaches the file when the
// publication is closed ("Close", or "Exit" while it is open), through a temporary file and a rename (an output
// that is a symbolic link is replaced, never written through): a conversation that ends otherwise leaves the
// file, or the earlier file of that name, as it was. A save that cannot be written is refused with its reason as
// the reply ("... the disk is full").
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dde.h"
#include "sla_document.h"

namespace karvelo::pub {

class PubSession {
 public:
  // Opens the publication; throws std::runtime_error with the reason when it cannot.
  explicit PubSession(const std::filesystem::path& input);

  dde::Reply handle(std::string_view item);
  bool exitRequested() const { return exit_; }
  // Why the last write of the saved publication failed ("" when none did).
  const std::string& saveFailure() const { return saveFailure_; }
  const SlaDocument* document() const { return doc_.get(); }

 private:
  struct Cursor {
    size_t a = 0, b = 0;
    std::optional<Glyph> typing;  // the letter whose form typed text takes, after a cut at `a`
    std::vector<int> paraMarks;   // elements of cut paragraph ends, tabs and breaks, reused in order
  };

  Story* activeStory();
  int activeNumber() const;
  Cursor& cursor() { return cursors_[activeNumber()]; }
  // Why a file cannot take the publication ("" when it can).
  std::string refusedTarget(const std::filesystem::path& file) const;
  // Writes what was saved to its file; the reason when it cannot ("" when written or nothing is waiting).
  std::string writeSaved();
  std::string storyList() const;
  Glyph typingForm(Story& story, Cursor& c);
  void cut(Story& story, Cursor& c);

  std::unique_ptr<SlaDocument> doc_;
  std::filesystem::path input_, file_;
  bool renamed_ = false;
  std::string saved_;     // the publication as last saved, not yet in its file
  bool pending_ = false;
  std::string saveFailure_;
  int page_ = 1;
  int selected_ = -1;  // story index of the selected frame
  bool storyView_ = false;
  std::vector<int> windows_;  // open story windows, the active one last
  std::map<int, Cursor> cursors_;
  bool exit_ = false;
};

// The font names of a publication that no installed font answers (fontconfig families, and family with
// style as Scribus names them).
std::vector<std::string> missingFonts(const SlaDocument& doc);

}  // namespace karvelo::pub
