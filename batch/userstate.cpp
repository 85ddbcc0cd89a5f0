/*
 * Claims a numbered folder by holding a lock file beside it for the object's lifetime, and opens
 * or makes the list database inside it on request.
 */
#include "userstate.h"

#include <string>

#include "db.h"
#include "files.h"

namespace karvelo::batch {
namespace fs = std::filesystem;

UserState::UserState(const fs::path& stateRoot) {
  const fs::path root = (stateRoot.empty() ? stateFolder() : stateRoot) / "BatchConverter";
  std::error_code ec;
  fs::create_directories(root, ec);
  if (ec) throw FileError("cannot make the folder " + root.string() + ": " + ec.message());
  for (int n = 1;; ++n) {
    const fs::path slot = root / std::to_string(n);
    auto lock = std::make_unique<QLockFile>(QString::fromStdString((root / (std::to_string(n) + ".lock")).string()));
    // A lock whose program no longer runs is taken over at once.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
      // Only a lock held elsewhere moves on to the next number: with 1.lock and 2.lock held, slot
      // 3 is tried. Another error, such as no write permission, could recur for every n and loop
      // without end, so it throws.
      if (lock->error() == QLockFile::LockFailedError) continue;
      throw FileError("cannot lock " + slot.string() + " for this program");
    }
    fs::create_directories(slot, ec);
    if (ec) throw FileError("cannot make the folder " + slot.string() + ": " + ec.message());
    folder_ = slot;
    lock_ = std::move(lock);
    return;
  }
}

// Destroying lock_ releases the slot; the folder and its contents stay on disk.
UserState::~UserState() = default;

fs::path UserState::fileList() const {
  const fs::path file = folder_ / "filelist97.dll";
  db::Database database = db::Database::open(file, {.create = true});
  // A table left by the slot's earlier holder keeps its rows here.
  if (!database.hasTable("filelog")) database.createTable("filelog", {{"FileName", "TEXT(255)"}});
  return file;
}

}  // namespace karvelo::batch
