// The batch run's document road on real files through the real engine and converters, with the outputs read
// back by independent readers (the bytes of a text file, LibreOffice for Word documents, RTF and workbooks).
#include "batch_fixture.h"

#include <regex>

#include "../support/programs.h"

namespace batch_test {
namespace {

const fs::path kData = fs::path(KARVELO_SOURCE_DIR) / "tests" / "transcoder" / "data";
const fs::path kSamples = fs::path(KARVELO_SOURCE_DIR) / "data" / "samples";

std::string words(const std::string& text) {
  return std::regex_replace(std::regex_replace(text, std::regex("[\\s]+"), " "), std::regex("^ | $"), "");
}

std::string marathi() { return words(readFile(kData / "marathi.utf8.txt")); }

class DocumentRoad : public Window {
 protected:
  // Chooses the codes by their names (the product-font list when `product`) and the output format.
  void choose(bool product, const char* input, const char* output, const char* format) {
    if (product) {
      window->optProduct->setChecked(true);
      window->productClick();
    }
    ASSERT_GE(window->cmbInputFontCode->findText(input), 0) << input;
    window->cmbInputFontCode->setCurrentIndex(window->cmbInputFontCode->findText(input));
    window->cmbOutputFontCode->setCurrentIndex(window->cmbOutputFontCode->findText(output));
    const int at = window->cmbOutputFormat->findText(format);
    ASSERT_GE(at, 0) << format;
    window->cmbOutputFormat->setCurrentIndex(at);
  }

  std::string copy(const fs::path& from, const std::string& name) {
    fs::create_directories((dir / name).parent_path());
    fs::copy_file(from, dir / name, fs::copy_options::overwrite_existing);
    return (dir / name).string();
  }

  // What LibreOffice reads in a file, converted to `format` ("txt:Text (encoded):UTF8", a csv filter ...).
  std::optional<std::string> libreOffice(const fs::path& file, const std::string& format) {
    if (!karvelo::testsupport::haveProgram("soffice")) return std::nullopt;
    const fs::path out = dir / ("lo-" + file.filename().string());
    const std::string command = "timeout 300 soffice -env:UserInstallation=file://" + (dir / "lo-profile").string() +
                                " --headless --convert-to '" + format + "' --outdir " + out.string() + " '" +
                                file.string() + "' > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return std::string();
    const fs::path read = out / (file.stem().string() + "." + format.substr(0, format.find(':')));
    return fs::exists(read) ? readFile(read) : std::string();
  }

  void expectEnabledAgain() {
    for (QWidget* w : std::initializer_list<QWidget*>{window->cmdClearAll, window->cmdAddFile, window->cmdExit,
                                                      window->Frame1, window->cmdConvert})
      EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(window->running());
    EXPECT_EQ(window->ProgressBar1->value(), 0);
  }
};

// The body of a converted text file: what follows the rule line of its heading.
std::string body(const std::string& out) {
  const std::string rule = "----------------------------------------------------";
  const size_t at = out.find(rule);
  return at == std::string::npos ? std::string() : out.substr(at + rule.size());
}

TEST_F(DocumentRoad, TextFilesOfWhichOneCannotBeReadGiveTheCountAndNameTheFile) {
  const std::string in[] = {copy(kData / "marathi.dvbw.txt", "texts/one.txt"),
                            copy(kData / "marathi.dvbw.txt", "texts/two.txt"),
                            copy(kData / "marathi.dvbw.txt", "texts/Report.2004.txt"),
                            copy(kData / "marathi.dvbw.txt", "texts/gone.txt")};
  window->addFiles({in[0], in[1], in[2], in[3]}, "Text Files|*.txt");
  choose(true, "DVBW-TT Surekh", "Unicode", "Text Files");
  // The last file turns into something that cannot be read after it was listed.
  fs::remove(in[3]);
  fs::create_directory(in[3]);
  window->convertClick();

  const std::vector<std::string> shown = texts();
  ASSERT_EQ(shown.size(), 2u) << (shown.empty() ? "" : shown[0]);
  EXPECT_EQ(shown[0].rfind("File " + in[3] + " was not converted: ", 0), 0u) << shown[0];
  EXPECT_NE(shown[0].find("Is a directory"), std::string::npos) << shown[0];
  EXPECT_EQ(shown[1], "Out of 4 files 3 file converted successfully.");
  for (const char* name : {"one", "two", "Report.2004"}) {
    const fs::path out = dir / "texts" / (std::string("Quen_Conv_") + name + ".txt");
    ASSERT_TRUE(fs::exists(out)) << out;
    EXPECT_EQ(words(body(readFile(out))), marathi()) << out;
  }
  EXPECT_FALSE(fs::exists(dir / "texts" / "Quen_Conv_gone.txt"));
  EXPECT_EQ(readFile(in[0]), readFile(kData / "marathi.dvbw.txt")) << "an input is never written";
  EXPECT_EQ(registry->ReadValue(karvelo::kHkeyLocalMachine, "Software\\Karvelo\\Output", "CodeSelected"), "Unicode");
  EXPECT_EQ(registry->ReadValue(karvelo::kHkeyLocalMachine, "Software\\Karvelo\\Output", "FontName"),
            "Noto Sans Devanagari");
  expectEnabledAgain();
}

TEST_F(DocumentRoad, AWordDocumentGoesIntoTheDestinationFolder) {
  const std::string in = copy(kSamples / "marathi.dvbw.docx", "docs/letter.docx");
  window->addFiles({in}, "Word Documents|*.docx");
  choose(true, "DVBW-TT Surekh", "Unicode", "Word Documents");
  fs::create_directories(dir / "out");
  window->optDiffrentFolder->click();
  window->txtDestFolder->setText(QString::fromStdString((dir / "out").string()));
  window->convertClick();
  EXPECT_EQ(texts(), std::vector<std::string>{"Conversion completed successfully."});
  const fs::path out = dir / "out" / "Quen_Conv_letter.docx";
  ASSERT_TRUE(fs::exists(out));
  const auto text = libreOffice(out, "txt:Text (encoded):UTF8");
  if (!text) GTEST_SKIP() << "LibreOffice is not installed";
  EXPECT_NE(words(*text).find(marathi()), std::string::npos) << *text;
  expectEnabledAgain();
}

TEST_F(DocumentRoad, AnRtfDocumentIntoUnicodeRtf) {
  const std::string in = copy(kData / "marathi.dvbw.rtf", "rtf/note.rtf");
  window->addFiles({in}, "Rich Text Format Files|*.rtf");
  choose(true, "DVBW-TT Surekh", "Unicode", "Rich Text Format Files");
  window->convertClick();
  EXPECT_EQ(texts(), std::vector<std::string>{"Conversion completed successfully."});
  const fs::path out = dir / "rtf" / "Quen_Conv_note.rtf";
  ASSERT_TRUE(fs::exists(out));
  const auto text = libreOffice(out, "txt:Text (encoded):UTF8");
  if (!text) GTEST_SKIP() << "LibreOffice is not installed";
  EXPECT_NE(words(*text).find(marathi()), std::string::npos) << *text;
}

// Every worksheet of a workbook is converted: a Unicode workbook into Kruti Dev 010 and back reads as it was.
TEST_F(DocumentRoad, AWorkbookIntoKrutiDevAndBack) {
  const std::string in = copy(kData / "marathi.sheets.xlsx", "books/sheets.xlsx");
  window->addFiles({in}, "Excel Workbooks|*.xlsx");
  choose(false, "Unicode", "Kruti Dev 010", "Excel Workbooks");
  window->convertClick();
  ASSERT_EQ(texts(), std::vector<std::string>{"Conversion completed successfully."});
  const fs::path kruti = dir / "books" / "Quen_Conv_sheets.xlsx";
  ASSERT_TRUE(fs::exists(kruti));

  runner.messages.clear();
  runner.answers = {true};
  window->clearAllClick();
  runner.messages.clear();
  window->addFiles({kruti.string()}, "Excel Workbooks|*.xlsx");
  choose(true, "Kruti Dev 010", "Unicode", "Excel Workbooks");
  window->convertClick();
  ASSERT_EQ(texts(), std::vector<std::string>{"Conversion completed successfully."});
  const fs::path back = dir / "books" / "Quen_Conv_Quen_Conv_sheets.xlsx";
  const std::string csv = "csv:Text - txt - csv (StarCalc):44,34,76";
  const auto before = libreOffice(in, csv);
  if (!before) GTEST_SKIP() << "LibreOffice is not installed";
  EXPECT_NE(before->find("पुणे हे विद्येचे माहेरघर म्हणून ओळखले जाते."), std::string::npos) << *before;
  EXPECT_EQ(libreOffice(back, csv), before);
  EXPECT_NE(libreOffice(kruti, csv), before) << "the middle workbook is in Kruti Dev";
}

TEST_F(DocumentRoad, DecliningAnOverwriteEndsTheRunWithoutAWord) {
  const std::string a = copy(kData / "marathi.dvbw.txt", "a.txt"), b = copy(kData / "marathi.dvbw.txt", "b.txt"),
                    c = copy(kData / "marathi.dvbw.txt", "c.txt");
  writeFile(dir / "Quen_Conv_b.txt", "earlier");
  window->addFiles({a, b, c}, "Text Files|*.txt");
  choose(true, "DVBW-TT Surekh", "Unicode", "Text Files");
  runner.answers = {false};
  window->convertClick();
  EXPECT_EQ(texts(), std::vector<std::string>{"File " + (dir / "Quen_Conv_b.txt").string() +
                                              " already present. Do you want to overwrite it?"});
  EXPECT_TRUE(fs::exists(dir / "Quen_Conv_a.txt"));
  EXPECT_EQ(readFile(dir / "Quen_Conv_b.txt"), "earlier");
  EXPECT_FALSE(fs::exists(dir / "Quen_Conv_c.txt"));
  expectEnabledAgain();

  // Answered Yes, the earlier output is replaced by the new one.
  runner.messages.clear();
  runner.answers = {true, true};
  window->convertClick();
  EXPECT_EQ(texts().back(), "Conversion completed successfully.");
  EXPECT_EQ(words(body(readFile(dir / "Quen_Conv_b.txt"))), marathi());
}

// The list cannot change under the run: removing and clearing wait until it ends.
TEST_F(DocumentRoad, TheListStaysAsItIsWhileTheRunWorks) {
  const std::string a = copy(kData / "marathi.dvbw.txt", "a.txt"), b = copy(kData / "marathi.dvbw.txt", "b.txt");
  window->addFiles({a, b}, "Text Files|*.txt");
  choose(true, "DVBW-TT Surekh", "Unicode", "Text Files");
  int pumped = 0;
  module->pump = [&] {
    ++pumped;
    window->lvwIcons->select(0, true);
    runner.answers = {true, true};
    window->clearSelClick();
    window->clearAllClick();
    window->addFiles({file("late.txt")}, "Text Files|*.txt");
    EXPECT_FALSE(window->cmdExit->isEnabled());
  };
  window->convertClick();
  EXPECT_GT(pumped, 0);
  EXPECT_EQ(listed(), (std::vector<std::string>{a, b}));
  EXPECT_EQ(texts(), std::vector<std::string>{"Conversion completed successfully."});
}

// A failure before anything is converted says what failed; the window is given back.
TEST_F(DocumentRoad, AFailureOfThePreparationIsShownWithItsReason) {
  window->addFiles({copy(kData / "marathi.dvbw.txt", "a.txt")}, "Text Files|*.txt");
  choose(true, "DVBW-TT Surekh", "Unicode", "Text Files");
  registry->WriteValue(karvelo::kHkeyLocalMachine, "Software\\ODBC\\ODBC.INI\\dsn_main", "DBQ", "");
  window->convertClick();
  ASSERT_EQ(runner.messages.size(), 1u);
  EXPECT_EQ(texts()[0].rfind("The conversion stopped: ", 0), 0u) << texts()[0];
  EXPECT_NE(texts()[0].find("(error 3151)"), std::string::npos) << texts()[0];
  EXPECT_FALSE(fs::exists(dir / "Quen_Conv_a.txt"));
  expectEnabledAgain();
}

}  // namespace
}  // namespace batch_test
