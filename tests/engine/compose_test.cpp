// The closing passes of the two hubs, and AppendJoinedGlyph.
#include <gtest/gtest.h>

#include <algorithm>

#include "compose_sl30_conjuncts.h"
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

struct PassCase {
  std::string in;
  std::string out;
  int language = 0;
};

class ComposeTest : public ::testing::Test {
 protected:
  ComposeTest() { folder.Write("setkarvelo.txt", ""); }
  std::string Run(void (*pass)(FontConverter&), const PassCase& c) {
    PlainConverter conv("", data);
    conv.LanguageFlag = c.language;
    conv.OutputBuffer.assign(c.in);
    pass(conv);
    return conv.OutputBuffer.str();
  }
  TempFolder folder;
  DataFolder data{folder.path()};
};

TEST_F(ComposeTest, Sl30Conjuncts) {
  const PassCase cases[] = {
      {Bytes({72, 119}), Bytes({72, 119, 36})},
      {Bytes({72, 65}), Bytes({72, 36, 65})},
      {Bytes({81, 65}), Bytes({81, 62, 65})},
      {Bytes({187, 109}), Bytes({73})},
      {Bytes({72, 178, 65}), Bytes({183, 65})},
      {Bytes({36, 65, 62}), Bytes({65})},
      {Bytes({98}), Bytes({99}), 1},
      {Bytes({235, 98}), Bytes({132}), 1},
      {Bytes({235, 98}), Bytes({132}), 0},
      {Bytes({98, 178, 65}), Bytes({99, 178, 65}), 1},
      {Bytes({98, 178, 65}), Bytes({235, 65}), 0},
      {Bytes({72, 171, 167}), Bytes({72, 171, 167, 36})},
      {Bytes({72, 171, 65}), Bytes({72, 171, 36, 65})},
      {Bytes({72, 123, 169}), Bytes({72, 125, 36})},
      {Bytes({68, 123, 169}), Bytes({68, 123, 169, 36})},
      {Bytes({81, 173, 169}), Bytes({81, 173, 169, 62})},
      {Bytes({110, 237, 77}), Bytes({111, 237, 77})},
      {Bytes({237, 77}), Bytes({237, 77})},  // 6.36 needs a byte before it
      {Bytes({103, 171}), Bytes({242})},
      {Bytes({103, 172}), Bytes({242})},
      {Bytes({103, 65, 172}), Bytes({103, 65, 172})},
      {Bytes({223, 109, 171}), Bytes({91, 171})},
      {Bytes({102, 178, 81}), Bytes({238, 81, 62})},
      {"(((ab)))", "(((ab)))"},
      {Bytes({98, 40, 40, 40, 98, 36, 41, 41, 41}), Bytes({99, 40, 40, 40, 98, 36, 41, 41, 41}), 1},
      {"(((ab", "(((ab)))"},  // a run without its end is closed at the end of the text
      {Bytes({244, 98}), Bytes({135})},
      {Bytes({104, 178, 85}), Bytes({134})},
      {Bytes({76, 178, 106}), Bytes({142})},
      {Bytes({88, 178, 96}), Bytes({218})},
      {Bytes({148, 72}), Bytes({184, 36})},
      {Bytes({169, 167, 123}), Bytes({126})},  // 6.39 in another order
      {Bytes({168, 176, 167}), Bytes({177})},  // 6.40
      {Bytes({91, 119, 171}), Bytes({224, 119})},
      {Bytes({167, 171}), Bytes({171, 167})},
      {Bytes({120, 109}), Bytes({109, 120})},
      {Bytes({92, 171, 119}), Bytes({92, 171, 119, 36})},
      {Bytes({200, 119, 169}), Bytes({200, 119, 169, 62})},
      // Runs of letters that no rule joins, each with its trail mark, up to the end of the text.
      {Bytes({68, 65, 81, 65, 68}), Bytes({68, 36, 65, 81, 62, 65, 68, 36})},
      // The letter after such a run is read in its Marathi shape, and a rule may still take it.
      {Bytes({65, 98, 178, 65}), Bytes({65, 99, 178, 65}), 1},
      {Bytes({65, 98, 178, 65}), Bytes({65, 235, 65}), 0},
      {Bytes({65, 98, 65, 98}), Bytes({65, 99, 65, 99}), 1},
  };
  for (const PassCase& c : cases) {
    EXPECT_EQ(Values(Run(ComposeSl30Conjuncts, c)), Values(c.out)) << "input " << ::testing::PrintToString(Values(c.in))
                                                                   << " language " << c.language;
  }
}

TEST_F(ComposeTest, NgaJoinsOnlyWithTheLettersItHasGlyphsFor) {
  // ङ् before म is the glyph ङ्म; ङ् before ङ has none, so neither letter may turn into म.
  EXPECT_EQ(Run(ComposeSl30Conjuncts, {Bytes({76, 178, 95}), ""}), Bytes({141}));
  EXPECT_EQ(Run(ComposeSl30Conjuncts, {Bytes({76, 178, 72}), ""}), Bytes({137}));
  const std::string doubled = Run(ComposeSl30Conjuncts, {Bytes({76, 178, 76}), ""});
  EXPECT_EQ(doubled.find(static_cast<char>(141)), std::string::npos);
  EXPECT_EQ(std::count(doubled.begin(), doubled.end(), static_cast<char>(76)), 2);
}

TEST_F(ComposeTest, SuchiConjuncts) {
  const PassCase cases[] = {
      {Bytes({182, 226}), Bytes({156}), 1},
      {Bytes({182, 226}), Bytes({182, 226}), 0},
      {Bytes({187, 174, 226}), Bytes({133})},
      {Bytes({187, 166, 251}), Bytes({136})},
      {Bytes({149, 229}), Bytes({149, 234})},
      {Bytes({152, 65}), Bytes({152, 244, 65})},
      {Bytes({152, 123, 65}), Bytes({152, 123, 65})},
      {Bytes({142, 123, 65}), Bytes({142, 123, 244, 65})},
      {Bytes({152, 229, 123, 65}), Bytes({152, 229, 244, 123, 65})},
      {Bytes({152, 229, 139}), Bytes({152, 229, 139, 244})},
      {Bytes({152, 123, 124}), Bytes({152, 123, 124, 244})},
      {Bytes({253}), Bytes({253, 244})},
      {Bytes({207, 229, 230, 231}), Bytes({207, 229, 230, 244, 231})},
      {"(((a)))", "(((a)))"},
  };
  for (const PassCase& c : cases) {
    EXPECT_EQ(Values(Run(ComposeSuchiConjuncts, c)), Values(c.out)) << "input " << ::testing::PrintToString(Values(c.in))
                                                                    << " language " << c.language;
  }
  // The pass takes plain bytes 16 at a time: each case again after and before runs of plain bytes of every length
  // around that step, so that its rule starts on either side of the step's edge and ends across it.
  for (const PassCase& c : cases) {
    for (size_t before : {1, 14, 15, 16, 17, 31, 32, 33}) {
      for (size_t after : {0, 1, 3, 15, 16, 20}) {
        const std::string head(before, 'a'), tail(after, 'b');
        EXPECT_EQ(Values(Run(ComposeSuchiConjuncts, {head + c.in + tail, "", c.language})),
                  Values(head + c.out + tail))
            << "input " << ::testing::PrintToString(Values(c.in)) << " with " << before << " plain bytes before it and "
            << after << " after it";
      }
    }
  }
}

TEST_F(ComposeTest, PassesFailOnTextsLongerThanOneThousandBytes) {
  const struct {
    void (*pass)(FontConverter&);
    const char* title;
  } passes[] = {{ComposeSl30Conjuncts, "Error@Sl3_K_S"}, {ComposeSuchiConjuncts, "Error@Suc_K_S"}};
  for (const auto& p : passes) {
    EXPECT_EQ(Run(p.pass, {std::string(1000, ' '), ""}), std::string(1000, ' '));
    try {
      Run(p.pass, {std::string(1001, ' '), ""});
      FAIL() << p.title;
    } catch (const ConversionFailure& f) {
      EXPECT_EQ(f.title, p.title);
      EXPECT_EQ(f.text, "Array out of bound!");
    }
  }
}

TEST_F(ComposeTest, Sl30TextInRoomOfItsOwnComposesAsOutputBufferDoes) {
  // A font reader hands its text over with kTextPadding zero bytes after it; OutputBuffer's old text is replaced.
  const PassCase cases[] = {
      {Bytes({68, 65, 81, 65, 68}), ""},        {Bytes({72, 171, 167}), ""},   {Bytes({98, 178, 65}), "", 1},
      {Bytes({65, 98, 65, 98}), "", 1},         {Bytes({110, 237, 77}), ""},   {"(((ab", ""},
      {std::string(1000, static_cast<char>(81)), ""},
  };
  for (const PassCase& c : cases) {
    PlainConverter conv("", data);
    conv.LanguageFlag = c.language;
    conv.OutputBuffer.assign("old text");
    std::string room = c.in + std::string(kTextPadding, '\0');
    ComposeSl30Text(conv, reinterpret_cast<const uint8_t*>(room.data()), c.in.size());
    EXPECT_EQ(Values(conv.OutputBuffer.str()), Values(Run(ComposeSl30Conjuncts, c)))
        << "input " << ::testing::PrintToString(Values(c.in));
  }
  PlainConverter conv("", data);
  const std::string room(1001 + kTextPadding, ' ');
  try {
    ComposeSl30Text(conv, reinterpret_cast<const uint8_t*>(room.data()), 1001);
    FAIL() << "1001 bytes";
  } catch (const ConversionFailure& f) {
    EXPECT_EQ(f.title, "Error@Sl3_K_S");
  }
}

TEST_F(ComposeTest, Sl30RunsOfEveryLengthKeepTheirBytesAndMarks) {
  // Plain letters are copied in blocks: runs of every length up to past two blocks, ended by a letter that takes a
  // mark, by a rule, by the bar, by a mark already in the text and by the end of the text.
  for (size_t n = 0; n <= 20; ++n) {
    const std::string run(n, static_cast<char>(65));
    const PassCase cases[] = {
        {run + Bytes({72}) + run + Bytes({81}), run + Bytes({72, 36}) + run + Bytes({81, 62})},
        {run + Bytes({103, 171}) + run, run + Bytes({242}) + run},
        {run + Bytes({187, 109}) + run + Bytes({36}) + run, run + Bytes({73}) + run + run},
        {run + Bytes({72, 119, 169}) + run, run + Bytes({72, 119, 169, 36}) + run},
        {run + Bytes({98}) + run, run + Bytes({99}) + run, 1},
        {run + Bytes({98, 178, 65}) + run, run + Bytes({235, 65}) + run, 0},
    };
    for (const PassCase& c : cases) {
      EXPECT_EQ(Values(Run(ComposeSl30Conjuncts, c)), Values(c.out)) << "run of " << n << " input "
                                                                     << ::testing::PrintToString(Values(c.in));
    }
  }
  // A 0 inside a text handed over in room of its own stays where it is, and the bytes after it are composed.
  PlainConverter conv("", data);
  const std::string text = Bytes({65, 72}) + std::string(1, '\0') + Bytes({72, 65});
  const std::string room = text + std::string(kTextPadding, '\0');
  ComposeSl30Text(conv, reinterpret_cast<const uint8_t*>(room.data()), text.size());
  EXPECT_EQ(Values(conv.OutputBuffer.str()), Values(Bytes({65, 72, 36}) + std::string(1, '\0') + Bytes({72, 36, 65})));
}

TEST_F(ComposeTest, Sl30PassLeavesWorkBufferEmptyAndReadsNothingOfIt) {
  // The pass composes into the other buffer and the two change places: whatever WorkBuffer held is gone, on every
  // pass of the same converter.
  PlainConverter conv("", data);
  const PassCase cases[] = {
      {Bytes({72, 65}), Bytes({72, 36, 65})},
      {std::string(300, static_cast<char>(81)), ""},
      {Bytes({187, 109}), Bytes({73})},
  };
  for (const PassCase& c : cases) {
    conv.WorkBuffer.assign(std::string(700, static_cast<char>(72)));
    conv.OutputBuffer.assign(c.in);
    ComposeSl30Conjuncts(conv);
    const std::string expected = c.out.empty() ? Run(ComposeSl30Conjuncts, c) : c.out;
    EXPECT_EQ(Values(conv.OutputBuffer.str()), Values(expected)) << "input " << ::testing::PrintToString(Values(c.in));
    EXPECT_TRUE(conv.WorkBuffer.empty());
  }
  EXPECT_EQ(Run(ComposeSl30Conjuncts, {std::string(300, static_cast<char>(81)), ""}).size(), 600u);
}

TEST_F(ComposeTest, ComposedTextMayOutgrowOneThousandBytes) {
  // 500 letters that each take a mark: the composed text is twice as long as the text the pass checked.
  PlainConverter conv("", data);
  conv.OutputBuffer.assign(std::string(500, 72));
  ComposeSl30Conjuncts(conv);
  EXPECT_EQ(conv.OutputBuffer.size(), 1000u);
  conv.OutputBuffer.assign(std::string(1000, 81));
  ComposeSl30Conjuncts(conv);
  EXPECT_EQ(conv.OutputBuffer.size(), 2000u);
  // Plain letters up to the limit, copied in blocks, then the longest text again.
  conv.OutputBuffer.assign(std::string(1000, 65));
  ComposeSl30Conjuncts(conv);
  EXPECT_EQ(conv.OutputBuffer.str(), std::string(1000, 65));
  conv.OutputBuffer.assign(std::string(999, 65) + Bytes({81}));
  ComposeSl30Conjuncts(conv);
  EXPECT_EQ(conv.OutputBuffer.str(), std::string(999, 65) + Bytes({81, 62}));
}

TEST_F(ComposeTest, SuchiComposedTextMayOutgrowOneThousandBytesAndLeavesItsInputInWorkBuffer) {
  // 1000 letters that each take the hook mark: twice the text the pass checked.
  PlainConverter conv("", data);
  conv.OutputBuffer.assign(std::string(1000, static_cast<char>(152)));
  ComposeSuchiConjuncts(conv);
  std::string doubled;
  for (int i = 0; i < 1000; ++i) doubled += Bytes({152, 244});
  EXPECT_EQ(conv.OutputBuffer.str(), doubled);
  // The engine that runs next may read WorkBuffer: it holds the text the pass was given.
  EXPECT_EQ(conv.WorkBuffer.str(), std::string(1000, static_cast<char>(152)));
}

TEST_F(ComposeTest, AppendJoinedGlyph) {
  PlainConverter conv("", data);
  EXPECT_EQ(AppendJoinedGlyph(conv, 74), 1);
  EXPECT_EQ(AppendJoinedGlyph(conv, 65), 0);
  EXPECT_EQ(AppendJoinedGlyph(conv, 72), 1);
  EXPECT_EQ(AppendJoinedGlyph(conv, 79), 1);
  EXPECT_EQ(Values(conv.OutputBuffer.str()), Values(Bytes({155, 154, 156})));
  conv.OutputBuffer.assign(std::string(1000, 'a'));
  EXPECT_EQ(AppendJoinedGlyph(conv, 72), 1);  // 1000 bytes still take the glyph
  try {
    AppendJoinedGlyph(conv, 65);  // 1001 bytes: the check fails before the letter is looked at
    FAIL() << "an append past 1000 bytes";
  } catch (const ConversionFailure& f) {
    EXPECT_EQ(f.title, "Error@Isf_N_C");
    EXPECT_EQ(f.text, "Array out of bound!");
  }
}

}  // namespace
}  // namespace glyphrecoder
