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
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(Values(Sl30ToSuchiOf(in)), Values(out)) << ::testing::PrintToString(Values(in));
  }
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
