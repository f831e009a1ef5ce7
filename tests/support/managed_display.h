#pragma once
// A virtual screen of the test's own with a window manager managing its windows, as on a
// player's desktop: the window manager draws frames, places windows and decides which one has the
// focus. Openbox, or GNOME's mutter, which keeps a window the user did not ask for from taking
// the keyboard. Its own screen, so that the window manager touches no other test's windows.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "tests/support/child_wait.h"
#include "tests/support/desktop_child.h"
#include "tests/support/fresh_process.h"
#include "tests/support/long_wait.h"
#include "tests/support/needs.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_screen.h"
#include "tests/support/x_commands.h"

// The window manager of a test's screen; kNone for a screen without one. twm frames windows and
// follows no EWMH (it names no check window and says nothing of its frames), though it keeps
// the ICCCM (WM_STATE). Metacity (GNOME Flashback's) draws its frames inside frame windows
// larger than them, with borders the user does not see; marco is MATE's, metacity's fork. i3
// names its check window but says nothing of its frames nor of a work area, and places a window
// by its own area, whatever its gravity; dialogs float over its tiles. Fluxbox and IceWM draw
// frames of different widths above and below a window, and tell them only once it shows. Muffin
// is Cinnamon's, mutter's fork, which reads Cinnamon's settings daemon's schemas as it starts.
enum class eWindowManager {
  kOpenbox,
  kMutter,
  kMetacity,
  kTwm,
  kI3,
  kNone,
  kMarco,
  kFluxbox,
  kIcewm,
  kMuffin
};

// The window a window manager names on the root window of display as its own while it manages
// the screen (_NET_SUPPORTING_WM_CHECK), as xprop gives it ("0x400006"); empty without one.
inline std::string WindowManagersCheckWindow(const std::string& display) {
  const std::string note = Output("xprop -display " + display + " -root _NET_SUPPORTING_WM_CHECK");
  const std::size_t hash = note.find("# 0x");
  if (hash == std::string::npos) return "";
  return note.substr(hash + 2, note.find_first_of(",\n", hash) - hash - 2);
}

class cManagedDisplay {
 public:
  cManagedDisplay() = default;
  cManagedDisplay(const cManagedDisplay&) = delete;
  cManagedDisplay& operator=(const cManagedDisplay&) = delete;
  ~cManagedDisplay() {
    ResumeWindowManager();
    StopChild(m_WindowManager);
    StopChild(m_Replaced);
    StopChild(m_Bus);
  }

  // Ends the window manager, as a user's kill does; the screen stays.
  void StopWindowManager() {
    ResumeWindowManager();
    StopChild(m_WindowManager);
  }

  // Starts the screen (width x height) and the window manager, whose settings are kept in
  // folder; returns once the window manager manages the screen. The display's name (":N"), or
  // empty with the reason in error.
  std::string Start(const std::string& folder, int width, int height, std::string& error,
                    eWindowManager manager = eWindowManager::kOpenbox) {
    const std::string display = m_Screen.Start(width, height, error);
    if (display.empty()) return "";
    m_Display = display;
    if (manager == eWindowManager::kNone) return display;
    return StartWindowManager(folder, manager, error) ? display : "";
  }

  // Starts the window manager on the screen, as a user does where the last one ended, or to take
  // the screen over from the one that runs (its --replace: the one it replaces leaves by itself);
  // true once it manages the screen, else false with the reason in error.
  bool StartWindowManager(const std::string& folder, eWindowManager manager, std::string& error) {
    ResumeWindowManager();
    StopChild(m_Replaced);
    m_Replaced = m_WindowManager;
    m_WindowManager = -1;
    return manager == eWindowManager::kMutter     ? StartMutter(folder, error)
           : manager == eWindowManager::kMetacity ? StartMetacity(folder, error)
           : manager == eWindowManager::kMarco    ? StartMarco(folder, error)
           : manager == eWindowManager::kMuffin   ? StartMuffin(folder, error)
           : manager == eWindowManager::kTwm      ? StartTwm(folder, error)
           : manager == eWindowManager::kI3       ? StartI3(folder, error)
           : manager == eWindowManager::kFluxbox  ? StartFluxbox(folder, error)
           : manager == eWindowManager::kIcewm    ? StartIcewm(folder, error)
                                                  : StartOpenbox(folder, error);
  }

  // The next window manager started waits delayMs before it starts, as one that comes back slowly
  // on a busy machine; and with noWait StartWindowManager returns at once, true where it started
  // a process (Manages tells once it manages the screen).
  void StartSlowly(std::uint64_t delayMs, bool noWait) {
    m_StartDelayMs = delayMs;
    m_bNoWait = noWait;
  }
  // The window manager is killed and the next one started after delayMs, without waiting for it
  // to manage the screen (Manages tells when it does), while the program's loop goes on; false,
  // with the reason in error, where it could not be started.
  bool KillAndStartAgainSlowly(const std::string& folder, eWindowManager manager,
                               std::uint64_t delayMs, std::string& error) {
    KillWindowManager();
    StartSlowly(delayMs, true);
    const bool started = StartWindowManager(folder, manager, error);
    StartSlowly(0, false);
    return started;
  }
  // The root window names a check window that gives the window manager's name ("Metacity").
  bool Manages(const std::string& name) { return CheckWindowNamed(name); }

  // The window manager stops where it is, as one on a busy machine does for a while: it holds the
  // screen and does nothing, and goes on by itself after ms, or at Resume if that comes first. A
  // thread of the test's wakes it, not the test's loop: one stopped while it holds the X server
  // (as metacity and its forks hold it while they take the windows shown) stops every other
  // program's requests there, the loop's own among them, until it goes on.
  void PauseWindowManagerFor(std::uint64_t ms) {
    ResumeWindowManager();
    if (m_WindowManager <= 0) return;
    kill(m_WindowManager, SIGSTOP);
    m_bWake = false;
    m_Waking = std::thread([this, stopped = m_WindowManager, ms] {
      for (const std::uint64_t start = platform::MonotonicMs();
           !m_bWake && platform::MonotonicMs() - start < ms;)
        platform::SleepMs(10);
      kill(stopped, SIGCONT);
    });
  }
  void ResumeWindowManager() {
    if (m_Waking.joinable()) {
      m_bWake = true;
      m_Waking.join();
    }
    if (m_WindowManager > 0) kill(m_WindowManager, SIGCONT);
  }

  // The window manager killed, as a crash ends it: what it wrote on the root window stays,
  // naming its check window (_NET_SUPPORTING_WM_CHECK), which is gone.
  void KillWindowManager() {
    ResumeWindowManager();
    if (m_WindowManager <= 0) return;
    kill(m_WindowManager, SIGKILL);
    waitpid(m_WindowManager, nullptr, 0);
    m_WindowManager = -1;
  }

 private:
  // A child process of the test's, started on the screen with its home and settings in folder
  // (its output in window-manager.log there).
  template <class Exec>
  pid_t StartChild(const std::string& folder, Exec&& exec) {
    return StartDesktopChild(folder, "window-manager.log", [&] {
      setenv("DISPLAY", m_Display.c_str(), 1);
      if (m_StartDelayMs != 0) platform::SleepMs(static_cast<std::uint32_t>(m_StartDelayMs));
      exec();
    });
  }

  // Openbox runs its start-up command once it manages the screen; it splits that command into
  // words itself, so the command names no path, whatever characters the folder's has: the
  // window manager works in its home, the folder, where the command leaves its mark.
  bool StartOpenbox(const std::string& folder, std::string& error) {
    const std::string ready = folder + "/window-manager-ready";
    std::error_code gone;
    std::filesystem::remove(ready, gone);  // left by the one it replaces
    m_WindowManager = StartChild(folder, [] {
      execlp("openbox", "openbox", "--replace", "--sm-disable", "--startup",
             "touch window-manager-ready", static_cast<char*>(nullptr));
    });
    return WaitUntil([&] { return std::filesystem::exists(ready); }, "openbox", folder, error);
  }

  // twm, without settings of its own: it manages the screen once its icon manager, made as it
  // takes the screen, exists.
  bool StartTwm(const std::string& folder, std::string& error) {
    m_WindowManager = StartChild(folder, [] { execlp("twm", "twm", static_cast<char*>(nullptr)); });
    return WaitUntil(
        [&] {
          return Output("env DISPLAY=" + m_Display + " xdotool search --name 'TWM Icon Manager'")
                     .find_first_of("0123456789") != std::string::npos;
        },
        "twm", folder, error);
  }

  // i3 with settings of the test's own (no bar, no other program started): it manages the screen
  // once its check window names it.
  bool StartI3(const std::string& folder, std::string& error) {
    std::ofstream(folder + "/i3.config") << "font pango:monospace 8\n";
    m_WindowManager = StartChild(
        folder, [] { execlp("i3", "i3", "-c", "i3.config", static_cast<char*>(nullptr)); });
    return WaitUntil([&] { return CheckWindowNamed("i3"); }, "i3", folder, error);
  }

  // Mutter as GNOME runs it on X, on a message bus of its own: it manages the screen once the
  // root window names its check window (_NET_SUPPORTING_WM_CHECK) and that one names mutter.
  bool StartMutter(const std::string& folder, std::string& error) {
    StopChild(m_Bus);
    const std::string bus = StartSessionBus(folder, "window-manager.log", m_Bus);
    if (bus.empty()) return error = "no message bus (dbus-daemon) for mutter", false;
    m_WindowManager = StartChild(folder, [&] {
      setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
      setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
      unsetenv("WAYLAND_DISPLAY");
      execlp("mutter", "mutter", "--replace", "--x11", "--sm-disable", static_cast<char*>(nullptr));
    });
    return WaitUntil([&] { return CheckWindowNamed("Mutter"); }, "mutter", folder, error);
  }

  // Metacity as it starts by default (its compositor draws shadows round the frames, in borders
  // of the frame windows the user does not see): it manages the screen once its check window
  // names it.
  bool StartMetacity(const std::string& folder, std::string& error) {
    m_WindowManager = StartChild(
        folder, [] { execlp("metacity", "metacity", "--replace", static_cast<char*>(nullptr)); });
    return WaitUntil([&] { return CheckWindowNamed("Metacity"); }, "metacity", folder, error);
  }

  // Marco as it starts by default: it manages the screen once its check window names it.
  bool StartMarco(const std::string& folder, std::string& error) {
    m_WindowManager = StartChild(
        folder, [] { execlp("marco", "marco", "--replace", static_cast<char*>(nullptr)); });
    return WaitUntil([&] { return CheckWindowNamed("Metacity (Marco)"); }, "marco", folder, error);
  }

  // Muffin as it starts by default: it manages the screen once its check window names it.
  bool StartMuffin(const std::string& folder, std::string& error) {
    m_WindowManager = StartChild(
        folder, [] { execlp("muffin", "muffin", "--replace", static_cast<char*>(nullptr)); });
    return WaitUntil([&] { return CheckWindowNamed("Mutter (Muffin)"); }, "muffin", folder, error);
  }

  // Fluxbox and IceWM with the settings they make for a user without any (kept in the folder,
  // their home, panels and all): each manages the screen once its check window names it.
  bool StartFluxbox(const std::string& folder, std::string& error) {
    m_WindowManager =
        StartChild(folder, [] { execlp("fluxbox", "fluxbox", static_cast<char*>(nullptr)); });
    return WaitUntil([&] { return CheckWindowNamed("Fluxbox"); }, "fluxbox", folder, error);
  }
  bool StartIcewm(const std::string& folder, std::string& error) {
    m_WindowManager = StartChild(
        folder, [] { execlp("icewm", "icewm", "--replace", static_cast<char*>(nullptr)); });
    return WaitUntil([&] { return CheckWindowNamedFrom("IceWM "); }, "icewm", folder, error);
  }

  // The root window names a check window (_NET_SUPPORTING_WM_CHECK), and that one gives the
  // window manager's name (or one that begins so).
  bool CheckWindowNamedFrom(const std::string& start) {
    const std::string check = WindowManagersCheckWindow(m_Display);
    return !check.empty() &&
           Output("xprop -display " + m_Display + " -id " + check + " _NET_WM_NAME")
                   .find("\"" + start) != std::string::npos;
  }
  // ... or exactly that name.
  bool CheckWindowNamed(const std::string& name) {
    const std::string check = WindowManagersCheckWindow(m_Display);
    return !check.empty() &&
           Output("xprop -display " + m_Display + " -id " + check + " _NET_WM_NAME")
                   .find("\"" + name + "\"") != std::string::npos;
  }

  // Waits up to the longest wait for ready; false with the reason (and the window manager's
  // last words) in error where the window manager ended or never got ready.
  template <class Ready>
  bool WaitUntil(Ready&& ready, const std::string& name, const std::string& folder,
                 std::string& error) {
    if (m_WindowManager <= 0) return error = "no process for " + name, false;
    if (m_bNoWait) return true;
    for (const std::uint64_t start = platform::MonotonicMs();
         platform::MonotonicMs() - start < kLongestWaitMs;) {
      if (ready()) return true;
      int status = 0;
      if (waitpid(m_WindowManager, &status, WNOHANG) == m_WindowManager) {
        m_WindowManager = -1;
        error = name + " did not start (tools/setup.sh installs it)";
        break;
      }
      platform::SleepMs(20);
    }
    if (error.empty()) error = name + " did not get ready";
    std::ifstream in(folder + "/window-manager.log", std::ios::binary);
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!log.empty()) error += ": " + log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
    return false;
  }

  cVirtualScreen m_Screen;
  std::string m_Display;
  pid_t m_WindowManager = -1;
  pid_t m_Replaced = -1;  // the window manager the running one replaced
  pid_t m_Bus = -1;       // mutter's message bus
  std::uint64_t m_StartDelayMs = 0;
  bool m_bNoWait = false;
  std::thread m_Waking;  // wakes the window manager PauseWindowManagerFor stopped
  std::atomic<bool> m_bWake = false;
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
// managed by the window manager (openbox unless named), where the toolkit and the game window's
// video system open their windows (X11, drawn by SDL's software renderer, so that its pixels are
// exact). A program the tests need that is missing ends the test as a need that is not met. The
// checks are given the folder, and the screen where they take it.
template <class F>
void OnManagedScreen(int width, int height, F&& checks,
                     eWindowManager manager = eWindowManager::kOpenbox) {
  for (const char* program : {"Xvfb", "xdotool", "xprop", "xwininfo"})
    TW_NEEDS(ProgramInstalled(program), program);
  if (manager == eWindowManager::kMutter) {
    for (const char* program : {"mutter", "dbus-daemon"})
      TW_NEEDS(ProgramInstalled(program), program);
  } else if (manager == eWindowManager::kOpenbox) {
    TW_NEEDS(ProgramInstalled("openbox"), "openbox");
  } else if (manager == eWindowManager::kMetacity) {
    TW_NEEDS(ProgramInstalled("metacity"), "metacity");
  } else if (manager == eWindowManager::kMarco) {
    TW_NEEDS(ProgramInstalled("marco"), "marco");
  } else if (manager == eWindowManager::kMuffin) {
    TW_NEEDS(ProgramInstalled("muffin"), "muffin");
  } else if (manager == eWindowManager::kTwm) {
    TW_NEEDS(ProgramInstalled("twm"), "twm");
  } else if (manager == eWindowManager::kI3) {
    TW_NEEDS(ProgramInstalled("i3"), "i3");
  } else if (manager == eWindowManager::kFluxbox) {
    TW_NEEDS(ProgramInstalled("fluxbox"), "fluxbox");
  } else if (manager == eWindowManager::kIcewm) {
    TW_NEEDS(ProgramInstalled("icewm"), "icewm");
  }
  InFreshProcess([&] {
    cTempFolder folder;
    cManagedDisplay screen;
    std::string error;
    const std::string display = screen.Start(folder.HostPath(), width, height, error, manager);
    ASSERT_FALSE(display.empty()) << error;
    OpenWindowsOn(display);
    if constexpr (std::is_invocable_v<F&, const cTempFolder&, cManagedDisplay&>)
      checks(folder, screen);
    else
      checks(folder);
  });
}
