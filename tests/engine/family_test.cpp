// The family table against the pair table: every class, its key, hub and engines.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine_registry.h"
#include "family_table.h"
#include "pair_table.h"

namespace glyphrecoder {
namespace {

// Checks that the static tables behind the conversions agree with each other: font ids lead to
// family rows, a row's key and hub lead to pair rows, and its engine names lead to the registry.
// No conversion runs and no table file is read. The tests walk the whole tables where a rule holds
// for every row and name single ids where a row is special. A new family or pair therefore has to
// fit these rules, and the pair count at the end has to follow it.
TEST(FamilyTable, EveryIdOf111To175HasAClassBut148And163) {
  for (int id = 100; id <= 180; ++id) {
    bool expected = id >= 111 && id <= 175 && id != 148 && id != 163;
    EXPECT_EQ(FindFamily(id) != nullptr, expected) << id;
  }
  EXPECT_EQ(FindFamily(113)->className, "IsfocConverter");
  EXPECT_EQ(FindFamily(115)->className, FindFamily(113)->className);
  EXPECT_EQ(FindFamily(115)->key, "isfoc");
}

// A font is read by the pair from its key to its hub and written by the reverse pair, so a row
// with only one of them could convert in one direction only.
TEST(FamilyTable, EveryFontClassHasBothPairsOfItsHub) {
  for (const FamilyRow& row : FamilyTable()) {
    std::string key(row.key), hub(HubKey(row.hub));
    EXPECT_NE(FindPair(key, hub), nullptr) << key << " to " << hub;
    EXPECT_NE(FindPair(hub, key), nullptr) << hub << " to " << key;
  }
}

// A subclass shares both engines with its parent but has a key of its own, and pairs are looked up
// by key.
TEST(FamilyTable, SubclassesRunTheirParentsEngines) {
  const struct {
    int id;
    const char* parentId;
    int parent;
  } subclasses[] = {{126, "DvbConverter", 114}, {138, "KrutiConverter", 128}, {141, "IsfocConverter", 113}};
  for (const auto& s : subclasses) {
    const FamilyRow* row = FindFamily(s.id);
    const FamilyRow* parent = FindFamily(s.parent);
    EXPECT_EQ(row->parent, s.parentId);
    EXPECT_EQ(row->toHubEngine, parent->toHubEngine);
    EXPECT_EQ(row->fromHubEngine, parent->fromHubEngine);
    EXPECT_NE(row->key, parent->key);
  }
}

TEST(FamilyTable, ClassAndEngineNamesFollowTheKey) {
  for (const FamilyRow& row : FamilyTable()) {
    // Subclasses carry their parent's engine names and the two text classes convert into each
    // other, so neither follows the naming rule.
    if (row.parent != "FontConverter" || row.hub == Hub::Sl30Text || row.hub == Hub::SuchiText) continue;
    std::string stem;
    for (size_t i = 0; i < row.key.size(); ++i) {
      char ch = row.key[i];
      if (ch == '_') continue;
      // A letter is raised at the start and after an underscore, and the underscore is dropped:
      // "ab_cd" would give "AbCd". Subtracting 32 is right for ASCII a to z only, hence the range
      // check.
      bool upper = i == 0 || row.key[i - 1] == '_';
      stem += upper && ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch;
    }
    std::string hub = row.hub == Hub::Sl30 ? "Sl30" : row.hub == Hub::Suchi ? "Suchi" : "Suchi30";
    EXPECT_EQ(row.className, stem + "Converter");
    EXPECT_EQ(row.toHubEngine, stem + "To" + hub);
    EXPECT_EQ(row.fromHubEngine, hub + "To" + stem);
  }
}

TEST(FamilyTable, OperationsOfEachKindOfClass) {
  using enum Step;
  auto steps = [](Hub hub, OperationId id) {
    auto s = OperationOf(hub, id).Steps();
    return std::vector<Step>(s.begin(), s.end());
  };
  // Going on to the other hub takes two conversions, and Commit stands between the first engine's
  // run and the loading of the second's tables.
  EXPECT_EQ(steps(Hub::Sl30, OperationId::ToOtherHub),
            (std::vector<Step>{LoadToHub, RunToHubEngine, Commit, LoadSl30ToSuchi, RunSl30ToSuchi}));
  EXPECT_EQ(steps(Hub::Suchi30, OperationId::ToOtherHub),
            (std::vector<Step>{LoadToHub, RunToHubEngine, Commit, LoadSuchiToSl30, RunSuchiToSl30}));
  // A text class reaches the other hub in a single conversion, so both operations have the same
  // steps.
  EXPECT_EQ(steps(Hub::Sl30Text, OperationId::ToOtherHub), steps(Hub::Sl30Text, OperationId::ToHub));
  EXPECT_EQ(steps(Hub::SuchiText, OperationId::FromHub), (std::vector<Step>{LoadFromHub, RunFromHubEngine}));
  EXPECT_EQ(HubKey(Hub::Sl30Text), "suchi");  // the sl30 class's ToHub loads ("sl30", "suchi")
  EXPECT_EQ(HubKey(Hub::SuchiText), "sl30");
  EXPECT_EQ(HubKey(Hub::Suchi30), "suchi30");
}

TEST(FamilyTable, HubClassesAreBuilt) {
  for (int id : {116, 118}) {
    const FamilyRow* row = FindFamily(id);
    EXPECT_NE(FindEngine(row->toHubEngine), nullptr);
    EXPECT_NE(FindEngine(row->fromHubEngine), nullptr);
  }
}

TEST(PairTable, EveryPairOccursOnce) {
  std::set<std::pair<std::string, std::string>> seen;
  for (const PairRow& row : PairTable()) {
    // insert reports false in second when the pair is already in the set.
    EXPECT_TRUE(seen.insert({row.from, row.to}).second) << row.from << " " << row.to;
    EXPECT_EQ(row.firstRow == 0 || row.firstRow == kSuchiFirstRow, true);
    // A second file and its error title come together or not at all.
    EXPECT_EQ(row.file2 == nullptr, row.title2 == nullptr);
  }
  EXPECT_EQ(seen.size(), 122u);
}

}  // namespace
}  // namespace glyphrecoder
