#include "family_table.h"

#include <array>

namespace glyphrecoder {
namespace {

// FamilyIds 113 and 115 make the same class. The three subclasses (Dvb30Converter, KalakarConverter,
// IsfocdvmarConverter) load their own pairs and run their parent's engines.
constexpr FamilyRow kFamilies[] = {
    {111, "akruti", "AkrutiConverter", Hub::Suchi, "FontConverter", "AkrutiToSuchi", "SuchiToAkruti"},
    {112, "aps", "ApsConverter", Hub::Suchi, "FontConverter", "ApsToSuchi", "SuchiToAps"},
    {113, "isfoc", "IsfocConverter", Hub::Sl30, "FontConverter", "IsfocToSl30", "Sl30ToIsfoc"},
    {114, "dvb", "DvbConverter", Hub::Suchi, "FontConverter", "DvbToSuchi", "SuchiToDvb"},
    {115, "isfoc", "IsfocConverter", Hub::Sl30, "FontConverter", "IsfocToSl30", "Sl30ToIsfoc"},
    {116, "sl30", "Sl30Converter", Hub::Sl30Text, "FontConverter", "Sl30ToSuchi", "SuchiToSl30"},
    {117, "sl40", "Sl40Converter", Hub::Sl30, "FontConverter", "Sl40ToSl30", "Sl30ToSl40"},
    {118, "suchi", "SuchiConverter", Hub::SuchiText, "FontConverter", "SuchiToSl30", "Sl30ToSuchi"},
    {119, "suchi40", "Suchi40Converter", Hub::Suchi30, "FontConverter", "Suchi40ToSuchi30", "Suchi30ToSuchi40"},
    {120, "sulipi", "SulipiConverter", Hub::Sl30, "FontConverter", "SulipiToSl30", "Sl30ToSulipi"},
    {121, "apsmono", "ApsmonoConverter", Hub::Sl30, "FontConverter", "ApsmonoToSl30", "Sl30ToApsmono"},
    {122, "akrutimono", "AkrutimonoConverter", Hub::Sl30, "FontConverter", "AkrutimonoToSl30", "Sl30ToAkrutimono"},
    {123, "dunia", "DuniaConverter", Hub::Sl30, "FontConverter", "DuniaToSl30", "Sl30ToDunia"},
    {124, "itr", "ItrConverter", Hub::Sl30, "FontConverter", "ItrToSl30", "Sl30ToItr"},
    {125, "shivaji", "ShivajiConverter", Hub::Sl30, "FontConverter", "ShivajiToSl30", "Sl30ToShivaji"},
    {126, "dvb30", "Dvb30Converter", Hub::Suchi, "DvbConverter", "DvbToSuchi", "SuchiToDvb"},
    {127, "mithi", "MithiConverter", Hub::Sl30, "FontConverter", "MithiToSl30", "Sl30ToMithi"},
    {128, "kruti", "KrutiConverter", Hub::Sl30, "FontConverter", "KrutiToSl30", "Sl30ToKruti"},
    {129, "akrutipub", "AkrutipubConverter", Hub::Sl30, "FontConverter", "AkrutipubToSl30", "Sl30ToAkrutipub"},
    {130, "indica", "IndicaConverter", Hub::Sl30, "FontConverter", "IndicaToSl30", "Sl30ToIndica"},
    {131, "xdevng", "XdevngConverter", Hub::Sl30, "FontConverter", "XdevngToSl30", "Sl30ToXdevng"},
    {132, "akshar", "AksharConverter", Hub::Sl30, "FontConverter", "AksharToSl30", "Sl30ToAkshar"},
    {133, "kautilya", "KautilyaConverter", Hub::Sl30, "FontConverter", "KautilyaToSl30", "Sl30ToKautilya"},
    {134, "winkey", "WinkeyConverter", Hub::Suchi30, "FontConverter", "WinkeyToSuchi30", "Suchi30ToWinkey"},
    {135, "kesari", "KesariConverter", Hub::Sl30, "FontConverter", "KesariToSl30", "Sl30ToKesari"},
    {136, "dvw", "DvwConverter", Hub::Sl30, "FontConverter", "DvwToSl30", "Sl30ToDvw"},
    {137, "krutien", "KrutienConverter", Hub::Sl30, "FontConverter", "KrutienToSl30", "Sl30ToKrutien"},
    {138, "kalakar", "KalakarConverter", Hub::Sl30, "KrutiConverter", "KrutiToSl30", "Sl30ToKruti"},
    {139, "akrutifree", "AkrutifreeConverter", Hub::Sl30, "FontConverter", "AkrutifreeToSl30", "Sl30ToAkrutifree"},
    {140, "lok", "LokConverter", Hub::Sl30, "FontConverter", "LokToSl30", "Sl30ToLok"},
    {141, "isfocdvmar", "IsfocdvmarConverter", Hub::Sl30, "IsfocConverter", "IsfocToSl30", "Sl30ToIsfoc"},
    {142, "webdunia", "WebduniaConverter", Hub::Sl30, "FontConverter", "WebduniaToSl30", "Sl30ToWebdunia"},
    {143, "jagran", "JagranConverter", Hub::Sl30, "FontConverter", "JagranToSl30", "Sl30ToJagran"},
    {144, "tamvo", "TamvoConverter", Hub::Sl30, "FontConverter", "TamvoToSl30", "Sl30ToTamvo"},
    {145, "sahara", "SaharaConverter", Hub::Sl30, "FontConverter", "SaharaToSl30", "Sl30ToSahara"},
    {146, "naidunia", "NaiduniaConverter", Hub::Sl30, "FontConverter", "NaiduniaToSl30", "Sl30ToNaidunia"},
    {147, "mahatimes", "MahatimesConverter", Hub::Sl30, "FontConverter", "MahatimesToSl30", "Sl30ToMahatimes"},
    {149, "akrutifreebi", "AkrutifreebiConverter", Hub::Suchi, "FontConverter", "AkrutifreebiToSuchi", "SuchiToAkrutifreebi"},
    {150, "dvbw", "DvbwConverter", Hub::Suchi, "FontConverter", "DvbwToSuchi", "SuchiToDvbw"},
    {151, "udgam", "UdgamConverter", Hub::Sl30, "FontConverter", "UdgamToSl30", "Sl30ToUdgam"},
    {152, "millenium", "MilleniumConverter", Hub::Sl30, "FontConverter", "MilleniumToSl30", "Sl30ToMillenium"},
    {153, "milan", "MilanConverter", Hub::Sl30, "FontConverter", "MilanToSl30", "Sl30ToMilan"},
    {154, "uni", "UniConverter", Hub::Sl30, "FontConverter", "UniToSl30", "Sl30ToUni"},
    {155, "akrutioffice2", "Akrutioffice2Converter", Hub::Suchi, "FontConverter", "Akrutioffice2ToSuchi", "SuchiToAkrutioffice2"},
    {156, "au", "AuConverter", Hub::Sl30, "FontConverter", "AuToSl30", "Sl30ToAu"},
    {157, "tarunbharat", "TarunbharatConverter", Hub::Sl30, "FontConverter", "TarunbharatToSl30", "Sl30ToTarunbharat"},
    {158, "jmjteleprinter", "JmjteleprinterConverter", Hub::Sl30, "FontConverter", "JmjteleprinterToSl30", "Sl30ToJmjteleprinter"},
    {159, "shreelipi10_bhiwandi", "Shreelipi10BhiwandiConverter", Hub::Sl30, "FontConverter", "Shreelipi10BhiwandiToSl30", "Sl30ToShreelipi10Bhiwandi"},
    {160, "isfocsd", "IsfocsdConverter", Hub::Sl30, "FontConverter", "IsfocsdToSl30", "Sl30ToIsfocsd"},
    {161, "macamruta", "MacamrutaConverter", Hub::Sl30, "FontConverter", "MacamrutaToSl30", "Sl30ToMacamruta"},
    {162, "mgshree", "MgshreeConverter", Hub::Sl30, "FontConverter", "MgshreeToSl30", "Sl30ToMgshree"},
    {164, "winkeymono", "WinkeymonoConverter", Hub::Sl30, "FontConverter", "WinkeymonoToSl30", "Sl30ToWinkeymono"},
    {165, "shashwati", "ShashwatiConverter", Hub::Sl30, "FontConverter", "ShashwatiToSl30", "Sl30ToShashwati"},
    {166, "shreepireted", "ShreepiretedConverter", Hub::Sl30, "FontConverter", "ShreepiretedToSl30", "Sl30ToShreepireted"},
    {167, "prakashak", "PrakashakConverter", Hub::Sl30, "FontConverter", "PrakashakToSl30", "Sl30ToPrakashak"},
    {168, "Shree51", "Shree51Converter", Hub::Sl30, "FontConverter", "Shree51ToSl30", "Sl30ToShree51"},
    {169, "swadeshpremier", "SwadeshpremierConverter", Hub::Suchi, "FontConverter", "SwadeshpremierToSuchi", "SuchiToSwadeshpremier"},
    {170, "Winkeybank", "WinkeybankConverter", Hub::Suchi, "FontConverter", "WinkeybankToSuchi", "SuchiToWinkeybank"},
    {171, "swadeshpremierdevoe", "SwadeshpremierdevoeConverter", Hub::Suchi, "FontConverter", "SwadeshpremierdevoeToSuchi", "SuchiToSwadeshpremierdevoe"},
    {172, "Dvonil", "DvonilConverter", Hub::Sl30, "FontConverter", "DvonilToSl30", "Sl30ToDvonil"},
    {173, "Shree1SilverComm", "Shree1SilverCommConverter", Hub::Sl30, "FontConverter", "Shree1SilverCommToSl30", "Sl30ToShree1SilverComm"},
    {174, "Aalekh", "AalekhConverter", Hub::Sl30, "FontConverter", "AalekhToSl30", "Sl30ToAalekh"},
    {175, "MarathiSharada", "MarathiSharadaConverter", Hub::Sl30, "FontConverter", "MarathiSharadaToSl30", "Sl30ToMarathiSharada"},
};

static_assert(std::size(kFamilies) == 63, "the family table has a class for every id of 111 to 175 but 148, 163");

using enum Step;

// A font class: ToHub leaves the text in its hub, ToOtherHub carries it on into the other hub, FromHub takes hub
// text into the font.
constexpr Operation kSl30Group[3] = {
    {{LoadToHub, RunToHubEngine, Commit, LoadSl30ToSuchi, RunSl30ToSuchi}, 5},
    {{LoadToHub, RunToHubEngine}, 2},
    {{LoadFromHub, RunFromHubEngine}, 2},
};
// The second hop of the suchi group (suchi30 included) treats its result as suchi text.
constexpr Operation kSuchiGroup[3] = {
    {{LoadToHub, RunToHubEngine, Commit, LoadSuchiToSl30, RunSuchiToSl30}, 5},
    {{LoadToHub, RunToHubEngine}, 2},
    {{LoadFromHub, RunFromHubEngine}, 2},
};
// A hub class: ToHub turns its hub into the other one, in one step; ToOtherHub does the same.
constexpr Operation kHubClass[3] = {
    {{LoadToHub, RunToHubEngine}, 2},
    {{LoadToHub, RunToHubEngine}, 2},
    {{LoadFromHub, RunFromHubEngine}, 2},
};

}  // namespace

std::span<const FamilyRow> FamilyTable() { return kFamilies; }

const FamilyRow* FindFamily(int familyId) {
  // Every call looks its families up: by an index of the three-digit ids, the first row of an id as the walk
  // over the table finds it.
  static const auto* const index = [] {
    auto* rows = new std::array<const FamilyRow*, 1000>{};
    for (const FamilyRow& row : kFamilies) {
      if (row.familyId >= 0 && row.familyId < 1000 && !(*rows)[static_cast<size_t>(row.familyId)]) {
        (*rows)[static_cast<size_t>(row.familyId)] = &row;
      }
    }
    return rows;
  }();
  if (familyId >= 0 && familyId < 1000) return (*index)[static_cast<size_t>(familyId)];
  for (const FamilyRow& row : kFamilies) {
    if (row.familyId == familyId) return &row;
  }
  return nullptr;
}

std::string_view HubKey(Hub hub) {
  switch (hub) {
    case Hub::Sl30:
    case Hub::SuchiText:
      return "sl30";
    case Hub::Suchi:
    case Hub::Sl30Text:
      return "suchi";
    case Hub::Suchi30:
      return "suchi30";
  }
  return {};
}

const Operation& OperationOf(Hub hub, OperationId id) {
  const auto slot = static_cast<size_t>(id);
  switch (hub) {
    case Hub::Sl30:
      return kSl30Group[slot];
    case Hub::Suchi:
    case Hub::Suchi30:
      return kSuchiGroup[slot];
    case Hub::Sl30Text:
    case Hub::SuchiText:
      break;
  }
  return kHubClass[slot];
}

}  // namespace glyphrecoder
