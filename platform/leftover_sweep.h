#pragma once
// The sweep of leftovers: what killed writes and copies left beside their files (named as
// temp_names.h tells), removed once proven dead.
//
// A sweep removes a leftover, on any file system, only when all of these hold:
// - no writer on this machine holds its lock (a write or copy takes it before what it makes has
//   its name, and keeps it until that is gone; the system drops a killed writer's lock);
// - nothing in it has changed for 36 hours on the disk's own clock (the time the disk gives a
//   probe the sweep makes beside it, never this machine's clock, which may differ by hours). A
//   lock alone proves nothing about a writer on another machine: a share's server sees none of
//   its clients' locks, so a save in flight there, whole but not yet renamed, looks here just as
//   a killed one's leftover; a network file system may have no locks at all. No save or copy
//   comes near that age (a save takes a moment, a first start's copy minutes at most, even over
//   a slow share); a mail store many machines write at once waits 36 hours the same way;
// - it proves to be the game's own: a file whose check letters match its bytes, or an empty one
//   (nothing to lose); a copy's folder holding the copy's mark, or an empty one.
// Of the naming, anything else is let be and named; a leftover dated ahead of the disk's now
// (stamped by a clock ahead of the disk's) cannot be told old and is named as such. A copy's
// folder is taken from its name before its tree goes, and a write renames its file only while
// its name still holds it, so that no writer still at work ever puts another's file in place.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Each test hook's setter below returns the hook it replaces, so that a test can put it back.

// Test hook: called with the probe a sweep has just made to read the disk's clock,
// before its time is read; a test sets the probe's time (futimens) as a disk whose clock differs
// from this machine's would have stamped it.
// Returning false makes the probe fail, as in a folder the user may not write.
using DiskClockHook = bool (*)(int probeFd);
DiskClockHook SetDiskClockHook(DiskClockHook hook);

// Test hook: called with each entry of a copy's folder the sweep's reading of its age meets,
// before that entry's time is read; a test removes it there, as another player would meanwhile.
using AgeWalkHook = void (*)(const std::string& hostPath);
AgeWalkHook SetAgeWalkHook(AgeWalkHook hook);

// What a sweep found of a leftover's naming and let be.
enum class eEntryKind { File, Folder, Link, Pipe, Socket, Device };
struct sKeptLeftover {
  std::string path;  // program path
  eEntryKind kind;
  // Dated later than the disk's own clock says it is now (stamped by a clock ahead of the
  // disk's), so it cannot be told old; kept, not yet proven or not.
  bool ahead = false;
  bool operator==(const sKeptLeftover&) const = default;
};

// Removes the temporary files that killed writes left in a folder (the current folder when
// folderProgramPath is empty) for the files whose name isOwn accepts (a program name, without
// folder), as told above; the probes of the disk's clock that killed sweeps left there go the
// same way. Returns what is of the naming and let be: old files that do not prove to be a
// write's own (a user's, or one a write killed before it was whole left), whatever is not a
// file, and what is dated ahead.
std::vector<sKeptLeftover> RemoveWriteLeftovers(
    std::string_view folderProgramPath, const std::function<bool(const std::string&)>& isOwn);
// Removes the temporary folders that killed copies to toProgramPath left beside it, as told
// above: their tree first, then the mark, then the folder. Returns what is of the naming and let
// be: old folders not proven a copy's own (someone else's), whatever is not a folder, and what is
// dated ahead.
std::vector<sKeptLeftover> RemoveCopyLeftovers(std::string_view toProgramPath);
// Test hook: called before each file or folder the removal of a copy's folder or of a write's
// leftover removes; returning false stops the removal there, as a kill would.
using RemovalFaultHook = bool (*)(const std::string& hostPath);
RemovalFaultHook SetRemovalFaultHook(RemovalFaultHook hook);

}  // namespace platform
