#include "platform/leftover_sweep.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/copy_mark.h"
#include "platform/host_file_internal.h"
#include "platform/host_path.h"
#include "platform/retried_call.h"

namespace platform {

using namespace detail;

namespace {

std::atomic<RemovalFaultHook> g_removalFault{nullptr};
std::atomic<DiskClockHook> g_diskClock{nullptr};
std::atomic<AgeWalkHook> g_ageWalk{nullptr};

}  // namespace

namespace detail {

bool RemovalStep(const std::string& path) {
  RemovalFaultHook hook = g_removalFault.load();
  return !hook || hook(path);
}

bool RemoveEntries(const std::string& folder, const std::string& except) {
  std::vector<std::string> names;
  if (FolderNames(folder, names) != 0) return false;
  for (const std::string& name : names)
    if (name != except && !RemoveTree(InFolder(folder, name))) return false;
  return true;
}

bool RemoveTree(const std::string& path) {
  struct stat st;
  if (retried::Lstat(path.c_str(), &st) != 0) return SaysNoSuchName(errno);
  if (S_ISDIR(st.st_mode))
    return RemoveEntries(path, "") && RemovalStep(path) && retried::Rmdir(path.c_str()) == 0;
  return RemovalStep(path) && retried::Unlink(path.c_str()) == 0;
}

bool RemoveCopyFolder(const std::string& folder) {
  return RemoveEntries(folder, kCopyMarkName) && RemoveTree(folder + "/" + kCopyMarkName) &&
         RemovalStep(folder) && retried::Rmdir(folder.c_str()) == 0;
}

}  // namespace detail

namespace {

// The age on the disk's clock past which no save or copy in flight is (leftover_sweep.h).
constexpr long long kDeadLeftoverSeconds = 36LL * 60 * 60;

// A leftover dated later than the disk's now by more than this was stamped by a clock ahead of
// the disk's (or before the disk's clock was set back): it is named, never taken.
constexpr long long kAheadSeconds = 60;

// The name a probe of the disk's clock made with a name is made for ("clock-probe.tmp.XXXXXXYYYY",
// empty): a sweep of any naming in its folder knows it, and removes one a killed sweep left once
// it is old, as any empty leftover.
constexpr const char* kClockProbeName = "clock-probe";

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

}  // namespace

namespace detail {

void SweepTemps(const std::filesystem::path& folder, bool folders,
                const std::function<bool(const std::string&)>& isOwn,
                std::vector<sKeptLeftover>* kept) {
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
    bool busy = false;
    cHeld held(OpenUnheld(path, entry.folder, busy));
    if (busy) continue;  // still being written
    // An empty file holds nothing to lose, nor anything that proves it a write's own.
    struct stat st;
    const bool empty =
        held.Fd() >= 0 && !entry.folder && retried::Fstat(held.Fd(), &st) == 0 && st.st_size == 0;
    // No lock proves a writer on another machine gone: until it is old on the disk's clock, what
    // is there may be a write under way.
    if (held.Fd() >= 0) {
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

}  // namespace detail

DiskClockHook SetDiskClockHook(DiskClockHook hook) { return g_diskClock.exchange(hook); }
AgeWalkHook SetAgeWalkHook(AgeWalkHook hook) { return g_ageWalk.exchange(hook); }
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

}  // namespace platform
