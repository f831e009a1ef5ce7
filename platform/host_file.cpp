#include "platform/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/host_file_internal.h"
#include "platform/host_path.h"
#include "platform/retried_call.h"

namespace platform {

using namespace detail;

namespace detail {

std::atomic<ReplaceFaultHook> g_replaceFault{nullptr};
std::atomic<NamelessFileFaultHook> g_namelessFault{nullptr};

}  // namespace detail

namespace {

std::atomic<WriteFaultHook> g_writeFault{nullptr};
std::atomic<WriteSizeHook> g_writeSize{nullptr};
std::atomic<ReadEndHook> g_readEnd{nullptr};

}  // namespace

namespace detail {

std::string WithoutTrailingSeparators(std::string host) {
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  return host;
}

std::string FolderOf(const std::string& host) {
  const std::filesystem::path folder = std::filesystem::path(host).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

std::string Shown(const std::string& hostFile) { return ProgramPath(hostFile); }

bool RemoveTree(const std::string& path);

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

std::string InFolder(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

std::string Reason(int error) { return SystemReason(error); }

std::string Failed(const char* step, const std::string& hostFile, const std::string& reason) {
  return std::string(step) + " " + Shown(hostFile) + ": " + reason;
}

void SetFailure(std::string* failure, std::string why) {
  if (failure) *failure = std::move(why);
}

}  // namespace detail

namespace {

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

}  // namespace

namespace detail {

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

int FlushAll(int fd, std::string_view path) {
  return retried::Fsync(fd, path) == 0 || NoSuchFlush(errno) ? 0 : errno;
}

bool NoSuchFlush(int error) { return error == ENOSYS || error == EINVAL || error == EROFS; }

// Whether path still names the file fd opened.
bool StillNamed(int fd, const std::string& path) { return NoLongerNamed(fd, path).empty(); }

// Why path no longer names the file fd opened: empty while it does; kNoLongerOwn when another
// file or none is there; the system's reason when a stat of either failed for another reason.
std::string NoLongerNamed(int fd, const std::string& path) {
  struct stat opened, named;
  if (retried::Fstat(fd, &opened) != 0 || retried::Lstat(path.c_str(), &named) != 0)
    return SaysNoSuchName(errno) ? kNoLongerOwn : Reason(errno);
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino ? "" : kNoLongerOwn;
}

bool MakesNoNamelessFiles(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

}  // namespace detail

namespace {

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

// Opens host with flags (of open) when it is a regular file: the descriptor, or -1 with errno.
int OpenRegularFile(const std::string& host, int flags) {
  // Only a regular file is one of the program's files. A folder opens as a file on Linux, and
  // a pipe or a device would keep the open waiting (for a writer, a reader, a medium): the
  // open does not wait, and what it opened is refused unless it is a regular file. The file
  // then reads and writes as any other, waiting where it must.
  const int fd = retried::Open(host.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  // Each step's own reason is told (a later call clears errno): a step that fails for a reason
  // of the system is that reason, never "no file" nor a file that is not regular.
  const auto failed = [] { return errno != 0 ? errno : EIO; };
  struct stat st;
  int reason = retried::Fstat(fd, &st) == 0 ? 0 : failed();
  if (reason == 0 && !S_ISREG(st.st_mode)) reason = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  int status = 0;
  if (reason == 0 && (status = retried::Fcntl(fd, F_GETFL)) == -1) reason = failed();
  if (reason == 0 && retried::Fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) reason = failed();
  if (reason != 0) {
    CloseDescriptor(fd);
    errno = reason;
    return -1;
  }
  return fd;
}

}  // namespace

FILE* OpenHostFile(std::string_view programPath, const char* mode) {
  if (programPath.empty() || !mode) return nullptr;
  std::string host;
  if (const int error = ResolveHostPath(programPath, host)) {
    errno = error;
    return nullptr;
  }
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
  std::string host;
  if (const int error = ResolveHostPath(programPath, host)) return error;
  const int fd = OpenRegularFile(host, O_WRONLY | O_APPEND);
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

namespace {

// Reads the file at programPath into out: at most maxBytes of it. A file that holds more is
// TooLarge when whole is set (refused before a byte of it is read where its size tells), cut
// there otherwise (what follows is not read). error: the errno value of a failed resolution,
// open or read (CannotOpen, ReadError), 0 otherwise.
eReadResult ReadHostBytesOnce(std::string_view programPath, std::vector<std::uint8_t>& out,
                              std::size_t maxBytes, bool whole, int& error) {
  std::string host;
  error = programPath.empty() ? ENOENT : ResolveHostPath(programPath, host);
  if (error != 0) return eReadResult::CannotOpen;
  const int fd = OpenRegularFile(host, O_RDONLY);
  if (fd < 0) {
    error = errno;
    return eReadResult::CannotOpen;
  }
  struct stat st;
  eReadResult result = whole && retried::Fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                               static_cast<std::uint64_t>(st.st_size) > maxBytes
                           ? eReadResult::TooLarge
                           : eReadResult::Ok;
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  while (result == eReadResult::Ok && (whole || bytes.size() < maxBytes)) {
    const std::size_t asked = whole ? sizeof(chunk) : std::min(sizeof(chunk), maxBytes - bytes.size());
    const ssize_t n = retried::Read(fd, chunk, asked);
    if (n <= 0) {
      if (n < 0) {
        result = eReadResult::ReadError;
        error = errno;
      }
      break;
    }
    if (bytes.size() + static_cast<std::size_t>(n) > maxBytes)
      result = eReadResult::TooLarge;
    else
      bytes.insert(bytes.end(), chunk, chunk + n);
  }
  CloseDescriptor(fd);
  if (const ReadEndHook hook = g_readEnd.load(); hook && result == eReadResult::Ok)
    bytes.resize(std::min(bytes.size(), hook(host)));
  if (result == eReadResult::Ok) out.swap(bytes);
  return result;
}

eReadResult ReadHostBytes(std::string_view programPath, std::vector<std::uint8_t>& out,
                          std::size_t maxBytes, bool whole, int* error) {
  int why = 0;
  eReadResult result = ReadHostBytesOnce(programPath, out, maxBytes, whole, why);
  // A stale handle is one a network file system no longer serves (the file was replaced on the
  // server meanwhile): the file is opened again by its name before that counts as a failure.
  if (why == ESTALE) result = ReadHostBytesOnce(programPath, out, maxBytes, whole, why);
  if (error) *error = why;
  return result;
}

}  // namespace

eReadResult ReadHostFile(std::string_view programPath, std::vector<std::uint8_t>& out,
                         std::size_t maxBytes, int* error) {
  return ReadHostBytes(programPath, out, maxBytes, true, error);
}

eReadResult ReadHostFileStart(std::string_view programPath, std::vector<std::uint8_t>& out,
                              std::size_t maxBytes, int* error) {
  return ReadHostBytes(programPath, out, maxBytes, false, error);
}

namespace {

// The most links a save follows to its file, as the system's own walk of a path does.
constexpr int kMostLinks = 40;

// Follows the links at host to the name that holds no link (or nothing): target. 0, or the errno
// value of a look or of a link's reading that failed for another reason than the absence of what
// it names (ELOOP: more links than the system follows).
int FollowLinks(const std::string& host, std::string& target) {
  target = host;
  for (int links = 0;; ++links) {
    struct stat st;
    if (retried::Lstat(target.c_str(), &st) != 0) return SaysNoSuchName(errno) ? 0 : errno;
    if (!S_ISLNK(st.st_mode)) return 0;
    if (links == kMostLinks) return ELOOP;
    std::string to(PATH_MAX, '\0');
    const ssize_t n = retried::Readlink(target.c_str(), to.data(), to.size());
    if (n < 0 && errno == EINVAL) continue;  // no longer a link: looked at again
    if (n < 0) return errno;
    if (n == 0 || static_cast<std::size_t>(n) >= to.size()) return n == 0 ? ENOENT : ENAMETOOLONG;
    to.resize(static_cast<std::size_t>(n));
    // A relative link names a file from its own folder.
    const std::string folder = FolderOf(target);
    if (to.front() != '/' && folder != ".")
      to = (folder.back() == '/' ? folder : folder + "/") + to;
    target = std::move(to);
  }
}

// The file a save writes, as its name resolves.
struct sSaveTarget {
  std::string host;        // the file the save names
  std::string target;      // the file written: host, or the file its links lead to
  mode_t oldMode = 0;      // the mode of the file replaced
  bool replacing = false;  // a regular file is there
};

// Resolves the name a save is given to the file it writes. A file its owner may not write is the
// user's to keep, whoever runs the game; a file that is replaced keeps its mode, a new one gets
// the mode the umask gives. A look that fails for another reason than the file's absence tells
// nothing: neither that there is no old file (whose mode, read-only too, would be lost; or one
// whose name differs but in letter case, which a new file would shadow) nor what it is. A link
// is the user's way to keep the file elsewhere: the write goes to the file it leads to, its
// temporary file beside that one, and the link stays. A link that leads to no file is refused,
// as is what is no regular file (a pipe, a device); a folder fails the rename. Empty, or why the
// save is refused.
std::string ResolveSaveTarget(std::string_view programPath, sSaveTarget& save) {
  int statError = ResolveHostPath(programPath, save.host);
  if (statError == 0) statError = FollowLinks(save.host, save.target);
  if (statError != 0) return Failed("replacing", save.host, Reason(statError));
  struct stat old;
  statError = retried::Stat(save.target.c_str(), &old) == 0 ? 0 : errno;
  // A link leads back to its own name only through a loop.
  const bool linked = save.target != save.host;
  const std::string through = linked ? "its link leads to " + Shown(save.target) + ": " : "";
  if (statError != 0 && (linked || !SaysNoSuchName(statError)))
    return Failed("replacing", save.host, through + Reason(statError));
  if (statError != 0) return {};
  if (!S_ISREG(old.st_mode) && !S_ISDIR(old.st_mode))
    return Failed("replacing", save.host, through + "not a regular file");
  save.replacing = S_ISREG(old.st_mode);
  save.oldMode = old.st_mode;
  if (save.replacing && (old.st_mode & S_IWUSR) == 0)
    return Failed("replacing", save.host, "the file is read-only");
  return {};
}

}  // namespace

bool ReplaceHostFile(std::string_view programPath, const void* data, std::size_t size,
                     std::string* failure) {
  if (programPath.empty()) {
    SetFailure(failure, "no file name was given");
    return false;
  }
  sSaveTarget save;
  if (std::string refused = ResolveSaveTarget(programPath, save); !refused.empty()) {
    SetFailure(failure, std::move(refused));
    return false;
  }
  const std::string& host = save.host;
  const std::string& target = save.target;
  const bool replacing = save.replacing;
  const std::uint64_t hash = Fnv(kFnvStart, data, size);
  std::string why;
  std::string temp;  // the temporary file's name, once it has one
  cHeld held(OpenTempFile(target, hash, size, temp, why));
  if (held.Fd() >= 0) {
    int flushError = 0;
    if (const int error = WriteAll(held.Fd(), data, size, target))
      why = Failed("writing a temporary file for", host, Reason(error));
    else if ((flushError = FlushAll(held.Fd())) != 0)
      why = Failed("flushing to disk a temporary file for", host, Reason(flushError));
    else if (replacing && retried::Fchmod(held.Fd(), save.oldMode & 0777) != 0)
      why = Failed("setting the mode of a temporary file for", host, Reason(errno));
  }
  if (why.empty() && temp.empty()) NameTempFile(held.Fd(), target, hash, size, temp, why);
  if (why.empty()) {
    const std::string step = "renaming " + Shown(temp) + " over";
    ReplaceFaultHook hook = g_replaceFault.load();
    if (hook && !hook(temp))
      why = Failed(step.c_str(), host, "interrupted");
    // Only this write's own file takes the old one's place: never what another put under its
    // name once it was taken away (where no lock kept it).
    else if (const std::string lost = NoLongerNamed(held.Fd(), temp); !lost.empty())
      why = Failed(step.c_str(), host, lost);
    else if (retried::Rename(temp.c_str(), target.c_str()) != 0)
      why = Failed(step.c_str(), host, Reason(errno));
  }
  const bool ok = why.empty();
  // Removed while still held, so that no sweep takes it for another's; never another's.
  if (!ok && !temp.empty() && StillNamed(held.Fd(), temp)) retried::Unlink(temp.c_str());
  held.Close();
  // What an earlier, killed write left beside its file goes once this one is done.
  if (ok) {
    const std::filesystem::path written(target);
    SweepTemps(written.parent_path(), false, Named(written.filename().string()));
  }
  if (!ok) SetFailure(failure, std::move(why));
  return ok;
}

std::string SystemReason(int error) { return std::generic_category().message(error); }

// A failure is "step file: reason" (Failed), and no reason holds ": ", which a file's name may.
std::string FailureReason(std::string_view failure) {
  const std::size_t colon = failure.rfind(": ");
  return std::string(colon == std::string_view::npos ? failure : failure.substr(colon + 2));
}

ReplaceFaultHook SetReplaceFaultHook(ReplaceFaultHook hook) {
  return g_replaceFault.exchange(hook);
}
WriteFaultHook SetWriteFaultHook(WriteFaultHook hook) { return g_writeFault.exchange(hook); }
WriteSizeHook SetWriteSizeHook(WriteSizeHook hook) { return g_writeSize.exchange(hook); }
ReadEndHook SetReadEndHook(ReadEndHook hook) { return g_readEnd.exchange(hook); }
NamelessFileFaultHook SetNamelessFileFaultHook(NamelessFileFaultHook hook) {
  return g_namelessFault.exchange(hook);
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

namespace {

// The host path of programPath (ResolveHostPath): false, with errno set, when it is empty or
// cannot be told.
bool Resolved(std::string_view programPath, std::string& host) {
  const int error = programPath.empty() ? ENOENT : ResolveHostPath(programPath, host);
  errno = error;
  return error == 0;
}

// The kind of what is at programPath (S_IFREG, S_IFDIR, ...), 0 when nothing is there; -1 when
// that cannot be told (a look failed for another reason than absence), error (when given) set to
// the failure's errno value.
int KindAt(std::string_view programPath, int* error) {
  std::string host;
  struct stat st;
  if (Resolved(programPath, host) && retried::Stat(host.c_str(), &st) == 0)
    return static_cast<int>(st.st_mode & S_IFMT);
  const bool absent = SaysNoSuchName(errno);
  if (error && !absent) *error = errno;
  return absent ? 0 : -1;
}

}  // namespace

bool HostFileExists(std::string_view programPath, int* error) {
  if (error) *error = 0;
  return KindAt(programPath, error) == S_IFREG;
}

bool HostFolderExists(std::string_view programPath, int* error) {
  if (error) *error = 0;
  return KindAt(programPath, error) == S_IFDIR;
}

bool MakeHostFolder(std::string_view programPath) {
  std::string host;
  return Resolved(programPath, host) && retried::Mkdir(host.c_str(), 0755) == 0;
}

bool RemoveHostFile(std::string_view programPath) {
  std::string host;
  return Resolved(programPath, host) && retried::Unlink(host.c_str()) == 0;
}

bool ListHostFolder(std::string_view programPath, std::vector<std::string>& names) {
  std::vector<std::string> found;
  std::string host;
  if ((!programPath.empty() && !Resolved(programPath, host)) || FolderNames(host, found) != 0)
    return false;
  for (std::string& name : found) name = ProgramPath(name);
  names.swap(found);
  return true;
}

bool ChangeCurrentFolder(std::string_view programPath) {
  std::string host;
  return Resolved(programPath, host) && retried::Chdir(host.c_str()) == 0;
}

}  // namespace platform
