// The program's dialogs and message boxes on a screen where no window manager runs, or where one
// was killed and left its note on the root window behind: nothing there gives a window the
// keyboard, so each takes it as it shows (what the user types goes into it, Return answers it)
// and gives it back to the game window as it closes; and each opens centred over the game
// window, inside the screen, as a window manager would place it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dialog_host.h"
#include "platform/message_box.h"
#include "platform/video.h"
#include "tests/platform/typing_user.h"
#include "tests/support/fresh_process.h"
#include "tests/support/long_wait.h"
#include "tests/support/managed_display.h"
#include "tests/support/scoped_value.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_commands.h"

namespace {

constexpr int kScreenWidth = 1024, kScreenHeight = 768;

// The window's frame stands centred over the game window's client area, moved inside the
// screen where it would not lie on it there.
void ExpectCentredOverTheGameWindow(const sFrameRect& r, const std::string& what) {
  int gx = 0, gy = 0, gw = 0, gh = 0;
  ASSERT_TRUE(platform::WindowClientRect(gx, gy, gw, gh));
  const int w = r.right - r.left, h = r.bottom - r.top;
  const int x = std::clamp(gx + (gw - w) / 2, 0, kScreenWidth - w);
  const int y = std::clamp(gy + (gh - h) / 2, 0, kScreenHeight - h);
  EXPECT_NEAR(r.left, x, 1) << what << " at " << r.left << "," << r.top << ", " << w << "x" << h;
  EXPECT_NEAR(r.top, y, 1) << what << " at " << r.left << "," << r.top << ", " << w << "x" << h;
}

struct sUnmanaged {
  bool killedWindowManager;
  int gameX, gameY;
  const char* name;
};
void PrintTo(const sUnmanaged& c, std::ostream* out) { *out << c.name; }
class UnmanagedDialogs : public ::testing::TestWithParam<sUnmanaged> {};

TEST_P(UnmanagedDialogs, TakeTheKeyboardAndGiveItBackToTheGameWindow) {
  for (const char* program : {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo"})
    TW_NEEDS(ProgramInstalled(program), program);
  const sUnmanaged c = GetParam();
  InFreshProcess([&] {
    cTempFolder folder;
    cManagedDisplay managed;
    std::string error;
    const std::string display =
        managed.Start(folder.HostPath(), kScreenWidth, kScreenHeight, error,
                      c.killedWindowManager ? eWindowManager::kOpenbox : eWindowManager::kNone);
    ASSERT_FALSE(display.empty()) << error;
    OpenWindowsOn(display);
    if (c.killedWindowManager) {
      const std::string check = WindowManagersCheckWindow(display);
      ASSERT_FALSE(check.empty());
      managed.KillWindowManager();
      // Its check window goes with its connection; the root's note stays.
      for (const std::uint64_t start = platform::MonotonicMs();
           Output("xwininfo -id " + check).find("Width:") != std::string::npos &&
           platform::MonotonicMs() - start < kLongestWaitMs;)
        platform::SleepMs(10);
      ASSERT_EQ(Output("xwininfo -id " + check).find("Width:"), std::string::npos);
      ASSERT_NE(Output("xprop -root _NET_SUPPORTING_WM_CHECK").find(check), std::string::npos);
    }
    ASSERT_TRUE(platform::StartDialogToolkit());
    std::string failure;
    platform::sVideoMode mode;
    mode.strTitle = "unmanaged game";
    ASSERT_TRUE(platform::OpenVideo(mode, &failure)) << failure;
    platform::SetWindowPosition(c.gameX, c.gameY);
    const std::uint64_t game = platform::VideoWindowX11Id();
    ASSERT_TRUE(GameWindowFocused(game)) << "the game window never had the focus";

    // A name typed into a dialog's edit, and Return to take it.
    std::string taken;
    EXPECT_EQ(RunTypedNameDialog("qwe", taken), 1) << "Return did not answer the dialog";
    EXPECT_TRUE(g_typing.focused) << "the dialog never had the keyboard";
    EXPECT_EQ(taken, "qwe");
    ASSERT_TRUE(g_typing.framed);
    ExpectCentredOverTheGameWindow(g_typing.frame, "the dialog");
    EXPECT_TRUE(GameWindowFocused(game)) << "the game window did not get the keyboard back";

    // The first start's question, answered Yes with Return.
    const int answer = ShowTypedBox();
    EXPECT_TRUE(g_typing.focused) << "the box never had the keyboard";
    EXPECT_EQ(answer, platform::kAnswerYes) << "Return did not answer the box";
    ASSERT_TRUE(g_typing.framed);
    ExpectCentredOverTheGameWindow(g_typing.frame, "the box");
    EXPECT_TRUE(GameWindowFocused(game)) << "the game window did not get the keyboard back";
    // The window stays open to the end of the copy (see the video tests).
  });
}

// A game window in the screen's middle, and one whose centre lies near the screen's corner.
INSTANTIATE_TEST_SUITE_P(
    Screens, UnmanagedDialogs,
    ::testing::Values(sUnmanaged{false, 192, 144, "NoWindowManager"},
                      sUnmanaged{true, 192, 144, "AKilledWindowManagersNoteLeftBehind"},
                      sUnmanaged{false, 700, 500, "NoWindowManagerTheGameWindowAtTheCorner"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
