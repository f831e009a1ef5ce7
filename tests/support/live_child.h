#pragma once
// A child process that lives until the test ends it or its scope ends: a copy of the test
// program (forked), another program (sleep), or, for the superuser, a copy running as another
// user. A forked copy keeps the test's open files, and with them a lock the test holds on one
// (the copy's alone once the test closes its own descriptor).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/child_wait.h"

extern char** environ;

class cLiveChild {
 public:
  enum eKind { CopyOfThisProgram, AnotherProgram, CopyOfAnotherUser };

  explicit cLiveChild(eKind kind) {
    if (kind == AnotherProgram) {
      char program[] = "sleep", seconds[] = "1000";
      char* argv[] = {program, seconds, nullptr};
      // glibc's posix_spawn returns once the child runs the program.
      EXPECT_EQ(posix_spawnp(&m_Pid, program, nullptr, nullptr, argv, environ), 0);
      return;
    }
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    m_Pid = fork();
    if (m_Pid == 0) {
      ::close(ready[0]);
      if (kind == CopyOfAnotherUser && setresuid(65534, 65534, 65534) != 0) _exit(1);
      (void)!::write(ready[1], "r", 1);
      for (;;) pause();
    }
    ::close(ready[1]);
    char byte = 0;
    EXPECT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
  }
  ~cLiveChild() {
    if (m_Pid <= 0 || m_bReaped) return;
    ::kill(m_Pid, SIGKILL);
    int status = 0;
    waitpid(m_Pid, &status, 0);
  }
  cLiveChild(const cLiveChild&) = delete;
  cLiveChild& operator=(const cLiveChild&) = delete;

  pid_t Pid() const { return m_Pid; }
  // Still running: not ended (nor ended and not yet waited for).
  bool Alive() {
    if (m_bReaped) return false;
    int status = 0;
    if (waitpid(m_Pid, &status, WNOHANG) != m_Pid) return true;
    m_bReaped = true;
    m_nStatus = status;
    return false;
  }
  // Ended by SIGKILL within a few seconds.
  bool Killed() {
    if (!m_bReaped) {
      m_nStatus = WaitForChild(m_Pid, 5000);
      m_bReaped = m_nStatus != -1;
    }
    return m_bReaped && WIFSIGNALED(m_nStatus) && WTERMSIG(m_nStatus) == SIGKILL;
  }
  // Ends and waits for the child: its id then names no process.
  void EndAndWait() {
    ::kill(m_Pid, SIGKILL);
    Killed();
  }

 private:
  pid_t m_Pid = -1;
  bool m_bReaped = false;
  int m_nStatus = 0;
};
