// libFuzzer targets for the Word walk (wordwalk_fuzz, OFFICE_FUZZ_WORD) and the workbook walk (sheetwalk_fuzz):
// the fuzzed bytes are the main text of a real document (word/document.xml of a document LibreOffice wrote), or a
// worksheet and, after a zero byte, the shared strings of a real workbook; the rest of the package is the real
// file's. The converter runs unattended through the real engine and font lists of the application folder and must
// end in one of its results, never a crash, a leak, a read past a buffer or a hang.
#include <dlfcn.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <QApplication>

#include "ooxml.h"
#include "registry.h"
#include "runner.h"
#ifdef OFFICE_FUZZ_WORD
#include "wordconv.h"
#else
#include "sheetconv.h"
#endif

namespace fs = std::filesystem;

// What the leak check leaves aside, as the tests do (tests/lsan.supp): fontconfig's configuration, which Qt's font
// database keeps for the life of the process, and the engine's per-thread converters and parsed tables.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libGlyphRecoder.so\nleak:GlyphEngine::convertPiece\n";
}

namespace {

struct Setting {
  fs::path folder;
  karvelo::ui::ScriptedRunner runner;
};

Setting& setting() {
  static Setting* s = [] {
    auto* made = new Setting;
    char tmpl[] = "/tmp/karvelo-office-fuzz-XXXXXX";
    made->folder = ::mkdtemp(tmpl);
    ::setenv("KARVELO_REGISTRY", (made->folder / "registry.ini").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    karvelo::clsRegistry reg;
    reg.WriteValue(karvelo::kHkeyLocalMachine, "Software\\Karvelo", "AppPath", KARVELO_APP_DIR);
    reg.WriteValue(karvelo::kHkeyLocalMachine, "Software\\Karvelo", "ScriptName", "EN");
    reg.WriteValue(karvelo::kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion", "CommonFilesDir",
                   made->folder.string());
    reg.WriteValue(karvelo::kHkeyLocalMachine, "Software\\Karvelo\\Output", "FontName", "Noto Sans Devanagari");
    reg.WriteValue(karvelo::kHkeyLocalMachine, "Software\\Karvelo", "ConvMode", "Fast");
    // The engine stays loaded to the end, so that what it keeps is still its own when the leak check looks.
    ::dlopen(KARVELO_APP_DIR "/libGlyphRecoder.so", RTLD_NOW | RTLD_NODELETE);
    static int argc = 1;
    static char name[] = "office_fuzz";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    karvelo::ui::setFormRunner(&made->runner);
    return made;
  }();
  return *s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setting& s = setting();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const fs::path in = s.folder / "in", out = s.folder / "out";
  try {
#ifdef OFFICE_FUZZ_WORD
    karvelo::ooxml::Package package = karvelo::ooxml::Package::open(OFFICE_FUZZ_TEMPLATE "/lo-marathi.docx");
    package.replace("word/document.xml", std::string(bytes));
#else
    karvelo::ooxml::Package package = karvelo::ooxml::Package::open(OFFICE_FUZZ_TEMPLATE "/lo-workbook.xlsx");
    const size_t zero = bytes.find('\0');
    package.replace("xl/worksheets/sheet1.xml", std::string(bytes.substr(0, zero)));
    if (zero != std::string_view::npos) package.replace("xl/sharedStrings.xml", std::string(bytes.substr(zero + 1)));
#endif
    // Written plainly: the input needs none of the output's care, and every run writes one.
    std::ofstream(in, std::ios::binary | std::ios::trunc) << package.bytes();
  } catch (const karvelo::ooxml::OoxmlError&) {
    std::abort();  // the template is sound and its folder writable
  }
#ifdef OFFICE_FUZZ_WORD
  karvelo::clsWordConv conv;
  conv.fontState().unattended = karvelo::office::UnattendedFonts{1130103, true};
  (void)conv.WordConv(in.string(), 1130103, out.string(), 1040109);
#else
  karvelo::clsSheetConv conv;
  conv.fontState().unattended = karvelo::office::UnattendedFonts{1130103, true};
  karvelo::SelectedSheets().assign(201, true);
  (void)conv.xl2xl(in.string(), out.string(), "1130103", "1040109");
#endif
  std::error_code ec;
  fs::remove(out, ec);
  return 0;
}
