#include "platform/video.h"

#include <gtest/gtest.h>
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/dialog_host.h"
#include "platform/thread_messages.h"
#include "tests/support/fake_wayland_socket.h"
#include "tests/support/fresh_process.h"
#include "tests/support/managed_display.h"
#include "tests/support/needs.h"
#include "tests/support/scoped_value.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(Video, SixteenBitFramesWidenByBitReplication) {
  const std::uint16_t frame565[2] = {0xF800, 0x07E0};
  std::vector<std::uint32_t> out;
  platform::ConvertFrame(frame565, 4, 2, 1, platform::eFrameFormat::R5G6B5, nullptr, out);
  EXPECT_EQ(out[0], 0xFF0000u);
  EXPECT_EQ(out[1], 0x00FF00u);
  const std::uint16_t frame555[1] = {0x0200};  // green 16 of 31
  platform::ConvertFrame(frame555, 2, 1, 1, platform::eFrameFormat::X1R5G5B5, nullptr, out);
  EXPECT_EQ(out[0], 0x008400u);
}

// Without any display the window is an invisible one: the program says so once on standard
// error, unless the invisible driver was asked for (as the tests' own headless runs do), and
// nothing else is said there, not by the libraries that look for a display either (a session
// without a runtime folder, as a service or a plain container runs it).
TEST(Video, WithoutADisplayTheProgramSaysItRunsHeadless) {
  for (const char* driver : {"", "dummy"}) {
    InFreshProcess([driver] {
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      unsetenv("XDG_RUNTIME_DIR");
      if (*driver)
        setenv("SDL_VIDEODRIVER", driver, 1);
      else
        unsetenv("SDL_VIDEODRIVER");
      // Software drawing: no GL library is loaded and left behind.
      setenv("SDL_RENDER_DRIVER", "software", 1);
      ::testing::internal::CaptureStderr();
      std::string error;
      const bool opened = platform::OpenVideo(platform::sVideoMode(), &error);
      platform::PumpVideoEvents();
      const std::string err = ::testing::internal::GetCapturedStderr();
      ASSERT_TRUE(opened) << error;
      EXPECT_FALSE(platform::VideoHasDisplay());
      EXPECT_EQ(err, *driver ? "" : "No display found: running headless (nothing is shown).\n")
          << driver;
      ::testing::internal::CaptureStderr();
      EXPECT_FALSE(platform::StartDialogToolkit());
      EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << driver;
      // The window stays to the end of the copy, as in the test below.
    });
  }
}

// Before the window opens, whatever opens first (a box) learns where the window will open. The
// environment tells it wherever only one kind of display server could be reached or the user
// named the driver; only where both an X display and a Wayland one could be is the video system
// started to learn it (which takes half a second).
TEST(Video, TheWindowSystemIsLearntByStartingTheVideoSystemOnlyWhereBothCouldBe) {
  TW_NEEDS_DISPLAY(std::getenv("DISPLAY"));
  InFreshProcess([] {
    using platform::eWindowSystem;
    const std::string x11 = std::getenv("DISPLAY");
    // A Wayland display named by its path answers as a compositor; no window opens there.
    cTempFolder folder;
    const cSocketFolder sockets(folder.HostPath());
    const std::string wayland = sockets.Path() + "/wayland-0";
    const cFakeWaylandSocket compositor(wayland, cFakeWaylandSocket::eServer::kCompositor);
    ASSERT_TRUE(compositor.Serving());
    struct sCase {
      const char* driver;  // SDL_VIDEODRIVER, "" where unset
      bool x11, wayland;   // which could be reached
      eWindowSystem system;
      int probes;
    };
    const sCase cases[] = {
        {"", true, false, eWindowSystem::kX11, 0},
        {"", false, true, eWindowSystem::kWayland, 0},
        {"", false, false, eWindowSystem::kOther, 0},
        {"wayland", true, true, eWindowSystem::kWayland, 0},
        {"x11", true, true, eWindowSystem::kX11, 0},
        {"dummy", true, true, eWindowSystem::kOther, 0},
        // Both: the video system tries the X display first, which answers.
        {"", true, true, eWindowSystem::kX11, 1},
    };
    unsetenv("XDG_RUNTIME_DIR");
    for (const sCase& c : cases) {
      if (*c.driver)
        setenv("SDL_VIDEODRIVER", c.driver, 1);
      else
        unsetenv("SDL_VIDEODRIVER");
      if (c.x11)
        setenv("DISPLAY", x11.c_str(), 1);
      else
        unsetenv("DISPLAY");
      if (c.wayland)
        setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
      else
        unsetenv("WAYLAND_DISPLAY");
      const int before = platform::detail::WindowSystemProbes();
      EXPECT_EQ(static_cast<int>(platform::VideoWindowSystem()), static_cast<int>(c.system))
          << "driver '" << c.driver << "', X " << c.x11 << ", Wayland " << c.wayland;
      EXPECT_EQ(platform::detail::WindowSystemProbes() - before, c.probes)
          << "driver '" << c.driver << "', X " << c.x11 << ", Wayland " << c.wayland;
    }
  });
}

// Where neither the renderer the video system picks nor its software one can be made, the window
// is drawn with whichever of its other renderers works.
TEST(Video, WhereNoRendererItPicksWorksTheWindowTakesAnotherThatDoes) {
  InFreshProcess([] {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    unsetenv("SDL_RENDER_DRIVER");
    cScopedGlobal refuse(&platform::detail::SetRenderersRefused,
                         platform::detail::eRefusedRenderers::kPicked);
    std::string error;
    ASSERT_TRUE(platform::OpenVideo(platform::sVideoMode(), &error)) << error;
    // Its mode changed: drawn anew the same way.
    platform::sVideoMode mode;
    mode.bVSync = true;
    ASSERT_TRUE(platform::OpenVideo(mode, &error)) << error;
  });
}

// A real window: the test suite runs this one under a virtual X display.
TEST(Video, RealWindowShowsTheSubmittedFrame) {
  TW_NEEDS_DISPLAY(std::getenv("DISPLAY"));
  platform::CloseVideo();
  setenv("SDL_VIDEODRIVER", "x11", 1);
  // The software renderer reads back exactly what it drew, and loads no GL driver.
  setenv("SDL_RENDER_DRIVER", "software", 1);
  const platform::sVideoMode mode{.nWidth = 64, .nHeight = 48, .strTitle = "video test"};
  // Nor does the window show its pixels through OpenGL: the video system would load the GL
  // driver for it, and unload it with the window, leaving the driver's own allocations unnamed.
  const auto glLoaded = [] {
    void* gl = ::dlopen("libGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (gl) ::dlclose(gl);
    return gl != nullptr;
  };
  const bool glBefore = glLoaded();
  std::string error;
  ASSERT_TRUE(platform::OpenVideo(mode, &error)) << error;
  EXPECT_TRUE(platform::VideoHasDisplay());
  if (!glBefore) {
    EXPECT_FALSE(glLoaded()) << "the window's pixels go through OpenGL";
  }
  std::vector<std::uint8_t> frame(64 * 48, 0);
  for (int x = 32; x < 64; ++x)
    for (int y = 0; y < 48; ++y) frame[y * 64 + x] = 1;
  std::uint32_t palette[256] = {0x102030, 0xFF8000};
  for (int i = 0; i < 3; ++i) {  // a few turns of the main loop
    platform::SubmitFrame(frame.data(), 64, 64, 48, platform::eFrameFormat::Indexed8, palette);
    platform::PumpVideoEvents();
    ASSERT_TRUE(platform::PresentPendingFrame());
  }
  std::vector<std::uint32_t> shown;
  int w = 0, h = 0;
  ASSERT_TRUE(platform::ReadWindowPixels(shown, w, h));
  ASSERT_GE(w, 64);
  ASSERT_GE(h, 48);
  EXPECT_EQ(shown[(h / 2) * w + w / 4], 0x102030u);
  EXPECT_EQ(shown[(h / 2) * w + 3 * w / 4], 0xFF8000u);
  // The main thread idles in the window's event wait; a frame from another thread ends it.
  platform::BecomeMainThread();
  platform::sWindowEvent event;
  while (platform::PollWindowEvent(event)) {
  }
  std::thread drawing([&] {
    platform::SleepMs(30);
    platform::SubmitFrame(frame.data(), 64, 64, 48, platform::eFrameFormat::Indexed8, palette);
  });
  const std::uint64_t start = platform::MonotonicMs();
  platform::WaitMainThread(60000);
  EXPECT_LT(platform::MonotonicMs() - start, 30000u);
  drawing.join();
  EXPECT_TRUE(platform::PresentPendingFrame());
  platform::LeaveMainThread();
  // The window stays open to the end of the program: closing it unloads the X libraries,
  // whose few kept allocations the leak checker could then no longer name.
}

// Another program's window, opened as the player opens its own (in the middle of the screen,
// larger than the test's, so it covers it), when the test writes to go; it lives until killed.
// One that paints shows white from the start, and says so. Forked before this process's video
// system starts, so that the two share no connection.
struct sCoveringWindow {
  pid_t process = -1;
  int go = -1, painted = -1;

  void Prepare(bool paints = false) {
    int fds[2], back[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(pipe(back), 0);
    const pid_t parent = getpid();
    process = fork();
    ASSERT_GE(process, 0);
    if (process == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(1);
      close(fds[1]);
      close(back[0]);
      char c = 0;
      if (read(fds[0], &c, 1) != 1) _exit(1);
      platform::sVideoMode mode;
      mode.strTitle = "covering window";
      if (!platform::OpenVideo(mode)) _exit(1);
      const std::vector<std::uint32_t> white(640 * 480, 0xFFFFFF);
      for (bool told = false;; platform::SleepMs(10)) {
        platform::PumpVideoEvents();
        if (!paints) continue;
        platform::SubmitFrame(white.data(), 640 * 4, 640, 480, platform::eFrameFormat::X8R8G8B8,
                              nullptr);
        platform::PresentPendingFrame();
        if (!told) told = write(back[1], "p", 1) == 1;
      }
    }
    close(fds[0]);
    close(back[1]);
    go = fds[1];
    painted = back[0];
  }
  void Open() { ASSERT_EQ(write(go, "g", 1), 1); }
  // True once the window painted itself white.
  bool AwaitPainted() {
    pollfd wait{painted, POLLIN, 0};
    char c = 0;
    return poll(&wait, 1, 60000) == 1 && read(painted, &c, 1) == 1;
  }
  void Close() {
    if (process > 0) {
      kill(process, SIGKILL);
      waitpid(process, nullptr, 0);
    }
    process = -1;
  }
  ~sCoveringWindow() {
    Close();
    if (go >= 0) close(go);
    if (painted >= 0) close(painted);
  }
};

// True once the window shows black from edge to edge, as the X server holds its picture; false
// when a while passed without. Served, it is served as a dialog's loop serves it (which paints
// it again once it was exposed); otherwise it shows only what it painted without being asked.
bool ShowsBlack(bool served) {
  for (int waited = 0; waited < 10000; waited += 20) {
    if (served) platform::ServeGameWindowWhileModal();
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    if (platform::ReadDisplayedWindowPixels(pixels, w, h) && w > 0 &&
        std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p == 0; }))
      return true;
    platform::SleepMs(20);
  }
  return false;
}

// Before its first picture the window shows the game's empty screen, black, not what lay on the
// screen where it opened: as it opens over another program's picture (painted by the opening
// itself, before any event is served), and where another program's window covered it and went
// away.
TEST(Video, BeforeItsFirstPictureTheWindowShowsBlack) {
  OnManagedScreen(
      1024, 768,
      [](const cTempFolder&) {
        std::string error;
        sCoveringWindow under, over;
        under.Prepare(/*paints=*/true);
        over.Prepare(/*paints=*/true);
        under.Open();
        ASSERT_TRUE(under.AwaitPainted());
        const platform::sVideoMode mode{.nWidth = 64, .nHeight = 48, .strTitle = "game window"};
        ASSERT_TRUE(platform::OpenVideo(mode, &error)) << error;
        EXPECT_TRUE(ShowsBlack(/*served=*/false)) << "as it opened";
        over.Open();
        ASSERT_TRUE(over.AwaitPainted());
        over.Close();
        EXPECT_TRUE(ShowsBlack(/*served=*/true)) << "uncovered";
      },
      eWindowManager::kNone);
}

// Pumps the window's events until the window has the focus (or, with has false, no longer has
// it); false when that did not happen within a minute.
bool AwaitFocus(bool has) {
  for (int waited = 0; waited < 60000; waited += 10) {
    platform::PumpVideoEvents();
    if (platform::WindowHasFocus() == has) return true;
    platform::SleepMs(10);
  }
  return false;
}

// Another program's window opens over the game window and takes the keyboard focus, before the
// game window has shown anything. Where a window manager runs, it gives the focus back when the
// player asks (a click, the task bar): the game window is deactivated meanwhile. Without one
// nothing ever gives it back, and the game window, covered, plays on as an uncovered one does.
void CoverTheWindowAndTakeItsFocus(bool windowManager) {
  sCoveringWindow cover;
  cover.Prepare();
  const platform::sVideoMode mode{.nWidth = 64, .nHeight = 48, .strTitle = "covered window"};
  std::string error;
  ASSERT_TRUE(platform::OpenVideo(mode, &error)) << error;
  ASSERT_TRUE(AwaitFocus(true)) << "the window never had the focus";
  platform::sWindowEvent event;
  while (platform::PollWindowEvent(event)) {
  }
  cover.Open();
  ASSERT_TRUE(AwaitFocus(false)) << "the covering window did not take the focus";
  bool deactivated = false;
  while (platform::PollWindowEvent(event))
    deactivated |= event.kind == platform::eWindowEvent::Deactivate;
  EXPECT_EQ(deactivated, windowManager)
      << (windowManager ? "a window manager runs" : "no window manager runs");
}

TEST(Video, AWindowAnotherProgramCoversPlaysOnWhereNothingGivesTheFocusBack) {
  OnManagedScreen(
      1024, 768, [](const cTempFolder&) { CoverTheWindowAndTakeItsFocus(false); },
      eWindowManager::kNone);
  OnManagedScreen(1024, 768, [](const cTempFolder&) { CoverTheWindowAndTakeItsFocus(true); });
}

// A window manager without EWMH (twm) says a window it minimised is so in its WM_STATE alone (it
// sets no _NET_WM_STATE_HIDDEN): the window counts as minimised, and as itself again once
// restored.
TEST(Video, AWindowMinimisedByAWindowManagerWithoutEwmhCountsAsMinimised) {
  OnManagedScreen(
      1024, 768,
      [](const cTempFolder&) {
        std::string error;
        const platform::sVideoMode mode{
            .nWidth = 64, .nHeight = 48, .strTitle = "minimised window"};
        ASSERT_TRUE(platform::OpenVideo(mode, &error)) << error;
        auto minimisedAfter = [](const std::string& command, bool minimised) {
          Output(command + " " + std::to_string(platform::VideoWindowX11Id()));
          for (int waited = 0; waited < 60000; waited += 10) {
            platform::PumpVideoEvents();
            if (platform::WindowMinimised() == minimised) return true;
            platform::SleepMs(10);
          }
          return false;
        };
        EXPECT_TRUE(minimisedAfter("xdotool windowminimize", true));
        EXPECT_TRUE(minimisedAfter("xdotool windowmap", false));
      },
      eWindowManager::kTwm);
}

}  // namespace
