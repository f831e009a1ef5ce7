#pragma once
// Virtual screens (Xvfb) of a test's own.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/dialog_host.h"
#include "tests/support/child_wait.h"

// Ends a child process the test started and waits for it: asked first, killed after 3 s.
inline void StopChild(pid_t& child) {
  if (child <= 0) return;
  kill(child, SIGTERM);
  if (WaitForChild(child, 3000) == -1) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  child = -1;
}

// True when the program is found on PATH.
inline bool ProgramInstalled(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  std::size_t start = 0;
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// A virtual screen this process started and stops: on destruction, or with this process should
// it be killed. Only the process that started it stops it (not a copy made by fork).
class cVirtualScreen {
 public:
  cVirtualScreen() = default;
  cVirtualScreen(const cVirtualScreen&) = delete;
  cVirtualScreen& operator=(const cVirtualScreen&) = delete;
  ~cVirtualScreen() { Stop(); }

  // Starts a screen of width x height; the display's name (":N"), or empty with the reason in
  // error. Called from the thread that stays for the process's life (the screen ends with it).
  std::string Start(int width, int height, std::string& error) {
    int fds[2];
    if (pipe(fds) != 0) return error = "no pipe", "";
    const pid_t parent = getpid();
    m_Server = fork();
    if (m_Server == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(127);
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
             "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    if (m_Server < 0) {
      close(fds[0]);
      return error = "no process for Xvfb", "";
    }
    m_Owner = parent;
    const std::string number = LineFromChild(fds[0]);
    close(fds[0]);
    if (number.empty()) {
      Stop();
      return error = "Xvfb did not start (tools/setup.sh installs it)", "";
    }
    return ":" + number;
  }

  void Stop() {
    if (getpid() == m_Owner) StopChild(m_Server);
  }

 private:
  pid_t m_Server = -1;
  pid_t m_Owner = -1;
};

// Starts the dialog toolkit of this process on a virtual screen of the process's own (1024x768,
// no window manager), where no other program's client takes the X selection (PRIMARY) from its
// edits: an edit that loses it drops its selected text, and what is typed then no longer
// replaces it. Called first thing in a test (the toolkit opens its display once per process);
// the screen lasts as long as the process. Where the toolkit already started in this process (a
// test program running many tests, one of which started it on the display at hand) it stays
// there. What the test lacks, or empty when the toolkit is ready.
inline std::string StartDialogToolkitOnOwnScreen() {
  if (platform::DialogToolkitStarted()) return "";
  static std::string display;
  if (display.empty()) {
    if (!ProgramInstalled("Xvfb")) return "Xvfb, for a screen of its own";
    // Never stopped: the screen ends with this process, after anything that may still draw.
    static cVirtualScreen* screen = new cVirtualScreen;
    std::string error;
    display = screen->Start(1024, 768, error);
    if (display.empty()) return "a screen of its own: " + error;
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("GDK_BACKEND", "x11", 1);
  }
  return platform::StartDialogToolkit() ? "" : "the dialog toolkit on a screen of its own";
}
