// The conversion wizard's installed data, as the build stages it in the application folder: every control of
// the wizard's forms, and of the toolkit forms that name their captioned controls in their own way, has its
// caption (or tip) in Marathi, Hindi and English, in real Devanagari; the help map
// gives an existing page for every context id the pages ask for and no page links to a missing one; START.WAV
// is a sound a player takes; the splash animation has frames and plays once; the button pictures keep their
// mask colour; the information texts are in the 8-bit code the script page shows.
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMovie>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "db.h"
#include "help.h"

namespace karvelo {
namespace {

namespace fs = std::filesystem;

const fs::path kApp = KARVELO_APP_DIR;

std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The controls of each wizard form that the re-captioning fills (labels, command labels, option captions) or
// that get a balloon tip (image buttons), by the names the forms give them; a row named after the form is its
// window title.
const std::map<std::string, std::vector<std::string>> kWizardControls = {
    {"frmSelOp",
     {"frmSelOp", "lblFile", "lblMainInfo", "cmdNext", "cmdCancel", "cmdSettings", "cmdHelp", "cmdExit", "swfNext",
      "swfBack", "swfSetting", "swfHelp", "swfExit"}},
    {"frmSelect",
     {"frmSelect", "lblFile", "lblInfo", "lblNonWeb", "lblWeb", "lblCodeIp", "cmdSearchIp", "lblFileNmIp",
      "cmdBrowIp", "lblTblNmIp", "cmdTblNmIp", "cmdViewIp", "cmdSourceView", "cmdOk", "cmdCancel", "cmdSettings",
      "cmdHelp", "cmdExit", "swfSearchI", "swfBrow", "swfTblNmIp", "swfView", "swfNext", "swfBack", "swfSetting",
      "swfHelp", "swfExit"}},
    {"frmSelectOp",
     {"frmSelectOp", "lblFile", "Label2", "lblFileNmOp", "lblTblNmOp", "lblCodeOp", "lblInfo", "cmdBrowOp",
      "cmdTblNmOp", "cmdSearchOp", "cmdViewOp", "cmdOk", "cmdCancel", "cmdSettings", "cmdHelp", "cmdExit",
      "swfBrow", "swfTblNmOp", "swfSearchO", "swfShow", "swfNext", "swfBack", "swfSetting", "swfHelp", "swfExit"}},
    {"frmProgress",
     {"frmProgress", "lblFile", "lblFormat", "lblCode", "lblInfo", "cmdOk", "cmdStop", "cmdCancel", "cmdSettings",
      "cmdHelp", "cmdExit", "swfStart", "swfStop", "swfBack", "swfSetting", "swfHelp", "swfExit"}},
    {"FrmModeSelection",
     {"FrmModeSelection", "lblFastMode", "lblInteractiveMode", "swfOk", "swfCancel"}},
};

// The toolkit's forms whose design gave captioned controls names of their own (Label1, Command1, Lbl...,
// ChkIgnoreAll): they are captioned from their tables all the same, so a Marathi or Hindi form shows no English,
// in its title (the row named after the form, or after the window that hosts the user control) and its grid's
// column headings ("<grid>.<n>") too.
const std::map<std::string, std::vector<std::string>> kToolkitControls = {
    {"frmTxtProgress",
     {"frmTxtProgress", "Label1", "Command1"}},
    {"FrmConvMode",
     {"FrmConvMode", "LblEnglishWord", "LblHindiWord", "LblSelWord", "LblSaveDict", "Label2", "Label1",
      "ChkIgnoreAll", "swfSaveDict", "swfSaveInOpFile", "swfCancel"}},
    {"ucSelectFont",
     {"frmSearchCode", "dbgFontName.0", "dbgFontName.1", "dbgFontName.2", "lblName", "lblProduct", "lblVendor",
      "lblDetails", "lblHelp1", "lblHelp2", "lblCancel", "Label1", "Label2", "cmdCancel", "cmdResetAll", "cmdDone",
      "swfCancel", "swfRefresh", "swfOk"}},
    {"frmBrowFolder",
     {"frmBrowFolder", "Label1", "Label2", "cmdNetwork", "swfNetwork", "swfNewFold", "swfOk", "swfCancel"}},
};

// Controls whose caption the pages set themselves before or after re-captioning: a row for one of them would
// overwrite the page's own text (the language labels and their hints, the version label, the direction
// labels that follow the transliteration language).
const std::map<std::string, std::vector<std::string>> kCaptionedByThePage = {
    {"frmSelOp",
     {"lblURLMRInfo", "lblURLHNInfo", "lblURLENInfo", "lblURLMRInfo1", "lblURLHNInfo1", "lblURLENInfo1", "Label1"}},
    {"frmSelect", {"lblEngToMarathi", "lblMarathiToEnglish", "Label1"}},
    {"frmSelectOp", {"Label1"}},
};

struct Caption {
  std::string dv, hn, en;
};

// The source rows of data/ui/captions.tsv, by form and control, in Unicode.
std::map<std::string, std::map<std::string, Caption>> sourceCaptions() {
  std::map<std::string, std::map<std::string, Caption>> forms;
  std::istringstream in(slurp(fs::path(KARVELO_SOURCE_DIR) / "data/ui/captions.tsv"));
  std::string line, form;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      form = line.substr(1, line.size() - 2);
      continue;
    }
    std::vector<std::string> cells;
    std::istringstream row(line);
    for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
    if (cells.size() == 4) forms[form][cells[0]] = {cells[1], cells[2], cells[3]};
  }
  return forms;
}

bool hasLatinLetter(const QString& text) {
  for (QChar c : text)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  return false;
}

bool hasDevanagari(const QString& text) {
  for (QChar c : text)
    if (c.unicode() >= 0x0900 && c.unicode() <= 0x097F) return true;
  return false;
}

TEST(WizardCaptions, EveryControlHasItsCaptionInEachScriptInItsOwnLetters) {
  const auto forms = sourceCaptions();
  for (const auto* table : {&kWizardControls, &kToolkitControls})
  for (const auto& [form, controls] : *table) {
    ASSERT_TRUE(forms.count(form)) << form;
    for (const std::string& control : controls) {
      const auto row = forms.at(form).find(control);
      ASSERT_NE(row, forms.at(form).end()) << form << "/" << control;
      for (const std::string* devanagari : {&row->second.dv, &row->second.hn}) {
        const QString text = QString::fromStdString(*devanagari);
        EXPECT_TRUE(hasDevanagari(text)) << form << "/" << control << ": " << *devanagari;
        EXPECT_FALSE(hasLatinLetter(text)) << form << "/" << control << ": " << *devanagari;
      }
      EXPECT_TRUE(hasLatinLetter(QString::fromStdString(row->second.en))) << form << "/" << control;
      EXPECT_FALSE(QString::fromStdString(row->second.en).contains(QRegularExpression("[\\x{0900}-\\x{097F}]")))
          << form << "/" << control;
    }
  }
}

TEST(WizardCaptions, TheInstalledTablesHoldEveryControlAndNoneThePagesCaptionThemselves) {
  auto database = db::Database::open(kApp / "captions.dll", {.readOnly = true});
  for (const auto* table : {&kWizardControls, &kToolkitControls})
  for (const auto& [form, controls] : *table) {
    std::map<std::string, Caption> rows;
    for (auto rs = database.openQuery("select * from " + db::quoteIdentifier(form)); !rs.Eof(); rs.MoveNext())
      rows[rs.Field("CAPID").text()] = {rs.Field("CAPDV").text(), rs.Field("CAPHN").text(), rs.Field("CAPEN").text()};
    for (const std::string& control : controls) {
      ASSERT_TRUE(rows.count(control)) << form << "/" << control;
      EXPECT_FALSE(rows[control].dv.empty()) << form << "/" << control;
      EXPECT_FALSE(rows[control].hn.empty()) << form << "/" << control;
      EXPECT_FALSE(rows[control].en.empty()) << form << "/" << control;
    }
    const auto own = kCaptionedByThePage.find(form);
    if (own == kCaptionedByThePage.end()) continue;
    for (const std::string& control : own->second) EXPECT_FALSE(rows.count(control)) << form << "/" << control;
  }
}

TEST(WizardHelp, EveryContextIdOfEveryScriptMapsToAnExistingPage) {
  struct Book {
    const char* script;
    int first;
  };
  // Marathi pages answer 2101 to 2110; the English and Hindi books answer 2001 to 2010.
  for (const Book& book : {Book{"EN", 2001}, Book{"DV", 2101}, Book{"HN", 2001}}) {
    const std::string file = (kApp / "Help" / (std::string(book.script) + "help.chm")).string();
    EXPECT_TRUE(fs::is_regular_file(ui::HelpWindow::pageFor(file, ui::HH_DISPLAY_TOPIC, 0))) << book.script;
    std::set<std::string> pages;
    for (int id = book.first; id < book.first + 10; ++id) {
      const std::string page = ui::HelpWindow::pageFor(file, ui::HH_HELP_CONTEXT, id);
      ASSERT_FALSE(page.empty()) << book.script << " " << id;
      EXPECT_TRUE(fs::is_regular_file(page)) << page;
      const std::string html = slurp(page);
      EXPECT_NE(html.find("<h1>"), std::string::npos) << page;
      pages.insert(page);
    }
    EXPECT_EQ(pages.size(), 10u) << book.script << ": each context of the wizard has a page of its own";
  }
}

TEST(WizardHelp, NoPageLinksToAMissingPageAndDevanagariBooksAreInDevanagari) {
  const QRegularExpression link("href=\"([^\"#]+)\"");
  for (const char* script : {"EN", "DV", "HN"}) {
    const fs::path folder = kApp / "Help" / (std::string(script) + "help");
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().extension() != ".html") continue;
      const QString html = QString::fromStdString(slurp(entry.path()));
      for (auto m = link.globalMatch(html); m.hasNext();) {
        const std::string target = m.next().captured(1).toStdString();
        EXPECT_TRUE(fs::is_regular_file(folder / target)) << entry.path() << " links to " << target;
      }
      const QString title = QRegularExpression("<h1>(.*)</h1>").match(html).captured(1);
      EXPECT_FALSE(title.isEmpty()) << entry.path();
      if (std::string(script) != "EN") {
        EXPECT_TRUE(hasDevanagari(title)) << entry.path();
        EXPECT_FALSE(hasLatinLetter(title)) << entry.path();
      }
    }
  }
}

uint32_t le32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
         uint32_t(uint8_t(s[at + 3])) << 24;
}
uint16_t le16(const std::string& s, size_t at) { return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8); }

TEST(WizardSound, StartWavIsAShortPcmSoundThatStartsAndEndsQuietly) {
  const std::string wav = slurp(kApp / "START.WAV");
  ASSERT_GE(wav.size(), 44u);
  ASSERT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(le32(wav, 4), wav.size() - 8);
  ASSERT_EQ(wav.substr(8, 4), "WAVE");
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  std::string samples;
  for (size_t at = 12; at + 8 <= wav.size();) {
    const std::string id = wav.substr(at, 4);
    const uint32_t size = le32(wav, at + 4);
    ASSERT_LE(at + 8 + size, wav.size()) << id << " runs past the end";
    if (id == "fmt ") {
      format = le16(wav, at + 8);
      channels = le16(wav, at + 10);
      rate = le32(wav, at + 12);
      bits = le16(wav, at + 22);
    } else if (id == "data") {
      samples = wav.substr(at + 8, size);
    }
    at += 8 + size + (size & 1);
  }
  EXPECT_EQ(format, 1) << "PCM";
  EXPECT_EQ(channels, 1);
  EXPECT_EQ(bits, 16);
  ASSERT_GT(rate, 8000u);
  const size_t count = samples.size() / 2;
  const double seconds = double(count) / rate;
  EXPECT_GT(seconds, 0.2);
  EXPECT_LT(seconds, 2.0) << "the question after a conversion waits for the sound";
  int peak = 0;
  for (size_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(int(int16_t(le16(samples, 2 * i)))));
  EXPECT_GT(peak, 8000) << "audible";
  EXPECT_LT(peak, 32767) << "not clipped";
  EXPECT_EQ(int16_t(le16(samples, 0)), 0) << "starts from silence";
  EXPECT_EQ(int16_t(le16(samples, 2 * (count - 1))), 0) << "ends in silence, without a click";
}

class WizardPictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!QGuiApplication::instance()) {
      static int argc = 1;
      static char name[] = "wizard_data_test";
      static char* argv[] = {name, nullptr};
      qputenv("QT_QPA_PLATFORM", "offscreen");
      new QGuiApplication(argc, argv);
    }
  }
};

TEST_F(WizardPictures, TheSplashIsAnAnimationThatPlaysOnceAndEveryFrameReads) {
  const QString file = QString::fromStdString((kApp / "images" / "splash.gif").string());
  QImageReader reader(file);
  ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
  EXPECT_TRUE(reader.supportsAnimation());
  EXPECT_EQ(reader.loopCount(), 0) << "plays once, no looping";
  QMovie movie(file);
  ASSERT_TRUE(movie.isValid());
  ASSERT_GT(movie.frameCount(), 10);
  QImage first, last;
  for (int i = 0; i < movie.frameCount(); ++i) {
    ASSERT_TRUE(movie.jumpToFrame(i)) << "frame " << i;
    const QImage frame = movie.currentImage();
    ASSERT_FALSE(frame.isNull()) << "frame " << i;
    if (i == 0) first = frame;
    last = frame;
  }
  EXPECT_NE(first, last) << "the frames move";
  EXPECT_GE(last.width(), 300);
}

TEST_F(WizardPictures, EveryButtonOfTheWizardHasItsThreePicturesWithTheMaskAround) {
  const char* buttons[] = {"Next", "Back", "Exit", "Setting", "Help", "SearchI", "SearchO", "Brow", "TblNmIp",
                           "TblNmOp", "View", "Show", "Start", "Stop", "Ok", "Cancel"};
  for (const char* button : buttons) {
    std::map<int, QImage> states;
    for (int state : {1, 2, 3}) {
      const fs::path file = kApp / "Butt" / (std::string(button) + std::to_string(state) + ".gif");
      const QImage picture(QString::fromStdString(file.string()));
      ASSERT_FALSE(picture.isNull()) << file;
      EXPECT_EQ(picture.size(), QSize(32, 32)) << file;
      // The button control makes the pale grey around the face transparent; a shade of it would show.
      for (QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)})
        EXPECT_EQ(picture.pixel(corner), qRgb(0xC0, 0xC0, 0xC0)) << file;
      EXPECT_NE(picture.pixel(16, 4), qRgb(0xC0, 0xC0, 0xC0)) << file << ": the face is not the mask";
      states[state] = picture;
    }
    EXPECT_NE(states[1], states[2]) << button << ": the hot picture differs from the up one";
    EXPECT_NE(states[1], states[3]) << button << ": the disabled picture differs from the up one";
  }
}

TEST_F(WizardPictures, EachPageHasABackgroundOfItsOwn) {
  std::vector<QImage> pages;
  for (const char* page : {"backbl", "backbr", "backgr", "backmx"}) {
    const QImage picture(QString::fromStdString((kApp / "images" / (std::string(page) + ".gif")).string()));
    ASSERT_FALSE(picture.isNull()) << page;
    EXPECT_GE(picture.width(), 600) << page;
    for (const QImage& other : pages) EXPECT_NE(picture, other) << page;
    pages.push_back(picture);
  }
}

TEST(WizardInfoTexts, EachScriptHasItsTextInThe8BitCodeOfItsFace) {
  for (const char* script : {"DV", "HN", "EN"}) {
    const std::string text = slurp(kApp / "Help" / ("lumbo" + std::string(script) + ".txt"));
    ASSERT_GT(text.size(), 100u) << script;
    EXPECT_EQ(text.find('\n'), std::string::npos) << script << ": the page shows the file whole, as one paragraph";
    if (std::string(script) == "EN") {
      EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 0x80; }));
      continue;
    }
    // Shown in a legacy Devanagari face: one byte a glyph, never UTF-8 (whose Devanagari starts E0 A4 or E0 A5).
    EXPECT_EQ(text.find("\xE0\xA4"), std::string::npos) << script;
    EXPECT_EQ(text.find("\xE0\xA5"), std::string::npos) << script;
    const auto high = std::count_if(text.begin(), text.end(), [](char c) { return uint8_t(c) >= 0x80; });
    EXPECT_GT(high, std::ptrdiff_t(text.size() / 2)) << script;
  }
}

}  // namespace
}  // namespace karvelo
