// The rules of the smaller sl30-group engines and of the isfoc family, on identity tables (row b holds byte b, the
// second files "/"), so that a lookup shows as the byte itself and every other output byte comes from a rule.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "conversion_failure.h"
#include "engine_registry.h"
#include "fonts_fixture.h"
#include "font_converter.h"
#include "isfoc_family/isfoc_family.h"
#include "test_converter.h"

namespace fonts_test {
namespace {

using namespace glyphrecoder;

// Every table file of the pairs of these engines: the first files identity rows, the second files "/".
class Sl30RuleFolder : public engine_test::TempFolder {
 public:
  // Builds the folder in two passes, one for each kind of row, so a table's kind follows from the
  // list that names it. The engine tests below read from this folder instead of the built tables,
  // so a pair whose files are named in neither list has no table here. A new engine's files have
  // to be added before a case for it can run.
  Sl30RuleFolder() {
    Write("setkarvelo.txt", "");
    // These are the tables read with a single byte. A byte that goes through one of them comes out
    // unchanged, so 65 in and 65 out shows a plain lookup. The amrdev, shrdev and dvodev names
    // stand in this list alone and have no second file in the one below.
    for (const char* f : {"ismdev01.prv", "ismdev03.prv", "ismdev10.prv", "ismdev12.prv", "ismdev19.prv",
                          "ismdev20.prv", "amrdev01.prv", "amrdev03.prv", "mthdev01.prv", "mthdev03.prv",
                          "lokdev01.prv", "lokdev03.prv", "suldev01.prv", "suldev03.prv", "kaudev01.prv",
                          "kaudev03.prv", "ksrdev01.prv", "ksrdev03.prv", "dundev01.prv", "dundev03.prv",
                          "shvdev01.prv", "shvdev03.prv", "itrdev01.prv", "itrdev03.prv", "inddev01.prv",
                          "inddev03.prv", "shrdev03.prv", "shrdev07.prv", "xdvdev01.prv", "xdvdev03.prv",
                          "krudev01.prv", "krudev03.prv", "krudev04.prv", "krudev06.prv", "dundev04.prv",
                          "dundev06.prv", "jagdev01.prv", "jagdev03.prv", "dundev07.prv", "dundev09.prv",
                          "tamvodev01.prv", "tamvodev03.prv", "sahdev01.prv", "sahdev03.prv", "dvodev01.prv",
                          "dvodev03.prv"}) {
      Write(f, engine_test::IdentityRows());
    }
    // The fixed "/" (47) makes a second-file lookup visible, because it does not depend on the
    // input byte. In the webdunia case that turns 210 65 into 47 178 65, the 47 is the row of such
    // a table, 178 is added by the engine's rule, and 65 is the next letter passing through.
    for (const char* f : {"ismdev02.prv", "ismdev11.prv", "mthdev02.prv", "lokdev02.prv", "suldev02.prv",
                          "kaudev02.prv", "ksrdev02.prv", "dundev02.prv", "shvdev02.prv", "itrdev02.prv",
                          "inddev02.prv", "xdvdev02.prv", "krudev02.prv", "krudev05.prv", "dundev05.prv",
                          "jagdev02.prv", "dundev08.prv", "tamvodev02.prv", "sahdev02.prv"}) {
      Write(f, engine_test::SlashRows());
    }
  }
};

// One conversion to run and the bytes it must give. The engine and the pair of families are given
// separately, and RunCase does not check that they belong together, so a row that names the wrong
// pair runs its engine on another pair's tables.
struct Case {
  // The name under which FindEngine looks the engine up. It has to match the registry's name, and
  // RunCase reports a failure when nothing is found.
  const char* engine;
  // Source family key, handed with the target key to LoadPairTables. The order matters: "isfoc",
  // "sl30" and "sl30", "isfoc" are the two directions of one family, each with its own engine.
  const char* from;
  const char* to;
  // Font bytes, not UTF-8 text. Rows usually spell them with Bytes because many lie above 127; a
  // plain literal such as "(((xy)))" works as well, since its characters are the same bytes.
  std::string input;
  // The complete output, compared from the first byte to the last, so a byte left over at the end
  // fails the case as much as a wrong one.
  std::string expected;
};

// Joins the piece to itself the given number of times, and gives an empty string for zero. The
// overflow cases use it for inputs whose output is shorter than the input: 3000 times "z~" is 6000
// bytes in, but each pair becomes the one glyph 173, so 3000 bytes come out.
std::string Repeated(std::string_view piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Runs a single engine directly, without the font codes and the exported entry that TableCopy goes
// through. A ConversionFailure thrown by the engine is not caught here: it leaves the calling
// test, and the cases after it do not run. Rows for this function must therefore stay below the
// engines' output limit.
std::string RunCase(const Case& c, const engine_test::TempFolder& folder) {
  // Declared before the converter that is given it, so it is destroyed after the converter.
  DataFolder data(folder.path());
  TestConverter fc(c.input, data);
  // Has to come before the engine runs, as the engine's lookups read the tables of this pair.
  fc.LoadPairTables(c.from, c.to);
  if (Engine engine = FindEngine(c.engine)) {
    engine(fc);
  } else {
    // ADD_FAILURE does not end the function, so the output of a converter that no engine has
    // touched is still returned. The caller then compares that too, and a wrong engine name may
    // show up as two failures.
    ADD_FAILURE() << c.engine << " is not registered";
  }
  return fc.GetOutput().str();
}

// Each row isolates one rule, and rows with nearly the same input mark where the rule stops.
// Sl30ToIsfocsd turns 111 75 169 into 207 75, but leaves 75 169 alone because no 111 stands before
// the letter. NaiduniaToSl30 folds 212 65 207 into 113 65, but keeps 212 65 66 207, where two
// letters stand between the parts.
TEST(IsfocSmallSl30Rules, EachRuleOnIdentityTables) {
  // One folder serves all the rows. RunCase makes a new converter for each, so a reph or nukta
  // held by one case cannot leak into the next.
  Sl30RuleFolder folder;
  // The reading engines write 111 for a typed i with reph and hold the reph until its letter is
  // complete. IsfocToSl30 turns 204 65 into 111 65 169, and 204 148 66 into 111 148 66 169,
  // because 148 completes no letter. The same byte can differ between families: 207 ends in 167
  // for isfoc but in 169 for isfocsd. On the writing side a mark may wait over several glyphs:
  // Sl30ToNaidunia turns 181 113 65 into 212 65 201 207, the nukta passing both the i and its
  // letter.
  const Case cases[] = {
      {"IsfocToSl30", "isfoc", "sl30", Bytes({35, 240, 255, 65}), Bytes({65})},
      {"IsfocToSl30", "isfoc", "sl30", Bytes({204, 65}), Bytes({111, 65, 169})},
      {"IsfocToSl30", "isfoc", "sl30", Bytes({204, 148, 66}), Bytes({111, 148, 66, 169})},
      {"IsfocToSl30", "isfoc", "sl30", Bytes({207, 65}), Bytes({111, 65, 167})},
      {"IsfocToSl30", "isfoc", "sl30", Bytes({205, 66, 209, 67}), Bytes({111, 66, 170, 111, 67, 170})},
      {"IsfocToSl30", "isfoc", "sl30", Bytes({204, 208, 65}), Bytes({111, 111, 65, 169})},
      {"DvwToSl30", "dvw", "sl30", Bytes({133, 201}), Bytes({156})},
      {"Sl30ToIsfoc", "sl30", "isfoc", Bytes({181, 72}), Bytes({70})},
      {"Sl30ToIsfoc", "sl30", "isfoc", Bytes({182, 65}), Bytes({65, 195})},
      {"Sl30ToIsfoc", "sl30", "isfoc", Bytes({72, 171}), Bytes({71, 242})},
      {"Sl30ToIsfoc", "sl30", "isfoc", Bytes({72, 36, 171}), Bytes({71, 242})},
      {"Sl30ToDvw", "sl30", "dvw", Bytes({72, 36, 171}), Bytes({72, 171})},
      {"Sl30ToIsfoc", "sl30", "isfoc", Bytes({72, 124}), Bytes({69, 229, 242})},
      {"Sl30ToIsfoc", "sl30", "isfoc", Bytes({91, 172}), Bytes({124, 201})},
      {"Sl30ToIsfoc", "sl30", "isfoc", Bytes({218, 171}), Bytes({112, 249, 172})},
      {"Sl30ToIsfoc", "sl30", "isfoc", Bytes({72, 172}), Bytes({72, 172})},
      {"Sl30ToIsfoc", "sl30", "isfoc", Bytes({92, 171, 228}), Bytes({163, 228, 242})},
      {"IsfocsdToSl30", "isfocsd", "sl30", Bytes({207, 65}), Bytes({111, 65, 169})},
      {"IsfocsdToSl30", "isfocsd", "sl30", Bytes({77, 204}), Bytes({77})},
      // the byte after a half form that takes no joiner is the next letter, not lost
      {"IsfocsdToSl30", "isfocsd", "sl30", Bytes({98, 65}), Bytes({235, 65})},  // 98 178 is the half form 235
      {"IsfocsdToSl30", "isfocsd", "sl30", Bytes({143, 204, 235}), Bytes({224})},
      {"Sl30ToIsfocsd", "sl30", "isfocsd", Bytes({111, 75, 169}), Bytes({207, 75})},
      {"Sl30ToIsfocsd", "sl30", "isfocsd", Bytes({111, 75, 171, 169}), Bytes({207, 75, 171})},
      {"Sl30ToIsfocsd", "sl30", "isfocsd", Bytes({75, 169}), Bytes({75, 169})},
      {"Sl30ToIsfocsd", "sl30", "isfocsd", Bytes({74, 98}), Bytes({80})},
      {"Sl30ToIsfocsd", "sl30", "isfocsd", Bytes({78, 178, 99}), Bytes({94, 32})},
      {"Sl30ToIsfocsd", "sl30", "isfocsd", Bytes({70, 195, 33}), Bytes({70, 195, 242, 33})},
      {"Sl30ToIsfocsd", "sl30", "isfocsd", Bytes({150, 62}), Bytes({150})},
      {"MacamrutaToSl30", "macamruta", "sl30", Bytes({224, 66}), Bytes({111, 66, 169})},
      {"MacamrutaToSl30", "macamruta", "sl30", Bytes({203, 58}), Bytes({203, 123})},
      // the byte after the joiner that is none of its signs is the next letter, not lost
      {"MacamrutaToSl30", "macamruta", "sl30", Bytes({203, 66}), Bytes({203, 178, 66})},
      {"Sl30ToMacamruta", "sl30", "macamruta", Bytes({89, 89, 36, 72, 171}), Bytes({130, 207})},
      {"MithiToSl30", "mithi", "sl30", Bytes({120, 65}), Bytes({111, 65, 169})},
      {"MithiToSl30", "mithi", "sl30", Bytes({120, 148, 66}), Bytes({111, 148, 66, 169})},
      {"MithiToSl30", "mithi", "sl30", Bytes({120, 162, 65}), Bytes({111, 111, 65, 170})},
      {"MithiToSl30", "mithi", "sl30", Bytes({35, 240, 120}), Bytes({111})},
      {"LokToSl30", "lok", "sl30", Bytes({207, 65, 45, 241}), Bytes({111, 65, 167})},
      {"Sl30ToMithi", "sl30", "mithi", Bytes({72, 171}), Bytes({110})},
      {"Sl30ToMithi", "sl30", "mithi", Bytes({105, 72, 36}), Bytes({105, 72, 242, 242})},
      {"Sl30ToMithi", "sl30", "mithi", Bytes({36, 65, 171}), Bytes({65, 171})},
      {"Sl30ToLok", "sl30", "lok", Bytes({91, 171}), Bytes({124, 201})},
      {"Sl30ToLok", "sl30", "lok", Bytes({181, 218, 171, 65}), Bytes({112, 249, 172, 65, 195})},
      {"Sl30ToLok", "sl30", "lok", Bytes({72, 36}), Bytes({72, 241})},
      {"SulipiToSl30", "sulipi", "sl30", Bytes({65, 36, 172, 164}), Bytes({182, 65})},
      {"Sl30ToSulipi", "sl30", "sulipi", Bytes({181, 72}), Bytes({154})},
      {"Sl30ToSulipi", "sl30", "sulipi", Bytes({181, 65}), Bytes({65, 36})},
      {"Sl30ToSulipi", "sl30", "sulipi", Bytes({113, 65, 72}), Bytes({113, 65, 72, 162})},
      {"Sl30ToSulipi", "sl30", "sulipi", Bytes({113, 72, 171}), Bytes({113, 72, 162, 171})},
      {"Sl30ToKautilya", "sl30", "kautilya", Bytes({113, 72}), Bytes({120, 72, 242})},
      {"Sl30ToKautilya", "sl30", "kautilya", Bytes({72, 36}), Bytes({72, 226})},
      {"Sl30ToKesari", "sl30", "kesari", Bytes({72, 171}), Bytes({228})},
      // a rakar after any other letter keeps the letter
      {"Sl30ToKesari", "sl30", "kesari", Bytes({65, 172}), Bytes({65, 172})},
      {"DuniaToSl30", "dunia", "sl30", Bytes({65, 43}), Bytes({182, 65})},
      {"Sl30ToDunia", "sl30", "dunia", Bytes({181, 72, 171, 65}), Bytes({216, 65, 43})},
      {"Sl30ToShivaji", "sl30", "shivaji", Bytes({92, 165, 72, 171}), Bytes({206, 203})},
      {"ItrToSl30", "itr", "sl30", Bytes({199, 215, 231, 255}), Bytes({253})},
      {"ItrToSl30", "itr", "sl30", Bytes({65, 162, 122, 192}), Bytes({65, 92, 171, 123, 36})},
      {"Sl30ToItr", "sl30", "itr", Bytes({104, 119, 92, 62}), Bytes({243, 92, 255})},
      {"IndicaToSl30", "indica", "sl30", Bytes({65, 184, 164}), Bytes({182, 65})},
      {"Sl30ToIndica", "sl30", "indica", Bytes({68, 36, 68, 65, 36}), Bytes({68, 164, 68, 65})},
      // the nukta right after its letter; the O and AU glyphs; 85 after र and ह, behind the signs under them; ईं
      {"Sl30ToIndica", "sl30", "indica", Bytes({111, 181, 65, 66}), Bytes({111, 65, 184, 66})},
      {"Sl30ToIndica", "sl30", "indica", Bytes({65, 109, 123, 66, 109, 161}), Bytes({65, 244, 66, 245})},
      {"Sl30ToIndica", "sl30", "indica", Bytes({65, 109, 124, 65, 109, 163}), Bytes({65, 244, 162, 65, 245, 252})},
      {"Sl30ToIndica", "sl30", "indica", Bytes({97, 109, 104, 119, 65}), Bytes({97, 85, 109, 104, 119, 85, 65})},
      {"Sl30ToIndica", "sl30", "indica", Bytes({66, 169, 167, 66, 169}), Bytes({167, 90, 66, 169})},
      {"Sl30ToJagran", "sl30", "jagran", Bytes({181, 104, 165, 65}), Bytes({104, 184, 165, 85, 65})},
      {"Shree51ToSl30", "Shree51", "sl30", Bytes({180, 65}), Bytes({173, 65})},
      {"Sl40ToSl30", "sl40", "sl30", Bytes({180}), Bytes({180})},
      {"KrutiToSl30", "kruti", "sl30", Bytes({91, 107, 43}), Bytes({152})},
      {"KrutiToSl30", "kruti", "sl30", Bytes({122, 126}), Bytes({173})},
      {"KrutienToSl30", "krutien", "sl30", Bytes({122, 126}), Bytes({122, 126})},
      {"KrutiToSl30", "kruti", "sl30", Bytes({198, 65}), Bytes({111, 65, 169})},
      {"KrutiToSl30", "kruti", "sl30", Bytes({65, 43}), Bytes({182, 65})},
      // the same rules inside runs of plain letters and blanks, on both sides of them
      {"KrutiToSl30", "kruti", "sl30", Bytes({65, 32, 66, 43, 67}), Bytes({65, 32, 182, 66, 67})},
      {"KrutiToSl30", "kruti", "sl30", Bytes({65, 122, 126, 66}), Bytes({65, 173, 66})},
      {"KrutiToSl30", "kruti", "sl30", Bytes({65, 91, 107, 43, 66}), Bytes({65, 152, 66})},
      {"KrutiToSl30", "kruti", "sl30", Bytes({32, 43, 65}), Bytes({32, 65})},
      // a held reph waits over a glyph that completes no letter, then the run goes on
      {"KrutiToSl30", "kruti", "sl30", Bytes({65, 198, 148, 65, 66}), Bytes({65, 111, 148, 65, 169, 66})},
      {"KrutiToSl30", "kruti", "sl30", std::string(1000, 'A'), std::string(1000, 'A')},
      {"WebduniaToSl30", "webdunia", "sl30", Bytes({85, 104, 165}), Bytes({233})},
      {"WebduniaToSl30", "webdunia", "sl30", Bytes({210, 65}), Bytes({47, 178, 65})},  // the "/" of its row
      {"JagranToSl30", "jagran", "sl30", Bytes({85, 65}), Bytes({65})},
      {"NaiduniaToSl30", "naidunia", "sl30", Bytes({212, 65, 207}), Bytes({113, 65})},
      {"NaiduniaToSl30", "naidunia", "sl30", Bytes({212, 65, 66, 207}), Bytes({212, 65, 66, 207})},
      {"TamvoToSl30", "tamvo", "sl30", Bytes({65, 207, 60}), Bytes({65, 207})},
      {"SaharaToSl30", "sahara", "sl30", Bytes({65, 92}), Bytes({182, 65})},
      {"DvonilToSl30", "Dvonil", "sl30", Bytes({111, 216, 111, 65}), Bytes({232, 96, 111, 65})},
      {"Sl30ToKruti", "sl30", "kruti", Bytes({72, 165, 181, 65}), Bytes({151, 65, 43})},
      {"Sl30ToKrutien", "sl30", "krutien", Bytes({92, 171, 36}), Bytes({221})},
      {"Sl30ToWebdunia", "sl30", "webdunia", Bytes({36, 62, 181, 65}), Bytes({85, 65, 43})},
      {"Sl30ToDvonil", "sl30", "Dvonil", Bytes({181, 65}), Bytes({65, 201})},
      {"Sl30ToJagran", "sl30", "jagran", Bytes({71, 36, 72, 36}), Bytes({71, 164, 72})},
      {"Sl30ToNaidunia", "sl30", "naidunia", Bytes({113, 190}), Bytes({212, 190, 207})},
      {"Sl30ToNaidunia", "sl30", "naidunia", Bytes({113, 32, 65}), Bytes({212, 32, 65, 207})},
      {"Sl30ToNaidunia", "sl30", "naidunia", Bytes({65, 113, 33}), Bytes({65, 212, 33, 207})},
      {"Sl30ToNaidunia", "sl30", "naidunia", Bytes({181, 113, 65}), Bytes({212, 65, 201, 207})},
      {"Sl30ToTamvo", "sl30", "tamvo", Bytes({113, 72, 171, 65}), Bytes({212, 199, 65, 207})},
      {"Sl30ToSahara", "sl30", "sahara", Bytes({113, 72}), Bytes({103, 72, 105})},
      {"Sl30ToSahara", "sl30", "sahara", Bytes({73, 171}), Bytes({183, 212})},
      // a letter without a rakar glyph keeps the letter
      {"Sl30ToSahara", "sl30", "sahara", Bytes({65, 171}), Bytes({65, 171})},
      {"Sl30ToKruti", "sl30", "kruti", "(((Ab$)))" + Bytes({36}), "(((Ab$)))"},
      {"Sl30ToIsfocsd", "sl30", "isfocsd", "(((xy)))", "(((xy)))"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run lists all the rows that a changed
  // rule affects.
  for (const Case& c : cases) {
    // Show turns both sides into decimal lists such as [111 65 169], which keeps bytes above 127
    // readable in the report and lets them be matched against the rows above. The engine and input
    // are added because the rows have no names.
    EXPECT_EQ(Show(RunCase(c, folder)), Show(c.expected)) << c.engine << " " << Show(c.input);
  }
}

// The closing pass of Sl30ToIsfoc on its own: a sign behind the spacer of a glyph that takes one moves in front of
// it; a text that ends on the spacer is read no further than its end.
// The nukta typed after its letter, or after the letter's vowel sign, goes before the letter in sl30; one with no
// letter before it, or after a letter that has its nukta already, is read as it stands. The writers of faces that
// type it so put it after the letter; those without a nukta glyph write their own nukta letters or leave it out.
TEST(IsfocSmallSl30Rules, TheNuktaTypedAfterItsLetterGoesBeforeIt) {
  // The same identity tables as in the first test, so a 181 or 182 that appears in front of a
  // letter, or a nukta byte that moves, is the work of the engine.
  Sl30RuleFolder folder;
  // In webdunia 43 is the nukta: 73 119 43 becomes 182 73 119, reaching back over one vowel sign,
  // while 73 119 121 43 stays as typed because two signs lie between. Which bytes count as letters
  // depends on the engine: 65 43 is left alone here, but kruti makes 182 65 of it in the first
  // test. With a held reph the nukta still goes directly before its letter, so isfoc 204 73 195
  // gives 111 182 73 169. When writing, mithi has its own glyphs for 181 73 (220 116) but drops
  // the nukta of 181 79.
  const Case cases[] = {
      {"WebduniaToSl30", "webdunia", "sl30", Bytes({73, 43}), Bytes({182, 73})},
      {"WebduniaToSl30", "webdunia", "sl30", Bytes({73, 119, 43}), Bytes({182, 73, 119})},
      {"WebduniaToSl30", "webdunia", "sl30", Bytes({43, 73}), Bytes({43, 73})},
      {"WebduniaToSl30", "webdunia", "sl30", Bytes({182, 73, 43}), Bytes({182, 73, 43})},
      {"WebduniaToSl30", "webdunia", "sl30", Bytes({73, 119, 121, 43}), Bytes({73, 119, 121, 43})},
      {"WebduniaToSl30", "webdunia", "sl30", Bytes({65, 43}), Bytes({65, 43})},
      {"KautilyaToSl30", "kautilya", "sl30", Bytes({73, 43, 98}), Bytes({182, 73, 98})},
      {"IsfocToSl30", "isfoc", "sl30", Bytes({96, 195, 104}), Bytes({182, 96, 104})},
      {"IsfocToSl30", "isfoc", "sl30", Bytes({204, 73, 195}), Bytes({111, 182, 73, 169})},
      {"LokToSl30", "lok", "sl30", Bytes({79, 119, 195}), Bytes({182, 79, 119})},
      {"IsfocsdToSl30", "isfocsd", "sl30", Bytes({73, 184}), Bytes({182, 73})},
      {"DvonilToSl30", "Dvonil", "sl30", Bytes({73, 201}), Bytes({182, 73})},
      {"SaharaToSl30", "sahara", "sl30", Bytes({73, 201}), Bytes({182, 73})},
      {"ShivajiToSl30", "shivaji", "sl30", Bytes({79, 109, 44}), Bytes({182, 79, 109})},
      // क and फ take their trail mark in sl30
      {"KesariToSl30", "kesari", "sl30", Bytes({130, 129, 215, 129, 247, 114}),
       Bytes({181, 72, 36, 181, 92, 36, 181, 73})},
      {"Sl30ToKautilya", "sl30", "kautilya", Bytes({181, 79, 119}), Bytes({79, 43, 119})},
      {"Sl30ToShivaji", "sl30", "shivaji", Bytes({181, 79, 119}), Bytes({79, 44, 119})},
      {"Sl30ToShivaji", "sl30", "shivaji", Bytes({182, 92, 119}), Bytes({212, 119})},
      {"Sl30ToKesari", "sl30", "kesari", Bytes({181, 72, 182, 83}), Bytes({130, 129, 217})},
      {"Sl30ToKesari", "sl30", "kesari", Bytes({189, 182, 109, 98}), Bytes({239, 114, 98})},
      {"Sl30ToKesari", "sl30", "kesari", Bytes({181, 96, 104}), Bytes({96, 104})},
      {"Sl30ToMithi", "sl30", "mithi", Bytes({181, 73, 119}), Bytes({220, 116, 119})},
      {"Sl30ToMithi", "sl30", "mithi", Bytes({181, 79, 119}), Bytes({79, 119})},
  };
  // Both directions share this loop, so a change to how an engine places the nukta should be
  // checked against the rows of its opposite as well.
  for (const Case& c : cases) {
    EXPECT_EQ(Show(RunCase(c, folder)), Show(c.expected)) << c.engine << " " << Show(c.input);
  }
}

// Calls the pass without its engine, so the cases can hold glyph orders directly instead of
// finding sl30 input that leads to them. In these rows 242 is the spacer, 70 a glyph that takes
// one, 65 a glyph that does not, and 228 and 229 are signs.
TEST(IsfocSmallSl30Rules, ReorderIsfocMarks) {
  Sl30RuleFolder folder;
  DataFolder data(folder.path());
  // A spacer changes places with one sign: 70 242 229 228 becomes 70 229 242 228, and the 228
  // stays behind it. The pass then goes on through the text, so in 70 242 228 242 229 both spacers
  // move, giving 70 228 242 229 242. After 65 nothing moves. The last two rows end on the spacer
  // or before it, where there is no following byte to look at.
  const std::pair<std::string, std::string> cases[] = {
      {Bytes({70, 242, 228}), Bytes({70, 228, 242})},
      {Bytes({65, 242, 228}), Bytes({65, 242, 228})},
      {Bytes({70, 242, 229, 228}), Bytes({70, 229, 242, 228})},
      {Bytes({70, 242, 228, 242, 229}), Bytes({70, 228, 242, 229, 242})},
      {Bytes({70, 242}), Bytes({70, 242})},
      {Bytes({70}), Bytes({70})},
  };
  for (const auto& [text, expected] : cases) {
    TestConverter fc("", data);
    // The pass works on what an engine has already written, so the text goes straight into
    // OutputBuffer. The converter's source text plays no part, and no pair tables are loaded.
    fc.OutputBuffer.assign(text);
    ReorderIsfocMarks(fc);
    // Reads OutputBuffer itself, since the pass rewrites it in place and returns nothing that the
    // test uses.
    EXPECT_EQ(Show(fc.OutputBuffer.str()), Show(expected)) << Show(text);
  }
}

// Every overflow title of these engines at the step that makes its check: spaces fill OutputBuffer to `filled`
// bytes, so the next checked append fails ("" as the trigger reaches the check after the last byte).
TEST(IsfocSmallSl30Rules, EveryCheckFailsWithItsTitle) {
  // The identity tables matter here as well: an ordinary letter adds one byte to the output, so
  // the fill level at which a check is reached can be counted from the input.
  Sl30RuleFolder folder;
  // An input that brings one engine to one particular check, with the title that this check must
  // report.
  struct TitleCase {
    const char* engine;
    const char* from;
    const char* to;
    // Number of spaces put before the trigger. With 1001 the trigger's first checked append fails.
    // A smaller number lets a rule write some bytes first: Sl30ToIsfoc at 1000 turns 182 65 into
    // 65 195, so the letter brings the buffer to 1001 and the nukta after it is refused.
    size_t filled;
    // The bytes after the spaces, which choose the rule and so the check that is reached. When it
    // is empty, the spaces alone have to run into the check made at the end of the text.
    std::string trigger;
    // Compared exactly, including case: for Sl30ToIsfoc a space gives "Error@S_2_Isf" and a letter
    // "Error@S_2_ISf", which are two different checks.
    const char* title;
  };
  // A check fails once 1001 bytes are held, so a kruti text of 1000 letters converts in the first
  // test while 1001 letters fail here at the end. The title shows where the text stopped: 1000
  // letters and "A+" pass the nukta rule's check and fail at the closing one, while 1001 letters
  // and "A+" already fail in the nukta rule. Glyphs written without a check can run past the
  // limit, so 3000 times "z~" is stopped by the closing check, or by the nukta rule when "A+"
  // follows.
  const TitleCase cases[] = {
      {"IsfocToSl30", "isfoc", "sl30", 1001, " ", "Error@ISf_2_S"},
      {"IsfocToSl30", "isfoc", "sl30", 1001, Bytes({204}), "Error@ISf_2_S"},
      {"IsfocToSl30", "isfoc", "sl30", 1001, "", "Error@ISf_2_S"},
      {"DvwToSl30", "dvw", "sl30", 1001, Bytes({133, 201}), "Error@ISf_2_S"},
      {"Sl30ToIsfoc", "sl30", "isfoc", 1001, " ", "Error@S_2_Isf"},
      {"Sl30ToIsfoc", "sl30", "isfoc", 1001, "A", "Error@S_2_ISf"},
      {"Sl30ToIsfoc", "sl30", "isfoc", 1001, Bytes({181, 72}), "Error@Isf_N_C"},
      {"Sl30ToIsfoc", "sl30", "isfoc", 1000, Bytes({182, 65}), "Error@S_2_ISf"},
      {"Sl30ToDvw", "sl30", "dvw", 1001, Bytes({72, 171}), "Error@S_2_ISf"},
      {"IsfocsdToSl30", "isfocsd", "sl30", 1001, " ", "Error@S3_2_S4"},
      {"IsfocsdToSl30", "isfocsd", "sl30", 1001, Bytes({207}), "Error@ISf_2_S"},
      {"IsfocsdToSl30", "isfocsd", "sl30", 1001, Bytes({143, 204, 235}), "Error@ISf_2_S"},
      {"IsfocsdToSl30", "isfocsd", "sl30", 1001, "A", "Error@S3_2_S4"},
      {"Sl30ToIsfocsd", "sl30", "isfocsd", 1001, " ", "Error@S3_2_S4"},
      {"Sl30ToIsfocsd", "sl30", "isfocsd", 1001, Bytes({74, 98}), "Error@S_2_Sul"},
      {"Sl30ToIsfocsd", "sl30", "isfocsd", 1000, Bytes({181, 65}), "Error@S_2_ISf"},
      {"Sl30ToIsfocsd", "sl30", "isfocsd", 999, Bytes({111, 75, 169}), "Error@Suc_2_S"},
      {"MacamrutaToSl30", "macamruta", "sl30", 1001, Bytes({224}), "Error@ISf_2_S"},
      {"MacamrutaToSl30", "macamruta", "sl30", 1001, "A", "Error@S3_2_S4"},
      {"Sl30ToMacamruta", "sl30", "macamruta", 1001, Bytes({89, 89}), "Error@S_2_Sul"},
      {"Sl30ToMacamruta", "sl30", "macamruta", 1001, "A", "Error@S3_2_S4"},
      {"MithiToSl30", "mithi", "sl30", 1001, " ", "Error@ISf_2_S"},
      {"LokToSl30", "lok", "sl30", 1001, "", "Error@ISf_2_S"},
      {"Sl30ToMithi", "sl30", "mithi", 1001, " ", "Error@S_2_Isf"},
      {"Sl30ToMithi", "sl30", "mithi", 1001, "", "Error@S_2_ISf"},
      {"Sl30ToLok", "sl30", "lok", 1000, Bytes({181, 65}), "Error@S_2_ISf"},
      {"SulipiToSl30", "sulipi", "sl30", 1001, " ", "Error@Sul_2_S"},
      {"SulipiToSl30", "sulipi", "sl30", 1001, Bytes({65, 36}), "Error@Akr_2_Suc"},
      {"SulipiToSl30", "sulipi", "sl30", 1001, "", "Error@Sul_2_S"},
      {"Sl30ToSulipi", "sl30", "sulipi", 1001, Bytes({113}), "Error@S_2_Suc"},
      {"Sl30ToSulipi", "sl30", "sulipi", 1001, Bytes({72, 171}), "Error@S_2_Sul"},
      {"Sl30ToSulipi", "sl30", "sulipi", 1000, Bytes({181, 65}), "Error@S_2_ISf"},
      {"KautilyaToSl30", "kautilya", "sl30", 1001, " ", "Error@Sul_2_S"},
      {"KautilyaToSl30", "kautilya", "sl30", 1001, "A", "Error@ISf_2_S"},
      {"KautilyaToSl30", "kautilya", "sl30", 1001, "", "Error@S4_2_S3"},
      {"KesariToSl30", "kesari", "sl30", 1001, "A", "Error@ISf_2_S"},
      {"KesariToSl30", "kesari", "sl30", 1001, "", "Error@S4_2_S3"},
      {"DuniaToSl30", "dunia", "sl30", 1001, Bytes({65, 43}), "Error@Sul_2_S"},
      {"ShivajiToSl30", "shivaji", "sl30", 1001, " ", "Error@S4_2_S3"},
      {"ShivajiToSl30", "shivaji", "sl30", 1001, Bytes({34}), "Error@ISf_2_S"},
      {"ShivajiToSl30", "shivaji", "sl30", 1001, "A", "Error@S4_2_S3"},
      {"ItrToSl30", "itr", "sl30", 1001, Bytes({215}), "Error@ISf_2_S"},
      {"ItrToSl30", "itr", "sl30", 1001, "A", "Error@Sul_2_S"},
      {"IndicaToSl30", "indica", "sl30", 1001, Bytes({65, 184}), "Error@Akr_2_Suc"},
      {"IndicaToSl30", "indica", "sl30", 1001, Bytes({114, 230}), "Error@Sul_2_S"},
      {"IndicaToSl30", "indica", "sl30", 1001, "A", "Error@S4_2_S3"},
      {"JagranToSl30", "jagran", "sl30", 1001, "", "Error@S4_2_S3"},
      {"Sl30ToKautilya", "sl30", "kautilya", 1001, Bytes({113, 72}), "Error@S_2_Suc"},
      {"Sl30ToKautilya", "sl30", "kautilya", 1001, "A", "Error@S_2_ISf"},
      {"Sl30ToKesari", "sl30", "kesari", 1001, Bytes({65, 171}), "Error@S_2_Sul"},
      {"Sl30ToKesari", "sl30", "kesari", 1001, " ", "Error@S_2_Isf"},
      {"Sl30ToDunia", "sl30", "dunia", 1000, Bytes({181, 65}), "Error@S_2_ISf"},
      {"Sl30ToShivaji", "sl30", "shivaji", 1001, Bytes({72, 171}), "Error@S_2_ISf"},
      {"Sl30ToShivaji", "sl30", "shivaji", 1001, "A", "Error@S3_2_S4"},
      {"Sl30ToItr", "sl30", "itr", 1001, Bytes({104, 119}), "Error@ISf_2_S"},
      {"Sl30ToIndica", "sl30", "indica", 1001, Bytes({72, 171}), "Error@S_2_Sul"},
      {"Sl40ToSl30", "sl40", "sl30", 1001, "A", "Error@S4_2_S3"},
      {"XdevngToSl30", "xdevng", "sl30", 1001, Bytes({35}), "Error@Sul_2_S"},
      {"XdevngToSl30", "xdevng", "sl30", 1001, "A", "Error@S4_2_S3"},
      {"KrutiToSl30", "kruti", "sl30", 1001, Bytes({65, 43}), "Error@Akr_2_Suc"},
      {"KrutiToSl30", "kruti", "sl30", 1001, "A", "Error@ISf_2_S"},
      // letters up to the limit and past it, and glyphs that no check guards far past it (z~ is one byte)
      {"KrutiToSl30", "kruti", "sl30", 0, std::string(1001, 'A'), "Error@ISf_2_S"},
      {"KrutiToSl30", "kruti", "sl30", 0, std::string(1000, 'A') + "A+", "Error@ISf_2_S"},
      {"KrutiToSl30", "kruti", "sl30", 0, std::string(1001, 'A') + "A+", "Error@Akr_2_Suc"},
      {"KrutiToSl30", "kruti", "sl30", 0, Repeated("z~", 3000), "Error@ISf_2_S"},
      {"KrutiToSl30", "kruti", "sl30", 0, Repeated("z~", 3000) + "A+", "Error@Akr_2_Suc"},
      {"KrutiToSl30", "kruti", "sl30", 0, Repeated("[k+", 3000), "Error@ISf_2_S"},
      {"WebduniaToSl30", "webdunia", "sl30", 1001, "A", "Error@Sul_2_S"},
      {"NaiduniaToSl30", "naidunia", "sl30", 1001, Bytes({65, 200}), "Error@Akr_2_Suc"},
      {"NaiduniaToSl30", "naidunia", "sl30", 999, Bytes({212, 65, 207}), "Error@Suc_2_S"},
      {"DvonilToSl30", "Dvonil", "sl30", 1001, "A", "Error@S3_2_S4"},
      {"Sl30ToSl40", "sl30", "sl40", 1001, "A", "Error@S3_2_S4"},
      {"Sl30ToKruti", "sl30", "kruti", 1001, " ", "Error@S_2_Isf"},
      {"Sl30ToKruti", "sl30", "kruti", 1001, Bytes({72, 171}), "Error@S_2_ISf"},
      {"Sl30ToWebdunia", "sl30", "webdunia", 1000, Bytes({181, 65}), "Error@S_2_ISf"},
      {"Sl30ToWebdunia", "sl30", "webdunia", 1001, "A", "Error@S_2_Sul"},
      {"Sl30ToJagran", "sl30", "jagran", 1001, Bytes({72, 171}), "Error@S_2_Sul"},
      {"Sl30ToNaidunia", "sl30", "naidunia", 1001, Bytes({113}), "Error@ISf_2_S"},
      {"Sl30ToNaidunia", "sl30", "naidunia", 1000, Bytes({181, 65}), "Error@S_2_ISf"},
      {"Sl30ToTamvo", "sl30", "tamvo", 1001, Bytes({72, 171}), "Error@S_2_Sul"},
      {"Sl30ToSahara", "sl30", "sahara", 1001, Bytes({73, 171}), "Error@S_2_Sul"},
      {"Sl30ToDvonil", "sl30", "Dvonil", 1001, Bytes({92, 171}), "Error@S_2_Sul"},
  };
  for (const TitleCase& c : cases) {
    // The folder and converter are made anew for every row, because a conversion that has thrown
    // leaves a filled buffer behind.
    DataFolder data(folder.path());
    // The spaces come first and are written one for one, so the buffer holds exactly `filled`
    // bytes when the engine reaches the trigger.
    TestConverter fc(std::string(c.filled, ' ') + c.trigger, data);
    // Stands outside the try block, so a failure while loading tables is not mistaken for the
    // overflow that the row expects.
    fc.LoadPairTables(c.from, c.to);
    try {
      // An engine missing from the registry is not called, and the row then ends in the failure on
      // the next line, as it does when an engine returns normally.
      if (Engine engine = FindEngine(c.engine)) engine(fc);
      // Reached when nothing was thrown, which means that the check is gone, has moved, or allows
      // more bytes than the row assumes. The other rows still run.
      ADD_FAILURE() << c.engine << " " << Show(c.trigger) << ": " << c.title << " did not fail";
    } catch (const ConversionFailure& f) {
      // The title is what tells the checks of one engine apart, so this comparison proves that the
      // intended step failed and not an earlier or later one.
      EXPECT_EQ(f.title, c.title) << c.engine << " " << Show(c.trigger);
      // The message is the same for all the rows, so it adds nothing about the place; it confirms
      // that the failure is the overflow and not another kind.
      EXPECT_EQ(f.text, "Array out of bound!");
    }
  }
}

}  // namespace
}  // namespace fonts_test
