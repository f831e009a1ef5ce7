#pragma once
// File access of the program. Every name given here is a program path (cp932, backslashes,
// any letter case) and is mapped through HostPath.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_path.h"

namespace platform {

// Opens a regular file with a mode of fopen. Anything else in its place (a folder, a pipe, a
// device) is refused at once: nullptr, as for a file that cannot be opened.
FILE* OpenHostFile(std::string_view programPath, const char* mode);

// Appends bytes to the regular file at programPath, never making it: the file is opened to
// append, so that what another process appends meanwhile is kept and bytes of one call written
// at once stay together. 0, or the errno value of the failure (ENOENT when there is no file).
int AppendToHostFile(std::string_view programPath, std::string_view bytes);

enum class eReadResult { Ok, CannotOpen, TooLarge, ReadError };

// Reads a whole file. Files larger than maxBytes are refused without being read.
eReadResult ReadHostFile(std::string_view programPath, std::vector<std::uint8_t>& out,
                         std::size_t maxBytes);

// Writes a file so that a reader never sees it half written: the bytes go to a temporary
// file in the same folder, are flushed to disk, and the temporary file is renamed over the old
// one ("<name>.tmp.XXXXXXYYYY", its first six letters a check of its bytes, the four after them
// drawn at random for this write alone; held by this write until it is gone). A file whose owner
// may not write it is not replaced, nor one whose mode cannot be learnt (its stat fails for a
// reason other than its absence); a replaced file keeps its mode. Only the write's own file
// takes the old one's place: one whose name no longer holds it fails the write. On any failure
// the old file is left as it was and false is returned, and failure (when given) says why: the
// step, the file it was made on and the system's reason, as program text. Once written, what
// killed writes of the same file left beside it is removed.
bool ReplaceHostFile(std::string_view programPath, const void* data, std::size_t size,
                     std::string* failure = nullptr);

// Each test hook's setter below returns the hook it replaces, so that a test can put it back.

// Test hook: when set, called after the temporary file is complete and before the rename (and
// by a copy with its tree, once whole, before it takes the destination's place); returning
// false abandons the replace or copy as an interrupted one would.
using ReplaceFaultHook = bool (*)(const std::string& tempHostPath);
ReplaceFaultHook SetReplaceFaultHook(ReplaceFaultHook hook);

// Test hook: called before each call that writes bytes of a file (with the file a replace
// writes, or each file of a copy, its mark first; an empty file is written by one call); a
// nonzero errno value fails that call with it, as a full disk (ENOSPC) would. EINTR is an
// interrupted call, which is made again.
using WriteFaultHook = int (*)(const std::string& hostFile);
WriteFaultHook SetWriteFaultHook(WriteFaultHook hook);

// Test hook: the most bytes one call that writes bytes of hostFile takes (0: all it is given), as
// a network file system that transfers less than asked would; the write goes on from there.
// kWritesNothing: the call writes nothing and answers 0, as a file system that takes no more may.
using WriteSizeHook = std::size_t (*)(const std::string& hostFile);
WriteSizeHook SetWriteSizeHook(WriteSizeHook hook);
constexpr std::size_t kWritesNothing = SIZE_MAX;

// Test hook: called before a replace makes its temporary file without a name in hostFolder (and
// before a sweep without locks makes its probe of the disk's clock there); a
// nonzero errno value makes that open fail with it, as on a system or file system that makes no
// file without a name (EOPNOTSUPP: the file or probe is then made with a name) or in a folder the
// user may not write (EACCES: no probe is made there, and nothing there is old).
using NamelessFileFaultHook = int (*)(const std::string& hostFolder);
NamelessFileFaultHook SetNamelessFileFaultHook(NamelessFileFaultHook hook);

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

// On a file system without locks (NFS without its lock service, some network and FUSE file
// systems) saves, copies and sweeps go on without them; on one that is not local (see
// FileSystemTypeHook) a lock proves nothing to another machine. Either way nothing tells one
// player's write under way from a killed write's leftover to another player in the same folder,
// so there a sweep removes a leftover only once it has not changed for 36 hours on the disk's own
// clock (the time the disk gives a probe file the sweep makes beside it; never this machine's
// clock), whatever a lock answers. The notice is called the first time a folder of each such
// file system is met, with that folder (absolute program path, ending in a separator) and why its
// locks prove nothing. Setting it forgets which were met.
enum class eLocksProveNothing { NoLocks, NotLocal };
using NoLocksNotice = void (*)(const std::string& folderProgramPath, eLocksProveNothing why);
NoLocksNotice SetNoLocksNotice(NoLocksNotice notice);

// Whether the file system can hold the file at hostFile and the temporary file a replace of it
// makes beside it: their names within the folder's longest name, their paths within the
// system's longest path.
bool HostCanHoldReplacedName(const std::string& hostFile);

bool HostFileExists(std::string_view programPath);
bool HostFolderExists(std::string_view programPath);
bool MakeHostFolder(std::string_view programPath);
bool RemoveHostFile(std::string_view programPath);

// The names of the entries of a folder (cp932), without "." and ".."; the current folder when
// programPath is empty. False when the folder cannot be read.
bool ListHostFolder(std::string_view programPath, std::vector<std::string>& names);

// Copies a folder with everything in it to a folder that does not exist yet. The copy is made
// in a temporary folder beside the destination ("<name>.tmp.XXXXXX", holding a mark written
// first and the tree being copied) and the tree is renamed into place once complete, so an
// interrupted copy never leaves a half destination behind. The tree takes the destination's place
// only when it holds every folder, link and file of the source, each file with its size, and
// its temporary folder is still the copy's own; each copied file is flushed to disk first, and
// one whose close fails fails the copy. Symbolic links are copied as links, never followed.
// False, with nothing left behind, when any part fails (the destination made meanwhile by another
// included); failure (when given) then says why, as for ReplaceHostFile, and takenAway (when
// given) whether the copy's temporary folder was taken from its name meanwhile (by another's
// sweep that found it dead): a copy made again may then succeed.
bool CopyHostFolder(std::string_view fromProgramPath, std::string_view toProgramPath,
                    std::string* failure = nullptr, bool* takenAway = nullptr);
// Test hook: called before each file is copied; returning false fails the copy there.
using CopyFaultHook = bool (*)(const std::string& hostFile);
CopyFaultHook SetCopyFaultHook(CopyFaultHook hook);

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

// Makes the folder at programPath the current folder, the game folder (CurrentFolder); false
// when it cannot.
bool ChangeCurrentFolder(std::string_view programPath);

}  // namespace platform
