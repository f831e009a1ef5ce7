#pragma once
// A file operation killed at a chosen point: it runs in a child process, and a test hook set
// there ends the child at once, with no clean-up (EndHere), as a kill would at that point.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "tests/support/child_wait.h"

// Ends the child here, as killed. Called from a test hook inside KilledInAChild's body.
[[noreturn]] inline void EndHere() { ::_exit(0); }

// Runs body in a child process (it sets the hooks that call EndHere, then does the operation)
// and waits for it, at most a minute. The code the child ended with: 0 when a hook ended it,
// otherwise what body returned (not 0, by the caller's own convention); -1 when it did not end
// by itself.
inline int KilledInAChild(const std::function<int()>& body) {
  const pid_t child = ::fork();
  EXPECT_GE(child, 0);
  if (child < 0) return -1;
  if (child == 0) ::_exit(body());
  int status = WaitForChild(child, 60000);
  if (status == -1) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    ADD_FAILURE() << "the child did not end";
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
