// The built player as a person starts it, in a child process on the test's display: the first
// start of a fresh game folder asks whether to create the data folder, and a close request from
// outside (SIGTERM, as a logout or kill sends it) while that question waits answers it "No" and
// ends the program normally, at once. Natively on Wayland, with a plugin that draws the window's
// frame or without, the player ends with code 0 too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/clock.h"
#include "tests/shell/player_child.h"
#include "tests/support/fresh_process.h"
#include "tests/support/needs.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_screen.h"
#include "tests/support/wayland_desktop.h"
#include "tools/sample_game.h"

namespace {

// Only a hang takes this long, however busy the machine is (the player is built with the
// sanitizers too).
constexpr unsigned kHangMs = 60000;

TEST(PlayerExit, ACloseRequestWhileTheFirstStartsQuestionWaitsEndsWithCodeZero) {
  TW_NEEDS_DISPLAY(std::getenv("DISPLAY"));
  cTempFolder folder;
  ASSERT_TRUE(MakeSampleGame(folder.HostPath()));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("XDG_RUNTIME_DIR", folder.HostPath().c_str(), 1);  // its own single-instance lock
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The box is a real one on the display; the game's own window is an invisible one, so
    // that it takes the keyboard from no other test's window.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ExecPlayer();
  }
  // The report log is begun just before the question; the box then needs a moment.
  const std::uint64_t started = platform::MonotonicMs();
  while (!std::filesystem::exists("Report_Game.txt") && platform::MonotonicMs() - started < kHangMs)
    platform::SleepMs(10);
  platform::SleepMs(1500);
  int status = 0;
  ASSERT_TRUE(CloseThePlayer(child, kHangMs, status))
      << "the player did not end on the close request";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal "
                                 << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(std::filesystem::exists("data"));  // "No": nothing made, nothing half-made
  for (const auto& entry : std::filesystem::directory_iterator("."))
    EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos);
}

// GNOME's compositor draws no frames: the window has libdecor draw one, through its plugin where
// one is installed (tools/setup.sh installs the one that draws with cairo, its title through the
// font configuration the player's own text uses too), or none. Closed as a logout does, the
// player ends with code 0 either way, and nothing aborts on its way out.
TEST(PlayerExit, NativelyOnWaylandThePlayerEndsWithCodeZeroWithAFramePluginOrWithout) {
  for (const char* program : {"mutter", "Xwayland", "dbus-daemon", "setpriv"})
    TW_NEEDS(ProgramInstalled(program), program);
  for (const bool plugin : {true, false}) {
    SCOPED_TRACE(plugin ? "with libdecor's plugin" : "without a plugin");
    InFreshProcess([plugin] {
      cTempFolder folder;
      ASSERT_TRUE(MakeSampleGame(folder.HostPath()));
      std::filesystem::copy("default", "data", std::filesystem::copy_options::recursive);
      cWaylandDesktop desktop;
      std::string error;
      ASSERT_TRUE(desktop.Start(folder.HostPath(), 1024, 768, error)) << error;
      std::filesystem::create_directory("no plugins");
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        setenv("SDL_VIDEODRIVER", "wayland", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        for (const char* chosen : {"SDL_RENDER_DRIVER", "GDK_BACKEND", "LIBDECOR_PLUGIN_DIR"})
          unsetenv(chosen);
        if (!plugin) setenv("LIBDECOR_PLUGIN_DIR", "no plugins", 1);
        const int err = open("player-stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) dup2(err, 2);
        ExecPlayer();
      }
      // Once it plays, its frame has been drawn: the compositor had shown the window.
      bool playing = false;
      for (const std::uint64_t started = platform::MonotonicMs();
           !playing && platform::MonotonicMs() - started < kHangMs; platform::SleepMs(20))
        playing = std::filesystem::exists("Report_Game.txt") &&
                  ReadText("Report_Game.txt").find("start-up:") != std::string::npos;
      platform::SleepMs(1000);
      int status = 0;
      ASSERT_TRUE(CloseThePlayer(child, kHangMs, status))
          << "the player did not end on the close request";
      const std::string said = ReadText("player-stderr.txt");
      EXPECT_TRUE(playing) << "the player never played: " << said;
      ASSERT_TRUE(WIFEXITED(status))
          << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ": " << said;
      EXPECT_EQ(WEXITSTATUS(status), 0) << said;
    });
  }
}

}  // namespace
