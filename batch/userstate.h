// Where a running folder program keeps what it writes: its file list filelist97.dll and its scratch databases.
//
// The install folder is read-only and shared, and the list is emptied at every start, so each running program
// takes a folder of its own under the per-user state folder: "BatchConverter/<n>" for the lowest n whose lock
// no running program holds (a program that ended, or died, leaves its slot to the next one). Two users, or two
// programs of one user, never empty each other's lists.
#pragma once

#include <QLockFile>

#include <filesystem>
#include <memory>

namespace karvelo::batch {

class UserState {
 public:
  // Takes the first free slot under `stateRoot` (the per-user state folder by default) and makes its folder.
  // Throws FileError when no folder can be made.
  explicit UserState(const std::filesystem::path& stateRoot = {});
  ~UserState();
  UserState(const UserState&) = delete;
  UserState& operator=(const UserState&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  // The file list of this program, made with its empty table filelog when it is missing.
  std::filesystem::path fileList() const;

 private:
  std::filesystem::path folder_;
  std::unique_ptr<QLockFile> lock_;
};

}  // namespace karvelo::batch
