// karvelo-convert: one conversion through DocumentTranscoder, driven as the wizard's progress page drives it.
//
//   karvelo-convert --in FILE[:TABLE] --in-code CODE --out FILE[:TABLE] --out-code CODE
//
// A file without a table is a document: .txt/.aci text, .rtf, .doc/.docx Word, .xls/.xlsx workbook, .sla/.p65
// publication. A file with a table is a database: .mdb/.sqlite/.db Access (SQLite), .dbf FoxPro, .csv/.txt/.tab
// delimited text, .xls/.xlsx worksheets, .htm/.html HTML tables. Progress goes to a terminal on stderr; Ctrl+C
// stops the run as the Stop button does. The result word is printed on stdout and is the exit status:
//   0 True (finished)   1 False (stopped)   2 Empty (failed)   3 NoData   4 NoRecord   5 EmptyDoc
//   6 EmptyExcel   7 OpFileOpen   8 NoPageMaker   64 wrong arguments
// A tool for tests and scripts, not part of the product.
//
// It runs without anyone to answer: on a first run (no AppPath in the settings) it takes its own folder as the
// install folder, as the set-up would; a Word document or workbook whose font needs an answer (a font that no
// list knows, or that several codes share) stops the run with a message and the failure word, no form is shown.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include <QApplication>
#include <QLabel>

#include "documenttranscoder.h"
#include "formats.h"
#include "registry.h"
#include "runner.h"

namespace {

volatile sig_atomic_t interrupted = 0;
void onInterrupt(int) { interrupted = 1; }

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct Side {
  std::string file, table;
  int32_t code = 0;
};

// FILE or FILE:TABLE (the last ":" that follows the file's extension).
Side parseSide(const std::string& arg) {
  Side s;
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

std::string documentTag(const std::string& ext) {
  const karvelo::formats::Format* f = karvelo::formats::forFile("." + ext, false, false);
  return f ? std::string(f->connect) : std::string();
}

std::string tableConnect(const std::string& ext, bool output) {
  const karvelo::formats::Format* f = karvelo::formats::forFile("." + ext, true, output);
  return f ? std::string(f->connect) : "?";
}

const std::map<std::string, int> kExit = {{"NoData", 3},   {"NoRecord", 4},   {"EmptyDoc", 5},
                                          {"EmptyExcel", 6}, {"OpFileOpen", 7}, {"NoPageMaker", 8}};

const std::map<std::string, const char*> kMessages = {
    {"msg020", "The output is the input file itself."},
    {"msg034", "The output file is open in another program or protected. Close it and try again."},
    {"msg035", "The output table could not be created."},
    {"msg036", "There is no text to convert."},
    {"msg071", "The publication program is not available."}};

// The forms of the office converters, answered from the command line: a message box is printed, a question
// about a font cannot be answered, so the run stops (the converter reports an empty result, nothing is saved).
class CommandLineRunner : public karvelo::ui::FormRunner {
 public:
  void runModal(QDialog& form) override {
    const std::string name = form.objectName().toStdString();
    if (name == "frmMsgBoxDv") {
      std::cerr << "karvelo-convert: " << labels(form) << "\n";
      form.hide();
      return;
    }
    form.hide();
    if (name == "frmAddToFontList") {
      const QLabel* font = form.findChild<QLabel*>("lblEngFontName");
      std::cerr << "karvelo-convert: the font \"" << (font ? font->text().simplified().toStdString() : "")
                << "\" of the document is in no font list, and which code it is typed in cannot be asked here."
                   " Add it to the font list in the wizard, then run again.\n";
    } else if (name == "frmMultipleFonts") {
      std::cerr << "karvelo-convert: a font of the document stands for several codes (" << labels(form)
                << "), and which one cannot be asked here. Convert the document in the wizard.\n";
    } else {
      std::cerr << "karvelo-convert: the conversion needs an answer in the form \"" << form.windowTitle().toStdString()
                << "\" (" << labels(form) << "), which cannot be asked here.\n";
    }
    throw std::runtime_error("a question about the document's fonts cannot be answered from the command line");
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

// A first run: the install folder is the folder this program stands in, and the forms' script English, as the
// set-up would record them.
void firstRunSettings() {
  karvelo::clsRegistry reg;
  const auto settle = [&reg](const char* name, const std::string& value) {
    if (value.empty() || !reg.ReadValue(karvelo::kHkeyLocalMachine, "Software\\Karvelo", name).empty()) return;
    try {
      reg.WriteValue(karvelo::kHkeyLocalMachine, "Software\\Karvelo", name, value);
    } catch (const std::exception& e) {
      std::cerr << "karvelo-convert: the setting " << name << " cannot be recorded: " << e.what() << "\n";
    }
  };
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  settle("AppPath", ec ? std::string() : self.parent_path().string());
  settle("ScriptName", "EN");
}

int usage() {
  std::cerr << "usage: karvelo-convert --in FILE[:TABLE] --in-code CODE --out FILE[:TABLE] --out-code CODE\n";
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  std::string in, out, inCode, outCode;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i], v = argv[i + 1];
    if (k == "--in") in = v;
    else if (k == "--out") out = v;
    else if (k == "--in-code") inCode = v;
    else if (k == "--out-code") outCode = v;
    else return usage();
  }
  if (argc % 2 == 0 || in.empty() || out.empty() || inCode.empty() || outCode.empty()) return usage();
  Side ip = parseSide(in), op = parseSide(out);
  // The converter works from its own folder: names are made whole first.
  ip.file = std::filesystem::absolute(ip.file).string();
  op.file = std::filesystem::absolute(op.file).string();
  try {
    ip.code = std::stoi(inCode);
    op.code = std::stoi(outCode);
  } catch (const std::exception&) {
    return usage();
  }
  const std::string inExt = lower(karvelo::GetExtension(ip.file)), outExt = lower(karvelo::GetExtension(op.file));
  const std::string inConnect = ip.table.empty() ? documentTag(inExt) : tableConnect(inExt, false);
  const std::string outConnect = op.table.empty() ? documentTag(outExt) : tableConnect(outExt, true);
  if ((ip.table.empty() && inConnect.empty()) || inConnect == "?" || (op.table.empty() && outConnect.empty()) ||
      outConnect == "?") {
    const std::string& file = inConnect.empty() || inConnect == "?" ? ip.file : op.file;
    if (const karvelo::formats::Format* refused = karvelo::formats::refusedFile(file))
      std::cerr << "karvelo-convert: " << file << " is a " << refused->name
                << ", a format Karvelo does not read or write\n";
    else
      std::cerr << "karvelo-convert: the format of " << file << " is not known\n";
    return usage();
  }

  firstRunSettings();
  // The office converters build their forms as widgets: they need an application, never a screen.
  std::unique_ptr<QApplication> app;
  CommandLineRunner runner;
  const bool office = inConnect == "DOC;" || inConnect == "XLS;" || outConnect == "DOC;" || outConnect == "XLS;";
  if (office) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char qtName[] = "karvelo-convert";
    static char* qtArgv[] = {qtName, nullptr};
    app = std::make_unique<QApplication>(qtArgc, qtArgv);
    karvelo::ui::setFormRunner(&runner);
  }

  karvelo::CFormatConv conv;
  auto& m = conv.module();
  m.messageBox = [](const std::string& id) {
    const auto it = kMessages.find(id);
    std::cerr << "karvelo-convert: " << (it == kMessages.end() ? id.c_str() : it->second) << "\n";
  };
  struct sigaction sa {};
  sa.sa_handler = onInterrupt;
  sigaction(SIGINT, &sa, nullptr);
  m.pump = [&conv] {
    if (interrupted) conv.setStopProcess(true);
  };
  const bool terminal = isatty(2);
  conv.NotifyCurValue = [&conv, terminal](int64_t value) {
    if (!terminal) return;
    const int64_t max = conv.Max();
    const int width = 40;
    const int filled = max > 0 ? static_cast<int>(std::min<int64_t>(width, value * width / max)) : 0;
    std::fprintf(stderr, "\r[%s%s] %lld/%lld %s", std::string(filled, '#').c_str(),
                 std::string(width - filled, ' ').c_str(), static_cast<long long>(value),
                 static_cast<long long>(max), conv.TypeOfRecord().c_str());
    std::fflush(stderr);
  };

  conv.FileIp().setConnectStr(inConnect);
  conv.FileIp().setFileName(ip.file);
  if (!ip.table.empty()) conv.FileIp().setTableName(ip.table);
  conv.FileIp().setCode(ip.code);
  conv.FileOp().setConnectStr(outConnect);
  conv.FileOp().setFileName(op.file);
  if (!op.table.empty()) conv.FileOp().setTableName(op.table);
  conv.FileOp().setCode(op.code);

  const karvelo::ConvertResult r = conv.Convert();
  if (terminal) std::fputc('\n', stderr);
  if (office) karvelo::ui::setFormRunner(nullptr);
  int status = 2;
  std::string word = "Empty";
  if (const bool* b = std::get_if<bool>(&r)) {
    word = *b ? "True" : "False";
    status = *b ? 0 : 1;
  } else if (const std::string* s = std::get_if<std::string>(&r)) {
    word = *s;
    status = *s == "True" ? 0 : kExit.count(*s) ? kExit.at(*s) : 2;
  }
  std::cout << word << "\n";
  return status;
}
