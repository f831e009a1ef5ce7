// The built player on a display with a window manager, as on a player's desktop: the window
// manager draws a caption and borders around the window, and the close stores where the window
// stood. Closing and starting again leaves the window where it was, however often; the first
// start puts the window's picture in the middle of the screen; so under twm too, a window manager
// that frames windows without EWMH, and one that ends while the start dialog is open leaves the
// window where it stood. A window another program destroys closes the player as its close box
// does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "platform/clock.h"
#include "tests/shell/player_child.h"
#include "tests/support/child_wait.h"
#include "tests/support/env_guard.h"
#include "tests/support/managed_display.h"
#include "tests/support/needs.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_screen.h"
#include "tests/support/x_commands.h"
#include "tools/sample_game.h"

namespace {

constexpr int kScreenWidth = 1024, kScreenHeight = 768;

// Starts the player in the current folder on the display, its standard error into a file; true
// once it has shown its first frame.
pid_t g_nPlayer = -1;
bool StartPlayer(const std::string& display, bool waitForPlay = true) {
  std::filesystem::remove("Report_Game.txt");
  g_nPlayer = fork();
  if (g_nPlayer < 0) return false;
  if (g_nPlayer == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");  // a real window on this display
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string here = std::filesystem::current_path().string();
    setenv("XDG_RUNTIME_DIR", here.c_str(), 1);  // its own single-instance lock
    const int err = open("player-stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) dup2(err, 2);
    ExecPlayer();
  }
  if (!waitForPlay) return true;
  bool shown = false;
  for (int waited = 0; waited < 30000 && !shown; waited += 20) {
    platform::SleepMs(20);
    shown = std::filesystem::exists("Report_Game.txt") &&
            ReadText("Report_Game.txt").find("start-up:") != std::string::npos;
  }
  // The window manager's last word on the window reaches the player, however busy the machine.
  platform::SleepMs(2000);
  return shown;
}

// True when the player, asked to close, ended with code 0.
::testing::AssertionResult EndsWithZero() {
  int status = WaitForChild(g_nPlayer, 60000);  // only a hang takes this long
  if (status == -1) {
    kill(g_nPlayer, SIGKILL);
    waitpid(g_nPlayer, &status, 0);
    return ::testing::AssertionFailure() << "the player did not end on the close request";
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return ::testing::AssertionFailure() << "the player ended with status " << status << ": "
                                         << ReadText("player-stderr.txt");
  return ::testing::AssertionSuccess();
}

// Starts the player, waits for its first frame, then closes it as a logout does (SIGTERM, the
// close box's way). True when it ended with code 0.
::testing::AssertionResult PlayAndClose(const std::string& display) {
  const bool shown = StartPlayer(display);
  if (g_nPlayer < 0) return ::testing::AssertionFailure() << "no fork";
  kill(g_nPlayer, SIGTERM);
  const ::testing::AssertionResult ended = EndsWithZero();
  if (!ended) return ended;
  if (!shown) return ::testing::AssertionFailure() << "the player showed no frame";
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

// Starts the player in the current folder on the display with the start dialog asking which
// drawing to start with; true once both the game window and the dialog are shown, their ids in
// game and dialog. The X tools look at the display.
::testing::AssertionResult StartUnderTheStartDialog(const std::string& display, std::string& game,
                                                    std::string& dialog) {
  std::string settings = ReadText("System.ini");
  const std::size_t asked = settings.find("Direct3D=1");
  if (asked == std::string::npos) return ::testing::AssertionFailure() << settings;
  settings.replace(asked, 10, "Direct3D=2");
  WriteBytes("System.ini", std::vector<std::uint8_t>(settings.begin(), settings.end()));
  if (!StartPlayer(display, /*waitForPlay=*/false)) return ::testing::AssertionFailure() << "no fork";
  // The game window comes first, then the dialog of the same title.
  for (const std::uint64_t start = platform::MonotonicMs();
       dialog.empty() && platform::MonotonicMs() - start < 30000; platform::SleepMs(50)) {
    std::istringstream shown(Output("xdotool search --onlyvisible --name 'Tarnwick sample game'"));
    for (std::string id; shown >> id;)
      if (game.empty())
        game = id;
      else if (id != game)
        dialog = id;
  }
  if (dialog.empty()) return ::testing::AssertionFailure() << "no start dialog";
  return ::testing::AssertionSuccess();
}

// The game window's place on the screen, as xwininfo tells it.
std::pair<int, int> PlaceOf(const std::string& window) {
  const std::string info = Output("xwininfo -id " + window);
  return {Reported(info, "Absolute upper-left X:"), Reported(info, "Absolute upper-left Y:")};
}

// The player moves the window from the middle of the screen; its new place, once the window
// manager's word on it has reached the player.
std::pair<int, int> MovedByThePlayer(const std::string& window) {
  Output("xdotool windowmove " + window + " 70 90");
  const std::pair<int, int> centred{(kScreenWidth - 640) / 2, (kScreenHeight - 480) / 2};
  std::pair<int, int> moved;
  for (const std::uint64_t start = platform::MonotonicMs();
       platform::MonotonicMs() - start < 60000 && (moved = PlaceOf(window)) == centred;)
    platform::SleepMs(50);
  EXPECT_NE(moved, centred);
  platform::SleepMs(2000);  // the move's word reaches the player, however busy the machine
  return moved;
}

std::string Named(eWindowManager manager) {
  return manager == eWindowManager::kOpenbox ? "under openbox"
         : manager == eWindowManager::kTwm   ? "under twm"
                                             : "without a window manager";
}

// The sample game in a fresh folder, and a screen for the player, managed by openbox, by twm or
// by no window manager, where the X tools look while it lasts: its name, or empty with the
// reason in error.
struct sPlayerScreen {
  std::string Start(std::string& error, eWindowManager manager = eWindowManager::kOpenbox) {
    if (!MakeSampleGame(".")) return error = "no sample game", "";
    std::filesystem::copy("default", "data", std::filesystem::copy_options::recursive);
    const std::string display =
        screen.Start(folder.HostPath(), kScreenWidth, kScreenHeight, error, manager);
    if (!display.empty()) tools.emplace("DISPLAY", display);
    return display;
  }
  cTempFolder folder;
  cManagedDisplay screen;
  std::optional<cEnvGuard> tools;
};

// Under openbox, and under twm, which frames the window without EWMH.
TEST(WindowPlacement, UnderAWindowManagerTheWindowStaysWhereItWasStartAfterStart) {
  TW_NEEDS(ProgramInstalled("twm") && ProgramInstalled("xdotool"), "twm and xdotool");
  for (eWindowManager manager : {eWindowManager::kOpenbox, eWindowManager::kTwm}) {
    SCOPED_TRACE(Named(manager));
    sPlayerScreen screen;
    std::string error;
    const std::string display = screen.Start(error, manager);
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
}

// The window manager (twm, which says nothing of its frames) ends while the start dialog is open:
// the window stays where that left it when Start is pressed, and that place is kept.
TEST(WindowPlacement, AWindowManagerEndingUnderTheStartDialogLeavesTheWindowWhereItStood) {
  TW_NEEDS(ProgramInstalled("twm") && ProgramInstalled("xdotool") && ProgramInstalled("xwininfo"),
           "twm, xdotool and xwininfo");
  sPlayerScreen screen;
  std::string error;
  const std::string display = screen.Start(error, eWindowManager::kTwm);
  ASSERT_FALSE(display.empty()) << error;
  std::string game, dialog;
  ASSERT_TRUE(StartUnderTheStartDialog(display, game, dialog));
  platform::SleepMs(2000);  // the window manager's last word on both
  screen.screen.StopWindowManager();
  platform::SleepMs(2000);  // the player hears of the window's way out of its frame
  const std::pair<int, int> stood = PlaceOf(game);
  Output("xdotool windowfocus --sync " + dialog + " key Return");  // Start
  bool started = false;
  for (const std::uint64_t start = platform::MonotonicMs();
       !started && platform::MonotonicMs() - start < 30000; platform::SleepMs(50))
    started = ReadText("Report_Game.txt").find("start-up:") != std::string::npos;
  ASSERT_TRUE(started) << "Start was not pressed";
  platform::SleepMs(2000);
  EXPECT_EQ(PlaceOf(game), stood);
  kill(g_nPlayer, SIGTERM);
  ASSERT_TRUE(EndsWithZero());
  EXPECT_EQ(SavedCorner(), stood);
}

// A place saved on another screen that would leave the window's title bar off this one brings
// the window onto it, frame and all: saved far to the right and below on a larger screen, and at
// a smaller screen's top left corner, where the title bar lies above the screen's edge.
TEST(WindowPlacement, APlaceSavedOnAnotherScreenBringsTheTitleBarOntoThisOne) {
  TW_NEEDS(ProgramInstalled("xprop") && ProgramInstalled("xwininfo"), "xprop and xwininfo");
  sPlayerScreen screen;
  std::string error;
  const std::string display = screen.Start(error);
  ASSERT_FALSE(display.empty()) << error;
  for (const std::pair<int, int>& saved : {std::make_pair(1251, 600), std::make_pair(0, 0)}) {
    SCOPED_TRACE(std::to_string(saved.first) + "," + std::to_string(saved.second));
    WriteBytes("user_data/Window.dat", cBytes()
                                           .I32(821)
                                           .I32(5)
                                           .I32(saved.first)
                                           .I32(saved.second)
                                           .I32(640)
                                           .I32(480)
                                           .I32(0)
                                           .I32(0)
                                           .data);
    ASSERT_TRUE(StartPlayer(display));
    sFrameRect frame;
    const bool seen = FrameOnScreen(WindowNamed("Tarnwick sample game"), frame);
    kill(g_nPlayer, SIGTERM);
    ASSERT_TRUE(EndsWithZero());
    ASSERT_TRUE(seen);
    EXPECT_GE(frame.left, 0);
    EXPECT_GE(frame.top, 0);
    EXPECT_LE(frame.right, kScreenWidth);
    EXPECT_LE(frame.bottom, kScreenHeight);
  }
}

// Another program destroys the player's window (as `xdotool windowclose` does): the player
// takes it as its close box, saves where the player had moved the window, completes its report
// and ends with code 0, without a word from the X server's error handling; with a window manager
// and without one (where the unmap before the destruction is no minimise).
TEST(WindowPlacement, AWindowDestroyedFromOutsideClosesAsItsCloseBoxDoes) {
  TW_NEEDS(ProgramInstalled("xdotool") && ProgramInstalled("xwininfo"), "xdotool and xwininfo");
  for (eWindowManager manager : {eWindowManager::kOpenbox, eWindowManager::kNone}) {
    SCOPED_TRACE(Named(manager));
    sPlayerScreen screen;
    std::string error;
    const std::string display = screen.Start(error, manager);
    ASSERT_FALSE(display.empty()) << error;
    ASSERT_TRUE(StartPlayer(display));
    const std::uint64_t window = WindowNamed("Tarnwick sample game");
    ASSERT_NE(window, 0u);
    const std::string id = std::to_string(window);
    const std::pair<int, int> moved = MovedByThePlayer(id);
    Output("xdotool windowclose " + id);
    ASSERT_TRUE(EndsWithZero());
    EXPECT_EQ(SavedCorner(), moved) << "Window.dat " << (std::filesystem::exists(
                                           "user_data/Window.dat") ? "holds another place"
                                                                   : "was not written");
    EXPECT_NE(ReadText("Report_Game.txt").find("frames made "), std::string::npos);
    EXPECT_EQ(ReadText("player-stderr.txt").find("X Error"), std::string::npos)
        << ReadText("player-stderr.txt");
  }
}

// The game window destroyed from outside (as `xdotool windowclose` does) while the start dialog
// asks, with and without a window manager: the player ends with code 0, and the place the window
// was moved to is kept for the next start, as a close during play keeps it.
TEST(WindowPlacement, AWindowClosedUnderTheStartDialogKeepsItsPlace) {
  TW_NEEDS(ProgramInstalled("xdotool") && ProgramInstalled("xwininfo"), "xdotool and xwininfo");
  for (eWindowManager manager : {eWindowManager::kOpenbox, eWindowManager::kNone}) {
    SCOPED_TRACE(Named(manager));
    sPlayerScreen screen;
    std::string error;
    const std::string display = screen.Start(error, manager);
    ASSERT_FALSE(display.empty()) << error;
    std::string game, dialog;
    ASSERT_TRUE(StartUnderTheStartDialog(display, game, dialog));
    const std::pair<int, int> moved = MovedByThePlayer(game);
    Output("xdotool windowclose " + game);
    ASSERT_TRUE(EndsWithZero());
    EXPECT_EQ(SavedCorner(), moved)
        << "Window.dat " << (std::filesystem::exists("user_data/Window.dat")
                                 ? "holds another place"
                                 : "was not written");
  }
}

}  // namespace
