// The game window and the program's dialogs, file choosers and message boxes on a desktop with a
// window manager that draws frames and no compositor: where a window moved over the game window
// uncovers it again while a dialog is open, the game window shows its last frame again, as it
// does when no dialog is open; and each dialog lies on the screen, frame included, whatever size
// the toolkit gives it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/dialog_fit.h"
#include "platform/dialog_host.h"
#include "platform/file_chooser.h"
#include "platform/font_resolution.h"
#include "platform/message_box.h"
#include "platform/text_codec.h"
#include "platform/video.h"
#include "tests/support/fresh_process.h"
#include "tests/support/long_wait.h"
#include "tests/platform/measured_dialog.h"
#include "tests/support/managed_display.h"
#include "tests/support/scoped_value.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_commands.h"

namespace {

constexpr int kScreenWidth = 1024, kScreenHeight = 768;

// The screen where the game window stands shows the last frame presented.
bool WindowShowsLastFrame() {
  std::vector<std::uint32_t> frame, shown;
  int w = 0, h = 0, x = 0, y = 0, sw = 0, sh = 0;
  return platform::LastPresentedFrame(frame, w, h) && platform::WindowClientRect(x, y, sw, sh) &&
         sw == w && sh == h && ScreenPixels(x, y, w, h, shown) && shown == frame;
}

// ... within the longest wait, the main loop answering the window's events meanwhile as it does.
bool MainLoopShowsLastFrame() {
  return HoldsWithinLongWait([] {
    platform::PumpVideoEvents();
    platform::sWindowEvent event;
    while (platform::PollWindowEvent(event))
      if (event.kind == platform::eWindowEvent::Exposed) platform::RepresentLastFrame();
    return WindowShowsLastFrame();
  });
}

// Opens a file chooser on /tmp under the title; the watcher is called while it is open.
void RunChooser(const std::string& title, platform::ChooserWatcher watcher) {
  platform::sFileChoice choice;
  choice.folder = "/tmp";
  choice.title = title;
  const cScopedGlobal watching(&platform::SetChooserWatcher, watcher);
  platform::ChooseFiles(choice);
}

// A window is moved over the game window and away again, twice, while it is open: each time the
// game window shows its last frame again. One step a call from the open window's loop; true
// once done.
struct sCover {
  std::string title;
  std::uint64_t window = 0;
  int step = 0;
  std::uint64_t since = 0;
  int uncovered = 0;  // times the game window showed its frame again
  bool done = false;
};
sCover g_cover;

bool CoverStep() {
  sCover& c = g_cover;
  if (c.done) return true;
  const std::uint64_t now = platform::MonotonicMs();
  int gx = 0, gy = 0, gw = 0, gh = 0;
  platform::WindowClientRect(gx, gy, gw, gh);
  const std::string window = std::to_string(c.window);
  switch (c.step % 3) {
    case 0:  // over the game window
      if (c.window == 0) c.window = WindowNamed(c.title);
      if (c.window == 0) {
        if (now - c.since > kLongestWaitMs) c.done = true;  // never shown: the checks fail
        return c.done;
      }
      Output("xdotool windowmove " + std::to_string(c.window) + " " + std::to_string(gx) + " " +
             std::to_string(gy));
      c.since = now;
      ++c.step;
      return false;
    case 1:  // and away to the screen's corner, clear of the game window
      if (now - c.since < 500) return false;
      Output("xdotool windowmove " + window + " 0 0");
      c.since = now;
      ++c.step;
      return false;
    default: {
      const bool again = WindowShowsLastFrame();
      if (!again && now - c.since < kLongestWaitMs) return false;
      c.uncovered += again ? 1 : 0;
      c.since = now;
      if (++c.step == 6) c.done = true;
      return c.done;
    }
  }
}

platform::cHostDialog* g_pCovering = nullptr;
void CoverThenEndDialog() {
  if (CoverStep() && g_pCovering) g_pCovering->End(1);
}
void CoverThenCancelChooser(const std::string&) {
  // Once on the screen, made small enough to lie clear of the game window in the screen's other
  // corner.
  static std::uint64_t s_nResizedAt = 0;
  if (g_cover.step == 0 && g_cover.window == 0) {
    if (!platform::ChooserAwaitsAnswer()) return;
    if (s_nResizedAt == 0) {
      platform::ResizeOpenChooser(600, 450);
      s_nResizedAt = platform::MonotonicMs();
    }
    int w = 0, h = 0;
    const bool small = platform::ChooserWindowSize(w, h) && w <= 700 && h <= 500;
    if (!small && platform::MonotonicMs() - s_nResizedAt < kLongestWaitMs) return;
  }
  if (CoverStep()) platform::AnswerChooser("");
}
void CoverThenAnswerBox() {
  if (CoverStep()) platform::PressKeyInOpenBox(0x0D);
}

TEST(DesktopDialogs, WhileOneIsOpenTheUncoveredGameWindowShowsItsLastFrame) {
  OnManagedScreen(kScreenWidth, kScreenHeight, [](const cTempFolder&) {
    ASSERT_TRUE(platform::StartDialogToolkit());
    // A small game window, so that the dialogs can be moved clear of it.
    const platform::sVideoMode mode{.nWidth = 160, .nHeight = 120, .strTitle = "covered game"};
    std::string error;
    ASSERT_TRUE(platform::OpenVideo(mode, &error)) << error;
    // In the screen's bottom right corner; the dialogs are moved to the top left one.
    platform::SetWindowPosition(kScreenWidth - 200, kScreenHeight - 160);
    std::vector<std::uint32_t> pixels(160 * 120);
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x)
        pixels[static_cast<std::size_t>(y) * 160 + x] =
            static_cast<std::uint32_t>((x * 255 / 159) << 16 | (y * 255 / 119) << 8 | 0x40);
    ASSERT_TRUE(platform::SubmitFrame(pixels.data(), 160 * 4, 160, 120,
                                      platform::eFrameFormat::X8R8G8B8, nullptr));
    ASSERT_TRUE(platform::PresentPendingFrame());
    ASSERT_TRUE(MainLoopShowsLastFrame()) << "the frame never reached the screen";

    enum eModal { kDialog, kChooser, kBox };
    for (eModal modal : {kDialog, kChooser, kBox}) {
      g_cover = sCover{};
      g_cover.since = platform::MonotonicMs();
      if (modal == kDialog) {
        g_cover.title = "covering dialog";
        platform::cHostDialog dialog(g_cover.title, 300, 200);
        g_pCovering = &dialog;
        const cScopedGlobal service(&platform::SetDialogIdleService, &CoverThenEndDialog);
        dialog.RunModal(platform::sDialogEvents{});
        g_pCovering = nullptr;
      } else if (modal == kChooser) {
        g_cover.title = "covering chooser";
        RunChooser(g_cover.title, &CoverThenCancelChooser);
      } else {
        g_cover.title = "covering box";
        platform::SetMessageBoxesShown(true);
        platform::SetMessageBoxWatcher(&CoverThenAnswerBox);
        platform::ShowMessageBox("text", g_cover.title, platform::kBoxOk);
        platform::SetMessageBoxWatcher(nullptr);
        platform::SetMessageBoxesShown(false);
      }
      EXPECT_NE(g_cover.window, 0u) << g_cover.title << " never showed";
      EXPECT_EQ(g_cover.uncovered, 2) << g_cover.title;
      ASSERT_TRUE(MainLoopShowsLastFrame()) << "after " << g_cover.title;
    }
    // The window stays open to the end of the copy (see the video tests).
  });
}

// The chooser lies on the screen, its frame included, where the user's settings remember a size
// larger than the screen for every program's choosers, and where it is given one while it shows.
struct sChooserFrame {
  int step = 0;
  int openedW = 0, openedH = 0;
  cLongWait wait;
  bool measured = false, resized = false;
  sFrameRect opened, grown;
};
sChooserFrame g_frame;

bool OnScreen(const sFrameRect& r) {
  return r.left >= 0 && r.top >= 0 && r.right <= kScreenWidth && r.bottom <= kScreenHeight;
}

void MeasureChooserFrame(const std::string& title) {
  sChooserFrame& f = g_frame;
  int w = 0, h = 0;
  if (!platform::ChooserAwaitsAnswer() || !platform::ChooserWindowSize(w, h)) return;
  // As the user sees it, once the fit has acted: measured, given a larger size, measured again
  // once the size has changed.
  if (f.step == 0) {
    f.measured = FrameOnScreen(WindowNamed(title), f.opened);
    if (!f.wait.Over(f.measured && OnScreen(f.opened))) return;
    f.openedW = w;
    f.openedH = h;
    platform::ResizeOpenChooser(kScreenWidth + 100, kScreenHeight + 100);
    f.wait.Restart();
    f.step = 1;
  } else if (f.step == 1) {
    f.resized = FrameOnScreen(WindowNamed(title), f.grown);
    // Changed, unless it opened as large as the screen allows.
    const sFrameRect& o = f.opened;
    const bool largest = o.right - o.left >= kScreenWidth && o.bottom - o.top >= kScreenHeight;
    const bool changed = largest || w != f.openedW || h != f.openedH;
    if (!f.wait.Over(changed && f.resized && OnScreen(f.grown))) return;
    f.step = 2;
    platform::AnswerChooser("");
  }
}

void ExpectOnScreen(const sFrameRect& r, const std::string& what) {
  EXPECT_GE(r.left, 0) << what;
  EXPECT_GE(r.top, 0) << what;
  EXPECT_LE(r.right, kScreenWidth) << what;
  EXPECT_LE(r.bottom, kScreenHeight) << what << ": the frame's bottom edge is below the screen";
}

TEST(DesktopDialogs, TheChoosersFrameLiesOnTheScreen) {
  OnManagedScreen(kScreenWidth, kScreenHeight, [](const cTempFolder&) {
    ASSERT_TRUE(platform::StartDialogToolkit());
    ASSERT_TRUE(platform::StoreChooserSize(kScreenWidth + 72, kScreenHeight + 54));
    g_frame = sChooserFrame{};
    RunChooser("framed chooser", &MeasureChooserFrame);
    ASSERT_TRUE(g_frame.measured);
    ExpectOnScreen(g_frame.opened, "as opened");
    ASSERT_TRUE(g_frame.resized);
    ExpectOnScreen(g_frame.grown, "given a larger size");
  });
}

// A size the user or the program asks for while the chooser opens at a remembered size larger
// than the screen, right as it shows or soon after, is the size it keeps: holding the chooser
// inside the work area never undoes it.
struct sAskedSize {
  int afterMs = 0;
  std::uint64_t mappedAt = 0, hasSince = 0;
  bool asked = false, answered = false;
  cLongWait wait;
  int width = 0, height = 0;
};
sAskedSize g_asked;
// Well inside the screen, and wider than the chooser's narrowest (which grows with the length of
// the folder's path shown in its bar).
constexpr int kAskedWidth = 800, kAskedHeight = 600;

void AskSizeAsTheChooserOpens(const std::string&) {
  sAskedSize& a = g_asked;
  int w = 0, h = 0;
  if (!platform::ChooserWindowSize(w, h)) return;
  const std::uint64_t now = platform::MonotonicMs();
  if (a.mappedAt == 0) a.mappedAt = now;
  if (!a.asked && now - a.mappedAt >= static_cast<std::uint64_t>(a.afterMs)) {
    platform::ResizeOpenChooser(kAskedWidth, kAskedHeight);
    a.asked = true;
    return;
  }
  if (!a.asked || a.answered) return;
  a.width = w;
  a.height = h;
  // Once it has the size asked, it keeps it while the fit goes on checking it.
  const bool has = w == kAskedWidth && h == kAskedHeight;
  if (!has) a.hasSince = 0;
  if (has && a.hasSince == 0) a.hasSince = now;
  if (!a.wait.Over(has && now - a.hasSince >= 1500)) return;
  a.answered = true;
  platform::AnswerChooser("");
}

TEST(DesktopDialogs, ASizeAskedAsTheChooserOpensIsKept) {
  OnManagedScreen(kScreenWidth, kScreenHeight, [](const cTempFolder&) {
    ASSERT_TRUE(platform::StartDialogToolkit());
    for (int afterMs : {0, 20, 100}) {
      ASSERT_TRUE(platform::StoreChooserSize(kScreenWidth + 72, kScreenHeight + 54));
      g_asked = sAskedSize{};
      g_asked.afterMs = afterMs;
      RunChooser("resized chooser", &AskSizeAsTheChooserOpens);
      EXPECT_EQ(g_asked.width, kAskedWidth) << "asked " << afterMs << " ms after it showed";
      EXPECT_EQ(g_asked.height, kAskedHeight) << "asked " << afterMs << " ms after it showed";
    }
  });
}

// The desktop's font and resolution change while the chooser is open, as a settings daemon
// changes them over XSETTINGS (each change lays the chooser out anew, and the toolkit gives it
// the size the user's settings remember, larger than the screen): the chooser's size stays
// within the screen throughout, and once the changes stop its frame lies on the screen.
struct sSettingsChanges {
  std::string file;
  pid_t daemon = -1;
  int changes = 0;
  std::uint64_t changedAt = 0, stoppedAt = 0;
  int widest = 0, highest = 0;
  cLongWait settled;
  bool measured = false, answered = false;
  sFrameRect frame;
};
sSettingsChanges g_settings;

void WriteDesktopSettings(const std::string& file, int change) {
  // A larger font and resolution, and back.
  const bool large = change % 2 == 1;
  if (FILE* f = std::fopen(file.c_str(), "w")) {
    std::fprintf(f, "Gtk/FontName \"%s\"\nXft/DPI %d\n", large ? "Sans 12" : "Sans 10",
                 (large ? 120 : 96) * 1024);
    std::fclose(f);
  }
}

void ChangeSettingsUnderChooser(const std::string& title) {
  sSettingsChanges& c = g_settings;
  int w = 0, h = 0;
  if (!platform::ChooserWindowSize(w, h)) return;
  c.widest = std::max(c.widest, w);
  c.highest = std::max(c.highest, h);
  const std::uint64_t now = platform::MonotonicMs();
  if (c.changes < 15) {
    if (now - c.changedAt < 300) return;
    WriteDesktopSettings(c.file, ++c.changes);
    kill(c.daemon, SIGHUP);
    c.changedAt = now;
    if (c.changes == 15) c.stoppedAt = now;
  } else if (!c.answered && now - c.stoppedAt >= 2000) {
    // Settled after the last change: its frame lies on the screen.
    c.measured = FrameOnScreen(WindowNamed(title), c.frame);
    if (!c.settled.Over(c.measured && OnScreen(c.frame))) return;
    c.answered = true;
    platform::AnswerChooser("");
  }
}

// A settings daemon serving the display the settings of file; its process.
pid_t StartSettingsDaemon(const std::string& file) {
  const pid_t daemon = fork();
  if (daemon == 0) {
    execlp("xsettingsd", "xsettingsd", "-c", file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  platform::SleepMs(300);  // time for the daemon to take the display's settings
  return daemon;
}

TEST(DesktopDialogs, TheChoosersFrameLiesOnTheScreenWhileTheDesktopsFontAndResolutionChange) {
  TW_NEEDS(ProgramInstalled("xsettingsd"), "xsettingsd");
  OnManagedScreen(kScreenWidth, kScreenHeight, [](const cTempFolder& folder) {
    g_settings = sSettingsChanges{};
    g_settings.file = folder.HostPath() + "/xsettingsd.conf";
    WriteDesktopSettings(g_settings.file, 0);
    g_settings.daemon = StartSettingsDaemon(g_settings.file);
    ASSERT_GT(g_settings.daemon, 0);
    platform::PinFontResolution(0);  // the fonts follow the desktop's resolution, as a user's do
    ASSERT_TRUE(platform::StartDialogToolkit());
    ASSERT_TRUE(platform::StoreChooserSize(kScreenWidth + 72, kScreenHeight + 54));
    RunChooser("chooser under changing settings", &ChangeSettingsUnderChooser);
    const bool running = waitpid(g_settings.daemon, nullptr, WNOHANG) == 0;
    kill(g_settings.daemon, SIGTERM);
    waitpid(g_settings.daemon, nullptr, 0);
    EXPECT_TRUE(running) << "xsettingsd ended early";
    EXPECT_EQ(g_settings.changes, 15);
    EXPECT_LE(g_settings.widest, kScreenWidth);
    EXPECT_LE(g_settings.highest, kScreenHeight);
    ASSERT_TRUE(g_settings.measured);
    ExpectOnScreen(g_settings.frame, "after the changes");
  });
}

// Runs checks at the desktop's scales 1 and 2, each on a managed screen of its own, with the
// scale the toolkit draws at (it starts at that scale).
template <class F>
void AtEachScale(F&& checks) {
  for (const char* scale : {"1", "2"}) {
    SCOPED_TRACE(std::string("GDK_SCALE=") + scale);
    OnManagedScreen(kScreenWidth, kScreenHeight, [&](const cTempFolder&) {
      setenv("GDK_SCALE", scale, 1);
      ASSERT_EQ(platform::DialogScale(), std::atoi(scale));
      checks(platform::DialogScale());
    });
  }
}

// The height of a label in a group box, which lays its label out at the height its text takes.
int LabelHeight() {
  platform::cHostDialog dialog("label", 300, 100);
  dialog.AddGroupBox(1, "group", 10, 10, 200, 60);
  dialog.AddLabel(2, "short", 20, 30, 170, 20);
  return RunMeasured(dialog).second[3];
}

// A pinned font resolution holds whatever resolution the desktop's settings daemon gives: a
// label that follows a desktop at 192 dots per inch grows, and pinned at 96 it is as high as
// where the desktop gives none.
TEST(DesktopDialogs, APinnedFontResolutionHoldsWhateverTheDesktopGives) {
  TW_NEEDS(ProgramInstalled("xsettingsd"), "xsettingsd");
  OnManagedScreen(kScreenWidth, kScreenHeight, [](const cTempFolder& folder) {
    platform::PinFontResolution(0);
    const int alone = LabelHeight();  // a desktop that gives no resolution: 96
    const std::string file = folder.HostPath() + "/xsettingsd.conf";
    if (FILE* f = std::fopen(file.c_str(), "w")) {
      std::fprintf(f, "Xft/DPI %d\n", 192 * 1024);
      std::fclose(f);
    }
    const pid_t daemon = StartSettingsDaemon(file);
    ASSERT_GT(daemon, 0);
    // Once the daemon serves the display, which takes it a while.
    int followed = 0;
    HoldsWithinLongWait([&] { return (followed = LabelHeight()) > alone; });
    platform::PinFontResolution(96);
    const int pinned = LabelHeight();
    const bool running = waitpid(daemon, nullptr, WNOHANG) == 0;
    kill(daemon, SIGTERM);
    waitpid(daemon, nullptr, 0);
    ASSERT_TRUE(running) << "xsettingsd ended early";
    EXPECT_GT(alone, 0);
    EXPECT_GT(followed, alone) << "the desktop's 192 dots per inch were not followed";
    EXPECT_EQ(pinned, alone);
  });
}

// The user drags a dialog partly past the screen's edge (the window manager moves it as asked):
// it stays where the user put it.
struct sDragged {
  platform::cHostDialog* dialog = nullptr;
  std::uint64_t window = 0;
  int step = 0;
  cLongWait wait;
  std::uint64_t arrivedAt = 0;
  bool measured = false;
  sFrameRect before, after;
};
sDragged g_dragged;

// Where the user dragged the dialog's window (its own area's corner, as xdotool moves it).
constexpr int kDraggedX = kScreenWidth - 100, kDraggedY = kScreenHeight - 80;

void DragDialogPastTheEdge() {
  sDragged& d = g_dragged;
  if (d.step == 0) {
    // Settled where the program showed it, framed by the window manager: the user drags it.
    if (d.window == 0) d.window = WindowNamed("dragged dialog");
    const sFrameRect last = d.before;
    const bool framed = d.window != 0 && FrameOnScreen(d.window, d.before) &&
                        Output("xprop -id " + std::to_string(d.window) + " _NET_FRAME_EXTENTS")
                                .find('=') != std::string::npos;
    const bool still = d.before.left == last.left && d.before.top == last.top &&
                       d.before.right == last.right && d.before.bottom == last.bottom;
    if (!d.wait.OverOnceSettled(framed && still, 1000)) return;
    if (!framed) return d.dialog->End(0);
    Output("xdotool windowmove " + std::to_string(d.window) + " " + std::to_string(kDraggedX) +
           " " + std::to_string(kDraggedY));
    d.wait.Restart();
    d.step = 1;
  } else {
    // Once the window manager has moved it there, it stays there while the fit goes on checking.
    d.measured = FrameOnScreen(d.window, d.after);
    const bool there = d.measured && d.after.right > kScreenWidth && d.after.bottom > kScreenHeight;
    const std::uint64_t now = platform::MonotonicMs();
    if (!there) d.arrivedAt = 0;
    if (there && d.arrivedAt == 0) d.arrivedAt = now;
    if (d.wait.Over(there && now - d.arrivedAt >= 1500)) d.dialog->End(1);
  }
}

TEST(DesktopDialogs, ADialogTheUserDragsPastTheEdgeStaysThere) {
  AtEachScale([](int factor) {
    platform::cHostDialog dialog("dragged dialog", 300 / factor, 200 / factor);
    g_dragged = sDragged{};
    g_dragged.dialog = &dialog;
    {
      const cScopedGlobal service(&platform::SetDialogIdleService, &DragDialogPastTheEdge);
      EXPECT_EQ(dialog.RunModal(platform::sDialogEvents{}), 1);
    }
    ASSERT_TRUE(g_dragged.measured) << "the dialog never showed";
    const sFrameRect& r = g_dragged.after;
    EXPECT_GT(r.right, kScreenWidth) << "the dialog was brought back to " << r.left << ","
                                     << r.top;
    EXPECT_GT(r.bottom, kScreenHeight);
    EXPECT_NEAR(r.left, kDraggedX, 20);
    EXPECT_NEAR(r.top, kDraggedY, 40);
  });
}

// A box naming a file whose name is one long word (255 letters, as a replay's name may be)
// wraps it, as the first start's question, shorter but in characters wider than the font's
// average, wraps where the screen is narrow: the box lies on the screen, frame included, and its
// buttons are clicked there as the user clicks them, on a small screen as on a larger one.
struct sLongBox {
  std::string title;
  cLongWait wait;
  bool measured = false, clicked = false;
  sFrameRect frame;
  int button[4] = {-1, -1, 0, 0};  // x, y, width, height
  int width = 0, height = 0;       // the screen's
};
sLongBox g_longBox;

void ClickYesInLongBox() {
  sLongBox& b = g_longBox;
  int x = 0, y = 0, w = 0, h = 0;
  if (!b.clicked && platform::OpenBoxButtonRect(platform::kAnswerYes, x, y, w, h)) {
    // Once the fit has acted: the box's frame on the screen, Yes inside it.
    b.measured = FrameOnScreen(WindowNamed(b.title), b.frame);
    const sFrameRect& f = b.frame;
    const bool fitted = b.measured && f.left >= 0 && f.top >= 0 && f.right <= b.width &&
                        f.bottom <= b.height && x >= f.left && y >= f.top && x + w <= f.right &&
                        y + h <= f.bottom;
    // ... and settled there, Yes included.
    const int* last = b.button;
    const bool still = x == last[0] && y == last[1] && w == last[2] && h == last[3];
    if (!b.wait.OverOnceSettled(fitted && still, 1000)) {
      b.button[0] = x;
      b.button[1] = y;
      b.button[2] = w;
      b.button[3] = h;
      return;
    }
    b.button[0] = x;
    b.button[1] = y;
    b.button[2] = w;
    b.button[3] = h;
    Output("xdotool mousemove " + std::to_string(x + w / 2) + " " + std::to_string(y + h / 2) +
           " click 1");
    b.clicked = true;
    b.wait.Restart();
  } else if (b.wait.Over(false)) {
    platform::PressKeyInOpenBox(0x1B);  // the click missed: the box is closed, answering No
  }
}

TEST(DesktopDialogs, ABoxWiderThanTheScreenWrapsToLieOnItAndItsButtonsAreReached) {
  const std::string longName =
      "The replay could not be saved as \"" + std::string(245, 'r') + ".rpl4_821\". Replace it?";
  const std::string question =
      platform::Cp932ToUtf8("データが存在しません！デフォルトデータを作成しますか？\n");
  for (const auto& [width, height, scale, text] :
       {std::tuple{800, 600, "1", &longName}, std::tuple{1024, 768, "1", &longName},
        std::tuple{800, 600, "2", &longName}, std::tuple{1024, 768, "2", &longName},
        std::tuple{1280, 720, "2", &longName}, std::tuple{800, 600, "2", &question}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " at scale " + scale +
                 (text == &question ? ", the first start's question" : ", a long name"));
    OnManagedScreen(width, height, [width = width, height = height, scale = scale,
                                    text = text](const cTempFolder&) {
      setenv("GDK_SCALE", scale, 1);
      ASSERT_TRUE(platform::StartDialogToolkit());
      g_longBox = sLongBox{};
      g_longBox.title = "wide box";
      g_longBox.width = width;
      g_longBox.height = height;
      platform::SetMessageBoxesShown(true);
      platform::SetMessageBoxWatcher(&ClickYesInLongBox);
      const int answer = platform::ShowMessageBox(*text, g_longBox.title, platform::kBoxYesNo);
      platform::SetMessageBoxWatcher(nullptr);
      platform::SetMessageBoxesShown(false);
      ASSERT_TRUE(g_longBox.measured);
      const sFrameRect& r = g_longBox.frame;
      EXPECT_GE(r.left, 0);
      EXPECT_GE(r.top, 0);
      EXPECT_LE(r.right, width) << "the box is " << r.right - r.left << " pixels wide";
      EXPECT_LE(r.bottom, height);
      const int* button = g_longBox.button;
      EXPECT_TRUE(button[0] >= 0 && button[1] >= 0 && button[0] + button[2] <= width &&
                  button[1] + button[3] <= height)
          << "Yes lies at " << button[0] << "," << button[1] << " (" << button[2] << "x"
          << button[3] << ")";
      EXPECT_EQ(answer, platform::kAnswerYes) << "clicked where Yes lies";
    });
  }
}

// A dialog is placed, and the pointer moved, in the screen's own pixels, as the game window's
// place is given, whatever scale the desktop draws the toolkit's windows at: the dialog's frame
// stands where it was put, its size counts the screen's pixels, and the pointer lands on the
// pixel asked for.
struct sPlaced {
  platform::cHostDialog* dialog = nullptr;
  cLongWait wait;
  int x = 0, y = 0, w = 0, h = 0;  // the dialog's place and size as it reports them
  sFrameRect frame;
  bool seen = false;
  std::string pointer;
};
sPlaced g_placed;

void MeasurePlacedDialog() {
  sPlaced& p = g_placed;
  if (!p.dialog) return;
  // Once it stands where it was put, framed.
  p.dialog->WindowRect(p.x, p.y, p.w, p.h);
  p.seen = FrameOnScreen(WindowNamed("placed dialog"), p.frame);
  if (!p.wait.Over(p.seen && p.frame.left == 302 && p.frame.top == 206 && p.x == 302 &&
                   p.y == 206))
    return;
  platform::MovePointer(p.x + 181, p.y + 197);
  p.pointer = Output("xdotool getmouselocation");
  p.dialog->End(1);
}

TEST(DesktopDialogs, PlacesAndPointerMovesAreInScreenPixelsAtEveryScale) {
  AtEachScale([](int factor) {
    g_placed = sPlaced{};
    platform::cHostDialog dialog("placed dialog", 200, 100);
    dialog.Move(302, 206);
    g_placed.dialog = &dialog;
    {
      const cScopedGlobal service(&platform::SetDialogIdleService, &MeasurePlacedDialog);
      dialog.RunModal(platform::sDialogEvents{});
    }
    ASSERT_TRUE(g_placed.seen);
    EXPECT_EQ(g_placed.frame.left, 302);
    EXPECT_EQ(g_placed.frame.top, 206);
    EXPECT_EQ(g_placed.x, 302);
    EXPECT_EQ(g_placed.y, 206);
    EXPECT_EQ(g_placed.w, 200 * factor);
    EXPECT_EQ(g_placed.h, 100 * factor);
    EXPECT_EQ(g_placed.pointer.substr(0, g_placed.pointer.find(" screen")), "x:483 y:403")
        << g_placed.pointer;
  });
}

// The one conversion between the toolkit's pixels and the screen's at twice the scale: a screen
// pixel between two of the toolkit's goes toward the top left, on either side of the screen's
// origin (a place left of or above a monitor), and back.
TEST(DesktopDialogs, AtTwiceTheScaleAScreenPixelBetweenTwoOfTheToolkitsGoesTowardTheTopLeft) {
  OnManagedScreen(800, 600, [](const cTempFolder&) {
    setenv("GDK_SCALE", "2", 1);
    ASSERT_EQ(platform::DialogScale(), 2);
    const std::pair<int, int> cases[] = {{0, 0},   {1, 0},   {2, 1},   {3, 1},   {-1, -1},
                                         {-2, -1}, {-3, -2}, {-4, -2}, {-5, -3}, {-601, -301}};
    for (const auto& [screen, toolkit] : cases) {
      EXPECT_EQ(platform::ToToolkit(screen), toolkit) << screen;
      EXPECT_EQ(platform::ToScreen(toolkit), toolkit * 2) << toolkit;
    }
  });
}

// A shown dialog that grows past the screen's corner is moved inside by the fit, its frame flush
// with the screen's right and bottom edges to the pixel; it stood first where it was put, to the
// pixel, at an odd place too: at either scale.
struct sGrown {
  platform::cHostDialog* dialog = nullptr;
  cLongWait wait;
  cScreenLooks looks;
  int step = 0;
  bool placed = false, grown = false;
  sFrameRect before, after;
};
sGrown g_grown;

// Where the growing dialog is put.
constexpr int kGrowingX = kScreenWidth - 323, kGrowingY = kScreenHeight - 227;

void GrowPastTheCorner() {
  sGrown& g = g_grown;
  if (!g.looks.Due()) return;
  if (g.step == 0) {
    // Once it stands where it was put: it grows.
    g.placed = FrameOnScreen(WindowNamed("growing dialog"), g.before);
    if (!g.wait.Over(g.placed && g.before.left == kGrowingX && g.before.top == kGrowingY)) return;
    g.dialog->SetClientSize(400 / platform::DialogScale(), 300 / platform::DialogScale());
    g.wait.Restart();
    g.step = 1;
  } else if (g.step == 1) {
    // Once grown, flush with the corner.
    g.grown = FrameOnScreen(WindowNamed("growing dialog"), g.after);
    const sFrameRect& r = g.after;
    if (!g.wait.Over(g.grown && r.right == kScreenWidth && r.bottom == kScreenHeight &&
                     r.right - r.left >= 400 && r.bottom - r.top >= 300))
      return;
    g.step = 2;
    g.dialog->End(1);
  }
}

TEST(DesktopDialogs, ADialogThatGrowsPastTheScreensCornerEndsFlushWithIt) {
  AtEachScale([](int factor) {
    platform::cHostDialog dialog("growing dialog", 200 / factor, 100 / factor);
    dialog.Move(kGrowingX, kGrowingY);
    g_grown = sGrown{};
    g_grown.dialog = &dialog;
    const cScopedGlobal service(&platform::SetDialogIdleService, &GrowPastTheCorner);
    EXPECT_EQ(dialog.RunModal(platform::sDialogEvents{}), 1);
    ASSERT_TRUE(g_grown.placed) << "the dialog never showed";
    EXPECT_EQ(g_grown.before.left, kGrowingX);
    EXPECT_EQ(g_grown.before.top, kGrowingY);
    ASSERT_TRUE(g_grown.grown);
    const sFrameRect& r = g_grown.after;
    EXPECT_EQ(r.right, kScreenWidth) << "the frame's left edge at " << r.left;
    EXPECT_EQ(r.bottom, kScreenHeight) << "the frame's top edge at " << r.top;
    EXPECT_GE(r.right - r.left, 400);
    EXPECT_GE(r.bottom - r.top, 300);
  });
}

// The window manager ends (killed) while a dialog is open whose button the pointer was put on:
// the dialog's own area stays where the user saw it, without the frame, and the pointer on the
// button.
struct sOrphaned {
  platform::cHostDialog* dialog = nullptr;
  cManagedDisplay* screen = nullptr;
  int step = 0;
  cLongWait wait;
  std::uint64_t heldSince = 0;
  int before[4] = {0, 0, 0, 0}, after[4] = {0, 0, 0, 0};  // the button: x, y, width, height
  int pointerX = -1, pointerY = -1;
};
sOrphaned g_orphaned;
constexpr int kOrphanedX = 301, kOrphanedY = 203;

void LoseTheWindowManager() {
  sOrphaned& o = g_orphaned;
  int* b = o.before;
  if (o.step == 0) {
    // Standing where it was put, in the window manager's frame: the pointer goes on the button.
    int x = 0, y = 0, w = 0, h = 0;
    o.dialog->WindowRect(x, y, w, h);
    o.dialog->ControlRect(1, b[0], b[1], b[2], b[3]);
    // Its own area below the frame's top, under the window manager's title bar, and the window
    // told the frame's widths.
    const std::uint64_t window = WindowNamed("orphaned dialog");
    // (Within the border mutter's frame window holds round the frame it draws.)
    const bool framed = std::abs(x - kOrphanedX) <= 3 && std::abs(y - kOrphanedY) <= 3 &&
                        b[1] - platform::ToScreen(140) > y &&
                        window != 0 &&
                        Output("xprop -id " + std::to_string(window) + " _NET_FRAME_EXTENTS")
                                .find('=') != std::string::npos;
    // ... and so for a while, as a user sees it before the window manager goes.
    if (!o.wait.OverOnceSettled(framed, 1000)) return;
    if (!framed) return o.dialog->End(0);
    const int dx = b[0] + b[2] / 2 - x, dy = b[1] + b[3] / 2 - y;
    platform::MovePointerIntoDialog(x, y, platform::ToToolkit(dx), platform::ToToolkit(dy));
    o.dialog->HoldPointerOn(1);
    o.screen->StopWindowManager();
    o.wait.Restart();
    o.step = 1;
    return;
  }
  // Without it: the button where it was, the pointer on it, while the fit goes on checking.
  int* a = o.after;
  o.dialog->ControlRect(1, a[0], a[1], a[2], a[3]);
  const std::string pointer = Output("xdotool getmouselocation");
  o.pointerX = Reported(pointer, "x:");
  o.pointerY = Reported(pointer, "y:");
  const bool kept = std::equal(a, a + 4, b) && o.pointerX >= a[0] && o.pointerX < a[0] + a[2] &&
                    o.pointerY >= a[1] && o.pointerY < a[1] + a[3];
  const std::uint64_t now = platform::MonotonicMs();
  if (!kept) o.heldSince = 0;
  if (kept && o.heldSince == 0) o.heldSince = now;
  if (o.wait.Over(kept && now - o.heldSince >= 1500)) o.dialog->End(1);
}

TEST(DesktopDialogs, ADialogStaysWhereItStoodWithThePointerOnItsButtonWhenTheWindowManagerEnds) {
  for (const eWindowManager manager : {eWindowManager::kOpenbox, eWindowManager::kMutter}) {
  SCOPED_TRACE(manager == eWindowManager::kMutter ? "mutter" : "openbox");
  OnManagedScreen(kScreenWidth, kScreenHeight, [](const cTempFolder&, cManagedDisplay& screen) {
    ASSERT_TRUE(platform::StartDialogToolkit());
    platform::cHostDialog dialog("orphaned dialog", 300, 200);
    dialog.AddButton(1, "Start", 100, 140, 100, 40);
    dialog.Move(kOrphanedX, kOrphanedY);
    g_orphaned = sOrphaned{};
    g_orphaned.dialog = &dialog;
    g_orphaned.screen = &screen;
    {
      const cScopedGlobal service(&platform::SetDialogIdleService, &LoseTheWindowManager);
      ASSERT_EQ(dialog.RunModal(platform::sDialogEvents{}), 1) << "never framed where it was put";
    }
    const int* b = g_orphaned.before;
    const int* a = g_orphaned.after;
    EXPECT_EQ(a[0], b[0]) << "the button was at " << b[0] << "," << b[1];
    EXPECT_EQ(a[1], b[1]) << "the button was at " << b[0] << "," << b[1];
    EXPECT_TRUE(g_orphaned.pointerX >= a[0] && g_orphaned.pointerX < a[0] + a[2] &&
                g_orphaned.pointerY >= a[1] && g_orphaned.pointerY < a[1] + a[3])
        << "the pointer at " << g_orphaned.pointerX << "," << g_orphaned.pointerY
        << ", the button at " << a[0] << "," << a[1] << " " << a[2] << "x" << a[3];
  }, manager);
  }
}

// The game window opened, the toolkit started after it, and the window destroyed by another
// program (`xdotool windowclose`).
::testing::AssertionResult DestroyGameWindowAfterTheToolkitStarts() {
  platform::sVideoMode mode;
  mode.strTitle = "destroyed game";
  std::string error;
  if (!platform::OpenVideo(mode, &error)) return ::testing::AssertionFailure() << error;
  if (!platform::StartDialogToolkit()) return ::testing::AssertionFailure() << "no toolkit";
  const std::uint64_t window = platform::VideoWindowX11Id();
  if (window == 0) return ::testing::AssertionFailure() << "no X window";
  platform::PumpVideoEvents();
  Output("xdotool windowclose " + std::to_string(window));
  return ::testing::AssertionSuccess();
}

// Another program destroys the game window (`xdotool windowclose`), after the toolkit put its
// own X error handler in place: the window's loop takes it as the close box, once; showing a
// frame and closing the video system afterwards name the dead window without ending the
// program, and without waiting for it.
TEST(DesktopDialogs, AGameWindowDestroyedFromOutsideIsACloseRequest) {
  OnManagedScreen(kScreenWidth, kScreenHeight, [](const cTempFolder&) {
    ASSERT_TRUE(DestroyGameWindowAfterTheToolkitStarts());
    bool waiting = false;
    for (const std::uint64_t start = platform::MonotonicMs();
         platform::MonotonicMs() - start < kLongestWaitMs && !waiting; platform::SleepMs(10)) {
      platform::PumpVideoEvents();
      waiting = platform::WindowCloseWaiting();
    }
    EXPECT_TRUE(waiting) << "the destruction was not taken as a close request";
    int closes = 0;
    platform::sWindowEvent event;
    while (platform::PollWindowEvent(event)) closes += event.kind == platform::eWindowEvent::Close;
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(platform::WindowCloseWaiting()) << "taken once";
    std::vector<std::uint32_t> frame(640 * 480, 0x336699);
    platform::SubmitFrame(frame.data(), 640 * 4, 640, 480, platform::eFrameFormat::X8R8G8B8,
                          nullptr);
    platform::PresentPendingFrame();
    platform::RaiseVideoWindow();
    platform::CloseVideo();
  });
}

// The toolkit puts its own X error handler in place, which passes over errors on other
// connections than its own; the game window's is put back after it. A request that names the
// game window after another program destroyed it, made before the destruction's event is read,
// tells the program that the window is gone: closing the video system then leaves the dead
// window alone, and the close request stands for the program's loop.
TEST(DesktopDialogs, AfterTheToolkitStartsARequestNamingTheDestroyedGameWindowFindsItGone) {
  OnManagedScreen(kScreenWidth, kScreenHeight, [](const cTempFolder&) {
    ASSERT_TRUE(DestroyGameWindowAfterTheToolkitStarts());
    // The window's picture is read (a request naming it) until the server refuses; no event is
    // read meanwhile.
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    bool refused = false;
    for (const std::uint64_t start = platform::MonotonicMs();
         platform::MonotonicMs() - start < kLongestWaitMs && !refused; platform::SleepMs(10))
      refused = !platform::ReadDisplayedWindowPixels(pixels, w, h);
    ASSERT_TRUE(refused);
    platform::CloseVideo();
    EXPECT_TRUE(platform::WindowCloseWaiting())
        << "the error naming the destroyed window went past the game window's handler";
  });
}

// On small screens drawn at twice the scale (1280x720 and 800x600, the toolkit's own pixels
// 640x360 and 400x300), each chooser, as the game opens it (a folder, a type of file, and for a
// save a name proposed), lies on the screen, its frame included, with nothing remembered of its
// size, and so do its buttons: under a window manager and without one.
struct sSmallScreen {
  int width = 0, height = 0;
  cLongWait wait;
  bool measured = false, answered = false;
  sFrameRect frame;
};
sSmallScreen g_small;

void MeasureOnSmallScreen(const std::string& title) {
  sSmallScreen& s = g_small;
  if (s.answered || !platform::ChooserAwaitsAnswer()) return;
  // Once the fit has acted: its frame on the screen.
  s.measured = FrameOnScreen(WindowNamed(title), s.frame);
  const sFrameRect& r = s.frame;
  if (!s.wait.Over(s.measured && r.left >= 0 && r.top >= 0 && r.right <= s.width &&
                   r.bottom <= s.height))
    return;
  s.answered = true;
  platform::AnswerChooser("");
}

TEST(DesktopDialogs, AtTwiceTheScaleTheChoosersLieOnASmallScreen) {
  for (const auto& [width, height, manager, name] :
       {std::tuple{1280, 720, eWindowManager::kOpenbox, "openbox"},
        std::tuple{800, 600, eWindowManager::kOpenbox, "openbox"},
        std::tuple{800, 600, eWindowManager::kMutter, "mutter"},
        std::tuple{800, 600, eWindowManager::kNone, "no window manager"}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " under " + name);
    OnManagedScreen(width, height, [width = width, height = height](const cTempFolder&) {
      setenv("GDK_SCALE", "2", 1);
      ASSERT_TRUE(platform::StartDialogToolkit());
      for (bool save : {false, true}) {
        g_small = sSmallScreen{};
        g_small.width = width;
        g_small.height = height;
        platform::sFileChoice choice;
        choice.save = save;
        choice.folder = "/tmp";
        choice.title = save ? "small save" : "small open";
        choice.filters = {platform::sFileFilter{"Replay (*.rpl4_821)", {"*.rpl4_821"}}};
        if (save) choice.proposal = "replay.rpl4_821";
        {
          const cScopedGlobal watcher(&platform::SetChooserWatcher, &MeasureOnSmallScreen);
          platform::ChooseFiles(choice);
        }
        ASSERT_TRUE(g_small.measured) << choice.title;
        const sFrameRect& r = g_small.frame;
        EXPECT_GE(r.left, 0) << choice.title;
        EXPECT_GE(r.top, 0) << choice.title;
        EXPECT_LE(r.right, width) << choice.title << ": " << r.left << ".." << r.right;
        EXPECT_LE(r.bottom, height) << choice.title << ": " << r.top << ".." << r.bottom;
      }
    }, manager);
  }
}

}  // namespace
