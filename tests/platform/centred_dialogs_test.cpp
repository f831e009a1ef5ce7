// A box and a chooser the program gives no place open centred over the game window, frame over
// frame, under a window manager that frames them: the program asks for that place as they show,
// before the window manager places them anywhere else (mutter would put them at the screen's
// corner, beside a game window it sees nothing over), by the frame it draws (metacity's frame
// window holds borders the user does not see round it). A chooser that grows after it shows (as
// it reads its folder) is centred again by its new size. A box shown before the game window opens
// is centred on the work area by its frame likewise.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/dialog_fit.h"
#include "platform/dialog_host.h"
#include "platform/file_chooser.h"
#include "platform/font_resolution.h"
#include "platform/message_box.h"
#include "platform/video.h"
#include "tests/support/desktop_child.h"
#include "tests/support/fresh_process.h"
#include "tests/support/long_wait.h"
#include "tests/support/managed_display.h"
#include "tests/support/scoped_value.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wayland_desktop.h"
#include "tests/support/x_commands.h"

namespace {

// Room for a chooser of the toolkit's default size centred over the game window, which stands
// away from the screen's middle, where a window manager would centre a window of its own.
constexpr int kScreenWidth = 1920, kScreenHeight = 1200, kGameX = 700, kGameY = 330;

// A screen the game window takes much of: a chooser centred over it reaches the work area's
// edges, and is made no larger than the area.
struct sScreen {
  int width, height, gameX, gameY;
};
constexpr sScreen kLargeScreen{kScreenWidth, kScreenHeight, kGameX, kGameY};
constexpr sScreen kSmallScreen{1024, 768, 200, 150};

// The open window's frame, once it has stood centred over the game window's frame for a while
// (or the longest wait has passed).
struct sCentred {
  std::string title;
  int within = 1;  // pixels
  sFrameRect game, frame;
  sFrameRect area{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};  // where it is held inside
  const char* over = "the game window";  // what game stands for
  bool frameWindow = false;  // the frame measured from the frame's window (none tells its widths)
  cLongWait wait;
  cScreenLooks looks;
  bool seen = false, done = false;
  int ownWidth = 0, ownHeight = 0;  // the window's own area (without its frame) as it stood centred
};
sCentred g_centred;

// How far the frame's corner stands from where a frame of its size centred over another, inside
// the area, stands.
int OffCentre(int first, int last, int overFirst, int overLast, int areaFirst, int areaLast) {
  const int size = last - first;
  const int centred = std::clamp(overFirst + (overLast - overFirst - size) / 2, areaFirst,
                                 std::max(areaFirst, areaLast - size));
  return first - centred;
}
int OffCentreX(const sFrameRect& r, const sFrameRect& over, const sFrameRect& area) {
  return OffCentre(r.left, r.right, over.left, over.right, area.left, area.right);
}
int OffCentreY(const sFrameRect& r, const sFrameRect& over, const sFrameRect& area) {
  return OffCentre(r.top, r.bottom, over.top, over.bottom, area.top, area.bottom);
}
bool Centred(const sFrameRect& r, const sFrameRect& over, int within,
             const sFrameRect& area = g_centred.area) {
  return std::abs(OffCentreX(r, over, area)) <= within &&
         std::abs(OffCentreY(r, over, area)) <= within;
}

// True once measured.
bool MeasureCentred() {
  sCentred& c = g_centred;
  if (c.done || !c.looks.Due()) return c.done;
  const std::uint64_t window = WindowNamed(c.title);
  c.seen = c.frameWindow ? MeasuredFrameOnScreen(window, c.frame) : FrameOnScreen(window, c.frame);
  c.done = c.wait.OverOnceSettled(c.seen && Centred(c.frame, c.game, c.within), 500);
  if (c.done && c.seen) {
    const std::string info = Output("xwininfo -id " + std::to_string(window));
    c.ownWidth = Reported(info, "Width:");
    c.ownHeight = Reported(info, "Height:");
  }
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
  seen << ", off centre by " << OffCentreX(g_centred.frame, g_centred.game, g_centred.area) << ","
       << OffCentreY(g_centred.frame, g_centred.game, g_centred.area);
  EXPECT_TRUE(Centred(g_centred.frame, g_centred.game, g_centred.within)) << seen.str();
}

// A settings daemon that gives the desktop's settings of GNOME's that the toolkit's dialogs
// follow (header bars in dialogs) on the display, until the test's process ends (it ends with
// it); true once it serves them.
bool ServeGnomesDialogSettings(const cTempFolder& folder, const std::string& more = "") {
  std::ofstream(folder.HostPath() + "/xsettingsd.conf") << "Gtk/DialogsUseHeader 1\n" << more;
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

// The game window opened at the screen's (x, y), once the window manager has put it there; its
// frame in g_centred.game.
void OpenTheGameWindowAt(int x, int y) {
  platform::sVideoMode mode;
  mode.strTitle = "centring game";
  std::string error;
  ASSERT_TRUE(platform::OpenVideo(mode, &error)) << error;
  ASSERT_NE(platform::VideoWindowX11Id(), 0u) << "the game window is no X window";
  platform::SetWindowPosition(x, y);
  const std::string game = std::to_string(platform::VideoWindowX11Id());
  ASSERT_TRUE(HoldsWithinLongWait([&] {
    platform::PumpVideoEvents();
    const std::string info = Output("xwininfo -id " + game);
    return Reported(info, "Absolute upper-left X:") == x &&
           Reported(info, "Absolute upper-left Y:") == y &&
           FrameOnScreen(std::stoull(game), g_centred.game);
  }));
}

// What the dialogs are centred over: the game window's frame, inside the work area.
struct sOver {
  sFrameRect game, area;
};
sOver MeasureWhatDialogsAreCentredOver() {
  sOver over;
  over.game = g_centred.game;
  int x = 0, y = 0, width = 0, height = 0;
  EXPECT_TRUE(platform::MonitorWorkArea(x, y, width, height));
  over.area = sFrameRect{x, y, x + width, y + height};
  return over;
}

void StartMeasuring(const std::string& title, const sOver& over) {
  g_centred = sCentred{};
  g_centred.title = title;
  g_centred.game = over.game;
  g_centred.area = over.area;
}

// The chooser (to open or to save) stands centred over the game window, by the size it has
// grown to as it read its folder.
void ExpectAChooserCentred(const sOver& over, bool save) {
  StartMeasuring(save ? "centred save chooser" : "centred chooser", over);
  platform::sFileChoice choice;
  choice.save = save;
  choice.folder = "/tmp";
  choice.title = g_centred.title;
  {
    const cScopedGlobal watcher(&platform::SetChooserWatcher, +[](const std::string&) {
      if (platform::ChooserAwaitsAnswer() && MeasureCentred()) platform::AnswerChooser("");
    });
    platform::ChooseFiles(choice);
  }
  ExpectCentred(save ? "the save chooser" : "the chooser");
}

// The box (a question) stands centred over the game window.
void ExpectABoxCentred(const sOver& over, const std::string& title) {
  StartMeasuring(title, over);
  platform::SetMessageBoxesShown(true);
  platform::SetMessageBoxWatcher(+[] {
    if (MeasureCentred()) platform::PressKeyInOpenBox(0x0D);
  });
  platform::ShowMessageBox("Create the default data?", g_centred.title,
                           platform::kBoxYesNo | platform::kIconQuestion);
  platform::SetMessageBoxWatcher(nullptr);
  platform::SetMessageBoxesShown(false);
  ExpectCentred("the box");
}

// The box and the chooser open centred over the game window, under the window manager, where
// the desktop gives GNOME's settings too or not. On a small screen the save chooser too.
void ExpectTheQuestionAndAChooserCentred(eWindowManager manager, bool gnomesSettings,
                                         const sScreen& screen = kLargeScreen) {
  OnManagedScreen(screen.width, screen.height, [&](const cTempFolder& folder) {
    setenv("GDK_SCALE", "1", 1);
    if (gnomesSettings) {
      ASSERT_TRUE(ServeGnomesDialogSettings(folder)) << "xsettingsd did not start";
    }
    OpenTheGameWindowAt(screen.gameX, screen.gameY);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(platform::StartDialogToolkit());
    const sOver over = MeasureWhatDialogsAreCentredOver();

    ExpectABoxCentred(over, "centred box");
    ExpectAChooserCentred(over, false);
    if (screen.width < kScreenWidth) ExpectAChooserCentred(over, true);
  }, manager);
}

class CentredDialogs : public ::testing::TestWithParam<eWindowManager> {};

TEST_P(CentredDialogs, TheQuestionAndAChooserOpenCentredOverTheGameWindow) {
  ExpectTheQuestionAndAChooserCentred(GetParam(), false);
}
// On a small screen the choosers are made smaller after they show, to fit the work area (openbox
// gives them the whole screen, where they cannot stand off centre; mutter without GNOME's
// settings makes them as large as with them).
TEST(CentredDialogsUnderMetacity, ChoosersOnASmallScreenOpenCentredOverTheGameWindow) {
  ExpectTheQuestionAndAChooserCentred(eWindowManager::kMetacity, false, kSmallScreen);
}

// GNOME's desktop asks the toolkit for header bars in dialogs, which then draw their own frame
// and shadow inside their windows.
TEST(CentredDialogsOnGnome, TheQuestionAndAChooserOpenCentredOverTheGameWindow) {
  TW_NEEDS(ProgramInstalled("xsettingsd"), "xsettingsd");
  ExpectTheQuestionAndAChooserCentred(eWindowManager::kMutter, true);
}
TEST(CentredDialogsOnGnome, ChoosersOnASmallScreenOpenCentredOverTheGameWindow) {
  TW_NEEDS(ProgramInstalled("xsettingsd"), "xsettingsd");
  ExpectTheQuestionAndAChooserCentred(eWindowManager::kMutter, true, kSmallScreen);
}

// GNOME at 200 % with large text: the desktop draws at scale 2 (mutter's frames too, by the
// settings daemon's scale) and its fonts at 120 dots per inch, on a small screen. The choosers of
// a folder filled with replays of long names lie inside the work area, frame included, once they
// have read the folder (their list's columns and places then ask for more than the area, after
// they were fitted): each is measured until it has stood inside for two seconds. Meanwhile the
// screen shows nothing left from an earlier picture below their buttons.
struct sFilled {
  std::string title;
  cLongWait wait;
  cScreenLooks looks;
  bool seen = false;
  sFrameRect frame, area;
  std::string frames;  // each frame it was seen in, in order
  int titleBar = 0;     // the top of the frame the window manager said it drew, at the end
  std::string stale;    // where the screen showed a row below its buttons not drawn plain
  std::uint64_t insideSince = 0;  // when it last came inside (ms), 0 while outside
};
sFilled g_filled;

// The last rows of the window's own area, below its buttons, show its plain background on the
// screen: each is of one colour across the window (not the edges of buttons left from an earlier
// picture). Empty where they do, else what the screen showed there.
std::string StaleRowsAtTheBottom(std::uint64_t window) {
  sScreenArea area;
  if (!ScreenWhereWindowStands(window, area)) return "its area was not read from the screen";
  if (area.width < 64 || area.height < 16) return "";
  for (int row = area.height - 10; row < area.height; ++row) {
    std::uint32_t low = 0xFFFFFF, high = 0;
    for (int column = 16; column < area.width - 16; ++column) {
      const std::uint32_t pixel = area.At(column, row);
      const std::uint32_t grey =
          ((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF)) / 3;
      low = std::min(low, grey);
      high = std::max(high, grey);
    }
    if (high - low > 8) {
      std::ostringstream seen;
      seen << "row " << row << " of " << area.height << " greys " << low << " to " << high;
      return seen.str();
    }
  }
  return "";
}

bool Inside(const sFrameRect& r, const sFrameRect& area) {
  return r.left >= area.left && r.top >= area.top && r.right <= area.right &&
         r.bottom <= area.bottom;
}

void MeasureFilledChooser(const std::string&) {
  sFilled& f = g_filled;
  if (!platform::ChooserAwaitsAnswer() || !f.looks.Due()) return;
  sFrameRect r;
  const bool seen = FrameOnScreen(WindowNamed(f.title), r);
  if (seen) {
    std::ostringstream at;
    PrintFrame(at, r);
    if (!f.seen || r.left != f.frame.left || r.top != f.frame.top || r.right != f.frame.right ||
        r.bottom != f.frame.bottom)
      f.frames += at.str() + "\n";
    f.seen = true;
    f.frame = r;
  }
  // Its last rows are looked at at every look once it has stood inside for a second (drawn by
  // then): a window drawn again and again as it is moved to and fro may show them stale at any.
  const std::uint64_t now = platform::MonotonicMs();
  if (!seen || !Inside(r, f.area)) {
    f.insideSince = 0;
  } else if (f.insideSince == 0) {
    f.insideSince = now;
  } else if (now - f.insideSince >= 1000 && f.stale.empty()) {
    f.stale = StaleRowsAtTheBottom(WindowNamed(f.title));
  }
  if (!f.wait.OverOnceSettled(seen && Inside(r, f.area), 2000)) return;
  const std::string extents =
      Output("xprop -id " + std::to_string(WindowNamed(f.title)) + " _NET_FRAME_EXTENTS");
  if (const std::size_t equals = extents.find('='); equals != std::string::npos)
    std::sscanf(extents.c_str() + equals + 1, " %*d, %*d, %d", &f.titleBar);
  platform::AnswerChooser("");
}

TEST(CentredDialogsOnGnome, AtTwiceTheScaleWithLargeTextTheChoosersOfAFilledFolderLieInside) {
  for (const char* program : {"xsettingsd", "mutter", "dbus-daemon"})
    TW_NEEDS(ProgramInstalled(program), program);
  OnManagedScreen(kSmallScreen.width, kSmallScreen.height, [](const cTempFolder& folder,
                                                             cManagedDisplay& screen) {
    // The settings daemon first, so that mutter draws its frames at the desktop's scale.
    ASSERT_TRUE(ServeGnomesDialogSettings(folder, "Gdk/WindowScalingFactor 2\n"))
        << "xsettingsd did not start";
    std::string error;
    ASSERT_TRUE(screen.StartWindowManager(folder.HostPath(), eWindowManager::kMutter, error))
        << error;
    setenv("GDK_SCALE", "2", 1);
    platform::PinFontResolution(120);
    const std::string replays = folder.HostPath() + "/rpl4";
    std::filesystem::create_directories(replays);
    for (int i = 1; i <= 40; ++i)
      std::ofstream(replays + "/the longest stage of the whole game played again__2026__12_" +
                    std::to_string(10 + i % 20) + "__" + std::to_string(10 + i % 14) + "_" +
                    std::to_string(10 + i) + ".rpl4_821")
          << "replay";
    OpenTheGameWindowAt(kSmallScreen.gameX, kSmallScreen.gameY);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(platform::StartDialogToolkit());
    const sOver over = MeasureWhatDialogsAreCentredOver();
    for (bool save : {false, true}) {
      g_filled = sFilled{};
      g_filled.title = save ? "filled save chooser" : "filled chooser";
      g_filled.area = over.area;
      platform::sFileChoice choice;
      choice.save = save;
      choice.folder = replays;
      choice.title = g_filled.title;
      choice.filters = {platform::sFileFilter{"ReplayFile ( *.rpl4_* )", {"*.rpl4_*"}}};
      if (save) choice.proposal = "the longest stage of the whole game__2026__12_15__18_30.rpl4_821";
      {
        const cScopedGlobal watcher(&platform::SetChooserWatcher, &MeasureFilledChooser);
        platform::ChooseFiles(choice);
      }
      ASSERT_TRUE(g_filled.seen) << g_filled.title << " never showed";
      std::ostringstream seen;
      seen << g_filled.title << " at ";
      PrintFrame(seen, g_filled.frame);
      seen << ", the work area ";
      PrintFrame(seen, over.area);
      EXPECT_TRUE(Inside(g_filled.frame, over.area)) << seen.str() << "\n" << g_filled.frames;
      EXPECT_EQ(g_filled.stale, "") << g_filled.title << ": its last rows on the screen";
      // Mutter's title bar at twice the scale, taller than the room kept where a window manager
      // tells nothing of its frame.
      EXPECT_GT(g_filled.titleBar, 48) << g_filled.title;
    }
  }, eWindowManager::kNone);
}

// A centred chooser the toolkit resizes is centred again; one resized while the user holds a
// pointer button (on its title bar), or one the user moved, keeps its place. Each case on a
// chooser of its own, centred as it opened: what one case does (a button held, a move) ends the
// centring for good.
enum class eBeforeResize { kNothing, kButtonHeld, kMoved };
struct sResized {
  eBeforeResize before = eBeforeResize::kNothing;
  int step = 0;
  std::uint64_t window = 0;
  sFrameRect placed, frame;  // before the toolkit's resize, and as measured after
  bool resized = false, moved = false;
  cLongWait wait;
  cScreenLooks looks;
};
sResized g_resized;

// One step of the user's and the toolkit's, on the chooser's ticks: true once all are done.
bool ResizeTheCentredChooser() {
  sResized& r = g_resized;
  if (r.step == 0) {
    if (!MeasureCentred()) return false;
    r.window = WindowNamed(g_centred.title);
    r.placed = g_centred.frame;
    if (r.before == eBeforeResize::kButtonHeld)
      Output("xdotool mousemove " + std::to_string((r.placed.left + r.placed.right) / 2) + " " +
             std::to_string(r.placed.top + 8) + " mousedown 1");
    if (r.before == eBeforeResize::kMoved)
      Output("xdotool windowmove " + std::to_string(r.window) + " 100 120");
    r.step = 1;
    return false;
  }
  if (!r.looks.Due()) return false;
  const bool framed = FrameOnScreen(r.window, r.frame);
  if (r.step == 1) {
    // Once the user's move has been made: the toolkit resizes it.
    const bool movedByUser =
        framed && (r.frame.left != r.placed.left || r.frame.top != r.placed.top);
    if (!r.wait.OverOnceSettled(r.before != eBeforeResize::kMoved || movedByUser, 300))
      return false;
    r.placed = r.frame;
    platform::ResizeOpenChooser(r.placed.right - r.placed.left - 200,
                                r.placed.bottom - r.placed.top - 120);
    r.wait.Restart();
    r.step = 2;
    return false;
  }
  r.resized = framed && r.frame.right - r.frame.left != r.placed.right - r.placed.left;
  r.moved = framed && (r.frame.left != r.placed.left || r.frame.top != r.placed.top);
  const bool done = r.resized && (r.before == eBeforeResize::kNothing
                                      ? Centred(r.frame, g_centred.game, 1)
                                      : !r.moved);
  return r.wait.OverOnceSettled(done, 500);
}

TEST(CentredChoosers, AChooserResizedIsCentredAgainUnlessTheUserHoldsOrMovedIt) {
  OnManagedScreen(kScreenWidth, kScreenHeight, [](const cTempFolder&) {
    setenv("GDK_SCALE", "1", 1);
    OpenTheGameWindowAt(kGameX, kGameY);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(platform::StartDialogToolkit());
    const sOver over = MeasureWhatDialogsAreCentredOver();
    for (const auto& [before, what] :
         {std::pair{eBeforeResize::kNothing, "resized by the toolkit"},
          std::pair{eBeforeResize::kButtonHeld, "resized with the user's button held"},
          std::pair{eBeforeResize::kMoved, "moved by the user, then resized"}}) {
      SCOPED_TRACE(what);
      StartMeasuring("resized chooser", over);
      g_resized = sResized{};
      g_resized.before = before;
      platform::sFileChoice choice;
      choice.folder = "/tmp";
      choice.title = g_centred.title;
      {
        const cScopedGlobal watcher(&platform::SetChooserWatcher, +[](const std::string&) {
          if (platform::ChooserAwaitsAnswer() && ResizeTheCentredChooser())
            platform::AnswerChooser("");
        });
        platform::ChooseFiles(choice);
      }
      Output("xdotool mouseup 1");
      ExpectCentred("the chooser as it opened");
      std::ostringstream seen;
      seen << "before the resize at ";
      PrintFrame(seen, g_resized.placed);
      seen << ", after it at ";
      PrintFrame(seen, g_resized.frame);
      seen << ", the game window at ";
      PrintFrame(seen, over.game);
      EXPECT_TRUE(g_resized.resized) << seen.str();
      if (before == eBeforeResize::kNothing)
        EXPECT_TRUE(Centred(g_resized.frame, over.game, 1)) << seen.str();
      else
        EXPECT_FALSE(g_resized.moved) << seen.str();
    }
  });
}

// A dialog the program gives no place opens centred over the game window; the program then
// resizes it as its windows do, moving it to the place its frame stands at with its new size: it
// keeps the program's place, its frame's corner where it stood, and is not centred again.
struct sPlacedResize {
  platform::cHostDialog* dialog = nullptr;
  int step = 0;
  int placeX = 0, placeY = 0;  // the program's place
  sFrameRect frame;             // after the resize, as measured
  bool resized = false;
  cLongWait wait;
  cScreenLooks looks;
};
sPlacedResize g_placedResize;

void ResizeInPlace() {
  sPlacedResize& p = g_placedResize;
  if (p.step == 0) {
    if (!MeasureCentred()) return;
    int w = 0, h = 0;
    p.dialog->WindowRect(p.placeX, p.placeY, w, h);
    p.dialog->Move(p.placeX, p.placeY);
    p.dialog->SetClientSize(300, 160);
    p.step = 1;
    return;
  }
  if (!p.looks.Due()) return;
  const bool framed = FrameOnScreen(WindowNamed(g_centred.title), p.frame);
  p.resized = framed && p.frame.right - p.frame.left > g_centred.frame.right - g_centred.frame.left;
  if (p.wait.OverOnceSettled(p.resized && p.frame.left == p.placeX && p.frame.top == p.placeY,
                             500))
    p.dialog->End(1);
}

TEST(CentredHostDialogs, ADialogTheProgramResizesInPlaceKeepsTheProgramsPlace) {
  OnManagedScreen(kScreenWidth, kScreenHeight, [](const cTempFolder&) {
    setenv("GDK_SCALE", "1", 1);
    OpenTheGameWindowAt(kGameX, kGameY);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(platform::StartDialogToolkit());
    StartMeasuring("resized in place", MeasureWhatDialogsAreCentredOver());
    platform::cHostDialog dialog(g_centred.title, 200, 100);
    g_placedResize = sPlacedResize{};
    g_placedResize.dialog = &dialog;
    {
      const cScopedGlobal service(&platform::SetDialogIdleService, &ResizeInPlace);
      dialog.RunModal({});
    }
    ExpectCentred("the dialog as it opened");
    const sPlacedResize& p = g_placedResize;
    std::ostringstream seen;
    seen << "placed at " << p.placeX << "," << p.placeY << ", resized at ";
    PrintFrame(seen, p.frame);
    EXPECT_TRUE(p.resized) << seen.str();
    EXPECT_EQ(p.frame.left, p.placeX) << seen.str();
    EXPECT_EQ(p.frame.top, p.placeY) << seen.str();
  });
}

// GNOME's desktop on Wayland (the screen given), where the game window and its dialogs are X
// windows through the compositor's Xwayland: the dialogs opened (opens) over the game window, in
// a fresh process.
void OnGnomeOnWayland(const sScreen& screen, void (*opens)(const sOver& over)) {
  for (const char* program :
       {"mutter", "Xwayland", "dbus-daemon", "setpriv", "xdotool", "xprop", "xwininfo"})
    TW_NEEDS(ProgramInstalled(program), program);
  InFreshProcess([&] {
    cTempFolder folder;
    cWaylandDesktop desktop;
    std::string error;
    ASSERT_TRUE(desktop.Start(folder.HostPath(), screen.width, screen.height, error)) << error;
    // The video system and the toolkit choose their display servers themselves, as on the
    // desktop.
    for (const char* chosen : {"SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "GDK_BACKEND"})
      unsetenv(chosen);
    setenv("GDK_SCALE", "1", 1);
    // The compositor may first put it elsewhere (centred) and move it after.
    OpenTheGameWindowAt(screen.gameX, screen.gameY);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(platform::StartDialogToolkit());
    opens(MeasureWhatDialogsAreCentredOver());
    // The window stays open to the end of the copy (see the video tests).
  });
}

// The choosers are made smaller to fit the small screen after they show.
TEST(CentredDialogsOnGnomeOnWayland, ChoosersOnASmallScreenOpenCentredOverTheGameWindow) {
  OnGnomeOnWayland(kSmallScreen, [](const sOver& over) {
    ExpectAChooserCentred(over, false);
    ExpectAChooserCentred(over, true);
  });
}

// Every frame the window manager was seen to put a dialog in, as the program saw it.
std::vector<platform::sScreenRect> g_framesSeen;
void NoteFrameSeen(platform::sScreenRect& frame) { g_framesSeen.push_back(frame); }

// Every frame the window manager was seen to put the dialog just measured in stood centred.
// Mutter reparents a dialog into a frame window of the dialog's own size, and gives that window
// its frame's size and place after (seen by a busy program in between): that window is no frame
// yet, placed elsewhere.
void ExpectFramesSeenCentred(const sOver& over, const std::string& what) {
  for (const platform::sScreenRect& f : g_framesSeen) {
    if (f.width == g_centred.ownWidth && f.height == g_centred.ownHeight) continue;
    const sFrameRect frame{f.x, f.y, f.x + f.width, f.y + f.height};
    std::ostringstream seen;
    seen << what << " framed at ";
    PrintFrame(seen, frame);
    seen << ", the game window at ";
    PrintFrame(seen, over.game);
    EXPECT_TRUE(Centred(frame, over.game, 1, over.area)) << seen.str();
  }
  g_framesSeen.clear();
}

// The name box and the box opened one after the other, each until it has stood centred over the
// game window for a while: every frame the window manager put them in stood centred, none first
// elsewhere and moved after.
void ExpectTheBoxesFramedOnlyCentred(const sOver& over, int times) {
  for (int open = 1; open <= times; ++open) {
    SCOPED_TRACE("open " + std::to_string(open));
    g_framesSeen.clear();
    const cScopedGlobal seen(&platform::detail::SetFrameSeenHook, &NoteFrameSeen);
    StartMeasuring("framed name box", over);
    platform::cHostDialog dialog(g_centred.title, 200, 100);
    dialog.AddEdit(1, 10, 10, 120, 24);
    static platform::cHostDialog* s_pDialog = nullptr;
    s_pDialog = &dialog;
    {
      const cScopedGlobal service(&platform::SetDialogIdleService, +[] {
        if (MeasureCentred()) s_pDialog->End(1);
      });
      dialog.RunModal({});
    }
    s_pDialog = nullptr;
    ExpectCentred("the name box");
    ExpectFramesSeenCentred(over, "the name box");

    ExpectABoxCentred(over, "framed box");
    ExpectFramesSeenCentred(over, "the box");
  }
}

// Mutter on Wayland puts an X window it manages first in a frame window of the window's own
// size, at the place asked for its frame: that window is no frame of another size to centre the
// dialog by.
TEST(CentredDialogsOnGnomeOnWayland, TheBoxesAreFramedOnlyWhereTheyStandCentred) {
  OnGnomeOnWayland(kLargeScreen,
                   [](const sOver& over) { ExpectTheBoxesFramedOnlyCentred(over, 3); });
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
    if (framing == eFraming::kToldBefore) screen.PauseWindowManagerFor(kStandsStillMs);
    platform::SetMessageBoxesShown(true);
    platform::SetMessageBoxWatcher(+[] {
      if (MeasureCentred()) platform::PressKeyInOpenBox(0x0D);
    });
    platform::ShowMessageBox("Running this program now. Restart?", g_centred.title,
                             platform::kBoxYesNo);
    platform::SetMessageBoxWatcher(nullptr);
    platform::SetMessageBoxesShown(false);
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
