#include "platform/folder_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/copy_mark.h"
#include "platform/host_file_internal.h"
#include "platform/host_path.h"
#include "platform/retried_call.h"

namespace platform {

using namespace detail;

namespace {

std::atomic<CopyFaultHook> g_copyFault{nullptr};

// The buffer a copy moves each file's bytes through, allocated once for the whole copy and never
// cleared: every byte written from it was read into it first.
constexpr std::size_t kCopyChunk = 65536;
using CopyBuffer = std::unique_ptr<char[]>;

// Flushes to disk what path names (a folder when folder is set), opened anew: 0, or the errno
// value of the failure.
int FlushNamed(const std::string& path, bool folder) {
  const int fd =
      retried::Open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
  if (fd < 0) return errno;
  const int error = FlushAll(fd);
  return CloseDescriptor(fd) != 0 && error == 0 ? errno : error;
}

// Flushes to disk each file and folder in folder, then folder itself: 0, or the errno value of
// the first failure, failed naming what failed.
int FlushEach(const std::string& folder, std::string& failed) {
  std::vector<std::string> names;
  int error = FolderNames(folder, names);
  for (std::size_t i = 0; error == 0 && i < names.size(); ++i) {
    const std::string path = InFolder(folder, names[i]);
    struct stat st;
    if (retried::Lstat(path.c_str(), &st) != 0)
      error = errno;
    else if (S_ISDIR(st.st_mode))
      error = FlushEach(path, failed);
    else if (S_ISREG(st.st_mode) && (error = FlushNamed(path, false)) != 0)
      failed = path;
    if (error != 0) return error;
  }
  if (error == 0) error = FlushNamed(folder, true);
  if (error != 0) failed = folder;
  return error;
}

// Copies the bytes of the regular file from into the new file to, with from's permissions, through
// chunk (kCopyChunk bytes): each call interrupted or cut short is taken up again; flushed to disk
// when flush is set. 0, or the errno value of the failure (a close that fails too: where a
// network file system defers a write's error, it shows there).
int CopyFileBytes(const std::string& from, const std::string& to, char* chunk, bool flush) {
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
  // Through the descriptor it was written by: a network file system may flush to its server's
  // disk only what a file open for writing holds.
  if (error == 0 && flush) error = FlushAll(out);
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

// Copies the entries of folder from into folder to, through chunk; with flush set, each file
// and then to is flushed to disk. On failure why says what failed.
bool CopyTree(const std::filesystem::path& from, const std::filesystem::path& to, char* chunk,
              bool flush, std::string& why) {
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
      if (!CopyTree(source, target, chunk, flush, why)) return false;
    } else if (S_ISREG(status.st_mode)) {
      CopyFaultHook hook = g_copyFault.load();
      if (hook && !hook(source.string())) {
        why = Failed("copying", source.string(), "interrupted");
        return false;
      }
      if (const int error = CopyFileBytes(source.string(), target.string(), chunk, flush)) {
        why = Failed("copying", source.string(), Reason(error));
        return false;
      }
    }
    // Devices, sockets and pipes have no place in a game's data: left out.
  }
  if (const int error = flush ? FlushNamed(to.string(), true) : 0) {
    why = Failed("flushing to disk", to.string(), Reason(error));
    return false;
  }
  return true;
}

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

// The copy's tree beside its mark in its temporary folder.
constexpr const char* kCopyTreeName = "copy";

}  // namespace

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
  // What takes the destination's place is this copy's own folder, holding all it copied, on the
  // disk, so that a power cut never leaves a data folder of empty files: flushed where its data
  // is, by one flush of its file system where that reaches the disk, otherwise file by file.
  const CopyBuffer chunk(new char[kCopyChunk]);
  const bool eachFile = !SyncfsReachesTheDisk(held.Fd(), temp);
  if (why.empty() && CopyTree(from, tree, chunk.get(), eachFile, why) &&
      CopiedWhole(from, tree, why)) {
    const std::string step = "renaming " + Shown(tree) + " to";
    ReplaceFaultHook hook = g_replaceFault.load();
    std::string failed = tree;
    int flushError = eachFile ? 0 : retried::Syncfs(held.Fd()) == 0 ? 0 : errno;
    // A file system without that flush (or a filter of system calls that refuses it): the tree's
    // files and folders each, now.
    const bool refused = !eachFile && NoSuchFlush(flushError);
    if (refused) flushError = FlushEach(tree, failed);
    if ((eachFile || refused) && flushError == 0 && (flushError = FlushAll(held.Fd())) != 0)
      failed = temp;
    if (flushError != 0)
      why = Failed("flushing to disk", failed, Reason(flushError));
    else if (hook && !hook(tree))
      why = Failed(step.c_str(), to, "interrupted");
    // By the folder's name, never through the descriptor: a sweep that takes the folder from
    // its name before removing its tree leaves this rename nothing to take.
    else if (const std::string lost = NoLongerNamed(held.Fd(), temp); !lost.empty())
      why = Failed(step.c_str(), to, lost);
    else if (retried::Rename(tree.c_str(), to.c_str()) != 0)
      why = Failed(step.c_str(), to, Reason(errno));
  }
  // Whatever this leaves (a removal stopped part-way) goes with the next sweep.
  // Taken away only where another file or none has the name: a look that failed proves nothing.
  if (const std::string lost = NoLongerNamed(held.Fd(), temp); lost.empty())
    RemoveCopyFolder(temp);
  else if (takenAway && !why.empty() && lost == kNoLongerOwn)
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

}  // namespace platform
