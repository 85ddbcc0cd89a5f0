// The rules of the suchi-group engines, on identity tables (row b holds byte b), so that a lookup shows as the
// byte itself and every other output byte comes from a rule.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "conversion_failure.h"
#include "engine_frame.h"
#include "engine_registry.h"
#include "fonts_fixture.h"
#include "font_converter.h"
#include "suchi_dvb_winkey/suchi_dvb_winkey.h"
#include "test_converter.h"

namespace fonts_test {
namespace {

using glyphrecoder::DataFolder;
using glyphrecoder::FontConverter;

// Identity tables for the pairs of every engine: the files of swadeshpremierdevoe and Winkeybank fill from row 0,
// the others from row 123.
class RuleFolder : public engine_test::TempFolder {
 public:
  // Writes a file for each table name the pairs in these tests load, so a converter on this folder
  // finds a table whichever pair a case names. The settings file starts empty; a test that needs
  // another setting writes it again and then makes a new DataFolder.
  RuleFolder() {
    Write("setkarvelo.txt", "");
    // Row numbers in these files start at 123, so byte 200 stands in row 200 and a lookup in
    // either direction gives the same byte back. Bytes below 123, such as 65, have no row here and
    // come out as they are.
    for (const char* f : {"swddev01.prv", "swddev03.prv", "ismdev04.prv", "ismdev06.prv", "ismdev07.prv",
                          "ismdev09.prv", "ismdev16.prv", "ismdev18.prv", "wnkdev01.prv", "wnkdev03.prv",
                          "sucdev06.prv", "akrdev01.prv", "akrdev03.prv", "akrdev13.prv", "akrdev15.prv",
                          "akrdev22.prv", "akrdev23.prv", "apsdev01.prv", "apsdev03.prv"}) {
      Write(f, engine_test::IdentityRows(123));
    }
    // 256 - 123 gives 133 rows, one for each byte from 123 to 255. With "/" in each of them no
    // byte has a lead byte, so the first files alone decide what a lookup gives.
    for (const char* f : {"wnkdev02.prv", "akrdev02.prv", "apsdev02.prv"}) Write(f, engine_test::SlashRows(256 - 123));
    // These four files have rows for the low bytes too. That is why an engine on them looks 65 up
    // in the table where the other engines pass it through; the result is 65 either way.
    for (const char* f : {"swddev05.prv", "swddev07.prv", "wnkbprv01.prv", "wnkbprv03.prv"}) {
      Write(f, engine_test::IdentityRows());
    }
  }
};

// One conversion and its result. The engine is chosen by its registered name and the tables by the
// pair of font names, so the two have to be kept in step by hand: a wrong pair still runs, but on
// other tables.
struct Case {
  const char* name;
  const char* engine;  // registered under this name
  const char* from;
  const char* to;
  // Font bytes, not text in some encoding. A std::string keeps its length, so a byte of any value
  // can stand in it; an empty expected string means that the engine writes nothing.
  std::string input;
  std::string expected;
};

// Runs the engine on the converter as it stands, so input and tables must be set before. An
// unknown name records a failure and returns without a conversion; the caller goes on, and its own
// comparison will usually fail as well.
void RunEngine(const char* name, FontConverter& fc) {
  // The engine found is tested as a condition, so a name without an engine takes the else branch
  // and nothing is called.
  if (glyphrecoder::Engine engine = glyphrecoder::FindEngine(name)) {
    engine(fc);
  } else {
    ADD_FAILURE() << name << " is not registered";
  }
}

// Makes a new DataFolder and a new converter for each case, so no output and no held mark passes
// from one case to the next, and a file written to the folder before the call is seen. A
// ConversionFailure is not caught here: it ends the test that called.
std::string RunCase(const Case& c, const RuleFolder& folder) {
  DataFolder data(folder.path());
  TestConverter fc(c.input, data);
  // The tables go in before the engine runs, because the engine is handed the converter alone and
  // has to find them there.
  fc.LoadPairTables(c.from, c.to);
  RunEngine(c.engine, fc);
  return fc.GetOutput().str();
}

using namespace glyphrecoder;

// Each case isolates a rule by its bytes. In 200 226 the 200 looks up as itself, so the 245 in
// front of it in the output can only come from the rule for 226. Where two engines share most of
// their rules, the same input is given to both: 158 turns into 156 for dvb and stays 158 for dvbw.
TEST(SuchiGroupRules, EachRuleOnIdentityTables) {
  RuleFolder folder;
  // Held marks show in the order of the output. For dvb, 216 writes 252 at once and holds 140
  // until a letter has been written, so 216 200 gives 252 200 140. With the sign 190 in between
  // the mark waits longer, and 216 190 200 gives 252 190 200 140.
  const Case cases[] = {
      // a 226 after a letter is the nukta, written before the letter in suchi; after a Roman byte it is dropped
      {"swd nukta", "SwadeshpremierToSuchi", "swadeshpremier", "suchi", Bytes({200, 226}), Bytes({245, 200})},
      {"swd nukta after Roman", "SwadeshpremierToSuchi", "swadeshpremier", "suchi", Bytes({65, 226}), Bytes({65})},
      {"swd written nukta", "SwadeshpremierToSuchi", "swadeshpremier", "suchi", Bytes({200, 246}), Bytes({245, 200})},
      {"swd ru", "SwadeshpremierToSuchi", "swadeshpremier", "suchi", Bytes({213, 162, 226}), Bytes({212})},
      {"swd pha", "SwadeshpremierToSuchi", "swadeshpremier", "suchi", Bytes({191, 162}), Bytes({152, 244})},
      {"swd no sequence", "SwadeshpremierToSuchi", "swadeshpremier", "suchi", Bytes({219, 162, 65}),
       Bytes({219, 162, 65})},
      {"devoe pha", "SwadeshpremierdevoeToSuchi", "swadeshpremierdevoe", "suchi", Bytes({202, 233}), Bytes({152, 244})},
      {"devoe pha + r", "SwadeshpremierdevoeToSuchi", "swadeshpremierdevoe", "suchi", Bytes({202, 242, 233}),
       Bytes({152, 254, 244})},
      {"devoe ASCII looked up", "SwadeshpremierdevoeToSuchi", "swadeshpremierdevoe", "suchi", Bytes({65}), Bytes({65})},
      {"devoe written nukta", "SwadeshpremierdevoeToSuchi", "swadeshpremierdevoe", "suchi", Bytes({200, 246}),
       Bytes({245, 200})},
      {"winkeybank i+anusvara at the end", "WinkeybankToSuchi", "Winkeybank", "suchi", Bytes({226}), Bytes({249, 139})},
      {"winkeybank i+anusvara", "WinkeybankToSuchi", "Winkeybank", "suchi", Bytes({226, 200}), Bytes({249, 200, 139})},
      {"winkeybank keeps a line break", "WinkeybankToSuchi", "Winkeybank", "suchi", Bytes({226, 10, 200}),
       Bytes({249, 10, 139, 200})},
      {"suchi to swd sign", "SuchiToSwadeshpremier", "suchi", "swadeshpremier", Bytes({245, 32, 200}),
       Bytes({32, 200, 246})},
      {"suchi to swd sign at the end", "SuchiToSwadeshpremier", "suchi", "swadeshpremier", Bytes({200, 245}),
       Bytes({200})},
      {"suchi to swd English run", "SuchiToWinkeybank", "suchi", "Winkeybank", "(((a" + Bytes({200}) + ")))",
       "(((a" + Bytes({200}) + ")))"},
      {"suchi to devoe drops 62", "SuchiToSwadeshpremierdevoe", "suchi", "swadeshpremierdevoe", Bytes({62, 65}),
       Bytes({65})},
      {"dvb i+anusvara released by a letter", "DvbToSuchi", "dvb", "suchi", Bytes({216, 200}), Bytes({252, 200, 140})},
      {"dvb i+anusvara waits over a sign", "DvbToSuchi", "dvb", "suchi", Bytes({216, 190, 200}),
       Bytes({252, 190, 200, 140})},
      {"dvb unknown byte", "DvbToSuchi", "dvb", "suchi", Bytes({10, 65}), Bytes({10, 65})},
      {"dvb nukta", "DvbToSuchi", "dvb", "suchi", Bytes({200, 204}), Bytes({245, 200})},
      {"dvb nukta after Roman", "DvbToSuchi", "dvb", "suchi", Bytes({65, 204}), Bytes({65})},
      // the sign goes before the letter's output, the released mark included; a second nukta follows the first
      {"dvb nukta after a letter that releases the mark", "DvbToSuchi", "dvb", "suchi", Bytes({216, 200, 204}),
       Bytes({252, 245, 200, 140})},
      {"dvb two nuktas", "DvbToSuchi", "dvb", "suchi", Bytes({200, 204, 205}), Bytes({245, 200, 230})},
      {"dvb nukta after a sign", "DvbToSuchi", "dvb", "suchi", Bytes({224, 205, 200}), Bytes({230, 227, 140, 200})},
      {"dvb nukta after a spacer", "DvbToSuchi", "dvb", "suchi", Bytes({200, 250, 204, 200}), Bytes({200, 200})},
      {"dvb nukta at the start", "DvbToSuchi", "dvb", "suchi", Bytes({204, 200}), Bytes({200})},
      {"dvbw nukta after a letter after a spacer", "DvbwToSuchi", "dvbw", "suchi", Bytes({250, 200, 205}),
       Bytes({230, 200})},
      {"dvbw nukta after a letter after a sign", "DvbwToSuchi", "dvbw", "suchi", Bytes({206, 200, 204}),
       Bytes({125, 245, 200})},
      {"dvb Marathi la", "DvbToSuchi", "dvb", "suchi", Bytes({158}), Bytes({156})},
      {"dvb second i form with reph", "DvbToSuchi", "dvb", "suchi", Bytes({221, 200}), Bytes({249, 200, 123})},
      {"dvbw 221 is a glyph", "DvbwToSuchi", "dvbw", "suchi", Bytes({221, 200}), Bytes({221, 200})},
      {"dvbw has no kha + ra pair", "DvbwToSuchi", "dvbw", "suchi", Bytes({245, 214}), Bytes({245, 214})},
      {"dvb kha + ra", "DvbToSuchi", "dvb", "suchi", Bytes({245, 214}), Bytes({162, 226, 125})},
      {"dvbw 158 is a glyph", "DvbwToSuchi", "dvbw", "suchi", Bytes({158}), Bytes({158})},
      {"dvb sa + ra", "DvbToSuchi", "dvb", "suchi", Bytes({196, 214}), Bytes({186, 226, 125})},
      {"dvb spacers", "DvbToSuchi", "dvb", "suchi", Bytes({200, 250, 160, 255}), Bytes({200})},
      {"suchi to dvb mark", "SuchiToDvb", "suchi", "dvb", Bytes({230, 200}), Bytes({200, 205})},
      {"suchi to dvb later mark wins", "SuchiToDvb", "suchi", "dvb", Bytes({245, 230, 200}), Bytes({200, 205})},
      {"suchi to dvb ka + ra", "SuchiToDvb", "suchi", "dvb", Bytes({253, 125}), Bytes({141, 206, 250})},
      {"suchi to dvbw ka + ra", "SuchiToDvbw", "suchi", "dvbw", Bytes({253, 125}), Bytes({219, 206, 250})},
      {"suchi to dvb da + ra", "SuchiToDvb", "suchi", "dvb", Bytes({151, 125}), Bytes({166})},
      {"suchi to dvb ke with anusvara", "SuchiToDvb", "suchi", "dvb", Bytes({253, 190, 140}), Bytes({141, 235, 250})},
      {"suchi to dvbw spacer", "SuchiToDvbw", "suchi", "dvbw", Bytes({198, 229, 244}), Bytes({198, 229, 252})},
      {"suchi to dvbw mark at the start", "SuchiToDvbw", "suchi", "dvbw", Bytes({244}), ""},
      {"suchi to dvbw Marathi la", "SuchiToDvbw", "suchi", "dvbw", Bytes({156}), Bytes({187, 214})},
      {"winkey i+anusvara", "WinkeyToSuchi30", "winkey", "suchi30", Bytes({226, 200}), Bytes({252, 200, 140})},
      {"winkey 96", "WinkeyToSuchi30", "winkey", "suchi30", Bytes({96}), Bytes({149})},
      {"winkey drops the space after ka", "WinkeyToSuchi30", "winkey", "suchi30", Bytes({253, 32, 32, 200}),
       Bytes({253, 244, 32, 200})},
      {"winkey keeps a space after ke", "WinkeyToSuchi30", "winkey", "suchi30", Bytes({253, 190, 32}),
       Bytes({253, 190, 32})},
      {"suchi30 to winkey space", "Suchi30ToWinkey", "suchi30", "winkey", Bytes({253, 244}), Bytes({253, 32})},
      {"suchi30 to winkey doubled mark", "Suchi30ToWinkey", "suchi30", "winkey", Bytes({253, 244, 244}),
       Bytes({253, 32})},
      {"suchi30 to winkey quote", "Suchi30ToWinkey", "suchi30", "winkey", Bytes({34}), Bytes({39})},
      {"suchi40 sequence", "Suchi40ToSuchi30", "suchi40", "suchi30", Bytes({169, 165}), Bytes({129})},
      {"suchi40 unknown byte", "Suchi40ToSuchi30", "suchi40", "suchi30", Bytes({65, 200}), Bytes({65, 200})},
      {"to suchi40 sequence", "Suchi30ToSuchi40", "suchi30", "suchi40", Bytes({128}), Bytes({169, 167, 251})},
      {"to suchi40 drops the hub's mark", "Suchi30ToSuchi40", "suchi30", "suchi40", Bytes({152, 244, 125}),
       Bytes({152, 125})},
      {"to suchi40 two signs", "Suchi30ToSuchi40", "suchi30", "suchi40", Bytes({152, 123, 229}),
       Bytes({152, 123, 229, 244})},
      {"to suchi40 u after da", "Suchi30ToSuchi40", "suchi30", "suchi40", Bytes({149, 229}), Bytes({149, 234})},
  };
  // EXPECT_EQ does not stop the test, so one run reports each case that differs, by its name.
  for (const Case& c : cases) {
    EXPECT_EQ(Show(RunCase(c, folder)), Show(c.expected)) << c.name;
  }
}

// The Akruti-family and aps engines on identity tables (no lead bytes: the second files are all "/").
TEST(AkrutiGroupRules, EachRuleOnIdentityTables) {
  // The same folder serves this group: akrdev02 and apsdev02 are among the files of slashes, so
  // the rules here meet single bytes and no two-byte characters.
  RuleFolder folder;
  // Several cases vary the middle of one frame. For akruti, 156 184 128 gives 152 244; with the
  // sign 191 before the end, 139 takes the place of 244; with 207 instead of 184 the output is 152
  // 125 244. A middle byte that is no sign, 65, breaks the frame: 152 244 is written and 65 and
  // 128 follow unchanged, so no input is lost.
  const Case cases[] = {
      {"akruti dollar", "AkrutiToSuchi", "akruti", "suchi", Bytes({36}), Bytes({245, 163})},
      {"akruti space of 136 188", "AkrutiToSuchi", "akruti", "suchi", Bytes({136, 188, 32, 32}),
       Bytes({136, 188, 32})},
      {"akruti nukta after its letter", "AkrutiToSuchi", "akruti", "suchi", Bytes({200, 245}), Bytes({230, 200})},
      {"akruti second nukta", "AkrutiToSuchi", "akruti", "suchi", Bytes({200, 246}), Bytes({245, 200})},
      {"akruti pha", "AkrutiToSuchi", "akruti", "suchi", Bytes({156, 184, 128}), Bytes({152, 244})},
      {"akruti pha with anusvara", "AkrutiToSuchi", "akruti", "suchi", Bytes({156, 184, 191, 128}),
       Bytes({152, 139})},
      {"akruti pha with a stem sign", "AkrutiToSuchi", "akruti", "suchi", Bytes({156, 207, 128}),
       Bytes({152, 125, 244})},
      {"akruti kta", "AkrutiToSuchi", "akruti", "suchi", Bytes({238, 184, 128}), Bytes({197, 244})},
      // the फ is kept when the glyph inside it is no sign; the glyph and the hook are read on their own
      {"akruti pha keeps its letter", "AkrutiToSuchi", "akruti", "suchi", Bytes({156, 184, 65, 128}),
       Bytes({152, 244, 65, 128})},
      // a nukta after the hook of फ goes before the letter
      {"akruti pha with nukta", "AkrutiToSuchi", "akruti", "suchi", Bytes({156, 184, 128, 246}),
       Bytes({245, 152, 244})},
      {"akruti stem with E", "AkrutiToSuchi", "akruti", "suchi", Bytes({200, 248}), Bytes({200, 251, 190})},
      {"akruti i with anusvara released", "AkrutiToSuchi", "akruti", "suchi", Bytes({235, 130}),
       Bytes({249, 130, 140})},
      {"akruti i with anusvara waits", "AkrutiToSuchi", "akruti", "suchi", Bytes({235, 200, 130}),
       Bytes({249, 200, 130, 140})},
      {"akruti ha", "AkrutiToSuchi", "akruti", "suchi", Bytes({166, 183}), Bytes({154, 171})},
      {"akruti spacer", "AkrutiToSuchi", "akruti", "suchi", Bytes({197, 200}), Bytes({200})},
      {"to akruti nukta", "SuchiToAkruti", "suchi", "akruti", Bytes({230, 200}), Bytes({200, 245})},
      {"to akruti second nukta", "SuchiToAkruti", "suchi", "akruti", Bytes({245, 200}), Bytes({200, 246})},
      {"to akruti stem + rakar", "SuchiToAkruti", "suchi", "akruti", Bytes({226, 125}), Bytes({207})},
      {"to akruti stem alone", "SuchiToAkruti", "suchi", "akruti", Bytes({226, 65}), Bytes({226, 65})},
      {"to akruti ka + ra", "SuchiToAkruti", "suchi", "akruti", Bytes({253, 125, 244}), Bytes({199, 197})},
      {"to akruti stem, AI, anusvara", "SuchiToAkruti", "suchi", "akruti", Bytes({251, 238, 140}), Bytes({206})},
      {"to akruti quote", "SuchiToAkruti", "suchi", "akruti", Bytes({34}), Bytes({96})},
      {"aps ka with E and anusvara", "ApsToSuchi", "aps", "suchi", Bytes({135, 227, 242, 138}),
       Bytes({253, 190, 139, 244})},
      {"aps ka + ra with AI and reph", "ApsToSuchi", "aps", "suchi", Bytes({137, 227, 247, 138}),
       Bytes({253, 125, 238, 244, 123, 244})},  // (the closing pass sets its own marks too)
      {"aps pha + ra with candra", "ApsToSuchi", "aps", "suchi", Bytes({185, 227, 198, 249, 138}),
       Bytes({152, 125, 155, 244, 244})},
      {"aps pha with reph", "ApsToSuchi", "aps", "suchi", Bytes({185, 227, 195, 138}), Bytes({152, 123})},
      // क is kept when the glyph inside it is no sign; the glyph and the end are read on their own
      {"aps ka keeps its letter", "ApsToSuchi", "aps", "suchi", Bytes({135, 227, 65, 138}),
       Bytes({253, 244, 65, 138})},
      {"aps half ka", "ApsToSuchi", "aps", "suchi", Bytes({135, 227, 139}), Bytes({161})},
      {"aps AI with reph", "ApsToSuchi", "aps", "suchi", Bytes({247}), Bytes({238, 123})},
      {"aps join alone", "ApsToSuchi", "aps", "suchi", Bytes({227, 65}), Bytes({227, 65})},
      {"aps II with anusvara", "ApsToSuchi", "aps", "suchi", Bytes({227, 233}), Bytes({227, 140})},
      {"aps i with anusvara", "ApsToSuchi", "aps", "suchi", Bytes({227, 229, 200}), Bytes({252, 200, 140})},
      {"aps da + vocalic R", "ApsToSuchi", "aps", "suchi", Bytes({210}), Bytes({151, 254})},
      {"to aps AI with reph", "SuchiToAps", "suchi", "aps", Bytes({238, 123}), Bytes({247})},
      {"to aps II", "SuchiToAps", "suchi", "aps", Bytes({195, 65}), Bytes({227, 232, 65})},
      {"to aps II with anusvara", "SuchiToAps", "suchi", "aps", Bytes({227, 140}), Bytes({227, 233})},
      {"to aps ka + ra", "SuchiToAps", "suchi", "aps", Bytes({253, 125, 244}), Bytes({137, 227, 138})},
      {"to aps pha + ra", "SuchiToAps", "suchi", "aps", Bytes({152, 125}), Bytes({185, 227, 198, 138})},
      {"to aps ja + ra", "SuchiToAps", "suchi", "aps", Bytes({167, 226, 125}), Bytes({150, 227})},
      {"to aps E alone", "SuchiToAps", "suchi", "aps", Bytes({190, 65}), Bytes({190, 65})},
      {"to aps quote", "SuchiToAps", "suchi", "aps", Bytes({34}), Bytes({96})},
      {"freebi nya-ja with E", "AkrutifreebiToSuchi", "akrutifreebi", "suchi", Bytes({216, 143, 248}),
       Bytes({128, 190, 248})},
      {"freebi nya-ja alone", "AkrutifreebiToSuchi", "akrutifreebi", "suchi", Bytes({216, 143, 65}),
       Bytes({169, 167, 65})},
      {"freebi carrier with E", "AkrutifreebiToSuchi", "akrutifreebi", "suchi", Bytes({162, 248}),
       Bytes({162, 190})},
      {"freebi carrier with stem", "AkrutifreebiToSuchi", "akrutifreebi", "suchi", Bytes({162, 251}), Bytes({162})},
      // a carrier before a glyph that is not its sign is a half form, and the glyph is read on its own
      {"freebi carrier keeps the next letter", "AkrutifreebiToSuchi", "akrutifreebi", "suchi", Bytes({162, 65}),
       Bytes({162, 221, 65})},
      {"freebi 230 without text", "AkrutifreebiToSuchi", "akrutifreebi", "suchi", Bytes({230, 201}), Bytes({201})},
      {"freebi sequence", "AkrutifreebiToSuchi", "akrutifreebi", "suchi", Bytes({237, 155, 254}), Bytes({133})},
      {"freebi four-byte sequence", "AkrutifreebiToSuchi", "akrutifreebi", "suchi", Bytes({184, 195, 155, 254}),
       Bytes({232})},
      {"freebi i with anusvara", "AkrutifreebiToSuchi", "akrutifreebi", "suchi", Bytes({235, 201, 130}),
       Bytes({249, 201, 130, 139})},
      {"freebi nukta", "AkrutifreebiToSuchi", "akrutifreebi", "suchi", Bytes({201, 246}), Bytes({245, 201})},
      {"office2 carrier with its end", "Akrutioffice2ToSuchi", "akrutioffice2", "suchi", Bytes({162, 184}),
       Bytes({162})},
      {"office2 carrier with rakar", "Akrutioffice2ToSuchi", "akrutioffice2", "suchi", Bytes({175, 192}),
       Bytes({175, 125})},
      {"office2 carrier keeps the next letter", "Akrutioffice2ToSuchi", "akrutioffice2", "suchi",
       Bytes({231, 65}), Bytes({231, 221, 65})},
      {"office2 230 is a glyph", "Akrutioffice2ToSuchi", "akrutioffice2", "suchi", Bytes({230, 184}),
       Bytes({218})},
      {"office2 sequence", "Akrutioffice2ToSuchi", "akrutioffice2", "suchi", Bytes({145, 249, 184}), Bytes({128})},
      {"office2 four-byte sequence", "Akrutioffice2ToSuchi", "akrutioffice2", "suchi",
       Bytes({146, 195, 168, 184}), Bytes({228})},
      {"to freebi i with anusvara", "SuchiToAkrutifreebi", "suchi", "akrutifreebi", Bytes({249, 200, 139}),
       Bytes({235, 200})},
      {"to freebi hash", "SuchiToAkrutifreebi", "suchi", "akrutifreebi", Bytes({35, 65}), Bytes({192, 65})},
      {"to freebi hash at the end", "SuchiToAkrutifreebi", "suchi", "akrutifreebi", Bytes({35}), Bytes({192})},
      {"to freebi ka spacer", "SuchiToAkrutifreebi", "suchi", "akrutifreebi", Bytes({253, 244}),
       Bytes({253, 197})},
      {"to freebi English run", "SuchiToAkrutifreebi", "suchi", "akrutifreebi", "(((a" + Bytes({200}) + ")))",
       "(((a" + Bytes({200}) + ")))"},
      {"to freebi half + stem + rakar", "SuchiToAkrutifreebi", "suchi", "akrutifreebi", Bytes({174, 226, 125}),
       Bytes({174, 207})},
      {"to freebi nukta", "SuchiToAkrutifreebi", "suchi", "akrutifreebi", Bytes({245, 200}), Bytes({200, 246})},
      {"to office2 hash", "SuchiToAkrutioffice2", "suchi", "akrutioffice2", Bytes({35}), Bytes({58})},
      {"to office2 na na", "SuchiToAkrutioffice2", "suchi", "akrutioffice2", Bytes({174, 174}), Bytes({247})},
      {"to office2 i with anusvara after ka", "SuchiToAkrutioffice2", "suchi", "akrutioffice2",
       Bytes({249, 253, 139}), Bytes({235, 253})},
      {"to office2 i, letter, anusvara", "SuchiToAkrutioffice2", "suchi", "akrutioffice2", Bytes({249, 200, 139}),
       Bytes({249, 200, 139})},
      {"to office2 kka spacer", "SuchiToAkrutioffice2", "suchi", "akrutioffice2", Bytes({142, 244}),
       Bytes({142, 197})},
  };
  // Runs like the loop of the group above: a new converter for each case, and a difference does
  // not keep the later cases from running.
  for (const Case& c : cases) {
    EXPECT_EQ(Show(RunCase(c, folder)), Show(c.expected)) << c.name;
  }
}

// Calls the closing step on its own, without an engine before it, so the cases can hold byte
// orders that are awkward to get from an input text.
TEST(SuchiGroupRules, ReorderDvbMarksMovesSignsBeforeTheSpacer) {
  RuleFolder folder;
  DataFolder data(folder.path());
  // In the first pair the sign 227 changes places with the spacer 250 after the letter 141. The
  // second and third pairs show that order counts: 227 and then 204 both move, while after 204 a
  // later 227 stays where it is. Two spacers in a row, as in 177 250 250 227, keep the sign behind
  // them.
  const std::pair<std::string, std::string> cases[] = {
      {Bytes({141, 250, 227}), Bytes({141, 227, 250})},
      {Bytes({141, 250, 227, 250, 204}), Bytes({141, 227, 250, 204, 250})},
      {Bytes({141, 250, 204, 250, 227}), Bytes({141, 204, 250, 250, 227})},
      {Bytes({141, 250, 227, 250, 227}), Bytes({141, 227, 250, 250, 227})},  // a sign counts once
      {Bytes({177, 250, 213, 65, 141, 250}), Bytes({177, 213, 250, 65, 141, 250})},
      {Bytes({177, 250, 250, 227}), Bytes({177, 250, 250, 227})},
      {Bytes({65, 250, 227, 177}), Bytes({65, 250, 227, 177})},  // after another letter and at the text's end
  };
  for (const auto& [in, out] : cases) {
    // The input is empty because the step works on OutputBuffer, which is filled directly on the
    // next line and changed in place.
    TestConverter fc("", data);
    fc.OutputBuffer.assign(in);
    ReorderDvbMarks(fc);
    EXPECT_EQ(Show(fc.OutputBuffer.str()), Show(out));
  }
}

// This step looks at the spacers and the signs behind them, not at which letter stands in front:
// 250 206 at the very start of a text becomes 206 250.
TEST(SuchiGroupRules, SetDvbSpacersPutsTheSignsOfALetterBeforeItsSpacer) {
  RuleFolder folder;
  DataFolder data(folder.path());
  // Two things happen in one pass: signs go before the spacer, and a spacer that then stands next
  // to an equal one is dropped. So 219 250 206 227 250 250 250 251 becomes 219 206 227 250 251:
  // both signs pass the first 250, the other three 250s fall away and 251 stays, being a different
  // byte. In 185 253 65 253 the 65 keeps the two spacers apart, and both remain.
  const std::pair<std::string, std::string> cases[] = {
      {Bytes({153, 252, 210}), Bytes({153, 210, 252})},            // ट्र
      {Bytes({198, 252, 234, 211}), Bytes({198, 234, 252, 211})},  // हें: the anusvara after the spacer
      {Bytes({184, 252, 214, 223}), Bytes({184, 252, 214, 223})},  // the spacing signs stay after it
      {Bytes({219, 250, 227, 250}), Bytes({219, 227, 250})},       // the spacer of the mark 244 written again
      {Bytes({185, 253, 65, 253}), Bytes({185, 253, 65, 253})},
      {Bytes({219, 250, 206, 227, 250, 250, 250, 251}), Bytes({219, 206, 227, 250, 251})},
      {Bytes({219, 250, 251, 206}), Bytes({219, 250, 206, 251})},  // another spacer is not the same one
      {Bytes({250, 206}), Bytes({206, 250})},                      // at both ends of the text
  };
  // Each text gets its own converter, so OutputBuffer holds nothing of the pair before.
  for (const auto& [in, out] : cases) {
    TestConverter fc("", data);
    fc.OutputBuffer.assign(in);
    SetDvbSpacers(fc);
    EXPECT_EQ(Show(fc.OutputBuffer.str()), Show(out));
  }
}

// The two closing steps of the dvb writers in one walk in place: the same text as the steps one after the other.
TEST(SuchiGroupRules, FinishDvbTextIsBothStepsInTurn) {
  // The separate steps serve as the reference here. Their own results are pinned by the two tests
  // above, so a difference in this test points at the joined walk or at a change made on one side
  // only. A new rule for marks or spacers has to go into both.
  RuleFolder folder;
  DataFolder data(folder.path());
  // The first six texts bring signs, spacers and letters close together in the ways the single
  // steps are tested with; the seventh has nothing to change and the eighth is empty. The rest
  // place the same groups around multiples of 16.
  const std::string cases[] = {
      Bytes({141, 250, 227}),
      Bytes({141, 250, 227, 250, 204, 250, 250, 65}),
      Bytes({177, 250, 213, 250, 206, 250}),
      Bytes({153, 252, 210, 141, 250, 204, 177, 250, 250, 227}),
      Bytes({219, 250, 206, 227, 250, 250, 250, 251, 141}),
      Bytes({250, 206, 65, 252, 252, 252}),
      Bytes({65, 66, 67}),
      "",
      // The walk reads 16 bytes at a time: runs of plain bytes across those steps, a spacer on either side of
      // their edges, and at the end of a long text.
      std::string(15, 'A') + Bytes({250, 206, 250}) + std::string(14, 'B') + Bytes({141, 250, 227, 252}),
      std::string(16, 'A') + Bytes({252, 210, 252}) + std::string(33, 'C') + Bytes({177, 250, 213, 250}),
      std::string(40, 'D') + Bytes({251}),
  };
  // The written cases and the made ones go into one list, so both kinds pass through the same
  // comparison below.
  std::vector<std::string> texts(std::begin(cases), std::end(cases));
  // And texts made of the bytes the walk stops at, the signs it moves and plain bytes, in every mix.
  const uint8_t alphabet[] = {65, 141, 177, 250, 251, 252, 254, 255, 206, 227, 204, 213, 249, 130};
  // A fixed start value makes the same 300 texts on each run, so a text that fails once fails
  // again and can be looked into.
  uint32_t seed = 12345;
  for (int t = 0; t < 300; ++t) {
    std::string text;
    // Lengths run from 0 to 69 and start over, so each length comes up at least four times with
    // different bytes. The longest texts cross the edges at 16, 32, 48 and 64 and end with a part
    // shorter than 16 bytes.
    const int length = t % 70;
    for (int k = 0; k < length; ++k) {
      // The product is meant to wrap at 32 bits, which is well defined for an unsigned type. A
      // signed seed would make the overflow undefined.
      seed = seed * 1103515245u + 12345u;
      // The choice uses the upper half of the seed, since the low bits of such a generator repeat
      // after a few steps; the lowest one just alternates between 0 and 1. The remainder by the
      // size of the alphabet, 14 bytes, keeps the index inside it.
      text.push_back(static_cast<char>(alphabet[(seed >> 16) % std::size(alphabet)]));
    }
    texts.push_back(text);
  }
  for (const std::string& in : texts) {
    // The flag says whether the joined walk does the work of ReorderDvbMarks too. Both values are
    // tried on each text, and the reference path below leaves that step out in the same way.
    for (bool reorder : {false, true}) {
      TestConverter fc("", data);
      fc.OutputBuffer.assign(in);
      // The order is part of what is tested: marks are moved first and the spacers are set on the
      // result, because SetDvbSpacers also drops repeated spacers, and ReorderDvbMarks goes by the
      // spacers it finds.
      if (reorder) ReorderDvbMarks(fc);
      SetDvbSpacers(fc);
      // The pad is there for the walk's sake and is not counted in the length passed below. It is
      // filled with 0x7f, a byte that none of the texts holds, so padding taken for text would
      // show up in the comparison.
      std::string text = in + std::string(kFinishDvbPad, '\x7f');  // the bytes past the text may be written over
      // The room is 16 bytes more than the text, so a write of a whole 16-byte step that starts
      // anywhere in the text, or right at its end, stays inside the string.
      std::string finished(in.size() + 16, '\x7f');
      // The call returns the length of the finished text and the string is cut to it, which
      // removes the filler left behind. The call is evaluated before resize begins, so the pointer
      // from finished.data() is still valid while the walk writes through it.
      finished.resize(FinishDvbText(reinterpret_cast<uint8_t*>(text.data()), in.size(),
                                    reinterpret_cast<uint8_t*>(finished.data()), reorder));
      text = finished;
      // On a difference the message gives the input and whether the marks were reordered, as the
      // made texts have no names.
      EXPECT_EQ(Show(text), Show(fc.OutputBuffer.str())) << Show(in) << (reorder ? " reordered" : "");
    }
  }
}

// Covers the default setting first and then the language setting, which changes what this step
// does with one pair of bytes.
TEST(SuchiGroupRules, ReorderSuchi40MarksSetsTheMarkAfterTheSigns) {
  RuleFolder folder;
  DataFolder data(folder.path());
  // The mark 244 is handled in several ways. It moves behind 125, so 152 244 125 becomes 152 125
  // 244. It stays in front of 195, which turns into 227 instead. After 152 123 229, which has no
  // mark, one is added at the end. The last pair has no mark in it at all: 229 behind 149 becomes
  // 234.
  const std::pair<std::string, std::string> cases[] = {
      {Bytes({152, 244, 125}), Bytes({152, 125, 244})},
      {Bytes({152, 244, 195}), Bytes({152, 244, 227})},
      {Bytes({253, 244, 251, 155}), Bytes({253, 244, 155, 251})},
      {Bytes({152, 123, 229}), Bytes({152, 123, 229, 244})},
      {Bytes({149, 229}), Bytes({149, 234})},
  };
  // These run on the DataFolder made while the settings file was still empty.
  for (const auto& [in, out] : cases) {
    TestConverter fc("", data);
    fc.OutputBuffer.assign(in);
    ReorderSuchi40Marks(fc);
    EXPECT_EQ(Show(fc.OutputBuffer.str()), Show(out));
  }
  // Replaces the empty settings file. The DataFolder above was made before this write, so the
  // cases below use a new one.
  folder.Write("setkarvelo.txt", "[Language]\n1\n");
  const DataFolder changed(folder.path());  // a later call sees the changed settings
  TestConverter marathi("", changed);
  // With this setting the two bytes 182 226 join into the single byte 156.
  marathi.OutputBuffer.assign(Bytes({182, 226}));
  ReorderSuchi40Marks(marathi);
  EXPECT_EQ(Show(marathi.OutputBuffer.str()), Show(Bytes({156})));
  TestConverter shla("", changed);
  // The same pair behind 191 is left alone. The byte before has to be looked at as well, or this
  // text would come out as 191 156.
  shla.OutputBuffer.assign(Bytes({191, 182, 226}));
  ReorderSuchi40Marks(shla);
  EXPECT_EQ(Show(shla.OutputBuffer.str()), Show(Bytes({191, 182, 226})));
}

// Each of the four engines must report a full buffer under its own title, with the message they
// have in common.
TEST(SuchiGroupRules, OverflowFailsWithTheEngineTitle) {
  RuleFolder folder;
  DataFolder data(folder.path());
  // Each 200 adds one byte. The append for the last of the 1002 finds 1001 bytes in OutputBuffer,
  // and that is the size at which a checked append fails, so a shorter text would not reach that
  // append.
  const std::string text(1002, static_cast<char>(200));
  const std::pair<const char*, const char*> engines[] = {
      {"DvbToSuchi", "Error@Dvb_2_S"}, {"SuchiToDvb", "Error@Suc_2_Dvb"}, {"SwadeshpremierToSuchi", "Error@S3_2_S4"},
      {"WinkeyToSuchi30", "Error@S4_2_S3"}};
  for (const auto& [engine, title] : engines) {
    TestConverter fc(text, data);
    // One pair serves the four engines. Row 200 holds byte 200 in each identity file, and the test
    // looks at the failure alone, not at the converted text.
    fc.LoadPairTables("dvb", "suchi");
    try {
      RunEngine(engine, fc);
      // Reached only if the engine comes back without throwing. An exception of another type is
      // not caught below and fails the test through the framework.
      ADD_FAILURE() << title << " did not fail";
    } catch (const ConversionFailure& f) {
      EXPECT_EQ(f.title, title);
      EXPECT_EQ(f.text, "Array out of bound!");
    }
  }
}

// The appends that make no check go on past the limit, and a long text comes out whole: dvb's ऋ (233), the held
// signs of the hub, and the nukta before a letter when the letter's own byte makes no check.
TEST(SuchiGroupRules, UncheckedAppendsGoPastTheLimit) {
  // The counterpart of the overflow tests: these conversions must finish without a
  // ConversionFailure, and the whole output is compared.
  RuleFolder folder;
  // Joins n copies of a unit. Input and expected text are both built with it, so the counts in a
  // case can be compared directly.
  auto times = [](const std::string& unit, int n) {
    std::string text;
    for (int k = 0; k < n; ++k) text += unit;
    return text;
  };
  // The sizes are chosen against the limit. 3000 bytes of output are far past it, which works
  // because that row makes no check. The 4000 held signs find no letter and write nothing, so the
  // result is empty. 250 units of 177 207 250 32 make 1000 bytes, just inside. The last text
  // shrinks from 1200 bytes to 900, as its spacers are dropped and each nukta turns into one sign.
  const Case cases[] = {
      {"dvb's unchecked row", "SuchiToDvb", "suchi", "dvb", times(Bytes({233}), 3000), times(Bytes({166}), 3000)},
      {"held signs write nothing", "SuchiToDvbw", "suchi", "dvbw", times(Bytes({230, 245}), 2000), ""},
      {"a long text of spacers and signs", "SuchiToDvbw", "suchi", "dvbw", times(Bytes({152, 125, 32}), 250),
       times(Bytes({177, 207, 250, 32}), 250)},
      // the reader's walk with its checks: letters, nuktas, spacers and Roman bytes, well within the limit
      {"a long dvbw text", "DvbwToSuchi", "dvbw", "suchi", times(Bytes({200, 204, 250, 65}), 300),
       times(Bytes({245, 200, 65}), 300)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(RunCase(c, folder)), Show(c.expected)) << c.name;
  }
}

// The reverse lookups on tables where a byte has no row: dvb's row 200 holds 201 and no row holds 200, winkey has
// no row for 251, suchi40 none below 123. A byte without a row comes out unchanged and does not release a held
// mark; the next found letter does.
TEST(SuchiGroupRules, ByteWithoutARow) {
  // Replaces two of the identity files by ones with gaps, so the reverse lookup has to cope with a
  // byte it cannot find.
  RuleFolder folder;
  std::string dvb, winkey;
  // An empty row still gets its line end; without it the rows after it would move up and stand for
  // other bytes. In the dvb table row 201 is empty and row 200 holds 201, so looking up 201 gives
  // 200 and looking up 200 finds nothing.
  for (int k = 123; k < 256; ++k) {
    dvb += (k == 200 ? Bytes({201}) : k == 201 ? "" : Bytes({k})) + "\n";
    winkey += (k == 251 ? "" : Bytes({k})) + "\n";
  }
  // Both files are written before RunCase makes its DataFolder, so the cases read these tables and
  // not the ones from the constructor.
  folder.Write("ismdev04.prv", dvb);
  folder.Write("wnkdev01.prv", winkey);
  // The held-mark case in steps: 216 writes 252 and holds 140; 200 has no row, is written as it is
  // and leaves the mark waiting; 201 is found in row 200, writes 200 and lets 140 follow. The
  // result is 252 200 200 140, with the mark behind the second 200. The winkey case does the same
  // with 251 as the byte without a row.
  const Case cases[] = {
      {"dvb byte without a row", "DvbToSuchi", "dvb", "suchi", Bytes({200}), Bytes({200})},
      {"dvb byte found in another row", "DvbToSuchi", "dvb", "suchi", Bytes({201}), Bytes({200})},
      {"dvb held mark waits over a byte without a row", "DvbToSuchi", "dvb", "suchi", Bytes({216, 200, 201}),
       Bytes({252, 200, 200, 140})},
      {"dvb nukta after a byte without a row", "DvbToSuchi", "dvb", "suchi", Bytes({65, 200, 204}),
       Bytes({65, 245, 200})},
      {"winkey i+anusvara before a byte without a row", "WinkeyToSuchi30", "winkey", "suchi30",
       Bytes({226, 251, 200}), Bytes({252, 251, 200, 140})},
      {"suchi40 sequence, then a byte without a row", "Suchi40ToSuchi30", "suchi40", "suchi30",
       Bytes({169, 165, 65}), Bytes({129, 65})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(RunCase(c, folder)), Show(c.expected)) << c.name;
  }
}

// Every overflow title of every engine, each at the step that makes its check: the text before the trigger fills
// OutputBuffer to `filled` bytes with pass-through bytes (the space where the limit is 32), so the next checked
// append fails. winkey's tables here leave byte 251 without a row and put byte 250 in row 256 (a TargetTokens
// row), so its not-found and overflow-row appends are reached.
TEST(SuchiGroupRules, EveryCheckFailsWithItsTitle) {
  // The title is what tells one check from another, since the message is the same for each, so
  // every case has to stop at exactly the append it is meant for.
  RuleFolder folder;
  std::string winkey;
  // The loop writes the 133 rows from 123 to 255 and leaves 250 and 251 empty. The line added
  // after it is therefore row 256, beyond the range of a byte, and it is the only place where 250
  // can be found.
  for (int k = 123; k < 256; ++k) winkey += (k == 250 || k == 251 ? "" : Bytes({k})) + "\n";
  winkey += Bytes({250}) + "\n";  // row 256
  // The input of a case is `filled` copies of `fill` and then the trigger. The fill must add
  // exactly one byte of output for each byte of input, or the buffer would not stand at the
  // planned size when the trigger is read.
  struct TitleCase {
    const char* engine;
    const char* from;
    const char* to;
    char fill;  // the pass-through byte
    // At 1001 the next checked append fails, at 1000 one more byte still fits, and at 999 two do.
    // The number thus picks which append of a longer trigger is the one to fail.
    size_t filled;
    std::string trigger;
    const char* title;
  };
  // An example for the count: winkey's 226 200 starts at 999. 252 brings the buffer to 1000 and
  // 200 to 1001, so the check for the held 140 fails with Error@ISf_2_S. The same 226 at 1001
  // fails on its first byte, under another title. An empty trigger at 1001 leaves only the check
  // made after the last byte.
  const TitleCase cases[] = {
      {"SwadeshpremierToSuchi", "swadeshpremier", "suchi", 'a', 1001, Bytes({200, 226}), "Error@Akr_2_Suc"},
      {"SwadeshpremierToSuchi", "swadeshpremier", "suchi", 'a', 1001, Bytes({213, 162}), "Error@S_2_Sul"},
      {"SwadeshpremierToSuchi", "swadeshpremier", "suchi", 'a', 1001, Bytes({219, 162, 216}), "Error@S_2_Sul"},
      {"SwadeshpremierToSuchi", "swadeshpremier", "suchi", 'a', 1001, Bytes({200}), "Error@S3_2_S4"},
      {"SwadeshpremierToSuchi", "swadeshpremier", "suchi", 'a', 1001, "a", "Error@S3_2_S4"},
      {"SwadeshpremierdevoeToSuchi", "swadeshpremierdevoe", "suchi", ' ', 1001, Bytes({186, 193, 251}),
       "Error@S_2_Sul"},
      {"SwadeshpremierdevoeToSuchi", "swadeshpremierdevoe", "suchi", ' ', 1001, "a", "Error@S3_2_S4"},
      {"WinkeybankToSuchi", "Winkeybank", "suchi", ' ', 1001, Bytes({200}), "Error@S3_2_S4"},
      {"SuchiToSwadeshpremier", "suchi", "swadeshpremier", 'a', 1001, Bytes({200}), "Error@S3_2_S4"},
      {"SuchiToSwadeshpremier", "suchi", "swadeshpremier", 'a', 1000, Bytes({245, 200}), "Error@S_2_ISf"},
      {"SuchiToWinkeybank", "suchi", "Winkeybank", 'a', 1000, Bytes({230, 200}), "Error@S_2_ISf"},
      {"SuchiToSwadeshpremierdevoe", "suchi", "swadeshpremierdevoe", ' ', 1001, "a", "Error@S3_2_S4"},
      {"SuchiToSwadeshpremierdevoe", "suchi", "swadeshpremierdevoe", ' ', 1000, Bytes({245, 200}),
       "Error@S_2_ISf"},
      {"DvbToSuchi", "dvb", "suchi", 'a', 1001, Bytes({216}), "Error@Dvb_2_S"},
      {"DvbToSuchi", "dvb", "suchi", 'a', 1001, Bytes({200, 204}), "Error@Dvb_2_S"},
      {"DvbToSuchi", "dvb", "suchi", 'a', 1000, Bytes({200, 204}), "Error@Dvb_2_S"},  // the letter after the sign
      {"DvbwToSuchi", "dvbw", "suchi", 'a', 1001, Bytes({165}), "Error@Dvb_2_S"},
      {"DvbwToSuchi", "dvbw", "suchi", 'a', 1001, Bytes({200}), "Error@Dvb_2_S"},
      {"SuchiToDvb", "suchi", "dvb", 'a', 1001, Bytes({186, 226, 125}), "Error@Suc_2_Dvb"},
      {"SuchiToDvbw", "suchi", "dvbw", 'a', 1001, Bytes({156}), "Error@Suc_2_Dvb"},
      {"SuchiToDvbw", "suchi", "dvbw", 'a', 1001, Bytes({200}), "Error@Suc_2_Dvb"},
      {"WinkeyToSuchi30", "winkey", "suchi30", 'a', 1001, Bytes({226}), "Error@Aps_2_Suc"},
      {"WinkeyToSuchi30", "winkey", "suchi30", 'a', 1001, Bytes({200}), "Error@S4_2_S3"},
      {"WinkeyToSuchi30", "winkey", "suchi30", 'a', 1001, Bytes({250}), "Error@Akr_2_Suc"},
      {"WinkeyToSuchi30", "winkey", "suchi30", 'a', 1001, Bytes({251}), "Error@S_2_ISf"},
      {"WinkeyToSuchi30", "winkey", "suchi30", 'a', 999, Bytes({226, 200}), "Error@ISf_2_S"},
      {"WinkeyToSuchi30", "winkey", "suchi30", 'a', 1001, "", "Error@S4_2_S3"},  // the check after the last byte
      {"Suchi30ToWinkey", "suchi30", "winkey", 'a', 1001, Bytes({244}), "Error@S3_2_S4"},
      {"Suchi30ToWinkey", "suchi30", "winkey", 'a', 1001, Bytes({200}), "Error@S3_2_S4"},
      {"Suchi40ToSuchi30", "suchi40", "suchi30", ' ', 1001, Bytes({169, 165}), "Error@S4_2_S3"},
      {"Suchi40ToSuchi30", "suchi40", "suchi30", ' ', 1001, "a", "Error@S_2_ISf"},
      {"Suchi40ToSuchi30", "suchi40", "suchi30", ' ', 1001, "", "Error@S4_2_S3"},  // the check after the last byte
      {"Suchi30ToSuchi40", "suchi30", "suchi40", 'a', 1001, Bytes({244}), "Error@S3_2_S4"},
      {"Suchi30ToSuchi40", "suchi30", "suchi40", 'a', 1001, Bytes({128}), "Error@S3_2_S4"},
      {"AkrutiToSuchi", "akruti", "suchi", 'a', 1001, "a", "Error@Akr_2_Suc"},
      {"AkrutiToSuchi", "akruti", "suchi", 'a', 1001, Bytes({156, 184, 128}), "Error@Aps_2_Suc"},
      {"AkrutiToSuchi", "akruti", "suchi", 'a', 1001, Bytes({238, 184, 128}), "Error@Aps_2_Suc"},
      {"AkrutiToSuchi", "akruti", "suchi", 'a', 1001, Bytes({235}), "Error@Akr_2_Suc"},
      {"AkrutiToSuchi", "akruti", "suchi", 'a', 999, Bytes({235, 130}), "Error@Akr_2_Suc"},
      {"AkrutiToSuchi", "akruti", "suchi", 'a', 1001, "", "Error@Akr_2_Suc"},  // the check after the last byte
      {"SuchiToAkruti", "suchi", "akruti", 'a', 1001, Bytes({253, 125}), "Error@Suc_2_Akr"},
      {"SuchiToAkruti", "suchi", "akruti", 'a', 1001, Bytes({200}), "Error@Suc_2_Akr"},
      {"ApsToSuchi", "aps", "suchi", 'a', 1001, "a", "Error@Aps_2_Suc"},
      {"ApsToSuchi", "aps", "suchi", 'a', 1001, Bytes({135, 227, 242, 138}), "Error@Aps_2_Suc"},
      {"ApsToSuchi", "aps", "suchi", 'a', 999, Bytes({227, 229, 200}), "Error@Aps_2_Suc"},
      {"ApsToSuchi", "aps", "suchi", 'a', 1001, "", "Error@Aps_2_Suc"},  // the check after the last byte
      {"SuchiToAps", "suchi", "aps", 'a', 1001, Bytes({152, 125}), "Error@Suc_2_Aps"},
      {"SuchiToAps", "suchi", "aps", 'a', 1001, Bytes({200}), "Error@Suc_2_Aps"},
      {"AkrutifreebiToSuchi", "akrutifreebi", "suchi", 'a', 1001, "a", "Error@S3_2_S4"},
      {"AkrutifreebiToSuchi", "akrutifreebi", "suchi", 'a', 1001, Bytes({200, 246}), "Error@Akr_2_Suc"},
      {"AkrutifreebiToSuchi", "akrutifreebi", "suchi", 'a', 1001, Bytes({235}), "Error@ISf_2_S"},
      {"AkrutifreebiToSuchi", "akrutifreebi", "suchi", 'a', 999, Bytes({235, 130}), "Error@ISf_2_S"},
      {"AkrutifreebiToSuchi", "akrutifreebi", "suchi", 'a', 1001, Bytes({237, 155, 254}), "Error@S_2_Sul"},
      {"Akrutioffice2ToSuchi", "akrutioffice2", "suchi", 'a', 1001, Bytes({145, 234}), "Error@S_2_Sul"},
      {"Akrutioffice2ToSuchi", "akrutioffice2", "suchi", 'a', 1001, Bytes({200}), "Error@S3_2_S4"},
      {"SuchiToAkrutifreebi", "suchi", "akrutifreebi", 'a', 1001, Bytes({35}), "Error@S_2_Sul"},
      {"SuchiToAkrutifreebi", "suchi", "akrutifreebi", 'a', 1001, Bytes({253, 125}), "Error@S_2_Sul"},
      {"SuchiToAkrutifreebi", "suchi", "akrutifreebi", 'a', 1001, Bytes({200}), "Error@S3_2_S4"},
      {"SuchiToAkrutifreebi", "suchi", "akrutifreebi", 'a', 999, Bytes({249, 200, 139}), "Error@Suc_2_S"},
      {"SuchiToAkrutifreebi", "suchi", "akrutifreebi", 'a', 1000, Bytes({245, 200}), "Error@S_2_ISf"},
      {"SuchiToAkrutioffice2", "suchi", "akrutioffice2", 'a', 1001, Bytes({174, 174}), "Error@S_2_Sul"},
      {"SuchiToAkrutioffice2", "suchi", "akrutioffice2", 'a', 1001, Bytes({200}), "Error@S3_2_S4"},
  };
  for (const TitleCase& c : cases) {
    // The file is written for each case, so the table with gaps does not stay behind for the cases
    // after the winkey ones. The names are compared as std::string because == on two char pointers
    // would compare addresses.
    folder.Write("wnkdev01.prv", std::string(c.from) == "winkey" ? winkey : engine_test::IdentityRows(123));
    // Gives the second file a row 256 as well: 133 rows of slashes and then one more, which lines
    // up with the added row of the first file. Nothing takes it away again, so wnkdev02 keeps that
    // row for the later cases.
    if (std::string(c.from) == "winkey") folder.Write("wnkdev02.prv", engine_test::SlashRows(256 - 123) + "xy\n");
    // Made after the writes and anew for each case, so the converter gets the files just written.
    DataFolder data(folder.path());
    TestConverter fc(std::string(c.filled, c.fill) + c.trigger, data);
    fc.LoadPairTables(c.from, c.to);
    try {
      RunEngine(c.engine, fc);
      // The engine and the trigger are named in the message because many cases share a title.
      ADD_FAILURE() << c.engine << " " << Show(c.trigger) << ": " << c.title << " did not fail";
    } catch (const ConversionFailure& f) {
      EXPECT_EQ(f.title, c.title) << c.engine << " " << Show(c.trigger);
      EXPECT_EQ(f.text, "Array out of bound!");
    }
  }
}

// The matcher that every engine's sequence rows go through: alternatives at a place, the first row that matches
// wins, a row never matches past the end of the text, rows kept for one font, and the check of a row.
TEST(SequenceRules, FirstMatchingRowAppendsAndConsumes) {
  // Calls the matcher directly on a few rows, so each of its rules can be seen without an engine
  // around it.
  RuleFolder folder;
  DataFolder data(folder.path());
  constexpr uint8_t kFontA = 1, kFontB = 2;
  // The order of the rows matters. The first two share the start 200 201, and the longer one
  // stands first; in the other order it could be reached with 202 alone. The row for kFontA stands
  // before the general row for 210, which would otherwise hide it.
  static constexpr SequenceRule kRules[] = {
      {{{200}, {201, 202}, {203}}, {10, 11, 12}},
      {{{200}, {201}}, {20}, "Error@Two"},
      {{{210}}, {30}, {}, kFontA},
      {{{210}}, {31, 32}},
      {{{220}}, {}},
  };
  struct MatchCase {
    std::string input;
    uint8_t font;
    // The number of input bytes the row took, and 0 when no row matched. The output cannot tell
    // these apart: the row for 220 writes nothing and still takes one byte.
    size_t consumed;
    std::string output;
  };
  // In 200 201 65 the first row fits at two places and fails at 65, so the second row answers with
  // 20 and takes two bytes. In 200 202 the second row cannot step in, since it wants 201, and the
  // result is no match. For 210, kFontA gets the row kept for it, and kFontB passes over that row
  // to the general one.
  const MatchCase cases[] = {
      {Bytes({200, 202, 203}), 0, 3, Bytes({10, 11, 12})},
      {Bytes({200, 201, 65}), 0, 2, Bytes({20})},
      {Bytes({200, 202}), 0, 0, ""},  // the third place lies past the end
      {Bytes({210}), kFontA, 1, Bytes({30})},
      {Bytes({210}), kFontB, 1, Bytes({31, 32})},
      {Bytes({220}), 0, 1, ""},
      {Bytes({201, 200}), 0, 0, ""},
  };
  for (const MatchCase& c : cases) {
    TestConverter fc(c.input, data);
    // The return value and the buffer are checked separately, as a row may take bytes without
    // writing any.
    EXPECT_EQ(ApplySequence(fc, 0, kRules, c.font), c.consumed) << Show(c.input);
    EXPECT_EQ(Show(fc.OutputBuffer.str()), Show(c.output));
  }

  // A row with a title checks before it appends; a row without one appends past the limit.
  TestConverter full(Bytes({200, 201}) + Bytes({200, 202, 203}), data);
  // Filled to the size at which a checked append fails, so the two calls below differ only in the
  // row they reach.
  full.OutputBuffer.assign(std::string(1001, 'a'));
  // Position 2 begins 200 202 203, which matches the first row. It has no title, so its three
  // bytes are added without a check and the size goes from 1001 to 1004.
  EXPECT_EQ(ApplySequence(full, 2, kRules), 3u);
  EXPECT_EQ(full.OutputBuffer.size(), 1004u);
  try {
    // At position 0 the third byte is 200 and not 203, so the first row fails and the second,
    // which has a title, matches. Its check comes before the append and throws.
    ApplySequence(full, 0, kRules);
    ADD_FAILURE() << "the checked row did not fail";
  } catch (const ConversionFailure& f) {
    EXPECT_EQ(f.title, "Error@Two");
    EXPECT_EQ(f.text, "Array out of bound!");
  }
}

// The index a table carries (made when the program is compiled) picks the row the scan over the rows picks: over
// every text of up to three bytes from the bytes the rows name, for rows that share first places, one-place rows
// behind longer ones, rows kept for one font, a place that holds the 0 past the end of the text, and more rows
// than one word of the index holds.
constexpr uint8_t kIndexFontA = 1, kIndexFontB = 2;
// Byte 210 shows why the index must look at the font as well as the bytes: kIndexFontB stops at
// the row that gives 21, kIndexFontA passes over it to the one that gives 30, and font 0 passes
// over both to the general rows behind them.
constexpr SequenceRule kIndexRows[] = {
    {{{200}, {201, 202}, {203}}, {10, 11, 12}},
    {{{200}, {201}}, {20}, "Error@Two"},
    {{{200, 210}}, {21}, {}, kIndexFontB},
    {{{210}}, {30}, {}, kIndexFontA},
    {{{210}, {0}}, {31}},
    {{{210}}, {32, 33}},
    {{{220}}, {}},
    {{{201}, {200, 220}, {0, 210}}, {40}},
    {{{202}, {203}}, {50}},
    {{{203}}, {60}, {}, kIndexFontA},
};
// As the table is constexpr, its index has to be built by the compiler; a row the index cannot
// take would stop the build and not a test.
constexpr glyphrecoder::SequenceTable kIndexedRows(kIndexRows);

// 70 rows: the rows after the 64th are found in the second word, and a row of the first word still wins.
constexpr auto kManyRows = [] {
  // Value initialization gives empty rows first, which the loop then fills, because an array in a
  // constant expression needs a value before it is used.
  std::array<SequenceRule, 70> rows{};
  for (size_t r = 0; r < rows.size(); ++r) {
    // Five first bytes, 200 to 204, are shared out among the 70 rows, so each of them starts 14
    // rows, spread over both words of the index.
    const uint8_t b = static_cast<uint8_t>(200 + r % 5);
    // Every third row has an empty second place and so matches on its first byte alone. The output
    // r + 1 names the row that answered. For 204 200 that is row 4, which writes 5; row 64 has the
    // same pattern and must not answer in its place.
    rows[r] = SequenceRule{{ByteSet{b}, r % 3 == 0 ? ByteSet{} : ByteSet{static_cast<int>(200 + r % 4)}},
                           {static_cast<uint8_t>(r + 1)}};
  }
  return rows;
}();
constexpr glyphrecoder::SequenceTable kManyIndexed(kManyRows);

// The scan over a plain span of rows is the reference, and the table with its index must take the
// same number of bytes and write the same output.
TEST(SequenceRules, IndexedTableMatchesTheScanOverItsRows) {
  RuleFolder folder;
  DataFolder data(folder.path());
  // Holds the bytes that the rows name, apart from 0, and 65, which no row names. The 0 needs no
  // place here, since it is what the rows meet past the end of a text. 204 starts rows only in the
  // larger table.
  const std::vector<uint8_t> alphabet = {65, 200, 201, 202, 203, 204, 210, 220};
  std::vector<std::string> texts = {""};
  for (int length = 1; length <= 3; ++length) {
    // A copy is walked because push_back may move the elements of texts while a reference into it
    // is in use.
    const std::vector<std::string> shorter = texts;
    for (const std::string& t : shorter) {
      // Only the texts of the previous length are made longer; extending the shorter ones again
      // would add texts that are already there. The result is 1 + 8 + 64 + 512 = 585 texts.
      if (t.size() != static_cast<size_t>(length - 1)) continue;
      for (uint8_t b : alphabet) texts.push_back(t + static_cast<char>(b));
    }
  }
  // The table is a generic parameter, so one lambda takes both tables although they are built from
  // different row arrays. The caller must pass the rows the table was made from, or the comparison
  // says nothing.
  auto compare = [&](const std::string& text, auto& table, std::span<const SequenceRule> rows, uint8_t font) {
    // The position right after the last byte is included, so both ways of matching are also asked
    // where no byte of the text is left.
    for (size_t at = 0; at <= text.size(); ++at) {
      // Two new converters for each position: the calls append to OutputBuffer, and output from an
      // earlier position would blur which row answered.
      TestConverter scanned(text, data), indexed(text, data);
      const size_t byScan = ApplySequence(scanned, at, rows, font);
      const size_t byIndex = ApplySequence(indexed, at, table, font);
      EXPECT_EQ(byIndex, byScan) << Show(text) << " at " << at << " font " << int(font);
      EXPECT_EQ(Show(indexed.OutputBuffer.str()), Show(scanned.OutputBuffer.str())) << Show(text) << " at " << at;
    }
  };
  for (const std::string& text : texts) {
    // The small table has rows kept for a font, so it is tried with both fonts and with 0, which
    // belongs to neither.
    for (uint8_t font : {uint8_t{0}, kIndexFontA, kIndexFontB}) compare(text, kIndexedRows, kIndexRows, font);
    // None of the 70 rows is kept for a font, so one pass with font 0 is enough for them.
    compare(text, kManyIndexed, kManyRows, 0);
  }
}

}  // namespace
}  // namespace fonts_test
