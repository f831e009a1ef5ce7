#pragma once
// The user at the keyboard while one of the program's windows waits: a test types keys into
// whatever window has the keyboard focus, as the user does, once the window it means has it.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dialog_host.h"
#include "platform/file_chooser.h"
#include "platform/message_box.h"
#include "platform/video.h"
#include "tests/support/long_wait.h"
#include "tests/support/scoped_value.h"
#include "tests/support/x_commands.h"

inline std::uint64_t FocusedWindow() { return Number(Output("xdotool getwindowfocus"), 10); }

// The time of the user's last key or click in the window, as it tells the window manager
// (_NET_WM_USER_TIME, on the window _NET_WM_USER_TIME_WINDOW names where it names one: the
// toolkit writes on the window itself all the same where the window manager does not say it
// reads the other); the later of the two, 0 without either.
inline std::uint64_t UserTime(std::uint64_t window) {
  // "_NET_WM_USER_TIME_WINDOW(WINDOW): window id # 0x1a00004", "_NET_WM_USER_TIME(CARDINAL) = 31"
  const auto said = [](std::uint64_t of, const std::string& property, const std::string& after) {
    const std::string line = Output("xprop -id " + std::to_string(of) + " " + property);
    const std::size_t at = line.find(after);
    return at == std::string::npos ? 0 : Number(line.substr(at + after.size()), 0);
  };
  const std::uint64_t own = said(window, "_NET_WM_USER_TIME", " = ");
  const std::uint64_t timeWindow = said(window, "_NET_WM_USER_TIME_WINDOW", " # ");
  return std::max(own, timeWindow != 0 ? said(timeWindow, "_NET_WM_USER_TIME", " = ") : 0);
}

// The user at the keyboard while the window titled so waits: once it has the keyboard focus
// (within a minute), its frame is measured and the keys are typed; the window is to be closed
// without an answer should they not answer it within a minute.
struct sTyping {
  std::string title;
  std::vector<std::string> keys;  // xdotool's commands, one after the other
  std::uint64_t window = 0, since = 0, typedAt = 0;
  std::uint64_t userTime = 0;  // the window's user time as it had the keyboard, before the keys
  bool focused = false, framed = false;
  sFrameRect frame;
  cScreenLooks looks;
};
inline sTyping g_typing;

// One step, called from the loop of what is open; true once the window is to be closed without
// an answer.
inline bool TypeOnceFocused() {
  sTyping& t = g_typing;
  const std::uint64_t now = platform::MonotonicMs();
  if (t.typedAt != 0) return now - t.typedAt > kLongestWaitMs;
  if (t.since == 0) t.since = now;
  if (!t.looks.Due()) return false;
  if (t.window == 0) t.window = WindowNamed(t.title);
  t.focused = t.window != 0 && FocusedWindow() == t.window;
  if (!t.focused && now - t.since < kLongestWaitMs) return false;
  t.framed = t.window != 0 && FrameOnScreen(t.window, t.frame);
  if (t.window != 0) t.userTime = UserTime(t.window);
  for (const std::string& keys : t.keys) Output("xdotool " + keys);
  t.typedAt = now;
  return false;
}

// The game window has the keyboard focus within a minute.
inline bool GameWindowFocused(std::uint64_t game) {
  for (const std::uint64_t start = platform::MonotonicMs();
       platform::MonotonicMs() - start < kLongestWaitMs; platform::SleepMs(10)) {
    platform::PumpVideoEvents();
    if (FocusedWindow() == game) return true;
  }
  return false;
}

// The user presses a key in the game window, which has the keyboard, and the game takes it: the
// key's time, as the game window tells the window manager.
inline std::uint64_t PressAKeyInTheGame(std::uint64_t game) {
  EXPECT_TRUE(GameWindowFocused(game)) << "the game window does not have the keyboard";
  const std::uint64_t before = UserTime(game);
  Output("xdotool key a");
  EXPECT_TRUE(HoldsWithinLongWait([&] {
    platform::PumpVideoEvents();
    return UserTime(game) != before;
  })) << "the game window never took the key";
  return UserTime(game);
}

// Loops of what is open: each types into its window once it has the keyboard, and closes it
// without an answer where the keys do not answer it.
inline platform::cHostDialog* g_pTyped = nullptr;  // the dialog being typed into
inline void TypeIntoDialog() {
  if (TypeOnceFocused() && g_pTyped) g_pTyped->End(0);
}
inline void TypeIntoBox() {
  if (TypeOnceFocused()) platform::PressKeyInOpenBox(0x1B);
}

// A dialog with a name box and OK as its default button, run while the user types into it once it
// has the keyboard: the name typed, then Return. Its answer (1 for OK, 0 closed without one)
// and the name it took.
inline int RunTypedNameDialog(const std::string& name, std::string& taken) {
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
  g_typing.keys = {"type --delay 30 " + name, "key Return"};
  g_pTyped = &dialog;
  int code = 0;
  {
    const cScopedGlobal service(&platform::SetDialogIdleService, &TypeIntoDialog);
    code = dialog.RunModal(events);
  }
  g_pTyped = nullptr;
  taken = dialog.Text(1);
  return code;
}

// A question (Yes or No) answered with Return once it has the keyboard: its answer.
inline int ShowTypedBox() {
  g_typing = sTyping{};
  g_typing.title = "typed box";
  g_typing.keys = {"key Return"};
  platform::SetMessageBoxesShown(true);
  platform::SetMessageBoxWatcher(&TypeIntoBox);
  const int answer = platform::ShowMessageBox("Create the default data?", "typed box",
                                              platform::kBoxYesNo | platform::kIconQuestion);
  platform::SetMessageBoxWatcher(nullptr);
  return answer;
}

// A save chooser in folder, titled "typed chooser", answered with the name typed and Return once
// it has the keyboard: the files it gives.
inline void TypeIntoChooser(const std::string&) {
  if (TypeOnceFocused()) platform::AnswerChooser("");
}
inline std::vector<std::string> ChooseTypedName(const std::string& folder,
                                                const std::string& name) {
  g_typing = sTyping{};
  g_typing.title = "typed chooser";
  g_typing.keys = {"type --delay 30 " + name, "key Return"};
  platform::sFileChoice choice;
  choice.save = true;
  choice.folder = folder;
  choice.title = "typed chooser";
  const cScopedGlobal watcher(&platform::SetChooserWatcher, &TypeIntoChooser);
  return platform::ChooseFiles(choice);
}
