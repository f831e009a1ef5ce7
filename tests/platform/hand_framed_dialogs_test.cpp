// A dialog's fit where what a window manager does to it is done by hand, on a screen where none
// runs (the game window stands in for a frame): nothing is fitted while the dialog is minimised,
// nor while its frame is drawn shrunk, and a dialog shown inside a window that is not on the
// screen is not taken for one its window manager framed and then left.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/dialog_host.h"
#include "platform/video.h"
#include "tests/support/long_wait.h"
#include "tests/support/managed_display.h"
#include "tests/support/scoped_value.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_commands.h"

namespace {

constexpr int kScreenWidth = 1024, kScreenHeight = 768;

struct sPlace {
  int x = 0, y = 0;
  bool viewable = false;
};
sPlace PlaceOf(std::uint64_t window) {
  const std::string info = Output("xwininfo -id " + std::to_string(window));
  return sPlace{Reported(info, "Absolute upper-left X:"), Reported(info, "Absolute upper-left Y:"),
                info.find("IsViewable") != std::string::npos};
}

std::string X(const std::string& command, std::uint64_t window, const std::string& rest = "") {
  return Output("xdotool " + command + " " + std::to_string(window) + (rest.empty() ? "" : " ") +
                rest);
}

// The root window, as xdotool names it.
std::string RootWindowId() {
  const std::string root = Output("xwininfo -root");
  return std::to_string(Number(root.substr(root.find("Window id: ") + 11), 16));
}

// The window framed by hand: the frame's sides told, and the window taken into the frame at its
// corner.
void FrameByHand(std::uint64_t window, std::uint64_t frame) {
  Output("xprop -id " + std::to_string(window) +
         " -f _NET_FRAME_EXTENTS 32c -set _NET_FRAME_EXTENTS '4, 4, 24, 4'");
  X("windowreparent", window, std::to_string(frame));
}

// The dialog is run and its steps taken a few times a second: each step is given the dialog's
// window and the time since the step began, and says whether it is done. The dialog ends after
// its last step, or where one waited a minute in vain (false then).
struct sStepped {
  platform::cHostDialog* dialog = nullptr;
  std::string title;
  std::function<bool(std::uint64_t window, std::uint64_t ms)> step[3];
  int at = 0;
  std::uint64_t since = 0;
  cScreenLooks looks;
};
sStepped g_stepped;

void TakeStep() {
  sStepped& s = g_stepped;
  const std::uint64_t now = platform::MonotonicMs();
  if (s.since == 0) s.since = now;
  if (!s.looks.Due()) return;
  const std::uint64_t window = WindowNamed(s.title);
  if (window != 0 && s.step[s.at](window, now - s.since)) {
    s.since = now;
    if (++s.at == 3 || !s.step[s.at]) s.dialog->End(1);
  } else if (now - s.since > kLongestWaitMs) {
    s.dialog->End(0);
  }
}

bool RunSteps(platform::cHostDialog& dialog, const std::string& title) {
  g_stepped.dialog = &dialog;
  g_stepped.title = title;
  g_stepped.at = 0;
  g_stepped.since = 0;
  const cScopedGlobal service(&platform::SetDialogIdleService, &TakeStep);
  return dialog.RunModal(platform::sDialogEvents{}) == 1;
}

// The game window opened at (x, y) on a screen without a window manager.
std::uint64_t OpenGameWindow(int x, int y) {
  platform::sVideoMode mode;
  mode.strTitle = "framing game";
  std::string error;
  EXPECT_TRUE(platform::OpenVideo(mode, &error)) << error;
  platform::SetWindowPosition(x, y);
  const std::uint64_t game = platform::VideoWindowX11Id();
  Output("xdotool windowmove --sync " + std::to_string(game) + " " + std::to_string(x) + " " +
         std::to_string(y));
  return game;
}

// Shown where the program put it, for half a second (the fit has looked at it).
bool SettledAt(std::uint64_t window, std::uint64_t ms, int x, int y) {
  const sPlace p = PlaceOf(window);
  return p.viewable && p.x == x && p.y == y && ms > 500;
}

// A window manager that minimises a window by taking it off the screen, shrunk to an icon, and
// restores it where it stood: while minimised the program moves it nowhere (it would stand
// elsewhere when restored), and restored it stands where it stood.
TEST(HandFramedDialogs, AMinimisedDialogIsNotFittedWhereTheWindowManagerPutIt) {
  OnManagedScreen(
      kScreenWidth, kScreenHeight,
      [](const cTempFolder&) {
        ASSERT_TRUE(platform::StartDialogToolkit());
        platform::cHostDialog dialog("minimised by hand", 200, 100);
        dialog.Move(700, 500);
        std::string widthHeight;
        sPlace whileAway{-32000, -32000, false};
        g_stepped = sStepped{};
        g_stepped.step[0] = [&](std::uint64_t window, std::uint64_t ms) {
          if (!SettledAt(window, ms, 700, 500)) return false;
          const std::string info = Output("xwininfo -id " + std::to_string(window));
          widthHeight = std::to_string(Reported(info, "Width:")) + " " +
                        std::to_string(Reported(info, "Height:"));
          X("windowunmap --sync", window);
          X("windowmove", window, "-32000 -32000");
          X("windowsize", window, "40 20");
          return true;
        };
        g_stepped.step[1] = [&](std::uint64_t window, std::uint64_t ms) {
          const sPlace p = PlaceOf(window);
          if (p.x != -32000 || p.y != -32000) whileAway = p;
          if (ms < 1500) return false;
          X("windowsize", window, widthHeight);
          X("windowmove", window, "700 500");
          X("windowmap", window);
          return true;
        };
        g_stepped.step[2] = [&](std::uint64_t window, std::uint64_t ms) {
          return SettledAt(window, ms, 700, 500) && ms > 1000;
        };
        EXPECT_TRUE(RunSteps(dialog, "minimised by hand"))
            << "step " << g_stepped.at << " waited in vain";
        EXPECT_EQ(whileAway.x, -32000) << "moved while minimised, to " << whileAway.x << ","
                                       << whileAway.y;
        EXPECT_EQ(whileAway.y, -32000);
      },
      eWindowManager::kNone);
}

// A window manager draws the frame alone, shrinking to a task bar (smaller than the dialog with
// the sides it says its frame has), part of it past the screen's edge: the dialog is not moved
// inside its frame to bring that frame inside the screen.
TEST(HandFramedDialogs, ADialogIsNotFittedByAFrameDrawnShrunk) {
  OnManagedScreen(
      kScreenWidth, kScreenHeight,
      [](const cTempFolder&) {
        ASSERT_TRUE(platform::StartDialogToolkit());
        const std::uint64_t game = OpenGameWindow(200, 100);
        platform::cHostDialog dialog("drawn shrunk", 200, 100);
        dialog.Move(300, 200);
        sPlace frame, inFrame;
        bool moved = false;
        g_stepped = sStepped{};
        g_stepped.step[0] = [&](std::uint64_t window, std::uint64_t ms) {
          if (!SettledAt(window, ms, 300, 200)) return false;
          FrameByHand(window, game);
          return true;
        };
        g_stepped.step[1] = [&](std::uint64_t window, std::uint64_t ms) {
          if (!SettledAt(window, ms, 200, 100)) return false;
          // Drawn shrinking to the screen's lower right corner.
          X("windowmove --sync", game, "990 750");
          X("windowsize --sync", game, "100 40");
          return true;
        };
        g_stepped.step[2] = [&](std::uint64_t window, std::uint64_t ms) {
          frame = PlaceOf(game);
          const sPlace p = PlaceOf(window);
          if (frame.x == 990 && frame.y == 750 && (p.x != frame.x || p.y != frame.y)) {
            moved = true;
            inFrame = p;
          }
          return ms > 1500;
        };
        EXPECT_TRUE(RunSteps(dialog, "drawn shrunk"))
            << "step " << g_stepped.at << " waited in vain";
        EXPECT_EQ(frame.x, 990);
        EXPECT_EQ(frame.y, 750);
        EXPECT_FALSE(moved) << "moved inside its frame, to " << inFrame.x << "," << inFrame.y;
      },
      eWindowManager::kNone);
}

// A dialog hidden, taken into a window that is not on the screen (a frame not yet shown), shown
// there and given back to the screen's root at its corner (as a window manager that ends before
// it shows its frame leaves it) stands where it was given back: it was never seen framed, so the
// place it had in the hidden window is no place the user saw it.
TEST(HandFramedDialogs, ADialogShownInAWindowNotOnTheScreenIsNotTakenForALeftOne) {
  OnManagedScreen(
      kScreenWidth, kScreenHeight,
      [](const cTempFolder&) {
        ASSERT_TRUE(platform::StartDialogToolkit());
        const std::uint64_t game = OpenGameWindow(200, 100);
        X("windowunmap --sync", game);
        platform::cHostDialog dialog("framed unseen", 200, 100);
        dialog.Move(300, 200);
        g_stepped = sStepped{};
        g_stepped.step[0] = [](std::uint64_t window, std::uint64_t ms) {
          return SettledAt(window, ms, 300, 200);
        };
        ASSERT_TRUE(RunSteps(dialog, "framed unseen"));

        X("windowreparent", WindowNamed("framed unseen"), std::to_string(game));
        const std::string rootId = RootWindowId();
        sPlace after{0, 0, true};
        g_stepped = sStepped{};
        g_stepped.step[0] = [&](std::uint64_t window, std::uint64_t ms) {
          // Shown inside the hidden window, and looked at by the fit meanwhile.
          if (Output("xwininfo -id " + std::to_string(window)).find("IsUnviewable") ==
                  std::string::npos ||
              ms < 500)
            return false;
          X("windowreparent", window, rootId);
          return true;
        };
        g_stepped.step[1] = [&](std::uint64_t window, std::uint64_t ms) {
          const sPlace p = PlaceOf(window);
          if (p.viewable && (p.x != 0 || p.y != 0)) after = p;
          return ms > 1500;
        };
        EXPECT_TRUE(RunSteps(dialog, "framed unseen"))
            << "step " << g_stepped.at << " waited in vain";
        EXPECT_EQ(after.x, 0) << "moved to " << after.x << "," << after.y;
        EXPECT_EQ(after.y, 0);
      },
      eWindowManager::kNone);
}

// A window manager that ends takes the dialog to its frame's corner, inside the frame, before it
// gives it back to the root there (as mutter and icewm do): the dialog goes back where the user
// saw it inside its frame.
TEST(HandFramedDialogs, ADialogTakenOutOfItsFrameGoesBackWhereTheUserSawIt) {
  OnManagedScreen(
      kScreenWidth, kScreenHeight,
      [](const cTempFolder&) {
        ASSERT_TRUE(platform::StartDialogToolkit());
        const std::uint64_t game = OpenGameWindow(200, 100);
        const std::string rootId = RootWindowId();
        platform::cHostDialog dialog("taken out", 200, 100);
        dialog.Move(300, 200);
        sPlace after;
        bool givenBack = false;
        g_stepped = sStepped{};
        g_stepped.step[0] = [&](std::uint64_t window, std::uint64_t ms) {
          if (!SettledAt(window, ms, 300, 200)) return false;
          FrameByHand(window, game);
          X("windowmove", window, "4 24");  // below the frame's title bar
          return true;
        };
        g_stepped.step[1] = [&](std::uint64_t window, std::uint64_t ms) {
          if (!SettledAt(window, ms, 204, 124)) return false;
          X("windowmove", window, "0 0");  // the window manager ends
          return true;
        };
        g_stepped.step[2] = [&](std::uint64_t window, std::uint64_t ms) {
          if (ms < 500) return false;  // the fit has looked at it inside its frame
          if (!givenBack)
            Output("xdotool windowreparent " + std::to_string(window) + " " + rootId +
                   " windowmove " + std::to_string(window) + " 200 100");
          givenBack = true;
          after = PlaceOf(window);
          return after.viewable && after.x == 204 && after.y == 124 && ms > 2000;
        };
        EXPECT_TRUE(RunSteps(dialog, "taken out")) << "step " << g_stepped.at << " waited in vain";
        EXPECT_EQ(after.x, 204) << "at " << after.x << "," << after.y;
        EXPECT_EQ(after.y, 124) << "at " << after.x << "," << after.y;
      },
      eWindowManager::kNone);
}

}  // namespace
