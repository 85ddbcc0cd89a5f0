// The rules of the sl30-group engines of tarunbharat, udgam, uni, jmjteleprinter and the nine families of the shared
// forms, on identity tables (row b holds byte b): a lookup shows as the byte itself and every other output byte
// comes from a rule. The font-to-hub engines end with the hub's composing pass, which leaves these texts alone.
#include <gtest/gtest.h>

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

// The families and their engines: each pair of files filled with identity rows.
struct Sl30Family {
  const char* key;
  const char* toHub;
  const char* fromHub;
  const char* files[2];
};
constexpr Sl30Family kFamilies[] = {
    {"tarunbharat", "TarunbharatToSl30", "Sl30ToTarunbharat", {"tbddev01.prv", "tbddev03.prv"}},
    {"udgam", "UdgamToSl30", "Sl30ToUdgam", {"udgdev01.prv", "udgdev03.prv"}},
    {"uni", "UniToSl30", "Sl30ToUni", {"unidev01.prv", "unidev03.prv"}},
    {"jmjteleprinter", "JmjteleprinterToSl30", "Sl30ToJmjteleprinter", {"jmjdev01.prv", "jmjdev03.prv"}},
    {"mahatimes", "MahatimesToSl30", "Sl30ToMahatimes", {"mahdev01.prv", "mahdev03.prv"}},
    {"mgshree", "MgshreeToSl30", "Sl30ToMgshree", {"mgsdev01.prv", "mgsdev03.prv"}},
    {"Shree1SilverComm", "Shree1SilverCommToSl30", "Sl30ToShree1SilverComm", {"slpdev05.prv", "slpdev07.prv"}},
    {"Aalekh", "AalekhToSl30", "Sl30ToAalekh", {"alkdev01.prv", "alkdev03.prv"}},
    {"prakashak", "PrakashakToSl30", "Sl30ToPrakashak", {"prkdev01.prv", "prkdev03.prv"}},
    {"MarathiSharada", "MarathiSharadaToSl30", "Sl30ToMarathiSharada", {"Shardadev01.prv", "Shardadev03.prv"}},
    {"winkeymono", "WinkeymonoToSl30", "Sl30ToWinkeymono", {"wnkdev04.prv", "wnkdev06.prv"}},
    {"shashwati", "ShashwatiToSl30", "Sl30ToShashwati", {"shsdev01.prv", "shsdev06.prv"}},
    {"shreepireted", "ShreepiretedToSl30", "Sl30ToShreepireted", {"slpdev01.prv", "slpdev03.prv"}},
};

class RuleFolder : public engine_test::TempFolder {
 public:
  RuleFolder() {
    Write("setkarvelo.txt", "");
    for (const Sl30Family& f : kFamilies) {
      for (const char* file : f.files) Write(file, engine_test::IdentityRows());
    }
  }
};

const Sl30Family& FamilyOf(const std::string& engine) {
  for (const Sl30Family& f : kFamilies) {
    if (engine == f.toHub || engine == f.fromHub) return f;
  }
  throw std::invalid_argument(engine);
}

// Runs an engine after loading the pair of its direction, as the class operations do.
std::string RunEngine(const RuleFolder& folder, const std::string& engine, const std::string& input) {
  const Sl30Family& f = FamilyOf(engine);
  const bool toHub = engine == f.toHub;
  DataFolder data(folder.path());
  TestConverter fc(input, data);
  fc.LoadPairTables(toHub ? f.key : "sl30", toHub ? "sl30" : f.key);
  glyphrecoder::Engine run = glyphrecoder::FindEngine(engine);
  if (run == nullptr) throw std::invalid_argument(engine + " is not registered");
  run(fc);
  return fc.GetOutput().str();
}

struct Case {
  const char* name;
  const char* engine;
  std::string input;
  std::string expected;
};

TEST(Sl30GroupRules, EachRuleOnIdentityTables) {
  RuleFolder folder;
  const std::string run = "(((" + Bytes({97, 98, 99}) + ")))";
  const Case cases[] = {
      // tarunbharat
      {"tbd spacer a vanishes", "TarunbharatToSl30", Bytes({107, 97, 107}), Bytes({107, 107})},
      {"tbd nukta before its letter", "TarunbharatToSl30", Bytes({107, 41}), Bytes({182, 107})},
      {"tbd lone nukta", "TarunbharatToSl30", Bytes({41}), ""},
      {"tbd two nuktas", "TarunbharatToSl30", Bytes({41, 41}), Bytes({182})},
      // the rules of ख with the nukta write the letter once the nukta stands before it
      {"tbd kha with nukta", "TarunbharatToSl30", Bytes({71, 41, 104}), Bytes({182, 73})},
      {"tbd half kha with nukta", "TarunbharatToSl30", Bytes({71, 41}), Bytes({182, 187})},
      {"tbd four-byte rule", "TarunbharatToSl30", Bytes({94, 45, 71, 104}), Bytes({138})},
      {"tbd rows 19 and 21 both", "TarunbharatToSl30", Bytes({94, 45, 64, 104}), Bytes({140})},
      // a rule arms the rewrite, so the "p" after it takes the "'" into the i with anusvara
      {"tbd rewrite armed by a rule", "TarunbharatToSl30", Bytes({111, 111, 112, 39}), Bytes({130, 113})},
      {"tbd slot closed by an arm byte", "TarunbharatToSl30", Bytes({112, 100, 39}), Bytes({112, 100, 39})},
      {"tbd blanks", "TarunbharatToSl30", Bytes({9, 32}), Bytes({9, 32})},
      {"sl30 to tbd i with anusvara", "Sl30ToTarunbharat", Bytes({113, 107}), Bytes({112, 107, 39})},
      {"sl30 to tbd i over a blank", "Sl30ToTarunbharat", Bytes({113, 32, 107}), Bytes({112, 32, 107, 39})},
      // the anusvara follows the letter it belongs to, also one that tarunbharat's own anchor glyphs leave out
      {"sl30 to tbd i with anusvara on ha", "Sl30ToTarunbharat", Bytes({113, 104, 88}), Bytes({112, 104, 39, 88})},
      {"sl30 to tbd spacer after ka", "Sl30ToTarunbharat", Bytes({72, 36}), Bytes({72, 97})},
      {"sl30 to tbd spacer two back", "Sl30ToTarunbharat", Bytes({72, 119, 36}), Bytes({72, 119, 97})},
      {"sl30 to tbd no spacer", "Sl30ToTarunbharat", Bytes({80, 36}), Bytes({80})},
      {"sl30 to tbd mark at the start", "Sl30ToTarunbharat", Bytes({36}), ""},
      // the nukta is written where the tarunbharat reader takes it: ")" after the letter
      {"sl30 to tbd nukta", "Sl30ToTarunbharat", Bytes({181, 107}), Bytes({107, 41})},
      {"sl30 to tbd nukta at the end", "Sl30ToTarunbharat", Bytes({181}), ""},
      {"sl30 to tbd rule", "Sl30ToTarunbharat", Bytes({72, 172}), Bytes({129})},
      {"sl30 to tbd English run", "Sl30ToTarunbharat", run, run},
      // udgam
      {"udgam nukta", "UdgamToSl30", Bytes({107, 187}), Bytes({182, 107})},
      {"udgam four-byte rule", "UdgamToSl30", Bytes({100, 134, 109, 104}), Bytes({134})},
      {"udgam alternative place", "UdgamToSl30", Bytes({91, 161}), Bytes({174})},
      {"sl30 to udgam nukta", "Sl30ToUdgam", Bytes({181, 107}), Bytes({107, 187})},
      {"sl30 to udgam marks dropped", "Sl30ToUdgam", Bytes({72, 36, 76, 62}), Bytes({72, 76})},
      {"sl30 to udgam rule", "Sl30ToUdgam", Bytes({72, 165}), Bytes({252})},
      {"sl30 to udgam English run", "Sl30ToUdgam", run, run},
      // uni
      {"uni glyphs without text", "UniToSl30", Bytes({164, 181, 182, 107}), Bytes({107})},
      {"uni nukta", "UniToSl30", Bytes({100, 36}), Bytes({182, 100})},
      {"uni kha with nukta", "UniToSl30", Bytes({185, 36}), Bytes({182, 73})},
      {"uni i with anusvara", "UniToSl30", Bytes({231, 100, 162}), Bytes({113, 100})},
      {"uni anusvara without a slot", "UniToSl30", Bytes({162}), Bytes({162})},
      // a vowel sign ends the cluster: the anusvara after it stays where it is
      {"uni slot closed by a sign", "UniToSl30", Bytes({231, 100, 230, 162}), Bytes({231, 100, 230, 162})},
      {"uni three-byte rule", "UniToSl30", Bytes({190, 247, 215}), Bytes({141})},
      // an i after an armed slot closes it and opens its own
      {"uni second i takes the anusvara", "UniToSl30", Bytes({231, 100, 231, 107, 162}), Bytes({231, 100, 113, 107})},
      {"uni i's slot unarmed before the anusvara", "UniToSl30", Bytes({231, 100, 231, 162}),
       Bytes({231, 100, 231, 162})},
      {"uni nukta after the i", "UniToSl30", Bytes({231, 36, 107}), Bytes({182, 231, 107})},
      // a glyph that closes an armed slot is then read as any glyph: a rule, a nukta after it
      {"uni rule closes the slot", "UniToSl30", Bytes({231, 100, 232, 162}), Bytes({231, 100, 116})},
      {"uni sign with a nukta closes the slot", "UniToSl30", Bytes({231, 100, 230, 36}), Bytes({231, 100, 182, 230})},
      {"sl30 to uni spacer", "Sl30ToUni", Bytes({72, 36}), Bytes({72, 164})},
      {"sl30 to uni i with anusvara", "Sl30ToUni", Bytes({113, 107}), Bytes({231, 107, 162})},
      {"sl30 to uni nukta", "Sl30ToUni", Bytes({181, 107}), Bytes({107, 36})},
      {"sl30 to uni nukta on the held i's letter", "Sl30ToUni", Bytes({113, 181, 107}), Bytes({231, 107, 36, 162})},
      {"sl30 to uni 85 after ह, then the held anusvara", "Sl30ToUni", Bytes({113, 104, 90}),
       Bytes({231, 104, 85, 162, 90})},
      {"sl30 to uni ई", "Sl30ToUni", Bytes({66, 169}), Bytes({168})},
      // uni's 90 is ट्व: the O and AU glyphs take the reph and the anusvara apart
      {"sl30 to uni O with reph and anusvara", "Sl30ToUni", Bytes({109, 126}), Bytes({244, 252, 162})},
      {"sl30 to uni AU with reph and anusvara", "Sl30ToUni", Bytes({109, 164}), Bytes({245, 252, 162})},
      {"sl30 to uni O with the anusvara", "Sl30ToUni", Bytes({109, 124}), Bytes({244, 162})},
      {"sl30 to uni rule", "Sl30ToUni", Bytes({78, 178, 100}), Bytes({74})},
      {"sl30 to uni O, then a letter with its spacer", "Sl30ToUni", Bytes({109, 123, 72, 36}), Bytes({244, 72, 164})},
      {"sl30 to uni English run", "Sl30ToUni", run, run},
      // jmjteleprinter
      {"jmj capitals", "JmjteleprinterToSl30", Bytes({65, 66, 32, 67, 68}),
       "(((" + Bytes({65, 66}) + ")))" + " " + "(((" + Bytes({67, 68}) + ")))"},
      {"jmj capital joins a run", "JmjteleprinterToSl30", run + "A", "(((" + Bytes({97, 98, 99, 65}) + ")))"},
      {"jmj nukta", "JmjteleprinterToSl30", Bytes({107, 150}), Bytes({182, 107})},
      {"jmj kha with nukta", "JmjteleprinterToSl30", Bytes({98, 36}), Bytes({182, 73})},
      {"jmj i with anusvara", "JmjteleprinterToSl30", Bytes({91, 100, 95}), Bytes({113, 100})},
      {"jmj four-byte rule", "JmjteleprinterToSl30", Bytes({174, 96, 167, 47}), Bytes({142})},
      {"sl30 to jmj marks looked up", "Sl30ToJmjteleprinter", Bytes({72, 36, 62}), Bytes({72, 36, 62})},
      {"sl30 to jmj i with anusvara", "Sl30ToJmjteleprinter", Bytes({113, 107}), Bytes({91, 107, 95})},
      {"sl30 to jmj nukta", "Sl30ToJmjteleprinter", Bytes({181, 107}), Bytes({107, 36})},
      {"sl30 to jmj rule", "Sl30ToJmjteleprinter", Bytes({72, 171}), Bytes({230})},
      // the plain form and its neighbours
      {"plain", "MgshreeToSl30", Bytes({107, 32, 255}), Bytes({107, 32, 255})},
      {"mgshree nukta after its letter", "MgshreeToSl30", Bytes({107, 184, 108}), Bytes({182, 107, 108})},
      {"mgshree $ nukta after its letter", "MgshreeToSl30", Bytes({107, 36, 108}), Bytes({182, 107, 108})},
      // (row 184 of these tables reads 184 36)
      {"mgshree nukta after a blank goes through its row", "MgshreeToSl30", Bytes({32, 184}), Bytes({32, 184, 36})},
      {"other plain forms read 184 by its row", "WinkeymonoToSl30", Bytes({107, 184}), Bytes({107, 184, 36})},
      {"plain empty", "WinkeymonoToSl30", "", ""},
      {"aalekh caret rakar", "AalekhToSl30", Bytes({180}), Bytes({173, 180})},
      {"aalekh ru", "AalekhToSl30", Bytes({114, 140}), Bytes({233})},
      {"aalekh no pair", "AalekhToSl30", Bytes({114, 107}), Bytes({114, 107})},
      {"shashwati brace a", "ShashwatiToSl30", Bytes({123, 97}), Bytes({123})},
      {"shashwati brace b", "ShreepiretedToSl30", Bytes({123, 98}), Bytes({123, 98})},
      // mahatimes
      {"maha nukta", "MahatimesToSl30", Bytes({107, 36}), Bytes({182, 107})},
      // the nukta goes before its own letter, whatever the letters before it
      {"maha nukta after two letters", "MahatimesToSl30", Bytes({107, 107, 36}), Bytes({107, 182, 107})},
      {"maha nukta after three letters", "MahatimesToSl30", Bytes({107, 107, 107, 36}), Bytes({107, 107, 182, 107})},
      {"maha marks", "MahatimesToSl30", Bytes({36, 62, 107}), Bytes({107})},
      {"maha i with reph", "MahatimesToSl30", Bytes({237, 107}), Bytes({111, 107, 169})},
      {"maha i with reph over a blank", "MahatimesToSl30", Bytes({237, 32, 107}), Bytes({111, 32, 107, 169})},
      {"maha i with reph and anusvara", "MahatimesToSl30", Bytes({236, 107}), Bytes({111, 107, 170})},
      {"maha half form and E", "MahatimesToSl30", Bytes({114, 244}), Bytes({114, 123})},
      {"maha half form and AI", "MahatimesToSl30", Bytes({114, 245}), Bytes({114, 161})},
      {"maha half form and stem", "MahatimesToSl30", Bytes({114, 230}), Bytes({114})},
      {"maha half form at the end", "MahatimesToSl30", Bytes({114}), Bytes({114, 178})},
      // the byte after a half form is kept: the letter is not swallowed
      {"maha half form keeps the letter", "MahatimesToSl30", Bytes({114, 107}), Bytes({114, 178, 107})},
      {"maha reph waits over half form and stem", "MahatimesToSl30", Bytes({237, 114, 230, 107}),
       Bytes({111, 114, 107, 169})},
      // prakashak
      {"prakashak nukta", "PrakashakToSl30", Bytes({97, 105}), Bytes({182, 97})},
      {"prakashak stem", "PrakashakToSl30", Bytes({107, 105}), Bytes({107})},
      {"prakashak nukta after the stem", "PrakashakToSl30", Bytes({97, 107, 106}), Bytes({182, 97, 107})},
      {"prakashak i with reph", "PrakashakToSl30", Bytes({115, 65}), Bytes({111, 65, 169})},
      {"prakashak half form and stem", "PrakashakToSl30", Bytes({101, 107}), Bytes({101})},
      // the half form before another byte: its halant (श + halant is the hub's श्), and the byte after it is kept
      {"prakashak half form keeps the letter", "PrakashakToSl30", Bytes({101, 65}), Bytes({237, 65})},
      // form A
      {"form A reph folded", "Sl30ToAalekh", Bytes({110, 107, 169}), Bytes({115, 107})},
      {"form A over a blank", "Sl30ToPrakashak", Bytes({110, 107, 32, 169}), Bytes({115, 107, 32})},
      {"form A slot closed", "Sl30ToShree1SilverComm", Bytes({110, 107, 97, 169}), Bytes({110, 107, 97, 169})},
      {"form A anusvara folded", "Sl30ToAalekh", Bytes({111, 107, 168}), Bytes({122, 107})},
      {"form A reph and anusvara folded", "Sl30ToAalekh", Bytes({112, 107, 170}), Bytes({171, 107})},
      {"form A spacer", "Sl30ToAalekh", Bytes({72, 36}), Bytes({72, 249})},
      {"form A nukta", "Sl30ToAalekh", Bytes({181, 107}), Bytes({107, 105})},
      {"form A two-byte output", "Sl30ToAalekh", Bytes({223, 90}), Bytes({202, 107})},
      {"form A English run", "Sl30ToAalekh", run, run},
      // Maharashtra Times and MG Shree, written as the newspaper layout's typists type it: the pre-base i before its
      // cluster and the reph (with the anusvara) after it, never folded into one glyph
      {"maha i, cluster, reph and anusvara", "Sl30ToMahatimes", Bytes({111, 107, 170}), Bytes({111, 107, 170})},
      {"mgshree i and reph not folded", "Sl30ToMgshree", Bytes({110, 170}), Bytes({110, 170})},
      {"maha i, cluster and reph", "Sl30ToMahatimes", Bytes({110, 107, 170}), Bytes({110, 107, 170})},
      {"maha O sign", "Sl30ToMahatimes", Bytes({109, 123}), Bytes({244})},
      {"maha AU sign with the anusvara", "Sl30ToMahatimes", Bytes({109, 162}), Bytes({245, 162})},
      {"mgshree spacer", "Sl30ToMgshree", Bytes({68, 36}), Bytes({68, 164})},
      {"mgshree spacer two back", "Sl30ToMgshree", Bytes({72, 123, 36}), Bytes({72, 123, 164})},
      {"maha no spacer after ऋ", "Sl30ToMahatimes", Bytes({70, 36}), Bytes({70})},
      {"maha 85 after र and ह", "Sl30ToMahatimes", Bytes({97, 109, 104, 119, 65}), Bytes({97, 85, 109, 104, 119, 85, 65})},
      {"maha nukta", "Sl30ToMahatimes", Bytes({181, 107}), Bytes({107, 184})},
      {"maha nukta before the spacer", "Sl30ToMahatimes", Bytes({181, 92, 36}), Bytes({92, 184, 164})},
      {"maha own conjunct", "Sl30ToMahatimes", Bytes({251, 109}), Bytes({111})},
      // form R
      {"form R i with anusvara", "Sl30ToMarathiSharada", Bytes({113, 107}), Bytes({105, 107, 46})},
      {"form R i with anusvara at the end", "Sl30ToMarathiSharada", Bytes({113}), Bytes({105, 46})},
      // the nukta before the letter takes the letter with it: the anusvara follows the letter
      {"form R i with anusvara on a nukta letter", "Sl30ToMarathiSharada", Bytes({113, 181, 79}),
       Bytes({105, 181, 79, 46})},
      {"form R i with anusvara before a blank", "Sl30ToMarathiSharada", Bytes({113, 32, 107}),
       Bytes({105, 46, 32, 107})},
      {"form R replacement", "Sl30ToMarathiSharada", Bytes({224}), Bytes({112, 47})},
      {"form R pha + ra", "Sl30ToMarathiSharada", Bytes({92, 171}), Bytes({200})},
      // form S
      {"form S wide spacer", "Sl30ToShashwati", Bytes({72, 36}), Bytes({72, 65})},
      {"form S narrow spacer", "Sl30ToShreepireted", Bytes({105, 62}), Bytes({105, 61})},
      {"form S no spacer", "Sl30ToWinkeymono", Bytes({80, 36}), Bytes({80})},
      {"form S spacer looks one back only", "Sl30ToWinkeymono", Bytes({72, 119, 36}), Bytes({72, 119})},
      {"form S nukta", "Sl30ToShashwati", Bytes({181, 107}), Bytes({107, 201})},
      {"form S rule", "Sl30ToShashwati", Bytes({92, 171}), Bytes({200})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(RunEngine(folder, c.engine, c.input)), Show(c.expected)) << c.name;
  }
}

// An empty text leaves every engine's output empty.
TEST(Sl30GroupRules, EmptyTextInEveryEngine) {
  RuleFolder folder;
  for (const Sl30Family& f : kFamilies) {
    EXPECT_EQ(RunEngine(folder, f.toHub, ""), "") << f.toHub;
    EXPECT_EQ(RunEngine(folder, f.fromHub, ""), "") << f.fromHub;
  }
}

// Every overflow title of every engine, each at the step that makes its check: `prefix` and `filled` pass-through
// bytes bring OutputBuffer to 1001 bytes (the prefix writes `prefixOut` of them), so the trigger's first checked
// append fails. Blanks keep a pending slot or sign as it is.
TEST(Sl30GroupRules, EveryCheckFailsWithItsTitle) {
  RuleFolder folder;
  struct TitleCase {
    const char* engine;
    std::string prefix;
    size_t prefixOut;
    std::string trigger;
    const char* title;
  };
  const TitleCase cases[] = {
      {"TarunbharatToSl30", "", 0, Bytes({107}), "Error@S3_2_S4"},
      {"TarunbharatToSl30", "", 0, Bytes({107, 41}), "Error@Akr_2_Suc"},
      {"TarunbharatToSl30", "", 0, Bytes({67, 124}), "Error@S_2_Sul"},
      {"TarunbharatToSl30", Bytes({111, 111, 112}), 2, Bytes({39}), "Error@Suc_2_S"},
      {"UdgamToSl30", "", 0, Bytes({107}), "Error@S3_2_S4"},
      {"UdgamToSl30", "", 0, Bytes({107, 59}), "Error@Akr_2_Suc"},
      {"UdgamToSl30", "", 0, Bytes({102, 80}), "Error@S_2_Sul"},
      {"UniToSl30", "", 0, Bytes({107}), "Error@S3_2_S4"},
      {"UniToSl30", "", 0, Bytes({107, 36}), "Error@Akr_2_Suc"},
      {"UniToSl30", "", 0, Bytes({232, 162}), "Error@S_2_Sul"},
      {"UniToSl30", Bytes({231, 100}), 2, Bytes({162}), "Error@Suc_2_S"},
      {"JmjteleprinterToSl30", "", 0, Bytes({107}), "Error@S3_2_S4"},
      {"JmjteleprinterToSl30", "", 0, Bytes({65}), "Error@Suc_2_S"},
      {"JmjteleprinterToSl30", "", 0, Bytes({107, 150}), "Error@Akr_2_Suc"},
      {"JmjteleprinterToSl30", "", 0, Bytes({41, 95}), "Error@S_2_Sul"},
      {"JmjteleprinterToSl30", Bytes({91, 100}), 2, Bytes({95}), "Error@Suc_2_S"},
      {"MgshreeToSl30", "", 0, Bytes({107}), "Error@S3_2_S4"},
      {"AalekhToSl30", "", 0, Bytes({114, 140}), "Error@S3_2_S4"},
      {"ShashwatiToSl30", "", 0, Bytes({123, 97}), "Error@S3_2_S4"},
      {"MahatimesToSl30", "", 0, Bytes({107, 184}), "Error@Akr_2_Suc"},
      {"MahatimesToSl30", "", 0, Bytes({237}), "Error@ISf_2_S"},
      {"MahatimesToSl30", "", 0, Bytes({107}), "Error@S3_2_S4"},
      {"PrakashakToSl30", "", 0, Bytes({97, 106}), "Error@Akr_2_Suc"},
      {"PrakashakToSl30", "", 0, Bytes({171}), "Error@ISf_2_S"},
      {"PrakashakToSl30", "", 0, Bytes({107}), "Error@S3_2_S4"},
      {"Sl30ToTarunbharat", "", 0, Bytes({107}), "Error@S3_2_S4"},
      {"Sl30ToTarunbharat", "", 0, Bytes({113}), "Error@ISf_2_S"},
      {"Sl30ToTarunbharat", "", 0, Bytes({109, 123}), "Error@S_2_Sul"},
      {"Sl30ToTarunbharat", Bytes({181}), 0, Bytes({107}), "Error@S3_2_S4"},
      {"Sl30ToUdgam", "", 0, Bytes({196, 109}), "Error@S_2_Sul"},
      {"Sl30ToUni", "", 0, Bytes({203, 90}), "Error@S_2_Sul"},
      {"Sl30ToUni", "", 0, Bytes({113}), "Error@ISf_2_S"},
      {"Sl30ToJmjteleprinter", "", 0, Bytes({193, 150}), "Error@S_2_Sul"},
      {"Sl30ToJmjteleprinter", "", 0, Bytes({113}), "Error@ISf_2_S"},
      {"Sl30ToAalekh", "", 0, Bytes({99, 165}), "Error@S_2_Sul"},
      {"Sl30ToPrakashak", Bytes({110, 107}), 2, Bytes({169}), "Error@Suc_2_S"},
      {"Sl30ToShree1SilverComm", "", 0, Bytes({107}), "Error@S3_2_S4"},
      {"Sl30ToMahatimes", "", 0, Bytes({38, 38}), "Error@S_2_Sul"},
      {"Sl30ToMgshree", Bytes({111, 107}), 2, Bytes({170}), "Error@S3_2_S4"},
      {"Sl30ToMarathiSharada", "", 0, Bytes({92, 171}), "Error@S_2_Sul"},
      {"Sl30ToMarathiSharada", "", 0, Bytes({107}), "Error@S3_2_S4"},
      {"Sl30ToWinkeymono", "", 0, Bytes({72, 171}), "Error@S_2_Sul"},
      {"Sl30ToShreepireted", "", 0, Bytes({107}), "Error@S3_2_S4"},
  };
  for (const TitleCase& c : cases) {
    FamilyOf(c.engine);  // a known engine
    DataFolder data(folder.path());
    const std::string text = c.prefix + std::string(1001 - c.prefixOut, ' ') + c.trigger;
    try {
      RunEngine(folder, c.engine, text);
      ADD_FAILURE() << c.engine << " " << Show(c.trigger) << ": " << c.title << " did not fail";
    } catch (const ConversionFailure& f) {
      EXPECT_EQ(f.title, c.title) << c.engine << " " << Show(c.trigger);
      EXPECT_EQ(f.text, "Array out of bound!");
    }
  }
  // The trail byte of a held nukta: the lookup before it still fits, the trail does not.
  for (const char* engine : {"Sl30ToTarunbharat", "Sl30ToUdgam", "Sl30ToUni", "Sl30ToJmjteleprinter",
                             "Sl30ToAalekh", "Sl30ToMahatimes", "Sl30ToShashwati"}) {
    try {
      RunEngine(folder, engine, std::string(1000, ' ') + Bytes({181, 107}));
      ADD_FAILURE() << engine << ": the trail check did not fail";
    } catch (const ConversionFailure& f) {
      EXPECT_EQ(f.title, "Error@S_2_ISf") << engine;
    }
  }
}

}  // namespace
}  // namespace fonts_test
