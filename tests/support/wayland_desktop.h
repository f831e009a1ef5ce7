#pragma once
// A GNOME desktop on Wayland of the test's own, as a GNOME session runs it: mutter as the
// Wayland compositor of a headless screen, on a message bus of its own, with the Xwayland it
// starts for X programs. The test process takes the session's settings (DISPLAY, XAUTHORITY,
// WAYLAND_DISPLAY, XDG_RUNTIME_DIR) as a program started on that desktop has them.
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>

#include "platform/clock.h"
#include "tests/support/desktop_child.h"
#include "tests/support/long_wait.h"
#include "tests/support/virtual_screen.h"

class cWaylandDesktop {
 public:
  cWaylandDesktop() = default;
  cWaylandDesktop(const cWaylandDesktop&) = delete;
  cWaylandDesktop& operator=(const cWaylandDesktop&) = delete;
  ~cWaylandDesktop() {
    StopChild(m_Compositor);
    StopChild(m_Bus);
    if (!m_OwnRuntime.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(m_OwnRuntime, ignored);
    }
  }

  // Starts the desktop (a screen of width x height) with mutter's settings and log in folder,
  // and gives this process the session's settings; false with the reason in error. Given an X
  // display (nested), the compositor shows its screen in a window there instead, which takes
  // the keys typed on that display as a person's: they reach whichever window the compositor
  // gave the keyboard, a Wayland one too.
  bool Start(const std::string& folder, int width, int height, std::string& error,
             const std::string& nested = "") {
    m_Folder = folder;
    // The compositor's socket lies in the runtime folder, whose path a socket's address must
    // hold: a deep temporary folder takes a short one of its own in /tmp instead.
    std::string runtime = folder + "/run";
    if (runtime.size() + sizeof("/tw-wayland") > 100) {
      char made[] = "/tmp/tw_wayland_XXXXXX";
      if (!mkdtemp(made)) return error = "no runtime folder", false;
      runtime = m_OwnRuntime = made;
    } else if (mkdir(runtime.c_str(), 0700) != 0) {
      return error = "no runtime folder", false;
    }
    const std::string bus = StartSessionBus(folder, "compositor.log", m_Bus);
    if (bus.empty()) return error = "no message bus (dbus-daemon) for mutter", false;
    // Once the compositor and its Xwayland run, mutter starts the command, which writes down
    // the settings it was given and stays for as long as mutter (which ends with it).
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    m_Compositor = StartChild([&] {
      setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
      setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      const char* session =
          "env >session.new && mv session.new session && "
          "exec setpriv --pdeathsig KILL -- sleep 1000000";
      if (!nested.empty()) {
        setenv("DISPLAY", nested.c_str(), 1);
        setenv("MUTTER_DEBUG_DUMMY_MODE_SPECS", size.c_str(), 1);
        execlp("mutter", "mutter", "--nested", "--wayland-display", "tw-wayland", "--sm-disable",
               "--", "sh", "-c", session, static_cast<char*>(nullptr));
      }
      unsetenv("XAUTHORITY");
      execlp("mutter", "mutter", "--wayland", "--headless", "--virtual-monitor", size.c_str(),
             "--wayland-display", "tw-wayland", "--sm-disable", "--", "sh", "-c", session,
             static_cast<char*>(nullptr));
    });
    const std::string session = folder + "/session";
    for (const std::uint64_t start = platform::MonotonicMs();
         !std::filesystem::exists(session) && platform::MonotonicMs() - start < kLongestWaitMs;
         platform::SleepMs(20)) {
      int status = 0;
      if (waitpid(m_Compositor, &status, WNOHANG) == m_Compositor) {
        m_Compositor = -1;
        break;
      }
    }
    std::map<std::string, std::string> settings;
    std::ifstream in(session);
    for (std::string line; std::getline(in, line);)
      if (const std::size_t equals = line.find('='); equals != std::string::npos)
        settings[line.substr(0, equals)] = line.substr(equals + 1);
    for (const char* name : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY"}) {
      if (settings[name].empty()) {
        std::ifstream logFile(folder + "/compositor.log", std::ios::binary);
        const std::string log{std::istreambuf_iterator<char>(logFile),
                              std::istreambuf_iterator<char>()};
        error = std::string("mutter on Wayland with its Xwayland did not start (no ") + name +
                "; tools/setup.sh installs them): " +
                log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
        return false;
      }
      setenv(name, settings[name].c_str(), 1);
    }
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    return true;
  }

 private:
  // A child process of the desktop's (its output in compositor.log in the folder).
  template <class Exec>
  pid_t StartChild(Exec&& exec) {
    return StartDesktopChild(m_Folder, "compositor.log", exec);
  }

  std::string m_Folder;
  std::string m_OwnRuntime;  // a runtime folder made in /tmp, removed at the end
  pid_t m_Compositor = -1;
  pid_t m_Bus = -1;
};
