// The window manager changes while the name box is open: another program's window that the
// user picked keeps the keyboard and gets what is typed there; and where the user picked none,
// a window manager that comes back slowly finds the box with the keyboard and makes it its
// active window, however long it takes to settle.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/dialog_host.h"
#include "platform/file_chooser.h"
#include "platform/manager_watch.h"
#include "platform/video.h"
#include "tests/platform/active_window.h"
#include "tests/platform/typing_user.h"
#include "tests/support/desktop_child.h"
#include "tests/support/long_wait.h"
#include "tests/support/managed_display.h"
#include "tests/support/scoped_value.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_commands.h"

namespace {

// Another program on the screen, beside the game window: a window that takes keys and writes
// down each one it gets (xev).
class cOtherProgram {
 public:
  explicit cOtherProgram(const std::string& folder) : m_Log(folder + "/other-program.log") {
    m_Process = StartDesktopChild(folder, "other-program.log", [] {
      execlp("xev", "xev", "-name", "other program", "-geometry", "160x120+8+8", "-event",
             "keyboard", static_cast<char*>(nullptr));
    });
  }
  ~cOtherProgram() { StopChild(m_Process); }
  cOtherProgram(const cOtherProgram&) = delete;
  cOtherProgram& operator=(const cOtherProgram&) = delete;

  std::uint64_t Window() {
    if (m_Window == 0) m_Window = WindowNamed("other program");
    return m_Window;
  }
  // The user clicks into it.
  void Click() {
    Output("xdotool mousemove --window " + std::to_string(Window()) + " 60 50 click 1");
  }
  // The keyboard is with its window, or with the frame a window manager put it in (which gives
  // its keys to the window under the pointer, where the user clicked). xdotool's own look at the
  // focus stops at a window that names its program, which xev's does not.
  bool HasKeyboard() {
    const std::uint64_t focus = Number(Output("xdotool getwindowfocus -f"), 10);
    std::uint64_t at = Window();
    for (int up = 0; up < 4 && at != 0; ++up) {
      if (at == focus) return true;
      const std::string tree = Output("xwininfo -tree -id " + std::to_string(at));
      const std::size_t parent = tree.find("Parent window id: ");
      at = parent == std::string::npos ? 0 : Number(tree.substr(parent + 18), 16);
    }
    return false;
  }
  // It got the key of that name ("x").
  bool Got(const std::string& key) const {
    std::ifstream in(m_Log, std::ios::binary);
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return log.find(", " + key + ")") != std::string::npos;
  }

 private:
  std::string m_Log;
  pid_t m_Process = -1;
  std::uint64_t m_Window = 0;
};

// The name box over the game window, as the player shows it (no caption, beside the game
// window's corner), run with step called from its loop until step says it is done (then it is
// closed without an answer) or the keys typed answer it. Its answer and the name it took.
int RunNameBox(bool (*step)(), std::string& taken) {
  platform::cHostDialog dialog("name box", 110, 65);
  dialog.RemoveCaption();
  dialog.AddEdit(1, 75, 12, 24, 14);
  dialog.AddButton(2, "OK", 30, 35, 50, 18);
  dialog.SetDefaultButton(2);
  dialog.Focus(1);
  dialog.Move(432, 364);
  platform::sDialogEvents events;
  events.command = [&](int id, std::uint32_t) {
    if (id == 2) dialog.End(1);
  };
  static bool (*s_step)() = nullptr;
  static platform::cHostDialog* s_dialog = nullptr;
  s_step = step;
  s_dialog = &dialog;
  int code = 0;
  {
    const cScopedGlobal service(&platform::SetDialogIdleService, +[] {
      if (s_step()) s_dialog->End(0);
    });
    code = dialog.RunModal(events);
  }
  taken = dialog.Text(1);
  return code;
}

// Opens the game window beside which the name box stands; false where it did not open.
bool OpenGameWindow() {
  if (!platform::StartDialogToolkit()) return false;
  platform::sVideoMode mode;
  mode.strTitle = "game beside a name box";
  std::string error;
  if (!platform::OpenVideo(mode, &error)) return false;
  platform::SetWindowPosition(192, 144);
  return GameWindowFocused(platform::VideoWindowX11Id());
}

// The other program's window shows beside the game window; the user goes back to the game and
// presses a key there, and what is opened next opens after it.
void BackToTheGameBeside(cOtherProgram& other) {
  ASSERT_TRUE(HoldsWithinLongWait([&] { return other.Window() != 0; }))
      << "the other program's window did not show";
  const std::uint64_t game = platform::VideoWindowX11Id();
  Output("xdotool mousemove --window " + std::to_string(game) + " 320 40 click 1");
  ASSERT_TRUE(GameWindowFocused(game)) << "the game window did not take the keyboard back";
  Output("xdotool key a");
}

// What the X server tells of a window's place on the screen, written down as it comes (xev): one
// shown, moved or taken from the screen.
class cWindowWatch {
 public:
  cWindowWatch(const std::string& folder, std::uint64_t window)
      : m_Log(folder + "/window-watch.log") {
    const std::string id = std::to_string(window);
    m_Process = StartDesktopChild(folder, "window-watch.log", [&] {
      execlp("xev", "xev", "-id", id.c_str(), "-event", "structure", static_cast<char*>(nullptr));
    });
  }
  ~cWindowWatch() { StopChild(m_Process); }
  cWindowWatch(const cWindowWatch&) = delete;
  cWindowWatch& operator=(const cWindowWatch&) = delete;

  // What it was told since the watch began; "UnmapNotify" where the window went from the screen.
  std::string Told() const {
    std::ifstream in(m_Log, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::string m_Log;
  pid_t m_Process = -1;
};

// What becomes of the window manager under the open box.
enum class eChange { kReplaced, kKilledAndStartedAgain };

// ---- Another program's window keeps the keyboard.

struct sPicked {
  eChange change = eChange::kReplaced;
  eWindowManager next = eWindowManager::kMutter;
  bool clickedAfter = false;  // clicked as the change begins, else picked (and typed in) before
  std::string folder, error;
  cManagedDisplay* screen = nullptr;
  cOtherProgram* other = nullptr;
  int step = 0;
  cLongWait wait;
  cScreenLooks looks;
  std::uint64_t changedAt = 0, clickedAt = 0, typedAt = 0;
  bool boxFocusedBefore = false, otherFocused = false, lost = false;
  std::uint64_t lostTo = 0;
};
sPicked g_picked;

void ChangeManager(sPicked& p) {
  if (p.change == eChange::kKilledAndStartedAgain) {
    p.screen->KillWindowManager();
    p.screen->StartWindowManager(p.folder, p.next, p.error);
  } else {
    p.screen->StartWindowManager(p.folder, p.next, p.error);
  }
}

// How long after the change the other program's window is watched: longer than the program ever
// took the keyboard back for after a change, and than the window managers take to settle.
constexpr std::uint64_t kWatchedForMs = 6000;

bool PickedStep() {
  sPicked& p = g_picked;
  const std::uint64_t now = platform::MonotonicMs();
  if (p.step == 3) return p.other->Got("z") || now - p.typedAt > kLongestWaitMs;
  if (!p.looks.Due()) return false;
  const std::uint64_t focus = FocusedWindow();
  if (p.step == 0) {
    // The box has the keyboard as the user sees it open.
    const bool boxFocused = focus == WindowNamed("name box");
    if (!p.wait.OverOnceSettled(boxFocused, 1000)) return false;
    p.boxFocusedBefore = boxFocused;
    if (!boxFocused) return true;
    if (p.clickedAfter) {
      ChangeManager(p);
      p.changedAt = platform::MonotonicMs();
      p.step = 2;
    } else {
      p.other->Click();
      p.step = 1;
    }
    p.wait.Restart();
    return !p.error.empty();
  }
  if (p.step == 1) {
    // The user types in the other program, then the window manager changes.
    const bool picked = p.other->HasKeyboard();
    if (!p.wait.OverOnceSettled(picked, 500)) return false;
    p.otherFocused = picked;
    if (!picked) return true;
    Output("xdotool type --delay 30 uv");
    ChangeManager(p);
    p.changedAt = platform::MonotonicMs();
    p.step = 2;
    return !p.error.empty();
  }
  // Once the other program has had the keyboard after the change, no look finds it with the
  // program's windows.
  const bool picked = p.other->HasKeyboard();
  if (p.clickedAfter && !p.otherFocused && !picked) {
    // The user clicks into the other program a moment after the change began, and again where
    // the window manager did not take the click yet.
    if (now - p.changedAt < kLongestWaitMs) {
      if (now - p.changedAt >= 800 && now - p.clickedAt >= 2000) {
        p.other->Click();
        p.clickedAt = now;
      }
      return false;
    }
    return true;
  }
  p.otherFocused = true;
  // A window manager that frames the window anew leaves it without the keyboard for a moment;
  // the program's own windows never take it.
  if (!p.lost && (focus == WindowNamed("name box") || focus == platform::VideoWindowX11Id())) {
    p.lost = true;
    p.lostTo = focus;
  }
  if (now - p.changedAt < kWatchedForMs) return false;
  Output("xdotool type --delay 30 xyz");
  p.typedAt = now;
  p.step = 3;
  return false;
}

struct sPickedCase {
  const char* name;
  eWindowManager first;
  eChange change;
  eWindowManager next;
  bool clickedAfter;
};
void PrintTo(const sPickedCase& c, std::ostream* out) { *out << c.name; }
class KeyboardOfAnotherProgram : public ::testing::TestWithParam<sPickedCase> {};

TEST_P(KeyboardOfAnotherProgram, StaysWithItAsTheWindowManagerChanges) {
  TW_NEEDS(ProgramInstalled("xev"), "xev");
  const sPickedCase c = GetParam();
  // The first window manager OnManagedScreen asks for; the next one here.
  const char* next = c.next == eWindowManager::kMutter     ? "mutter"
                     : c.next == eWindowManager::kMetacity ? "metacity"
                                                           : "marco";
  TW_NEEDS(ProgramInstalled(next), next);
  OnManagedScreen(1024, 768, [&](const cTempFolder& folder, cManagedDisplay& screen) {
    ASSERT_TRUE(OpenGameWindow());
    cOtherProgram other(folder.HostPath());
    ASSERT_NO_FATAL_FAILURE(BackToTheGameBeside(other));

    g_picked = sPicked{};
    g_picked.change = c.change;
    g_picked.next = c.next;
    g_picked.clickedAfter = c.clickedAfter;
    g_picked.folder = folder.HostPath();
    g_picked.screen = &screen;
    g_picked.other = &other;
    std::string taken;
    const int code = RunNameBox(&PickedStep, taken);
    const sPicked& p = g_picked;
    ASSERT_EQ(p.error, "");
    ASSERT_TRUE(p.boxFocusedBefore) << "the name box never had the keyboard";
    ASSERT_TRUE(p.otherFocused) << "the other program's window never had the keyboard";
    EXPECT_FALSE(p.lost) << "the program took the keyboard from the other program (to window "
                         << p.lostTo << ")";
    EXPECT_TRUE(other.Got("x") && other.Got("y") && other.Got("z") &&
                (c.clickedAfter || (other.Got("u") && other.Got("v"))))
        << "the keys typed did not reach the other program";
    EXPECT_EQ(taken, "") << "the keys typed in the other program went into the name box";
    EXPECT_EQ(code, 0);
    // The window stays open to the end of the copy (see the video tests).
  }, c.first);
}

INSTANTIATE_TEST_SUITE_P(
    WindowManagers, KeyboardOfAnotherProgram,
    ::testing::Values(
        sPickedCase{"ClickedAsMutterReplacesOpenbox", eWindowManager::kOpenbox,
                    eChange::kReplaced, eWindowManager::kMutter, true},
        sPickedCase{"TypedInAsMetacityReplacesOpenbox", eWindowManager::kOpenbox,
                    eChange::kReplaced, eWindowManager::kMetacity, false},
        sPickedCase{"ClickedAsMarcoIsKilledAndStartedAgain", eWindowManager::kMarco,
                    eChange::kKilledAndStartedAgain, eWindowManager::kMarco, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A window manager there at the start, and the next one, which replaces it (or, the same, is
// killed and started again).
struct sManagerCase {
  const char* name;
  eWindowManager first, next;
  const char* nextProgram;
  const char* checkName;  // the name the next one's check window gives
};
void PrintTo(const sManagerCase& c, std::ostream* out) { *out << c.name; }

// ---- A compositing window manager that comes, or comes back, beside another program.

// Mutter is killed under the name box, with another program's window open beside the game, and
// started again, or mutter or marco replaces openbox there; nobody touches anything. Killed, the
// box, which has no frame, sat on the root all along; openbox had it in a frame, so it is shown
// again to the new compositor. Once the window manager has settled, the box is still its active
// window with the keyboard (mutter, which gives it the keyboard as it comes, hands it on to the
// window it had before, the other program's on top, where the box goes from the screen for a
// moment; marco names none active until it is shown again) and takes what is typed. Killed and
// started again, mutter finds the box where it stood: it never goes from the screen.
struct sComesBack {
  sManagerCase manager{};
  std::string folder, error;
  cManagedDisplay* screen = nullptr;
  int step = 0;
  cLongWait wait;
  cScreenLooks looks;
  std::uint64_t window = 0, typedAt = 0;
  std::unique_ptr<cWindowWatch> watch;
  std::string toldOnceSettled;  // what the watch over the box was told up to then
  bool focusedBefore = false, came = false, settled = false;
};
sComesBack g_comesBack;

bool ComesBackStep() {
  sComesBack& b = g_comesBack;
  const std::uint64_t now = platform::MonotonicMs();
  if (b.step == 3) return now - b.typedAt > kLongestWaitMs;
  if (!b.looks.Due()) return false;
  if (b.window == 0) b.window = WindowNamed("name box");
  if (b.window != 0 && !b.watch) b.watch = std::make_unique<cWindowWatch>(b.folder, b.window);
  const bool focused = b.window != 0 && FocusedWindow() == b.window;
  if (b.step == 0) {
    if (!b.wait.OverOnceSettled(focused, 1000)) return false;
    b.focusedBefore = focused;
    if (!focused) return true;
    // Started again at once, as a session does: the box's loop goes on while mutter starts.
    if (b.manager.first != b.manager.next) {
      b.screen->StartWindowManager(b.folder, b.manager.next, b.error);
    } else {
      b.screen->KillAndStartAgainSlowly(b.folder, b.manager.next, 0, b.error);
    }
    b.wait.Restart();
    b.step = 1;
    return !b.error.empty();
  }
  if (b.step == 1) {
    b.came = b.screen->Manages(b.manager.checkName);
    if (!b.wait.Over(b.came)) return false;
    if (!b.came) return true;
    b.wait.Restart();
    b.step = 2;
    return false;
  }
  // Held for longer than mutter takes to start its compositor and settle.
  const bool active = focused && ActiveForTheWindowManager(b.window);
  if (!b.wait.OverOnceSettled(active, 3000)) return false;
  b.settled = active;
  if (b.watch) b.toldOnceSettled = b.watch->Told();
  Output("xdotool type --delay 30 abc");
  Output("xdotool key Return");
  b.typedAt = now;
  b.step = 3;
  return false;
}

class NewCompositor : public ::testing::TestWithParam<sManagerCase> {};

TEST_P(NewCompositor, BesideAnotherProgramLeavesTheNameBoxTheKeyboard) {
  const sManagerCase c = GetParam();
  TW_NEEDS(ProgramInstalled("xev"), "xev");
  TW_NEEDS(ProgramInstalled(c.nextProgram), c.nextProgram);
  OnManagedScreen(1024, 768, [&](const cTempFolder& folder, cManagedDisplay& screen) {
    // The other program was there before the game started.
    cOtherProgram other(folder.HostPath());
    ASSERT_TRUE(HoldsWithinLongWait([&] { return other.Window() != 0; }))
        << "the other program's window did not show";
    ASSERT_TRUE(OpenGameWindow());
    // It stands on top of the others (the window a window manager looks at first for one to give
    // the keyboard to), not overlapping the game window, which keeps the keyboard.
    Output("xdotool windowraise " + std::to_string(other.Window()));
    ASSERT_TRUE(GameWindowFocused(platform::VideoWindowX11Id()));
    Output("xdotool key a");
    g_comesBack = sComesBack{};
    g_comesBack.manager = c;
    g_comesBack.folder = folder.HostPath();
    g_comesBack.screen = &screen;
    std::string taken;
    const int code = RunNameBox(&ComesBackStep, taken);
    const std::unique_ptr<cWindowWatch> watch = std::move(g_comesBack.watch);  // ends here
    const sComesBack& b = g_comesBack;
    ASSERT_EQ(b.error, "");
    ASSERT_TRUE(b.focusedBefore) << "the name box never had the keyboard";
    ASSERT_TRUE(b.came) << c.nextProgram << " did not come";
    if (c.first == c.next) {
      EXPECT_EQ(b.toldOnceSettled.find("UnmapNotify"), std::string::npos)
          << "the name box went from the screen as " << c.nextProgram << " came back:\n"
          << b.toldOnceSettled;
    }
    EXPECT_TRUE(b.settled) << "the name box is not " << c.nextProgram
                           << "'s active window with the keyboard once it settled";
    EXPECT_FALSE(other.Got("a") || other.Got("b") || other.Got("c"))
        << "the keys typed went to the other program";
    EXPECT_EQ(code, 1) << "Return did not answer the name box";
    EXPECT_EQ(taken, "abc");
    // The window stays open to the end of the copy (see the video tests).
  }, c.first);
}

INSTANTIATE_TEST_SUITE_P(
    WindowManagers, NewCompositor,
    ::testing::Values(sManagerCase{"MutterKilledAndStartedAgain", eWindowManager::kMutter,
                                   eWindowManager::kMutter, "mutter", "Mutter"},
                      sManagerCase{"MutterReplacesOpenbox", eWindowManager::kOpenbox,
                                   eWindowManager::kMutter, "mutter", "Mutter"},
                      sManagerCase{"MarcoReplacesOpenbox", eWindowManager::kOpenbox,
                                   eWindowManager::kMarco, "marco", "Metacity (Marco)"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A window manager that comes back slowly.

// The window manager is killed under the box, and started again: it waits kSlowStartMs before it
// starts, as one on a busy machine takes that long to come back, and once it has taken the
// screen it stands still for kSettlesAfterMs more before it frames the windows and decides where
// the keyboard goes.
constexpr std::uint64_t kSlowStartMs = 10000;
constexpr std::uint64_t kSettlesAfterMs = 4000;

struct sSlow {
  eWindowManager manager = eWindowManager::kMetacity;
  std::string checkName, folder, error;
  cManagedDisplay* screen = nullptr;
  int step = 0;
  cLongWait wait;
  cScreenLooks looks;
  std::uint64_t window = 0, pausedAt = 0, typedAt = 0;
  bool focusedBefore = false, focusedInTheGap = false, settled = false;
};
sSlow g_slow;

bool SlowStep() {
  sSlow& s = g_slow;
  const std::uint64_t now = platform::MonotonicMs();
  if (s.step == 4) return now - s.typedAt > kLongestWaitMs;
  if (s.step == 2) {
    // Taken the screen: it stands still before it goes on.
    if (!s.screen->Manages(s.checkName)) return s.wait.Over(false);
    s.screen->PauseWindowManagerFor(kSettlesAfterMs);
    s.pausedAt = now;
    s.step = 3;
    s.wait.Restart();
    return false;
  }
  if (s.step == 3 && s.pausedAt != 0 && now - s.pausedAt >= kSettlesAfterMs) {
    s.screen->ResumeWindowManager();
    s.pausedAt = 0;
  }
  if (!s.looks.Due()) return false;
  if (s.window == 0) s.window = WindowNamed("name box");
  const bool focused = s.window != 0 && FocusedWindow() == s.window;
  if (s.step == 0) {
    if (!s.wait.OverOnceSettled(focused, 1000)) return false;
    s.focusedBefore = focused;
    if (!focused) return true;
    s.screen->KillAndStartAgainSlowly(s.folder, s.manager, kSlowStartMs, s.error);
    s.wait.Restart();
    s.step = 1;
    return !s.error.empty();
  }
  if (s.step == 1) {
    // No window manager for a while: the box keeps the keyboard all along.
    if (!s.wait.OverOnceSettled(focused, kSlowStartMs / 2)) return false;
    s.focusedInTheGap = focused;
    s.wait.Restart();
    s.step = 2;
    return false;
  }
  if (s.pausedAt != 0) return false;
  // Once the window manager goes on, the box is its active window with the keyboard, and stays so.
  const bool active = focused && ActiveForTheWindowManager(s.window);
  if (!s.wait.OverOnceSettled(active, 3000)) return false;
  s.settled = active;
  Output("xdotool type --delay 30 abc");
  Output("xdotool key Return");
  s.typedAt = now;
  s.step = 4;
  return false;
}

struct sSlowCase {
  const char* name;
  eWindowManager manager;
  const char* checkName;  // the name its check window gives
};
void PrintTo(const sSlowCase& c, std::ostream* out) { *out << c.name; }
class SlowWindowManager : public ::testing::TestWithParam<sSlowCase> {};

TEST_P(SlowWindowManager, FindsTheNameBoxWithTheKeyboardAndMakesItActive) {
  const sSlowCase c = GetParam();
  OnManagedScreen(1024, 768, [&](const cTempFolder& folder, cManagedDisplay& screen) {
    ASSERT_TRUE(OpenGameWindow());
    Output("xdotool key a");
    g_slow = sSlow{};
    g_slow.manager = c.manager;
    g_slow.checkName = c.checkName;
    g_slow.folder = folder.HostPath();
    g_slow.screen = &screen;
    std::string taken;
    const int code = RunNameBox(&SlowStep, taken);
    screen.ResumeWindowManager();
    const sSlow& s = g_slow;
    ASSERT_EQ(s.error, "");
    ASSERT_TRUE(s.focusedBefore) << "the name box never had the keyboard";
    EXPECT_TRUE(s.focusedInTheGap) << "the name box lost the keyboard with the window manager";
    EXPECT_TRUE(s.settled) << "the name box is not the window manager's active window with the "
                              "keyboard once it settled";
    EXPECT_EQ(code, 1) << "Return did not answer the name box";
    EXPECT_EQ(taken, "abc");
    // The window stays open to the end of the copy (see the video tests).
  }, c.manager);
}

INSTANTIATE_TEST_SUITE_P(
    WindowManagers, SlowWindowManager,
    ::testing::Values(sSlowCase{"Metacity", eWindowManager::kMetacity, "Metacity"},
                      sSlowCase{"Marco", eWindowManager::kMarco, "Metacity (Marco)"},
                      sSlowCase{"Muffin", eWindowManager::kMuffin, "Mutter (Muffin)"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A window manager that takes over and settles late.

// Metacity replaces openbox under the open chooser, and once it has taken the screen stands still
// for kSettlesAfterMs, as on a busy machine, before it frames the windows and decides where the
// keyboard goes: once it names the chooser its active window, and seconds after that (metacity
// has been seen to send the keyboard to the root window then), the chooser is still its active
// window with the keyboard, and the name typed there, then Return, opens the file.
constexpr std::uint64_t kWatchedAfterSettledMs = 5000;

struct sTakenOver {
  std::string folder, error;
  cManagedDisplay* screen = nullptr;
  int step = 0;
  cLongWait wait;
  cScreenLooks looks;
  std::uint64_t window = 0, pausedAt = 0, resumedAt = 0, typedAt = 0;
  bool focusedBefore = false, activeOnceSettled = false, activeLongAfter = false;
};
sTakenOver g_takenOver;

void TakenOverStep(const std::string&) {
  sTakenOver& t = g_takenOver;
  const std::uint64_t now = platform::MonotonicMs();
  if (t.step == 3) {
    if (now - t.typedAt > kLongestWaitMs) platform::AnswerChooser("");
    return;
  }
  if (t.pausedAt != 0) {
    if (now - t.pausedAt < kSettlesAfterMs) return;
    t.screen->ResumeWindowManager();
    t.pausedAt = 0;
    t.resumedAt = now;
  }
  if (!t.looks.Due()) return;
  if (t.window == 0) t.window = WindowNamed("chooser taken over");
  const bool focused = t.window != 0 && FocusedWindow() == t.window;
  if (t.step == 0) {
    if (!t.wait.OverOnceSettled(focused, 1000)) return;
    t.focusedBefore = focused;
    if (!focused || !t.screen->StartWindowManager(t.folder, eWindowManager::kMetacity, t.error)) {
      platform::AnswerChooser("");
      return;
    }
    t.screen->PauseWindowManagerFor(kSettlesAfterMs);
    t.pausedAt = platform::MonotonicMs();
    t.wait.Restart();
    t.step = 1;
    return;
  }
  const bool active = focused && ActiveForTheWindowManager(t.window);
  if (t.step == 1) {
    // Metacity has settled: it names the chooser its active window.
    if (!t.wait.OverOnceSettled(active, 1000)) return;
    t.activeOnceSettled = active;
    t.wait.Restart();
    t.step = 2;
    return;
  }
  if (now - t.resumedAt < kWatchedAfterSettledMs || !t.wait.OverOnceSettled(active, 1000)) return;
  t.activeLongAfter = active;
  Output("xdotool type --delay 30 ./a.stg4");
  Output("xdotool key Return");
  t.typedAt = now;
  t.step = 3;
}

TEST(SlowWindowManager, MetacityReplacingOpenboxLeavesTheOpenChooserActiveWithTheKeyboard) {
  TW_NEEDS(ProgramInstalled("metacity"), "metacity");
  OnManagedScreen(1024, 768, [&](const cTempFolder& folder, cManagedDisplay& screen) {
    ASSERT_TRUE(OpenGameWindow());
    Output("xdotool key a");
    const std::string file = folder.HostPath() + "/a.stg4";
    std::ofstream(file) << "a";
    g_takenOver = sTakenOver{};
    g_takenOver.folder = folder.HostPath();
    g_takenOver.screen = &screen;
    platform::sFileChoice choice;
    choice.folder = folder.HostPath();
    choice.title = "chooser taken over";
    const platform::ChooserWatcher was = platform::SetChooserWatcher(&TakenOverStep);
    const std::vector<std::string> chosen = platform::ChooseFiles(choice);
    platform::SetChooserWatcher(was);
    screen.ResumeWindowManager();
    const sTakenOver& t = g_takenOver;
    ASSERT_EQ(t.error, "");
    ASSERT_TRUE(t.focusedBefore) << "the chooser never had the keyboard";
    EXPECT_TRUE(t.activeOnceSettled) << "metacity never made the chooser its active window";
    EXPECT_TRUE(t.activeLongAfter) << "the chooser is not metacity's active window with the "
                                      "keyboard seconds after it settled";
    EXPECT_EQ(chosen, std::vector<std::string>{file}) << "the name typed did not reach the chooser";
    // The window stays open to the end of the copy (see the video tests).
  });
}

// ---- A window manager that takes over beside another program.

// A window manager takes the screen over from one that made the save chooser its active window,
// another program's window (xev) open beside the game, nobody touching: the one that comes frames
// the windows and makes the chooser its active window, which keeps the keyboard all along and
// takes the name typed; the other program gets no key. (Openbox replacing KWin, and metacity
// replacing openbox, gave the other program the keyboard where the chooser took it before the one
// that comes framed it.)
struct sBeside {
  sManagerCase manager{};
  std::string folder, error;
  cManagedDisplay* screen = nullptr;
  cOtherProgram* other = nullptr;
  int step = 0;
  cLongWait wait;
  cScreenLooks looks;
  std::uint64_t window = 0, typedAt = 0;
  bool focusedBefore = false, otherGotIt = false, settled = false;
};
sBeside g_beside;

void BesideStep(const std::string&) {
  sBeside& b = g_beside;
  const std::uint64_t now = platform::MonotonicMs();
  if (b.step == 2) {
    if (now - b.typedAt > kLongestWaitMs) platform::AnswerChooser("");
    return;
  }
  if (!b.looks.Due()) return;
  if (b.window == 0) b.window = WindowNamed("chooser beside another program");
  const bool focused = b.window != 0 && FocusedWindow() == b.window;
  if (b.step == 0) {
    if (!b.wait.OverOnceSettled(focused && ActiveForTheWindowManager(b.window), 1000)) return;
    b.focusedBefore = focused;
    if (!focused) {
      platform::AnswerChooser("");
      return;
    }
    // The program's loop goes on while the one that comes takes the screen.
    b.screen->StartSlowly(0, true);
    b.screen->StartWindowManager(b.folder, b.manager.next, b.error);
    b.screen->StartSlowly(0, false);
    b.wait.Restart();
    b.step = 1;
    return;
  }
  // Once the other program has had the keyboard the test has failed: what is typed shows where
  // it goes.
  if (b.other->HasKeyboard()) b.otherGotIt = true;
  const bool taken = b.screen->Manages(b.manager.checkName);
  const bool active = taken && focused && ActiveForTheWindowManager(b.window);
  if (!b.otherGotIt && !b.wait.OverOnceSettled(active, 2000)) return;
  b.settled = active;
  Output("xdotool type --delay 30 kept");
  Output("xdotool key Return");
  b.typedAt = now;
  b.step = 2;
}

class WindowManagerTakingOver : public ::testing::TestWithParam<sManagerCase> {};

TEST_P(WindowManagerTakingOver, LeavesTheSaveChooserTheKeyboardBesideAnotherProgram) {
  const sManagerCase c = GetParam();
  TW_NEEDS(ProgramInstalled("xev"), "xev");
  TW_NEEDS(ProgramInstalled(c.nextProgram), c.nextProgram);
  OnManagedScreen(1024, 768, [&](const cTempFolder& folder, cManagedDisplay& screen) {
    ASSERT_TRUE(OpenGameWindow());
    cOtherProgram other(folder.HostPath());
    ASSERT_NO_FATAL_FAILURE(BackToTheGameBeside(other));
    g_beside = sBeside{};
    g_beside.manager = c;
    g_beside.folder = folder.HostPath();
    g_beside.screen = &screen;
    g_beside.other = &other;
    platform::sFileChoice choice;
    choice.save = true;
    choice.folder = folder.HostPath();
    choice.title = "chooser beside another program";
    choice.defaultExtension = "rpl4_821";
    const platform::ChooserWatcher was = platform::SetChooserWatcher(&BesideStep);
    const std::vector<std::string> chosen = platform::ChooseFiles(choice);
    platform::SetChooserWatcher(was);
    const sBeside& b = g_beside;
    ASSERT_EQ(b.error, "");
    ASSERT_TRUE(b.focusedBefore) << "the chooser was never the active window with the keyboard";
    EXPECT_FALSE(b.otherGotIt) << "the other program got the keyboard as the window manager "
                                  "took over";
    EXPECT_TRUE(b.settled) << "the chooser is not the window manager's active window with the "
                              "keyboard";
    EXPECT_EQ(chosen, std::vector<std::string>{folder.HostPath() + "/kept.rpl4_821"})
        << "the name typed did not reach the chooser";
    EXPECT_FALSE(other.Got("k")) << "the keys typed reached the other program";
    // The window stays open to the end of the copy (see the video tests).
  }, c.first);
}

INSTANTIATE_TEST_SUITE_P(
    WindowManagers, WindowManagerTakingOver,
    ::testing::Values(sManagerCase{"MetacityReplacesOpenbox", eWindowManager::kOpenbox,
                                   eWindowManager::kMetacity, "metacity", "Metacity"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A window manager that comes and settles with the box holding the keyboard.

// A window manager comes to a screen without one under the name box, which has the keyboard all
// along: once it is there and the box has the keyboard, the program neither raises the box nor
// draws it again, however long the window manager takes to name a window active (marco names
// none), and the box takes what is typed.
struct sQuiet {
  std::string folder, error;
  cManagedDisplay* screen = nullptr;
  int step = 0;
  cLongWait wait;
  cScreenLooks looks;
  std::uint64_t window = 0, countedFrom = 0, typedAt = 0;
  bool focusedBefore = false, focusedAfter = false;
  int brought = 0, broughtOnceFocused = -1;
};
sQuiet g_quiet;

// How long the box is watched once the window manager is there and the box has the keyboard.
constexpr std::uint64_t kQuietForMs = 3000;

bool QuietStep() {
  sQuiet& q = g_quiet;
  const std::uint64_t now = platform::MonotonicMs();
  if (q.step == 3) return now - q.typedAt > kLongestWaitMs;
  if (!q.looks.Due()) return false;
  if (q.window == 0) q.window = WindowNamed("name box");
  const bool focused = q.window != 0 && FocusedWindow() == q.window;
  if (q.step == 0) {
    if (!q.wait.OverOnceSettled(focused, 1000)) return false;
    q.focusedBefore = focused;
    if (!focused) return true;
    if (!q.screen->StartWindowManager(q.folder, eWindowManager::kMarco, q.error)) return true;
    q.wait.Restart();
    q.step = 1;
    return false;
  }
  if (q.step == 1) {
    // The window manager has framed the box, which has the keyboard.
    if (!q.wait.OverOnceSettled(focused, 1000)) return false;
    q.brought = 0;
    q.countedFrom = now;
    q.step = 2;
    return false;
  }
  if (now - q.countedFrom < kQuietForMs) return false;
  q.broughtOnceFocused = q.brought;
  q.focusedAfter = focused;
  Output("xdotool type --delay 30 abc");
  Output("xdotool key Return");
  q.typedAt = now;
  q.step = 3;
  return false;
}

TEST(ComingWindowManager, MarcoLeavesTheNameBoxAloneOnceItHasTheKeyboard) {
  TW_NEEDS(ProgramInstalled("marco"), "marco");
  OnManagedScreen(1024, 768, [&](const cTempFolder& folder, cManagedDisplay& screen) {
    ASSERT_TRUE(OpenGameWindow());
    Output("xdotool key a");
    g_quiet = sQuiet{};
    g_quiet.folder = folder.HostPath();
    g_quiet.screen = &screen;
    std::string taken;
    int code = 0;
    {
      // Counted while the box has the keyboard: where it lost it, it is brought back.
      const cScopedGlobal counted(&platform::detail::SetBroughtForwardHook, +[] {
        if (g_quiet.window != 0 && FocusedWindow() == g_quiet.window) ++g_quiet.brought;
      });
      code = RunNameBox(&QuietStep, taken);
    }
    const sQuiet& q = g_quiet;
    ASSERT_EQ(q.error, "");
    ASSERT_TRUE(q.focusedBefore) << "the name box never had the keyboard";
    EXPECT_TRUE(q.focusedAfter) << "the name box lost the keyboard";
    EXPECT_EQ(q.broughtOnceFocused, 0)
        << "the name box was raised or drawn again while it had the keyboard";
    EXPECT_EQ(code, 1) << "Return did not answer the name box";
    EXPECT_EQ(taken, "abc");
    // The window stays open to the end of the copy (see the video tests).
  }, eWindowManager::kNone);
}

// ---- The user picks another program as the program takes the keyboard.

// No window manager runs; the name box has the keyboard, which goes to the root. As the program
// is about to take it back (it looked and found it with no window), the user gives it to another
// program's window (xev): the program, looking again under its grab, leaves it there, and that
// program gets what is typed.
struct sPickedAsTaken {
  cOtherProgram* other = nullptr;
  int step = 0;
  cLongWait wait;
  cScreenLooks looks;
  std::uint64_t window = 0, pickedAt = 0, typedAt = 0;
  bool focusedBefore = false, armed = false, picked = false, lost = false, otherKept = false;
};
sPickedAsTaken g_pickedAsTaken;

// How long the other program's window is watched once the user picked it.
constexpr std::uint64_t kWatchedAfterPickedMs = 1500;

bool PickedAsTakenStep() {
  sPickedAsTaken& p = g_pickedAsTaken;
  const std::uint64_t now = platform::MonotonicMs();
  if (p.step == 2) return p.other->Got("z") || now - p.typedAt > kLongestWaitMs;
  if (!p.looks.Due()) return false;
  if (p.window == 0) p.window = WindowNamed("name box");
  const std::uint64_t focus = FocusedWindow();
  if (p.step == 0) {
    if (!p.wait.OverOnceSettled(focus == p.window, 1000)) return false;
    p.focusedBefore = focus == p.window;
    if (!p.focusedBefore) return true;
    p.armed = true;
    const std::string root = Output("xwininfo -root");
    const std::size_t id = root.find("Window id: ");
    if (id == std::string::npos) return true;
    Output("xdotool windowfocus " + std::to_string(Number(root.substr(id + 11), 16)));
    p.wait.Restart();
    p.step = 1;
    return false;
  }
  if (!p.picked) return p.wait.Over(false);
  if (focus == p.window) p.lost = true;
  if (now - p.pickedAt < kWatchedAfterPickedMs) return false;
  p.otherKept = p.other->HasKeyboard();
  Output("xdotool type --delay 30 xyz");
  p.typedAt = now;
  p.step = 2;
  return false;
}

TEST(UnmanagedScreen, AnotherProgramPickedAsTheKeyboardIsTakenKeepsIt) {
  TW_NEEDS(ProgramInstalled("xev"), "xev");
  OnManagedScreen(1024, 768, [&](const cTempFolder& folder, cManagedDisplay&) {
    ASSERT_TRUE(OpenGameWindow());
    cOtherProgram other(folder.HostPath());
    ASSERT_TRUE(HoldsWithinLongWait([&] { return other.Window() != 0; }))
        << "the other program's window did not show";
    g_pickedAsTaken = sPickedAsTaken{};
    g_pickedAsTaken.other = &other;
    std::string taken;
    int code = 0;
    {
      const cScopedGlobal picking(&platform::detail::SetKeyboardTakenHook, +[] {
        sPickedAsTaken& p = g_pickedAsTaken;
        if (!std::exchange(p.armed, false)) return;
        Output("xdotool windowfocus " + std::to_string(p.other->Window()));
        p.picked = true;
        p.pickedAt = platform::MonotonicMs();
      });
      code = RunNameBox(&PickedAsTakenStep, taken);
    }
    const sPickedAsTaken& p = g_pickedAsTaken;
    ASSERT_TRUE(p.focusedBefore) << "the name box never had the keyboard";
    ASSERT_TRUE(p.picked) << "the program never took the keyboard back from the root";
    EXPECT_FALSE(p.lost) << "the program took the keyboard from the other program";
    EXPECT_TRUE(p.otherKept) << "the other program's window did not keep the keyboard";
    EXPECT_TRUE(other.Got("x") && other.Got("y") && other.Got("z"))
        << "the keys typed did not reach the other program";
    EXPECT_EQ(taken, "") << "the keys typed went into the name box";
    EXPECT_EQ(code, 0);
    // The window stays open to the end of the copy (see the video tests).
  }, eWindowManager::kNone);
}

}  // namespace
