// Typed lines of a face: text as its typists type it (tests/fonts/typed/KEY.txt), read into Unicode and written
// back into the face. A line "comes back" when the writer gives the typed bytes again, byte for byte; the share of
// lines that come back measures how closely the writer follows the face's typists.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "cp1252.h"
#include "fonts_fixture.h"
#include "iscii_unicode.h"

namespace fonts_test {

// The typed lines of a face. The file is UTF-8 with the bytes of the face as Windows-1252 shows them (bytes above
// 127 as the characters a typist sees, "Ø" for 216, "—" for 151); lines that start with "##" are comments.
inline std::vector<std::string> TypedLines(const std::string& key) {
  std::ifstream in(std::string(KARVELO_SOURCE_DIR) + "/tests/fonts/typed/" + key + ".txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line.starts_with("##")) continue;
    bool lossless = true;
    const std::string bytes = karvelo::cp1252::fromUtf8(line, &lossless);
    EXPECT_TRUE(lossless) << key << ": the line \"" << line << "\" has a character without a Windows-1252 byte";
    lines.push_back(bytes);
  }
  return lines;
}

// A typed line as a typist sees it (Windows-1252), for messages.
inline std::string Seen(const std::string& bytes) { return karvelo::cp1252::toUtf8(bytes); }

struct Fidelity {
  int lines = 0;
  int comeBack = 0;                   // lines that the writer gives back byte for byte
  std::vector<std::string> misread;   // lines whose reading and second reading differ (the writer lost text)
  std::vector<std::string> otherwise; // "typed -> written (text)" for the lines written in other glyphs
  double percent() const { return lines == 0 ? 0.0 : 100.0 * comeBack / lines; }
};

// Each line read into Unicode (through ISCII), written back into the face and compared with what was typed.
inline Fidelity MeasureTyped(const TableCopy& t, int32_t code, const std::vector<std::string>& lines) {
  Fidelity f;
  for (const std::string& typed : lines) {
    ++f.lines;
    const std::string text = karvelo::testsupport::isciiToUtf8(t.Must(typed, code, kIscii));
    const std::string written = t.Must(karvelo::testsupport::utf8ToIscii(text), kIscii, code);
    if (written == typed) {
      ++f.comeBack;
      continue;
    }
    const std::string again = karvelo::testsupport::isciiToUtf8(t.Must(written, code, kIscii));
    (again == text ? f.otherwise : f.misread).push_back(Seen(typed) + "  ->  " + Seen(written) + "  (" + text + ")");
  }
  return f;
}

}  // namespace fonts_test
