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
  // Unavailable, *error says why for each file tried (its path and the reason). A lock taken
  // in the runtime folder still answers HeldByAnother where the shared file is there and held:
  // a copy that started before the runtime folder was made holds that one.
  eLockTry TryAcquire(const std::string& name, std::string* error = nullptr);
  bool Held() const { return m_nFd >= 0 && m_bHeld; }
  // Writes this process's id into the held file.
  bool WriteOwnerId();
  // The process id the holder wrote; 0 when none is written yet.
  pid_t OwnerId() const;
  // Retries the lock every millisecond for at most timeoutMs; true once taken.
  bool WaitAcquire(unsigned timeoutMs);
  void Release();

 private:
  int m_nFd = -1;
  bool m_bHeld = false;
};

// The user's runtime folder: $XDG_RUNTIME_DIR; empty where it is unset or empty (none).
std::string RuntimeFolder();

// The folder all users share, where the lock lies without a runtime folder: /tmp, or the one a
// test gives (empty puts /tmp back). Returns the one it replaces.
std::string SetSharedLockFolder(std::string folder);
std::string SharedLockFolder();

// Ends process pid at once (SIGKILL); true also when it has already ended, false when the
// signal could not be sent.
bool KillProcessNow(pid_t pid);

}  // namespace platform
