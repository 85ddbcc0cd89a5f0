// What both viewers show their content with.
//
//   RichPane      the rich-text pane: an RTF file (or a plain text file) read into a QTextEdit. Every run keeps
//                 the face its file names; a legacy Devanagari face that is not installed is shown through the
//                 toolkit's display layer (the same bytes as Unicode Devanagari), so a preview reads correctly
//                 on a stock machine. The style boxes and font boxes of the viewer forms act on its selection.
//   TableGrid     a table of any store of the table layer in a grid, every value shown in the grid's face
//                 through the same display layer.
//   openDocument  hands a document, workbook or publication to the desktop's own application (xdg-open, with
//                 an argument list and never a command line); replaceable for tests.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QTableWidget>
#include <QTextEdit>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace karvelo::viewers {

// A failure of a viewer step, with the run-time error number its handler branches on (3011, 3025, 3078 from the
// table layer; 75 for a file that cannot be read).
class ViewError : public std::runtime_error {
 public:
  ViewError(int32_t number, const std::string& what) : std::runtime_error(what), number_(number) {}
  int32_t number() const { return number_; }

 private:
  int32_t number_;
};

// The error number of any exception a viewer step may throw (the table layer's, ours, 5 for anything else).
int32_t errorNumber(const std::exception& e);

// The face a run or a cell was written in (its file's name for it), kept beside the face it is drawn in.
inline constexpr int kFaceProperty = 0x100000 + 1;

class RichPane {
 public:
  // Loads the file into the pane (its file-name property): RTF when it begins "{\rtf", plain text in the pane's
  // own font otherwise. An empty name empties the pane. Throws ViewError 75 when the file cannot be read.
  static void loadFile(QTextEdit* pane, const std::string& file);
  // The face of the selection ("" when it spans several faces) and its size (0 when sizes are mixed).
  static QString selectionFace(const QTextEdit* pane);
  static int selectionSize(const QTextEdit* pane);
  // Whether the whole selection has the style (0 bold, 1 italic, 2 underline).
  static bool selectionHas(const QTextEdit* pane, int style);
  static void setSelectionStyle(QTextEdit* pane, int style, bool on);
  // Sets the selection's face and size; a legacy face that is not installed is drawn as the display layer
  // draws it. A size that is not a number leaves the size alone.
  static void setSelectionFont(QTextEdit* pane, const QString& face, const QString& size);
  // What a viewer form's boxes show of the selection: the three style boxes (set without firing their clicks),
  // and the face and size boxes (both emptied when the selection spans several faces; a mixed size leaves the
  // size box as it was).
  static void showSelectionStyles(const QTextEdit* pane, QCheckBox* bold, QCheckBox* italic, QCheckBox* underline);
  static void showSelectionFont(const QTextEdit* pane, QComboBox* face, QComboBox* size);
  // The pane's whole text as its file holds it (bytes of the faces, each run through the display layer back).
  static std::string plainBytes(const QTextEdit* pane);
};

class TableGrid {
 public:
  // Opens the table (connect string, database, table) read-only and shows every record; the header row holds
  // the field names. Throws the table layer's error (3011 table file missing, 3078 no such table) and
  // ViewError 3025 when the database file is not there.
  static void load(QTableWidget* grid, const std::string& connect, const std::string& database,
                   const std::string& table);
  static void clear(QTableWidget* grid);
  // Draws every cell again in the face (a legacy face through the display layer).
  static void setFace(QTableWidget* grid, const QString& face);
  static void setSize(QTableWidget* grid, int size);
  // The bytes of a cell, as the table holds them.
  static std::string cellBytes(const QTableWidget* grid, int row, int column);
};

// Opens a file in the desktop's own application and gives the shell's answer: above 32 when the application
// was started, 31 when there is none for the file (xdg-open missing, or it could not start).
using DocumentOpener = std::function<int32_t(const std::string& file)>;
int32_t openDocument(const std::string& file);
// Puts an opener in place (tests record the files instead of starting programs); an empty one restores xdg-open.
void setDocumentOpener(DocumentOpener opener);

// Every font family of the screen, in its order, as the font boxes list them.
QStringList screenFaces();
// The font sizes of the size boxes.
QStringList sizeItems();

}  // namespace karvelo::viewers
