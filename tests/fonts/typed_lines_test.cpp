// The writers of the faces with real typed text follow their typists: lines typed as the typists of each face type
// them (tests/fonts/typed/) read into Unicode and written back come back byte for byte, nearly all of them, and
// every line at least reads back as the same text.
#include <gtest/gtest.h>

#include <cstdio>

#include "typed_lines.h"

namespace fonts_test {
namespace {

struct Face {
  const char* key;
  const char* lines;   // the file of typed lines
  double least;        // the share of lines (percent) that must come back byte for byte
};

class TypedLinesComeBack : public ::testing::TestWithParam<Face> {};

TEST_P(TypedLinesComeBack, WrittenAsTyped) {
  const Face& face = GetParam();
  const Family* family = nullptr;
  for (const Family& f : Families()) {
    if (std::string(f.key) == face.key) family = &f;
  }
  ASSERT_NE(family, nullptr) << face.key;
  TableCopy t;
  const std::vector<std::string> lines = TypedLines(face.lines);
  ASSERT_FALSE(lines.empty()) << "tests/fonts/typed/" << face.lines << ".txt has no lines";
  const Fidelity f = MeasureTyped(t, family->code, lines);
  std::string report;
  for (const std::string& line : f.otherwise) report += "  " + line + "\n";
  std::printf("%s: %d of %d typed lines written back byte for byte (%.1f%%)\n%s", face.key, f.comeBack, f.lines,
              f.percent(), report.c_str());
  for (const std::string& line : f.misread) ADD_FAILURE() << face.key << " writes a line that reads otherwise: " << line;
  EXPECT_GE(f.percent(), face.least) << face.key << " (the lines written in other glyphs are printed above)";
}

INSTANTIATE_TEST_SUITE_P(Faces, TypedLinesComeBack,
                         ::testing::Values(Face{"krutien", "krutien", 97.0}, Face{"kruti", "krutien", 97.0},
                                           Face{"kalakar", "krutien", 97.0}, Face{"apsmono", "apsmono", 97.0},
                                           Face{"dvbw", "dvbw", 97.0}),
                         [](const auto& info) { return std::string(info.param.key); });

}  // namespace
}  // namespace fonts_test
