// How dialogs and boxes are held inside the screen under a window manager: a dialog the program
// moves while it is shown, or while it is hidden between two showings, stands where it was put,
// or inside the screen where that lies past its edge; a box narrowed to the screen leaves room
// for the frame the window manager draws round it, however wide; a chooser as large as the screen
// stays inside it under a window manager that places a window by its own area.
#include "platform/dialog_fit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "platform/clock.h"
#include "platform/dialog_host.h"
#include "platform/file_chooser.h"
#include "platform/message_box.h"
#include "tests/support/fresh_process.h"
#include "tests/support/long_wait.h"
#include "tests/support/managed_display.h"
#include "tests/support/scoped_value.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_commands.h"

namespace {

constexpr int kScreenWidth = 1024, kScreenHeight = 768;

// The dialog's frame once it stands still where it is to stand, waited for a minute at most.
struct sMoved {
  platform::cHostDialog* dialog = nullptr;
  std::string title;
  int moveToX = 0, moveToY = 0;  // where the program moves it once shown
  bool (*settled)(const sFrameRect&) = nullptr;
  std::uint64_t since = 0;
  bool moved = false, seen = false;
  sFrameRect frame;
  cScreenLooks looks;
};
sMoved g_moved;

void MoveOnceShownThenMeasure() {
  sMoved& m = g_moved;
  const std::uint64_t now = platform::MonotonicMs();
  if (m.since == 0) m.since = now;
  if (!m.looks.Due()) return;
  const std::uint64_t window = WindowNamed(m.title);
  if (!m.moved) {
    // Once the window manager has framed it where it opened.
    if (window == 0 ||
        Output("xprop -id " + std::to_string(window) + " _NET_FRAME_EXTENTS").find('=') ==
            std::string::npos) {
      if (now - m.since > kLongestWaitMs) m.dialog->End(0);
      return;
    }
    m.dialog->Move(m.moveToX, m.moveToY);
    m.moved = true;
    m.since = now;
    return;
  }
  m.seen = FrameOnScreen(window, m.frame);
  if ((m.seen && m.settled(m.frame)) || now - m.since > kLongestWaitMs) m.dialog->End(1);
}

bool FlushWithTheCorner(const sFrameRect& r) {
  return r.right == kScreenWidth && r.bottom == kScreenHeight;
}

// Moved by the program past the screen's corner while shown, far enough that the window manager
// keeps a part of it on the screen where it would not lie (it then stands where nobody asked):
// the dialog ends inside the screen, flush with the corner.
TEST(DialogFit, AShownDialogMovedPastTheScreensCornerEndsFlushWithIt) {
  OnManagedScreen(kScreenWidth, kScreenHeight, [](const cTempFolder&) {
    ASSERT_TRUE(platform::StartDialogToolkit());
    platform::cHostDialog dialog("moved dialog", 200, 100);
    g_moved = sMoved{};
    g_moved.dialog = &dialog;
    g_moved.title = "moved dialog";
    g_moved.moveToX = kScreenWidth + 400;
    g_moved.moveToY = kScreenHeight + 300;
    g_moved.settled = &FlushWithTheCorner;
    {
      const cScopedGlobal service(&platform::SetDialogIdleService, &MoveOnceShownThenMeasure);
      dialog.RunModal(platform::sDialogEvents{});
    }
    ASSERT_TRUE(g_moved.moved) << "the dialog was never framed";
    ASSERT_TRUE(g_moved.seen);
    const sFrameRect& r = g_moved.frame;
    EXPECT_EQ(r.right, kScreenWidth) << "the frame's left edge at " << r.left;
    EXPECT_EQ(r.bottom, kScreenHeight) << "the frame's top edge at " << r.top;
  });
}

// A dialog shown, hidden, moved by the program and shown again stands where it was moved to, to
// the pixel, at either scale.
struct sShownAgain {
  platform::cHostDialog* dialog = nullptr;
  int x = 0, y = 0;  // where it was put
  std::uint64_t since = 0;
  bool seen = false;
  sFrameRect frame;
  cScreenLooks looks;
};
sShownAgain g_again;

void MeasureOnceAtItsPlace() {
  sShownAgain& a = g_again;
  const std::uint64_t now = platform::MonotonicMs();
  if (a.since == 0) a.since = now;
  if (!a.looks.Due()) return;
  const std::uint64_t window = WindowNamed("shown again");
  // Shown, framed by the window manager, where it was put.
  a.seen =
      Output("xwininfo -id " + std::to_string(window)).find("IsViewable") != std::string::npos &&
      Output("xprop -id " + std::to_string(window) + " _NET_FRAME_EXTENTS").find('=') !=
          std::string::npos &&
      FrameOnScreen(window, a.frame);
  const bool there = a.seen && a.frame.left == a.x && a.frame.top == a.y;
  if (there || now - a.since > kLongestWaitMs) a.dialog->End(1);
}

TEST(DialogFit, ADialogMovedWhileHiddenShowsWhereItWasMoved) {
  for (const char* scale : {"1", "2"}) {
    SCOPED_TRACE(std::string("GDK_SCALE=") + scale);
    OnManagedScreen(kScreenWidth, kScreenHeight, [&](const cTempFolder&) {
      setenv("GDK_SCALE", scale, 1);
      ASSERT_TRUE(platform::StartDialogToolkit());
      platform::cHostDialog dialog("shown again", 200, 100);
      const cScopedGlobal service(&platform::SetDialogIdleService, &MeasureOnceAtItsPlace);
      for (const auto& [x, y] : {std::pair{600, 400}, std::pair{301, 207}}) {
        dialog.Move(x, y);
        g_again = sShownAgain{};
        g_again.dialog = &dialog;
        g_again.x = x;
        g_again.y = y;
        EXPECT_EQ(dialog.RunModal(platform::sDialogEvents{}), 1);
        ASSERT_TRUE(g_again.seen);
        EXPECT_EQ(g_again.frame.left, x);
        EXPECT_EQ(g_again.frame.top, y);
      }
    });
  }
}

// Under a window manager whose theme draws wide sides round each window (7 pixels each), a box
// whose text is one long word, narrowed to the screen, lies on it frame included.
struct sWideFramed {
  int ticks = 0;
  bool measured = false;
  sFrameRect frame;
};
sWideFramed g_wide;

void MeasureWideFramedBox() {
  if (++g_wide.ticks < 300 || g_wide.measured) return;  // once framed and fitted
  g_wide.measured = FrameOnScreen(WindowNamed("wide framed box"), g_wide.frame);
  if (g_wide.measured) platform::PressKeyInOpenBox(0x0D);
}

TEST(DialogFit, ABoxNarrowedToTheScreenLeavesRoomForAWideFrame) {
  for (const char* program : {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo"})
    TW_NEEDS(ProgramInstalled(program), program);
  InFreshProcess([] {
    cTempFolder folder;
    // The desktop's own theme with wider sides: the border, and the padding inside it.
    const std::string themes = "/usr/share/themes/Clearlooks/openbox-3/themerc";
    ASSERT_TRUE(std::filesystem::exists(themes)) << themes;
    std::ifstream in(themes);
    std::string theme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    theme += "\nborder.width: 4\nwindow.client.padding.width: 3\n";
    std::filesystem::create_directories(folder.HostPath() + "/.themes/Wide/openbox-3");
    std::ofstream(folder.HostPath() + "/.themes/Wide/openbox-3/themerc") << theme;
    std::filesystem::create_directories(folder.HostPath() + "/openbox");
    std::ofstream(folder.HostPath() + "/openbox/rc.xml")
        << "<?xml version=\"1.0\"?>\n<openbox_config "
           "xmlns=\"http://openbox.org/3.4/rc\"><theme><name>Wide</name></theme></"
           "openbox_config>\n";
    cManagedDisplay screen;
    std::string error;
    const std::string display = screen.Start(folder.HostPath(), 800, 600, error);
    ASSERT_FALSE(display.empty()) << error;
    OpenWindowsOn(display);
    setenv("GDK_SCALE", "2", 1);  // the box's text wraps to the screen's width
    ASSERT_TRUE(platform::StartDialogToolkit());
    g_wide = sWideFramed{};
    platform::SetMessageBoxesShown(true);
    platform::SetMessageBoxWatcher(&MeasureWideFramedBox);
    platform::ShowMessageBox(
        "The replay could not be saved as \"" + std::string(245, 'r') + ".rpl4_821\". Replace it?",
        "wide framed box", platform::kBoxYesNo);
    platform::SetMessageBoxWatcher(nullptr);
    ASSERT_TRUE(g_wide.measured);
    const sFrameRect& r = g_wide.frame;
    EXPECT_GE(r.left, 0);
    EXPECT_LE(r.right, 800) << "the frame is " << r.right - r.left << " pixels wide";
    EXPECT_GE(r.right - r.left, 800 - 2 * 16) << "no wider than the screen, not much narrower";
  });
}

// The chooser made as large as the screen, its frame measured until it stands inside the screen
// (or the longest wait has passed).
struct sLargeChooser {
  bool resized = false, seen = false;
  sFrameRect frame;
  cLongWait wait;
  cScreenLooks looks;
};
sLargeChooser g_large;

void MakeLargeThenMeasure(const std::string& title) {
  sLargeChooser& l = g_large;
  if (!platform::ChooserAwaitsAnswer() || !l.looks.Due()) return;
  if (!l.resized) {
    l.resized = platform::ResizeOpenChooser(kScreenWidth, kScreenHeight);
    return;
  }
  l.seen = MeasuredFrameOnScreen(WindowNamed(title), l.frame);
  const sFrameRect& r = l.frame;
  const bool inside =
      l.seen && r.left >= 0 && r.top >= 0 && r.right <= kScreenWidth && r.bottom <= kScreenHeight;
  if (l.wait.OverOnceSettled(inside, 500)) platform::AnswerChooser("");
}

// Under a window manager that says nothing of its frames nor of a work area and places a window by
// its own area whatever its gravity (i3), a chooser made as large as the screen stands inside the
// screen, frame included.
TEST(DialogFit, AChooserAsLargeAsTheScreenStaysInsideItUnderAWindowManagerThatPlacesByItsArea) {
  OnManagedScreen(kScreenWidth, kScreenHeight, [](const cTempFolder& folder) {
    setenv("GDK_SCALE", "1", 1);
    ASSERT_TRUE(platform::StartDialogToolkit());
    g_large = sLargeChooser{};
    platform::sFileChoice choice;
    choice.folder = folder.HostPath();
    choice.title = "large chooser";
    {
      const cScopedGlobal watcher(&platform::SetChooserWatcher, &MakeLargeThenMeasure);
      platform::ChooseFiles(choice);
    }
    ASSERT_TRUE(g_large.resized) << "the chooser never showed";
    ASSERT_TRUE(g_large.seen);
    const sFrameRect& r = g_large.frame;
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= kScreenWidth && r.bottom <= kScreenHeight)
        << "the frame at " << r.left << "," << r.top << " .. " << r.right << "," << r.bottom;
  }, eWindowManager::kI3);
}

}  // namespace
