// The hub converters SuchiToSl30 and Sl30ToSuchi over small tables made for each case.
#include <gtest/gtest.h>

#include <cstring>

#include "conversion_failure.h"
#include "engine_fixture.h"
#include "font_converter.h"
#include "plain_converter.h"

namespace glyphrecoder {
namespace {

using engine_test::Bytes;
using engine_test::PlainConverter;
using engine_test::TempFolder;
using engine_test::Values;

class HubTest : public ::testing::Test {
 protected:
  HubTest() { folder.Write("setkarvelo.txt", ""); }

  // The suchi to sl30 table: sl30 111 (i) is suchi 249, 150 and 151 are 200 and 201, 167 (anusvara) is 139.
  std::string SuchiToSl30Of(const std::string& text) {
    PlainConverter c(text, data);
    c.SetSourceRow(111, Bytes({249}));
    c.SetSourceRow(150, Bytes({200}));
    c.SetSourceRow(151, Bytes({201}));
    c.SetSourceRow(167, Bytes({139}));
    c.SetSourceRow(72, Bytes({161}));
    c.SetTargetRow(72, Bytes({72}));
    c.SourceRows = 255;
    c.SetLeadByte(0, 161);
    c.SetLeadByte(1, 1);  // no empty slot: byte 0 is no lead byte here
    SuchiToSl30(c);
    return c.OutputBuffer.str();
  }

  std::string Sl30ToSuchiOf(const std::string& text) {
    PlainConverter c(text, data);
    c.SetSourceRow(113, Bytes({249}));
    c.SetSourceRow(72, Bytes({161, 226}));
    c.SetSourceRow(200, Bytes({200}));
    Sl30ToSuchi(c);
    return c.OutputBuffer.str();
  }

  TempFolder folder;
  DataFolder data{folder.path()};
};

TEST_F(HubTest, SuchiToSl30) {
  const std::pair<std::string, std::string> cases[] = {
      {Bytes({249, 200, 139}), Bytes({113, 150})},
      {Bytes({249, 200, 201, 139}), Bytes({111, 150, 151, 167})},
      {Bytes({249, 200, 32, 139}), Bytes({113, 150, 32})},
      {Bytes({249, 65, 200, 139}), Bytes({113, 40, 40, 40, 65, 41, 41, 41, 150})},
      {Bytes({249, 139}), Bytes({111, 167})},
      {Bytes({162, 226, 125, 249, 139}), Bytes({188, 113})},
      {Bytes({226}), Bytes({109})},
      {"ab", "(((ab)))"},
      {"a b", "(((a b)))"},
      {Bytes({200, 44, 32, 97}), Bytes({150, 44, 32, 40, 40, 40, 97, 41, 41, 41})},
      {"`", "(((\")))"},
      {"12", "12"},
      {Bytes({161, 226}), Bytes({72, 36})},  // a lead byte with the stem: the full letter of the second file
      {Bytes({161, 65}), Bytes({72, 36, 40, 40, 40, 65, 41, 41, 41})},
      {Bytes({190, 139}), Bytes({124})},
      {Bytes({238, 124}), Bytes({164})},
      {Bytes({159, 226}), Bytes({107})},
      {Bytes({159}), Bytes({107, 178})},
      {Bytes({35, 137, 128, 228}), Bytes({149, 239, 62, 196, 79, 81, 62, 158, 62})},
      {Bytes({227, 123}), Bytes({117})},
      {Bytes({244, 9}), Bytes({9})},
      // The wait of a pre-base i for its anusvara: a full letter made before it readies the join at once.
      {Bytes({161, 226, 249, 139}), Bytes({72, 36, 113})},
      {Bytes({249, 200, 190, 139}), Bytes({111, 150, 124})},  // the e sign with its anusvara takes it first
      {Bytes({249, 161, 65, 139}), Bytes({111, 72, 36, 40, 40, 40, 65, 41, 41, 41, 167})},  // no stem: no join
      {Bytes({252, 200, 139}), Bytes({113, 150})},  // 252 has no row: it stays as it is until the join
      // Rakar forms and the long i with its signs, and the same bytes before other bytes.
      {Bytes({186, 226, 125, 175, 251, 125}), Bytes({242, 224})},
      {Bytes({186, 226, 200, 175, 226}), Bytes({186, 36, 109, 150, 175, 109})},
      {Bytes({227, 139, 195, 124, 227, 200}), Bytes({116, 118, 227, 150})},
      // Blanks after Devanagari stay outside English runs; after English they join them.
      {Bytes({200, 32, 65, 32, 66}), Bytes({150, 32, 40, 40, 40, 65, 32, 66, 41, 41, 41})},
      {Bytes({32, 200}), Bytes({40, 40, 40, 32, 41, 41, 41, 150})},
      {Bytes({137, 157, 211, 190}), Bytes({239, 62, 240, 62, 241, 86, 123})},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(Values(SuchiToSl30Of(in)), Values(out)) << ::testing::PrintToString(Values(in));
  }
}

TEST_F(HubTest, SuchiToSl30ChangesGraveAccentsInItsInput) {
  PlainConverter c("a`", data);
  SuchiToSl30(c);
  EXPECT_EQ(c.InputText, "a\"");
}

TEST_F(HubTest, Sl30ToSuchi) {
  const std::pair<std::string, std::string> cases[] = {
      {Bytes({113, 32, 72}), Bytes({249, 32, 161, 226, 139})},
      {Bytes({113, 113, 72}), Bytes({249, 249, 161, 226, 139})},
      {Bytes({72, 36, 62}), Bytes({161, 226})},
      {"(((ab)))", "(((ab)))"},
      {Bytes({200, 40, 40, 40, 97}), Bytes({200, 40, 40, 40, 97, 41, 41, 41})},
      {Bytes({40, 72, 40, 40}), Bytes({161, 226})},  // "(" that opens no run goes by its row (none here)
      {Bytes({113, 40, 40, 40, 97, 41, 41, 41, 36, 32, 200}),
       Bytes({249, 40, 40, 40, 97, 41, 41, 41, 32, 200, 139})},  // the anusvara waits across runs and blanks
      {Bytes({9, 113, 113, 62, 36}), Bytes({9, 249, 249})},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(Values(Sl30ToSuchiOf(in)), Values(out)) << ::testing::PrintToString(Values(in));
  }
}

// Texts far longer than the limit: the bytes appended without a check (English runs, bytes that no row holds) take
// a text past it, and the next check, or the pass after, fails.
TEST_F(HubTest, LongTextsFailAtTheNextCheck) {
  const std::string run = "(((" + std::string(9000, 'a') + ")))";
  const std::pair<std::string, const char*> cases[] = {
      {run + Bytes({36, 62}), "Error@Suc_K_S"},  // nothing checked after the run: the closing pass fails
      {run + Bytes({32}), "Error@S_2_Suc"},
      {run + Bytes({200}), "Error@S_2_Suc"},
  };
  for (const auto& [in, title] : cases) {
    try {
      Sl30ToSuchiOf(in);
      ADD_FAILURE() << title;
    } catch (const ConversionFailure& f) {
      EXPECT_EQ(f.title, title);
    }
  }
  try {
    SuchiToSl30Of(std::string(9000, '\xE2'));  // the stem alone, which no row holds: written without a check
    FAIL();
  } catch (const ConversionFailure& f) {
    EXPECT_EQ(f.title, "Error@Sul_2_S");
  }
  try {
    SuchiToSl30Of(std::string(9000, '\xE2') + "a");
    FAIL();
  } catch (const ConversionFailure& f) {
    EXPECT_EQ(f.title, "Error@Suc_2_S");
  }
  // Long texts that make short ones.
  EXPECT_EQ(Values(Sl30ToSuchiOf(std::string(9000, '$') + "H")), Values(Bytes({161, 226})));
  EXPECT_EQ(Values(SuchiToSl30Of(std::string(9000, '\xF4') + "\xC8")), Values(Bytes({150})));
}

// A NUL in the text: the walk reads past it, step 1 adds nothing for it, and an English run is appended as text,
// up to a NUL in it.
TEST_F(HubTest, NulBytesInTheText) {
  PlainConverter c("", data);
  c.SetSourceRow(72, Bytes({161, 226}));
  c.InputText = Bytes({72, 0, 72, 40, 40, 40, 97, 0, 98, 41, 41, 41, 72});
  Sl30ToSuchi(c);
  EXPECT_EQ(Values(c.OutputBuffer.str()), Values(Bytes({161, 226, 161, 226, 40, 40, 40, 97, 41, 41, 41, 161, 226})));

  PlainConverter d("", data);
  d.SetSourceRow(150, Bytes({200}));
  d.SourceRows = 255;
  d.InputText = Bytes({200, 0, 200});
  SuchiToSl30(d);
  EXPECT_EQ(Values(d.OutputBuffer.str()), Values(Bytes({150, 150})));
}

TEST_F(HubTest, OverflowTitles) {
  try {
    SuchiToSl30Of(std::string(1002, '\xC8'));  // a byte the table holds: the table step checks first
    FAIL();
  } catch (const ConversionFailure& f) {
    EXPECT_EQ(f.title, "Error@Suc_2_S");
  }
  try {
    SuchiToSl30Of(std::string(1001, '\xC8'));
    FAIL();
  } catch (const ConversionFailure& f) {
    EXPECT_EQ(f.title, "Error@Sul_2_S");
  }
  try {
    Sl30ToSuchiOf(std::string(1002, ' '));
    FAIL();
  } catch (const ConversionFailure& f) {
    EXPECT_EQ(f.title, "Error@S_2_Suc");
  }
}

}  // namespace
}  // namespace glyphrecoder
