#pragma once
// The sweep of leftovers: what killed writes and copies left beside their files, removed once
// proven dead, where no lock tells by its age on the disk's own clock.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Each test hook's setter below returns the hook it replaces, so that a test can put it back.

// Test hook: called with the probe a sweep without locks has just made to read the disk's clock,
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
  // Where no lock tells: dated later than the disk's own clock says it is now (stamped by a
  // clock ahead of the disk's), so it cannot be told old; kept, not yet proven or not.
  bool ahead = false;
  bool operator==(const sKeptLeftover&) const = default;
};

// Removes the temporary files that killed writes left in a folder (the current folder when
// folderProgramPath is empty) for the files whose name isOwn accepts (a program name, without
// folder). Only what no write still holds (where locks prove nothing: what has not changed for
// 36 hours on the disk's clock) and what proves to be a write's own (its name checks its bytes)
// is removed; an empty one (a write killed before its bytes) once it has not changed for 36 hours
// on the disk's clock, wherever it is; another naming, and a write under way anywhere, are let
// be. The probes of the disk's clock that killed sweeps left there go the same way. Returns
// what is of the naming and let be: files that do not prove to be a write's own (a user's, or
// one a write killed before it was whole left), and whatever is not a file.
std::vector<sKeptLeftover> RemoveWriteLeftovers(
    std::string_view folderProgramPath, const std::function<bool(const std::string&)>& isOwn);
// Removes the temporary folders that killed copies to toProgramPath left beside it, their tree
// first, then the mark, then the folder. Only a folder holding the mark a copy leaves first
// thing (or, alone, the start of it: a copy killed while writing it), or an empty one, is
// removed, and none a copy under way holds (where locks prove nothing: none in which anything
// changed in the last 36 hours on the disk's clock). A folder is taken from its name before its
// tree is removed, so that no copy still at work in it can put it in place. A folder of that
// naming with something else in it is someone else's and is let be.
// Returns what is of the naming and let be: such folders, and whatever is not a folder.
std::vector<sKeptLeftover> RemoveCopyLeftovers(std::string_view toProgramPath);
// Test hook: called before each file or folder the removal of a copy's folder or of a write's
// leftover removes; returning false stops the removal there, as a kill would.
using RemovalFaultHook = bool (*)(const std::string& hostPath);
RemovalFaultHook SetRemovalFaultHook(RemovalFaultHook hook);

}  // namespace platform
