// The family table (its rows generated from data/families/families.toml): one row for each FamilyId that has a
// converter class, with the class's key (as passed to LoadPairTables), its hub, its parent and its two engines; and
// the steps of the class's three operations.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace glyphrecoder {

// The hub of a class. Sl30Text and SuchiText are the two hub classes themselves; Suchi30 is the suchi group
// whose tables name their hub "suchi30".
enum class Hub : uint8_t { Sl30, Suchi, Suchi30, Sl30Text, SuchiText };

struct FamilyRow {
  int familyId;
  std::string_view key;
  std::string_view className;
  Hub hub;
  std::string_view parent;
  std::string_view toHubEngine;
  std::string_view fromHubEngine;
};

// The steps an operation is made of.
enum class Step : uint8_t {
  LoadToHub,           // LoadPairTables(key, hub)
  LoadFromHub,         // LoadPairTables(hub, key)
  LoadSl30ToSuchi,     // LoadPairTables("sl30", "suchi")
  LoadSuchiToSl30,     // LoadPairTables("suchi", "sl30")
  RunToHubEngine,      // the font-to-hub engine
  RunFromHubEngine,    // the hub-to-font engine
  Commit,              // CommitOutput
  RunSl30ToSuchi,      // the hub converter Sl30ToSuchi
  RunSuchiToSl30,      // the hub converter SuchiToSl30
};

struct Operation {
  std::array<Step, 5> steps;
  uint8_t count;
  std::span<const Step> Steps() const { return {steps.data(), count}; }
};

// The three operations of a class, in their slot order.
enum class OperationId : uint8_t { ToOtherHub = 0, ToHub = 1, FromHub = 2 };

std::span<const FamilyRow> FamilyTable();

// The row of a FamilyId, or null for an id that the family table (data/families/families.toml) has no row for.
const FamilyRow* FindFamily(int familyId);

// The hub name that the class's pairs use ("sl30", "suchi", "suchi30"); for a hub class, the other hub.
std::string_view HubKey(Hub hub);

const Operation& OperationOf(Hub hub, OperationId id);

}  // namespace glyphrecoder
