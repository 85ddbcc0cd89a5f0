// The form gallery: every form renders in each script, no caption is empty, and Devanagari captions show as
// Devanagari in a font that draws every letter (no Windows-1252 bytes, no boxes).
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace {

bool devanagari(QChar c) { return c.unicode() >= 0x0900 && c.unicode() <= 0x097F; }

TEST(FormGallery, RendersEveryFormReadablyInEachScript) {
  char tmpl[] = "/tmp/karvelo-gallery-XXXXXX";
  const std::filesystem::path out = mkdtemp(tmpl);
  const std::string command = "QT_QPA_PLATFORM=offscreen " + std::string(KARVELO_APP_DIR) + "/formgallery " +
                              out.string() + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);

  QFile file(QString::fromStdString((out / "captions.tsv").string()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QTextStream in(&file);
  in.readLine();
  std::set<std::string> shots;
  int rows = 0;
  while (!in.atEnd()) {
    const QStringList cells = in.readLine().split('\t');
    ASSERT_EQ(cells.size(), 6);
    const QString& form = cells[0];
    const QString& script = cells[1];
    const QString& control = cells[2];
    const QString& text = cells[3];
    const std::string where = (form + " " + script + " " + control).toStdString();
    shots.insert((form + "-" + script).toStdString());
    ++rows;
    EXPECT_FALSE(text.trimmed().isEmpty()) << where;
    EXPECT_EQ(cells[5], "yes") << where << ": the font has no glyph for a character";
    if (script != "EN") {
      bool anyDevanagari = false;
      for (QChar c : text) {
        EXPECT_FALSE(c.unicode() >= 0x80 && !devanagari(c) && c.unicode() != 0x200C && c.unicode() != 0x200D)
            << where << ": shows a raw byte " << std::hex << int(c.unicode());
        anyDevanagari = anyDevanagari || devanagari(c);
      }
      EXPECT_TRUE(anyDevanagari) << where;
      EXPECT_TRUE(cells[4].contains("Devanagari")) << where << " drawn in " << cells[4].toStdString();
    }
  }
  EXPECT_GT(rows, 0);
  for (const std::string& shot : shots) {
    QImage png(QString::fromStdString((out / (shot + ".png")).string()));
    EXPECT_FALSE(png.isNull()) << shot;
  }
  std::filesystem::remove_all(out);
}

}  // namespace
