#pragma once
// Waiting for a child process the test started, without waiting for ever.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Waits up to timeoutMs for the child; its wait status, or -1 when it is still running.
inline int WaitForChild(pid_t child, unsigned timeoutMs) {
  for (unsigned waited = 0; waited <= timeoutMs; waited += 10) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) return status;
    usleep(10000);
  }
  return -1;
}
