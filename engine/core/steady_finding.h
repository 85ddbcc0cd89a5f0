// What the last calls of a thread worked out from the steady files of a folder (DataFolder::AllSteady): it holds
// while the folder's table cache keeps its generation, that is while none of those files changed. A call that
// read a file the cache checks at every read (a link, a file of a folder it cannot watch) keeps nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "data_folder.h"
#include "table_cache.h"

namespace glyphrecoder {

template <class Found>
struct SteadyFinding {
  std::shared_ptr<FolderTables> folder;  // kept alive, so that its address names it
  uint64_t generation = 0;
  Found found{};
  bool Holds(const std::shared_ptr<FolderTables>& tables, uint64_t now) const {
    return tables && folder == tables && generation == now;
  }
  // Keeps what a call found, when every file it read was steady and the folder did not change meanwhile.
  void Keep(const DataFolder& from, uint64_t before, Found what) {
    const std::shared_ptr<FolderTables>& tables = from.Tables();
    if (!tables || !from.AllSteady() || tables->Generation() != before) return;
    folder = tables;
    generation = before;
    found = std::move(what);
  }
};

// The generation of the folder's table cache (0 when the cache is off: nothing is kept then).
inline uint64_t GenerationOf(const DataFolder& folder) {
  return folder.Tables() ? folder.Tables()->Generation() : 0;
}

}  // namespace glyphrecoder
