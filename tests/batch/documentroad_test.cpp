// The batch run's document road on real files through the real engine and converters, with the outputs read
// back by independent readers (the bytes of a text file, LibreOffice for Word documents, RTF and workbooks).
#include "batch_fixture.h"

#include <QFileDialog>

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
  // Chooses the codes by their names (the product-font list when `product`, else the web-font list) and the
  // output format.
  void choose(bool product, const char* input, const char* output, const char* format) {
    (product ? window->optProduct : window->optWeb)->setChecked(true);
    product ? window->productClick() : window->webClick();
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
  KARVELO_REQUIRE_READER(text.has_value(), "the program soffice");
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
  KARVELO_REQUIRE_READER(text.has_value(), "the program soffice");
  EXPECT_NE(words(*text).find(marathi()), std::string::npos) << *text;
}

// The batch of mixed files that a user brings (three text files of which one cannot be read, a Word document,
// a workbook and an RTF document), chosen in one window through the open dialog. The dialog takes every name
// typed into it, but a list converts all its files with the converter of its one format: the files of other
// formats are refused by name and converted in lists of their own, one run each. The outputs are read back by
// readers of their own: python3 for the text files and the document's XML, LibreOffice for the rest.
TEST_F(DocumentRoad, AMixedBatchIsConvertedOneFormatAtATime) {
  KARVELO_REQUIRE_PROGRAM("python3");
  const std::string one = copy(kData / "marathi.dvbw.txt", "mixed/one.txt"),
                    two = copy(kData / "marathi.dvbw.txt", "mixed/two.txt"),
                    bad = copy(kData / "marathi.dvbw.txt", "mixed/bad.txt"),
                    letter = copy(kSamples / "marathi.dvbw.docx", "mixed/letter.docx"),
                    book = copy(kData / "marathi.sheets.xlsx", "mixed/sheets.xlsx"),
                    note = copy(kData / "marathi.dvbw.rtf", "mixed/note.rtf");
  const fs::path mixed = dir / "mixed";
  // Add Files: the entry of the dialog's filter that starts with `entry`, and the names as typed.
  auto addFiles = [&](const char* entry, const QString& names) {
    runner.on("clsComdlg", [=, this](QDialog& form) {
      auto& dialog = dynamic_cast<QFileDialog&>(form);
      dialog.setDirectory(QString::fromStdString(mixed.string()));
      for (const QString& f : dialog.nameFilters())
        if (f.startsWith(entry)) dialog.selectNameFilter(f);
      dialog.selectFile(names);
      form.accept();
    });
    window->addFileClick();
  };
  auto nextList = [&] {
    runner.messages.clear();
    runner.answers = {true};
    window->clearAllClick();
    runner.messages.clear();
  };
  auto python = [&](const std::string& program, const fs::path& file) {
    return karvelo::testsupport::run("python3 -c '" + program + "' '" + file.string() + "' 2>&1");
  };

  // The text list: the other formats are named and left out.
  addFiles("Text Files", "\"one.txt\" \"two.txt\" \"bad.txt\" \"letter.docx\" \"sheets.xlsx\" \"note.rtf\"");
  ASSERT_EQ(listed(), (std::vector<std::string>{one, two, bad}));
  EXPECT_EQ(texts(), std::vector<std::string>{"These files are not Text Files (*.txt) and are not added:\n" + letter +
                                              "\n" + book + "\n" + note});
  runner.messages.clear();
  choose(true, "DVBW-TT Surekh", "Unicode", "Text Files");
  // One text file cannot be read any more when the run comes to it.
  fs::remove(bad);
  fs::create_directory(bad);
  window->convertClick();
  std::vector<std::string> shown = texts();
  ASSERT_EQ(shown.size(), 2u) << (shown.empty() ? "" : shown[0]);
  EXPECT_EQ(shown[0].rfind("File " + bad + " was not converted: ", 0), 0u) << shown[0];
  EXPECT_EQ(shown[1], "Out of 3 files 2 file converted successfully.");
  EXPECT_FALSE(fs::exists(mixed / "Quen_Conv_bad.txt"));
  // python3 reads each output as UTF-8 (a byte out of place fails the decoding) and finds the Marathi text.
  const std::string body = "import sys; t = open(sys.argv[1], encoding=\"utf-8\", errors=\"strict\").read(); "
                           "print(\" \".join(t.split(\"-\" * 52, 1)[1].split()))";
  for (const char* name : {"Quen_Conv_one.txt", "Quen_Conv_two.txt"})
    EXPECT_EQ(words(python(body, mixed / name)), marathi()) << name;
  expectEnabledAgain();

  // The Word document, into Unicode in a folder of its own.
  nextList();
  addFiles("Word Documents", "letter.docx");
  ASSERT_EQ(listed(), std::vector<std::string>{letter});
  choose(true, "DVBW-TT Surekh", "Unicode", "Word Documents");
  fs::create_directories(dir / "out");
  window->optDiffrentFolder->click();
  window->txtDestFolder->setText(QString::fromStdString((dir / "out").string()));
  window->convertClick();
  EXPECT_EQ(texts(), std::vector<std::string>{"Conversion completed successfully."});
  const fs::path docx = dir / "out" / "Quen_Conv_letter.docx";
  // The document's own XML, read with python3's zip and XML readers: the text of its runs.
  const std::string runs = "import sys, zipfile, xml.etree.ElementTree as E; "
                           "w = \"{http://schemas.openxmlformats.org/wordprocessingml/2006/main}\"; "
                           "x = E.fromstring(zipfile.ZipFile(sys.argv[1]).read(\"word/document.xml\")); "
                           "print(\"\\n\".join(\"\".join(t.text or \"\" for t in p.iter(w + \"t\")) for p in x.iter(w + \"p\")))";
  EXPECT_NE(words(python(runs, docx)).find(marathi()), std::string::npos) << python(runs, docx);

  // The workbook: Unicode into Kruti Dev 010, every worksheet.
  nextList();
  window->optSameFolder->click();
  addFiles("Excel Workbooks", "sheets.xlsx");
  ASSERT_EQ(listed(), std::vector<std::string>{book});
  choose(false, "Unicode", "Kruti Dev 010", "Excel Workbooks");
  window->convertClick();
  EXPECT_EQ(texts(), std::vector<std::string>{"Conversion completed successfully."});

  // The RTF document, into Unicode RTF.
  nextList();
  addFiles("Rich Text Format Files", "note.rtf");
  ASSERT_EQ(listed(), std::vector<std::string>{note});
  choose(true, "DVBW-TT Surekh", "Unicode", "Rich Text Format Files");
  window->convertClick();
  EXPECT_EQ(texts(), std::vector<std::string>{"Conversion completed successfully."});
  for (const std::string& input : {one, two, letter, book, note})
    EXPECT_EQ(readFile(input), readFile(input == letter ? kSamples / "marathi.dvbw.docx"
                                        : input == book ? kData / "marathi.sheets.xlsx"
                                        : input == note ? kData / "marathi.dvbw.rtf"
                                                        : kData / "marathi.dvbw.txt"))
        << "an input is never written: " << input;

  KARVELO_REQUIRE_PROGRAM("soffice");
  const auto document = libreOffice(docx, "txt:Text (encoded):UTF8");
  EXPECT_NE(words(document.value_or("")).find(marathi()), std::string::npos) << document.value_or("");
  // Kruti Dev 010 keys: प i, ु q, ण .k, े s, ह g.
  const auto sheets = libreOffice(mixed / "Quen_Conv_sheets.xlsx", "csv:Text - txt - csv (StarCalc):44,34,76");
  EXPECT_NE(sheets.value_or("").find("iq.ks gs"), std::string::npos) << sheets.value_or("");
  const auto rtf = libreOffice(mixed / "Quen_Conv_note.rtf", "txt:Text (encoded):UTF8");
  EXPECT_NE(words(rtf.value_or("")).find(marathi()), std::string::npos) << rtf.value_or("");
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
  KARVELO_REQUIRE_READER(before.has_value(), "the program soffice");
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
