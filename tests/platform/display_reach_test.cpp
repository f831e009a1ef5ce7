#include "platform/display_reach.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/dialog_host.h"
#include "platform/video.h"
#include "tests/support/desktop_child.h"
#include "tests/support/fake_wayland_socket.h"
#include "tests/support/fresh_process.h"
#include "tests/support/long_wait.h"
#include "tests/support/needs.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_screen.h"

namespace {

using eServer = cFakeWaylandSocket::eServer;

// The socket of the X server DISPLAY names (":N" or ":N.S" on this machine); empty for another.
std::string XServerSocket() {
  const char* display = std::getenv("DISPLAY");
  if (!display || display[0] != ':') return "";
  const std::string number = std::string(display + 1).substr(0, std::strcspn(display + 1, "."));
  const std::string path = "/tmp/.X11-unix/X" + number;
  return std::filesystem::is_socket(path) ? path : "";
}

// A path as a bus address holds it: every byte but a few plain ones as %XX (a folder named in
// any script).
std::string BusAddressPath(const std::string& path) {
  static const char kHex[] = "0123456789abcdef";
  std::string escaped;
  for (const unsigned char c : path) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (plain || c == '-' || c == '_' || c == '/' || c == '.' || c == '\\' || c == '*') {
      escaped += static_cast<char>(c);
    } else {
      escaped += '%';
      escaped += kHex[c >> 4];
      escaped += kHex[c & 15];
    }
  }
  return escaped;
}

// A message bus of the test's own listening at path; its process in bus. False where its socket
// did not come within the wait.
bool StartBusAt(const std::string& folder, const std::string& path, pid_t& bus) {
  bus = StartDesktopChild(folder, "bus.log", [&] {
    const std::string address = "--address=unix:path=" + BusAddressPath(path);
    execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", address.c_str(),
           static_cast<char*>(nullptr));
  });
  for (const std::uint64_t start = platform::MonotonicMs();
       platform::MonotonicMs() - start < kLongestWaitMs; platform::SleepMs(20))
    if (std::filesystem::is_socket(path)) return true;
  return false;
}

void StopBus(pid_t bus) {
  if (bus <= 0) return;
  kill(bus, SIGKILL);
  waitpid(bus, nullptr, 0);
}

// A Wayland display counts only where its socket answers as a compositor: a compositor and a
// seat announced. Another server's socket, one that never answers (within a bounded wait), one
// that hangs up, none, and one whose path no socket address holds, do not.
TEST(DisplayReach, AWaylandDisplayCountsOnlyWhereItAnswersAsACompositor) {
  InFreshProcess([] {
    cTempFolder folder;
    const cSocketFolder sockets(folder.HostPath());
    ASSERT_FALSE(sockets.Path().empty());
    unsetenv("XDG_RUNTIME_DIR");
    struct sCase {
      const char* what;
      eServer server;
      bool reachable;
    };
    const sCase cases[] = {
        {"a compositor", eServer::kCompositor, true},
        {"a compositor without a seat", eServer::kNoSeat, false},
        {"another protocol's server", eServer::kGarbage, false},
        {"a server that never answers", eServer::kSilent, false},
        {"a server that hangs up", eServer::kHangsUp, false},
    };
    int n = 0;
    for (const sCase& c : cases) {
      const std::string path = sockets.Path() + "/wayland-" + std::to_string(++n);
      cFakeWaylandSocket server(path, c.server);
      ASSERT_TRUE(server.Serving()) << c.what;
      setenv("WAYLAND_DISPLAY", path.c_str(), 1);
      EXPECT_EQ(platform::WaylandReachable(), c.reachable) << c.what;
    }

    // By its name in the runtime folder (wayland-0 where none is named).
    cFakeWaylandSocket compositor(sockets.Path() + "/wayland-0", eServer::kCompositor);
    setenv("XDG_RUNTIME_DIR", sockets.Path().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_TRUE(platform::WaylandReachable()) << "wayland-0 in the runtime folder";
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    EXPECT_TRUE(platform::WaylandReachable()) << "by its name";
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_FALSE(platform::WaylandReachable()) << "by its name without a runtime folder";

    // The same socket at a path longer than a socket's address holds: no client reaches it.
    std::string deep = folder.HostPath();
    while (deep.size() < 120) deep += "/deeper";
    std::filesystem::create_directories(deep);
    std::filesystem::create_hard_link(sockets.Path() + "/wayland-0", deep + "/wayland-0");
    setenv("WAYLAND_DISPLAY", (deep + "/wayland-0").c_str(), 1);
    EXPECT_FALSE(platform::WaylandReachable()) << "at a path no socket address holds";
    setenv("WAYLAND_DISPLAY", (sockets.Path() + "/none").c_str(), 1);
    EXPECT_FALSE(platform::WaylandReachable()) << "no socket";

    if (const std::string x = XServerSocket(); !x.empty()) {
      setenv("WAYLAND_DISPLAY", x.c_str(), 1);
      EXPECT_FALSE(platform::WaylandReachable()) << "an X server's socket";
    }
  });
}

// The answer is kept for a socket, so that one that never answers is waited for once in a
// process; it follows the socket: a server that replaces it, or one that ends, is seen at once.
TEST(DisplayReach, TheKeptAnswerIsTheSocketsOwn) {
  InFreshProcess([] {
    cTempFolder folder;
    const cSocketFolder sockets(folder.HostPath());
    ASSERT_FALSE(sockets.Path().empty());
    const std::string path = sockets.Path() + "/wayland-kept";
    setenv("WAYLAND_DISPLAY", path.c_str(), 1);
    {
      cFakeWaylandSocket compositor(path, eServer::kCompositor);
      EXPECT_TRUE(platform::WaylandReachable());
      EXPECT_TRUE(platform::WaylandReachable());
      EXPECT_EQ(compositor.Questions(), 1) << "the compositor was asked again";
    }
    {
      cFakeWaylandSocket silent(path, eServer::kSilent);
      EXPECT_FALSE(platform::WaylandReachable()) << "after a silent server took the socket's place";
      EXPECT_FALSE(platform::WaylandReachable());
      EXPECT_EQ(silent.Questions(), 1) << "the silent server was waited for again";
    }
    {
      cFakeWaylandSocket compositor(path, eServer::kCompositor);
      EXPECT_TRUE(platform::WaylandReachable()) << "after a compositor took the socket's place";
      compositor.Stop(true);
      EXPECT_FALSE(platform::WaylandReachable()) << "after the compositor ended, its socket left";
    }
    cFakeWaylandSocket garbage(path, eServer::kGarbage);
    EXPECT_FALSE(platform::WaylandReachable()) << "after another server took the socket's place";
  });
}

// Where the Wayland display is no compositor's (an X server's socket, a message bus's, one that
// speaks another protocol, one that never answers), it is not given to the video system nor to
// the dialog toolkit: the window opens on X where an X display is there, else invisible, and
// where the user asked for Wayland alone, it does not open and says why. Nothing crashes.
TEST(DisplayReach, AWaylandDisplayThatIsNoCompositorsIsPassedOver) {
  TW_NEEDS_DISPLAY(std::getenv("DISPLAY"));
  TW_NEEDS(ProgramInstalled("dbus-daemon"), "dbus-daemon");
  const std::string x11 = std::getenv("DISPLAY");
  enum class eSocket { kXServer, kBus, kGarbage, kSilent };
  enum class eAsked { kXThere, kNoX, kWaylandAlone };
  for (const eSocket socket :
       {eSocket::kXServer, eSocket::kBus, eSocket::kGarbage, eSocket::kSilent}) {
    for (const eAsked asked : {eAsked::kXThere, eAsked::kNoX, eAsked::kWaylandAlone}) {
      const std::string what = "socket " + std::to_string(static_cast<int>(socket)) + ", case " +
                               std::to_string(static_cast<int>(asked));
      SCOPED_TRACE(what);
      InFreshProcess([&] {
        cTempFolder folder;
        const cSocketFolder sockets(folder.HostPath());
        ASSERT_FALSE(sockets.Path().empty());
        std::string path = sockets.Path() + "/wayland-0";
        pid_t bus = -1;
        std::optional<cFakeWaylandSocket> served;
        if (socket == eSocket::kXServer) {
          path = XServerSocket();
          ASSERT_FALSE(path.empty()) << "no socket of the X server " << x11;
        } else if (socket == eSocket::kBus) {
          ASSERT_TRUE(StartBusAt(folder.HostPath(), path, bus))
              << "no message bus: " << ReadText(folder.HostPath() + "/bus.log");
        } else {
          served.emplace(path, socket == eSocket::kGarbage ? eServer::kGarbage : eServer::kSilent);
          ASSERT_TRUE(served->Serving());
        }
        setenv("XDG_RUNTIME_DIR", sockets.Path().c_str(), 1);
        setenv("WAYLAND_DISPLAY", path.c_str(), 1);
        for (const char* chosen : {"SDL_VIDEODRIVER", "GDK_BACKEND"}) unsetenv(chosen);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        if (asked == eAsked::kNoX) unsetenv("DISPLAY");
        if (asked == eAsked::kWaylandAlone) setenv("SDL_VIDEODRIVER", "wayland", 1);

        std::string error;
        ::testing::internal::CaptureStderr();
        const bool opened = platform::OpenVideo(platform::sVideoMode(), &error);
        const std::string said = ::testing::internal::GetCapturedStderr();
        switch (asked) {
          case eAsked::kXThere:
            ASSERT_TRUE(opened) << error;
            EXPECT_EQ(platform::VideoWindowSystem(), platform::eWindowSystem::kX11);
            EXPECT_TRUE(platform::VideoHasDisplay());
            EXPECT_TRUE(platform::StartDialogToolkit()) << "the dialogs do not open on X";
            break;
          case eAsked::kNoX:
            ASSERT_TRUE(opened) << error;
            EXPECT_FALSE(platform::VideoHasDisplay());
            EXPECT_EQ(said, "No display found: running headless (nothing is shown).\n");
            EXPECT_FALSE(platform::StartDialogToolkit());
            break;
          case eAsked::kWaylandAlone:
            EXPECT_FALSE(opened);
            EXPECT_NE(error.find("does not answer as a compositor"), std::string::npos) << error;
            // The toolkit asked for Wayland alone does not start either.
            setenv("GDK_BACKEND", "wayland", 1);
            EXPECT_FALSE(platform::StartDialogToolkit());
            break;
        }
        StopBus(bus);
      });
    }
  }
}

}  // namespace
