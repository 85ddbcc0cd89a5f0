// libFuzzer target: any bytes as a publication file. The stand-in publication application opens it or refuses it
// with a reason; an opened one answers the converter's walk over every frame (select, read, cut, type, set a
// font) and saves a file that opens again with as many stories as it had.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "pub_grammar.h"
#include "pub_session.h"
#include "sla_document.h"

namespace {

namespace fs = std::filesystem;

// In memory where the system has such a folder: every input's publication is saved (and synced) once. The folder
// goes when the fuzzer ends.
struct Folder {
  fs::path path;
  Folder() {
    std::string tmpl = fs::is_directory("/dev/shm") ? "/dev/shm/pubserver_fuzz_XXXXXX" : "/tmp/pubserver_fuzz_XXXXXX";
    const char* made = ::mkdtemp(tmpl.data());
    if (!made) std::abort();
    path = made;
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

const fs::path& folder() {
  static const Folder dir;
  return dir.path;
}

std::string coordinate(double v) { return std::to_string(v); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path in = folder() / "in.sla", out = folder() / "out.sla";
  {
    std::ofstream f(in, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::error_code ec;
  fs::remove(out, ec);
  std::unique_ptr<karvelo::pub::PubSession> session;
  try {
    session = std::make_unique<karvelo::pub::PubSession>(in);
  } catch (const std::runtime_error&) {
    return 0;  // refused with its reason
  }
  const size_t stories = session->document()->stories().size();
  session->handle("GetStoryList");
  if (session->handle(" SaveAs  " + karvelo::pub::quoteArgument(out.string()) + ",0,0,0 ").error) std::abort();
  for (size_t s = 0; s < stories; ++s) {
    const auto& frames = session->document()->stories()[s].frames;
    if (frames.empty()) continue;
    const karvelo::pub::Frame f = frames.front();
    if (f.page < 1) continue;
    session->handle("Page(" + std::to_string(f.page) + ")");
    session->handle("Select(" + coordinate((f.left + f.right) / 2) + "," + coordinate((f.top + f.bottom) / 2) + ")");
    session->handle("EditStory");
    session->handle("GetTextCursor");
    session->handle(" SetTextCursor " + std::to_string(s + 1) + " ,0,3");
    session->handle("GetStoryText(0,0)");
    session->handle("GetFont");
    session->handle("GetSize");
    session->handle("GetColor");
    session->handle("TextSelect 0,1");
    session->handle("Cut");
    session->handle(" TextEnter " + karvelo::pub::quoteArgument("k\"a\r\x01\t") + " ");
    session->handle(" SetTextCursor " + std::to_string(s + 1) + " ,0,2");
    session->handle("Font \"SUCHI708\"");
    session->handle("TextSelect 1,1");
    session->handle("GetStoryText(0,0)");
    session->handle("CloseStory(1)");
    session->handle("EditLayOut");
  }
  session->handle("Save");
  if (session->handle("Close").error) std::abort();
  try {
    if (karvelo::pub::SlaDocument::load(out)->stories().size() != stories) std::abort();
  } catch (const std::runtime_error&) {
    std::abort();  // what the application saved must open again
  }
  return 0;
}
