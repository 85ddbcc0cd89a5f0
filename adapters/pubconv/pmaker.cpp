#include "pmaker.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "db.h"
#include "files.h"
#include "glyphrecoder.h"
#include "loader.h"
#include "pub_grammar.h"
#include "registry.h"

namespace karvelo::pubconv {

namespace fs = std::filesystem;

namespace {

constexpr size_t kTextBuffer = 20000;
constexpr int32_t kMaxAttempts = 15;
constexpr int64_t kLongRun = 75;
// A run this long without a blank is no word: it ends there, so that it fits the replies and what the engine
// converts at once (some conversions write at most 1000 bytes at a time, and a text may grow threefold).
constexpr size_t kLongestRun = 250;
constexpr const char* kEnglishFont = "Times New Roman";
constexpr const char* kFontReport = "PANOSE Font Matching Results";

std::string fixed6(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  return std::string(buf, r.ptr);
}

// A whole number at the start of a field (blanks allowed before it), or nothing.
std::optional<int64_t> wholeNumber(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc()) return std::nullopt;
  return v;
}

double realNumber(std::string_view s) {
  std::string copy(s);
  char* end = nullptr;
  double v = std::strtod(copy.c_str(), &end);
  return end == copy.c_str() || !(v == v) ? 0.0 : v;
}

// A block's coordinate, held inside the range of a 4-byte float.
float coordinate(std::string_view s) {
  const double v = realNumber(s);
  const double limit = std::numeric_limits<float>::max();
  return static_cast<float>(v > limit ? limit : v < -limit ? -limit : v);
}

std::vector<std::string> splitFields(std::string_view s) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i)
    if (i == s.size() || s[i] == ',') {
      fields.emplace_back(s.substr(start, i - start));
      start = i + 1;
    }
  return fields;
}

// The reply with the list name appended, so that the last story ends like the others; its fields.
std::vector<std::string> storyListFields(std::string_view reply, std::string& listName) {
  std::vector<std::string> f = splitFields(reply);
  listName = f.size() > 1 ? f[1] : std::string();
  f.push_back(listName);
  f.push_back("");
  return f;
}

bool isStoryHeader(const std::string& field, const std::string& listName) {
  return field == listName || field.find(":\\") != std::string::npos;
}

class DdeChannel final : public Channel {
 public:
  Connect connect() override {
    try {
      dde::runtimeFolder();
    } catch (const dde::DdeError& e) {
      reportConsole(std::string("PubConv: ") + e.what());
      return kCannotStart;
    }
    try {
      conv_ = dde::Conversation::connect("PageMaker", "Test");
    } catch (const dde::DdeError&) {
      return kCannotStart;
    }
    return conv_ ? kConnected : kNoAnswer;
  }
  dde::Reply request(std::string_view item, int timeoutMs, size_t maxReply) override {
    if (!conv_) return {dde::kNoConvEstablished, {}};
    return conv_->request(item, timeoutMs, maxReply);
  }
  bool closeWindow(std::string_view title) override {
    auto window = dde::findWindow(title);
    return window && dde::postMessage(*window, dde::kWmClose);
  }
  void disconnect() override { conv_.reset(); }

 private:
  std::optional<dde::Conversation> conv_;
};

struct FontName {
  int32_t code;
  const char* name;
};

// The face set for text of each code, from the family table (data/families/families.toml).
constexpr FontName kTargetFonts[] = {
#include "publication_faces.inc"
};

// The database a data source nobody has registered stands for (a fresh state folder): Main.dll of the install
// folder, and the user's font lists in "Karvelo Shared" (else the install folder's seed of them).
fs::path unregisteredDatabase(const clsRegistry& registry, std::string_view dsn, const fs::path& installFolder) {
  if (installFolder.empty()) return {};
  if (dsn == "dsn_user") {
    const std::string common =
        registry.ReadValue(kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion", "CommonFilesDir");
    const fs::path user = findNoCase(resolveNoCase((common.empty() ? stateFolder() : fs::path(common)) /
                                                   "Karvelo Shared"), "User.dll");
    std::error_code ec;
    if (fs::is_regular_file(user, ec)) return user;
    return findNoCase(installFolder, "User.dll");
  }
  return findNoCase(installFolder, "Main.dll");
}

// The three font database lookups; a database that cannot be read answers nothing.
std::optional<db::Recordset> query(std::string_view dsn, std::string_view sql, const std::string& value,
                                   const fs::path& installFolder) {
  try {
    const clsRegistry registry;
    if (db::dataSourceFile(registry, dsn).empty()) {
      if (const fs::path file = unregisteredDatabase(registry, dsn, installFolder); !file.empty()) {
        db::Database d = db::Database::open(file, {.readOnly = true});
        return d.openQuery(sql, {db::Value(value)});
      }
    }
    db::Database d = db::Database::openDataSource(dsn, registry, db::defaultLogin(registry), {.readOnly = true});
    return d.openQuery(sql, {db::Value(value)});
  } catch (const db::DbError& e) {
    reportConsole("PubConv: the font database could not be read (error " + std::to_string(e.number()) + "): " +
                  e.what());
  }
  return std::nullopt;
}

// The value of a column in the last row, as the lookups keep it.
std::optional<db::Value> lastRow(std::optional<db::Recordset>& rs, int column) {
  if (!rs || rs->RecordCount() == 0 || column >= rs->FieldCount()) return std::nullopt;
  rs->MoveLast();
  return rs->Field(column);
}

int32_t asCode(const db::Value& v) {
  auto n = wholeNumber(v.text());
  return n && *n > 0 && *n <= INT32_MAX ? static_cast<int32_t>(*n) : 0;
}

std::string LookupFontListCode(const std::string& name, const fs::path& installFolder) {
  auto rs = query("dsn_main", "SELECT * FROM FontList WHERE Font_Name = ?", name, installFolder);
  auto v = lastRow(rs, 3);
  return v ? v->text() : std::string();
}

int32_t LookupFontCodeId(const std::string& display, const fs::path& installFolder) {
  if (display.empty()) return 0;
  auto rs = query("dsn_main", "SELECT * FROM FontCode WHERE Font_Code = ?", display, installFolder);
  auto v = lastRow(rs, 0);
  return v ? asCode(*v) : 0;
}

int32_t LookupEnglishListCode(const std::string& name, const fs::path& installFolder) {
  auto rs = query("dsn_user", "SELECT Font_Code_Id FROM EnglishList WHERE Font_Name = ?", name, installFolder);
  auto v = lastRow(rs, 0);
  if (!v) return 0;
  // A row that the font-list dialogs added carries the name alone: that font is English text.
  return v->isNull() ? kEnglishCode : asCode(*v);
}

}  // namespace

std::unique_ptr<Channel> ddeChannel() { return std::make_unique<DdeChannel>(); }

std::string SaveAsCommand(std::string_view path) { return " SaveAs  " + pub::quoteArgument(path) + ",0,0,0 "; }
std::string PageCommand(int32_t page) { return "Page(" + std::to_string(page) + ")"; }
std::string ToolCommand(int32_t tool) { return " Tool(" + std::to_string(tool) + ")"; }
std::string SelectCommand(double x, double y) { return "Select(" + fixed6(x) + "," + fixed6(y) + ")"; }
std::string SelectRangeCommand(int64_t story, int64_t start, int64_t end) {
  return " SetTextCursor " + std::to_string(story) + " ," + std::to_string(start) + "," + std::to_string(end);
}
std::string FontCommand(std::string_view font) { return "Font " + pub::quoteArgument(font); }
std::string TextEnterCommand(std::string_view text) { return " TextEnter " + pub::quoteArgument(text) + " "; }

std::string TargetFontName(int32_t code) {
  for (const FontName& f : kTargetFonts)
    if (f.code == code) return f.name;
  return kEnglishFont;
}

std::string UnescapeQuotes(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '"') continue;
    out.push_back(text[i]);
  }
  return out;
}

std::pair<std::string, std::vector<std::pair<size_t, size_t>>> StripEnglishMarks(std::string_view text) {
  std::string out;
  std::vector<std::pair<size_t, size_t>> ranges;
  constexpr size_t kNone = std::string::npos;
  size_t open = kNone;
  for (size_t i = 0; i < text.size();) {
    if (text.substr(i, 3) == "(((") {
      if (open == kNone) open = out.size();
      i += 3;
    } else if (text.substr(i, 3) == ")))") {
      if (open != kNone) ranges.emplace_back(open, out.size());
      open = kNone;
      i += 3;
    } else {
      out.push_back(text[i++]);
    }
  }
  if (open != kNone) ranges.emplace_back(open, out.size());  // an English run the text ends in
  return {std::move(out), std::move(ranges)};
}

int32_t CountTextBlocks(std::string_view reply) {
  if (reply.empty()) return 0;
  std::string listName;
  const std::vector<std::string> f = storyListFields(reply, listName);
  const int64_t stories = wholeNumber(f[0]).value_or(0);
  int64_t total = 0;
  size_t i = 1;
  for (int64_t s = 0; s < stories && i + 3 <= f.size(); ++s) {
    total += std::max<int64_t>(0, wholeNumber(f[i + 2]).value_or(0));
    i += 3 + 6;
    while (i < f.size() && !isStoryHeader(f[i], listName)) ++i;
  }
  return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

std::vector<TextBlock> ReadTextBlocks(std::string_view reply, int32_t count) {
  std::vector<TextBlock> blocks;
  if (reply.empty()) return blocks;
  std::string listName;
  const std::vector<std::string> f = storyListFields(reply, listName);
  const size_t real = f.size() - 2;  // the fields of the reply itself
  size_t i = 1;
  for (int32_t k = 0; k < count; ++k) {
    if (i < real && isStoryHeader(f[i], listName)) i += 3;
    if (i + 6 > real) break;  // a list cut short: the blocks it holds whole
    TextBlock b;
    b.page = static_cast<int32_t>(std::clamp<int64_t>(wholeNumber(f[i]).value_or(0), INT32_MIN, INT32_MAX));
    b.left = coordinate(f[i + 1]);
    b.top = coordinate(f[i + 2]);
    b.right = coordinate(f[i + 3]);
    b.bottom = coordinate(f[i + 4]);
    b.last = static_cast<int32_t>(std::clamp<int64_t>(wholeNumber(f[i + 5]).value_or(0), INT32_MIN, INT32_MAX));
    blocks.push_back(b);
    i += 6;
  }
  return blocks;
}

std::string_view DdeErrorText(uint32_t code) {
  switch (code) {
    case 0x4000: return "DMLERR_ADVACKTIMEOUT";
    case 0x4001: return "DMLERR_Busy";
    case 0x4002: return "DMLERR_DAATAACKIMEOUT ";
    case 0x4003: return "DMLERR_ DLL_NOT_INITLIZED";
    case 0x4004: return "DMLERR_ DLL_USAGE";
    case 0x4005: return "DMLERR_ EXECACKTIMEOUT";
    case 0x4006: return "DMLERR_INVALIDPARAMETER ";
    case 0x4007: return "DMLERR_LOW_MEMORY ";
    case 0x4008: return "DMLERR_MEMORY_ERROR ";
    case 0x4009: return "DMLERR_NOTPROCEED ";
    case 0x400A: return "DMLERR_NO_CONV_ESTABLISHED ";
    case 0x400B: return "DMLERR_POKEACKTIOMEOUT ";
    case 0x400C: return "DMLERR_POSTMSG_FAILED ";
    case 0x400D: return "DMLERR_REENTRY";
    case 0x400E: return "DMLERR_SERVER_DIED ";
    case 0x400F: return "DMLERR_SYS_ERROR ";
    case 0x4010: return "DMLERR_UNADACKTIMEOUT";
    case 0x4011: return "DMLERR_UNFOUND_QUEUE";
    default: return "";
  }
}

PMaker::PMaker(Channel& channel, Options options) : channel_(channel), options_(std::move(options)) {}

int32_t PMaker::Pm2Pm(std::string_view, std::string_view output, int32_t sourceFont, int32_t targetFont) {
  OutPutFontCode = targetFont;
  InPutFontCodeByUser = sourceFont;
  // A conversation layer that cannot start is a failure like no answer, never a conversion.
  if (PConnect() != kDone) return kNoApplication;
  channel_.closeWindow(kFontReport);
  // Everything after this edits the output. A publication that cannot be saved under the output's name is not
  // converted at all: nothing could be kept, and the input is never saved over.
  if (const dde::Reply saved = Request(SaveAsCommand(output), 5000, kTextBuffer); saved.error != dde::kNoError) {
    if (broken_ == dde::kNoError && !stopped_) {
      reportConsole("Pm2Pm: the publication could not be saved as " + std::string(output) +
                    (saved.data.empty() ? std::string() : ": " + saved.data));
      SendCommand("Exit");
      return kNoApplication;
    }
  }
  if (!Ended()) Conversion();
  if (stopped_) {
    // Left without "Exit": the application ends without writing what was saved, and the output keeps what it had.
    channel_.disconnect();
    return kStopped;
  }
  if (broken_ == dde::kNoError) {
    // The publication reaches its file when it is closed: a close that fails has saved nothing.
    const dde::Reply closed = Request("Close", 5000, kTextBuffer);
    if (closed.error == dde::kNoError) {
      SendCommand("Exit");
      return kDone;
    }
    if (broken_ == dde::kNoError && !stopped_) {
      reportFailure("Warning", "The converted publication could not be saved as " + std::string(output) +
                                   (closed.data.empty() ? std::string() : ": " + closed.data));
      // Left without "Exit", which would try the save once more: nothing is saved, as the failure says.
      channel_.disconnect();
      return kFailed;
    }
  }
  if (stopped_) {
    channel_.disconnect();
    return kStopped;
  }
  std::string why = broken_ == dde::kDataAckTimeout ? "stopped answering" : "ended before the conversion was done";
  reportFailure("Warning", "The publication application " + why + " (" + std::string(DdeErrorText(broken_)) +
                               "): the publication was not converted, and nothing was saved as " +
                               std::string(output));
  channel_.disconnect();
  return kFailed;
}

int32_t PMaker::PConnect() {
  for (;;) {
    switch (channel_.connect()) {
      case Channel::kConnected: return kDone;
      case Channel::kCannotStart: reportFailure("", "Initialization failed"); return 0;
      case Channel::kNoAnswer:
        if (++attempts_ >= kMaxAttempts) return kNoApplication;
        break;
    }
  }
}

bool PMaker::Ended() {
  if (broken_ != dde::kNoError || stopped_) return true;
  if (options_.stopRequested) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextStopCheck_) {
      nextStopCheck_ = now + std::chrono::milliseconds(20);
      stopped_ = options_.stopRequested();
    }
  }
  return stopped_;
}

dde::Reply PMaker::Request(std::string_view text, int timeoutMs, size_t maxReply) {
  if (Ended()) return {broken_ != dde::kNoError ? broken_ : dde::kNotProcessed, {}};
  dde::Reply reply = channel_.request(text, timeoutMs, maxReply);
  // An application that has gone, or that lets a request go unanswered, is in a state nobody knows: nothing
  // more is asked of it, and the conversion fails (a stop asked for meanwhile stops it instead).
  if (reply.error == dde::kServerDied || reply.error == dde::kNoConvEstablished ||
      reply.error == dde::kDataAckTimeout || reply.error == dde::kSysError) {
    broken_ = reply.error;
    if (options_.stopRequested && options_.stopRequested()) stopped_ = true;
  }
  return reply;
}

bool PMaker::SendCommand(std::string_view text) { return Request(text, 5000, kTextBuffer).error == dde::kNoError; }

std::string PMaker::SendQuery(std::string_view text, int timeoutMs, size_t maxReply) {
  dde::Reply reply = Request(text, timeoutMs, maxReply);
  if (reply.error != dde::kNoError) {
    if (Ended()) return {};
    if (std::string_view t = DdeErrorText(reply.error); !t.empty()) reportFailure("Warning", t);
    return {};
  }
  // The reply is text: it ends at its first zero byte.
  if (size_t z = reply.data.find('\0'); z != std::string::npos) reply.data.resize(z);
  return std::move(reply.data);
}

std::string PMaker::ReadFont() { return SendQuery("GetFont"); }

std::string PMaker::ReadColor() {
  std::string reply = SendQuery("GetColor");
  return reply.substr(0, reply.find(','));
}

double PMaker::ReadSize() { return realNumber(SendQuery("GetSize")); }

void PMaker::ReadStoryText() {
  std::string reply = SendQuery("GetStoryText(0,0)");
  runText_ = reply.size() >= 2 ? reply.substr(1, reply.size() - 2) : std::string();
}

void PMaker::ReadTextCursor() {
  std::string reply = SendQuery("GetTextCursor");
  if (reply.empty()) return;
  std::vector<std::string> f = splitFields(reply);
  if (f.size() < 3) return;
  auto s = wholeNumber(f[0]), a = wholeNumber(f[1]), b = wholeNumber(f[2]);
  if (s && a && b) cursor_ = {*s, *a, *b};
}

int64_t PMaker::ReadPMState() { return wholeNumber(SendQuery("GetPMState")).value_or(0); }

void PMaker::ReadSelectInfo() { SendQuery("GetSelectInfo", 1000, 158287); }

void PMaker::SelectRange(int64_t story, int64_t start, int64_t end) {
  SendCommand(SelectRangeCommand(story, start, end));
}

void PMaker::ApplyFont(std::string_view font) { SendCommand(FontCommand(font)); }

void PMaker::EnterText(std::string_view text) {
  SendCommand("TextEdit");
  SendCommand(TextEnterCommand(text));
}

int32_t PMaker::FindCachedCode(const std::string& font) const {
  for (const CacheSlot& slot : cache_)
    if (slot.code != 0 && slot.name == font) return slot.code;
  return 0;
}

void PMaker::CacheFontCode(const std::string& font, int32_t code) {
  if (code == 0) return;
  for (CacheSlot& slot : cache_)
    if (slot.code == 0) {
      slot = {code, font};
      return;
    }
}

int32_t PMaker::FontCodeOf(const std::string& font) {
  if (font.size() <= 2) return 0;
  int32_t code = FindCachedCode(font);
  if (code != 0) return code;
  const std::string name = font.substr(1, font.size() - 2);
  code = LookupFontCodeId(LookupFontListCode(name, options_.installFolder), options_.installFolder);
  if (code == 0) code = LookupEnglishListCode(name, options_.installFolder);
  CacheFontCode(font, code);
  return code;
}

bool PMaker::ConvertRunText(int32_t code) {
  convertedText_.clear();
  Library engine(options_.engineLibrary);
  using Entry = int32_t (*)(unsigned char*, unsigned char*, int32_t, int32_t);
  using SizedEntry = int32_t (*)(unsigned char*, int32_t, unsigned char*, int32_t, int32_t, int32_t);
  auto entry = engine.symbol<Entry>("GlyphRecoder");
  if (!entry) {
    reportFailure("Warning", "dll not found");
    return false;
  }
  bool converted = true;
  if (code == OutPutFontCode || code == kEnglishCode) {
    convertedText_ = runText_;
  } else {
    // Buffers as large as the run needs: a run is never cut to fit (a cut run would lose its end when the
    // converted text is typed over the whole selection). A text the engine cannot fit fails, and stays.
    const size_t n = runText_.size();
    std::vector<unsigned char> source(std::max(kTextBuffer, n + 1), 0), target(std::max(kTextBuffer, 8 * n + 16), 0);
    std::memcpy(source.data(), runText_.data(), n);
    auto sized = engine.symbol<SizedEntry>("GlyphRecoderSized");
    const int32_t result =
        sized ? sized(source.data(), static_cast<int32_t>(source.size()), target.data(),
                      static_cast<int32_t>(target.size()), code, OutPutFontCode)
              : n < kTextBuffer ? entry(source.data(), target.data(), code, OutPutFontCode)
                                : -1;
    target.back() = 0;
    // A failed conversion leaves the run as it stands: no partial text is typed in its place.
    if (result < 0) converted = false;
    else convertedText_.assign(reinterpret_cast<const char*>(target.data()));
  }
  return converted;
}

int64_t PMaker::ConvertSelection(int64_t a, int64_t s, const std::string& font, bool* emptied) {
  if (emptied) *emptied = false;
  const int64_t runLength = static_cast<int64_t>(runText_.size());
  const int32_t code = FontCodeOf(font);
  if (code == 0 || !ConvertRunText(code)) {
    SelectRange(s, a + runLength, a + runLength);
    runText_.clear();
    convertedText_.clear();
    return a + runLength;
  }
  std::vector<std::pair<size_t, size_t>> english;
  if (convertedText_.find("(((") != std::string::npos || convertedText_.find(")))") != std::string::npos) {
    auto stripped = StripEnglishMarks(convertedText_);
    convertedText_ = std::move(stripped.first);
    english = std::move(stripped.second);
  }
  const int64_t len = static_cast<int64_t>(convertedText_.size());
  SendCommand("Cut");
  EnterText(convertedText_);
  const bool onlyEmptyAtStart = english.size() == 1 && english[0].first == 0 && english[0].second == 0;
  if (!english.empty() && !onlyEmptyAtStart) {
    int64_t from = 0;
    for (auto [e1, e2] : english) {
      SelectRange(s, a + from, a + static_cast<int64_t>(e1));
      ApplyFont(targetFont_);
      SelectRange(s, a + static_cast<int64_t>(e1), a + static_cast<int64_t>(e2));
      ApplyFont(kEnglishFont);
      from = static_cast<int64_t>(e2);
    }
    SelectRange(s, a + from, a + len);
    ApplyFont(targetFont_);
  } else {
    SelectRange(s, a, a + len);
    ApplyFont(targetFont_);
  }
  SelectRange(s, a + len, a + len);
  if (emptied) *emptied = len == 0 && runLength > 0;
  runText_.clear();
  convertedText_.clear();
  return a + len;
}

void PMaker::TrimRunToSpace() {
  ReadTextCursor();
  const int64_t s = cursor_.story, a = cursor_.start, b = cursor_.end;
  // The selection holds kLongRun characters or more: it keeps the first three quarters and grows to the first
  // blank or paragraph end after them (that included), to the end of its font, size and colour, or to the story's
  // end. What follows the selection is read in pieces of kLongRun characters, never a character at a time; a run
  // of kLongestRun characters without a blank ends there.
  const int64_t keep = ((b - a) / 4) * 3;
  std::string text = UnescapeQuotes(runText_);
  for (;;) {
    const size_t blank = text.find_first_of(" \r", static_cast<size_t>(keep));
    if (blank != std::string::npos) {
      text.resize(std::min<size_t>(blank + 1, kLongestRun));
      break;
    }
    const int64_t had = static_cast<int64_t>(text.size());
    if (had >= static_cast<int64_t>(kLongestRun)) {
      text.resize(kLongestRun);
      break;
    }
    SelectRange(s, a + had, a + had + kLongRun);
    ReadTextCursor();
    if (Ended() || cursor_.start != a + had || cursor_.end <= cursor_.start) break;  // the story ends here
    ReadStoryText();
    const std::string piece = UnescapeQuotes(runText_);
    if (piece.empty()) break;
    const int64_t grown = had + static_cast<int64_t>(piece.size());
    if (!Uniform(s, a, grown)) {
      // The run ends where its font, size or colour does.
      text += piece.substr(0, static_cast<size_t>(UniformEnd(s, a, had, grown) - had));
      break;
    }
    text += piece;
  }
  SelectRange(s, a, a + static_cast<int64_t>(text.size()));
}

int64_t PMaker::UniformEnd(int64_t s, int64_t a, int64_t good, int64_t bad) {
  while (bad - good > 1 && !Ended()) {
    const int64_t mid = good + (bad - good) / 2;
    (Uniform(s, a, mid) ? good : bad) = mid;
  }
  return good;
}

bool PMaker::Uniform(int64_t s, int64_t a, int64_t n) {
  SelectRange(s, a, a + n);
  if (ReadFont() == "\"\"") return false;
  if (ReadColor() == "\"\"") return false;
  return ReadSize() != -2;
}

// The runs of a story are those of the character-by-character walk of the application's script (a selection
// that grows while it holds one font, size and colour, up to kLongRun characters, then ends at a blank), found
// with a few requests per run: a selection of kLongRun characters at once, and where it holds more than one font,
// size or colour, the point where the first one ends found by halving.
void PMaker::ConvertStory() {
  SendCommand("Save");
  SendCommand("EditStory");
  ReadTextCursor();
  const int64_t s = cursor_.story;
  // Every run moves the cursor on or makes the story shorter: the story's length bounds the runs.
  SelectRange(s, 0, std::numeric_limits<int32_t>::max());
  ReadTextCursor();
  int64_t budget = 2 * std::max<int64_t>(0, cursor_.end - cursor_.start) + 2;
  SelectRange(s, 0, 0);
  int64_t a = 0;
  while (!Ended() && budget-- > 0) {
    SelectRange(s, a, a + kLongRun);
    ReadTextCursor();
    if (cursor_.start != a) break;  // a reply the walk cannot use
    const int64_t n = cursor_.end - cursor_.start;
    if (n <= 0) break;  // the story ends here
    ReadStoryText();
    if (runText_.empty()) break;
    int64_t length = n;
    if (!Uniform(s, a, n)) {
      length = std::max<int64_t>(UniformEnd(s, a, 0, n), 1);
      SelectRange(s, a, a + length);
    } else if (n >= kLongRun) {
      SelectRange(s, a, a + n);
      TrimRunToSpace();
    } else {
      SelectRange(s, a, a + n);  // the story's last run
    }
    ReadStoryText();
    runText_ = UnescapeQuotes(runText_);
    bool emptied = false;
    const int64_t next = ConvertSelection(a, s, ReadFont(), &emptied);
    // A run that moved nothing forward (a reply the walk cannot use) ends the story's pass.
    if (next <= a && !emptied) break;
    a = next;
  }
  SendCommand("CloseStory(1)");
}

void PMaker::Conversion() {
  runText_.clear();
  convertedText_.clear();
  const std::string list = SendQuery("GetStoryList", 1000, 15827);
  const int32_t n = CountTextBlocks(list);
  const std::vector<TextBlock> blocks = ReadTextBlocks(list, n);
  targetFont_ = TargetFontName(OutPutFontCode);

  for (size_t k = 0; k < blocks.size() && !Ended(); ++k) {
    const TextBlock& b = blocks[k];
    if (b.page == -3 || b.page == -4) continue;
    SendCommand(PageCommand(b.page));
    SendCommand(ToolCommand(1));
    SendCommand(ToolCommand(1));
    SendCommand(SelectCommand((double(b.left) + b.right) / 2, (double(b.top) + b.bottom) / 2));
    ReadSelectInfo();
    SendCommand("EditStory");
    const int64_t state = ReadPMState();
    if (state == 6 || state == 2) {
      SendCommand(SelectCommand(double(b.left) + 1, double(b.top) + 1));
      SendCommand("EditStory");
      ReadPMState();
    }
    SendCommand(k + 1 == blocks.size() ? "EditStory" : "EditLayOut");
  }

  for (size_t pass = 0; pass < blocks.size() && !Ended(); ++pass) ConvertStory();
  // The publication is closed by Pm2Pm, which learns from the close whether it was written.
  SendCommand("Save");
}

}  // namespace karvelo::pubconv
