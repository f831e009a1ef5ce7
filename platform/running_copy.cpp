#include "platform/running_copy.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/retried_call.h"

namespace platform {
namespace {

// How the system marks the program file of a process when that file was removed or replaced.
constexpr std::string_view kReplacedMark = " (deleted)";

std::string ProcFolder(pid_t pid) {
  return pid == 0 ? std::string("/proc/self") : "/proc/" + std::to_string(pid);
}

// The real user id of process pid; false, with errno, where it cannot be read.
bool RealUserOf(pid_t pid, uid_t& uid) {
  const std::string path = ProcFolder(pid) + "/status";
  std::FILE* status = std::fopen(path.c_str(), "re");
  if (!status) return false;
  bool found = false;
  char line[256];
  while (!found && std::fgets(line, sizeof(line), status)) {
    unsigned long value = 0;
    found = std::sscanf(line, "Uid: %lu", &value) == 1;
    if (found) uid = static_cast<uid_t>(value);
  }
  const int error = std::ferror(status) ? errno : EIO;
  std::fclose(status);
  if (!found) errno = error;
  return found;
}

// A hold on process pid that its id cannot be given away from (a pidfd); -1 where the system
// has none (errno ENOSYS, or EPERM where a sandbox forbids the call).
int HoldProcess(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  errno = ENOSYS;
  return -1;
#endif
}

// Sends signal to the process held by pidfd, or, with none (-1), to pid.
int SignalHeld(int pidfd, pid_t pid, int signal) {
#ifdef SYS_pidfd_send_signal
  if (pidfd >= 0)
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
#endif
  return ::kill(pid, signal);
}

eEndCopy EndHeld(int pidfd, pid_t pid, const sProgramFile& program) {
  // The look may have seen another process that took the id after the held one ended: that
  // one is then gone.
  auto refusedUnlessGone = [&] {
    return SignalHeld(pidfd, pid, 0) != 0 && errno == ESRCH ? eEndCopy::Gone : eEndCopy::Refused;
  };
  sProgramFile file;
  uid_t uid = 0;
  if (!ProgramFileOf(pid, file) || !RealUserOf(pid, uid)) {
    // None (ENOENT): a process that runs no program, ended and not yet waited for, or a
    // thread of the system's; none of them holds a lock.
    if (errno == ENOENT || errno == ESRCH) return eEndCopy::Gone;
    return refusedUnlessGone();
  }
  if (uid != ::getuid() || !SameProgram(file, program)) return refusedUnlessGone();
  if (SignalHeld(pidfd, pid, SIGKILL) == 0) return eEndCopy::Ended;
  return errno == ESRCH ? eEndCopy::Gone : eEndCopy::Refused;
}

}  // namespace

bool ProgramFileOf(pid_t pid, sProgramFile& file) {
  const std::string exe = ProcFolder(pid) + "/exe";
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = retried::Readlink(exe.c_str(), target.data(), target.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      break;
    }
    target.resize(target.size() * 2);
  }
  if (target.size() > kReplacedMark.size() &&
      std::string_view(target).substr(target.size() - kReplacedMark.size()) == kReplacedMark)
    target.resize(target.size() - kReplacedMark.size());
  struct stat st;
  if (retried::Stat(exe.c_str(), &st) != 0) return false;
  file.path = std::move(target);
  file.device = st.st_dev;
  file.inode = st.st_ino;
  return true;
}

bool SameProgram(const sProgramFile& a, const sProgramFile& b) {
  return (a.device == b.device && a.inode == b.inode) || (!a.path.empty() && a.path == b.path);
}

eEndCopy EndRunningCopy(pid_t pid) {
  sProgramFile self;
  if (!ProgramFileOf(0, self)) return eEndCopy::Refused;
  return EndRunningCopy(pid, self);
}

eEndCopy EndRunningCopy(pid_t pid, const sProgramFile& program) {
  if (pid <= 0) return eEndCopy::Refused;
  const int pidfd = HoldProcess(pid);
  if (pidfd < 0 && errno == ESRCH) return eEndCopy::Gone;
  // Without a hold (a system before them) the look and the signal are as near as can be.
  const eEndCopy result = EndHeld(pidfd, pid, program);
  if (pidfd >= 0) CloseDescriptor(pidfd);
  return result;
}

}  // namespace platform
