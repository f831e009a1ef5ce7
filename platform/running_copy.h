#pragma once
// Ends a running copy of this program at once, and nothing else: a process id read from a file
// may name a process that ended long ago, its number since given to another.
#include <sys/types.h>

#include <string>

namespace platform {

// The program file a process runs.
struct sProgramFile {
  std::string path;  // as the system names it, without its mark of a file since replaced
  dev_t device = 0;
  ino_t inode = 0;
};

// The program file of process pid (0: this process); false, with errno, where it cannot be
// told.
bool ProgramFileOf(pid_t pid, sProgramFile& file);

// Whether two processes run the same program: the very same file, or files at the same path (the
// program was replaced in between, as a new build or an update does).
bool SameProgram(const sProgramFile& a, const sProgramFile& b);

enum class eEndCopy {
  Ended,    // the copy was sent SIGKILL
  Gone,     // no process runs a program under that id any more
  Refused,  // another program's process, another user's, or one that cannot be told or ended
};

// Ends process pid at once (SIGKILL, with no closing sequence) where it runs program (by default
// this process's own) and this user started it (its real user id is this process's). The
// process is held from before the look until the signal, so that the signal reaches the process
// looked at and none that took its id meanwhile.
eEndCopy EndRunningCopy(pid_t pid);
eEndCopy EndRunningCopy(pid_t pid, const sProgramFile& program);

}  // namespace platform
