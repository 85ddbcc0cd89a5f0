// The folder program's rules that need no window: output names, summaries, failure texts, path parts, icon
// keys and the kind of a connect string. Each table is one behaviour.
#include <gtest/gtest.h>

#include "batchrun.h"
#include "fileicons.h"
#include "formathandling.h"
#include "properties.h"

namespace karvelo::batch {
namespace {

// Checks functions that turn paths, counts, errors and filter entries into text or a yes or no,
// each through a table of inputs and exact answers. The rows cover the naming of an output, the
// messages that end a run, the splitting of paths, and the reading of a filter entry's type and
// pattern. Paths are treated as text: both slash styles must work on whatever platform runs the
// tests, and the files named need not exist.
TEST(BatchRules, OutputPathOfAnInput) {
  struct Case {
    const char* input;
    bool different;
    // May end with a separator or not: /out and /out/ both lead to /out/Quen_Conv_Letter.docx,
    // with a single slash.
    const char* destination;
    // Includes its dot and replaces only what follows the last dot of the file name, so
    // Report.2004.rtf keeps Report.2004 as its stem.
    const char* extension;
    const char* output;
  } cases[] = {
      {"/docs/Letter.rtf", false, "", ".rtf", "/docs/Quen_Conv_Letter.rtf"},
      {"/docs/Report.2004.rtf", false, "", ".rtf", "/docs/Quen_Conv_Report.2004.rtf"},
      {"/docs/Letter.txt", true, "/out", ".docx", "/out/Quen_Conv_Letter.docx"},
      {"/docs/Letter.txt", true, "/out/", ".docx", "/out/Quen_Conv_Letter.docx"},
      {"/docs/Letter.txt", false, "/out", ".txt", "/docs/Quen_Conv_Letter.txt"},  // the folder is not used
      {"/docs/a.b/noext", false, "", ".txt", "/docs/a.b/Quen_Conv_noext.txt"},   // a dot of a folder stays
      {"C:\\Docs\\Letter.rtf", false, "", ".rtf", "C:\\Docs\\Quen_Conv_Letter.rtf"},
      {"C:\\Docs\\Letter.rtf", true, "D:\\Out\\", ".rtf", "D:\\Out\\Quen_Conv_Letter.rtf"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OutputPath(c.input, c.different, c.destination, c.extension), c.output) << c.input << " " << c.destination;
}

TEST(BatchRules, SummaryOfARun) {
  struct Case {
    // Equal counts mean success before anything else is looked at, so 0 of 0 is a success and not
    // "Unable to convert file."
    int64_t listed, converted;
    // Matters only when some file was not converted: false then gives no message at all, even with
    // 0 of 3 done.
    bool report;
    const char* text;  // nullptr: no message
  } cases[] = {
      {3, 3, true, "Conversion completed successfully."},
      {3, 3, false, "Conversion completed successfully."},
      {0, 0, true, "Conversion completed successfully."},
      {5, 3, true, "Out of 5 files 3 file converted successfully."},
      {2, 1, true, "Out of 2 files 1 file converted successfully."},
      {4, 0, true, "Unable to convert file."},
      {3, 1, false, nullptr},
      {3, 0, false, nullptr},
      {40000, 39999, true, "Out of 40000 files 39999 file converted successfully."},
  };
  for (const Case& c : cases) {
    const auto text = SummaryText(c.listed, c.converted, c.report);
    if (c.text == nullptr) {
      EXPECT_FALSE(text.has_value()) << c.listed << " " << c.converted;
    } else {
      EXPECT_EQ(text.value_or("(none)"), c.text) << c.listed << " " << c.converted;
    }
  }
}

TEST(BatchRules, FailureOfARunNamesTheFileAndTheReason) {
  // Number and text must both match, capital P included, to get the fixed message, which leaves
  // out the file's path.
  EXPECT_EQ(FailureText(70, "Permission denied", "/in/a.txt"),
            "Output File Is Open. Please Close The File And Run The Application Again.");
  // Only that exact failure is the open output; every other one says what it was and where.
  EXPECT_EQ(FailureText(70, "permission denied", ""), "The conversion stopped: permission denied (error 70).");
  // An empty path drops the "at the file" part of the sentence.
  EXPECT_EQ(FailureText(3151, "No data source dsn_main", ""),
            "The conversion stopped: No data source dsn_main (error 3151).");
  EXPECT_EQ(FailureText(75, "cannot read", "/in/a.txt"),
            "The conversion stopped at the file /in/a.txt: cannot read (error 75).");
}

TEST(BatchRules, PathParts) {
  struct Case {
    const char* path;
    const char* name;
    const char* folderWith;
    // Exactly one separator is dropped, so /a.txt gives an empty folder and C:\a.txt gives C:,
    // neither of which names the root any more. The form with the separator can be joined to the
    // name to give the path back.
    const char* folderWithout;
  } cases[] = {
      {"/docs/a.txt", "a.txt", "/docs/", "/docs"},
      {"/a.txt", "a.txt", "/", ""},
      {"a.txt", "a.txt", "", ""},
      {"C:\\Docs\\a.txt", "a.txt", "C:\\Docs\\", "C:\\Docs"},
      {"C:\\a.txt", "a.txt", "C:\\", "C:"},
      {"/docs/", "", "/docs/", "/docs"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileNameFromPath(c.path), c.name) << c.path;
    EXPECT_EQ(FolderFromPath(c.path, true), c.folderWith) << c.path;
    EXPECT_EQ(FolderFromPath(c.path, false), c.folderWithout) << c.path;
  }
}

TEST(BatchRules, IconKeyOfAFile) {
  struct Case {
    const char* path;
    // Ordinary files share one key per extension in capitals, so a.txt and B.Txt both give TXT.
    // Programs, icons and libraries can carry pictures of their own, so their whole path is the
    // key; a file without an extension gets an empty one.
    const char* key;
  } cases[] = {
      {"/docs/a.txt", "TXT"},
      {"/docs/B.Txt", "TXT"},
      {"/docs/report.docx", "DOCX"},
      {"/bin/setup.exe", "/BIN/SETUP.EXE"},
      {"/icons/app.ico", "/ICONS/APP.ICO"},
      {"/lib/x.Dll", "/LIB/X.DLL"},
      {"/docs/README", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(IconKey(c.path), c.key) << c.path;
}

TEST(BatchRules, KindOfAConnectString) {
  for (const char* c : {"", "Excel 3.0;", "Excel 4.0;", "Excel 5.0;", "Excel 8.0;", "FoxPro 2.0;", "FoxPro 2.5;",
                        "FoxPro 2.6;", "FoxPro 3.0;", "HTML Import;", "Lotus WK1;", "Lotus WK3;", "Lotus WK4;"})
    EXPECT_EQ(KindOfConnect(c), "DATABASE") << c;
  // The match is on the whole string: a small first letter, a leading blank or an added HDR=NO; is
  // enough to make "Excel 8.0;" NOTDATABASE.
  for (const char* c : {"Text;", "TXT;", "DOC;", "RTF;", "XLS;", "P65;", "dBASE IV;", "HTML Export;", "excel 8.0;",
                        "Excel 8.0; HDR=NO;", " Excel 8.0;"})
    EXPECT_EQ(KindOfConnect(c), "NOTDATABASE") << c;
  EXPECT_EQ(FormatTypeOf("Text Files|*.txt"), "Text Files");
  EXPECT_EQ(FormatTypeOf("Text Files"), "Text Files");
}

TEST(BatchRules, FilesAFilterEntryTakes) {
  struct Case {
    // Patterns follow the bar and are separated by semicolons; a file fits if one of them matches
    // its name, in capitals or not. Only the end of the name counts for *.txt, so a.txt.docx is
    // turned away.
    const char* entry;
    const char* path;
    bool fits;
  } cases[] = {
      {"Text Files|*.txt", "/docs/a.txt", true},
      {"Text Files|*.txt", "/docs/LETTER.TXT", true},
      {"Text Files|*.txt", "C:\\Docs\\Note.Txt", true},
      {"Text Files|*.txt", "/docs/letter.docx", false},
      {"Text Files|*.txt", "/docs/a.txt.docx", false},
      {"Text Files|*.txt", "/docs.txt/readme", false},  // the folder's name is not the file's
      {"Text Files|*.txt", "/docs/README", false},
      {"Word Documents|*.docx", "/docs/letter.doc", false},
      {"Word Documents|*.docx", "/docs/letter.docx", true},
      {"Text|*.txt;*.aci", "/docs/a.aci", true},
      {"Text|*.txt;*.aci", "/docs/a.rtf", false},
      {"Everything|*", "/docs/README", true},
      {"Text Files", "/docs/letter.docx", true},  // no pattern: nothing to hold a file to
      {"", "/docs/letter.docx", true},
  };
  for (const Case& c : cases) EXPECT_EQ(FitsFilterEntry(c.entry, c.path), c.fits) << c.entry << " " << c.path;
}

}  // namespace
}  // namespace karvelo::batch
