#pragma once
// Locks of the file layer: the hooks that stand in for a file system's locks and its type, and
// the notice of a file system whose locks prove nothing.
#include <cstdint>
#include <string>

namespace platform {

// Each test hook's setter below returns the hook it replaces, so that a test can put it back.

// Test hook: called before each lock on a file or folder a replace, a copy or a sweep takes (fd:
// what was opened at hostPath); a nonzero errno value fails that lock with it, as a file system
// without locks would (ENOLCK); kLockGivenHere answers that the lock is taken while nothing is
// held, as on a file system whose locks only this machine sees (another machine's writer is not
// held off by them).
using LockFaultHook = int (*)(const std::string& hostPath, int fd);
LockFaultHook SetLockFaultHook(LockFaultHook hook);
constexpr int kLockGivenHere = -1;

// Test hook: the type of the file system (as statfs gives it, f_type) holding hostPath, in
// place of the system's answer. Only on a local file system (ext2/3/4, XFS, Btrfs, tmpfs, F2FS
// and the like) does a lock hold off every writer; on any other (NFS, SMB/CIFS, FUSE, 9p, Ceph,
// one not known) a lock taken on one machine may not be seen on another.
using FileSystemTypeHook = std::int64_t (*)(const std::string& hostPath);
FileSystemTypeHook SetFileSystemTypeHook(FileSystemTypeHook hook);

// On a file system without locks (NFS without its lock service, some network and FUSE file
// systems) saves, copies and sweeps go on without them; on one that is not local (see
// FileSystemTypeHook) a lock proves nothing to another machine (what a sweep then waits for:
// leftover_sweep.h). The notice is called the first time a folder of each such
// file system is met, with that folder (absolute program path, ending in a separator) and why its
// locks prove nothing. Setting it forgets which were met.
enum class eLocksProveNothing { NoLocks, NotLocal };
using NoLocksNotice = void (*)(const std::string& folderProgramPath, eLocksProveNothing why);
NoLocksNotice SetNoLocksNotice(NoLocksNotice notice);

}  // namespace platform
