// The built player as a person starts it, in a child process. On the test's display: the first
// start of a fresh game folder asks whether to create the data folder, and a close request from
// outside (SIGTERM, as a logout or kill sends it) while that question waits answers it "No" and
// ends the program normally, at once. Without a display: a second start, which no one can be
// asked about, leaves the running game alone. Natively on Wayland, with a plugin that draws the
// window's frame or without, the player ends with code 0 too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/clock.h"
#include "shell/entry.h"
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


// Starts the player in folder with no display at all (as from a terminal without one, ssh or a
// script), the single-instance lock in the runtime folder given, its standard error into the
// file errors; its process id.
pid_t StartWithoutADisplay(const std::string& folder, const std::string& runtime,
                           const std::string& errors) {
  const int out = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    if (::chdir(folder.c_str()) != 0) _exit(126);
    ::dup2(out, 2);
    for (const char* display : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) unsetenv(display);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ExecPlayer();
  }
  ::close(out);
  return child;
}

// Ends a child still running and waits for it.
void EndChild(pid_t child) {
  if (child <= 0 || waitpid(child, nullptr, WNOHANG) != 0) return;
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

// A game runs headless (its data made at its first start, the question's default); a second
// start in another game folder, with the same runtime folder and no display either, cannot ask
// whether to end it: the game lives on, and the second start ends with a failure's code, saying
// on standard error that another copy runs.
TEST(PlayerExit, ASecondStartNoOneCanBeAskedAboutLeavesTheRunningGameAlone) {
  cTempFolder root;
  const std::string runtime = root.HostPath() + "/runtime";
  const std::string first = root.HostPath() + "/first", second = root.HostPath() + "/second";
  std::filesystem::create_directory(runtime);
  std::filesystem::create_directory(second);
  ASSERT_TRUE(MakeSampleGame(first));
  const pid_t running = StartWithoutADisplay(first, runtime, root.HostPath() + "/first.txt");
  ASSERT_GT(running, 0);
  // The running game writes its id into the lock once its window exists.
  const std::string lock = runtime + "/" + kInstanceLockName + ".lock";
  const std::string id = std::to_string(running) + "\n";
  const std::uint64_t started = platform::MonotonicMs();
  while ((!std::filesystem::exists(lock) || ReadText(lock) != id) &&
         waitpid(running, nullptr, WNOHANG) == 0 && platform::MonotonicMs() - started < kHangMs)
    platform::SleepMs(10);
  if (ReadText(lock) != id) {
    EndChild(running);
    FAIL() << "the first game did not start: " << ReadText(root.HostPath() + "/first.txt");
  }

  const pid_t later = StartWithoutADisplay(second, runtime, root.HostPath() + "/second.txt");
  ASSERT_GT(later, 0);
  // The second start ends at once; the test stops waiting as soon as the running game dies.
  int status = -1, runningStatus = 0;
  bool runningEnded = false;
  for (const std::uint64_t asked = platform::MonotonicMs();
       platform::MonotonicMs() - asked < kHangMs;) {
    if (waitpid(running, &runningStatus, WNOHANG) == running) {
      runningEnded = true;
      break;
    }
    if (waitpid(later, &status, WNOHANG) == later) break;
    platform::SleepMs(10);
  }
  const std::string said = ReadText(root.HostPath() + "/second.txt");
  EndChild(later);
  if (runningEnded) FAIL() << "the running game ended (status " << runningStatus << "): " << said;
  kill(running, SIGTERM);
  const int runningEnd = WaitForChild(running, kHangMs);
  EndChild(running);
  ASSERT_NE(status, -1) << "the second start did not end: " << said;
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_NE(WEXITSTATUS(status), 0);
  EXPECT_NE(said.find("Another copy of the program is running"), std::string::npos) << said;
  EXPECT_FALSE(std::filesystem::exists(second + "/Report_Game.txt"));
  // The running game ends as asked, normally.
  ASSERT_NE(runningEnd, -1);
  EXPECT_TRUE(WIFEXITED(runningEnd) && WEXITSTATUS(runningEnd) == 0) << runningEnd;
}

}  // namespace
