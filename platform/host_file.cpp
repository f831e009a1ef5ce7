#include "platform/host_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/host_path.h"
#include "platform/retried_call.h"

namespace platform {
namespace {

std::atomic<ReplaceFaultHook> g_replaceFault{nullptr};
std::atomic<CopyFaultHook> g_copyFault{nullptr};
std::atomic<WriteFaultHook> g_writeFault{nullptr};
std::atomic<WriteSizeHook> g_writeSize{nullptr};
std::atomic<RemovalFaultHook> g_removalFault{nullptr};
std::atomic<NamelessFileFaultHook> g_namelessFault{nullptr};
std::atomic<LockFaultHook> g_lockFault{nullptr};
std::atomic<DiskClockHook> g_diskClock{nullptr};
std::atomic<FileSystemTypeHook> g_fileSystemType{nullptr};
std::atomic<AgeWalkHook> g_ageWalk{nullptr};

// Temporary files and folders are named "<name>.tmp.XXXXXXYYYY": six letters or digits, then
// four more. Whoever writes one holds a lock on it (flock) from before it has its name until it
// is gone; the system drops the lock of a writer that was killed. A sweep takes only what no
// writer holds, and of that only what proves to be the game's own: a copy's folder holds the
// copy's mark, and a file's first six letters are a check of the bytes it holds (a file the user
// named so passes that check about once in 3 * 10^9). The four letters after them are the
// write's own, drawn at random, so that no other write (of this player or another, of the same
// bytes too) comes to make the same name: a name taken away never comes back holding another's
// file. Names of earlier versions ("<name>.tmp.XXXXXX", the check alone) are still recognised.
// On a file system without locks nothing is held: a sweep then also waits until what it would
// take has not changed for far longer than any write takes, read on the disk's own clock
// (AgeOf), and a write renames its file only while the name still holds it, so no write ever
// puts another's file in place.
constexpr std::size_t kCheckLength = 6, kOwnLength = 4;
constexpr std::string_view kTempMark = ".tmp.";

// The length of the letters after ".tmp." in a temporary name; 0 for another name.
std::size_t TemporaryLetters(const std::string& name) {
  const std::size_t mark = name.rfind(kTempMark);
  if (mark == std::string::npos || mark == 0) return 0;
  const std::size_t letters = name.size() - mark - kTempMark.size();
  if (letters != kCheckLength && letters != kCheckLength + kOwnLength) return 0;
  for (std::size_t i = mark + kTempMark.size(); i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return 0;
  return letters;
}

bool IsTemporaryName(const std::string& name) { return TemporaryLetters(name) > 0; }

// The check letters of a temporary name.
std::string CheckLettersOf(const std::string& name) {
  return name.substr(name.size() - TemporaryLetters(name), kCheckLength);
}

constexpr char kLetters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// count letters or digits drawn at random: a name's own part.
std::string OwnLetters(std::size_t count) {
  std::vector<unsigned char> bytes(count);
  if (::getrandom(bytes.data(), count, GRND_NONBLOCK) != static_cast<ssize_t>(count)) {
    // No random bytes to be had (early in a boot): the process, the time and a count stand in.
    static std::atomic<std::uint64_t> s_drawn{0};
    struct timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::uint64_t x = (static_cast<std::uint64_t>(::getpid()) << 32) ^
                      static_cast<std::uint64_t>(now.tv_nsec) ^
                      (static_cast<std::uint64_t>(now.tv_sec) << 20) ^
                      (++s_drawn * 0x9E3779B97F4A7C15ull);
    for (unsigned char& b : bytes) {
      x = x * 6364136223846793005ull + 1;
      b = static_cast<unsigned char>(x >> 56);
    }
  }
  std::string letters;
  for (const unsigned char b : bytes) letters += kLetters[b % 62];
  return letters;
}

// The variants of the check letters that names of earlier versions carry (two writes of the
// same bytes at once took different ones); a write now names its file in the first.
constexpr std::uint64_t kCheckVariants = 16;
// No file of the game is larger: a larger one is not read to be checked.
constexpr std::uint64_t kLargestCheckedFile = std::uint64_t{256} << 20;

constexpr std::uint64_t kFnvStart = 0xCBF29CE484222325ull;
std::uint64_t Fnv(std::uint64_t hash, const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 0x100000001B3ull;
  return hash;
}

// The six letters of the temporary name of a write: a check of its bytes (their hash and
// size), in one of kCheckVariants variants.
std::string CheckLetters(std::uint64_t hash, std::uint64_t size, std::uint64_t variant) {
  std::uint64_t x = hash ^ (size * 0x9E3779B97F4A7C15ull) ^ ((variant + 1) * 0xD6E8FEB86659FD93ull);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  std::string letters(kCheckLength, '0');
  for (char& c : letters) {
    c = kLetters[x % 62];
    x /= 62;
  }
  return letters;
}

// A temporary name of a write of host: the check of its bytes, and a part of its own, drawn
// anew for each name tried.
std::string TempName(const std::string& host, std::uint64_t hash, std::uint64_t size) {
  return host + std::string(kTempMark) + CheckLetters(hash, size, 0) + OwnLetters(kOwnLength);
}

// Names tried for one temporary file before a write gives up: each is another's only by a draw
// of about one in 15 million.
constexpr int kNamesTried = 64;

// Names tried for a copy's temporary folder, or for a copy's folder taken from its name, before
// giving up: six letters drawn at random, each name another's only by a draw of one in 5 * 10^10.
constexpr int kFolderNamesTried = 16;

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

// A host path without the separators that end it (a folder named "data/" is "data").
std::string WithoutTrailingSeparators(std::string host) {
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  return host;
}

// The folder of a host path ("." when it has none).
std::string FolderOf(const std::string& host) {
  const std::filesystem::path folder = std::filesystem::path(host).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

// Program text of a host file, for a message.
std::string Shown(const std::string& hostFile) { return ProgramPath(hostFile); }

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

// Whether the file system holding what fd opened at path is a local one, whose locks hold off
// every writer of it: one of a disk of this machine, or of its memory. Any other (NFS, SMB/CIFS,
// FUSE, 9p, Ceph, one not known) may be shared with other machines that do not see them.
bool OnLocalFileSystem(int fd, const std::string& path) {
  std::int64_t type = 0;
  if (FileSystemTypeHook hook = g_fileSystemType.load()) {
    type = hook(path);
  } else {
    struct statfs fs;
    if (retried::Fstatfs(fd, &fs) != 0) return false;
    type = static_cast<std::int64_t>(fs.f_type);
  }
  switch (static_cast<std::uint32_t>(type)) {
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
    case 0xF15F:      // eCryptfs
      return true;
    default:
      return false;
  }
}

// Takes the lock (operation, of flock) of what fd opened at path: 0, or the errno value of the
// failure. On a file system without locks there is none to take (ENOLCK, EOPNOTSUPP, or EBADF for
// what is open only for reading where a lock needs a file open for writing): what fd opened is
// used without one. Without locks, or on a file system that is not local, a lock proves nothing to
// another writer: unproven is set (when given), and the notice hears of that file system the
// first time.
int Lock(int fd, int operation, const std::string& path, bool* unproven = nullptr) {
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
  if (unproven) *unproven = true;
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

// Opens path (a folder when folder is set) and takes its lock without waiting: -1 when it cannot
// be opened, or busy (set) when a writer holds it. unproven is set when its lock proves nothing
// (no locks, or a file system that is not local): then nothing tells whether a writer holds it.
// A file is opened for writing where it may be, as an exclusive lock needs on some file systems
// (NFS); one that may only be read is opened for reading.
int OpenUnheld(const std::string& path, bool folder, bool& busy, bool& unproven) {
  busy = false;
  unproven = false;
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = folder ? -1 : retried::Open(path.c_str(), O_RDWR | kFlags);
  if (fd < 0) fd = retried::Open(path.c_str(), O_RDONLY | kFlags | (folder ? O_DIRECTORY : 0));
  if (fd < 0) return -1;
  const int error = Lock(fd, LOCK_EX | LOCK_NB, path, &unproven);
  if (error != 0) {
    busy = error == EWOULDBLOCK;
    CloseDescriptor(fd);
    return -1;
  }
  return fd;
}

// Takes the lock of what fd opened at path just after its making, waiting for it: 0 when held;
// ENOENT when it is gone meanwhile (a sweep took it in the moment between its making and its
// locking: it was empty then); otherwise the lock's errno value.
int HoldFresh(int fd, const std::string& path) {
  if (const int error = Lock(fd, LOCK_EX, path)) return error;
  struct stat st;
  return retried::Fstat(fd, &st) == 0 && st.st_nlink > 0 ? 0 : ENOENT;
}

// A step of removing what the game made; false when a test stops the removal there.
bool RemovalStep(const std::string& path) {
  RemovalFaultHook hook = g_removalFault.load();
  return !hook || hook(path);
}

bool RemoveTree(const std::string& path);

// The names of the entries of folder (a host path; the current folder when empty), without "."
// and "..", each call made again when a signal interrupts it: 0, or the errno value of the
// failure.
int FolderNames(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  DIR* listing = retried::Opendir(folder.empty() ? "." : folder.c_str());
  if (!listing) return errno;
  int error = 0;
  for (;;) {
    const dirent* entry = retried::Readdir(listing);
    if (!entry) {
      error = errno;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(listing);  // an error of its close loses nothing read
  return error;
}

// A host path of name in folder (the current folder when empty).
std::string InFolder(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

// Removes every entry of folder but the one named except (each with everything in it). False
// when a step fails or is stopped: what is left stays.
bool RemoveEntries(const std::string& folder, const std::string& except) {
  std::vector<std::string> names;
  if (FolderNames(folder, names) != 0) return false;
  for (const std::string& name : names)
    if (name != except && !RemoveTree(InFolder(folder, name))) return false;
  return true;
}

// Removes path with everything in it, the entries of a folder before the folder; links are
// removed, never followed. False when a step fails or is stopped: what is left stays.
bool RemoveTree(const std::string& path) {
  struct stat st;
  if (retried::Lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISDIR(st.st_mode))
    return RemoveEntries(path, "") && RemovalStep(path) && retried::Rmdir(path.c_str()) == 0;
  return RemovalStep(path) && retried::Unlink(path.c_str()) == 0;
}

// The name a temporary file or folder was made for: name without its ".tmp." and letters.
std::string TemporaryBase(const std::string& name) {
  return name.substr(0, name.size() - TemporaryLetters(name) - kTempMark.size());
}

// What was made for exactly this name.
std::function<bool(const std::string&)> Named(const std::string& own) {
  return [own](const std::string& base) { return base == own; };
}

// The system's reason for an errno value.
std::string Reason(int error) { return std::generic_category().message(error); }

// Why a step failed: "<step> <file>: <the system's reason>".
std::string Failed(const char* step, const std::string& hostFile, const std::string& reason) {
  return std::string(step) + " " + Shown(hostFile) + ": " + reason;
}

void SetFailure(std::string* failure, std::string why) {
  if (failure) *failure = std::move(why);
}

// The errno value a test has a write of hostFile fail with; 0 when none.
int InjectedWriteFault(const std::string& hostFile) {
  WriteFaultHook hook = g_writeFault.load();
  return hook ? hook(hostFile) : 0;
}

// The most bytes a test has one call write of hostFile take: size when none is set, 0 for a
// call that writes nothing.
std::size_t InjectedWriteSize(const std::string& hostFile, std::size_t size) {
  WriteSizeHook hook = g_writeSize.load();
  const std::size_t most = hook ? hook(hostFile) : 0;
  if (most == kWritesNothing) return 0;
  return most > 0 && most < size ? most : size;
}

// Writes all of data to fd (the file hostFile): a call interrupted (EINTR) or cut short is taken
// up again where it stopped; one that writes nothing fails (EIO). 0, or the errno value of the
// failure.
int WriteAll(int fd, const void* data, std::size_t size, const std::string& hostFile) {
  const char* p = static_cast<const char*>(data);
  bool called = false;  // an empty file is written by one call too, of nothing
  while (!called || size > 0) {
    const int injected = InjectedWriteFault(hostFile);
    const std::size_t most = injected == 0 && size > 0 ? InjectedWriteSize(hostFile, size) : 0;
    const ssize_t n = injected != 0 ? -1 : most > 0 ? retried::Write(fd, p, most) : 0;
    const int error = injected != 0 ? injected : n < 0 ? errno : 0;
    if (error == EINTR) continue;
    if (error != 0) return error;
    // A write that takes nothing and gives no reason would be made again for ever: the file
    // system takes no more, which the save can only tell as a fault of the device.
    if (n == 0 && size > 0) return EIO;
    called = true;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

// Flushes fd to disk, again when interrupted: 0, or the errno value of the failure.
int FlushAll(int fd) { return retried::Fsync(fd) == 0 ? 0 : errno; }

// The buffer a copy moves each file's bytes through, allocated once for the whole copy and never
// cleared: every byte written from it was read into it first.
constexpr std::size_t kCopyChunk = 65536;
using CopyBuffer = std::unique_ptr<char[]>;

// Flushes to disk all the file system holding what fd opened has not written yet, again when
// interrupted: 0, or the errno value of the failure (a write of it that failed since it was
// opened, too).
int FlushFileSystem(int fd) { return retried::Syncfs(fd) == 0 ? 0 : errno; }

// Copies the bytes of the regular file from into the new file to, with from's permissions, through
// chunk (kCopyChunk bytes): each call interrupted or cut short is taken up again. 0, or the errno
// value of the failure (a close that fails too: where a network file system defers a write's
// error, it shows there).
int CopyFileBytes(const std::string& from, const std::string& to, char* chunk) {
  const int in = retried::Open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return errno;
  cHeld source(in);
  struct stat st;
  if (retried::Fstat(in, &st) != 0) return errno;
  const int out = retried::Open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) return errno;
  int error = 0;
  for (bool first = true; error == 0; first = false) {
    const ssize_t n = retried::Read(in, chunk, kCopyChunk);
    if (n < 0)
      error = errno;
    else if (n > 0 || first)  // an empty file's write is one of nothing
      error = WriteAll(out, chunk, static_cast<std::size_t>(n), to);
    if (n <= 0) break;
  }
  if (error == 0 && retried::Fchmod(out, st.st_mode & 07777) != 0) error = errno;
  if (CloseDescriptor(out) != 0 && error == 0) error = errno;
  return error;
}

// Makes the link to hold what the link from holds: 0, or the errno value of the failure.
int CopyLink(const std::string& from, const std::string& to) {
  std::vector<char> target(PATH_MAX);
  const ssize_t n = retried::Readlink(from.c_str(), target.data(), target.size());
  if (n < 0) return errno;
  if (static_cast<std::size_t>(n) >= target.size()) return ENAMETOOLONG;
  target[static_cast<std::size_t>(n)] = '\0';
  return retried::Symlink(target.data(), to.c_str()) == 0 ? 0 : errno;
}

// The names of the entries of folder, or false with why saying that it cannot be read.
bool NamesIn(const std::filesystem::path& folder, std::vector<std::string>& names,
             std::string& why) {
  const int error = FolderNames(folder.string(), names);
  if (error != 0) why = Failed("reading", folder.string(), Reason(error));
  return error == 0;
}

// Copies the entries of folder from into folder to, through chunk; on failure why says what
// failed.
bool CopyTree(const std::filesystem::path& from, const std::filesystem::path& to, char* chunk,
              std::string& why) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  if (!NamesIn(from, names, why)) return false;
  for (const std::string& name : names) {
    const fs::path source = from / name, target = to / name;
    struct stat status;
    if (retried::Lstat(source.c_str(), &status) != 0) {
      why = Failed("reading", source.string(), Reason(errno));
      return false;
    }
    if (S_ISLNK(status.st_mode)) {
      if (const int error = CopyLink(source.string(), target.string())) {
        why = Failed("copying the link", source.string(), Reason(error));
        return false;
      }
    } else if (S_ISDIR(status.st_mode)) {
      if (retried::Mkdir(target.c_str(), 0777) != 0) {
        why = Failed("creating", target.string(), Reason(errno));
        return false;
      }
      if (!CopyTree(source, target, chunk, why)) return false;
    } else if (S_ISREG(status.st_mode)) {
      CopyFaultHook hook = g_copyFault.load();
      if (hook && !hook(source.string())) {
        why = Failed("copying", source.string(), "interrupted");
        return false;
      }
      if (const int error = CopyFileBytes(source.string(), target.string(), chunk)) {
        why = Failed("copying", source.string(), Reason(error));
        return false;
      }
    }
    // Devices, sockets and pipes have no place in a game's data: left out.
  }
  return true;
}

// Why a write or copy whose temporary file or folder was taken away meanwhile fails.
constexpr const char* kNoLongerOwn = "what it made was taken away meanwhile";

// Whether the tree copied to folder to holds what a copy takes of folder from: each folder, each
// link and each file with its size. False, with why naming the first that is missing or not
// whole (a copy's folder taken from under it, a file cut short), otherwise.
bool CopiedWhole(const std::filesystem::path& from, const std::filesystem::path& to,
                 std::string& why) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  if (!NamesIn(from, names, why)) return false;
  for (const std::string& name : names) {
    const fs::path original = from / name, target = to / name;
    struct stat source, copied;
    if (retried::Lstat(original.c_str(), &source) != 0) {
      why = Failed("reading", original.string(), Reason(errno));
      return false;
    }
    const bool kept = S_ISDIR(source.st_mode) || S_ISLNK(source.st_mode) || S_ISREG(source.st_mode);
    if (!kept) continue;  // not copied
    if (retried::Lstat(target.c_str(), &copied) != 0) {
      why = Failed("checking the copy", target.string(), Reason(errno));
      return false;
    }
    if ((source.st_mode & S_IFMT) != (copied.st_mode & S_IFMT) ||
        (S_ISREG(source.st_mode) && source.st_size != copied.st_size)) {
      why = Failed("checking the copy", target.string(),
                   "it is not what was copied from " + Shown(original.string()));
      return false;
    }
    if (S_ISDIR(source.st_mode) && !CopiedWhole(original, target, why)) return false;
  }
  return true;
}

// A copy's temporary folder holds this mark, written before anything else, beside the tree
// being copied: a folder of the temporary naming without it was not made by a copy and is never
// removed, whatever it holds.
constexpr const char* kCopyMarkName = "copy.mark";
constexpr const char* kCopyTreeName = "copy";
constexpr std::string_view kCopyMarkText =
    "An unfinished copy of a game's data folder: the next start of the game removes it.\n";

bool WriteCopyMark(const std::string& folder, std::string& why) {
  const std::string mark = folder + "/" + kCopyMarkName;
  const int fd = retried::Open(mark.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = Failed("creating", mark, Reason(errno));
    return false;
  }
  const int error = WriteAll(fd, kCopyMarkText.data(), kCopyMarkText.size(), mark);
  bool ok = error == 0;
  if (!ok) why = Failed("writing", mark, Reason(error));
  // Flushed, so that the mark survives what kills the copy, a power cut included.
  if (const int flushError = ok ? FlushAll(fd) : 0) {
    why = Failed("flushing to disk", mark, Reason(flushError));
    ok = false;
  }
  if (CloseDescriptor(fd) != 0 && ok) {
    why = Failed("closing", mark, Reason(errno));
    ok = false;
  }
  return ok;
}

// What a folder's mark file holds: the whole mark, the start of it (a copy killed while it
// wrote its mark: nothing at all, or part of the text), or anything else (none at all too).
enum class eMark { Whole, Unfinished, Other };
eMark MarkOf(const std::string& folder) {
  const std::string mark = folder + "/" + kCopyMarkName;
  const int fd = retried::Open(mark.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return eMark::Other;
  struct stat st;
  char text[128];
  const bool fits = retried::Fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                    static_cast<std::uint64_t>(st.st_size) <= kCopyMarkText.size() &&
                    kCopyMarkText.size() <= sizeof(text);
  const std::size_t size = fits ? static_cast<std::size_t>(st.st_size) : 0;
  std::size_t got = 0;
  bool read = fits;
  while (read && got < size) {
    const ssize_t n = retried::Read(fd, text + got, size - got);
    if (n <= 0) read = false;
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  CloseDescriptor(fd);
  if (!read || std::string_view(text, got) != kCopyMarkText.substr(0, got)) return eMark::Other;
  return got == kCopyMarkText.size() ? eMark::Whole : eMark::Unfinished;
}

// Whether a copy's folder holds its mark file and nothing else.
bool HoldsOnlyTheMark(const std::string& folder) {
  std::vector<std::string> names;
  return FolderNames(folder, names) == 0 && names == std::vector<std::string>{kCopyMarkName};
}

// Whether a folder of a copy's naming is proven a copy's own: it holds the whole mark, or,
// alone in it, the start of the mark (nothing in that folder to lose).
bool HoldsCopyMark(const std::string& folder) {
  const eMark mark = MarkOf(folder);
  return mark == eMark::Whole || (mark == eMark::Unfinished && HoldsOnlyTheMark(folder));
}

// Removes a copy's folder, held by the caller: its tree first, then the mark, then the folder,
// so that whatever stops the removal leaves either a folder the mark still shows to be the
// copy's or an empty one; both go with the next sweep. False when something is left.
bool RemoveCopyFolder(const std::string& folder) {
  return RemoveEntries(folder, kCopyMarkName) && RemoveTree(folder + "/" + kCopyMarkName) &&
         RemovalStep(folder) && retried::Rmdir(folder.c_str()) == 0;
}

// Whether the file fd opened holds the bytes the check letters of its name (letters) stand for.
bool HoldsCheckedBytes(int fd, const std::string& letters) {
  struct stat st;
  if (retried::Fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) > kLargestCheckedFile)
    return false;
  std::uint64_t hash = kFnvStart, size = 0;
  char chunk[65536];
  for (;;) {
    const ssize_t n = retried::Read(fd, chunk, sizeof(chunk));
    if (n < 0) return false;
    if (n == 0) break;
    hash = Fnv(hash, chunk, static_cast<std::size_t>(n));
    size += static_cast<std::uint64_t>(n);
  }
  for (std::uint64_t variant = 0; variant < kCheckVariants; ++variant)
    if (CheckLetters(hash, size, variant) == letters) return true;
  return false;
}

// Whether path still names the file fd opened.
bool StillNamed(int fd, const std::string& path) {
  struct stat opened, named;
  return retried::Fstat(fd, &opened) == 0 && retried::Lstat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// On a file system without locks nothing tells a leftover from what a writer (of this player or
// another, on any machine) is still making: a leftover is proven dead only by its age, once it
// has not changed for far longer than any save or copy takes. A mail store many machines write
// at once waits 36 hours the same way.
constexpr long long kDeadLeftoverSeconds = 36LL * 60 * 60;

// A leftover dated later than the disk's now by more than this was stamped by a clock ahead of
// the disk's (or before the disk's clock was set back): it is named, never taken.
constexpr long long kAheadSeconds = 60;

// The name a probe of the disk's clock made with a name is made for ("clock-probe.tmp.XXXXXXYYYY",
// empty): a sweep of any naming in its folder knows it, and removes one a killed sweep left once
// it is old, as any empty leftover.
constexpr const char* kClockProbeName = "clock-probe";

// Whether a refusal to make a file without a name says that the system or file system makes
// none (rather than that the folder takes no file).
bool MakesNoNamelessFiles(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// The disk's own clock, read once a sweep needs it: the time the file system gives a file made
// in the folder just now (a probe, without a name where it can be, otherwise named and removed
// once read), never this machine's clock, which may differ from the disk's by hours. False where
// no probe can be made (a folder the user may not write): then no leftover is old.
bool DiskNow(const std::filesystem::path& folder, long long& now) {
  const std::string where = folder.empty() ? std::string(".") : folder.string();
  NamelessFileFaultHook nameless = g_namelessFault.load();
  const int injected = nameless ? nameless(where) : 0;
  int fd = injected != 0 ? -1
                         : retried::Open(where.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  const int error = injected != 0 ? injected : fd < 0 ? errno : 0;
  std::string probe;
  if (fd < 0 && MakesNoNamelessFiles(error)) {
    probe = TempName(where + "/" + kClockProbeName, kFnvStart, 0);
    fd = retried::Open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  }
  if (fd < 0) return false;
  DiskClockHook hook = g_diskClock.load();
  struct stat st;
  const bool read = (!hook || hook(fd)) && retried::Fstat(fd, &st) == 0;
  // Never another's file: only the probe's own name goes.
  if (!probe.empty() && RemovalStep(probe) && StillNamed(fd, probe))
    retried::Unlink(probe.c_str());
  CloseDescriptor(fd);
  if (read) now = static_cast<long long>(st.st_mtim.tv_sec);
  return read;
}

// How old a change at time is on the disk's clock (diskNow): old once kDeadLeftoverSeconds ago.
enum class eAge { Young, Old, Ahead };
eAge AgeAt(long long time, long long diskNow) {
  // Compared so that no time a file system gives can overflow.
  long long since = 0;
  if (__builtin_sub_overflow(diskNow, time, &since))
    return time > diskNow ? eAge::Ahead : eAge::Young;
  if (since < -kAheadSeconds) return eAge::Ahead;
  return since >= kDeadLeftoverSeconds ? eAge::Old : eAge::Young;
}

// The age of what is in folder, its folders' entries too, given age (of the folder itself): young
// at the first young entry, the walk ending there, and where something cannot be read through;
// otherwise ahead when anything is dated ahead.
eAge AgeIn(const std::string& folder, eAge age, long long diskNow) {
  std::vector<std::string> names;
  if (FolderNames(folder, names) != 0) return eAge::Young;
  AgeWalkHook hook = g_ageWalk.load();
  for (const std::string& name : names) {
    const std::string path = InFolder(folder, name);
    if (hook) hook(path);
    struct stat st;
    if (retried::Lstat(path.c_str(), &st) != 0) return eAge::Young;
    const eAge entry = AgeAt(static_cast<long long>(st.st_mtim.tv_sec), diskNow);
    if (entry == eAge::Young) return eAge::Young;
    if (entry == eAge::Ahead) age = eAge::Ahead;
    if (S_ISDIR(st.st_mode) && (age = AgeIn(path, age, diskNow)) == eAge::Young) return age;
  }
  return age;
}

// How old a leftover is on the disk's clock (diskNow). A copy's folder is young when anything
// anywhere in it changed lately (a copy under way may be deep in one folder of its tree); what
// cannot be read through (an entry gone meanwhile: something is at work there) is young.
// Otherwise it is ahead when anything in it is dated ahead.
eAge AgeOf(const std::string& path, bool folder, long long diskNow) {
  struct stat st;
  if (retried::Lstat(path.c_str(), &st) != 0) return eAge::Young;
  const eAge age = AgeAt(static_cast<long long>(st.st_mtim.tv_sec), diskNow);
  return !folder || age == eAge::Young ? age : AgeIn(path, age, diskNow);
}

// Takes a copy's folder (proven the copy's own) from its name before its tree is removed: renamed
// to a fresh name of the same naming, so that a copy still at work there (where no lock told)
// can no longer put its tree in place (it renames by the folder's name) and fails instead,
// however far the removal has gone. The new name, or empty when the folder is gone meanwhile.
std::string TakenAside(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  const std::string base = path.substr(0, path.size() - TemporaryLetters(name));
  for (int attempt = 0; attempt < kFolderNamesTried; ++attempt) {
    const std::string aside = base + OwnLetters(kCheckLength + kOwnLength);
    struct stat st;
    if (retried::Lstat(aside.c_str(), &st) == 0) continue;
    if (retried::Rename(path.c_str(), aside.c_str()) == 0) return aside;
    if (errno != EEXIST && errno != ENOTEMPTY) break;
  }
  return {};
}

// What an entry of a folder is, by its mode (links not followed).
eEntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return eEntryKind::File;
  if (S_ISDIR(mode)) return eEntryKind::Folder;
  if (S_ISLNK(mode)) return eEntryKind::Link;
  if (S_ISFIFO(mode)) return eEntryKind::Pipe;
  if (S_ISSOCK(mode)) return eEntryKind::Socket;
  return eEntryKind::Device;
}

// Removes what killed writes left in folder: the temporary files (folders == false) or the
// copies' temporary folders (true) made for a name that isOwn accepts (a host name, without
// folder), and the probes of the disk's clock killed sweeps left. Nothing of another naming, and
// nothing a writer still holds, is touched; of that naming, a file without its check, a folder
// neither empty nor holding a copy's mark, and anything of another kind are let be and added to
// kept (host paths, in the order of their names). Where a lock proves nothing, only what has not
// changed for kDeadLeftoverSeconds on the disk's clock is taken; an empty file (a write killed
// before its bytes, or a probe) is taken only then anywhere.
void SweepTemps(const std::filesystem::path& folder, bool folders,
                const std::function<bool(const std::string&)>& isOwn,
                std::vector<sKeptLeftover>* kept = nullptr) {
  namespace fs = std::filesystem;
  struct sFound {
    std::string name;
    bool folder, probe;
  };
  std::vector<sFound> found;
  std::vector<std::string> listed;
  const auto pathOf = [&folder](const std::string& name) {
    return (folder.empty() ? fs::path(name) : folder / name).string();
  };
  const eEntryKind ownKind = folders ? eEntryKind::Folder : eEntryKind::File;
  FolderNames(folder.string(), listed);  // a listing cut short: what it read is swept
  for (const std::string& name : listed) {
    if (!IsTemporaryName(name)) continue;
    const std::string base = TemporaryBase(name);
    const bool probe = base == kClockProbeName;
    if (!probe && !isOwn(base)) continue;
    struct stat status;
    if (retried::Lstat(pathOf(name).c_str(), &status) != 0) continue;
    const eEntryKind kind = KindOf(status.st_mode);
    if (probe) {
      if (kind == eEntryKind::File) found.push_back({name, false, true});
    } else if (kind == ownKind) {
      found.push_back({name, folders, false});
    } else if (kept) {
      kept->push_back({pathOf(name), kind});
    }
  }
  bool clockRead = false, haveClock = false;
  long long diskNow = 0;
  for (const sFound& entry : found) {
    const std::string path = pathOf(entry.name);
    const eEntryKind kind = entry.folder ? eEntryKind::Folder : eEntryKind::File;
    // What is named is a player's: never a probe of the disk's clock.
    std::vector<sKeptLeftover>* const named = entry.probe ? nullptr : kept;
    bool busy = false, unproven = false;
    cHeld held(OpenUnheld(path, entry.folder, busy, unproven));
    if (busy) continue;  // still being written
    // An empty file holds nothing to lose, nor anything that proves it a write's own.
    struct stat st;
    const bool empty =
        held.Fd() >= 0 && !entry.folder && retried::Fstat(held.Fd(), &st) == 0 && st.st_size == 0;
    // Where no lock tells, what is there may be a write under way too, until it is old enough on
    // the disk's clock to be proven dead.
    if (held.Fd() >= 0 && (unproven || empty)) {
      if (!clockRead) haveClock = DiskNow(folder, diskNow);
      clockRead = true;
      const eAge age = haveClock ? AgeOf(path, entry.folder, diskNow) : eAge::Young;
      if (age == eAge::Ahead && named) named->push_back({path, kind, true});
      if (age != eAge::Old) continue;
    }
    // Proven the game's own, it goes; a removal stopped part-way is taken up by the next sweep.
    bool own = false;
    if (held.Fd() >= 0 && entry.folder) {
      own = HoldsCopyMark(path);
      // The folder is first taken from its name, so that no copy still at work in it (where a
      // lock did not tell) can put its tree in place.
      const std::string removed = own ? TakenAside(path) : path;
      if (own && !removed.empty())
        RemoveCopyFolder(removed);
      else if (!own)
        own = retried::Rmdir(path.c_str()) == 0;  // an empty folder: nothing in it to lose
    } else if (held.Fd() >= 0 &&
               (empty || HoldsCheckedBytes(held.Fd(), CheckLettersOf(entry.name)))) {
      own = true;
      // The last check before the file goes: its name still holds the file proven.
      if (RemovalStep(path) && StillNamed(held.Fd(), path)) retried::Unlink(path.c_str());
    }
    if (!own && named && retried::Lstat(path.c_str(), &st) == 0) named->push_back({path, kind});
  }
  if (kept)
    std::sort(kept->begin(), kept->end(),
              [](const sKeptLeftover& a, const sKeptLeftover& b) { return a.path < b.path; });
}

// A file without a name is named through its entry in /proc, which a system may lack.
bool CanNameNamelessFiles() {
  static const bool proc = ::access("/proc/self/fd", F_OK) == 0;
  return proc;
}

// Opens the temporary file of a write of host (hash and size: the check of its bytes), held: a
// file without a name where the system makes one (named once complete, by NameTempFile), or one
// named at once (temp); -1 with why on failure.
int OpenTempFile(const std::string& host, std::uint64_t hash, std::uint64_t size,
                 std::string& temp, std::string& why) {
  temp.clear();
  if (CanNameNamelessFiles()) {
    const std::string folder = FolderOf(host);
    NamelessFileFaultHook hook = g_namelessFault.load();
    const int injected = hook ? hook(folder) : 0;
    const int fd =
        injected != 0 ? -1 : retried::Open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    const int error = injected != 0 ? injected : fd < 0 ? errno : Lock(fd, LOCK_EX, host);
    if (fd >= 0 && error == 0) return fd;
    if (fd >= 0) CloseDescriptor(fd);
    // Systems and file systems without nameless files answer one of these.
    if (fd >= 0 || !MakesNoNamelessFiles(error)) {
      why = Failed("creating a temporary file for", host, Reason(error));
      return -1;
    }
  }
  // Named at once: until it is complete its name does not match its bytes, so no sweep takes it;
  // one that took it empty in the moment before it was held is made again.
  int error = EEXIST;
  for (int attempt = 0; attempt < kNamesTried; ++attempt) {
    temp = TempName(host, hash, size);
    const int fd = retried::Open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    error = fd < 0 ? errno : HoldFresh(fd, temp);
    if (error == 0) return fd;
    // Made but not to be used: it goes before another name is tried, unless a sweep took it.
    if (fd >= 0 && error != ENOENT && StillNamed(fd, temp)) retried::Unlink(temp.c_str());
    if (fd >= 0) CloseDescriptor(fd);
    if (error != EEXIST && error != ENOENT) break;
  }
  why = Failed("creating a temporary file for", host, Reason(error));
  temp.clear();
  return -1;
}

// Gives the complete nameless file fd its temporary name (temp), beside host.
void NameTempFile(int fd, const std::string& host, std::uint64_t hash, std::uint64_t size,
                  std::string& temp, std::string& why) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  int error = EEXIST;
  for (int attempt = 0; attempt < kNamesTried && error == EEXIST; ++attempt) {
    const std::string name = TempName(host, hash, size);
    error = retried::Linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0
                ? 0
                : errno;
    if (error == 0) temp = name;
  }
  if (error != 0) why = Failed("naming a temporary file for", host, Reason(error));
}

}  // namespace

namespace {
// Opens host with flags (of open) when it is a regular file: the descriptor, or -1 with errno.
int OpenRegularFile(const std::string& host, int flags) {
  // Only a regular file is one of the program's files. A folder opens as a file on Linux, and
  // a pipe or a device would keep the open waiting (for a writer, a reader, a medium): the
  // open does not wait, and what it opened is refused unless it is a regular file. The file
  // then reads and writes as any other, waiting where it must.
  const int fd = retried::Open(host.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat st;
  const int status = ::fcntl(fd, F_GETFL);
  const bool stated = retried::Fstat(fd, &st) == 0;
  if (!stated || !S_ISREG(st.st_mode) || status == -1 ||
      ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
    // The reason told is the refusal's, not the close's.
    const int reason =
        stated && !S_ISREG(st.st_mode) ? (S_ISDIR(st.st_mode) ? EISDIR : EINVAL) : errno;
    CloseDescriptor(fd);
    errno = reason;
    return -1;
  }
  return fd;
}
}  // namespace

FILE* OpenHostFile(std::string_view programPath, const char* mode) {
  if (programPath.empty() || !mode) return nullptr;
  const std::string host = HostPath(programPath);
  const bool update = std::strchr(mode, '+') != nullptr;
  int flags = 0;
  switch (mode[0]) {
    case 'r':
      flags = update ? O_RDWR : O_RDONLY;
      break;
    case 'w':
      flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
      break;
    case 'a':
      flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
      break;
    default:
      return nullptr;
  }
  const int fd = OpenRegularFile(host, flags);
  if (fd < 0) return nullptr;
  FILE* file = ::fdopen(fd, mode);
  if (!file) {
    const int reason = errno;
    CloseDescriptor(fd);
    errno = reason;
  }
  return file;
}

int AppendToHostFile(std::string_view programPath, std::string_view bytes) {
  if (programPath.empty()) return ENOENT;
  const int fd = OpenRegularFile(HostPath(programPath), O_WRONLY | O_APPEND);
  if (fd < 0) return errno;
  int error = 0;
  for (std::size_t done = 0; done < bytes.size() && error == 0;) {
    const ssize_t n = retried::Write(fd, bytes.data() + done, bytes.size() - done);
    error = n < 0 ? errno : n == 0 ? EIO : 0;  // nothing written: as WriteAll
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  if (CloseDescriptor(fd) != 0 && error == 0) error = errno;
  return error;
}

eReadResult ReadHostFile(std::string_view programPath, std::vector<std::uint8_t>& out,
                         std::size_t maxBytes) {
  if (programPath.empty()) return eReadResult::CannotOpen;
  const int fd = OpenRegularFile(HostPath(programPath), O_RDONLY);
  if (fd < 0) return eReadResult::CannotOpen;
  // A file already larger than allowed is refused before a byte of it is read.
  struct stat st;
  eReadResult result = retried::Fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                               static_cast<std::uint64_t>(st.st_size) > maxBytes
                           ? eReadResult::TooLarge
                           : eReadResult::Ok;
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  while (result == eReadResult::Ok) {
    const ssize_t n = retried::Read(fd, chunk, sizeof(chunk));
    if (n <= 0) {
      if (n < 0) result = eReadResult::ReadError;
      break;
    }
    if (bytes.size() + static_cast<std::size_t>(n) > maxBytes)
      result = eReadResult::TooLarge;
    else
      bytes.insert(bytes.end(), chunk, chunk + n);
  }
  CloseDescriptor(fd);
  if (result == eReadResult::Ok) out.swap(bytes);
  return result;
}

bool ReplaceHostFile(std::string_view programPath, const void* data, std::size_t size,
                     std::string* failure) {
  if (programPath.empty()) {
    SetFailure(failure, "no file name was given");
    return false;
  }
  const std::string host = HostPath(programPath);
  // A file its owner may not write is the user's to keep, whoever runs the game; a file that is
  // replaced keeps its mode, a new one gets the mode the umask gives.
  // A stat that fails for another reason than the file's absence tells nothing: neither that
  // there is no old file (whose mode, read-only too, would be lost) nor what it is.
  struct stat old;
  const int statError = retried::Stat(host.c_str(), &old) == 0 ? 0 : errno;
  if (statError != 0 && statError != ENOENT && statError != ENOTDIR) {
    SetFailure(failure, Failed("replacing", host, Reason(statError)));
    return false;
  }
  const bool replacing = statError == 0 && S_ISREG(old.st_mode);
  if (replacing && (old.st_mode & S_IWUSR) == 0) {
    SetFailure(failure, Failed("replacing", host, "the file is read-only"));
    return false;
  }
  const std::uint64_t hash = Fnv(kFnvStart, data, size);
  std::string why;
  std::string temp;  // the temporary file's name, once it has one
  cHeld held(OpenTempFile(host, hash, size, temp, why));
  if (held.Fd() >= 0) {
    int flushError = 0;
    if (const int error = WriteAll(held.Fd(), data, size, host))
      why = Failed("writing a temporary file for", host, Reason(error));
    else if ((flushError = FlushAll(held.Fd())) != 0)
      why = Failed("flushing to disk a temporary file for", host, Reason(flushError));
    else if (replacing && retried::Fchmod(held.Fd(), old.st_mode & 0777) != 0)
      why = Failed("setting the mode of a temporary file for", host, Reason(errno));
  }
  if (why.empty() && temp.empty()) NameTempFile(held.Fd(), host, hash, size, temp, why);
  if (why.empty()) {
    const std::string step = "renaming " + Shown(temp) + " over";
    ReplaceFaultHook hook = g_replaceFault.load();
    if (hook && !hook(temp))
      why = Failed(step.c_str(), host, "interrupted");
    // Only this write's own file takes the old one's place: never what another put under its
    // name once it was taken away (where no lock kept it).
    else if (!StillNamed(held.Fd(), temp))
      why = Failed(step.c_str(), host, kNoLongerOwn);
    else if (retried::Rename(temp.c_str(), host.c_str()) != 0)
      why = Failed(step.c_str(), host, Reason(errno));
  }
  const bool ok = why.empty();
  // Removed while still held, so that no sweep takes it for another's; never another's.
  if (!ok && !temp.empty() && StillNamed(held.Fd(), temp)) retried::Unlink(temp.c_str());
  held.Close();
  // What an earlier, killed write left beside its file goes once this one is done.
  if (ok) {
    const std::filesystem::path target(host);
    SweepTemps(target.parent_path(), false, Named(target.filename().string()));
  }
  if (!ok) SetFailure(failure, std::move(why));
  return ok;
}

ReplaceFaultHook SetReplaceFaultHook(ReplaceFaultHook hook) {
  return g_replaceFault.exchange(hook);
}
WriteFaultHook SetWriteFaultHook(WriteFaultHook hook) { return g_writeFault.exchange(hook); }
WriteSizeHook SetWriteSizeHook(WriteSizeHook hook) { return g_writeSize.exchange(hook); }
NamelessFileFaultHook SetNamelessFileFaultHook(NamelessFileFaultHook hook) {
  return g_namelessFault.exchange(hook);
}
LockFaultHook SetLockFaultHook(LockFaultHook hook) { return g_lockFault.exchange(hook); }
DiskClockHook SetDiskClockHook(DiskClockHook hook) { return g_diskClock.exchange(hook); }
FileSystemTypeHook SetFileSystemTypeHook(FileSystemTypeHook hook) {
  return g_fileSystemType.exchange(hook);
}
AgeWalkHook SetAgeWalkHook(AgeWalkHook hook) { return g_ageWalk.exchange(hook); }
NoLocksNotice SetNoLocksNotice(NoLocksNotice notice) {
  std::lock_guard<std::mutex> guard(g_noLocksLock);
  g_noLocksMet.clear();
  return std::exchange(g_noLocksNotice, notice);
}

bool HostCanHoldReplacedName(const std::string& hostFile) {
  // The longest temporary name a replace gives the file, measured against the limits of the
  // folder's file system; a limit that cannot be learnt (the folder is missing) is the usual one.
  const std::string temp = TempName(hostFile, 0, 0);
  const std::string folder = FolderOf(hostFile);
  const auto limit = [&folder](int name, long usual) {
    errno = 0;
    const long value = ::pathconf(folder.c_str(), name);
    return value >= 0 ? value : errno == 0 ? LONG_MAX : usual;
  };
  const std::size_t nameLength = std::filesystem::path(temp).filename().string().size();
  return nameLength <= static_cast<std::size_t>(limit(_PC_NAME_MAX, NAME_MAX)) &&
         temp.size() < static_cast<std::size_t>(limit(_PC_PATH_MAX, PATH_MAX));
}

bool HostFileExists(std::string_view programPath) {
  struct stat st;
  return !programPath.empty() && retried::Stat(HostPath(programPath).c_str(), &st) == 0 &&
         S_ISREG(st.st_mode);
}

bool HostFolderExists(std::string_view programPath) {
  struct stat st;
  return !programPath.empty() && retried::Stat(HostPath(programPath).c_str(), &st) == 0 &&
         S_ISDIR(st.st_mode);
}

bool MakeHostFolder(std::string_view programPath) {
  if (programPath.empty()) return false;
  return retried::Mkdir(HostPath(programPath).c_str(), 0755) == 0;
}

bool RemoveHostFile(std::string_view programPath) {
  return !programPath.empty() && retried::Unlink(HostPath(programPath).c_str()) == 0;
}

bool ListHostFolder(std::string_view programPath, std::vector<std::string>& names) {
  std::vector<std::string> found;
  if (FolderNames(programPath.empty() ? std::string() : HostPath(programPath), found) != 0)
    return false;
  for (std::string& name : found) name = ProgramPath(name);
  names.swap(found);
  return true;
}

bool CopyHostFolder(std::string_view fromProgramPath, std::string_view toProgramPath,
                    std::string* failure, bool* takenAway) {
  namespace fs = std::filesystem;
  if (takenAway) *takenAway = false;
  if (fromProgramPath.empty() || toProgramPath.empty()) {
    SetFailure(failure, "no folder name was given");
    return false;
  }
  const std::string from = WithoutTrailingSeparators(HostPath(fromProgramPath));
  const std::string to = WithoutTrailingSeparators(HostPath(toProgramPath));
  struct stat st;
  const int fromError = retried::Stat(from.c_str(), &st) != 0 ? errno
                        : S_ISDIR(st.st_mode)                 ? 0
                                                              : ENOTDIR;
  if (fromError != 0) {
    SetFailure(failure, Failed("reading", from, Reason(fromError)));
    return false;
  }
  if (retried::Lstat(to.c_str(), &st) == 0) {
    SetFailure(failure, Failed("creating", to, Reason(EEXIST)));
    return false;
  }
  // The temporary folder, held from just after its making; one a sweep took in that moment (it
  // was empty then) is made again.
  std::string temp;
  cHeld held;
  int error = 0;
  for (int attempt = 0; attempt < kFolderNamesTried && held.Fd() < 0; ++attempt) {
    temp = to + ".tmp.XXXXXX";
    if (!retried::Mkdtemp(temp.data(), temp.size())) {
      error = errno;
      break;
    }
    const int fd = retried::Open(temp.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    error = fd < 0 ? errno : HoldFresh(fd, temp);
    if (error == 0) {
      held.Take(fd);
      break;
    }
    // Made but not to be used: the empty folder goes before another name is tried, unless a
    // sweep took it.
    if (error != ENOENT && (fd < 0 || StillNamed(fd, temp))) retried::Rmdir(temp.c_str());
    if (fd >= 0) CloseDescriptor(fd);
    if (error != ENOENT) break;
  }
  if (held.Fd() < 0) {
    SetFailure(failure, Failed("creating a temporary folder for", to, Reason(error)));
    return false;
  }
  retried::Chmod(temp.c_str(), 0755);
  // The mark first, then the tree beside it: whatever kills the copy, its folder is known as
  // the copy's own.
  std::string why;
  const std::string tree = temp + "/" + kCopyTreeName;
  if (WriteCopyMark(temp, why) && retried::Mkdir(tree.c_str(), 0755) != 0)
    why = Failed("creating", tree, Reason(errno));
  // What takes the destination's place is this copy's own folder, holding all it copied.
  const CopyBuffer chunk(new char[kCopyChunk]);
  if (why.empty() && CopyTree(from, tree, chunk.get(), why) && CopiedWhole(from, tree, why)) {
    const std::string step = "renaming " + Shown(tree) + " to";
    ReplaceFaultHook hook = g_replaceFault.load();
    // The whole tree on the disk before it takes the destination's place, so that a power cut
    // never leaves a data folder of empty files: one flush of the file system it is on.
    if (const int error = FlushFileSystem(held.Fd()))
      why = Failed("flushing to disk", tree, Reason(error));
    else if (hook && !hook(tree))
      why = Failed(step.c_str(), to, "interrupted");
    // By the folder's name, never through the descriptor: a sweep that takes the folder from
    // its name before removing its tree leaves this rename nothing to take.
    else if (!StillNamed(held.Fd(), temp))
      why = Failed(step.c_str(), to, kNoLongerOwn);
    else if (retried::Rename(tree.c_str(), to.c_str()) != 0)
      why = Failed(step.c_str(), to, Reason(errno));
  }
  // Whatever this leaves (a removal stopped part-way) goes with the next sweep.
  if (StillNamed(held.Fd(), temp))
    RemoveCopyFolder(temp);
  else if (takenAway && !why.empty())
    *takenAway = true;
  held.Close();
  const bool ok = why.empty();
  // A copy killed half-way left its temporary folder: it goes once this one is done.
  if (ok) {
    const fs::path target(to);
    SweepTemps(target.parent_path(), true, Named(target.filename().string()));
  }
  if (!ok) SetFailure(failure, std::move(why));
  return ok;
}

CopyFaultHook SetCopyFaultHook(CopyFaultHook hook) { return g_copyFault.exchange(hook); }
RemovalFaultHook SetRemovalFaultHook(RemovalFaultHook hook) {
  return g_removalFault.exchange(hook);
}

std::vector<sKeptLeftover> RemoveWriteLeftovers(
    std::string_view folderProgramPath, const std::function<bool(const std::string&)>& isOwn) {
  const std::string folder = folderProgramPath.empty()
                                 ? std::string()
                                 : WithoutTrailingSeparators(HostPath(folderProgramPath));
  std::vector<sKeptLeftover> kept;
  SweepTemps(folder, false, [&](const std::string& base) { return isOwn(ProgramPath(base)); },
             &kept);
  for (sKeptLeftover& file : kept) file.path = Shown(file.path);
  return kept;
}

std::vector<sKeptLeftover> RemoveCopyLeftovers(std::string_view toProgramPath) {
  if (toProgramPath.empty()) return {};
  const std::filesystem::path target(WithoutTrailingSeparators(HostPath(toProgramPath)));
  std::vector<sKeptLeftover> kept;
  SweepTemps(target.parent_path(), true, Named(target.filename().string()), &kept);
  for (sKeptLeftover& folder : kept) folder.path = Shown(folder.path);
  return kept;
}

bool ChangeCurrentFolder(std::string_view programPath) {
  return !programPath.empty() && retried::Chdir(HostPath(programPath).c_str()) == 0;
}

}  // namespace platform
