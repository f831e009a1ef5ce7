#pragma once
// Waiting for a child process the test started, without waiting for ever.
#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "tests/support/long_wait.h"

// Waits up to timeoutMs for the child; its wait status, or -1 when it is still running.
inline int WaitForChild(pid_t child, unsigned timeoutMs) {
  for (unsigned waited = 0; waited <= timeoutMs; waited += 10) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) return status;
    usleep(10000);
  }
  return -1;
}

// The first line a child writes on the pipe read at fd (a display's number, a bus's address),
// without its end; empty where the child ends or closes it first, or where nothing came within
// the longest wait (however busy the machine, a child that starts has answered by then).
inline std::string LineFromChild(int fd) {
  std::string line;
  const std::uint64_t start = platform::MonotonicMs();
  for (;;) {
    const std::uint64_t waited = platform::MonotonicMs() - start;
    if (waited >= kLongestWaitMs) return "";
    pollfd wait{fd, POLLIN, 0};
    const int ready = poll(&wait, 1, static_cast<int>(kLongestWaitMs - waited));
    if (ready < 0 && errno == EINTR) continue;
    if (ready != 1) return "";
    char c = 0;
    const ssize_t got = read(fd, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got != 1) return "";
    if (c == '\n') return line;
    line += c;
  }
}
