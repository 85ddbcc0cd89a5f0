// A converter with no engines of its own: tests drive the base, its loader and the hub passes on it directly.
#pragma once

#include "font_converter.h"

namespace engine_test {

class PlainConverter : public glyphrecoder::FontConverter {
 public:
  using FontConverter::FontConverter;
  void ToOtherHub(int) override {}
  void ToHub() override {}
  void FromHub() override {}
};

}  // namespace engine_test
