#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/retried_call.h"

namespace platform {
namespace {

std::mutex g_folderLock;
std::string g_sharedFolder;

// Why path cannot serve as a lock file: "<path>: <reason>".
std::string Refusal(const std::string& path, const char* reason) { return path + ": " + reason; }

// Why what is at path could not be opened as a lock file, whatever the system answered: a link
// is refused as one also where the system refuses to follow it (a link another user planted in
// a folder all users may write, where links are protected), and so is a file of another user's.
const char* OpenRefusal(const std::string& path, int error) {
  struct stat st;
  if (retried::Lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) return "a link, not followed";
    if ((error == EACCES || error == EPERM) && st.st_uid != ::geteuid())
      return "not the user's own file";
  }
  return std::strerror(error);
}

// Opens path as a lock file of this user's, made (0600) where there is none: never through a
// link, and a file found there only where it is a plain file of this user's with no other name
// (nothing another user planted, or a file of the user's linked there, is ever written). -1,
// with why, where it is none to use.
int OpenOwnLockFile(const std::string& path, std::string& why) {
  const int fd = retried::Open(
      path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int error = errno;
    why = Refusal(path, OpenRefusal(path, error));
    return -1;
  }
  struct stat st;
  const char* refused = nullptr;
  if (retried::Fstat(fd, &st) != 0)
    refused = std::strerror(errno);
  else if (!S_ISREG(st.st_mode))
    refused = "not a plain file";
  else if (st.st_uid != ::geteuid())
    refused = "not the user's own file";
  else if (st.st_nlink != 1)
    refused = "a file with another name too";
  if (!refused) return fd;
  why = Refusal(path, refused);
  CloseDescriptor(fd, path);
  return -1;
}

// The process id written in the lock file fd; 0 when none.
pid_t IdIn(int fd) {
  char buffer[32] = {};
  const ssize_t n = ::pread(fd, buffer, sizeof(buffer) - 1, 0);
  if (n <= 0) return 0;
  char* end = nullptr;
  const long value = std::strtol(buffer, &end, 10);
  if (end == buffer || value <= 0 || value > 0x7FFFFFFF) return 0;
  return static_cast<pid_t>(value);
}

// Writes text as the whole of the lock file fd opened at path; false, with why, where it fails.
bool WriteWhole(int fd, const std::string& path, const std::string& text, std::string& why) {
  if (retried::Ftruncate(fd, 0, path) != 0) {
    why = Refusal(path, std::strerror(errno));
    return false;
  }
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = retried::Pwrite(fd, text.data() + done, text.size() - done,
                                      static_cast<off_t>(done), path);
    if (n <= 0) {
      why = Refusal(path, n < 0 ? std::strerror(errno) : "nothing written");
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Takes the lock on fd, the lock file at path, with operation (LOCK_EX or LOCK_SH); where the
// file system takes no locks, Unavailable, with why.
eLockTry LockFile(int fd, const std::string& path, int operation, std::string& why) {
  if (retried::Flock(fd, operation | LOCK_NB) == 0) return eLockTry::Taken;
  if (errno == EWOULDBLOCK) return eLockTry::HeldByAnother;
  why = Refusal(path, std::strerror(errno));
  return eLockTry::Unavailable;
}

// How long a copy taking the shared file along with a runtime folder's lock tries again while
// another such copy holds it alone for a moment, as it takes it (the two then share it).
constexpr auto kSharedTakeWait = std::chrono::milliseconds(20);

// Takes the shared file fd at path along with a runtime folder's lock, shared with any other
// holder of a runtime folder's lock. Taken with alone set where no other copy held it: any id in
// it is then a gone holder's, emptied here, and the file is this copy's to write its id in.
// Taken beside other holders, the id written there is another's and stays. HeldByAnother where a
// copy without a runtime folder holds it.
eLockTry ShareLock(int fd, const std::string& path, bool& alone) {
  alone = false;
  std::string ignored;
  const auto until = std::chrono::steady_clock::now() + kSharedTakeWait;
  for (;;) {
    eLockTry result = LockFile(fd, path, LOCK_EX, ignored);
    if (result == eLockTry::Taken) {
      (void)!::ftruncate(fd, 0);
      // Made shared in one step: the system lets no other copy's lock in between.
      if (retried::Flock(fd, LOCK_SH | LOCK_NB) != 0) return eLockTry::Unavailable;
      alone = true;
      return eLockTry::Taken;
    }
    if (result == eLockTry::Unavailable) return result;
    result = LockFile(fd, path, LOCK_SH, ignored);
    // Held alone, for good by a copy without a runtime folder, or for a moment by one taking it.
    if (result != eLockTry::HeldByAnother || std::chrono::steady_clock::now() >= until)
      return result;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Empties the held lock file fd where it holds this process's id, frees and closes it.
void FreeHeld(int fd, const std::string& path) {
  if (fd < 0) return;
  if (IdIn(fd) == ::getpid()) (void)!::ftruncate(fd, 0);
  ::flock(fd, LOCK_UN);
  CloseDescriptor(fd, path);
}

}  // namespace

std::string RuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime ? runtime : "";
}

std::string SetSharedLockFolder(std::string folder) {
  std::lock_guard<std::mutex> guard(g_folderLock);
  std::swap(g_sharedFolder, folder);
  return folder;
}

std::string SharedLockFolder() {
  std::lock_guard<std::mutex> guard(g_folderLock);
  return g_sharedFolder.empty() ? std::string("/tmp") : g_sharedFolder;
}

cInstanceLock::~cInstanceLock() { Release(); }

eLockTry cInstanceLock::TryAcquire(const std::string& name, std::string* error) {
  if (Held()) return eLockTry::Taken;
  Close();
  m_name = name;
  const std::string runtime = RuntimeFolder();
  // In the folder all users share the name carries the user's id, so that users do not meet.
  const std::string shared =
      SharedLockFolder() + "/" + name + "." + std::to_string(::getuid()) + ".lock";
  std::string why;
  if (!runtime.empty()) {
    const std::string path = runtime + "/" + name + ".lock";
    if (const int fd = OpenOwnLockFile(path, why); fd >= 0) {
      const eLockTry result = LockFile(fd, path, LOCK_EX, why);
      if (result == eLockTry::Taken) {
        // Held shared along with it, where it can be had, so that a copy that finds no runtime
        // folder meets this one; one that found none before holds it alone: that copy is the
        // one running.
        std::string ignored;
        if (const int sharedFd = OpenOwnLockFile(shared, ignored); sharedFd >= 0) {
          switch (ShareLock(sharedFd, shared, m_bSharedIdOwn)) {
            case eLockTry::HeldByAnother:
              CloseDescriptor(fd, path);
              return Keep(sharedFd, shared, eLockTry::HeldByAnother);
            case eLockTry::Taken:
              m_nSharedFd = sharedFd;
              m_sharedPath = shared;
              break;
            case eLockTry::Unavailable:
              CloseDescriptor(sharedFd, shared);
              break;
          }
        }
      }
      if (result != eLockTry::Unavailable) return Keep(fd, path, result);
      CloseDescriptor(fd, path);
    }
  }
  std::string refused;
  if (const int fd = OpenOwnLockFile(shared, refused); fd >= 0) {
    const eLockTry result = LockFile(fd, shared, LOCK_EX, refused);
    if (result != eLockTry::Unavailable) return Keep(fd, shared, result);
    CloseDescriptor(fd, shared);
  }
  why += (why.empty() ? "" : "; ") + refused;
  if (error) *error = why;
  return eLockTry::Unavailable;
}

eLockTry cInstanceLock::Keep(int fd, const std::string& path, eLockTry result) {
  // Taken: the lock is this process's, and a new owner has no id until its window exists.
  // HeldByAnother: kept open, the holder's id is read from it, and the lock tried again.
  m_nFd = fd;
  m_path = path;
  m_bHeld = result == eLockTry::Taken;
  if (m_bHeld) (void)!::ftruncate(fd, 0);
  return result;
}

bool cInstanceLock::WriteOwnerId(std::string* error) {
  if (!Held()) return false;
  const std::string text = std::to_string(::getpid()) + "\n";
  std::string why;
  bool written = WriteWhole(m_nFd, m_path, text, why);
  if (m_nSharedFd >= 0 && m_bSharedIdOwn) {
    std::string sharedWhy;
    if (!WriteWhole(m_nSharedFd, m_sharedPath, text, sharedWhy)) {
      why += (written ? "" : "; ") + sharedWhy;
      written = false;
    }
  }
  if (!written && error) *error = why;
  return written;
}

pid_t cInstanceLock::OwnerId() const { return m_nFd >= 0 ? IdIn(m_nFd) : 0; }

bool cInstanceLock::WaitAcquire(unsigned timeoutMs) {
  if (m_name.empty()) return false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (TryAcquire(m_name) == eLockTry::Taken) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void cInstanceLock::Release() {
  if (Held()) {
    FreeHeld(m_nSharedFd, m_sharedPath);
    FreeHeld(m_nFd, m_path);
    m_nSharedFd = m_nFd = -1;
  }
  Close();
}

void cInstanceLock::Close() {
  if (m_nSharedFd >= 0) CloseDescriptor(m_nSharedFd, m_sharedPath);
  if (m_nFd >= 0) CloseDescriptor(m_nFd, m_path);
  m_nSharedFd = m_nFd = -1;
  m_bHeld = m_bSharedIdOwn = false;
}

}  // namespace platform
