// A converter with no road of its own, for tests that set up its rows by hand and run one engine step on it.
#pragma once

#include "font_converter.h"

class TestConverter : public glyphrecoder::FontConverter {
 public:
  using glyphrecoder::FontConverter::FontConverter;
  void ToOtherHub(int) override {}
  void ToHub() override {}
  void FromHub() override {}
};
