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
#include "tests/support/fresh_process.h"
#include "tests/support/long_wait.h"
#include "tests/support/managed_display.h"
#include "tests/support/scoped_value.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_commands.h"

namespace {

constexpr int kScreenWidth = 1024, kScreenHeight = 768;

std::uint64_t FocusedWindow() { return Number(Output("xdotool getwindowfocus"), 10); }

// The user at the keyboard while the window titled so waits: once it has the keyboard focus
// (within a minute), its frame is measured and the keys are typed; the window is closed
// without an answer should they not answer it within a minute.
struct sTyping {
  std::string title;
  std::vector<std::string> keys;  // xdotool's commands, one after the other
  std::uint64_t window = 0, since = 0, typedAt = 0;
  bool focused = false, framed = false;
  sFrameRect frame;
  cScreenLooks looks;
};
sTyping g_typing;

// One step; true once the window is to be closed without an answer.
bool TypeOnceFocused() {
  sTyping& t = g_typing;
  const std::uint64_t now = platform::MonotonicMs();
  if (t.typedAt != 0) return now - t.typedAt > kLongestWaitMs;
  if (t.since == 0) t.since = now;
  if (!t.looks.Due()) return false;
  if (t.window == 0) t.window = WindowNamed(t.title);
  t.focused = t.window != 0 && FocusedWindow() == t.window;
  if (!t.focused && now - t.since < kLongestWaitMs) return false;
  t.framed = t.window != 0 && FrameOnScreen(t.window, t.frame);
  for (const std::string& keys : t.keys) Output("xdotool " + keys);
  t.typedAt = now;
  return false;
}

platform::cHostDialog* g_pTyped = nullptr;
void TypeIntoDialog() {
  if (TypeOnceFocused() && g_pTyped) g_pTyped->End(0);
}
void TypeIntoBox() {
  if (TypeOnceFocused()) platform::PressKeyInOpenBox(0x1B);
}

// The game window has the keyboard focus within a minute.
bool GameWindowFocused(std::uint64_t game) {
  for (const std::uint64_t start = platform::MonotonicMs();
       platform::MonotonicMs() - start < kLongestWaitMs; platform::SleepMs(10)) {
    platform::PumpVideoEvents();
    if (FocusedWindow() == game) return true;
  }
  return false;
}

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
    cVirtualScreen bare;
    cManagedDisplay managed;
    std::string error;
    const std::string display =
        c.killedWindowManager ? managed.Start(folder.HostPath(), kScreenWidth, kScreenHeight, error)
                              : bare.Start(kScreenWidth, kScreenHeight, error);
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
    platform::cHostDialog dialog("typed dialog", 200, 100);
    dialog.AddEdit(1, 10, 10, 120, 24);
    dialog.AddButton(2, "OK", 130, 60, 60, 28);
    dialog.SetDefaultButton(2);
    platform::sDialogEvents events;
    events.command = [&](int id, std::uint32_t) {
      if (id == 2) dialog.End(1);
    };
    g_typing = sTyping{};
    g_typing.title = "typed dialog";
    g_typing.keys = {"type --delay 30 qwe", "key Return"};
    g_pTyped = &dialog;
    {
      const cScopedGlobal service(&platform::SetDialogIdleService, &TypeIntoDialog);
      EXPECT_EQ(dialog.RunModal(events), 1) << "Return did not answer the dialog";
    }
    g_pTyped = nullptr;
    EXPECT_TRUE(g_typing.focused) << "the dialog never had the keyboard";
    EXPECT_EQ(dialog.Text(1), "qwe");
    ASSERT_TRUE(g_typing.framed);
    ExpectCentredOverTheGameWindow(g_typing.frame, "the dialog");
    EXPECT_TRUE(GameWindowFocused(game)) << "the game window did not get the keyboard back";

    // The first start's question, answered Yes with Return.
    g_typing = sTyping{};
    g_typing.title = "typed box";
    g_typing.keys = {"key Return"};
    platform::SetMessageBoxesShown(true);
    platform::SetMessageBoxWatcher(&TypeIntoBox);
    const int answer = platform::ShowMessageBox("Create the default data?", "typed box",
                                                platform::kBoxYesNo | platform::kIconQuestion);
    platform::SetMessageBoxWatcher(nullptr);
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
