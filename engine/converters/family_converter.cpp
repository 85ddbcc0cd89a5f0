#include "family_converter.h"

#include <string>

#include "conversion_failure.h"
#include "engine_registry.h"

namespace glyphrecoder {

FamilyConverter::FamilyConverter(const FamilyRow& row, std::string_view text, const DataFolder& folder)
    : FontConverter(text, folder), row_(row) {}

void FamilyConverter::ToOtherHub(int) { Run(OperationId::ToOtherHub); }
void FamilyConverter::ToHub() { Run(OperationId::ToHub); }
void FamilyConverter::FromHub() { Run(OperationId::FromHub); }

void FamilyConverter::Run(OperationId id) {
  const std::string_view hub = HubKey(row_.hub);
  for (Step step : OperationOf(row_.hub, id).Steps()) {
    switch (step) {
      case Step::LoadToHub:
        LoadPairTables(row_.key, hub);
        break;
      case Step::LoadFromHub:
        LoadPairTables(hub, row_.key);
        break;
      case Step::LoadSl30ToSuchi:
        LoadPairTables("sl30", "suchi");
        break;
      case Step::LoadSuchiToSl30:
        LoadPairTables("suchi", "sl30");
        break;
      case Step::RunToHubEngine:
        FindEngine(row_.toHubEngine)(*this);
        break;
      case Step::RunFromHubEngine:
        FindEngine(row_.fromHubEngine)(*this);
        break;
      case Step::Commit:
        CommitOutput();
        break;
      case Step::RunSl30ToSuchi:
        Sl30ToSuchi(*this);
        break;
      case Step::RunSuchiToSl30:
        SuchiToSl30(*this);
        break;
    }
  }
}

std::unique_ptr<FontConverter> CreateConverter(int familyId, std::string_view text, const DataFolder& folder) {
  const FamilyRow* row = FindFamily(familyId);
  if (!row) FailQuietly("Font family " + std::to_string(familyId) + " has no converter.");
  for (std::string_view engine : {row->toHubEngine, row->fromHubEngine}) {
    if (!FindEngine(engine)) {
      FailQuietly("The converter " + std::string(row->className) + " of font family " +
                  std::to_string(familyId) + " (\"" + std::string(row->key) + "\") is not built: its engine " +
                  std::string(engine) + " is missing.");
    }
  }
  return std::make_unique<FamilyConverter>(*row, text, folder);
}

}  // namespace glyphrecoder
