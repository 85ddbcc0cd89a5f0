// The form gallery: every form renders in each script, no caption is empty, and Devanagari captions show as
// Devanagari in a font that draws every letter (no Windows-1252 bytes, no boxes).
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

namespace {

// The texts of a source table of data/ui: key (form/control, or MSGID) and script to text.
std::map<std::pair<QString, QString>, QString> sourceTexts(const char* file) {
  std::map<std::pair<QString, QString>, QString> texts;
  QFile f(QString(KARVELO_SOURCE_DIR) + "/data/ui/" + file);
  if (!f.open(QIODevice::ReadOnly)) return texts;
  QTextStream in(&f);
  QString form;
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.isEmpty() || line.startsWith('#')) continue;
    if (line.startsWith('[')) {
      form = line.mid(1, line.size() - 2);
      continue;
    }
    const QStringList cells = line.split('\t');
    if (cells.size() != 4) continue;
    const QString key = form.isEmpty() ? cells[0] : form + "/" + cells[0];
    texts[{key, "DV"}] = cells[1];
    texts[{key, "HN"}] = cells[2];
    texts[{key, "EN"}] = cells[3];
  }
  return texts;
}

bool devanagari(QChar c) { return c.unicode() >= 0x0900 && c.unicode() <= 0x097F; }

bool latinLetter(QChar c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Forms whose every caption has its Marathi and Hindi row, though their designs name some captioned controls
// outside the usual prefixes (Label1, Command1, Lbl..., ChkIgnoreAll): in those scripts they show no English.
const std::set<QString> kNoEnglishInDevanagari = {"frmTxtProgress", "FrmConvMode", "ucSelectFont", "frmBrowFolder",
                                                    "FrmModeSelection"};

TEST(FormGallery, RendersEveryFormReadablyInEachScript) {
  char tmpl[] = "/tmp/karvelo-gallery-XXXXXX";
  const std::filesystem::path out = mkdtemp(tmpl);
  // A state folder of its own: the forms write settings, and other tests run beside this one.
  const std::string command = "QT_QPA_PLATFORM=offscreen XDG_STATE_HOME=" + (out / "state").string() + " " +
                              std::string(KARVELO_APP_DIR) + "/formgallery " + out.string() + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);

  QFile file(QString::fromStdString((out / "captions.tsv").string()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QTextStream in(&file);
  in.readLine();
  std::set<std::string> shots;
  int rows = 0, devanagariRows = 0, compared = 0;
  const auto captions = sourceTexts("captions.tsv");
  const auto messages = sourceTexts("messages.tsv");
  while (!in.atEnd()) {
    const QStringList cells = in.readLine().split('\t');
    ASSERT_EQ(cells.size(), 6);
    const QString& form = cells[0];
    const QString& script = cells[1];
    const QString& control = cells[2];
    const QString& text = cells[3];
    const std::string where = (form + " " + script + " " + control).toStdString();
    if (form != "MsgSrvr") shots.insert((form + "-" + script).toStdString());
    ++rows;
    EXPECT_FALSE(text.trimmed().isEmpty()) << where;
    // What the screen shows is the text as written in the sources, through every encoding on the way.
    const bool message = form == "MsgSrvr";
    const auto& source = message ? messages : captions;
    const auto it = source.find({message ? control : form.section('-', 0, 0) + "/" + control, script});
    // A design title that no row re-captions (the programs' own name) has no source line.
    if (it == source.end() && cells[4] == "title bar") --rows;
    if (it != source.end()) {
      EXPECT_EQ(text.normalized(QString::NormalizationForm_C), it->second.normalized(QString::NormalizationForm_C))
          << where;
      ++compared;
    }
    EXPECT_EQ(cells[5], "yes") << where << ": the font has no glyph for a character";
    if (script != "EN") {
      bool anyDevanagari = false;
      for (QChar c : text) {
        EXPECT_FALSE(c.unicode() >= 0x80 && !devanagari(c) && c.unicode() != 0x200C && c.unicode() != 0x200D)
            << where << ": shows a raw byte " << std::hex << int(c.unicode());
        anyDevanagari = anyDevanagari || devanagari(c);
      }
      devanagariRows += anyDevanagari ? 2 : 0;  // against all rows of the three scripts
      if (kNoEnglishInDevanagari.count(form.section('-', 0, 0))) {
        EXPECT_TRUE(anyDevanagari) << where << ": " << text.toStdString();
        EXPECT_FALSE(std::any_of(text.begin(), text.end(), latinLetter)) << where << ": " << text.toStdString();
      }
      // A control that the scripts do not re-caption keeps its English design caption.
      if (anyDevanagari && cells[4] != "title bar") {
        EXPECT_TRUE(cells[4].contains("Devanagari")) << where << " drawn in " << cells[4].toStdString();
      }
    }
  }
  EXPECT_GT(rows, 0);
  EXPECT_GE(compared, rows * 9 / 10) << "nearly every caption and message has its source line";
  EXPECT_GE(devanagariRows, rows / 2) << "most captions of the Marathi and Hindi forms are Devanagari";
  for (const std::string& shot : shots) {
    QImage png(QString::fromStdString((out / (shot + ".png")).string()));
    EXPECT_FALSE(png.isNull()) << shot;
  }
  std::filesystem::remove_all(out);
}

}  // namespace
