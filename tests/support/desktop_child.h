#pragma once
// The processes of a desktop a test starts for itself (a window manager, a compositor, their
// message bus): each works in the test's folder, with its home and settings there, not the
// user's, and ends with the process that started it, however that one ends.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/child_wait.h"

// Starts a child that runs exec in folder, its output appended to the log file named there.
template <class Exec>
pid_t StartDesktopChild(const std::string& folder, const char* log, Exec&& exec) {
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    if (chdir(folder.c_str()) != 0) _exit(127);
    const int out = open(log, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (out >= 0) {
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
    }
    // The default settings, not the user's.
    setenv("HOME", folder.c_str(), 1);
    for (const char* variable :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
      setenv(variable, folder.c_str(), 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    exec();
    _exit(127);
  }
  return child;
}

// Starts a message bus of the desktop's own (a session bus) in *bus; its address, empty where
// it did not start.
inline std::string StartSessionBus(const std::string& folder, const char* log, pid_t& bus) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  bus = StartDesktopChild(folder, log, [&] {
    close(fds[0]);
    const std::string to = "--print-address=" + std::to_string(fds[1]);
    execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", to.c_str(),
           static_cast<char*>(nullptr));
  });
  close(fds[1]);
  const std::string address = LineFromChild(fds[0]);
  close(fds[0]);
  return address;
}
