#include "family_table.h"

#include <array>

#include "family_count.h"

namespace glyphrecoder {
namespace {

// One row for each FamilyId of the family table (data/families/families.toml), in the order of the ids. FamilyIds
// 113 and 115 make the same class. The three subclasses (Dvb30Converter, KalakarConverter, IsfocdvmarConverter)
// load their own pairs and run their parent's engines.
constexpr FamilyRow kFamilies[] = {
#include "family_rows.inc"
};
static_assert(std::size(kFamilies) == kFamilyRowCount);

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
