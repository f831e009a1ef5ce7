#pragma once
// The built player run as a child process of a test, as a person starts it.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/child_wait.h"

// In the child: becomes the player. Built with the leak checker, the player would name what the
// toolkit's libraries (and those that draw a Wayland window's frame) keep for the life of a
// process; the test programs are told to let them be, the player is not: its check is off.
[[noreturn]] inline void ExecPlayer() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
  execl(TW_PLAYER, TW_PLAYER, static_cast<char*>(nullptr));
  _exit(127);
}

// Closes the player as a logout does (SIGTERM, the close box's way) and waits for its end, its
// status in status; false where it did not end within hangMs (it is then killed).
inline bool CloseThePlayer(pid_t child, unsigned hangMs, int& status) {
  kill(child, SIGTERM);
  status = WaitForChild(child, hangMs);
  if (status != -1) return true;
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return false;
}
