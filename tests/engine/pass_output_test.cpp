// PassOutput gathers a pass's appends in a block before they reach the ByteText: over a long run of appends that
// fills the block many times, with rewrites of bytes on either side of a hand-over and runs longer than the block,
// its length and the text it leaves must be those of the same appends made to the ByteText directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "byte_text.h"
#include "pair_table.h"
#include "pass_output.h"

namespace glyphrecoder {
namespace {

TEST(PassOutput, LeavesTheTextThatDirectAppendsLeave) {
  std::mt19937 random(11);
  ByteText expected("start");
  ByteText text("start");
  PassOutput out(text);
  TokenRow row{};
  for (int step = 0; step < 20000; ++step) {
    const int op = static_cast<int>(random() % 100);
    if (op < 50) {
      const auto b = static_cast<uint8_t>(random() % 40);  // some zeros, which append nothing
      out.Push(b);
      expected.push_back(b);
    } else if (op < 80) {
      const size_t length = random() % 10;
      row.fill(0);
      for (size_t k = 0; k < length; ++k) row[k] = static_cast<uint8_t>(1 + random() % 255);
      // Bytes after the row's text are copied with it and must not count.
      if (length < row.size()) row[row.size() - 1] = 7;
      out.PushRow(row, length);
      expected.append_text(std::string_view(reinterpret_cast<const char*>(row.data()), length));
    } else if (op < 88) {
      const std::string run(random() % 3 == 0 ? 600 + random() % 200 : random() % 20, 'e');
      out.PushText(run);
      expected.append_text(run);
    } else if (op < 92) {
      const auto b = static_cast<uint8_t>(1 + random() % 255);
      out.SetLast(b);
      if (!expected.empty()) expected.set(expected.size() - 1, b);
    } else if (op < 96) {
      // Anywhere in the text, at its end and past it; now and then a 0, which ends the text there.
      const size_t at = expected.size() - std::min<size_t>(expected.size(), random() % 40) + random() % 3;
      const auto b = static_cast<uint8_t>(random() % 50 == 0 ? 0 : 1 + random() % 255);
      out.Set(at, b);
      expected.set(at, b);
    } else {
      out.Sync();
      ASSERT_EQ(text.view(), expected.view()) << "step " << step;
    }
    ASSERT_EQ(out.size(), expected.size()) << "step " << step;
  }
  out.Sync();
  EXPECT_EQ(text.view(), expected.view());
}

TEST(PassOutput, SetLastOnAnEmptyTextDoesNothing) {
  ByteText text;
  PassOutput out(text);
  out.SetLast(65);
  out.Sync();
  EXPECT_TRUE(text.empty());
}

}  // namespace
}  // namespace glyphrecoder
