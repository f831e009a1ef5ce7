#include "platform/instance_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// Opens path as a lock file of this user's, made (0600) where there is none and create says
// so: never through a link, and a file found there only where it is a plain file of this user's
// with no other name (nothing another user planted, or a file of the user's linked there, is
// ever written). -1, with why, where it is none to use.
int OpenOwnLockFile(const std::string& path, std::string& why, bool create = true) {
  const int fd = retried::Open(path.c_str(),
                               O_RDWR | (create ? O_CREAT : 0) | O_NOFOLLOW | O_NOCTTY |
                                   O_NONBLOCK | O_CLOEXEC,
                               0600);
  if (fd < 0) {
    const int error = errno;
    struct stat st;
    const bool link = error == ELOOP && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    why = Refusal(path, link ? "a link, not followed" : std::strerror(error));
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

// The shared lock file at path, open, where one of the user's is there and another process
// holds it; -1 otherwise (none, free, or none to use). Nothing is made or written.
int HeldSharedLock(const std::string& path) {
  std::string ignored;
  const int fd = OpenOwnLockFile(path, ignored, false);
  if (fd < 0) return -1;
  if (retried::Flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return fd;
  CloseDescriptor(fd, path);  // frees the lock where this try took it
  return -1;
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
  if (m_nFd >= 0) {
    if (retried::Flock(m_nFd, LOCK_EX | LOCK_NB) != 0) return eLockTry::HeldByAnother;
    m_bHeld = true;
    return eLockTry::Taken;
  }
  std::string paths[2];
  int count = 0;
  if (const std::string runtime = RuntimeFolder(); !runtime.empty())
    paths[count++] = runtime + "/" + name + ".lock";
  // In the folder all users share the name carries the user's id, so that users do not meet.
  paths[count++] = SharedLockFolder() + "/" + name + "." + std::to_string(::getuid()) + ".lock";
  std::string why;
  for (int i = 0; i < count; ++i) {
    std::string refused;
    const int fd = OpenOwnLockFile(paths[i], refused);
    if (fd >= 0) {
      if (retried::Flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // A copy that found no runtime folder holds the shared file, and a program may have
        // made the folder since: that copy is the one running.
        if (i + 1 < count) {
          if (const int shared = HeldSharedLock(paths[i + 1]); shared >= 0) {
            CloseDescriptor(fd, paths[i]);
            m_nFd = shared;
            return eLockTry::HeldByAnother;
          }
        }
        m_nFd = fd;
        m_bHeld = true;
        // A new owner has no id until its window exists.
        (void)!::ftruncate(fd, 0);
        return eLockTry::Taken;
      }
      if (errno == EWOULDBLOCK) {
        // Kept open: the holder's id is read from it, and the lock waited for.
        m_nFd = fd;
        return eLockTry::HeldByAnother;
      }
      // A file system without locks.
      refused = Refusal(paths[i], std::strerror(errno));
      CloseDescriptor(fd, paths[i]);
    }
    why += (why.empty() ? "" : "; ") + refused;
  }
  if (error) *error = why;
  return eLockTry::Unavailable;
}

bool cInstanceLock::WriteOwnerId() {
  if (!Held()) return false;
  const std::string text = std::to_string(getpid()) + "\n";
  if (ftruncate(m_nFd, 0) != 0) return false;
  return pwrite(m_nFd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

pid_t cInstanceLock::OwnerId() const {
  if (m_nFd < 0) return 0;
  char buffer[32] = {};
  const ssize_t n = pread(m_nFd, buffer, sizeof(buffer) - 1, 0);
  if (n <= 0) return 0;
  char* end = nullptr;
  const long value = std::strtol(buffer, &end, 10);
  if (end == buffer || value <= 0 || value > 0x7FFFFFFF) return 0;
  return static_cast<pid_t>(value);
}

bool cInstanceLock::WaitAcquire(unsigned timeoutMs) {
  if (m_nFd < 0) return false;
  for (unsigned waited = 0;; ++waited) {
    if (TryAcquire("") == eLockTry::Taken) return true;
    if (waited >= timeoutMs) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void cInstanceLock::Release() {
  if (m_nFd < 0) return;
  if (m_bHeld) flock(m_nFd, LOCK_UN);
  close(m_nFd);
  m_nFd = -1;
  m_bHeld = false;
}

// A process that has ended meanwhile (the other instance closed while the question was up)
// is what the caller asked for: that counts as done.
bool KillProcessNow(pid_t pid) {
  if (pid <= 0) return false;
  return kill(pid, SIGKILL) == 0 || errno == ESRCH;
}

}  // namespace platform
