// The start dialog and the name box over the game window on a desktop with a window manager and
// on one without, at the desktop's scales 1 and 2, each the first dialog of the process (nothing
// started the toolkit before it): the pointer is put over the button the dialog is meant for at the
// desktop's scale before the dialog shows, each stands where its layout puts it beside the game
// window where it fits there, else is moved inside the screen, the pointer lands on that button
// wherever the dialog went, and a click there without moving the mouse presses it. The name
// box has the keyboard: a name typed takes the place of the one selected. The start dialog's
// note stays inside its frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/dialog_fit.h"
#include "platform/dialog_host.h"
#include "platform/video.h"
#include "play/scene_manager.h"
#include "project/option_data.h"
#include "project/system_data.h"
#include "project/system_ini.h"
#include "shell/boot_data.h"
#include "shell/main_window.h"
#include "shell/name_entry_dlg.h"
#include "shell/start_dlg.h"
#include "shell/startup.h"
#include "tests/support/managed_display.h"
#include "tests/support/scoped_value.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_commands.h"

namespace {

// The desktop: its scale, its screen's size, and the game window's place on it.
struct sDesktop {
  const char* scale;
  int width, height;
  const char* name;
  int gameX = 100, gameY = 120;
  eWindowManager manager = eWindowManager::kOpenbox;
  int Scale() const { return std::atoi(scale); }
};
void PrintTo(const sDesktop& desktop, std::ostream* out) { *out << desktop.name; }
const sDesktop* g_pDesktop = nullptr;

struct sRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Holds(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  bool Holds(const sRect& r) const {
    return r.x >= x && r.y >= y && r.x + r.w <= x + w && r.y + r.h <= y + h;
  }
};
std::ostream& operator<<(std::ostream& out, const sRect& r) {
  return out << r.x << "," << r.y << " " << r.w << "x" << r.h;
}

// What the open dialog showed once settled, measured as the user sees it, before the click at
// the pointer's place.
struct sSeen {
  cDlg* dialog = nullptr;
  std::uint64_t since = 0;
  bool clicked = false;
  int roundsSinceClick = 0;
  sRect place;
  int pointerX = -1, pointerY = -1;
  std::function<void(platform::cHostDialog&)> measure;
};
sSeen g_seen;

void MeasureThenClick() {
  sSeen& s = g_seen;
  platform::cHostDialog* host = s.dialog ? s.dialog->Host() : nullptr;
  if (!host || !host->Running()) return;
  const std::uint64_t now = platform::MonotonicMs();
  // A click that missed its button leaves the dialog open: it ends without an answer once the
  // dialog has run many rounds since the click, each asking the display where it stands. The
  // click was made when xdotool returned; each answer comes after its events, which the dialog
  // takes in its next rounds. Counted in rounds, not time: a loaded machine is slower, not
  // different.
  if (s.clicked) {
    sRect place;
    host->WindowRect(place.x, place.y, place.w, place.h);
    if (++s.roundsSinceClick >= 1000) host->End(-1);
    return;
  }
  // Measured once the dialog is on the screen and has stood still there for a second (the
  // window manager's last word on it), however long a busy machine takes to show it.
  sRect place;
  if (!host->Shown() || !host->WindowRect(place.x, place.y, place.w, place.h)) {
    s.since = 0;
    return;
  }
  if (s.since == 0 || place.x != s.place.x || place.y != s.place.y || place.w != s.place.w ||
      place.h != s.place.h) {
    s.place = place;
    s.since = now;
    return;
  }
  if (now - s.since < 1000) return;
  const std::string pointer = Output("xdotool getmouselocation");
  s.pointerX = Reported(pointer, "x:");
  s.pointerY = Reported(pointer, "y:");
  if (s.measure) s.measure(*host);
  s.clicked = true;
  Output("xdotool click 1");
}

sRect Control(platform::cHostDialog& host, int id) {
  sRect r;
  host.ControlRect(id, r.x, r.y, r.w, r.h);
  return r;
}

// The game window at its place on a screen of its own in a fresh copy of the test program,
// managed by the desktop's window manager, or by none, the desktop as given; the toolkit not
// started.
void OnGameScreen(const sDesktop& desktop, const std::function<void()>& checks) {
  OnManagedScreen(desktop.width, desktop.height, [&](const cTempFolder&) {
    setenv("GDK_SCALE", desktop.scale, 1);
    g_pDesktop = &desktop;
    platform::sVideoMode mode;
    mode.strTitle = "game window";
    std::string error;
    ASSERT_TRUE(platform::OpenVideo(mode, &error)) << error;
    platform::SetWindowPosition(desktop.gameX, desktop.gameY);
    for (int i = 0; i < 50; ++i) {
      platform::PumpVideoEvents();
      platform::SleepMs(10);
    }
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(platform::WindowClientRect(x, y, w, h));
    ASSERT_EQ(x, desktop.gameX);
    ASSERT_EQ(y, desktop.gameY);
    std::filesystem::create_directory("user_data");
    cScopedGlobal<HWND> window(g_MainWnd.m_hWnd, static_cast<HWND>(&g_MainWnd));
    g_seen = sSeen{};
    ASSERT_FALSE(platform::DialogToolkitStarted());
    checks();
  }, desktop.manager);
}

int RunMeasured(cDlg& dialog) {
  g_seen.dialog = &dialog;
  const cScopedGlobal service(&platform::SetDialogIdleService, &MeasureThenClick);
  const int code = dialog.DoModal(0);
  g_seen.dialog = nullptr;
  return code;
}

// Where the dialog's constructor put the pointer, before the dialog shows (nothing follows the
// dialog's frame yet): over the point (dx, dy) of its layout, at the desktop's scale, from the
// frame's corner at (x, y), or at the screen's edge where that point lies past it.
void ExpectPointerPutBeforeShowing(int x, int y, int dx, int dy) {
  const std::string pointer = Output("xdotool getmouselocation");
  EXPECT_EQ(Reported(pointer, "x:"), std::min(x + dx * g_pDesktop->Scale(), g_pDesktop->width - 1))
      << pointer;
  EXPECT_EQ(Reported(pointer, "y:"), std::min(y + dy * g_pDesktop->Scale(), g_pDesktop->height - 1))
      << pointer;
}

// The dialog stands where it was asked to, to the pixel the toolkit's scale can reach, where its
// frame fits on the screen there; else it lies on the screen. Mutter's frame window holds a
// border of a few pixels round the frame it draws, which it does not count in the frame's
// widths it gives (_NET_FRAME_EXTENTS): the dialog stands within that of its place there.
void ExpectPlace(int x, int y, const sFrameRect& frame) {
  const int border = g_pDesktop->manager == eWindowManager::kMutter ? 3 : 0;
  EXPECT_GE(frame.left, 0) << g_seen.place;
  EXPECT_GE(frame.top, 0) << g_seen.place;
  EXPECT_LE(frame.right, g_pDesktop->width) << g_seen.place;
  EXPECT_LE(frame.bottom, g_pDesktop->height) << g_seen.place;
  if (x + frame.right - frame.left <= g_pDesktop->width) {
    EXPECT_NEAR(g_seen.place.x, x, border) << g_seen.place;
  } else {
    EXPECT_NEAR(frame.right, g_pDesktop->width, border) << g_seen.place << ": moved inside, flush";
  }
  if (y + frame.bottom - frame.top <= g_pDesktop->height) {
    EXPECT_NEAR(g_seen.place.y, y, border) << g_seen.place;
  } else {
    EXPECT_NEAR(frame.bottom, g_pDesktop->height, border)
        << g_seen.place << ": moved inside, flush";
  }
}

class DialogPlaces : public ::testing::TestWithParam<sDesktop> {};

void ExpectTheStartDialogsPointerOnStartAndAClickThereStarts(const sDesktop& desktop) {
  OnGameScreen(desktop, [&] {
    cScopedGlobal<std::int32_t> japanese(g_SystemIni.English, 0);
    cScopedGlobal<cBootData> boot(g_BootData, cBootData());
    cScopedGlobal<std::string> title(g_SystemData.m_strTitle, "start dialog");
    sRect start, hint, group;
    sFrameRect frame;
    g_seen.measure = [&](platform::cHostDialog& host) {
      FrameOnScreen(WindowNamed(host.WindowTitle()), frame);
      start = Control(host, IDC_OK);
      hint = Control(host, cStartDlg::IDC_HINT);
      group = Control(host, cStartDlg::IDC_GROUP);
    };
    cStartDlg dialog;
    const int x = desktop.gameX + 320 - 187, y = desktop.gameY + 240 - 136;
    ExpectPointerPutBeforeShowing(x, y, 181, 198);
    const int code = RunMeasured(dialog);
    ASSERT_TRUE(g_seen.clicked);
    ExpectPlace(x, y, frame);
    // On Start as it stands on the screen, whatever frame the window manager drew (or none).
    EXPECT_TRUE(start.Holds(g_seen.pointerX, g_seen.pointerY))
        << "Start at " << start << ", the pointer at " << g_seen.pointerX << "," << g_seen.pointerY;
    EXPECT_TRUE(group.Holds(hint)) << "the note at " << hint << ", its frame at " << group;
    EXPECT_EQ(code, 1);
    EXPECT_EQ(g_BootData.m_bNoAsk, 0);
    EXPECT_EQ(ReadBytes("user_data/Boot.dat"), cBytes().I32(821).I32(2).I32(1).I32(0).I32(0).data);
  });
}

TEST_P(DialogPlaces, TheStartDialogsPointerLandsOnStartAndAClickThereStarts) {
  ExpectTheStartDialogsPointerOnStartAndAClickThereStarts(GetParam());
}

void ExpectTheNameBoxsPointerOnOkAndItsNameTyped(const sDesktop& desktop) {
  OnGameScreen(desktop, [&] {
    cScopedGlobal<int> windowed(g_bWindowMode, 1);
    cScopedGlobal<eGameKind> kind(g_SceneManager.m_nGameKind, GAME_OPTION);
    cScopedGlobal<std::string> name(g_OptionData.m_strRankName, "abc");
    sRect ok;
    sFrameRect frame;
    g_seen.measure = [&](platform::cHostDialog& host) {
      // Without a caption, and with no title to find it by: the box is its own frame.
      EXPECT_FALSE(host.HasCaption());
      int x = 0, y = 0, w = 0, h = 0;
      host.WindowRect(x, y, w, h);
      frame = sFrameRect{x, y, x + w, y + h};
      ok = Control(host, IDC_OK);
      // Typed at the keyboard: the box has it, its name selected.
      Output("xdotool type --delay 30 xyz");
    };
    cNameEntryDlg dialog;
    const int x = desktop.gameX + 240, y = desktop.gameY + 220;
    ExpectPointerPutBeforeShowing(x, y, 80, 65);
    const int code = RunMeasured(dialog);
    ASSERT_TRUE(g_seen.clicked);
    ExpectPlace(x, y, frame);
    EXPECT_TRUE(ok.Holds(g_seen.pointerX, g_seen.pointerY))
        << "OK at " << ok << ", the pointer at " << g_seen.pointerX << "," << g_seen.pointerY;
    EXPECT_EQ(code, 1);
    EXPECT_EQ(g_OptionData.m_strRankName, "xyz");
  });
}

TEST_P(DialogPlaces, TheNameBoxsPointerLandsOnOkAndAClickThereTakesTheName) {
  ExpectTheNameBoxsPointerOnOkAndItsNameTyped(GetParam());
}

// Where no window manager runs, no frame lies round the dialogs, and the name box takes the
// keyboard itself.
class DialogPlacesWithoutAWindowManager : public DialogPlaces {};
TEST_P(DialogPlacesWithoutAWindowManager, TheStartDialogsPointerLandsOnStartAndAClickThereStarts) {
  ExpectTheStartDialogsPointerOnStartAndAClickThereStarts(GetParam());
}
TEST_P(DialogPlacesWithoutAWindowManager, TheNameBoxsPointerLandsOnOkAndATypedNameIsTaken) {
  ExpectTheNameBoxsPointerOnOkAndItsNameTyped(GetParam());
}
INSTANTIATE_TEST_SUITE_P(Scales, DialogPlacesWithoutAWindowManager,
                         ::testing::Values(sDesktop{"1", 800, 600, "Scale1", 100, 60,
                                                    eWindowManager::kNone},
                                           sDesktop{"2", 1280, 720, "Scale2", 300, 120,
                                                    eWindowManager::kNone}),
                         [](const auto& info) { return std::string(info.param.name); });

// At scale 2 the start dialog does not fit below its place on a 1280x720 screen. With the game
// window's client at 401,370 on an 800x600 screen each dialog lies past the screen's corner,
// and so does the point the pointer is asked to go to.
INSTANTIATE_TEST_SUITE_P(
    Scales, DialogPlaces,
    ::testing::Values(sDesktop{"1", 1280, 1024, "Scale1"}, sDesktop{"2", 1280, 1024, "Scale2"},
                      sDesktop{"2", 1280, 720, "Scale2On1280x720"},
                      sDesktop{"1", 800, 600, "Scale1PastTheCorner", 401, 370},
                      sDesktop{"2", 800, 600, "Scale2PastTheCorner", 401, 370}),
    [](const auto& info) { return std::string(info.param.name); });

// Under mutter, whose frame's title bar is taller than openbox's.
class DialogPlacesUnderMutter : public DialogPlaces {};
TEST_P(DialogPlacesUnderMutter, TheStartDialogsPointerLandsOnStartAndAClickThereStarts) {
  ExpectTheStartDialogsPointerOnStartAndAClickThereStarts(GetParam());
}
INSTANTIATE_TEST_SUITE_P(Scales, DialogPlacesUnderMutter,
                         ::testing::Values(sDesktop{"1", 1280, 1024, "Scale1", 100, 120,
                                                    eWindowManager::kMutter},
                                           sDesktop{"2", 1280, 720, "Scale2", 100, 120,
                                                    eWindowManager::kMutter}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
