#include "family_converter.h"

#include <string>
#include <vector>

#include "conversion_failure.h"
#include "engine_registry.h"

namespace glyphrecoder {

FamilyConverter::FamilyConverter(const FamilyRow& row, std::string_view text, const DataFolder& folder)
    : FontConverter(text, folder), row_(&row) {}

void FamilyConverter::Restart(const FamilyRow& row, std::string_view text, const DataFolder& folder) {
  row_ = &row;
  Start(text, folder);
}

namespace {

// The converters a thread has finished with. A call makes at most two; the store keeps a few so that the next
// calls reuse their tables and buffers instead of allocating them again.
struct ConverterStore {
  std::vector<std::unique_ptr<FamilyConverter>> idle;
};
thread_local ConverterStore t_store;
constexpr size_t kIdleConverters = 4;

}  // namespace

void ReturnConverter::operator()(FontConverter* converter) const {
  auto* family = static_cast<FamilyConverter*>(converter);
  if (t_store.idle.size() < kIdleConverters) {
    t_store.idle.emplace_back(family);
  } else {
    delete family;
  }
}

void FamilyConverter::ToOtherHub(int) { Run(OperationId::ToOtherHub); }
void FamilyConverter::ToHub() { Run(OperationId::ToHub); }
void FamilyConverter::FromHub() { Run(OperationId::FromHub); }

void FamilyConverter::Run(OperationId id) {
  const FamilyRow& row = *row_;
  const std::string_view hub = HubKey(row.hub);
  for (Step step : OperationOf(row.hub, id).Steps()) {
    switch (step) {
      case Step::LoadToHub:
        LoadPairTables(row.key, hub);
        break;
      case Step::LoadFromHub:
        LoadPairTables(hub, row.key);
        break;
      case Step::LoadSl30ToSuchi:
        LoadPairTables("sl30", "suchi");
        break;
      case Step::LoadSuchiToSl30:
        LoadPairTables("suchi", "sl30");
        break;
      case Step::RunToHubEngine:
        FindEngine(row.toHubEngine)(*this);
        break;
      case Step::RunFromHubEngine:
        FindEngine(row.fromHubEngine)(*this);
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

ConverterPtr CreateConverter(int familyId, std::string_view text, const DataFolder& folder) {
  const FamilyRow* row = FindFamily(familyId);
  if (!row) FailQuietly("Font family " + std::to_string(familyId) + " has no converter.");
  for (std::string_view engine : {row->toHubEngine, row->fromHubEngine}) {
    if (!FindEngine(engine)) {
      FailQuietly("The converter " + std::string(row->className) + " of font family " +
                  std::to_string(familyId) + " (\"" + std::string(row->key) + "\") is not built: its engine " +
                  std::string(engine) + " is missing.");
    }
  }
  if (t_store.idle.empty()) return ConverterPtr(new FamilyConverter(*row, text, folder));
  std::unique_ptr<FamilyConverter> kept = std::move(t_store.idle.back());
  t_store.idle.pop_back();
  kept->Restart(*row, text, folder);  // a failure here frees it
  return ConverterPtr(kept.release());
}

}  // namespace glyphrecoder
