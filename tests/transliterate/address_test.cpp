// The address expander.
#include <gtest/gtest.h>

#include <string>

#include "engine.h"

namespace karvelo::translit {
namespace {

// Runs phrases through correctAddr and compares the returned string exactly, spaces and
// punctuation included. Each table row becomes its own test, while a separate test checks what the
// call does to the string it is given.
struct AddressCase {
  const char* phrase;
  const char* expanded;
};

class AddressExpansion : public testing::TestWithParam<AddressCase> {};

// The phrase is copied into a local string because correctAddr changes its argument; the failure
// message therefore quotes the row, not the copy.
TEST_P(AddressExpansion, ExpandsAndMoves) {
  std::string text = GetParam().phrase;
  EXPECT_EQ(correctAddr(text), GetParam().expanded) << GetParam().phrase;
}

// A leading near, opp or behind moves to the end, or before the first comma, and the space after
// it stays in front: "opp bus stand" gives " bus stand opposite".
INSTANTIATE_TEST_SUITE_P(
    Phrases, AddressExpansion,
    testing::Values(AddressCase{"Near Station Rd", " station rd near"},
                    AddressCase{"near station, camp", " station near , camp"},
                    AddressCase{"opp. bus stand, camp", " bus stand opp., camp"},
                    AddressCase{"opp bus stand", " bus stand opposite"},
                    AddressCase{"behind. post office", " post office behind"},
                    AddressCase{"flat no 5, 2nd flr", "flat kramaank 5, 2raa floor"},
                    AddressCase{"house no", "house kra"}, AddressCase{"5th lane", "5vaa galli"},
                    AddressCase{"9th st", "9th st"}, AddressCase{"dr patil", "docr patil"},
                    AddressCase{"12 mg rd", "12 mg road"}, AddressCase{"", ""},
                    // The last word takes the right-hand expansion, or stays.
                    AddressCase{"flt", "flt"}, AddressCase{"flt 4", "flat 4"}, AddressCase{"tal", "tal"},
                    AddressCase{"tah", "tahsil"}, AddressCase{"tal haveli", "tahsil haveli"},
                    AddressCase{"ctr", "ctr"}, AddressCase{"str", "str"}, AddressCase{"sty", "sty"},
                    AddressCase{"sty:", "society:"}, AddressCase{"Mrs Joshi", "sou joshi"},
                    AddressCase{"abc pvt ltd", "abc praa li"},
                    // A phrase ending with a delimiter has no last word; 0 and 9 belong to words.
                    AddressCase{"no.", "kramaank."}, AddressCase{"rd10", "road10"}));

// The table compares only the return value, so this change to the argument needs its own test.
// Word order and "rd" stay as they were.
TEST(AddressExpansion, LowerCasesTheCallersText) {
  std::string text = "Near Station Rd";
  correctAddr(text);
  EXPECT_EQ(text, "near station rd");
}

}  // namespace
}  // namespace karvelo::translit
