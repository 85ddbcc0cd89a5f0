// Lines typed in a legacy face, measured the way a document is: each line is read into Unicode (through ISCII), that
// reading is written into the face again, and the line counts when the bytes come back as they were typed.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fonts_fixture.h"
#include "iscii_unicode.h"

namespace fonts_test {

struct TypedLine {
  std::string text;   // what the line says (UTF-8)
  std::string bytes;  // the line as typed in the face
};

// The lines of tests/fonts/typed/KEY.txt: "reading TAB typed bytes (decimal, space separated)"; # starts a comment.
inline std::vector<TypedLine> ReadTypedLines(const std::string& key) {
  std::ifstream in(std::string(KARVELO_SOURCE_DIR) + "/tests/fonts/typed/" + key + ".txt");
  std::vector<TypedLine> lines;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    TypedLine t{line.substr(0, tab), {}};
    std::istringstream codes(line.substr(tab + 1));
    for (int b; codes >> b;) t.bytes.push_back(static_cast<char>(b));
    lines.push_back(t);
  }
  return lines;
}

struct LineMeasure {
  size_t lines = 0;
  size_t readRight = 0;    // read as their reading says
  size_t cameBack = 0;     // written back byte for byte
  std::vector<std::string> misses;  // what went wrong, one entry a line

  double PercentBack() const { return lines == 0 ? 0.0 : 100.0 * static_cast<double>(cameBack) / lines; }
};

inline LineMeasure MeasureTypedLines(const TableCopy& t, const Family& f, const std::vector<TypedLine>& lines) {
  LineMeasure m;
  for (const TypedLine& line : lines) {
    ++m.lines;
    const auto iscii = t.Convert(line.bytes, f.code, kIscii);
    const std::string read = iscii ? karvelo::testsupport::isciiToUtf8(*iscii) : std::string("(fails)");
    if (read == line.text) {
      ++m.readRight;
    } else {
      m.misses.push_back("reads " + Show(line.bytes) + " as " + read + ", not " + line.text);
    }
    const auto back = t.Convert(karvelo::testsupport::utf8ToIscii(line.text), kIscii, f.code);
    if (back && *back == line.bytes) {
      ++m.cameBack;
    } else {
      m.misses.push_back("writes " + line.text + " as " + (back ? Show(*back) : "(fails)") + ", typed " +
                         Show(line.bytes));
    }
  }
  return m;
}

}  // namespace fonts_test
