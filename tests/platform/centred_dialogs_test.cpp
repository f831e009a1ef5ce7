// A box and a chooser the program gives no place open centred over the game window, frame over
// frame (the chooser to about the size it grows by after it shows), under a window manager that
// frames them: the program asks for that place as they show,
// before the window manager places them anywhere else (mutter would put them at the screen's
// corner, beside a game window it sees nothing over), by the frame it draws (metacity's frame
// window holds borders the user does not see round it). A box shown before the game window opens
// is centred on the work area by its frame likewise.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/dialog_fit.h"
#include "platform/dialog_host.h"
#include "platform/file_chooser.h"
#include "platform/message_box.h"
#include "platform/video.h"
#include "tests/support/desktop_child.h"
#include "tests/support/long_wait.h"
#include "tests/support/managed_display.h"
#include "tests/support/scoped_value.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_commands.h"

namespace {

// Room for a chooser of the toolkit's default size centred over the game window, which stands
// away from the screen's middle, where a window manager would centre a window of its own.
constexpr int kScreenWidth = 1920, kScreenHeight = 1200, kGameX = 700, kGameY = 330;

// The open window's frame, once it has stood centred over the game window's frame for a while
// (or the longest wait has passed).
struct sCentred {
  std::string title;
  int within = 2;  // pixels
  sFrameRect game, frame;
  const char* over = "the game window";  // what game stands for
  bool frameWindow = false;  // the frame measured from the frame's window (none tells its widths)
  cLongWait wait;
  cScreenLooks looks;
  bool seen = false, done = false;
};
sCentred g_centred;

bool Centred(const sFrameRect& r, const sFrameRect& over, int within) {
  return std::abs((r.left + r.right) - (over.left + over.right)) <= 2 * within &&
         std::abs((r.top + r.bottom) - (over.top + over.bottom)) <= 2 * within;
}

// True once measured.
bool MeasureCentred() {
  sCentred& c = g_centred;
  if (c.done || !c.looks.Due()) return c.done;
  const std::uint64_t window = WindowNamed(c.title);
  c.seen = c.frameWindow ? MeasuredFrameOnScreen(window, c.frame) : FrameOnScreen(window, c.frame);
  c.done = c.wait.OverOnceSettled(c.seen && Centred(c.frame, c.game, c.within), 500);
  return c.done;
}

void PrintFrame(std::ostream& out, const sFrameRect& r) {
  out << r.left << "," << r.top << " .. " << r.right << "," << r.bottom;
}

void ExpectCentred(const std::string& what) {
  ASSERT_TRUE(g_centred.seen) << what << " never showed";
  std::ostringstream seen;
  seen << what << " at ";
  PrintFrame(seen, g_centred.frame);
  seen << ", " << g_centred.over << " at ";
  PrintFrame(seen, g_centred.game);
  EXPECT_TRUE(Centred(g_centred.frame, g_centred.game, g_centred.within)) << seen.str();
}

// A settings daemon that gives the desktop's settings of GNOME's that the toolkit's dialogs
// follow (header bars in dialogs) on the display, until the test's process ends (it ends with
// it); true once it serves them.
bool ServeGnomesDialogSettings(const cTempFolder& folder) {
  std::ofstream(folder.HostPath() + "/xsettingsd.conf") << "Gtk/DialogsUseHeader 1\n";
  if (StartDesktopChild(folder.HostPath(), "settings.log", [] {
        execlp("xsettingsd", "xsettingsd", "-c", "xsettingsd.conf", static_cast<char*>(nullptr));
      }) <= 0)
    return false;
  return HoldsWithinLongWait([&] {
    std::ifstream in(folder.HostPath() + "/settings.log");
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return log.find("Took ownership") != std::string::npos;
  });
}

// The box and the chooser open centred over the game window, under the window manager, where
// the desktop gives GNOME's settings too or not.
void ExpectTheQuestionAndAChooserCentred(eWindowManager manager, bool gnomesSettings) {
  OnManagedScreen(kScreenWidth, kScreenHeight, [gnomesSettings](const cTempFolder& folder) {
    setenv("GDK_SCALE", "1", 1);
    if (gnomesSettings) {
      ASSERT_TRUE(ServeGnomesDialogSettings(folder)) << "xsettingsd did not start";
    }
    platform::sVideoMode mode;
    mode.strTitle = "centring game";
    std::string error;
    ASSERT_TRUE(platform::OpenVideo(mode, &error)) << error;
    platform::SetWindowPosition(kGameX, kGameY);
    // Once the window manager has put it there.
    const std::string game = std::to_string(platform::VideoWindowX11Id());
    ASSERT_TRUE(HoldsWithinLongWait([&] {
      platform::PumpVideoEvents();
      const std::string info = Output("xwininfo -id " + game);
      return Reported(info, "Absolute upper-left X:") == kGameX &&
             Reported(info, "Absolute upper-left Y:") == kGameY &&
             FrameOnScreen(std::stoull(game), g_centred.game);
    }));
    ASSERT_TRUE(platform::StartDialogToolkit());

    const sFrameRect gameFrame = g_centred.game;
    g_centred = sCentred{};
    g_centred.title = "centred box";
    g_centred.game = gameFrame;
    platform::SetMessageBoxesShown(true);
    platform::SetMessageBoxWatcher(+[] {
      if (MeasureCentred()) platform::PressKeyInOpenBox(0x0D);
    });
    platform::ShowMessageBox("Create the default data?", g_centred.title,
                             platform::kBoxYesNo | platform::kIconQuestion);
    platform::SetMessageBoxWatcher(nullptr);
    platform::SetMessageBoxesShown(false);
    ExpectCentred("the box");

    g_centred = sCentred{};
    g_centred.title = "centred chooser";
    g_centred.game = gameFrame;
    // It is placed by the size it asks for before it shows, which grows as it reads its folder.
    g_centred.within = 24;
    platform::sFileChoice choice;
    choice.folder = "/tmp";
    choice.title = g_centred.title;
    {
      const cScopedGlobal watcher(&platform::SetChooserWatcher, +[](const std::string&) {
        if (platform::ChooserAwaitsAnswer() && MeasureCentred()) platform::AnswerChooser("");
      });
      platform::ChooseFiles(choice);
    }
    ExpectCentred("the chooser");
  }, manager);
}

class CentredDialogs : public ::testing::TestWithParam<eWindowManager> {};

TEST_P(CentredDialogs, TheQuestionAndAChooserOpenCentredOverTheGameWindow) {
  ExpectTheQuestionAndAChooserCentred(GetParam(), false);
}

// GNOME's desktop asks the toolkit for header bars in dialogs, which then draw their own frame
// and shadow inside their windows.
TEST(CentredDialogsOnGnome, TheQuestionAndAChooserOpenCentredOverTheGameWindow) {
  TW_NEEDS(ProgramInstalled("xsettingsd"), "xsettingsd");
  ExpectTheQuestionAndAChooserCentred(eWindowManager::kMutter, true);
}

// i3 first puts a window it frames in a frame of 10 by 10 at (-15, -15), and sizes and places
// that frame after: here the box is seen in that frame for its first 600 ms, as on a busy
// machine.
std::uint64_t g_framedSince = 0;
void SeenInI3sFirstFrame(platform::sScreenRect& frame) {
  const std::uint64_t now = platform::MonotonicMs();
  if (g_framedSince == 0) g_framedSince = now;
  if (now - g_framedSince < 600) frame = platform::sScreenRect{-15, -15, 10, 10};
}

// The first frame the window manager put the box in that can hold it, as the program saw it: a
// window manager may make the frame first as small as a pixel (openbox on a busy machine) and
// size it after, and the program fits nothing by such a frame.
constexpr int kSmallestBoxFrame = 40;
bool g_bFirstFrameSeen = false;
platform::sScreenRect g_firstFrame, g_lastFrame;
void NoteFirstFrame(platform::sScreenRect& frame) {
  if (frame.width < kSmallestBoxFrame || frame.height < kSmallestBoxFrame) return;
  g_lastFrame = frame;
  if (g_bFirstFrameSeen) return;
  g_firstFrame = frame;
  g_bFirstFrameSeen = true;
}

// How the window manager frames a box shown before the game window opens.
enum class eFraming {
  kToldBefore,     // it tells the frame it will draw before the box shows, once it gets to the
                   // question: here it stands still for a while as the box shows (a busy
                   // machine's window manager answers late)
  kToldAfter,      // it tells it only once the box shows (fluxbox)
  kToldTooLate,    // it tells it before the box shows, but too late to place it by
  kFirstFrame,     // it tells nothing of it (i3)
  kFirstFrameSeen  // ... and the box is seen in its first frame, of 10 by 10, for a while
};

// A box shown before the game window opens (a second start's question) is centred on the work
// area by its frame, as the window manager draws it, as a box over the game window is: by the
// frame it says it will draw, in which it opens there at once, or, where it tells that only once
// the box shows (fluxbox), or nothing of its frames (i3), by the frame it put the box in, once
// that frame holds it. A window manager that tells its frame before the box shows stands still
// for longer than it takes to answer on an idle machine as the box shows: the box is first framed
// where it belongs all the same.
constexpr std::uint32_t kStandsStillMs = 1000;
void ExpectABoxBeforeTheGameWindowCentredOnTheScreen(eWindowManager manager,
                                                     eFraming framing = eFraming::kToldBefore) {
  OnManagedScreen(kScreenWidth, kScreenHeight, [framing](const cTempFolder&,
                                                         cManagedDisplay& screen) {
    setenv("GDK_SCALE", "1", 1);
    ASSERT_TRUE(platform::StartDialogToolkit());
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(platform::MonitorWorkArea(x, y, width, height));
    g_centred = sCentred{};
    g_centred.title = "second start";
    g_centred.within = 3;
    g_centred.game = sFrameRect{x, y, x + width, y + height};
    g_centred.over = "the work area";
    g_centred.frameWindow =
        framing == eFraming::kFirstFrame || framing == eFraming::kFirstFrameSeen;
    g_framedSince = 0;
    g_bFirstFrameSeen = false;
    const cScopedGlobal untold(&platform::detail::SetFrameWidthsUntold,
                               framing == eFraming::kToldTooLate);
    const cScopedGlobal firstFrame(
        &platform::detail::SetFrameSeenHook,
        framing == eFraming::kFirstFrameSeen ? &SeenInI3sFirstFrame : &NoteFirstFrame);
    std::thread goesOn;
    if (framing == eFraming::kToldBefore) {
      screen.PauseWindowManager();
      goesOn = std::thread([&screen] {
        platform::SleepMs(kStandsStillMs);
        screen.ResumeWindowManager();
      });
    }
    platform::SetMessageBoxesShown(true);
    platform::SetMessageBoxWatcher(+[] {
      if (MeasureCentred()) platform::PressKeyInOpenBox(0x0D);
    });
    platform::ShowMessageBox("Running this program now. Restart?", g_centred.title,
                             platform::kBoxYesNo);
    platform::SetMessageBoxWatcher(nullptr);
    platform::SetMessageBoxesShown(false);
    if (goesOn.joinable()) goesOn.join();
    ExpectCentred("the box");
    if (framing != eFraming::kToldBefore) return;
    // The window manager may size that first frame after (mutter on a busy machine): where it
    // stands is what counts, the place of the last frame the box was seen in, centred above.
    ASSERT_TRUE(g_bFirstFrameSeen);
    const platform::sScreenRect &f = g_firstFrame, &l = g_lastFrame;
    std::ostringstream seen;
    seen << "the box was first framed at ";
    PrintFrame(seen, sFrameRect{f.x, f.y, f.x + f.width, f.y + f.height});
    seen << ", and last at ";
    PrintFrame(seen, sFrameRect{l.x, l.y, l.x + l.width, l.y + l.height});
    EXPECT_TRUE(std::abs(f.x - l.x) <= g_centred.within && std::abs(f.y - l.y) <= g_centred.within)
        << seen.str();
  }, manager);
}
TEST_P(CentredDialogs, ABoxBeforeTheGameWindowOpensCentredOnTheScreen) {
  ExpectABoxBeforeTheGameWindowCentredOnTheScreen(GetParam());
}
// Where the window manager's word on its frame comes too late, the box is centred again by the
// frame it is put in, as the window manager draws it.
TEST_P(CentredDialogs, ABoxBeforeTheGameWindowToldItsFrameTooLateEndsCentredOnTheScreen) {
  ExpectABoxBeforeTheGameWindowCentredOnTheScreen(GetParam(), eFraming::kToldTooLate);
}
// Fluxbox and IceWM draw frames higher above the box than below it, and keep a panel at the
// screen's foot, out of the work area; IceWM tells its frame before the box shows, fluxbox only
// after.
TEST(CentredDialogsUnderFluxbox, ABoxBeforeTheGameWindowOpensCentredOnTheScreen) {
  ExpectABoxBeforeTheGameWindowCentredOnTheScreen(eWindowManager::kFluxbox, eFraming::kToldAfter);
}
TEST(CentredDialogsUnderIcewm, ABoxBeforeTheGameWindowOpensCentredOnTheScreen) {
  ExpectABoxBeforeTheGameWindowCentredOnTheScreen(eWindowManager::kIcewm);
}
TEST(CentredDialogsUnderIcewm, ABoxBeforeTheGameWindowToldItsFrameTooLateEndsCentredOnTheScreen) {
  ExpectABoxBeforeTheGameWindowCentredOnTheScreen(eWindowManager::kIcewm, eFraming::kToldTooLate);
}
TEST(CentredDialogsUnderMarco, ABoxBeforeTheGameWindowToldItsFrameTooLateEndsCentredOnTheScreen) {
  ExpectABoxBeforeTheGameWindowCentredOnTheScreen(eWindowManager::kMarco, eFraming::kToldTooLate);
}
TEST(CentredDialogsUnderI3, ABoxBeforeTheGameWindowOpensCentredOnTheScreen) {
  ExpectABoxBeforeTheGameWindowCentredOnTheScreen(eWindowManager::kI3, eFraming::kFirstFrame);
}
TEST(CentredDialogsUnderI3, ABoxSeenInTheFrameI3MakesFirstIsCentredByTheFrameItIsSizedIn) {
  ExpectABoxBeforeTheGameWindowCentredOnTheScreen(eWindowManager::kI3, eFraming::kFirstFrameSeen);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, CentredDialogs,
                         ::testing::Values(eWindowManager::kOpenbox, eWindowManager::kMutter,
                                           eWindowManager::kMetacity),
                         [](const auto& info) {
                           return std::string(info.param == eWindowManager::kMutter ? "Mutter"
                                              : info.param == eWindowManager::kMetacity
                                                  ? "Metacity"
                                                  : "Openbox");
                         });

}  // namespace
