#pragma once
// twm on a virtual screen of the test's own: a window manager that frames windows and follows
// no EWMH (it names no check window and says nothing of its frames), though it keeps the ICCCM
// (WM_STATE).
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "tests/support/child_wait.h"
#include "tests/support/env_guard.h"
#include "tests/support/virtual_screen.h"
#include "tests/support/x_commands.h"

// twm on the display. It works in folder, its home, without settings of its own. Stopped as a
// user ends it.
class cTwm {
 public:
  cTwm() = default;
  cTwm(const cTwm&) = delete;
  cTwm& operator=(const cTwm&) = delete;
  ~cTwm() { Stop(); }
  void Stop() { StopChild(m_Twm); }
  // True once twm manages the display (its icon manager, made as it takes the screen, exists).
  bool Start(const std::string& display, const std::string& folder) {
    const pid_t parent = getpid();
    m_Twm = fork();
    if (m_Twm < 0) return false;
    if (m_Twm == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // it ends with the test, however that ends
      if (getppid() != parent) _exit(127);
      setenv("DISPLAY", display.c_str(), 1);
      setenv("HOME", folder.c_str(), 1);
      const int quiet = open("/dev/null", O_WRONLY);  // its notes on fonts it lacks
      if (quiet >= 0) {
        dup2(quiet, 1);
        dup2(quiet, 2);
      }
      execlp("twm", "twm", static_cast<char*>(nullptr));
      _exit(127);
    }
    const cEnvGuard tools("DISPLAY", display);
    for (int waited = 0; waited < 30000; waited += 50) {
      if (WaitForChild(m_Twm, 0) != -1) return m_Twm = -1, false;
      if (Output("xdotool search --name 'TWM Icon Manager'").find_first_of("0123456789") !=
          std::string::npos)
        return true;
      platform::SleepMs(50);
    }
    return false;
  }

 private:
  pid_t m_Twm = -1;
};
