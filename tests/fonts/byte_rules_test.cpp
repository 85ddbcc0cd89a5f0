// The byte-rule matcher of the sl30-group engines answers from an index of its table's first and second places:
// on crafted rows that share first bytes, differ in length and end their patterns early, it must return the row
// (and the length) that the walk over every row in order returns, at every position of every short text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "font_converter.h"
#include "sl30_rewrite_forms/sl30_rewrite_forms.h"
#include "test_converter.h"

namespace fonts_test {
namespace {

using glyphrecoder::ByteSet;
using glyphrecoder::DataFolder;
using glyphrecoder::FontConverter;
using glyphrecoder::sl30_group::ByteRule;
using glyphrecoder::sl30_group::ByteRules;
using glyphrecoder::sl30_group::MatchByteRule;

// Rows over the bytes 1 to 4: a four-place row before a shorter one of the same start, a place of two bytes, a row
// whose pattern ends at an empty second place although a third is given, a row with an empty first place (it
// never matches), one-place rows behind longer ones, and a row that repeats an earlier one (never reached).
constexpr ByteRule kRows[] = {
    {{{1}, {2}, {3}, {4}}, {10}},
    {{{1}, {2}}, {11}},
    {{{1, 3}}, {12}},
    {{{}, {1}}, {13}},
    {{{2}, {2, 3}, {1}}, {14}},
    {{{4}, {}, {1}}, {15}},
    {{{3}, {4}}, {16}},
    {{{2}}, {17}},
    {{{1}, {2}}, {18}},
    {{{2}, {3}, {3}, {3}}, {19}},
};
constexpr ByteRules kRules{kRows};

// The walk over every row in order: the first row whose places up to its first empty one each hold their byte.
const ByteRule* Scan(const FontConverter& fc, size_t i, size_t& length) {
  for (const ByteRule& rule : kRows) {
    size_t n = 0;
    bool matches = true;
    for (const ByteSet& place : rule.pattern) {
      if (place.empty()) break;
      if (!place.contains(fc.InputAt(i + n))) {
        matches = false;
        break;
      }
      ++n;
    }
    if (matches && n > 0) {
      length = n;
      return &rule;
    }
  }
  return nullptr;
}

TEST(ByteRules, IndexFindsTheRowTheScanFinds) {
  engine_test::TempFolder folder;
  folder.Write("setkarvelo.txt", "");
  DataFolder data(folder.path());
  TestConverter fc("", data);

  // Every text of up to five bytes over 1 to 5 (5 is in no row), and every position in it and one past its end.
  std::vector<std::string> texts = {""};
  for (size_t start = 0, length = 0; length < 5; ++length) {
    const size_t end = texts.size();
    for (size_t t = start; t < end; ++t) {
      for (char b = 1; b <= 5; ++b) texts.push_back(texts[t] + b);
    }
    start = end;
  }
  int matched = 0;
  for (const std::string& text : texts) {
    fc.InputText = text;
    for (size_t i = 0; i <= text.size(); ++i) {
      size_t scanLength = 0, indexLength = 0;
      const ByteRule* expected = Scan(fc, i, scanLength);
      const ByteRule* found = MatchByteRule(fc, i, kRules, indexLength);
      ASSERT_EQ(found, expected) << "text of " << text.size() << " bytes, position " << i;
      if (expected) {
        ASSERT_EQ(indexLength, scanLength);
        ++matched;
      }
    }
  }
  EXPECT_GT(matched, 0);
}

}  // namespace
}  // namespace fonts_test
