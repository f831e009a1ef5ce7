// The player on a GNOME desktop under Wayland (mutter as the compositor, with its Xwayland).
// Where the game window is an X window through Xwayland, its name box, box and chooser open as
// X windows beside it: centred over it, with the keyboard, each time they open, keys typed on
// the X server reaching them. Where the game window is a Wayland one, it opens on a machine
// without a graphics device too, and the dialogs open there; a name typed into a name box or a
// save chooser there replaces the name it opened with, selected.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dialog_host.h"
#include "platform/file_chooser.h"
#include "platform/message_box.h"
#include "platform/video.h"
#include "tests/platform/typing_user.h"
#include "tests/support/fresh_process.h"
#include "tests/support/long_wait.h"
#include "tests/support/needs.h"
#include "tests/support/scoped_value.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_screen.h"
#include "tests/support/wayland_desktop.h"
#include "tests/support/x_commands.h"

namespace {

// Room for a chooser of the toolkit's default size centred over the game window, which stands
// away from the screen's middle, where the window manager would centre a window of its own.
constexpr int kScreenWidth = 1920, kScreenHeight = 1200, kGameX = 700, kGameY = 330;

void NeedTheDesktopsPrograms() {
  for (const char* program :
       {"mutter", "Xwayland", "dbus-daemon", "setpriv", "xdotool", "xprop", "xwininfo"})
    TW_NEEDS(ProgramInstalled(program), program);
}

// The player as a user starts it on the desktop: the video system and the toolkit choose their
// display servers themselves.
void StartAsOnTheDesktop() {
  for (const char* chosen : {"SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "GDK_BACKEND"})
    unsetenv(chosen);
  setenv("GDK_SCALE", "1", 1);
}

std::string Framed(const sFrameRect& r) {
  std::ostringstream out;
  out << r.left << "," << r.top << " .. " << r.right << "," << r.bottom;
  return out.str();
}

// What the user met in the window typed into: it had the keyboard, and it stood centred (within
// pixels) over the game window as it had it.
void ExpectTypedCentred(const std::string& what, const sFrameRect& game, int within) {
  ASSERT_NE(g_typing.window, 0u) << what << " never showed as an X window";
  ASSERT_TRUE(g_typing.focused) << what << " never had the keyboard";
  ASSERT_TRUE(g_typing.framed) << what << " was not on the screen";
  const sFrameRect& r = g_typing.frame;
  EXPECT_TRUE(std::abs((r.left + r.right) - (game.left + game.right)) <= 2 * within &&
              std::abs((r.top + r.bottom) - (game.top + game.bottom)) <= 2 * within)
      << what << " at " << Framed(r) << ", the game window at " << Framed(game);
}

TEST(WaylandDesktop, DialogsOpenAsXWindowsOverTheGameWindowWithTheKeyboard) {
  NeedTheDesktopsPrograms();
  InFreshProcess([] {
    cTempFolder folder;
    cWaylandDesktop desktop;
    std::string error;
    ASSERT_TRUE(desktop.Start(folder.HostPath(), kScreenWidth, kScreenHeight, error)) << error;
    StartAsOnTheDesktop();
    // Started before the game window exists, as for a question asked before it opens: the
    // toolkit opens where the window will.
    ASSERT_TRUE(platform::StartDialogToolkit());
    platform::sVideoMode mode;
    mode.strTitle = "wayland game";
    ASSERT_TRUE(platform::OpenVideo(mode, &error)) << error;
    const std::uint64_t game = platform::VideoWindowX11Id();
    ASSERT_NE(game, 0u) << "the game window is no X window";
    platform::SetWindowPosition(kGameX, kGameY);
    sFrameRect gameFrame;
    ASSERT_TRUE(HoldsWithinLongWait([&] {
      platform::PumpVideoEvents();
      return FrameOnScreen(game, gameFrame) && gameFrame.left <= kGameX &&
             gameFrame.top <= kGameY && gameFrame.left > kGameX - 20;
    })) << "the game window never stood where it was put";

    for (int open = 1; open <= 2; ++open) {
      SCOPED_TRACE("open " + std::to_string(open));
      const std::string name = "wkq" + std::to_string(open);

      PressAKeyInTheGame(game);
      std::string taken;
      const int code = RunTypedNameDialog(name, taken);
      ASSERT_NO_FATAL_FAILURE(ExpectTypedCentred("the name box", gameFrame, 3));
      EXPECT_EQ(code, 1) << "Return did not answer the name box";
      EXPECT_EQ(taken, name);

      PressAKeyInTheGame(game);
      const int answer = ShowTypedBox();
      ASSERT_NO_FATAL_FAILURE(ExpectTypedCentred("the box", gameFrame, 3));
      EXPECT_EQ(answer, platform::kAnswerYes) << "Return did not answer the box";

      PressAKeyInTheGame(game);
      const std::vector<std::string> chosen = ChooseTypedName(folder.HostPath(), name);
      // Measured as it takes the keyboard, before it may have grown as it reads its folder and
      // been centred again by its new size (held to the pixel by the centred dialogs' tests).
      ASSERT_NO_FATAL_FAILURE(ExpectTypedCentred("the chooser", gameFrame, 24));
      ASSERT_EQ(chosen.size(), 1u) << "Return did not answer the chooser";
      EXPECT_EQ(chosen[0].substr(chosen[0].rfind('/') + 1), name);
    }
    // The window stays open to the end of the copy (see the video tests).
  });
}

// The machine the test command runs on has no graphics device (no /dev/dri): there the video
// system's Wayland driver shows a window only through a renderer, the one it picks itself (the
// renderers tried one by one from its list are refused here, as where none of them works).
// GNOME's compositor draws no frames: the window has libdecor draw one where it has a plugin;
// without one (as here) libdecor is left out, and nothing is said on standard error.
TEST(WaylandDesktop, TheGameWindowAndItsDialogsOpenOnWaylandItself) {
  NeedTheDesktopsPrograms();
  InFreshProcess([] {
    cTempFolder folder;
    cWaylandDesktop desktop;
    std::string error;
    ASSERT_TRUE(desktop.Start(folder.HostPath(), 1024, 768, error)) << error;
    StartAsOnTheDesktop();
    setenv("SDL_VIDEODRIVER", "wayland", 1);
    const std::string plugins = folder.HostPath() + "/libdecor plugins";
    std::filesystem::create_directory(plugins);
    setenv("LIBDECOR_PLUGIN_DIR", plugins.c_str(), 1);
    const cScopedGlobal refuse(&platform::detail::SetRenderersRefused,
                               platform::detail::eRefusedRenderers::kListed);
    platform::sVideoMode mode;
    mode.strTitle = "native game";
    ::testing::internal::CaptureStderr();
    const bool opened = platform::OpenVideo(mode, &error);
    std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(opened) << error;
    EXPECT_EQ(platform::VideoWindowSystem(), platform::eWindowSystem::kWayland);
    EXPECT_EQ(platform::VideoWindowX11Id(), 0u);
    // Its mode changed, as the player does once it has read its settings.
    mode.bVSync = true;
    ::testing::internal::CaptureStderr();
    const bool changed = platform::OpenVideo(mode, &error);
    said += ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(changed) << error;

    // The box opens on the compositor, not among the X windows, and takes its answer.
    ::testing::internal::CaptureStderr();
    const bool started = platform::StartDialogToolkit();
    said += ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "") << "said on standard error";
    ASSERT_TRUE(started);
    static bool s_bAmongXWindows = false;
    static cLongWait s_Wait;
    static cScreenLooks s_Looks;
    platform::SetMessageBoxesShown(true);
    platform::SetMessageBoxWatcher(+[] {
      if (!s_Looks.Due()) return;
      s_bAmongXWindows = s_bAmongXWindows || WindowNamed("native box") != 0;
      if (s_Wait.OverOnceSettled(true, 300)) platform::PressKeyInOpenBox(0x0D);
    });
    const int answer = platform::ShowMessageBox("Create the default data?", "native box",
                                                platform::kBoxYesNo | platform::kIconQuestion);
    platform::SetMessageBoxWatcher(nullptr);
    platform::SetMessageBoxesShown(false);
    EXPECT_EQ(answer, platform::kAnswerYes);
    EXPECT_FALSE(s_bAmongXWindows) << "the box opened as an X window beside a Wayland game window";

    // A dialog with a name box opens there too, and ends when it is told.
    platform::cHostDialog dialog("native dialog", 200, 100);
    dialog.AddEdit(1, 10, 10, 120, 24);
    static platform::cHostDialog* s_pDialog = &dialog;
    s_Wait.Restart();
    const cScopedGlobal service(&platform::SetDialogIdleService, +[] {
      if (s_Wait.OverOnceSettled(true, 300)) s_pDialog->End(7);
    });
    EXPECT_EQ(dialog.RunModal({}), 7);
  });
}

// Keys typed at the compositor's own keyboard: on the X screen its screen is a window on (the
// test's own, where nothing else runs), given to that window.
std::string g_CompositorDisplay;  // "env DISPLAY=... "
void TypeAtTheCompositor(const std::string& keys) {
  // "xwininfo: Window id: 0x600005 "mutter""
  const std::string found = Output(g_CompositorDisplay + "xwininfo -name mutter");
  const std::size_t at = found.find("Window id: ");
  if (at != std::string::npos)
    Output(g_CompositorDisplay + "xdotool windowfocus --sync " +
           std::to_string(Number(found.substr(at + 11), 16)));
  Output(g_CompositorDisplay + "xdotool key " + keys);
}

// Starts a GNOME desktop on Wayland whose screen is a window on an X screen of the test's own
// (which TypeAtTheCompositor types on), and opens the game window there as a Wayland window and
// the toolkit on the display server dialogs names (its own choice without one). On a display
// shared with other programs, one of them (another test's compositor, a dialog that takes the
// keyboard where no window manager runs) may take the X keyboard focus from the compositor's
// window, or be the window named so: the keys typed would reach that program instead.
void OpenNativeGameWindowNested(cVirtualScreen& screen, cWaylandDesktop& desktop,
                                const cTempFolder& folder, const char* dialogs) {
  std::string error;
  const std::string own = screen.Start(1024, 768, error);
  ASSERT_FALSE(own.empty()) << error;
  g_CompositorDisplay = "env DISPLAY=" + own + " ";
  ASSERT_TRUE(desktop.Start(folder.HostPath(), 1024, 768, error, own)) << error;
  StartAsOnTheDesktop();
  setenv("SDL_VIDEODRIVER", "wayland", 1);
  if (dialogs) setenv("GDK_BACKEND", dialogs, 1);
  platform::sVideoMode mode;
  mode.strTitle = "native game";
  ASSERT_TRUE(platform::OpenVideo(mode, &error)) << error;
  ASSERT_TRUE(platform::StartDialogToolkit());
}

// In a fresh process, the game window a Wayland one on a nested GNOME desktop, and the dialogs
// on the display server dialogs names (the toolkit's own choice without one): checks are run
// there.
template <class Checks>
void InANativeGameWindow(const char* dialogs, Checks&& checks, const char* file = __builtin_FILE(),
                         int line = __builtin_LINE()) {
  NeedTheDesktopsPrograms();
  TW_NEEDS(ProgramInstalled("Xvfb"), "Xvfb");
  InFreshProcess(
      [&] {
        cTempFolder folder;
        cVirtualScreen screen;
        cWaylandDesktop desktop;
        ASSERT_NO_FATAL_FAILURE(OpenNativeGameWindowNested(screen, desktop, folder, dialogs));
        checks(folder);
      },
      file, line);
}

// The game window has the keyboard within a long wait.
void AwaitTheKeyboardInTheGameWindow() {
  ASSERT_TRUE(HoldsWithinLongWait([] {
    platform::PumpVideoEvents();
    return platform::WindowHasFocus();
  })) << "the game window never had the keyboard";
}

// The same with the dialogs Wayland windows too, the game window given the keyboard first.
template <class Checks>
void WithANativeGameWindowThatHasTheKeyboard(Checks&& checks, const char* file = __builtin_FILE(),
                                             int line = __builtin_LINE()) {
  InANativeGameWindow(
      nullptr,
      [&](const cTempFolder& folder) {
        TypeAtTheCompositor("shift");  // the compositor's keyboard to the game window
        ASSERT_NO_FATAL_FAILURE(AwaitTheKeyboardInTheGameWindow());
        checks(folder);
      },
      file, line);
}

// The game window and the name box both Wayland windows, the box opened while the game window
// has the keyboard, with the name in it selected: the name typed at the keyboard takes the old
// one's place. (The compositor refuses a selection made by a program that does not have the
// keyboard, and the toolkit then unselects the text: each key went after the old name.)
TEST(WaylandDesktop, ANameTypedIntoANativeNameBoxTakesTheSelectedNamesPlace) {
  WithANativeGameWindowThatHasTheKeyboard([](const cTempFolder&) {
    platform::cHostDialog dialog("native name box", 200, 100);
    dialog.AddEdit(1, 10, 10, 120, 24);
    dialog.AddButton(2, "OK", 130, 60, 60, 28);
    dialog.SetDefaultButton(2);
    dialog.SetText(1, "aaa");
    dialog.Focus(1);
    dialog.SetSelection(1, 0, -1);
    platform::sDialogEvents events;
    events.command = [&](int id, std::uint32_t) {
      if (id == 2) dialog.End(1);
    };
    static platform::cHostDialog* s_pDialog = &dialog;
    static std::uint64_t s_TypedAt = 0;
    static bool s_bFocused = false;
    static cLongWait s_Wait;
    s_Wait.Restart();
    const cScopedGlobal service(&platform::SetDialogIdleService, +[] {
      if (s_TypedAt != 0) {
        if (platform::MonotonicMs() - s_TypedAt > kLongestWaitMs) s_pDialog->End(0);
        return;
      }
      s_bFocused = s_pDialog->HasFocus(1);
      if (s_bFocused) {
        TypeAtTheCompositor("x y z Return");
        s_TypedAt = platform::MonotonicMs();
      } else if (s_Wait.Over(false)) {
        s_pDialog->End(0);
      }
    });
    const int code = dialog.RunModal(events);
    EXPECT_TRUE(s_bFocused) << "the name box never had the keyboard";
    EXPECT_EQ(code, 1) << "Return did not answer the name box";
    EXPECT_EQ(dialog.Text(1), "xyz");
  });
}

// The same with the save chooser: its proposed name, selected as it opens, is replaced by the
// name typed at the keyboard.
TEST(WaylandDesktop, ANameTypedIntoANativeSaveChooserTakesTheProposedNamesPlace) {
  WithANativeGameWindowThatHasTheKeyboard([](const cTempFolder& folder) {
    static std::uint64_t s_TypedAt = 0;
    static bool s_bFocused = false;
    static cLongWait s_Wait;
    s_Wait.Restart();
    const cScopedGlobal watcher(
        &platform::SetChooserWatcher, +[](const std::string&) {
          if (s_TypedAt != 0) {
            if (platform::MonotonicMs() - s_TypedAt > kLongestWaitMs) platform::AnswerChooser("");
            return;
          }
          s_bFocused = platform::ChooserAwaitsAnswer() && platform::ChooserHasKeyboard();
          if (s_bFocused) {
            TypeAtTheCompositor("x y z Return");
            s_TypedAt = platform::MonotonicMs();
          } else if (s_Wait.Over(false)) {
            platform::AnswerChooser("");
          }
        });
    platform::sFileChoice choice;
    choice.save = true;
    choice.folder = folder.HostPath();
    choice.title = "native save chooser";
    choice.proposal = "aaa.rpl4_821";
    choice.defaultExtension = ".rpl4_821";
    const std::vector<std::string> chosen = platform::ChooseFiles(choice);
    EXPECT_TRUE(s_bFocused) << "the chooser never had the keyboard";
    EXPECT_EQ(chosen, std::vector<std::string>{folder.HostPath() + "/xyz.rpl4_821"});
  });
}

// The game window a Wayland one and the dialogs X windows beside it (the toolkit kept to X, as
// GDK_BACKEND=x11 asks): a chooser opened after a key in the game takes the keyboard from it,
// though the last key the toolkit itself saw (a box answered before) is older than the game's,
// and Escape typed at the keyboard closes it. Typed as a person does, at the compositor's own
// keyboard (its screen a window on an X screen of the test's own).
TEST(WaylandDesktop, AChooserBesideANativeGameWindowTakesTheKeyboard) {
  InANativeGameWindow("x11", [](const cTempFolder& folder) {
    EXPECT_EQ(ShowTypedBox(), platform::kAnswerYes) << "the box never took its Return";

    // A key in the game window, which has the keyboard.
    ASSERT_NO_FATAL_FAILURE(AwaitTheKeyboardInTheGameWindow());
    std::uint64_t before = 0;
    const bool hadKey = platform::GameWindowInputAge(before);
    TypeAtTheCompositor("a");
    ASSERT_TRUE(HoldsWithinLongWait([&] {
      platform::PumpVideoEvents();
      std::uint64_t age = 0;
      return platform::GameWindowInputAge(age) && (!hadKey || age < before);
    })) << "the game window never took the key";

    static bool s_bFocused = false, s_bEscapeLost = false;
    static std::uint64_t s_TypedAt = 0;
    static cLongWait s_Wait;
    static cScreenLooks s_Looks;
    s_Wait.Restart();
    const cScopedGlobal watcher(
        &platform::SetChooserWatcher, +[](const std::string&) {
          if (s_TypedAt != 0) {
            if (platform::MonotonicMs() - s_TypedAt > kLongestWaitMs)
              s_bEscapeLost = platform::AnswerChooser("");
            return;
          }
          if (!s_Looks.Due()) return;
          const std::uint64_t chooser = WindowNamed("native chooser");
          s_bFocused = chooser != 0 && FocusedWindow() == chooser;
          if (s_bFocused) {
            TypeAtTheCompositor("Escape");
            s_TypedAt = platform::MonotonicMs();
          } else if (s_Wait.Over(false)) {
            platform::AnswerChooser("");
          }
        });
    platform::sFileChoice choice;
    choice.folder = folder.HostPath();
    choice.title = "native chooser";
    const std::vector<std::string> chosen = platform::ChooseFiles(choice);
    EXPECT_TRUE(s_bFocused) << "the chooser never had the keyboard";
    EXPECT_TRUE(chosen.empty());
    EXPECT_FALSE(s_bEscapeLost) << "Escape did not close the chooser";
  });
}

}  // namespace
