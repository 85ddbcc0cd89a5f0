// The rules of the akruti-layout sl30 engines and of milan, au and shreelipi10_bhiwandi, on identity tables (row b
// holds byte b), so that a lookup shows as the byte itself and every other output byte comes from a rule. The
// font-to-hub engines end with the sl30 closing pass: their expected text is what the rules hand to that pass,
// composed by it.
#include <gtest/gtest.h>

#include <map>

#include "conversion_failure.h"
#include "engine_registry.h"
#include "fonts_fixture.h"
#include "font_converter.h"
#include "test_converter.h"

namespace fonts_test {
namespace {

using glyphrecoder::ConversionFailure;
using glyphrecoder::DataFolder;
using glyphrecoder::FontConverter;

// Rows 0 to `last`: row k holds `rows[k]` when given, else k itself (identity) or "/" (slash).
std::string Rows(const std::map<int, std::string>& rows, bool identity, int last = 255) {
  // The table format has no row numbers: a row is known only by its line position. Each index
  // therefore has to write exactly one line, even when the row has no text.
  std::string s;
  // `last` is itself a row, so the default of 255 gives 256 lines and 301 gives 302. An entry in
  // `rows` beyond `last` is never reached, which is why tables with rows 300 or 301 pass their own
  // bound.
  for (int k = 0; k <= last; ++k) {
    // A listed row wins over the filler in both modes, and its text may be longer than one byte,
    // as in row 131 with 200 201.
    if (auto it = rows.find(k); it != rows.end()) {
      s += it->second;
    } else if (!identity) {
      s += "/";
    } else if (k != 0 && k != 10 && k != 13 && k < 256) {
      // Rows 0, 10 and 13 stay without text. A line feed inside a row would split it in two and
      // shift every later row by one. Indices from 256 up fit no single byte, so they stay blank
      // too unless they are listed. The cast keeps the bit pattern for bytes above 127 where char
      // is signed.
      s.push_back(static_cast<char>(k));
    }
    // This stands outside the branches so that blank rows are ended as well and row k stays on
    // line k.
    s.push_back('\n');
  }
  return s;
}

// The lead bytes of the akruti fonts' tables here: 131 and 140 have target rows (200 201 and 203); 134 is a plain
// row. akrutipub keeps byte 200 only in row 300, whose hub text is 65 66; akshar's half-form rows put the hub
// letter 95 with the rakar 172 at row 300 with the font byte 150, and the letter 97 alone (a row of the reader's
// target-row set, no half form) at row 301 with the font byte 151.
class RuleFolder : public engine_test::TempFolder {
 public:
  // The files are written while the object is built, so a test has to create this folder before it
  // opens a DataFolder on the path. Each test builds its own copy and none depends on files left
  // by another.
  RuleFolder() {
    Write("setkarvelo.txt", "");
    // These outputs differ from their row numbers, so a hit in a target table can be told from a
    // plain lookup. For example, ApsmonoToSl30 turns 140 101 into 203, taking both bytes, while
    // 140 101 62 gives 140 90: the 62 claims the 101, and 140 is left to its plain row.
    const std::map<int, std::string> targets = {{131, Bytes({200, 201})}, {140, Bytes({203})}, {150, Bytes({204})}};
    for (const char* f : {"apsdev04.prv", "akrdev04.prv", "akrdev10.prv", "aksdev01.prv", "akrdev19.prv"}) {
      Write(f, Rows({}, true));
    }
    // Row k here answers row k of the matching table in the list above. aksdev02.prv gets rows of
    // its own further down, and the akshar half-form cases need those.
    for (const char* f : {"apsdev05.prv", "akrdev05.prv", "akrdev11.prv", "aksdev02.prv", "akrdev20.prv"}) {
      Write(f, Rows(targets, false));
    }
    // The two akrutipub tables are joined by row index: byte 200 is found in row 300 here and
    // answered by row 300 of akrdev08.prv, so input 200 comes out as 65 66. Moving one of the rows
    // means moving the other.
    Write("akrdev07.prv", Rows({{200, ""}, {300, Bytes({200})}}, true, 300));
    Write("akrdev08.prv", Rows({{131, Bytes({200, 201})}, {300, Bytes({65, 66})}}, false, 300));
    // Rows 300 and 301 must keep the same index in both akshar tables. With them Sl30ToAkshar
    // writes 95 172 as 150 201, the 201 coming from the rule, while 95 171 passes unchanged
    // because row 300 names 172. The 97 in row 301 has no rakar beside it, so 97 171 passes
    // unchanged too.
    Write("aksdev02.prv", Rows({{300, Bytes({95, 172})}, {301, Bytes({97})}}, false, 301));
    Write("aksdev03.prv", Rows({{300, Bytes({150})}, {301, Bytes({151})}}, true, 301));
    // These tables need no target rows: what the engines add or change through them comes from
    // their rules alone.
    for (const char* f : {"apsdev06.prv", "akrdev06.prv", "akrdev12.prv", "akrdev09.prv", "akrdev21.prv",
                          "auldev01.prv", "auldev03.prv", "mildev01.prv", "mildev03.prv", "shrdev04.prv",
                          "shrdev06.prv"}) {
      Write(f, Rows({}, true));
    }
  }
};

// One conversion and its outcome. `from` and `to` choose the tables and have to match the
// direction of `engine`, since RunEngine passes them on without comparing them. `name` is printed
// when the case fails, so it should tell the case from its neighbours.
struct Case {
  const char* name;
  const char* engine;
  const char* from;
  const char* to;
  std::string input;
  std::string expected;
  bool composed;  // the expected text is what the rules hand to the closing pass
};

// Runs the closing pass alone over an expected text, so that a case can list the bytes its rules
// produce without working out the conjuncts by hand. Both sides of the comparison then go through
// the same pass: these cases check the rules before it, not the pass itself.
std::string Composed(const std::string& text, const DataFolder& data) {
  // The input stays empty and no tables are loaded, because the pass works on OutputBuffer, which
  // is filled directly.
  TestConverter fc("", data);
  fc.OutputBuffer.assign(text);
  glyphrecoder::ComposeSl30Conjuncts(fc);
  return fc.OutputBuffer.str();
}

// Converts one input with a fresh converter, so that no output, held sign or pending suffix of one
// case can reach the next.
std::string RunEngine(const char* engine, const char* from, const char* to, const std::string& input,
                const DataFolder& data) {
  TestConverter fc(input, data);
  // The tables have to be in place before the engine runs, since its lookups read them.
  fc.LoadPairTables(from, to);
  if (glyphrecoder::Engine e = glyphrecoder::FindEngine(engine)) {
    e(fc);
  } else {
    // ADD_FAILURE records the missing engine without leaving the function, so the remaining cases
    // still run. The comparison in the caller then sees the output of a converter on which no
    // engine ran.
    ADD_FAILURE() << engine << " is not registered";
  }
  return fc.GetOutput().str();
}

// Named values for the last field of a Case: kComposed for conversions into the hub, kPlain for
// those out of it.
constexpr bool kComposed = true, kPlain = false;

// The signs are the main point here, because they move. In ApsmonoToSl30, 101 124 65 131 gives 110
// 65 200 201 169: 101 124 becomes the i 110, and its reph 169 is held until both bytes of row 131
// are out. AkrutifreeToSl30 releases the reph after the first letter, so 101 124 65 gives 110 65
// 169, and with no letter to follow, 101 124 gives only 110.
TEST(AkrutiRules, FontToHubStepsOnIdentityTables) {
  // Declared before `data`, so it is also destroyed after it and the files outlast the object that
  // reads them.
  RuleFolder folder;
  DataFolder data(folder.path());
  // A letter is often spelled by several font bytes with its signs inside. For apsmono, 107 101
  // 226 is 72, and a 115 before the closing 226 adds 123, giving 72 123. Neighbouring cases change
  // one byte to show where a rule stops: 104 101 228 matches no letter and comes through
  // unchanged, whereas 72 101 228 gives 226.
  const Case cases[] = {
      {"aps KA", "ApsmonoToSl30", "apsmono", "sl30", Bytes({107, 101, 226}), Bytes({72}), kComposed},
      {"aps KE", "ApsmonoToSl30", "apsmono", "sl30", Bytes({107, 101, 115, 226}), Bytes({72, 123}), kComposed},
      {"aps half KA from the halant row", "ApsmonoToSl30", "apsmono", "sl30", Bytes({107, 101, 100, 226}),
       Bytes({72, 178}), kComposed},
      {"aps halant row only for KA", "ApsmonoToSl30", "apsmono", "sl30", Bytes({155, 101, 100, 226, 65}),
       Bytes({65}), kComposed},
      {"aps KA with U and anusvara", "ApsmonoToSl30", "apsmono", "sl30", Bytes({107, 101, 98, 103, 226}),
       Bytes({72, 119, 167}), kComposed},
      {"aps KE with anusvara keeps both signs", "ApsmonoToSl30", "apsmono", "sl30", Bytes({107, 101, 98, 115, 226}),
       Bytes({72, 123, 167}), kComposed},
      {"aps KA+RA", "ApsmonoToSl30", "apsmono", "sl30", Bytes({155, 101, 226}), Bytes({72, 171}), kComposed},
      {"aps PHA+RA", "ApsmonoToSl30", "apsmono", "sl30", Bytes({216, 101, 226}), Bytes({92, 171, 36}), kComposed},
      {"aps KA+TA", "ApsmonoToSl30", "apsmono", "sl30", Bytes({242, 101, 228}), Bytes({186, 178}), kComposed},
      {"aps half PHA", "ApsmonoToSl30", "apsmono", "sl30", Bytes({72, 101, 228}), Bytes({226}), kComposed},
      {"aps PA with halant is no PHA", "ApsmonoToSl30", "apsmono", "sl30", Bytes({104, 101, 228}),
       Bytes({104, 101, 228}), kComposed},
      {"aps RU", "ApsmonoToSl30", "apsmono", "sl30", Bytes({106, 226, 65}), Bytes({233, 65}), kComposed},
      {"aps > first changes nothing", "ApsmonoToSl30", "apsmono", "sl30", Bytes({62, 65}), Bytes({65}), kComposed},
      {"aps > turns the last byte into NA", "ApsmonoToSl30", "apsmono", "sl30", Bytes({65, 62}), Bytes({90}),
       kComposed},
      {"aps II repeats", "ApsmonoToSl30", "apsmono", "sl30", Bytes({101, 114, 114, 114, 114}), Bytes({114, 114}),
       kComposed},
      {"aps i doubled", "ApsmonoToSl30", "apsmono", "sl30", Bytes({101, 102, 102, 65}), Bytes({111, 65}), kComposed},
      {"aps II + anusvara", "ApsmonoToSl30", "apsmono", "sl30", Bytes({101, 98, 114}), Bytes({116}), kComposed},
      {"aps held reph waits over row indices", "ApsmonoToSl30", "apsmono", "sl30", Bytes({101, 124, 65, 131}),
       Bytes({110, 65, 200, 201, 169}), kComposed},
      {"aps lead and follower", "ApsmonoToSl30", "apsmono", "sl30", Bytes({140, 101}), Bytes({203}), kComposed},
      {"aps no follower before >", "ApsmonoToSl30", "apsmono", "sl30", Bytes({140, 101, 62}), Bytes({140, 90}),
       kComposed},
      {"free i + reph released by a row index", "AkrutifreeToSl30", "akrutifree", "sl30", Bytes({101, 124, 65}),
       Bytes({110, 65, 169}), kComposed},
      {"free held reph dropped at the end", "AkrutifreeToSl30", "akrutifree", "sl30", Bytes({101, 124}),
       Bytes({110}), kComposed},
      {"free prefix without a pair is the bar", "AkrutifreeToSl30", "akrutifree", "sl30", Bytes({101, 50}),
       Bytes({109, 50}), kComposed},
      {"free sign without a row", "AkrutifreeToSl30", "akrutifree", "sl30", Bytes({107, 231, 50, 192, 65}),
       Bytes({65}), kComposed},
      {"free KA cut short", "AkrutifreeToSl30", "akrutifree", "sl30", Bytes({107, 231}), Bytes({107, 109}),
       kComposed},
      {"free KU with anusvara", "AkrutifreeToSl30", "akrutifree", "sl30", Bytes({107, 231, 225, 98, 192}),
       Bytes({72, 119, 167}), kComposed},
      {"free i + reph and anusvara", "AkrutifreeToSl30", "akrutifree", "sl30", Bytes({231, 92, 65}),
       Bytes({110, 65, 170}), kComposed},
      {"mono i", "AkrutimonoToSl30", "akrutimono", "sl30", Bytes({101, 102, 65}), Bytes({110, 65}), kComposed},
      {"mono KA+RA", "AkrutimonoToSl30", "akrutimono", "sl30", Bytes({244, 101, 192}), Bytes({72, 171, 36}),
       kComposed},
      {"mono KA+RA as written", "AkrutimonoToSl30", "akrutimono", "sl30", Bytes({172, 101, 192}), Bytes({72, 171, 36}),
       kComposed},
      {"mono reph row only for KA and PHA", "AkrutimonoToSl30", "akrutimono", "sl30",
       Bytes({214, 101, 38, 192, 72, 101, 245, 192}), Bytes({92, 169}), kComposed},
      {"pub KA ended by 226", "AkrutipubToSl30", "akrutipub", "sl30", Bytes({107, 101, 226}), Bytes({72}), kComposed},
      {"mono PHE ended by 226", "AkrutimonoToSl30", "akrutimono", "sl30", Bytes({72, 101, 115, 226}), Bytes({92, 123}),
       kComposed},
      {"pub PHA+RA with candrabindu", "AkrutipubToSl30", "akrutipub", "sl30", Bytes({214, 101, 66, 192}),
       Bytes({92, 171, 177}), kComposed},
      {"pub vocalic R for KA", "AkrutipubToSl30", "akrutipub", "sl30", Bytes({107, 101, 61, 192}), Bytes({72, 165}),
       kComposed},
      {"pub no 61 row for PHA", "AkrutipubToSl30", "akrutipub", "sl30", Bytes({72, 101, 61, 192, 65}), Bytes({65}),
       kComposed},
      {"pub RU", "AkrutipubToSl30", "akrutipub", "sl30", Bytes({106, 192, 65}), Bytes({233, 65}), kComposed},
      {"pub high row gives its hub text and holds the reph", "AkrutipubToSl30", "akrutipub", "sl30",
       Bytes({101, 124, 200, 65}), Bytes({110, 65, 66, 65, 169}), kComposed},
      {"pub KE with rakar", "AkrutipubToSl30", "akrutipub", "sl30", Bytes({107, 101, 115, 180, 192}),
       Bytes({72, 171, 123, 36}), kComposed},
      {"akshar i before RA", "AksharToSl30", "akshar", "sl30", Bytes({246, 202}), Bytes({110}), kComposed},
      {"akshar bar", "AksharToSl30", "akshar", "sl30", Bytes({246, 65}), Bytes({109, 65}), kComposed},
      {"akshar marks vanish", "AksharToSl30", "akshar", "sl30", Bytes({243, 65, 244}), Bytes({65}), kComposed},
      {"akshar KA", "AksharToSl30", "akshar", "sl30", Bytes({66, 201, 69}), Bytes({72}), kComposed},
      {"akshar i + reph", "AksharToSl30", "akshar", "sl30", Bytes({201, 205, 65}), Bytes({110, 65, 170}), kComposed},
      {"mil spaces pass once", "MilleniumToSl30", "millenium", "sl30", Bytes({32, 13, 10}), Bytes({32, 13, 10}),
       kComposed},
      {"mil RU", "MilleniumToSl30", "millenium", "sl30", Bytes({106, 192, 65}), Bytes({233, 65}), kComposed},
      {"mil PHA with vocalic R", "MilleniumToSl30", "millenium", "sl30", Bytes({72, 231, 61, 192}), Bytes({92, 165}),
       kComposed},
      {"mil PHA with vocalic R 201", "MilleniumToSl30", "millenium", "sl30", Bytes({72, 231, 201, 192}),
       Bytes({92, 165}), kComposed},
      {"mil lead and follower before 231 231", "MilleniumToSl30", "millenium", "sl30", Bytes({150, 190, 231, 231}),
       Bytes({204, 109, 231}), kComposed},
      {"mil KA + rakar row", "MilleniumToSl30", "millenium", "sl30", Bytes({107, 231, 207, 192}), Bytes({72, 171}),
       kComposed},
      {"mil half YA", "MilleniumToSl30", "millenium", "sl30", Bytes({173, 65}), Bytes({230, 65}), kComposed},
      {"mil EngMark bytes are text", "MilleniumToSl30", "millenium", "sl30", "(((a)))", "(((a)))", kComposed},
  };
  for (const Case& c : cases) {
    // Only the expected side is composed here, because the engine has already run the pass on its
    // own output.
    const std::string expected = c.composed ? Composed(c.expected, data) : c.expected;
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports all failing cases by
    // name.
    EXPECT_EQ(Show(RunEngine(c.engine, c.from, c.to, c.input, data)), Show(expected)) << c.name;
  }
}

// The same hub pair is spelled differently by each font, so the cases repeat it per engine: 72 171
// becomes 155 101 226 in apsmono, 172 101 192 in akrutimono and 107 101 180 192 in akrutipub. In
// millenium 74 171 has no rule and is looked up byte by byte, which leaves it as it is.
TEST(AkrutiRules, HubToFontStepsOnIdentityTables) {
  RuleFolder folder;
  DataFolder data(folder.path());
  // The akrutifree group shows how far a rule looks ahead. 72 119 167 65 gives 74 231 225 192 98
  // 65, the 167 having become 98. A mark 36 in between is dropped and the 167 is still taken, but
  // a letter 65 in between ends the search and the 167 stays 167.
  const Case cases[] = {
      {"marks vanish", "Sl30ToApsmono", "sl30", "apsmono", Bytes({72, 36, 78, 62}), Bytes({72, 78}), kPlain},
      {"English run copied", "Sl30ToApsmono", "sl30", "apsmono", "(((a$>)))" + Bytes({65}), "(((a$>)))A", kPlain},
      {"aps KA+RA", "Sl30ToApsmono", "sl30", "apsmono", Bytes({72, 171}), Bytes({155, 101, 226}), kPlain},
      {"aps PHA+RA", "Sl30ToApsmono", "sl30", "apsmono", Bytes({92, 171}), Bytes({248, 101, 226}), kPlain},
      {"mono KA+RA", "Sl30ToAkrutimono", "sl30", "akrutimono", Bytes({72, 171}), Bytes({172, 101, 192}), kPlain},
      {"pub KA+RA", "Sl30ToAkrutipub", "sl30", "akrutipub", Bytes({72, 171}), Bytes({107, 101, 180, 192}), kPlain},
      {"pub PHA+RA", "Sl30ToAkrutipub", "sl30", "akrutipub", Bytes({92, 171}), Bytes({214, 101, 192}), kPlain},
      {"mil KA+RA", "Sl30ToMillenium", "sl30", "millenium", Bytes({72, 171}), Bytes({107, 231, 207, 192}), kPlain},
      {"mil other rakar looked up", "Sl30ToMillenium", "sl30", "millenium", Bytes({74, 171}), Bytes({74, 171}),
       kPlain},
      {"free KU + anusvara keeps the byte after", "Sl30ToAkrutifree", "sl30", "akrutifree",
       Bytes({72, 119, 167, 65}), Bytes({74, 231, 225, 192, 98, 65}), kPlain},
      {"free KU + anusvara behind a mark", "Sl30ToAkrutifree", "sl30", "akrutifree", Bytes({72, 119, 36, 167}),
       Bytes({74, 231, 225, 192, 98}), kPlain},
      {"free KU, a letter, then anusvara", "Sl30ToAkrutifree", "sl30", "akrutifree", Bytes({72, 119, 65, 167}),
       Bytes({74, 231, 225, 192, 65, 167}), kPlain},
      {"free PHU", "Sl30ToAkrutifree", "sl30", "akrutifree", Bytes({92, 119}), Bytes({72, 231, 225, 192}), kPlain},
      {"free PHA + vocalic R", "Sl30ToAkrutifree", "sl30", "akrutifree", Bytes({92, 165}), Bytes({72, 231, 61, 192}),
       kPlain},
      {"akshar KA+RA", "Sl30ToAkshar", "sl30", "akshar", Bytes({72, 171}), Bytes({181, 201, 69}), kPlain},
      {"akshar half form", "Sl30ToAkshar", "sl30", "akshar", Bytes({95, 172}), Bytes({150, 201}), kPlain},
      {"akshar no half form", "Sl30ToAkshar", "sl30", "akshar", Bytes({96, 171}), Bytes({96, 171}), kPlain},
      {"akshar half form of the other rakar", "Sl30ToAkshar", "sl30", "akshar", Bytes({95, 171}), Bytes({95, 171}),
       kPlain},
      {"akshar letter alone keeps its rakar", "Sl30ToAkshar", "sl30", "akshar", Bytes({97, 171}), Bytes({97, 171}),
       kPlain},
  };
  for (const Case& c : cases) {
    // The expected bytes are compared as written, without looking at `composed`. A font-to-hub
    // case therefore belongs in one of the other two tables, whose loops honour the flag.
    EXPECT_EQ(Show(RunEngine(c.engine, c.from, c.to, c.input, data)), Show(c.expected)) << c.name;
  }
}

// Both directions share this table, so the flag of each case decides how its expected text is
// read. In Sl30ToMilan, 113 72 171 72 171 65 gives 57 107 171 107 171 65 58 58 39: 113 writes 57
// and holds 39, each 72 171 writes 107 171 and puts a 58 ahead of that 39, and the letter 65 lets
// all three out.
TEST(MilanAuShreelipiRules, EachRuleOnIdentityTables) {
  RuleFolder folder;
  DataFolder data(folder.path());
  // The nukta changes sides between font and hub. Milan types it after the letter, so 65 165
  // becomes 182 65, and on the way back 181 65 becomes 65 165. After a space there is no letter to
  // mark and it is dropped. A space does not use up a held sign either: in AuToSl30, 237 32 66
  // gives 111 32 66 169, with the reph after the letter.
  const Case cases[] = {
      {"milan nukta before its letter", "MilanToSl30", "milan", "sl30", Bytes({75, 165}), Bytes({182, 153}),
       kComposed},
      {"milan nukta after a letter", "MilanToSl30", "milan", "sl30", Bytes({65, 165}), Bytes({182, 65}), kComposed},
      {"milan no nukta after a space", "MilanToSl30", "milan", "sl30", Bytes({32, 165}), Bytes({32}), kComposed},
      {"milan KE", "MilanToSl30", "milan", "sl30", Bytes({107, 101, 58}), Bytes({72, 123}), kComposed},
      {"milan KKA", "MilanToSl30", "milan", "sl30", Bytes({107, 107, 58}), Bytes({184}), kComposed},
      {"milan four-byte row", "MilanToSl30", "milan", "sl30", Bytes({86, 60, 107, 58}), Bytes({137}), kComposed},
      {"milan no sequence", "MilanToSl30", "milan", "sl30", Bytes({107, 120, 58}), Bytes({107, 120, 58}), kComposed},
      {"milan EngMark bytes are text", "MilanToSl30", "milan", "sl30", "(((a)))", "(((a)))", kComposed},
      {"to milan i + anusvara", "Sl30ToMilan", "sl30", "milan", Bytes({113, 65}), Bytes({57, 65, 39}), kPlain},
      {"to milan nukta", "Sl30ToMilan", "sl30", "milan", Bytes({181, 65}), Bytes({65, 165}), kPlain},
      {"to milan nukta and suffix", "Sl30ToMilan", "sl30", "milan", Bytes({181, 113, 65}), Bytes({57, 65, 165, 39}),
       kPlain},
      {"to milan JJO", "Sl30ToMilan", "sl30", "milan", Bytes({130, 109, 123}), Bytes({130, 101}), kPlain},
      {"to milan JJA", "Sl30ToMilan", "sl30", "milan", Bytes({130, 109, 65}), Bytes({130, 65}), kPlain},
      {"to milan half JJ keeps the next letter", "Sl30ToMilan", "sl30", "milan", Bytes({130, 65}),
       Bytes({130, 178, 65}), kPlain},
      {"to milan PRA keeps the next letter", "Sl30ToMilan", "sl30", "milan", Bytes({224, 65}),
       Bytes({112, 224, 59, 62, 65}), kPlain},
      {"to milan PRA then PHA+RA", "Sl30ToMilan", "sl30", "milan", Bytes({224, 92, 171, 65}),
       Bytes({112, 224, 59, 62, 102, 171, 65, 58}), kPlain},
      {"to milan KA+RA", "Sl30ToMilan", "sl30", "milan", Bytes({72, 171, 65}), Bytes({107, 171, 65, 58}), kPlain},
      // A suffix set while another is pending goes before it: the anusvara of the i is kept, after the cluster.
      {"to milan i + anusvara before PRA", "Sl30ToMilan", "sl30", "milan", Bytes({113, 224, 65}),
       Bytes({57, 112, 224, 59, 62, 39, 65}), kPlain},
      {"to milan i + anusvara before KA+RA", "Sl30ToMilan", "sl30", "milan", Bytes({113, 72, 171, 65}),
       Bytes({57, 107, 171, 65, 58, 39}), kPlain},
      {"to milan PRA suffix not pending twice", "Sl30ToMilan", "sl30", "milan", Bytes({224, 224}),
       Bytes({112, 224, 59, 62, 112, 224, 59, 62}), kPlain},
      {"to milan i + anusvara before two KA+RA", "Sl30ToMilan", "sl30", "milan", Bytes({113, 72, 171, 72, 171, 65}),
       Bytes({57, 107, 171, 107, 171, 65, 58, 58, 39}), kPlain},
      {"to milan marks vanish", "Sl30ToMilan", "sl30", "milan", Bytes({36, 62}), "", kPlain},
      {"au i + reph", "AuToSl30", "au", "sl30", Bytes({237, 66}), Bytes({111, 66, 169}), kComposed},
      {"au i + reph over a space", "AuToSl30", "au", "sl30", Bytes({237, 32, 66}), Bytes({111, 32, 66, 169}),
       kComposed},
      {"au i + reph + anusvara", "AuToSl30", "au", "sl30", Bytes({236, 66}), Bytes({111, 66, 170}), kComposed},
      {"au nukta", "AuToSl30", "au", "sl30", Bytes({66, 184}), Bytes({182, 66}), kComposed},
      {"au 60 vanishes", "AuToSl30", "au", "sl30", Bytes({60, 66}), Bytes({66}), kComposed},
      {"au half conjunct + O", "AuToSl30", "au", "sl30", Bytes({114, 244}), Bytes({114, 123}), kComposed},
      {"au half conjunct + bar", "AuToSl30", "au", "sl30", Bytes({114, 230, 66}), Bytes({114, 66}), kComposed},
      {"au half conjunct keeps the next letter", "AuToSl30", "au", "sl30", Bytes({114, 66}), Bytes({114, 178, 66}),
       kComposed},
      {"au sequence", "AuToSl30", "au", "sl30", Bytes({190, 247, 255, 230}), Bytes({142}), kComposed},
      // the spacer 164 where the newspaper layout's typists set it: after क फ ऊ क्त, and two places after क and फ
      {"to au spacer after the hooked letters", "Sl30ToAu", "sl30", "au", Bytes({186, 36}), Bytes({186, 164}), kPlain},
      {"to au spacer two back", "Sl30ToAu", "sl30", "au", Bytes({72, 119, 36}), Bytes({72, 119, 164}), kPlain},
      {"to au no spacer after ऋ", "Sl30ToAu", "sl30", "au", Bytes({70, 36}), Bytes({70}), kPlain},
      {"to au 85 after र", "Sl30ToAu", "sl30", "au", Bytes({97, 65}), Bytes({97, 85, 65}), kPlain},
      {"to au O glyph", "Sl30ToAu", "sl30", "au", Bytes({109, 124}), Bytes({244, 162}), kPlain},
      {"to au mark first", "Sl30ToAu", "sl30", "au", Bytes({36}), "", kPlain},
      {"to au nukta", "Sl30ToAu", "sl30", "au", Bytes({181, 65}), Bytes({65, 184}), kPlain},
      {"to au sequence", "Sl30ToAu", "sl30", "au", Bytes({99, 165}), Bytes({173, 173}), kPlain},
      {"shree i + anusvara", "Shreelipi10BhiwandiToSl30", "shreelipi10_bhiwandi", "sl30", Bytes({60, 75, 42}),
       Bytes({113, 75}), kComposed},
      {"shree anusvara without an i", "Shreelipi10BhiwandiToSl30", "shreelipi10_bhiwandi", "sl30",
       Bytes({75, 42}), Bytes({75, 42}), kComposed},
      {"shree marks vanish", "Shreelipi10BhiwandiToSl30", "shreelipi10_bhiwandi", "sl30", Bytes({171, 34, 65}),
       Bytes({65}), kComposed},
      {"shree nukta", "Shreelipi10BhiwandiToSl30", "shreelipi10_bhiwandi", "sl30", Bytes({65, 255}),
       Bytes({182, 65}), kComposed},
      {"shree II + anusvara", "Shreelipi10BhiwandiToSl30", "shreelipi10_bhiwandi", "sl30", Bytes({228, 165}),
       Bytes({116}), kComposed},
      {"to shree mark after PHA", "Sl30ToShreelipi10Bhiwandi", "sl30", "shreelipi10_bhiwandi", Bytes({92, 36}),
       Bytes({92, 171, 36}), kPlain},
      {"to shree mark two back", "Sl30ToShreelipi10Bhiwandi", "sl30", "shreelipi10_bhiwandi", Bytes({92, 65, 36}),
       Bytes({92, 65, 171, 36}), kPlain},
      {"to shree i + anusvara", "Sl30ToShreelipi10Bhiwandi", "sl30", "shreelipi10_bhiwandi", Bytes({113, 75}),
       Bytes({60, 75, 165}), kPlain},
      {"to shree nukta", "Sl30ToShreelipi10Bhiwandi", "sl30", "shreelipi10_bhiwandi", Bytes({181, 75}),
       Bytes({75, 255}), kPlain},
      {"to shree sequence", "Sl30ToShreelipi10Bhiwandi", "sl30", "shreelipi10_bhiwandi", Bytes({130, 109}),
       Bytes({131}), kPlain},
  };
  for (const Case& c : cases) {
    // Cases out of the hub must skip the pass, since their expected text holds font bytes and not
    // hub text.
    const std::string expected = c.composed ? Composed(c.expected, data) : c.expected;
    EXPECT_EQ(Show(RunEngine(c.engine, c.from, c.to, c.input, data)), Show(expected)) << c.name;
  }
}

// Every overflow title, each at the step that makes its check: the text before the trigger fills OutputBuffer to
// `filled` bytes with spaces, so the next checked append fails.
TEST(Sl30Group3Rules, EveryCheckFailsWithItsTitle) {
  RuleFolder folder;
  DataFolder data(folder.path());
  // One overflow: an input that leaves OutputBuffer nearly full, and the title of the check that
  // must stop it.
  struct TitleCase {
    const char* engine;
    const char* from;
    const char* to;
    // The number of spaces, each of which comes out as one byte. 1001 bytes still fit and the next
    // checked append fails, so 1000 leaves room for one append before the check under test and 999
    // for two. With 999, Sl30ToMilan on 113 65 writes 57 and 65, and fails on the suffix 39.
    size_t filled;
    std::string trigger;
    // Matched exactly, letter case included: in Sl30ToApsmono a space fails with "Error@S_2_Isf"
    // and a letter with "Error@S_2_ISf".
    const char* title;
  };
  // The title also shows the order of steps inside an engine. MilanToSl30 fails on 65 alone with
  // "Error@S3_2_S4" but on 65 165 with "Error@Akr_2_Suc", so it looks at the following nukta
  // before it writes the letter. If a rule is moved within an engine, the title expected for the
  // same trigger can change.
  const TitleCase cases[] = {
      {"ApsmonoToSl30", "apsmono", "sl30", 1001, " ", "Error@ISf_2_S"},
      {"ApsmonoToSl30", "apsmono", "sl30", 1001, Bytes({107, 101, 226}), "Error@Aps_2_Suc"},
      {"ApsmonoToSl30", "apsmono", "sl30", 1001, Bytes({101, 102}), "Error@Aps_2_Suc"},
      {"ApsmonoToSl30", "apsmono", "sl30", 1001, Bytes({65}), "Error@ISf_2_S"},
      {"ApsmonoToSl30", "apsmono", "sl30", 1000, Bytes({101, 124, 131}), "Error@ISf_2_S"},  // the held reph
      {"ApsmonoToSl30", "apsmono", "sl30", 1001, "", "Error@ISf_2_S"},  // the check after the last byte
      {"AkrutipubToSl30", "akrutipub", "sl30", 1001, Bytes({200}), "Error@ISf_2_S"},
      {"Sl30ToApsmono", "sl30", "apsmono", 1001, " ", "Error@S_2_Isf"},
      {"Sl30ToApsmono", "sl30", "apsmono", 1001, Bytes({72, 171}), "Error@S_2_ISf"},
      {"Sl30ToApsmono", "sl30", "apsmono", 1001, Bytes({65}), "Error@S_2_ISf"},
      {"Sl30ToAkshar", "sl30", "akshar", 1001, Bytes({95, 171}), "Error@S_2_ISf"},
      {"MilanToSl30", "milan", "sl30", 1001, Bytes({65}), "Error@S3_2_S4"},
      {"MilanToSl30", "milan", "sl30", 1001, Bytes({65, 165}), "Error@Akr_2_Suc"},
      {"MilanToSl30", "milan", "sl30", 1001, Bytes({107, 58}), "Error@S_2_Sul"},
      {"Sl30ToMilan", "sl30", "milan", 1001, Bytes({113}), "Error@ISf_2_S"},
      {"Sl30ToMilan", "sl30", "milan", 1001, Bytes({224}), "Error@ISf_2_S"},
      {"Sl30ToMilan", "sl30", "milan", 1000, Bytes({181, 65}), "Error@S_2_ISf"},
      {"Sl30ToMilan", "sl30", "milan", 999, Bytes({113, 65}), "Error@ISf_2_S"},  // the suffix
      {"AuToSl30", "au", "sl30", 1001, Bytes({237}), "Error@ISf_2_S"},
      {"AuToSl30", "au", "sl30", 1001, Bytes({66, 36}), "Error@Akr_2_Suc"},
      {"AuToSl30", "au", "sl30", 1001, Bytes({159, 220}), "Error@S_2_Sul"},
      {"AuToSl30", "au", "sl30", 1001, Bytes({66}), "Error@S3_2_S4"},
      {"Sl30ToAu", "sl30", "au", 1001, Bytes({99, 165}), "Error@S_2_Sul"},
      {"Sl30ToAu", "sl30", "au", 1000, Bytes({181, 65}), "Error@S_2_ISf"},
      {"Shreelipi10BhiwandiToSl30", "shreelipi10_bhiwandi", "sl30", 1001, Bytes({228, 82}), "Error@S_2_Sul"},
      {"Shreelipi10BhiwandiToSl30", "shreelipi10_bhiwandi", "sl30", 1001, Bytes({65, 255}), "Error@Akr_2_Suc"},
      {"Sl30ToShreelipi10Bhiwandi", "sl30", "shreelipi10_bhiwandi", 1001, Bytes({113}), "Error@ISf_2_S"},
      {"Sl30ToShreelipi10Bhiwandi", "sl30", "shreelipi10_bhiwandi", 1000, Bytes({181, 65}), "Error@S_2_ISf"},
  };
  for (const TitleCase& c : cases) {
    TestConverter fc(std::string(c.filled, ' ') + c.trigger, data);
    // Kept outside the try block, so that a failure to load the tables is not taken for the
    // overflow under test.
    fc.LoadPairTables(c.from, c.to);
    try {
      glyphrecoder::FindEngine(c.engine)(fc);
      // Reached only when the engine returns normally, which means that the check did not stop it.
      ADD_FAILURE() << c.engine << " " << Show(c.trigger) << ": " << c.title << " did not fail";
    } catch (const ConversionFailure& f) {
      // A different title means that another check failed first, usually because `filled` no
      // longer fits what the trigger writes before its own check.
      EXPECT_EQ(f.title, c.title) << c.engine << " " << Show(c.trigger);
      // The message is the same for all these checks, so only the title tells them apart.
      EXPECT_EQ(f.text, "Array out of bound!");
    }
  }
  // The overwrite of the shreelipi i checks too, although it makes the text no longer.
  TestConverter fc(Bytes({60, 75}) + std::string(999, ' ') + Bytes({42}), data);
  // Here 60 and 75 write one byte each and the 999 spaces bring the output to 1001. The 42 then
  // turns the 60 at the start into 113, as in the case 60 75 42 above, and the spaces between do
  // not end the wait for it.
  fc.LoadPairTables("shreelipi10_bhiwandi", "sl30");
  try {
    glyphrecoder::FindEngine("Shreelipi10BhiwandiToSl30")(fc);
    ADD_FAILURE() << "the overwrite did not fail";
  } catch (const ConversionFailure& f) {
    // None of the cases in the table expects this title, so it tells the overwrite from an append
    // that failed too early.
    EXPECT_EQ(f.title, "Error@Suc_2_S");
  }
}

}  // namespace
}  // namespace fonts_test
