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
#include "platform/flush_queue.h"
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
// chunk (kCopyChunk bytes): each call interrupted or cut short is taken up again. With flushes,
// the new file's descriptor is handed to them, to be flushed to disk and closed; otherwise it is
// closed here (a close that fails fails the copy: where a network file system defers a write's
// error, it shows there). False, with why naming the file and the step that failed, otherwise.
bool CopyFileBytes(const std::string& from, const std::string& to, char* chunk,
                   cFlushQueue* flushes, std::string& why) {
  const int in = retried::Open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) {
    why = Failed("reading", from, Reason(errno));
    return false;
  }
  cHeld source(in);
  struct stat st;
  if (retried::Fstat(in, &st) != 0) {
    why = Failed("reading", from, Reason(errno));
    return false;
  }
  const int out = retried::Open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    why = Failed("creating", to, Reason(errno));
    return false;
  }
  for (bool first = true; why.empty(); first = false) {
    const ssize_t n = retried::Read(in, chunk, kCopyChunk);
    if (n < 0) {
      why = Failed("reading", from, Reason(errno));
    } else if (n > 0 || first) {  // an empty file's write is one of nothing
      if (const int error = WriteAll(out, chunk, static_cast<std::size_t>(n), to))
        why = Failed("writing", to, Reason(error));
    }
    if (n <= 0) break;
  }
  if (why.empty() && retried::Fchmod(out, st.st_mode & 07777) != 0)
    why = Failed("setting the mode of", to, Reason(errno));
  // Flushed through the descriptor it was written by: a network file system may flush to its
  // server's disk only what a file open for writing holds.
  if (why.empty() && flushes) {
    flushes->Add(out, to);
    return true;
  }
  if (CloseDescriptor(out, to) != 0 && why.empty()) why = Failed("closing", to, Reason(errno));
  return why.empty();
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

// Copies the entries of folder from into folder to, through chunk; with flushes, each file and
// then to is handed to them to be flushed to disk, and the copy stops once one of those has
// failed (with why empty: the failure is theirs to tell). On failure why says what failed.
bool CopyTree(const std::filesystem::path& from, const std::filesystem::path& to, char* chunk,
              cFlushQueue* flushes, std::string& why) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  if (!NamesIn(from, names, why)) return false;
  for (const std::string& name : names) {
    if (flushes && flushes->Failed()) return false;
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
      if (!CopyTree(source, target, chunk, flushes, why)) return false;
    } else if (S_ISREG(status.st_mode)) {
      CopyFaultHook hook = g_copyFault.load();
      if (hook && !hook(source.string())) {
        why = Failed("copying", source.string(), "interrupted");
        return false;
      }
      if (!CopyFileBytes(source.string(), target.string(), chunk, flushes, why)) return false;
    }
    // Devices, sockets and pipes have no place in a game's data: left out.
  }
  if (!flushes) return true;
  // The folder after its entries, which its flush puts on the disk.
  const int fd = retried::Open(to.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_DIRECTORY);
  if (fd < 0) {
    why = Failed("flushing to disk", to.string(), Reason(errno));
    return false;
  }
  flushes->Add(fd, to.string());
  return true;
}

// Copies the tree of folder from into the folder tree, as CopyTree does; with flushed set,
// each of its files and folders is flushed to disk, several at once. False, with why saying what
// failed first in the order of the copy, otherwise.
bool CopyTreeFlushed(const std::string& from, const std::string& tree, char* chunk, bool flushed,
                     std::string& why) {
  if (!flushed) return CopyTree(from, tree, chunk, nullptr, why);
  cFlushQueue flushes;
  const bool copied = CopyTree(from, tree, chunk, &flushes, why);
  // A flush that failed was of a file or folder handed over before whatever the copy met after.
  std::string flushFailure;
  if (flushes.Finish(flushFailure) != 0) {
    why = std::move(flushFailure);
    return false;
  }
  return copied;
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

// Puts on the disk the copy in its temporary folder temp (held by fd), with its tree: the tree's
// files and folders are flushed already where filesFlushed is set; otherwise by one flush of the
// file system (which takes temp's folder too), or, where that flush is refused as not there (a
// file system without it, or a filter of system calls), each of them now, and then the folder
// temp. False, with why saying what failed, otherwise.
bool FlushTheCopy(int fd, const std::string& temp, const std::string& tree, bool filesFlushed,
                  std::string& why) {
  std::string failed = tree;
  int error = 0;
  if (!filesFlushed) {
    if (retried::Syncfs(fd) == 0) return true;
    error = errno;
    if (NoSuchFlush(error)) error = FlushEach(tree, failed);
  }
  if (error == 0 && (error = FlushAll(fd, temp)) != 0) failed = temp;
  if (error != 0) why = Failed("flushing to disk", failed, Reason(error));
  return error == 0;
}

// The copy's tree beside its mark in its temporary folder.
constexpr const char* kCopyTreeName = "copy";

// Why from cannot be copied: 0 for a folder, the errno value of a failed look, ENOTDIR for
// anything else.
int FolderError(const std::string& from) {
  struct stat st;
  if (retried::Stat(from.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// Why a copy cannot be made at to: 0 when nothing is there. Only a name that is not there is free
// for the copy: a look that fails otherwise fails it.
int NameTakenError(const std::string& to) {
  struct stat st;
  if (retried::Lstat(to.c_str(), &st) == 0) return EEXIST;
  return SaysNoSuchName(errno) ? 0 : errno;
}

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
  if (const int fromError = FolderError(from); fromError != 0) {
    SetFailure(failure, Failed("reading", from, Reason(fromError)));
    return false;
  }
  if (const int toError = NameTakenError(to); toError != 0) {
    SetFailure(failure, Failed("creating", to, Reason(toError)));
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
  if (why.empty() && CopyTreeFlushed(from, tree, chunk.get(), eachFile, why) &&
      CopiedWhole(from, tree, why) && FlushTheCopy(held.Fd(), temp, tree, eachFile, why)) {
    const std::string step = "renaming " + Shown(tree) + " to";
    ReplaceFaultHook hook = g_replaceFault.load();
    if (hook && !hook(tree))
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
