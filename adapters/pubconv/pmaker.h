// PMaker: one conversion of an open publication, over a conversation with the publication application.
//
// The commands and queries and how their replies are read are those of the application's script language
// (pub_grammar.h and pub_session.h of the stand-in server). Every quoted argument (paths, font names, typed
// text) is escaped with quoteArgument, so any byte of a document goes and comes back as it was.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dde.h"
#include "failure.h"

namespace karvelo::pubconv {

constexpr int32_t kNoApplication = 150;
constexpr int32_t kDone = 1;
constexpr int32_t kEnglishCode = 1100004;

// Where the requests go: the DDE layer, or a test's stand-in.
class Channel {
 public:
  virtual ~Channel() = default;
  enum Connect { kCannotStart = 0, kConnected = 1, kNoAnswer = 2 };
  virtual Connect connect() = 0;  // one attempt
  virtual dde::Reply request(std::string_view item, int timeoutMs, size_t maxReply) = 0;
  // Finds a top-level window by its title and posts it a close message; false when there is none.
  virtual bool closeWindow(std::string_view title) = 0;
};

// Service "PageMaker", topic "Test", through the DDE layer.
std::unique_ptr<Channel> ddeChannel();

struct Options {
  std::string engineLibrary = "libGlyphRecoder.so";  // loaded for every run
};

struct TextBlock {
  int32_t page = 0;
  float left = 0, top = 0, right = 0, bottom = 0;
  int32_t last = 0;
};

struct TextCursor {
  int64_t story = 0, start = 0, end = 0;
};

// The text sent for each command.
std::string SaveAsCommand(std::string_view path);
std::string PageCommand(int32_t page);
std::string ToolCommand(int32_t tool);
std::string SelectCommand(double x, double y);
std::string SelectRangeCommand(int64_t story, int64_t start, int64_t end);
std::string FontCommand(std::string_view font);
std::string TextEnterCommand(std::string_view text);

// The font name that text in the target code is set in ("Times New Roman" for a code not in the table).
std::string TargetFontName(int32_t code);
// The text with every \" turned into ".
std::string UnescapeQuotes(std::string_view text);
// The text without its English marks "(((" and ")))", and the English ranges [start, end) in that text.
std::pair<std::string, std::vector<std::pair<size_t, size_t>>> StripEnglishMarks(std::string_view text);
// The number of text blocks announced by a story list reply, and the blocks read from it.
int32_t CountTextBlocks(std::string_view reply);
std::vector<TextBlock> ReadTextBlocks(std::string_view reply, int32_t count);
// The DDE error text of a code ("" for codes without one).
std::string_view DdeErrorText(uint32_t code);

class PMaker {
 public:
  PMaker(Channel& channel, Options options);

  int32_t Pm2Pm(std::string_view input, std::string_view output, int32_t sourceFont, int32_t targetFont);

  // 1 connected, 150 no conversation after 15 attempts, 0 the layer cannot start.
  int32_t PConnect();
  // The application's reply to a command is not read; the result says whether it was carried out.
  bool SendCommand(std::string_view text);
  std::string SendQuery(std::string_view text, int timeoutMs = 5000, size_t maxReply = 20000);
  void Conversion();

  int32_t OutPutFontCode = 0;
  int32_t InPutFontCodeByUser = 0;

  // The font code of a font name as the application reports it (in double quotes), or 0.
  int32_t FontCodeOf(const std::string& font);

 private:
  struct CacheSlot {
    int32_t code = 0;
    std::string name;
  };

  std::string ReadFont();
  std::string ReadColor();
  double ReadSize();
  void ReadStoryText();
  void ReadTextCursor();
  int64_t ReadPMState();
  void ReadSelectInfo();
  void SelectRange(int64_t story, int64_t start, int64_t end);
  void ApplyFont(std::string_view font);
  void EnterText(std::string_view text);
  void TrimRunToSpace();
  // Converts the selection [a, ...) of story s from font F; gives the position where the next run starts.
  int64_t ConvertSelection(int64_t a, int64_t s, const std::string& font);
  bool ConvertRunText(int32_t code);

  int32_t FindCachedCode(const std::string& font) const;
  void CacheFontCode(const std::string& font, int32_t code);

  Channel& channel_;
  Options options_;
  std::string runText_;
  std::string convertedText_;
  TextCursor cursor_;
  std::string targetFont_;
  int32_t attempts_ = 0;
  std::array<CacheSlot, 10> cache_{};
};

}  // namespace karvelo::pubconv
