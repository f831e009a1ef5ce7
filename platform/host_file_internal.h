#pragma once
// What the parts of the file layer share (internal to it, never included from outside
// platform/): the hooks they all serve, the held descriptor and its lock, the steps that remove
// what the game made, folder listings and the words of a failure.
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_file.h"
#include "platform/retried_call.h"
#include "platform/temp_names.h"

namespace platform::detail {

// Defined with the saves (host_file.cpp); a copy and a sweep call them too.
extern std::atomic<ReplaceFaultHook> g_replaceFault;
extern std::atomic<NamelessFileFaultHook> g_namelessFault;

// A file or folder whose lock is taken: closing the descriptor gives the lock back.
class cHeld {
 public:
  cHeld() = default;
  explicit cHeld(int fd) : m_fd(fd) {}
  ~cHeld() { Close(); }
  cHeld(const cHeld&) = delete;
  cHeld& operator=(const cHeld&) = delete;
  int Fd() const { return m_fd; }
  void Take(int fd) {
    Close();
    m_fd = fd;
  }
  void Close() {
    if (m_fd >= 0) CloseDescriptor(m_fd);
    m_fd = -1;
  }

 private:
  int m_fd = -1;
};

// Takes the lock (operation, of flock) of what fd opened at path: 0, or the errno value of the
// failure. On a file system without locks there is none to take (ENOLCK, EOPNOTSUPP, or EBADF for
// what is open only for reading where a lock needs a file open for writing): what fd opened is
// used without one. Without locks, or on a file system that is not local, a lock proves nothing to
// another writer: the notice hears of that file system the first time.
int Lock(int fd, int operation, const std::string& path);
// Opens path (a folder when folder is set) and takes its lock without waiting: -1 when it cannot
// be opened, or busy (set) when a writer on this machine holds it (where there are locks).
// A file is opened for writing where it may be, as an exclusive lock needs on some file systems
// (NFS); one that may only be read is opened for reading.
int OpenUnheld(const std::string& path, bool folder, bool& busy);
// Whether one flush of the file system holding what fd opened at path (syncfs) puts all written
// to it on its disk: on a local one (file_locks.cpp), but for eCryptfs. On FUSE it asks nothing of
// the file system's server; on a network file system, or one not known, it may not either.
bool SyncfsReachesTheDisk(int fd, const std::string& path);
// Takes the lock of what fd opened at path just after its making, waiting for it: 0 when held;
// ENOENT when it is gone meanwhile (a sweep took it in the moment between its making and its
// locking: it was empty then); otherwise the errno value of the lock, or of the look that learns
// whether it is gone.
int HoldFresh(int fd, const std::string& path);

// A host path without the separators that end it (a folder named "data/" is "data").
std::string WithoutTrailingSeparators(std::string host);
// The folder of a host path ("." when it has none).
std::string FolderOf(const std::string& host);
// Program text of a host file, for a message.
std::string Shown(const std::string& hostFile);
// The names of the entries of folder (a host path; the current folder when empty), without "."
// and "..", each call made again when a signal interrupts it: 0, or the errno value of the
// failure.
int FolderNames(const std::string& folder, std::vector<std::string>& names);
// A host path of name in folder (the current folder when empty).
std::string InFolder(const std::string& folder, const std::string& name);

// A step of removing what the game made; false when a test stops the removal there
// (leftover_sweep.cpp).
bool RemovalStep(const std::string& path);
// Removes every entry of folder but the one named except (each with everything in it). False
// when a step fails or is stopped: what is left stays.
bool RemoveEntries(const std::string& folder, const std::string& except);
// Removes path with everything in it, the entries of a folder before the folder; links are
// removed, never followed. False when a step fails or is stopped: what is left stays.
bool RemoveTree(const std::string& path);
// Removes a copy's folder, held by the caller: its tree first, then the mark, then the folder,
// so that whatever stops the removal leaves either a folder the mark still shows to be the
// copy's or an empty one; both go with the next sweep. False when something is left.
bool RemoveCopyFolder(const std::string& folder);

// The system's reason for an errno value.
std::string Reason(int error);
// Why a step failed: "<step> <file>: <the system's reason>".
std::string Failed(const char* step, const std::string& hostFile, const std::string& reason);
void SetFailure(std::string* failure, std::string why);
// Why a write or copy whose temporary file or folder was taken away meanwhile fails.
constexpr const char* kNoLongerOwn = "what it made was taken away meanwhile";

// Writes all of data to fd (the file hostFile): a call interrupted (EINTR) or cut short is taken
// up again where it stopped; one that writes nothing fails (EIO). 0, or the errno value of the
// failure.
int WriteAll(int fd, const void* data, std::size_t size, const std::string& hostFile);
// Flushes fd to disk, again when interrupted: 0, or the errno value of the failure. A refusal
// that says the file system offers no such flush for it (NoSuchFlush) is 0: its data is as much
// on the disk as that file system can put it. path: the file fd opened, where the caller names
// it (for the test hook).
int FlushAll(int fd, std::string_view path = {});
// Whether a flush's refusal says that there is no such flush there (ENOSYS, EINVAL, EROFS: a
// file system, or a filter of system calls, without it) rather than that it failed.
bool NoSuchFlush(int error);
// Whether path still names the file fd opened.
bool StillNamed(int fd, const std::string& path);
// Why path no longer names the file fd opened: empty while it does; kNoLongerOwn, or the system's
// reason for a stat that failed otherwise.
std::string NoLongerNamed(int fd, const std::string& path);
// Whether a refusal to make a file without a name says that the system or file system makes
// none (rather than that the folder takes no file).
bool MakesNoNamelessFiles(int error);

// Removes what killed writes left in folder (the current folder when empty), as leftover_sweep.h
// tells: the temporary files (folders == false) or the copies' temporary folders (true) made for
// a name that isOwn accepts (a host name, without folder), and the probes of the disk's clock
// killed sweeps left. What is of that naming and let be is added to kept (host paths, in the
// order of their names).
void SweepTemps(const std::filesystem::path& folder, bool folders,
                const std::function<bool(const std::string&)>& isOwn,
                std::vector<sKeptLeftover>* kept = nullptr);

}  // namespace platform::detail
