// The Basic conversions the wizard reads its settings with: Val, CInt's rounding, CBool, and the error number
// a trap reports for a failure.
#include <gtest/gtest.h>

#include <new>

#include "db.h"
#include "textcodec.h"
#include "wizard.h"

namespace karvelo::wizard {
namespace {

// Checks the text-to-value conversions and the failure-to-number mapping through tables of literal
// cases, each failure message carrying the input that caused it. The tests share no state and can
// run in any order; the rounding test feeds the result of val into cint, so a fault in val shows
// up there too.
TEST(Val, ReadsTheLeadingNumberOfAText) {
  struct Case {
    const char* text;
    double value;
  };
  // Blanks, tabs and line ends are skipped even between digits, so "1615 198th Street" gives
  // 1615198. An exponent without digits is dropped ("1e" is 1), and four hex digits are read as a
  // signed 16-bit number: &HFFFF is -1, while &HFFFFF stays 1048575.
  const Case cases[] = {
      {"", 0},         {"0", 0},          {"1", 1},           {"2", 2},         {"2x", 2},
      {"abc", 0},      {"x1", 0},         {" 3", 3},          {"1 2 3", 123},   {"\t4\n5", 45},
      {"-7", -7},      {"+8", 8},         {"- 9", -9},        {"3.5", 3.5},     {".5", 0.5},
      {"1.2.3", 1.2},  {"1e3", 1000},     {"1E+2x", 100},     {"2d2", 200},     {"1e", 1},
      {"5e-1", 0.5},   {"&H10", 16},      {"&HFFFF", -1},     {"&HFFFFF", 1048575}, {"&O17", 15},
      {"&17", 15},     {"&", 0},          {"&Hz", 0},         {"0.0", 0},       {"1,5", 1},
      {"True", 0},     {"-", 0},          {".", 0},           {"1615 198th Street", 1615198},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(val(c.text), c.value) << '"' << c.text << '"';
}

TEST(Val, RoundsHalvesToEvenAsTheFontSizesAreRead) {
  struct Case {
    const char* text;
    int32_t rounded;
  };
  // A tie goes to the even neighbour: 10.5 gives 10 but 11.5 gives 12.
  const Case cases[] = {{"10.5", 10}, {"11.5", 12}, {"-2.5", -2}, {"12.49", 12}, {"12.51", 13}, {"1000105", 1000105},
                        {"abc", 0}};
  for (const Case& c : cases) EXPECT_EQ(cint(val(c.text)), c.rounded) << c.text;
  // 1e12 does not fit in int32_t, so cint must throw and not wrap.
  EXPECT_THROW(cint(val("1e12")), RunTimeError);
}

TEST(CBool, TakesTrueFalseOrANumberAndNothingElse) {
  struct Case {
    const char* text;
    bool value;
  };
  const Case cases[] = {{"True", true},  {"true", true},  {"TRUE", true}, {"False", false}, {"false", false},
                        {"0", false},    {"1", true},     {"-1", true},   {"0.0", false},   {" 2 ", true}};
  for (const Case& c : cases) EXPECT_EQ(cbool(c.text), c.value) << c.text;
  // Unlike val, which reads "2x" as 2, cbool refuses trailing letters and empty text.
  for (const char* bad : {"", " ", "yes", "Tru", "1x", "nan", "0x1"}) {
    try {
      cbool(bad);
      // Without this line a call that returns normally would pass unnoticed.
      ADD_FAILURE() << '"' << bad << "\" read as a flag";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.number(), 13) << bad;
    }
  }
}

TEST(TrapNumber, NamesEachFailureAsATrapReportsIt) {
  EXPECT_EQ(trapNumber(std::bad_alloc()), 7);
  EXPECT_EQ(trapNumber(db::DbError(3078, "no table")), 3078);
  EXPECT_EQ(trapNumber(RunTimeError(53, "File not found")), 53);
  // This case and the next differ only in their message, yet must give 48 and 5.
  EXPECT_EQ(trapNumber(ConversionError("GlyphRecoder", "The engine library /x.so cannot be loaded: gone")), 48);
  EXPECT_EQ(trapNumber(ConversionError("GlyphRecoder", "The text cannot be converted from 1 to 2")), 5);
  EXPECT_EQ(trapNumber(std::runtime_error("other")), 5);
}

}  // namespace
}  // namespace karvelo::wizard
