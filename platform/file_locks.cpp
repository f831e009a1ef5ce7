#include "platform/file_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "platform/host_file_internal.h"
#include "platform/host_path.h"
#include "platform/retried_call.h"

namespace platform {

using namespace detail;

namespace {

std::atomic<LockFaultHook> g_lockFault{nullptr};
std::atomic<FileSystemTypeHook> g_fileSystemType{nullptr};

std::mutex g_noLocksLock;
NoLocksNotice g_noLocksNotice = nullptr;
std::set<dev_t> g_noLocksMet;  // the file systems found without locks

// The folder of a host path as the user knows it: absolute, as program text, with the
// separator that ends a folder's name.
std::string ShownFolder(const std::string& host) {
  const std::string folder = FolderOf(WithoutTrailingSeparators(host));
  if (!folder.empty() && folder[0] == '/') return Shown(folder) + "\\";
  const std::string current = CurrentFolder() + "\\";
  return folder == "." ? current : current + Shown(folder) + "\\";
}

constexpr std::uint32_t kEcryptfs = 0xF15F;

// The type of the file system holding what fd opened at path, as statfs gives it (f_type), or as
// the test hook answers; 0, the type of none, when it cannot be learnt.
std::uint32_t FileSystemTypeOf(int fd, const std::string& path) {
  if (FileSystemTypeHook hook = g_fileSystemType.load())
    return static_cast<std::uint32_t>(hook(path));
  struct statfs fs;
  if (retried::Fstatfs(fd, &fs) != 0) return 0;
  return static_cast<std::uint32_t>(fs.f_type);
}

// Whether a file system of type is a local one, whose locks hold off every writer of it: one of
// a disk of this machine, or of its memory. Any other (NFS, SMB/CIFS, FUSE, 9p, Ceph, one not
// known, one whose type cannot be learnt) may be shared with other machines that do not see them.
bool IsLocal(std::uint32_t type) {
  switch (type) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // XFS
    case 0x9123683E:  // Btrfs
    case 0x01021994:  // tmpfs
    case 0x858458F6:  // ramfs
    case 0xF2F52010:  // F2FS
    case 0x3153464A:  // JFS
    case 0x52654973:  // ReiserFS
    case 0x2FC12FC1:  // ZFS
    case 0xCA451A4E:  // bcachefs
    case 0x3434:      // NILFS
    case 0x794C7630:  // overlayfs (of local layers: a container's)
    case 0x4D44:      // FAT
    case 0x2011BAB0:  // exFAT
    case 0x7366746E:  // NTFS (the kernel's own)
    case kEcryptfs:
      return true;
    default:
      return false;
  }
}

// Whether the file system holding what fd opened at path is a local one.
bool OnLocalFileSystem(int fd, const std::string& path) {
  return IsLocal(FileSystemTypeOf(fd, path));
}

}  // namespace

namespace detail {

int Lock(int fd, int operation, const std::string& path) {
  int error = 0;
  bool given = false;
  if (LockFaultHook hook = g_lockFault.load()) {
    error = hook(path, fd);
    given = error == kLockGivenHere;
    if (given) error = 0;
  }
  if (!given && error == 0 && retried::Flock(fd, operation) != 0) error = errno;
  const bool noLocks = error == ENOLCK || error == EOPNOTSUPP ||
                       (error == EBADF && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY);
  if (error != 0 && !noLocks) return error;
  const bool local = OnLocalFileSystem(fd, path);
  if (!noLocks && local) return 0;
  struct stat st;
  const dev_t device = retried::Fstat(fd, &st) == 0 ? st.st_dev : 0;
  NoLocksNotice notice = nullptr;
  {
    std::lock_guard<std::mutex> guard(g_noLocksLock);
    if (g_noLocksMet.insert(device).second) notice = g_noLocksNotice;
  }
  if (notice)
    notice(ShownFolder(path),
           noLocks ? eLocksProveNothing::NoLocks : eLocksProveNothing::NotLocal);
  return 0;
}

int OpenUnheld(const std::string& path, bool folder, bool& busy) {
  busy = false;
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = folder ? -1 : retried::Open(path.c_str(), O_RDWR | kFlags);
  if (fd < 0) fd = retried::Open(path.c_str(), O_RDONLY | kFlags | (folder ? O_DIRECTORY : 0));
  if (fd < 0) return -1;
  const int error = Lock(fd, LOCK_EX | LOCK_NB, path);
  if (error != 0) {
    busy = error == EWOULDBLOCK;
    CloseDescriptor(fd);
    return -1;
  }
  return fd;
}

bool SyncfsReachesTheDisk(int fd, const std::string& path) {
  const std::uint32_t type = FileSystemTypeOf(fd, path);
  // eCryptfs is a local one, but a flush of it leaves the file system under it as it was.
  return IsLocal(type) && type != kEcryptfs;
}

int HoldFresh(int fd, const std::string& path) {
  if (const int error = Lock(fd, LOCK_EX, path)) return error;
  // A look that fails tells nothing of a sweep: it fails the making with its reason.
  struct stat st;
  if (retried::Fstat(fd, &st) != 0) return SaysNoSuchName(errno) ? ENOENT : errno;
  return st.st_nlink > 0 ? 0 : ENOENT;
}

}  // namespace detail

LockFaultHook SetLockFaultHook(LockFaultHook hook) { return g_lockFault.exchange(hook); }
FileSystemTypeHook SetFileSystemTypeHook(FileSystemTypeHook hook) {
  return g_fileSystemType.exchange(hook);
}
NoLocksNotice SetNoLocksNotice(NoLocksNotice notice) {
  std::lock_guard<std::mutex> guard(g_noLocksLock);
  g_noLocksMet.clear();
  return std::exchange(g_noLocksNotice, notice);
}

}  // namespace platform
