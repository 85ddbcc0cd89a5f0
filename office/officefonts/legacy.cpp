// Legacy .doc and .xls inputs: LibreOffice converts them to .docx and .xlsx, run as a program with an argument
// list (never through a shell), with a profile of its own in a private temporary folder so that an office
// suite the user has open is neither disturbed nor waited for.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "files.h"
#include "officefonts.h"

extern char** environ;

namespace fs = std::filesystem;

namespace karvelo::office {

namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

}  // namespace

fs::path libreOfficeProgram() {
  if (const char* named = std::getenv("KARVELO_SOFFICE"); named != nullptr && *named != '\0') {
    return access(named, X_OK) == 0 ? fs::path(named) : fs::path();
  }
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    for (const char* name : {"soffice", "libreoffice"}) {
      fs::path candidate = fs::path(folders.substr(start, end - start)) / name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return {};
}

bool isLegacyOfficeFile(const fs::path& file) {
  const std::string ext = lower(file.extension().string());
  if (ext == ".doc" || ext == ".xls") return true;
  // A compound document (the binary formats' container) whatever its name says.
  std::ifstream in(file, std::ios::binary);
  char head[8] = {};
  in.read(head, sizeof head);
  return in.gcount() == 8 && std::string_view(head, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}

fs::path convertWithLibreOffice(const fs::path& input, const std::string& extension) {
  const fs::path program = libreOfficeProgram();
  if (program.empty()) {
    throw LegacyFormatError(input.filename().string() + " is in the old binary format of the office suites; " +
                            "LibreOffice is needed to read it and is not installed. Install LibreOffice, or save " +
                            "the file as ." + extension + " and convert that.");
  }
  std::string pattern = (fs::temp_directory_path() / "karvelo-office-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw LegacyFormatError("A private temporary folder cannot be made.");
  const fs::path folder = pattern;
  // LibreOffice names its output after the input; a copy under a plain name keeps odd names out of its way.
  const fs::path copy = folder / ("input" + lower(input.extension().string()));
  std::error_code ec;
  fs::copy_file(input, copy, ec);
  if (ec) {
    fs::remove_all(folder, ec);
    throw LegacyFormatError(input.string() + " cannot be read: " + ec.message());
  }
  const std::string profile = "-env:UserInstallation=file://" + (folder / "profile").string();
  const std::string target = extension == "xlsx" ? "xlsx:Calc MS Excel 2007 XML" : "docx:MS Word 2007 XML";
  std::vector<std::string> args = {program.string(), profile, "--headless", "--norestore", "--convert-to",
                                   target, "--outdir", folder.string(), copy.string()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  bool finished = false;
  if (rc == 0) {
    // A damaged file can leave the suite hanging: it gets five minutes.
    for (int waited = 0; waited < 3000; ++waited) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        finished = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!finished) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
  }
  const fs::path output = folder / ("input." + extension);
  if (rc != 0 || !finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !fs::exists(output)) {
    fs::remove_all(folder, ec);
    throw LegacyFormatError("LibreOffice could not convert " + input.filename().string() + " to ." + extension +
                            "; the file may be damaged.");
  }
  return output;
}

void removeConverted(const fs::path& converted) {
  std::error_code ec;
  if (!converted.empty()) fs::remove_all(converted.parent_path(), ec);
}

bool openInLibreOffice(const fs::path& file) {
  // LibreOffice marks a document it has open with a lock file beside it.
  std::error_code ec;
  return fs::exists(file.parent_path() / (".~lock." + file.filename().string() + "#"), ec);
}

bool outputWritable(const fs::path& input, const fs::path& output) {
  std::error_code ec;
  if (fs::exists(output, ec) && fs::equivalent(input, output, ec)) return false;
  if (openInLibreOffice(output)) return false;
  if (fs::exists(output, ec)) return access(output.c_str(), W_OK) == 0;
  fs::path folder = output.parent_path().empty() ? fs::path(".") : output.parent_path();
  return access(folder.c_str(), W_OK) == 0;
}

bool outputExists(const fs::path& output) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(output, ec));
}

}  // namespace karvelo::office
