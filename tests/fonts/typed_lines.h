// Lines typed in a legacy face, measured the way a document is: each line is read into Unicode (through ISCII), that
// reading is written into the face again, and the line "comes back" when the writer gives the typed bytes again, byte
// for byte; the share of lines that come back measures how closely the writer follows the face's typists.
// tests/fonts/typed/KEY.txt holds a face's lines in one of two forms: the typed text as Windows-1252 shows it (for
// faces whose bytes all have a Windows-1252 character), or the reading, a tab and the typed bytes in decimal (for
// faces with glyphs on 129, 141, 143, 144 or 157, and where the test checks the reading too).
#pragma once

#include <fstream>
#include <sstream>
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

// ------------------------------------------------------------------ lines with their reading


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
