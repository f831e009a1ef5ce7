// The window manager ends while a dialog is open (GNOME's mutter, which takes the keyboard with
// it, and whose compositor draws the windows): the window on top keeps the keyboard (what the
// user types goes into it, Return answers it), is drawn, and its own area stays where the user
// saw it.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dialog_fit.h"
#include "platform/dialog_host.h"
#include "platform/video.h"
#include "tests/platform/typing_user.h"
#include "tests/support/long_wait.h"
#include "tests/support/managed_display.h"
#include "tests/support/scoped_value.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_commands.h"

namespace {

// The corner of the window's own area on the screen; false while it is not known.
bool AreaCorner(std::uint64_t window, int& x, int& y) {
  const std::string info = Output("xwininfo -id " + std::to_string(window));
  x = Reported(info, "Absolute upper-left X:");
  y = Reported(info, "Absolute upper-left Y:");
  return info.find("IsViewable") != std::string::npos;
}

// The window's place on the screen (xwd reads what shows there, a window over it too) shows the
// toolkit's light background near its lower left corner, where the name box draws nothing else:
// the window is drawn, and nothing covers it.
bool DrawnLight(std::uint64_t window) {
  const std::string image = Output("xwd -silent -id " + std::to_string(window));
  const auto field = [&](std::size_t index) -> std::uint32_t {  // the header's, big-endian
    if (image.size() < 4 * (index + 1)) return 0;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
      value = value << 8 | static_cast<unsigned char>(image[4 * index + i]);
    return value;
  };
  const std::uint32_t headerSize = field(0), height = field(5), byteOrder = field(7),
                      bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
  if (bitsPerPixel != 32 || height < 4) return false;
  const std::size_t at = headerSize + std::size_t{colours} * 12 +
                         std::size_t{height - 3} * bytesPerLine + 2 * 4;
  if (image.size() < at + 4) return false;
  std::uint32_t pixel = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const auto byte = static_cast<unsigned char>(image[at + (byteOrder == 0 ? 3 - i : i)]);
    pixel = pixel << 8 | byte;
  }
  return (pixel >> 16 & 0xFF) > 160 && (pixel >> 8 & 0xFF) > 160 && (pixel & 0xFF) > 160;
}

// The user at the open window: once it has had the keyboard for a while, the window manager
// ends; once the window has the keyboard again and stands where it stood, the keys are typed.
struct sOrphan {
  std::string title;
  std::vector<std::string> keys;  // xdotool's commands, one after the other
  cManagedDisplay* screen = nullptr;
  int step = 0;
  std::uint64_t window = 0;
  cLongWait wait;
  cScreenLooks looks;
  bool focusedBefore = false, focusedAfter = false, drawnBefore = false, drawnAfter = false;
  int beforeX = 0, beforeY = 0, afterX = 0, afterY = 0;
  std::uint64_t typedAt = 0;
};
sOrphan g_orphan;

// One step, from the loop of the open window; true once it is to be closed without an answer
// (the keys did not answer it).
bool OrphanStep() {
  sOrphan& o = g_orphan;
  const std::uint64_t now = platform::MonotonicMs();
  if (o.step == 2) return now - o.typedAt > kLongestWaitMs;
  if (!o.looks.Due()) return false;
  if (o.window == 0) o.window = WindowNamed(o.title);
  const bool focused = o.window != 0 && FocusedWindow() == o.window;
  int x = 0, y = 0;
  const bool shown = o.window != 0 && AreaCorner(o.window, x, y);
  if (o.step == 0) {
    // As the user sees it before the window manager goes: with the keyboard, standing still.
    const bool still = shown && x == o.beforeX && y == o.beforeY;
    o.beforeX = x;
    o.beforeY = y;
    if (!o.wait.OverOnceSettled(focused && still, 1000)) return false;
    o.focusedBefore = focused;
    o.drawnBefore = DrawnLight(o.window);
    o.screen->StopWindowManager();
    o.wait.Restart();
    o.step = 1;
    return false;
  }
  o.afterX = x;
  o.afterY = y;
  o.focusedAfter = focused;
  o.drawnAfter = DrawnLight(o.window);
  if (!o.wait.OverOnceSettled(
          focused && o.drawnAfter && shown && x == o.beforeX && y == o.beforeY, 1500))
    return false;
  for (const std::string& keys : o.keys) Output("xdotool " + keys);
  o.typedAt = now;
  o.step = 2;
  return false;
}

void ExpectKeptWhereItStood(const std::string& what) {
  const sOrphan& o = g_orphan;
  ASSERT_TRUE(o.focusedBefore) << what << " never had the keyboard";
  EXPECT_TRUE(o.focusedAfter) << what << " lost the keyboard with the window manager";
  ASSERT_TRUE(o.drawnBefore) << what << " was not seen drawn";
  EXPECT_TRUE(o.drawnAfter) << what << " was not seen drawn after the window manager ended";
  EXPECT_EQ(o.afterX, o.beforeX) << what << " moved from " << o.beforeX << "," << o.beforeY;
  EXPECT_EQ(o.afterY, o.beforeY) << what << " moved from " << o.beforeX << "," << o.beforeY;
}

// The player's name box: no caption, put beside the game window's corner, the pointer on OK.
TEST(OrphanedDialogs, TheNameBoxKeepsTheKeyboardAndItsPlaceWhenTheWindowManagerEnds) {
  TW_NEEDS(ProgramInstalled("xwd"), "xwd");
  OnManagedScreen(1024, 768, [](const cTempFolder&, cManagedDisplay& screen) {
    ASSERT_TRUE(platform::StartDialogToolkit());
    platform::sVideoMode mode;
    mode.strTitle = "orphaning game";
    std::string error;
    ASSERT_TRUE(platform::OpenVideo(mode, &error)) << error;
    platform::SetWindowPosition(192, 144);
    ASSERT_TRUE(GameWindowFocused(platform::VideoWindowX11Id()));
    Output("xdotool key a");

    platform::cHostDialog dialog("orphaned name box", 110, 65);
    dialog.RemoveCaption();
    dialog.AddEdit(1, 75, 12, 24, 14);
    dialog.AddButton(2, "OK", 30, 35, 50, 18);
    dialog.SetDefaultButton(2);
    dialog.Focus(1);
    dialog.Move(432, 364);
    platform::MovePointerIntoDialog(432, 364, 55, 44);
    dialog.HoldPointerOn(2);
    platform::sDialogEvents events;
    events.command = [&](int id, std::uint32_t) {
      if (id == 2) dialog.End(1);
    };
    g_orphan = sOrphan{};
    g_orphan.title = "orphaned name box";
    g_orphan.keys = {"type --delay 30 abc", "key Return"};
    g_orphan.screen = &screen;
    g_pTyped = &dialog;
    int code = 0;
    {
      const cScopedGlobal service(&platform::SetDialogIdleService, +[] {
        if (OrphanStep()) g_pTyped->End(0);
      });
      code = dialog.RunModal(events);
    }
    g_pTyped = nullptr;
    ExpectKeptWhereItStood("the name box");
    EXPECT_EQ(code, 1) << "Return did not answer the name box";
    EXPECT_EQ(dialog.Text(1), "abc");
    // The window stays open to the end of the copy (see the video tests).
  }, eWindowManager::kMutter);
}

}  // namespace
