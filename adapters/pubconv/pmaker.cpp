#include "pmaker.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "db.h"
#include "glyphrecoder.h"
#include "loader.h"
#include "pub_grammar.h"
#include "registry.h"

namespace karvelo::pubconv {

namespace {

constexpr size_t kTextBuffer = 20000;
constexpr int32_t kMaxAttempts = 15;
constexpr int64_t kLongRun = 75;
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

// The three font database lookups; a database that cannot be read answers nothing.
std::optional<db::Recordset> query(std::string_view dsn, std::string_view sql, const std::string& value) {
  try {
    const clsRegistry registry;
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

std::string LookupFontListCode(const std::string& name) {
  auto rs = query("dsn_main", "SELECT * FROM FontList WHERE Font_Name = ?", name);
  auto v = lastRow(rs, 3);
  return v ? v->text() : std::string();
}

int32_t LookupFontCodeId(const std::string& display) {
  if (display.empty()) return 0;
  auto rs = query("dsn_main", "SELECT * FROM FontCode WHERE Font_Code = ?", display);
  auto v = lastRow(rs, 0);
  return v ? asCode(*v) : 0;
}

int32_t LookupEnglishListCode(const std::string& name) {
  auto rs = query("dsn_user", "SELECT Font_Code_Id FROM EnglishList WHERE Font_Name = ?", name);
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
  if (!SendCommand(SaveAsCommand(output))) {
    reportConsole("Pm2Pm: the publication could not be saved as " + std::string(output));
    SendCommand("Exit");
    return kNoApplication;
  }
  Conversion();
  SendCommand("Exit");
  return kDone;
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

bool PMaker::SendCommand(std::string_view text) {
  return channel_.request(text, 5000, kTextBuffer).error == dde::kNoError;
}

std::string PMaker::SendQuery(std::string_view text, int timeoutMs, size_t maxReply) {
  dde::Reply reply = channel_.request(text, timeoutMs, maxReply);
  if (reply.error != dde::kNoError) {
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
  code = LookupFontCodeId(LookupFontListCode(name));
  if (code == 0) code = LookupEnglishListCode(name);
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
    std::vector<unsigned char> source(kTextBuffer, 0), target(kTextBuffer, 0);
    const size_t n = std::min(runText_.size(), kTextBuffer - 1);
    std::memcpy(source.data(), runText_.data(), n);
    auto sized = engine.symbol<SizedEntry>("GlyphRecoderSized");
    const int32_t result =
        sized ? sized(source.data(), static_cast<int32_t>(kTextBuffer), target.data(), static_cast<int32_t>(kTextBuffer),
                      code, OutPutFontCode)
              : entry(source.data(), target.data(), code, OutPutFontCode);
    target.back() = 0;
    // A failed conversion leaves the run as it stands: no partial text is typed in its place.
    if (result < 0) converted = false;
    else convertedText_.assign(reinterpret_cast<const char*>(target.data()));
  }
  return converted;
}

int64_t PMaker::ConvertSelection(int64_t a, int64_t s, const std::string& font) {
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
  runText_.clear();
  convertedText_.clear();
  return a + len;
}

void PMaker::TrimRunToSpace() {
  ReadTextCursor();
  const int64_t s = cursor_.story, a = cursor_.start, b = cursor_.end;
  int64_t i = ((b - a) / 4) * 3;
  SelectRange(s, a, a + i + 1);
  std::string text = runText_;
  size_t previous = std::string::npos;  // the length read after the last growth
  while (i >= 0 && static_cast<size_t>(i) < text.size() && text[static_cast<size_t>(i)] != ' ') {
    SendCommand("TextSelect 0,1");
    ++i;
    ReadStoryText();
    if (previous != std::string::npos && runText_.size() <= previous) break;  // the story ends here
    previous = runText_.size();
    text = runText_;
  }
}

void PMaker::Conversion() {
  runText_.clear();
  convertedText_.clear();
  const std::string list = SendQuery("GetStoryList", 1000, 15827);
  const int32_t n = CountTextBlocks(list);
  const std::vector<TextBlock> blocks = ReadTextBlocks(list, n);
  targetFont_ = TargetFontName(OutPutFontCode);

  for (size_t k = 0; k < blocks.size(); ++k) {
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

  for (size_t pass = 0; pass < blocks.size(); ++pass) {
    SendCommand("Save");
    SendCommand("EditStory");
    ReadTextCursor();
    const int64_t s = cursor_.story;
    SelectRange(s, 0, 0);
    int64_t a = 0;
    for (;;) {
      ReadStoryText();
      const size_t l0 = runText_.size();
      SendCommand("TextSelect 0,1");
      ReadStoryText();
      ReadTextCursor();
      a = cursor_.start;
      if (runText_.empty()) break;
      if (runText_.size() == l0) {
        ReadStoryText();
        runText_ = UnescapeQuotes(runText_);
        ConvertSelection(a, s, ReadFont());
        break;
      }
      std::string font = ReadFont();
      ReadTextCursor();
      const std::string color = ReadColor();
      const double size = ReadSize();
      int64_t next = -1;
      if (font == "\"\"" || size == -2 || color == "\"\"") {
        if (runText_.size() > 1) SendCommand("TextSelect 1,1");
        ReadStoryText();
        runText_ = UnescapeQuotes(runText_);
        font = ReadFont();
        ReadTextCursor();
        next = ConvertSelection(cursor_.start, s, font);
      } else {
        ReadTextCursor();
        if (cursor_.end - cursor_.start < kLongRun) continue;
        TrimRunToSpace();
        ReadStoryText();
        runText_ = UnescapeQuotes(runText_);
        next = ConvertSelection(cursor_.start, s, ReadFont());
      }
      // A run that moved nothing forward (a reply the walk cannot use) ends the story's pass.
      if (next <= a) break;
    }
    SendCommand("CloseStory(1)");
  }
  SendCommand("Save");
  SendCommand("Close");
}

}  // namespace karvelo::pubconv
