// karvelo-convert: one conversion from the command line, through the conversion job that the wizard's progress
// page runs. This file parses the arguments and writes to the terminal; everything else is the job's.
// A tool for tests and scripts, not part of the product.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>

#include <QApplication>
#include <QLabel>

#include "conversionjob.h"
#include "runner.h"

namespace {

constexpr const char* kUsage =
    "usage: karvelo-convert --in FILE[:TABLE] --in-code CODE --out FILE[:TABLE] --out-code CODE\n"
    "                       [--sheet NAME]... [--field NAME]... [--unknown-fonts-from-input]\n"
    "       karvelo-convert --list-codes | --help\n";

constexpr const char* kHelp =
    "Converts the Devanagari text of one document or table from one font code to another, as the conversion\n"
    "wizard does, without asking anything.\n"
    "\n"
    "  --in FILE[:TABLE]     the input: a document, or a file and one of its tables (the file must exist)\n"
    "  --in-code CODE        the seven-digit font code the input is typed in (1500104 DVBW-TT Surekh ...)\n"
    "  --out FILE[:TABLE]    the output, never the input itself, in a folder that exists\n"
    "  --out-code CODE       the font code to write (1000105 ISCII, 1130103 DV-TT Surekh ...)\n"
    "  --sheet NAME          a worksheet of an input workbook to convert (repeat for more); without it every\n"
    "                        worksheet is converted\n"
    "  --field NAME          a field of an input table to convert (repeat for more); without it every text and\n"
    "                        memo field is converted; a worksheet read as a table names its columns F1, F2 ...\n"
    "  --unknown-fonts-from-input\n"
    "                        convert the runs of a Word document or workbook whose font no font list knows (or\n"
    "                        that several codes share, none of them the input code) from the input code; without\n"
    "                        it they are left as they are and counted in the report\n"
    "  --list-codes          print every font code with its name, one a line (CODE, a tab, NAME)\n"
    "  --help                this text\n"
    "\n"
    "A file without a table is a document: .txt/.aci text, .rtf, .doc/.docx Word, .xls/.xlsx workbook, .sla/.p65\n"
    "publication. A file with a table is a database: .mdb/.sqlite/.db Access (SQLite), .dbf FoxPro, .csv/.txt/.tab\n"
    "delimited text, .xls/.xlsx worksheets, .htm/.html HTML tables. A font that several codes share, one of them\n"
    "the input code, is taken in the input code; English text is transliterated in fast mode.\n"
    "\n"
    "Progress goes to a terminal on stderr, and Ctrl+C or SIGTERM stops the run as the Stop button does: an\n"
    "earlier output of the same name stays as it was (with none, what was converted is written). The result word\n"
    "is printed on stdout and is the exit status; what was converted, and what was left as it was and why,\n"
    "follows on stderr:\n"
    "  0 True (finished)   1 False (stopped)   2 Empty or False (failed)   3 NoData   4 NoRecord   5 EmptyDoc\n"
    "  6 EmptyExcel   7 OpFileOpen   8 NoPageMaker   64 wrong arguments (a code that is not known, a format\n"
    "  not known, a sheet or field the input has not)\n"
    "An input file or an output folder that is not there is named on stderr, and the run ends Empty (2).\n"
    "Only a run stopped with Ctrl+C or SIGTERM exits 1; a failure says what went wrong and what to do.\n"
    "\n"
    "Examples: a Marathi text typed in DVBW-TT Surekh into Unicode (UTF-8), and the text field of a table\n"
    "typed in Kruti Dev 010 into ISCII, written as a new table of a database:\n"
    "  karvelo-convert --in letter.txt --in-code 1500104 --out letter.utf8.txt --out-code 1040109\n"
    "  karvelo-convert --in books.mdb:Books --in-code 1370103 --out books.mdb:BooksIscii --out-code 1000105 \\\n"
    "                  --field Title\n"
    "\n"
    "On a first run (no AppPath in the settings) the folder of this program is recorded as the install folder.\n";

volatile sig_atomic_t interrupted = 0;
void onInterrupt(int) { interrupted = 1; }

// FILE or FILE:TABLE (the last ":" that follows the file's extension).
karvelo::JobSide parseSide(const std::string& arg) {
  karvelo::JobSide s;
  const size_t colon = arg.rfind(':');
  const size_t slash = arg.find_last_of('/');
  if (colon != std::string::npos && (slash == std::string::npos || colon > slash) &&
      arg.find('.', slash == std::string::npos ? 0 : slash) < colon) {
    s.file = arg.substr(0, colon);
    s.table = arg.substr(colon + 1);
  } else {
    s.file = arg;
  }
  return s;
}

const std::map<std::string, int> kExit = {{"True", 0},     {"False", 1},      {"Empty", 2},
                                          {"NoData", 3},   {"NoRecord", 4},   {"EmptyDoc", 5},
                                          {"EmptyExcel", 6}, {"OpFileOpen", 7}, {"NoPageMaker", 8}};

const std::map<std::string, const char*> kMessages = {
    {"msg020", "The output is the input file itself."},
    {"msg034", "The output file is open in another program or protected. Close it and try again."},
    {"msg035", "The output table could not be created."},
    {"msg036", "There is no text to convert."},
    {"msg071", "The publication program is not available."}};

// The forms of the converters, answered from the command line: a message box is printed. The job answers every
// question of the conversion itself, so any other form is one it does not know: the run stops (the converter
// reports an empty result, nothing is saved).
class CommandLineRunner : public karvelo::ui::FormRunner {
 public:
  void runModal(QDialog& form) override {
    form.hide();
    if (form.objectName() == "frmMsgBoxDv") {
      std::cerr << "karvelo-convert: " << labels(form) << "\n";
      return;
    }
    std::cerr << "karvelo-convert: the conversion needs an answer in the form \"" << form.windowTitle().toStdString()
              << "\" (" << labels(form) << "), which cannot be asked here.\n";
    throw std::runtime_error("a question of the conversion cannot be answered from the command line");
  }
  void showModeless(QDialog&) override {}
  void plainMessage(const QString& title, const QString& text, karvelo::ui::BoxIcon) override {
    std::cerr << "karvelo-convert: " << title.toStdString() << ": " << text.toStdString() << "\n";
  }
  bool plainQuestion(const QString& title, const QString& text) override {
    std::cerr << "karvelo-convert: " << title.toStdString() << ": " << text.toStdString() << " (answered No)\n";
    return false;
  }

 private:
  static std::string labels(QDialog& form) {
    std::string out;
    for (QLabel* l : form.findChildren<QLabel*>()) {
      const std::string t = l->text().simplified().toStdString();
      if (t.empty() || !l->isVisibleTo(&form)) continue;
      if (!out.empty()) out += " / ";
      out += t;
    }
    return out;
  }
};

int usage() {
  std::cerr << kUsage;
  return 64;
}

std::filesystem::path ownFolder() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self.parent_path();
}

// The codes of the installed font database, "CODE<TAB>NAME" a line.
int listCodes() {
  try {
    for (const auto& [code, name] : karvelo::ConversionJob::fontCodes(ownFolder()))
      std::cout << code << "\t" << name << "\n";
  } catch (const std::exception& e) {
    std::cerr << "karvelo-convert: the font database of " << ownFolder().string()
              << " cannot be read (" << e.what() << "): install Karvelo again\n";
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string in, out, inCode, outCode;
  karvelo::JobChoices choices;
  for (int i = 1; i < argc; ++i) {
    const std::string k = argv[i];
    if (k == "--help") {
      std::cout << kUsage << "\n" << kHelp;
      return 0;
    }
    if (k == "--list-codes") return listCodes();
    if (k == "--unknown-fonts-from-input") {
      choices.unknownFontsFromInput = true;
      continue;
    }
    if (i + 1 >= argc) return usage();
    const std::string v = argv[++i];
    if (k == "--in") in = v;
    else if (k == "--out") out = v;
    else if (k == "--in-code") inCode = v;
    else if (k == "--out-code") outCode = v;
    else if (k == "--sheet") choices.sheets.push_back(v);
    else if (k == "--field") choices.fields.push_back(v);
    else return usage();
  }
  if (in.empty() || out.empty() || inCode.empty() || outCode.empty()) return usage();
  karvelo::JobSide ip = parseSide(in), op = parseSide(out);
  try {
    ip.code = std::stoi(inCode);
    op.code = std::stoi(outCode);
  } catch (const std::exception&) {
    return usage();
  }

  // Ctrl+C and a polite end (SIGTERM, as a session's logout or a service manager sends it) stop the run as the
  // Stop button does, so it ends with its output contract kept; a second one ends the program at once. Taken
  // before anything starts, so one that comes while the run sets up stops it at its first step.
  struct sigaction sa {};
  sa.sa_handler = onInterrupt;
  sa.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);

  // The converters build their forms as widgets: they need an application, never a screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int qtArgc = 1;
  static char qtName[] = "karvelo-convert";
  static char* qtArgv[] = {qtName, nullptr};
  QApplication app(qtArgc, qtArgv);
  CommandLineRunner runner;
  karvelo::ui::setFormRunner(&runner);

  karvelo::ConversionJob job(ownFolder());
  job.input = ip;
  job.output = op;
  job.choices = choices;
  auto& m = job.converter().module();
  m.messageBox = [](const std::string& id) {
    const auto it = kMessages.find(id);
    std::cerr << "karvelo-convert: " << (it == kMessages.end() ? id.c_str() : it->second) << "\n";
  };
  m.pump = [&job] {
    if (interrupted) job.requestStop();
  };
  const bool terminal = isatty(2);
  job.progress = [terminal](int64_t value, int64_t max, const std::string& unit) {
    if (!terminal) return;
    const int width = 40;
    const int filled = max > 0 ? static_cast<int>(std::min<int64_t>(width, value * width / max)) : 0;
    // The unit word ("Byte", "Word", "Record") as a count reads: "bytes".
    std::string units = QString::fromStdString(unit).toLower().toStdString();
    if (!units.empty()) units += 's';
    std::fprintf(stderr, "\r[%s%s] %lld/%lld %s", std::string(filled, '#').c_str(),
                 std::string(width - filled, ' ').c_str(), static_cast<long long>(value),
                 static_cast<long long>(max), units.c_str());
    std::fflush(stderr);
  };

  karvelo::ConvertResult result;
  try {
    result = job.run();
  } catch (const karvelo::JobError& e) {
    karvelo::ui::setFormRunner(nullptr);
    std::cerr << "karvelo-convert: " << e.what() << "\n";
    // A file or folder that is not there fails the run as the roads would, with their word; the rest are the
    // arguments'.
    if (e.missing) {
      std::cout << "Empty\n";
      return kExit.at("Empty");
    }
    std::cerr << "karvelo-convert: nothing was converted; karvelo-convert --help explains the arguments\n";
    return 64;
  }
  if (terminal) std::fputc('\n', stderr);
  karvelo::ui::setFormRunner(nullptr);
  const std::string word = karvelo::ConversionJob::resultWord(result);
  std::cout << word << "\n";
  std::cout.flush();
  // Every failure says why, whichever road it came from.
  const bool failed = word != "True" && !(word == "False" && interrupted);
  if (failed && !job.converter().LastError().empty())
    std::cerr << "karvelo-convert: " << job.converter().LastError() << "\n";
  for (const std::string& line : job.report().lines()) std::cerr << "karvelo-convert: " << line << "\n";
  // 1 is kept for a run the user stopped: a road that ends false on its own has failed.
  if (word == "False" && !interrupted) return 2;
  const auto status = kExit.find(word);
  return status == kExit.end() ? 2 : status->second;
}
