#pragma once
// File access of the program. Every name given here is a program path (cp932, backslashes,
// any letter case) and is mapped through HostPath. The locks, the sweep of leftovers and folder
// copies have headers of their own, included here.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_locks.h"
#include "platform/folder_copy.h"
#include "platform/host_path.h"
#include "platform/leftover_sweep.h"

namespace platform {

// Opens a regular file with a mode of fopen. Anything else in its place (a folder, a pipe, a
// device) is refused at once: nullptr, as for a file that cannot be opened.
FILE* OpenHostFile(std::string_view programPath, const char* mode);

// Appends bytes to the regular file at programPath, never making it: the file is opened to
// append, so that what another process appends meanwhile is kept and bytes of one call written
// at once stay together. 0, or the errno value of the failure (ENOENT when there is no file).
int AppendToHostFile(std::string_view programPath, std::string_view bytes);

enum class eReadResult { Ok, CannotOpen, TooLarge, ReadError };

// Reads a whole file, each read interrupted by a signal made again. Files larger than maxBytes
// are refused without being read. A stale handle (ESTALE, as a network file system answers for a
// file replaced on its server) is opened again by the file's name once before it counts as a
// failure. error, when given, is set to the errno value of what failed (CannotOpen: the name's
// resolution or the open, ENOENT for no file; ReadError: a read), 0 otherwise.
eReadResult ReadHostFile(std::string_view programPath, std::vector<std::uint8_t>& out,
                         std::size_t maxBytes, int* error = nullptr);
// Reads the start of a file: its first maxBytes bytes (all of a shorter one), what follows them
// not read.
eReadResult ReadHostFileStart(std::string_view programPath, std::vector<std::uint8_t>& out,
                              std::size_t maxBytes, int* error = nullptr);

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

// The system's reason for an errno value, as the messages of the file layer give it.
std::string SystemReason(int error);
// The reason a failure of ReplaceHostFile ends with, without the step and the file before it.
std::string FailureReason(std::string_view failure);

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

// Test hook: where a read of hostFile ends, in bytes from its start (kReadsWhole: at the file's
// end), as a share that still holds a replaced file's old, shorter size ends it there.
using ReadEndHook = std::size_t (*)(const std::string& hostFile);
ReadEndHook SetReadEndHook(ReadEndHook hook);
constexpr std::size_t kReadsWhole = SIZE_MAX;

// Test hook: called before a replace makes its temporary file without a name in hostFolder (and
// before a sweep makes its probe of the disk's clock there); a
// nonzero errno value makes that open fail with it, as on a system or file system that makes no
// file without a name (EOPNOTSUPP: the file or probe is then made with a name) or in a folder the
// user may not write (EACCES: no probe is made there, and nothing there is old).
using NamelessFileFaultHook = int (*)(const std::string& hostFolder);
NamelessFileFaultHook SetNamelessFileFaultHook(NamelessFileFaultHook hook);

// Whether the file system can hold the file at hostFile and the temporary file a replace of it
// makes beside it: their names within the folder's longest name, their paths within the
// system's longest path.
bool HostCanHoldReplacedName(const std::string& hostFile);

// Whether a regular file is at programPath. False too when that cannot be told (a look on the
// way failed for another reason than absence): error, when given, is then set to the failure's
// errno value (0 otherwise), so that such a file is not taken for missing.
bool HostFileExists(std::string_view programPath, int* error = nullptr);
// The same for a folder.
bool HostFolderExists(std::string_view programPath, int* error = nullptr);
bool MakeHostFolder(std::string_view programPath);
bool RemoveHostFile(std::string_view programPath);

// The names of the entries of a folder (cp932), without "." and ".."; the current folder when
// programPath is empty. False when the folder cannot be read.
bool ListHostFolder(std::string_view programPath, std::vector<std::string>& names);

// Makes the folder at programPath the current folder, the game folder (CurrentFolder); false
// when it cannot.
bool ChangeCurrentFolder(std::string_view programPath);

}  // namespace platform
