#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "iscii.h"
#include "iscii_unicode.h"

namespace {

using namespace glyphrecoder;
using karvelo::testsupport::hexBytes;


struct Vector {
  std::vector<int> in;
  std::vector<int> out;
};

std::string fromInts(const std::vector<int>& v) {
  std::string s;
  for (int b : v) s += static_cast<char>(b);
  return s;
}

TEST(IsciiToSl30, PartVectors) {
  const Vector kVectors[] = {
      {{179, 232, 214}, {106}},
      {{179, 232, 214, 232}, {250}},
      {{179, 219}, {111, 72, 36}},
      {{179, 232, 204}, {183, 95}},
      {{179, 232}, {72, 178}},
      {{183, 232, 204}, {141}},
      {{207, 232, 204, 32}, {95, 169, 32}},
      {{207, 232, 179, 218}, {72, 109, 169}},
      {{207, 232, 179, 225}, {72, 125, 36}},
      {{207, 232, 179, 226, 32, 179}, {72, 163, 36, 32, 72, 36}},
      {{185, 232, 207, 221}, {78, 174, 62}},
      {{189, 232, 207, 219}, {111, 81, 173, 62}},
      {{'a', 'b', 'c'}, {40, 40, 40, 'a', 'b', 'c', 41, 41, 41}},
      {{'a', 'b', ' ', 'c', 'd'}, {40, 40, 40, 'a', 'b', ' ', 'c', 'd', 41, 41, 41}},
      {{179, 44, 32, 97}, {72, 36, 44, 32, 40, 40, 40, 97, 41, 41, 41}},
      {{179, 96}, {72, 36, 34}},
      {{}, {}},
  };
  for (const auto& v : kVectors) {
    std::string in = fromInts(v.in), out;
    IsciiToSl30(in, out);
    EXPECT_EQ(hexBytes(out), hexBytes(fromInts(v.out))) << hexBytes(fromInts(v.in));
  }
}

}  // namespace
