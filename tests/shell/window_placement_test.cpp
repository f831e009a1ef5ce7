// The built player on a display with a window manager, as on a player's desktop: the window
// manager draws a caption and borders around the window, and the close stores where the window
// stood. Closing and starting again leaves the window where it was, however often; the first
// start puts the window's picture in the middle of the screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/clock.h"
#include "tests/support/child_wait.h"
#include "tests/support/managed_display.h"
#include "tests/support/temp_folder.h"
#include "tools/sample_game.h"

namespace {

constexpr int kScreenWidth = 1024, kScreenHeight = 768;

// Starts the player in the current folder on the display, waits for its first frame, then
// closes it as a logout does (SIGTERM, the close box's way). True when it ended with code 0.
::testing::AssertionResult PlayAndClose(const std::string& display) {
  std::filesystem::remove("Report_Game.txt");
  const pid_t child = fork();
  if (child < 0) return ::testing::AssertionFailure() << "no fork";
  if (child == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");  // a real window on this display
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string here = std::filesystem::current_path().string();
    setenv("XDG_RUNTIME_DIR", here.c_str(), 1);  // its own single-instance lock
    const char* asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
    execl(TW_PLAYER, TW_PLAYER, static_cast<char*>(nullptr));
    _exit(127);
  }
  bool shown = false;
  for (int waited = 0; waited < 30000 && !shown; waited += 20) {
    platform::SleepMs(20);
    shown = std::filesystem::exists("Report_Game.txt") &&
            ReadText("Report_Game.txt").find("start-up:") != std::string::npos;
  }
  // The window manager's last word on the window reaches the player, however busy the machine.
  platform::SleepMs(2000);
  kill(child, SIGTERM);
  int status = WaitForChild(child, 60000);  // only a hang takes this long
  if (status == -1) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return ::testing::AssertionFailure() << "the player did not end on the close request";
  }
  if (!shown) return ::testing::AssertionFailure() << "the player showed no frame";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return ::testing::AssertionFailure() << "the player ended with status " << status;
  return ::testing::AssertionSuccess();
}

// Window.dat's x and y.
std::pair<int, int> SavedCorner() {
  const std::vector<std::uint8_t> bytes = ReadBytes("user_data/Window.dat");
  if (bytes.size() < 16) return {-1, -1};
  auto at = [&](std::size_t offset) {
    std::int32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return static_cast<int>(v);
  };
  return {at(8), at(12)};
}

TEST(WindowPlacement, UnderAWindowManagerTheWindowStaysWhereItWasStartAfterStart) {
  cTempFolder folder;
  ASSERT_TRUE(MakeSampleGame("."));
  std::filesystem::copy("default", "data", std::filesystem::copy_options::recursive);
  cManagedDisplay screen;
  std::string error;
  const std::string display = screen.Start(folder.HostPath(), kScreenWidth, kScreenHeight, error);
  ASSERT_FALSE(display.empty()) << error;

  // The first start: the picture in the middle of the screen.
  const std::pair<int, int> centred{(kScreenWidth - 640) / 2, (kScreenHeight - 480) / 2};
  for (int start = 1; start <= 3; ++start) {
    ASSERT_TRUE(PlayAndClose(display)) << "start " << start;
    EXPECT_EQ(SavedCorner(), centred) << "after start " << start;
  }
  // A window the player moved.
  WriteBytes("user_data/Window.dat",
             cBytes().I32(821).I32(5).I32(50).I32(60).I32(640).I32(480).I32(0).I32(0).data);
  for (int start = 1; start <= 3; ++start) {
    ASSERT_TRUE(PlayAndClose(display)) << "start " << start;
    EXPECT_EQ(SavedCorner(), std::make_pair(50, 60)) << "after start " << start;
  }
}

}  // namespace
