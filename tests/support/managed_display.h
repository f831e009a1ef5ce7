#pragma once
// A virtual screen of the test's own with openbox managing its windows, as on a player's
// desktop: the window manager draws frames, places windows and decides which one has the focus.
// Its own screen, so that the window manager touches no other test's windows.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "tests/support/child_wait.h"
#include "tests/support/fresh_process.h"
#include "tests/support/needs.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_screen.h"

class cManagedDisplay {
 public:
  cManagedDisplay() = default;
  cManagedDisplay(const cManagedDisplay&) = delete;
  cManagedDisplay& operator=(const cManagedDisplay&) = delete;
  ~cManagedDisplay() { StopChild(m_WindowManager); }

  // Ends the window manager, as a user's kill does; the screen stays.
  void StopWindowManager() { StopChild(m_WindowManager); }

  // Starts the screen (width x height) and the window manager, whose settings are kept in
  // folder. The display's name (":N"), or empty with the reason in error.
  std::string Start(const std::string& folder, int width, int height, std::string& error) {
    const std::string display = m_Screen.Start(width, height, error);
    if (display.empty()) return "";

    // Openbox runs its start-up command once it manages the screen; it splits that command
    // into words itself, so the command names no path, whatever characters the folder's has:
    // the window manager works in its home, the folder, where the command leaves its mark.
    const std::string ready = folder + "/window-manager-ready";
    const pid_t parent = getpid();
    m_WindowManager = fork();
    if (m_WindowManager == 0) {
      // The window manager ends with the process that started it, however that one ends.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(127);
      setenv("DISPLAY", display.c_str(), 1);
      setenv("HOME", folder.c_str(), 1);
      setenv("XDG_CONFIG_HOME", folder.c_str(), 1);  // the default settings, not the user's
      execlp("openbox", "openbox", "--sm-disable", "--startup", "touch window-manager-ready",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int waited = 0; waited < 30000 && !std::filesystem::exists(ready); waited += 10) {
      int status = 0;
      if (waitpid(m_WindowManager, &status, WNOHANG) == m_WindowManager) {
        m_WindowManager = -1;
        return error = "openbox did not start (tools/setup.sh installs it)", "";
      }
      platform::SleepMs(10);
    }
    if (!std::filesystem::exists(ready)) return error = "openbox did not get ready", "";
    return display;
  }

  // The window manager killed, as a crash ends it: what it wrote on the root window stays,
  // naming its check window (_NET_SUPPORTING_WM_CHECK), which is gone.
  void KillWindowManager() {
    if (m_WindowManager <= 0) return;
    kill(m_WindowManager, SIGKILL);
    waitpid(m_WindowManager, nullptr, 0);
    m_WindowManager = -1;
  }

 private:
  cVirtualScreen m_Screen;
  pid_t m_WindowManager = -1;
};

// This process's windows open on display: the video system's through X11, drawn by SDL's
// software renderer, so that its pixels are exact.
inline void OpenWindowsOn(const std::string& display) {
  setenv("DISPLAY", display.c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
}

// Runs checks in a fresh copy of the test program on a screen of its own (width x height)
// managed by openbox, where the toolkit and the game window's video system open their windows
// (X11, drawn by SDL's software renderer, so that its pixels are exact). A program the tests
// need that is missing ends the test as a need that is not met. The checks are given the folder,
// and the screen where they take it.
template <class F>
void OnManagedScreen(int width, int height, F&& checks) {
  for (const char* program : {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo"})
    TW_NEEDS(ProgramInstalled(program), program);
  InFreshProcess([&] {
    cTempFolder folder;
    cManagedDisplay screen;
    std::string error;
    const std::string display = screen.Start(folder.HostPath(), width, height, error);
    ASSERT_FALSE(display.empty()) << error;
    OpenWindowsOn(display);
    if constexpr (std::is_invocable_v<F&, const cTempFolder&, cManagedDisplay&>)
      checks(folder, screen);
    else
      checks(folder);
  });
}
