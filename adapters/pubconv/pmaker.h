// PMaker: one conversion of an open publication, over a conversation with the publication application.
//
// The commands and queries and how their replies are read are those of the application's script language
// (pub_grammar.h and pub_session.h of the stand-in server). Every quoted argument (paths, font names, typed
// text) is escaped with quoteArgument, so any byte of a document goes and comes back as it was.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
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
// The conversation broke off (the application died or stopped answering) or the converted publication could not
// be written: the failure has been reported with its reason, and nothing was saved under the output's name.
constexpr int32_t kFailed = 0;
// The caller asked the conversion to stop: the application was left without saving, so an earlier output stays.
constexpr int32_t kStopped = 2;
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
  // Leaves the conversation without a word (as a stopped converter does).
  virtual void disconnect() {}
};

// Service "PageMaker", topic "Test", through the DDE layer.
std::unique_ptr<Channel> ddeChannel();

struct Options {
  std::string engineLibrary = "libGlyphRecoder.so";  // loaded for every run
  // Where Main.dll and the seed User.dll are, for a font lookup whose data source nobody has registered yet (a
  // fresh state folder); empty: such a lookup finds nothing.
  std::filesystem::path installFolder;
  // Asked between requests (a few times a second at most): true stops the conversion.
  std::function<bool()> stopRequested;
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

  // kDone, kNoApplication, kFailed or kStopped.
  int32_t Pm2Pm(std::string_view input, std::string_view output, int32_t sourceFont, int32_t targetFont);

  // 1 connected, 150 no conversation after 15 attempts, 0 the layer cannot start.
  int32_t PConnect();
  // The application's reply to a command is not read; the result says whether it was carried out. Once the
  // conversation has broken off or a stop was asked for, nothing more is sent.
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
  // Converts the selection [a, ...) of story s from font F; gives the position where the next run starts, and
  // in `emptied` whether the run was converted into no text at all (the story is shorter, the next run at a).
  int64_t ConvertSelection(int64_t a, int64_t s, const std::string& font, bool* emptied = nullptr);
  bool ConvertRunText(int32_t code);
  // Converts the runs of the active story window, from its start to its end.
  void ConvertStory();
  // Whether [a, a + n) of story s holds one font, size and colour; leaves it selected.
  bool Uniform(int64_t s, int64_t a, int64_t n);
  // Where one font, size and colour ends: [a, a + good) holds one, [a, a + bad) more than one; found by halving.
  int64_t UniformEnd(int64_t s, int64_t a, int64_t good, int64_t bad);
  dde::Reply Request(std::string_view text, int timeoutMs, size_t maxReply);
  // The conversation has broken off or a stop was asked for: the walk ends.
  bool Ended();

  int32_t FindCachedCode(const std::string& font) const;
  void CacheFontCode(const std::string& font, int32_t code);

  Channel& channel_;
  Options options_;
  std::string runText_;
  std::string convertedText_;
  TextCursor cursor_;
  std::string targetFont_;
  int32_t attempts_ = 0;
  uint32_t broken_ = dde::kNoError;  // the error that broke the conversation off
  bool stopped_ = false;
  std::chrono::steady_clock::time_point nextStopCheck_{};
  std::array<CacheSlot, 10> cache_{};
};

}  // namespace karvelo::pubconv
