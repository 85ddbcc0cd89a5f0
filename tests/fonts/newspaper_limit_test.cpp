// The limit of 1000 bytes in the passes of the newspaper layout (MahatimesToSl30, UniToSl30 and the writer of its
// faces), which write most of a text without checks while it is far from the limit: however the text before it was
// written (blanks, letters whose rows are long, letters with a nukta after them), the check that fails is the first
// one made on a text longer than 1000 bytes, with its title, and a text of exactly 1000 bytes still takes the next
// append.
#include <gtest/gtest.h>

#include <string>

#include "conversion_failure.h"
#include "engine_registry.h"
#include "fonts_fixture.h"
#include "font_converter.h"
#include "test_converter.h"

namespace fonts_test {
namespace {

using glyphrecoder::ConversionFailure;
using glyphrecoder::DataFolder;

// The letters that fill a text, with the length of their rows: F's row is nine bytes, the longest a row holds.
constexpr uint8_t kLong = 70;   // F: "FFFFFFFFF"
constexpr uint8_t kShort = 71;  // G: "GGGG"

// Identity rows (row b holds byte b) but for the two fillers. A row of nine bytes ends without a line break (the
// reader takes nine bytes as a whole row).
std::string Rows() {
  std::string rows;
  for (int b = 0; b < 256; ++b) {
    if (b == kLong) {
      rows += std::string(9, static_cast<char>(kLong));
      continue;
    }
    if (b == kShort) {
      rows += std::string(4, static_cast<char>(kShort));
    } else if (b != 0 && b != 10 && b != 13) {
      rows.push_back(static_cast<char>(b));
    }
    rows.push_back('\n');
  }
  return rows;
}

class LimitFolder : public engine_test::TempFolder {
 public:
  LimitFolder() {
    Write("setkarvelo.txt", "");
    for (const char* file : {"mahdev01.prv", "mahdev03.prv", "unidev01.prv", "unidev03.prv"}) Write(file, Rows());
  }
};

struct Pass {
  const char* engine;
  const char* from;
  const char* to;
};
constexpr Pass kPasses[] = {
    {"MahatimesToSl30", "mahatimes", "sl30"},
    {"UniToSl30", "uni", "sl30"},
    {"Sl30ToMahatimes", "sl30", "mahatimes"},
    {"Sl30ToUni", "sl30", "uni"},
};

// Runs a pass; gives "" when it converts, else the title of its failure.
std::string Failure(const LimitFolder& folder, const Pass& pass, const std::string& text) {
  DataFolder data(folder.path());
  TestConverter fc(text, data);
  fc.LoadPairTables(pass.from, pass.to);
  try {
    glyphrecoder::FindEngine(pass.engine)(fc);
  } catch (const ConversionFailure& f) {
    EXPECT_EQ(f.text, "Array out of bound!");
    return f.title;
  }
  return "";
}

// A text that the pass writes as `written` bytes: blanks, then fillers, in the order given.
std::string Filled(size_t written, uint8_t filler, size_t rowLength, bool blanksFirst) {
  const std::string blanks(written % rowLength, ' ');
  const std::string letters(written / rowLength, static_cast<char>(filler));
  return blanksFirst ? blanks + letters : letters + blanks;
}

TEST(NewspaperLimit, TheFirstCheckPastTheLimitFailsWhateverCameBefore) {
  LimitFolder folder;
  struct LimitCase {
    const char* engine;
    std::string trigger;
    const char* after1001;  // the title when the text before the trigger is written as 1001 bytes
    const char* after1000;  // the same for 1000 bytes ("": the trigger fits)
  };
  const LimitCase cases[] = {
      {"MahatimesToSl30", Bytes({107}), "Error@S3_2_S4", "Error@Sl3_K_S"},
      // the nukta goes before its letter: its check comes first, and at 1000 bytes the letter's fails
      {"MahatimesToSl30", Bytes({107, 184}), "Error@Akr_2_Suc", "Error@S3_2_S4"},
      {"MahatimesToSl30", Bytes({107, 36}), "Error@Akr_2_Suc", "Error@S3_2_S4"},
      {"MahatimesToSl30", Bytes({237}), "Error@ISf_2_S", "Error@Sl3_K_S"},
      {"UniToSl30", Bytes({107}), "Error@S3_2_S4", "Error@Sl3_K_S"},
      {"UniToSl30", Bytes({107, 36}), "Error@Akr_2_Suc", "Error@S3_2_S4"},
      {"UniToSl30", Bytes({232, 162}), "Error@S_2_Sul", "Error@Sl3_K_S"},
      {"Sl30ToMahatimes", Bytes({107}), "Error@S3_2_S4", ""},
      {"Sl30ToMahatimes", Bytes({38, 38}), "Error@S_2_Sul", ""},
      // र writes its row and then the spacing glyph 85, each behind its check
      {"Sl30ToMahatimes", Bytes({97}), "Error@S3_2_S4", "Error@S3_2_S4"},
      {"Sl30ToMahatimes", Bytes({97, 119}), "Error@S3_2_S4", "Error@S3_2_S4"},
      {"Sl30ToMahatimes", Bytes({181, 107}), "Error@S3_2_S4", "Error@S_2_ISf"},
      // the trail spacer after क and the trail marks are written without a check
      {"Sl30ToMahatimes", Bytes({36, 62}), "", ""},
      {"Sl30ToUni", Bytes({107}), "Error@S3_2_S4", ""},
      {"Sl30ToUni", Bytes({203, 90}), "Error@S_2_Sul", ""},
      {"Sl30ToUni", Bytes({113}), "Error@ISf_2_S", ""},
      {"Sl30ToUni", Bytes({113, 107}), "Error@ISf_2_S", "Error@S3_2_S4"},
      {"Sl30ToUni", Bytes({104}), "Error@S3_2_S4", "Error@S3_2_S4"},
  };
  for (const LimitCase& c : cases) {
    const Pass* pass = nullptr;
    for (const Pass& p : kPasses) {
      if (std::string(p.engine) == c.engine) pass = &p;
    }
    ASSERT_NE(pass, nullptr) << c.engine;
    for (const auto& [filler, rowLength] : {std::pair<uint8_t, size_t>{' ', 1}, {kShort, 4}, {kLong, 9}}) {
      for (bool blanksFirst : {true, false}) {
        for (const auto& [written, title] : {std::pair<size_t, const char*>{1001, c.after1001}, {1000, c.after1000}}) {
          const std::string text = Filled(written, filler, rowLength, blanksFirst) + c.trigger;
          EXPECT_EQ(Failure(folder, *pass, text), title)
              << c.engine << " " << Show(c.trigger) << " after " << written << " bytes of " << int{filler}
              << (blanksFirst ? ", blanks first" : ", blanks last");
        }
      }
    }
  }
}

// A text that runs past the limit in the middle fails at the first checked append there: a row, or a nukta (before
// its letter in the hub, after its glyphs in the faces), whichever the text reaches the limit at.
TEST(NewspaperLimit, ALongTextFailsWhereItCrossesTheLimit) {
  LimitFolder folder;
  struct LongCase {
    const char* engine;
    std::string unit;  // repeated until the text is long enough
    const char* title;
  };
  const LongCase cases[] = {
      {"MahatimesToSl30", Bytes({kLong}), "Error@S3_2_S4"},
      {"MahatimesToSl30", Bytes({kLong, 184}), "Error@S3_2_S4"},  // 10 bytes a unit: 1000 passes the nukta
      {"MahatimesToSl30", Bytes({kLong, 36, ' '}), "Error@Akr_2_Suc"},
      {"UniToSl30", Bytes({kLong, 36}), "Error@S3_2_S4"},
      {"UniToSl30", Bytes({kLong, 36, ' '}), "Error@Akr_2_Suc"},  // 11 bytes a unit: the nukta's check at 1001
      {"UniToSl30", Bytes({kShort, ' '}), "Error@S3_2_S4"},
      {"Sl30ToMahatimes", Bytes({kLong, ' '}), "Error@S3_2_S4"},
      {"Sl30ToUni", Bytes({181, kLong}), "Error@S_2_ISf"},  // the nukta's check at 1009
      {"Sl30ToUni", Bytes({181, kShort, ' '}), "Error@S3_2_S4"},
      {"Sl30ToUni", Bytes({97, 119, kShort}), "Error@S3_2_S4"},
  };
  for (const LongCase& c : cases) {
    const Pass* pass = nullptr;
    for (const Pass& p : kPasses) {
      if (std::string(p.engine) == c.engine) pass = &p;
    }
    ASSERT_NE(pass, nullptr) << c.engine;
    std::string text;
    while (text.size() < 3000) text += c.unit;
    EXPECT_EQ(Failure(folder, *pass, text), c.title) << c.engine << " " << Show(c.unit);
  }
}

}  // namespace
}  // namespace fonts_test
