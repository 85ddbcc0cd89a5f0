/*
 * Builds converters for rows of the family table and runs their operations as lists of steps.
 * CreateConverter finds the row, refuses it unless both engines are registered, then takes an idle
 * converter of the thread or allocates one and binds engines and pairs to it. Each operation goes
 * through Run, which works on those bound pointers without another registry lookup. Dropping the
 * ConverterPtr puts the converter back into the store of the thread that drops it.
 */
#include "family_converter.h"

#include <array>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "conversion_failure.h"
#include "engine_registry.h"
#include "family_count.h"

namespace glyphrecoder {

FamilyConverter::FamilyConverter(const FamilyRow& row, std::string_view text, const DataFolder& folder)
    : FontConverter(text, folder), row_(&row) {}

// Leaves bound_ as the previous use set it, so Bind must follow before an operation runs.
void FamilyConverter::Restart(const FamilyRow& row, std::string_view text, const DataFolder& folder) {
  row_ = &row;
  Start(text, folder);
}

namespace {

// The two engines of each row of the family table, looked up once for every version of the registry.
struct RowEngines {
  // Starts at 0 while the registry's number starts at 1, so the first call for a row looks its
  // engines up.
  std::atomic<uint64_t> version{0};
  std::atomic<Engine> toHub{nullptr};
  std::atomic<Engine> fromHub{nullptr};
};

// The pairs the row's loads name, looked up in the pair table once.
struct RowPairs {
  const PairRow* toHub;
  const PairRow* fromHub;
};

// The row must be an element of FamilyTable() itself, not a copy, because its address gives the
// index. The vector is built in table order and never freed.
const RowPairs& PairsOf(const FamilyRow& row) {
  static const auto* const pairs = [] {
    auto* made = new std::vector<RowPairs>;
    for (const FamilyRow& r : FamilyTable()) {
      made->push_back({FindPair(r.key, HubKey(r.hub)), FindPair(HubKey(r.hub), r.key)});
    }
    return made;
  }();
  return (*pairs)[static_cast<size_t>(&row - FamilyTable().data())];
}

RowEngines& EnginesOf(const FamilyRow& row) {
  static std::array<RowEngines, kFamilyRowCount> engines;
  const size_t index = static_cast<size_t>(&row - FamilyTable().data());
  RowEngines& e = engines.at(index);
  // Read before the lookups: if the number rises during them, the older one is stored and the next
  // call looks again.
  const uint64_t version = EngineRegistryVersion();
  if (e.version.load(std::memory_order_acquire) != version) {
    e.toHub.store(FindEngine(row.toHubEngine), std::memory_order_relaxed);
    e.fromHub.store(FindEngine(row.fromHubEngine), std::memory_order_relaxed);
    // Stored last with release, so a thread that sees this number also sees the engines stored
    // before it.
    e.version.store(version, std::memory_order_release);
  }
  return e;
}

// The converters a thread has finished with. A call makes at most two; the store keeps a few so that the next
// calls reuse their tables and buffers instead of allocating them again.
struct ConverterStore {
  std::vector<std::unique_ptr<FamilyConverter>> idle;
};
thread_local ConverterStore t_store;
constexpr size_t kIdleConverters = 4;

}  // namespace

// The cast holds only for a FamilyConverter. With four already idle, a fifth is deleted.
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

// An sl30-group ToOtherHub, for example, takes five steps: load, font engine, commit, load sl30 to
// suchi, hub engine.
void FamilyConverter::Run(OperationId id) {
  const FamilyRow& row = *row_;
  for (Step step : OperationOf(row.hub, id).Steps()) {
    switch (step) {
      case Step::LoadToHub:
        LoadPairTables(bound_.toHubPair);
        break;
      case Step::LoadFromHub:
        LoadPairTables(bound_.fromHubPair);
        break;
      case Step::LoadSl30ToSuchi: {
        static const PairRow* const pair = FindPair("sl30", "suchi");
        LoadPairTables(pair);
        break;
      }
      // A suchi30 class also loads this pair for its second hop, though its first hop used
      // "suchi30".
      case Step::LoadSuchiToSl30: {
        static const PairRow* const pair = FindPair("suchi", "sl30");
        LoadPairTables(pair);
        break;
      }
      case Step::RunToHubEngine:
        bound_.toHub(*this);
        break;
      case Step::RunFromHubEngine:
        bound_.fromHub(*this);
        break;
      case Step::Commit:
        CommitOutput();
        break;
      // Called directly, so an engine put in by ReplaceEngine under this name does not affect the
      // second hop.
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
  const RowEngines& engines = EnginesOf(*row);
  // Both engines are required even if the caller needs one direction; when both are missing, the
  // message names the to-hub one.
  for (const auto& [engine, name] : {std::pair{&engines.toHub, row->toHubEngine},
                                     std::pair{&engines.fromHub, row->fromHubEngine}}) {
    if (!engine->load(std::memory_order_relaxed)) [[unlikely]] {
      FailQuietly("The converter " + std::string(row->className) + " of font family " +
                  std::to_string(familyId) + " (\"" + std::string(row->key) + "\") is not built: its engine " +
                  std::string(name) + " is missing.");
    }
  }
  const RowPairs& pairs = PairsOf(*row);
  const FamilyConverter::Bound bound{engines.toHub.load(std::memory_order_relaxed),
                                     engines.fromHub.load(std::memory_order_relaxed), pairs.toHub, pairs.fromHub};
  std::unique_ptr<FamilyConverter> converter;
  if (t_store.idle.empty()) {
    converter = std::make_unique<FamilyConverter>(*row, text, folder);
  } else {
    converter = std::move(t_store.idle.back());
    t_store.idle.pop_back();
    converter->Restart(*row, text, folder);  // a failure here frees it
  }
  // Needed on both paths: a reused converter still holds the engines and pairs of its last row.
  converter->Bind(bound);
  return ConverterPtr(converter.release());
}

}  // namespace glyphrecoder
