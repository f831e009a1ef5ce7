// The window manager ends while a dialog is open (GNOME's mutter, which takes the keyboard with
// it, and whose compositor draws the windows), another takes the screen over from it, or one is
// killed and started again: the window on top keeps the keyboard (what the user types goes into
// it, Return answers it), is drawn, over the game window, and where a window manager ended its
// own area stays where the user saw it; once it closes, the game window has the keyboard.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dialog_fit.h"
#include "platform/dialog_host.h"
#include "platform/message_box.h"
#include "platform/video.h"
#include "tests/platform/active_window.h"
#include "tests/platform/typing_user.h"
#include "tests/support/long_wait.h"
#include "tests/support/managed_display.h"
#include "tests/support/scoped_value.h"
#include "tests/support/screen_pixels.h"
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

// What becomes of the window manager under the open window.
enum class eChange { kEnds, kReplaced, kKilledAndStartedAgain };

// The user at the open window: once it has had the keyboard for a while, the window manager
// ends, is replaced, or is killed and, once the window has the keyboard again, started again;
// once the window has the keyboard again, is drawn, stands where it stood (where the window
// manager ended) and, under one, is its active window, the keys are typed.
struct sOrphan {
  eChange change = eChange::kEnds;
  eWindowManager next = eWindowManager::kOpenbox;  // the one that replaces it, or starts again
  std::string folder, error;
  bool restartDue = false;
  bool activeAfter = false;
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
    o.drawnBefore = ScreenShowsLightAt(o.window);
    if (o.change == eChange::kEnds) o.screen->StopWindowManager();
    if (o.change == eChange::kKilledAndStartedAgain) o.screen->KillWindowManager();
    if (o.change == eChange::kReplaced && !o.screen->StartWindowManager(o.folder, o.next, o.error))
      return true;
    o.restartDue = o.change == eChange::kKilledAndStartedAgain;
    o.wait.Restart();
    o.step = 1;
    return false;
  }
  if (o.restartDue) {
    // The window holds the keyboard with no window manager for a while, as the user starts one.
    if (!o.wait.OverOnceSettled(focused, 500)) return false;
    if (!o.screen->StartWindowManager(o.folder, o.next, o.error)) return true;
    o.restartDue = false;
    o.wait.Restart();
    return false;
  }
  o.afterX = x;
  o.afterY = y;
  o.focusedAfter = focused;
  o.drawnAfter = ScreenShowsLightAt(o.window);
  const bool managed = o.change != eChange::kEnds;
  o.activeAfter = managed && focused && ActiveForTheWindowManager(o.window);
  const bool kept = managed ? o.activeAfter : x == o.beforeX && y == o.beforeY;
  if (!o.wait.OverOnceSettled(focused && o.drawnAfter && shown && kept, 1500)) return false;
  for (const std::string& keys : o.keys) Output("xdotool " + keys);
  o.typedAt = now;
  o.step = 2;
  return false;
}

void ExpectKept(const std::string& what) {
  const sOrphan& o = g_orphan;
  ASSERT_EQ(o.error, "");
  ASSERT_TRUE(o.focusedBefore) << what << " never had the keyboard";
  EXPECT_TRUE(o.focusedAfter) << what << " lost the keyboard with the window manager";
  ASSERT_TRUE(o.drawnBefore) << what << " was not seen drawn";
  EXPECT_TRUE(o.drawnAfter) << what << " was not seen drawn, over the game window, after";
  if (o.change != eChange::kEnds) {
    EXPECT_TRUE(o.activeAfter) << what << " is not the window manager's active window";
    return;
  }
  EXPECT_EQ(o.afterX, o.beforeX) << what << " moved from " << o.beforeX << "," << o.beforeY;
  EXPECT_EQ(o.afterY, o.beforeY) << what << " moved from " << o.beforeX << "," << o.beforeY;
}

struct sCase {
  const char* name;
  eWindowManager first;
  eChange change;
  eWindowManager next;
};
void PrintTo(const sCase& c, std::ostream* out) { *out << c.name; }
class OrphanedDialogs : public ::testing::TestWithParam<sCase> {};

// The player's name box: no caption, put beside the game window's corner, the pointer on OK.
TEST_P(OrphanedDialogs, TheNameBoxKeepsTheKeyboardAndGivesItBackToTheGameWindow) {
  const sCase c = GetParam();
  for (const eWindowManager manager : {c.first, c.next}) {
    if (manager == eWindowManager::kMetacity) {
      TW_NEEDS(ProgramInstalled("metacity"), "metacity");
    } else if (manager == eWindowManager::kMutter) {
      TW_NEEDS(ProgramInstalled("mutter"), "mutter");
    } else if (manager == eWindowManager::kMarco) {
      TW_NEEDS(ProgramInstalled("marco"), "marco");
    }
  }
  OnManagedScreen(1024, 768, [&](const cTempFolder& folder, cManagedDisplay& screen) {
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
    g_orphan.change = c.change;
    g_orphan.next = c.next;
    g_orphan.folder = folder.HostPath();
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
    ExpectKept("the name box");
    EXPECT_EQ(code, 1) << "Return did not answer the name box";
    EXPECT_EQ(dialog.Text(1), "abc");
    EXPECT_TRUE(GameWindowFocused(platform::VideoWindowX11Id()))
        << "the game window did not get the keyboard back";
    // The window stays open to the end of the copy (see the video tests).
  }, c.first);
}

INSTANTIATE_TEST_SUITE_P(
    WindowManagers, OrphanedDialogs,
    ::testing::Values(
        sCase{"MutterEnds", eWindowManager::kMutter, eChange::kEnds, eWindowManager::kMutter},
        sCase{"MutterReplacesOpenbox", eWindowManager::kOpenbox, eChange::kReplaced,
              eWindowManager::kMutter},
        sCase{"MarcoReplacesOpenbox", eWindowManager::kOpenbox, eChange::kReplaced,
              eWindowManager::kMarco},
        sCase{"MetacityKilledAndStartedAgain", eWindowManager::kMetacity,
              eChange::kKilledAndStartedAgain, eWindowManager::kMetacity},
        sCase{"MarcoKilledAndStartedAgain", eWindowManager::kMarco,
              eChange::kKilledAndStartedAgain, eWindowManager::kMarco}),
    [](const auto& info) { return std::string(info.param.name); });


// A box over a dialog (shown while the window manager ran) keeps the keyboard when the window
// manager ends; as it closes, the keyboard goes to the dialog below it, not to the game window.
struct sBoxOver {
  cManagedDisplay* screen = nullptr;
  platform::cHostDialog* dialog = nullptr;
  int step = 0;  // 0 the dialog, 1 the box, then the dialog again
  bool inService = false, boxFocused = false, boxFocusedAfter = false, dialogFocusedAfter = false;
  bool gameActivated = false;  // the game window took the keyboard after the box closed
  int boxAnswer = -1;
  // No window manager at all, and the keyboard on the root window as the box opens (as a leaving
  // manager leaves it): the box knows no window it took the keyboard from.
  bool fromTheRoot = false;
  cLongWait wait;
  cScreenLooks looks;
  std::uint64_t typedAt = 0;
};
sBoxOver g_over;

bool Focused(const char* title) {
  const std::uint64_t window = WindowNamed(title);
  return window != 0 && FocusedWindow() == window;
}

// The box's loop: once it has had the keyboard for a while, the window manager ends; once it
// has the keyboard again, Return answers it.
void BoxStep() {
  sBoxOver& o = g_over;
  if (o.step != 1 || !o.looks.Due()) return;
  const bool focused = Focused("box over dialog");
  if (!o.boxFocused) {
    if (!o.wait.OverOnceSettled(focused, 1000)) return;
    o.boxFocused = focused;
    o.wait.Restart();
    if (!focused) platform::PressKeyInOpenBox(0x1B);
    if (!o.fromTheRoot || !focused) {
      o.screen->StopWindowManager();
      return;
    }
  }
  // Held past the few seconds the program brings its windows forward after an end.
  if (!o.fromTheRoot && !o.wait.OverOnceSettled(focused, 4000)) return;
  o.boxFocusedAfter = focused;
  platform::sWindowEvent event;
  while (platform::PollWindowEvent(event)) {
  }
  Output("xdotool key Return");
  o.step = 2;
}

// The dialog's loop: the box opens over it once it has the keyboard; once the box closed and the
// dialog has the keyboard, a name is typed and Return answers it.
void DialogStep() {
  sBoxOver& o = g_over;
  if (o.inService) return;
  platform::sWindowEvent event;
  while (o.step == 2 && platform::PollWindowEvent(event))
    o.gameActivated |= event.kind == platform::eWindowEvent::Activate;
  const std::uint64_t now = platform::MonotonicMs();
  if (o.typedAt != 0) {
    if (now - o.typedAt > kLongestWaitMs) o.dialog->End(0);
    return;
  }
  if (!o.looks.Due()) return;
  const bool focused = Focused("dialog under a box");
  if (o.step == 0) {
    if (!o.wait.OverOnceSettled(focused, 1000)) return;
    if (!focused) return o.dialog->End(0);
    o.step = 1;
    o.wait.Restart();
    o.inService = true;
    platform::SetMessageBoxesShown(true);
    platform::SetMessageBoxWatcher(&BoxStep);
    if (o.fromTheRoot) {
      const std::string root = Output("xwininfo -root");
      Output("xdotool windowfocus --sync " +
             std::to_string(Number(root.substr(root.find("Window id: ") + 11), 16)));
    }
    o.boxAnswer = platform::ShowMessageBox("over the dialog", "box over dialog", platform::kBoxOk);
    platform::SetMessageBoxWatcher(nullptr);
    o.inService = false;
    o.wait.Restart();
    return;
  }
  if (!o.wait.OverOnceSettled(focused, 1000)) return;
  o.dialogFocusedAfter = focused;
  Output("xdotool type --delay 30 abc");
  Output("xdotool key Return");
  o.typedAt = now;
}

// A box over a dialog, closed where it knows no window it took the keyboard from, gives it to
// the dialog: after a window manager ended under it, or where none runs and the keyboard was on
// the root window as it opened.
void ExpectABoxOverADialogToGiveItTheKeyboard(eWindowManager manager) {
  OnManagedScreen(1024, 768, [manager](const cTempFolder&, cManagedDisplay& screen) {
    ASSERT_TRUE(platform::StartDialogToolkit());
    platform::sVideoMode mode;
    mode.strTitle = "game under a dialog";
    std::string error;
    ASSERT_TRUE(platform::OpenVideo(mode, &error)) << error;
    platform::SetWindowPosition(192, 144);
    ASSERT_TRUE(GameWindowFocused(platform::VideoWindowX11Id()));

    platform::cHostDialog dialog("dialog under a box", 200, 100);
    dialog.AddEdit(1, 10, 10, 120, 24);
    dialog.AddButton(2, "OK", 130, 60, 60, 28);
    dialog.SetDefaultButton(2);
    dialog.Focus(1);
    platform::sDialogEvents events;
    events.command = [&](int id, std::uint32_t) {
      if (id == 2) dialog.End(1);
    };
    g_over = sBoxOver{};
    g_over.screen = &screen;
    g_over.dialog = &dialog;
    g_over.fromTheRoot = manager == eWindowManager::kNone;
    int code = 0;
    {
      const cScopedGlobal service(&platform::SetDialogIdleService, &DialogStep);
      code = dialog.RunModal(events);
    }
    ASSERT_TRUE(g_over.boxFocused) << "the box never had the keyboard";
    EXPECT_TRUE(g_over.boxFocusedAfter) << "the box lost the keyboard with the window manager";
    EXPECT_EQ(g_over.boxAnswer, platform::kAnswerOk) << "Return did not answer the box";
    EXPECT_FALSE(g_over.gameActivated) << "the box gave the keyboard to the game window";
    EXPECT_TRUE(g_over.dialogFocusedAfter) << "the dialog did not get the keyboard from the box";
    EXPECT_EQ(code, 1) << "Return did not answer the dialog";
    EXPECT_EQ(dialog.Text(1), "abc");
  }, manager);
}

TEST(OrphanedDialogs, ABoxOverADialogGivesTheKeyboardToTheDialogAsItClosesAfterAnEnd) {
  ExpectABoxOverADialogToGiveItTheKeyboard(eWindowManager::kMutter);
}

TEST(UnmanagedDialogs, ABoxOverADialogOpenedWithTheKeyboardOnTheRootGivesItToTheDialog) {
  ExpectABoxOverADialogToGiveItTheKeyboard(eWindowManager::kNone);
}

}  // namespace
