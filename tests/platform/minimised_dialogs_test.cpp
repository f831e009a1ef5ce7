// Fixed-size dialogs and boxes under a window manager that honours the hints windows give it: none
// is offered to be minimised or maximised; one minimised anyway (the window manager minimises the
// game window with it) comes back as it was when restored: where it stood, with the keyboard,
// answerable, over the game window showing its last frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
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
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_commands.h"

namespace {

std::uint64_t ActiveWindow() { return Number(Output("xdotool getactivewindow"), 10); }

std::string Property(std::uint64_t window, const std::string& name) {
  return Output("xprop -id " + std::to_string(window) + " " + name);
}
bool Iconic(std::uint64_t window) {
  return Property(window, "WM_STATE").find("state: Iconic") != std::string::npos;
}

// The screen where the game window stands shows the last frame presented, but for where the
// rectangle (on the screen) covers it.
bool WindowShowsLastFrame(const sFrameRect& covering) {
  std::vector<std::uint32_t> frame, shown;
  int w = 0, h = 0, sw = 0, sh = 0, x = 0, y = 0;
  if (!platform::LastPresentedFrame(frame, w, h) || !platform::WindowClientRect(x, y, sw, sh) ||
      sw != w || sh != h || !ScreenPixels(x, y, w, h, shown))
    return false;
  for (int row = 0; row < h; ++row)
    for (int column = 0; column < w; ++column) {
      const bool covered = x + column >= covering.left && x + column < covering.right &&
                           y + row >= covering.top && y + row < covering.bottom;
      const std::size_t at = static_cast<std::size_t>(row) * w + column;
      if (!covered && shown[at] != frame[at]) return false;
    }
  return true;
}

bool SameRect(const sFrameRect& a, const sFrameRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// ... within a minute, the main loop answering the window's events meanwhile as it does.
bool MainLoopShowsLastFrame() {
  for (const std::uint64_t start = platform::MonotonicMs();
       platform::MonotonicMs() - start < kLongestWaitMs; platform::SleepMs(10)) {
    platform::PumpVideoEvents();
    platform::sWindowEvent event;
    while (platform::PollWindowEvent(event))
      if (event.kind == platform::eWindowEvent::Exposed) platform::RepresentLastFrame();
    if (WindowShowsLastFrame(sFrameRect{})) return true;
  }
  return false;
}

// The user minimises the open window, then restores it, then answers it with Return. One step
// a call from the window's loop; each waits at most a minute for what it waits for.
struct sMinimised {
  std::string title;
  std::uint64_t game = 0, window = 0, since = 0;
  int step = 0;
  std::string actions, hints;
  sFrameRect before, after;
  bool iconified = false, gameIconified = false, restored = false, gameRestored = false,
       gameShown = false;
  bool answered = false;
  cScreenLooks looks;
};
sMinimised g_min;

// True once the window is to be closed without an answer (a step waited in vain).
bool MinimiseRestoreAnswer() {
  sMinimised& m = g_min;
  const std::uint64_t now = platform::MonotonicMs();
  if (m.since == 0) m.since = now;
  const bool late = now - m.since > kLongestWaitMs;
  if (!m.looks.Due()) return late;
  const std::string window = std::to_string(m.window);
  switch (m.step) {
    case 0:  // shown, with the keyboard, settled where it was put
      if (m.window == 0) m.window = WindowNamed(m.title);
      if (m.window == 0 || ActiveWindow() != m.window || now - m.since < 500) return late;
      m.actions = Property(m.window, "_NET_WM_ALLOWED_ACTIONS");
      m.hints = Property(m.window, "_MOTIF_WM_HINTS");
      FrameOnScreen(m.window, m.before);
      Output("xdotool windowminimize " + window);
      break;
    case 1:
      m.iconified = Iconic(m.window);
      if (!m.iconified) return late;
      m.gameIconified = Iconic(m.game);
      Output("xdotool windowactivate " + window);
      break;
    case 2:  // back where it stood (the window manager may draw it growing there first)
      m.restored = !Iconic(m.window) && ActiveWindow() == m.window;
      m.gameRestored = !Iconic(m.game);
      FrameOnScreen(m.window, m.after);
      m.gameShown = m.gameRestored && WindowShowsLastFrame(m.after);
      if (!(m.restored && m.gameShown && SameRect(m.after, m.before))) return late;
      Output("xdotool key Return");
      break;
    default:
      return late;
  }
  ++m.step;
  m.since = now;
  return false;
}

platform::cHostDialog* g_pMinimised = nullptr;
void MinimiseDialog() {
  if (MinimiseRestoreAnswer() && g_pMinimised) g_pMinimised->End(0);
}
void MinimiseBox() {
  if (MinimiseRestoreAnswer()) platform::PressKeyInOpenBox(0x1B);
}

// The hints ask the window manager (_MOTIF_WM_HINTS: flags, functions, decorations) for neither
// the function nor the button of minimising or maximising; and the window manager offers no
// maximising (openbox honours the buttons asked for, and offers minimising anyway).
void ExpectNoMinimiseOffered(const std::string& what) {
  const sMinimised& m = g_min;
  EXPECT_EQ(m.actions.find("MAXIMIZE"), std::string::npos) << what << ": " << m.actions;
  unsigned long flags = 0, functions = 0, decorations = 0;
  const std::size_t equals = m.hints.find('=');
  ASSERT_NE(equals, std::string::npos) << what << ": " << m.hints;
  ASSERT_EQ(
      std::sscanf(m.hints.c_str() + equals + 1, " %lx, %lx, %lx", &flags, &functions, &decorations),
      3)
      << m.hints;
  constexpr unsigned long kAll = 0x1, kMinimise = 0x8, kMaximise = 0x10;
  constexpr unsigned long kMinimiseButton = 0x20, kMaximiseButton = 0x40;
  EXPECT_EQ(flags & 0x3, 0x3u) << what << ": " << m.hints;
  EXPECT_EQ(functions & (kAll | kMinimise | kMaximise), 0u) << what << ": " << m.hints;
  EXPECT_EQ(decorations & (kAll | kMinimiseButton | kMaximiseButton), 0u)
      << what << ": " << m.hints;
}

void ExpectBackAsItWas(const std::string& what) {
  const sMinimised& m = g_min;
  ExpectNoMinimiseOffered(what);
  EXPECT_EQ(m.step, 3) << what << ": the step waited for in vain";
  EXPECT_TRUE(m.iconified) << what << " was never minimised";
  EXPECT_TRUE(m.restored) << what << " did not come back with the keyboard";
  EXPECT_TRUE(m.gameShown) << "the game window did not come back showing its last frame ("
                           << (m.gameIconified ? "minimised with " : "left shown by ") << what
                           << (m.gameRestored ? ", restored)" : ", still minimised)");
  EXPECT_EQ(m.after.left, m.before.left) << what;
  EXPECT_EQ(m.after.top, m.before.top) << what;
  EXPECT_EQ(m.after.right, m.before.right) << what;
  EXPECT_EQ(m.after.bottom, m.before.bottom) << what;
}

TEST(MinimisedDialogs, OfferNoMinimiseAndComeBackAsTheyWereWhenRestored) {
  OnManagedScreen(1280, 720, [](const cTempFolder&) {
    ASSERT_TRUE(platform::StartDialogToolkit());
    platform::sVideoMode mode;
    mode.strTitle = "minimised game";
    std::string error;
    ASSERT_TRUE(platform::OpenVideo(mode, &error)) << error;
    platform::SetWindowPosition(200, 100);
    std::vector<std::uint32_t> pixels(640 * 480);
    for (std::size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
    ASSERT_TRUE(platform::SubmitFrame(pixels.data(), 640 * 4, 640, 480,
                                      platform::eFrameFormat::X8R8G8B8, nullptr));
    ASSERT_TRUE(platform::PresentPendingFrame());
    ASSERT_TRUE(MainLoopShowsLastFrame()) << "the frame never reached the screen";
    const std::uint64_t game = platform::VideoWindowX11Id();

    // The first start's question, answered Yes with Return once restored.
    g_min = sMinimised{};
    g_min.title = "minimised box";
    g_min.game = game;
    platform::SetMessageBoxesShown(true);
    platform::SetMessageBoxWatcher(&MinimiseBox);
    const int answer = platform::ShowMessageBox("Create the default data?", g_min.title,
                                                platform::kBoxYesNo | platform::kIconQuestion);
    platform::SetMessageBoxWatcher(nullptr);
    EXPECT_EQ(answer, platform::kAnswerYes);
    ExpectBackAsItWas("the box");

    // A dialog placed by the program, its default button pressed with Return.
    platform::cHostDialog dialog("minimised dialog", 200, 100);
    dialog.AddButton(1, "OK", 130, 60, 60, 28);
    dialog.SetDefaultButton(1);
    dialog.Move(523, 301);
    platform::sDialogEvents events;
    events.command = [&](int id, std::uint32_t) {
      if (id == 1) dialog.End(1);
    };
    g_min = sMinimised{};
    g_min.title = "minimised dialog";
    g_min.game = game;
    g_pMinimised = &dialog;
    {
      const cScopedGlobal service(&platform::SetDialogIdleService, &MinimiseDialog);
      EXPECT_EQ(dialog.RunModal(events), 1);
    }
    g_pMinimised = nullptr;
    ExpectBackAsItWas("the dialog");
    EXPECT_EQ(g_min.before.left, 523);
    EXPECT_EQ(g_min.before.top, 301);
    // The window stays open to the end of the copy (see the video tests).
  });
}

}  // namespace
