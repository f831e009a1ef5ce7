#pragma once
// One running copy of the program per user: a lock file in the user's runtime folder (or, where
// that takes none, in the folder all users share), held with flock for the life of the process
// (a crashed owner frees it), holding the owner's process id once its window exists.
#include <string>
#include <sys/types.h>

namespace platform {

// What a try at the lock found.
enum class eLockTry {
  Taken,          // this process holds the lock
  HeldByAnother,  // another process holds it
  Unavailable,    // no lock file of the user's could be opened or made, nor locked
};

class cInstanceLock {
 public:
  cInstanceLock() = default;
  ~cInstanceLock();
  cInstanceLock(const cInstanceLock&) = delete;
  cInstanceLock& operator=(const cInstanceLock&) = delete;

  // Opens the lock file of name (UTF-8) and tries to take it. The file is name.lock in the
  // user's runtime folder; where there is none, or no lock can be had there, name.UID.lock in
  // the folder all users share. A file is used only where it is a plain file of this user's,
  // reached without following a link, and nothing else is ever truncated or written. When
  // Unavailable, *error says why for each file tried (its path and the reason).
  //
  // The two files meet whichever a copy found: a copy that takes the runtime folder's file also
  // holds the shared one, shared with any other holder of a runtime folder's file (copies given
  // other runtime folders do not meet there), where that file can be had; a copy that found no
  // runtime folder holds it alone. So a lock taken in the runtime folder still answers
  // HeldByAnother where a copy without one holds the shared file, and the other way round.
  // Tried again (also once taken and released), it looks at both files afresh.
  eLockTry TryAcquire(const std::string& name, std::string* error = nullptr);
  bool Held() const { return m_nFd >= 0 && m_bHeld; }
  // Writes this process's id into every file held (the shared file only where this copy took it
  // alone: an id another holder wrote there stays); false, with why ("<path>: <reason>"), where
  // one could not be written (a later start then finds no copy to end there).
  bool WriteOwnerId(std::string* error = nullptr);
  // The process id the holder of the file found held wrote; 0 when none is written (yet, or
  // any more).
  pid_t OwnerId() const;
  // Tries the lock again every millisecond for at most timeoutMs; true once taken.
  bool WaitAcquire(unsigned timeoutMs);
  // Empties this process's id from the files it holds, then frees and closes them.
  void Release();

 private:
  // Keeps fd, the file at path, as the try's result found it: held (emptied of any id) or held
  // by another process.
  eLockTry Keep(int fd, const std::string& path, eLockTry result);
  void Close();

  std::string m_name;
  std::string m_path;           // the file m_nFd opened
  std::string m_sharedPath;     // the file m_nSharedFd opened
  int m_nFd = -1;               // the file held, or the one found held by another process
  int m_nSharedFd = -1;         // the shared file, held along with a runtime folder's
  bool m_bSharedIdOwn = false;  // the shared file was taken alone: this copy writes its id there
  bool m_bHeld = false;
};

// The user's runtime folder: $XDG_RUNTIME_DIR; empty where it is unset or empty (none).
std::string RuntimeFolder();

// The folder all users share, where the lock lies without a runtime folder: /tmp, or the one a
// test gives (empty puts /tmp back). Returns the one it replaces.
std::string SetSharedLockFolder(std::string folder);
std::string SharedLockFolder();

}  // namespace platform
