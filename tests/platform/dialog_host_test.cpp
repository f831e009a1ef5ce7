#include "platform/dialog_host.h"

#include <gtest/gtest.h>

#include "../support/close_signal.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/video.h"

namespace {

TEST(FileChooser, SavedNamesWithoutExtensionGetTheWholeDefaultOne) {
  using platform::WithDefaultExtension;
  EXPECT_EQ(WithDefaultExtension("/g/replay", "rpl4_821"), "/g/replay.rpl4_821");
  EXPECT_EQ(WithDefaultExtension("/g/replay.rpl4_500", "rpl4_821"), "/g/replay.rpl4_500");
  EXPECT_EQ(WithDefaultExtension("/g.d/replay", "rpl4_821"), "/g.d/replay.rpl4_821");
  EXPECT_EQ(WithDefaultExtension("/g/replay", ""), "/g/replay");
}

TEST(FileChooser, FilterPatternsIgnoreCase) {
  EXPECT_EQ(platform::CaselessPattern("*.stg4_*"), "*.[sS][tT][gG]4_*");
}

// The chooser's window fits on the screen (its buttons stay reachable), whatever size the
// toolkit would give it by default.
int g_nChooserW = 0, g_nChooserH = 0;
void MeasureAndCancel(const std::string&) {
  int w = 0, h = 0;
  static int ticks = 0;
  if (!platform::ChooserWindowSize(w, h)) {  // not on the screen yet
    ticks = 0;
    return;
  }
  if (++ticks < 50) return;  // as the user sees it, once the window has settled
  ticks = 0;
  g_nChooserW = w;
  g_nChooserH = h;
  platform::AnswerChooser("");
}

TEST(FileChooser, OpensNoLargerThanTheScreensWorkArea) {
  if (!platform::StartDialogToolkit()) GTEST_SKIP() << "no display";
  int x = 0, y = 0, areaW = 0, areaH = 0;
  ASSERT_TRUE(platform::MonitorWorkArea(x, y, areaW, areaH));
  platform::SetChooserWatcher(&MeasureAndCancel);
  for (bool save : {true, false}) {
    platform::sFileChoice choice;
    choice.save = save;
    choice.folder = "/tmp";
    choice.title = save ? "save" : "open";
    g_nChooserW = g_nChooserH = 0;
    EXPECT_TRUE(platform::ChooseFiles(choice).empty());
    EXPECT_GT(g_nChooserW, 0) << choice.title;
    EXPECT_LE(g_nChooserW, areaW) << choice.title;
    EXPECT_LE(g_nChooserH, areaH) << choice.title;
  }
  platform::SetChooserWatcher(nullptr);
}

// A close signal from outside while a chooser or a dialog waits for the user: it gives way at
// once (a chooser as cancelled, a dialog through its own close handling, or ended when that
// handling keeps it open) and the signal stays for the program's loop to take.
TEST(FileChooser, ACloseSignalCancelsTheOpenChooser) {
  if (!platform::StartDialogToolkit()) GTEST_SKIP() << "no display";
  for (bool save : {true, false}) {
    platform::sFileChoice choice;
    choice.save = save;
    choice.folder = "/tmp";
    choice.title = save ? "save" : "open";
    RunWhileCloseSignalArrives([&] { EXPECT_TRUE(platform::ChooseFiles(choice).empty()); });
  }
}

TEST(HostDialog, ACloseSignalClosesTheOpenDialog) {
  if (!platform::StartDialogToolkit()) GTEST_SKIP() << "no display";
  for (bool closes : {true, false}) {
    platform::cHostDialog dialog("dialog", 200, 100);
    dialog.AddEdit(1, 10, 10, 100, 20);
    platform::sDialogEvents events;
    int closeCalls = 0;
    // A dialog that ends on its close box, and one that stays open.
    events.close = [&] {
      ++closeCalls;
      if (closes) dialog.End(7);
    };
    RunWhileCloseSignalArrives([&] { EXPECT_EQ(dialog.RunModal(events), closes ? 7 : 0); });
    EXPECT_EQ(closeCalls, 1);
  }
}

// The time a chooser or a dialog is open counts as waiting for the user, not as the program's
// own work: the user answers each after 200 ms.
void AnswerChooserLater(const std::string&) {
  platform::SleepMs(200);
  platform::AnswerChooser("");
}
platform::cHostDialog* g_pAnswered = nullptr;
void AnswerDialogLater() {
  platform::SleepMs(200);
  if (g_pAnswered) g_pAnswered->End(1);
}

TEST(HostDialog, ItsTimeOnTheScreenCountsAsWaitingForTheUser) {
  if (!platform::StartDialogToolkit()) GTEST_SKIP() << "no display";
  std::uint64_t waited = platform::MsWaitedForUser();
  platform::SetChooserWatcher(&AnswerChooserLater);
  platform::sFileChoice choice;
  choice.folder = "/tmp";
  choice.title = "open";
  EXPECT_TRUE(platform::ChooseFiles(choice).empty());
  platform::SetChooserWatcher(nullptr);
  EXPECT_GE(platform::MsWaitedForUser() - waited, 200u);

  waited = platform::MsWaitedForUser();
  platform::cHostDialog dialog("dialog", 200, 100);
  g_pAnswered = &dialog;
  platform::SetDialogIdleService(&AnswerDialogLater);
  EXPECT_EQ(dialog.RunModal(platform::sDialogEvents{}), 1);
  platform::SetDialogIdleService(nullptr);
  g_pAnswered = nullptr;
  EXPECT_GE(platform::MsWaitedForUser() - waited, 200u);
}

// What the player does in the game window while a dialog or a chooser is open is not acted on
// once it has closed: no Escape for the main window, no key down or pressed in the next frame;
// a key held before and let go meanwhile is up. The game window taking the focus meanwhile is
// told once, so that the open window can take it back.
constexpr int kScanA = 4, kScanZ = 29, kScanEscape = 41;
int g_nPlayerTicks = 0;
platform::cHostDialog* g_pModal = nullptr;
bool PlayerInGameWindow() {
  if (++g_nPlayerTicks != 20) return g_nPlayerTicks > 40;
  platform::SimulateKeyEvent(kScanEscape, true);
  platform::SimulateKeyEvent(kScanZ, true);
  platform::SimulateKeyEvent(kScanZ, false);
  platform::SimulateKeyEvent(kScanA, false);
  return false;
}
void PlayerThenCancel(const std::string&) {
  if (PlayerInGameWindow()) platform::AnswerChooser("");
}
void PlayerThenClose() {
  platform::PumpVideoEvents();
  if (PlayerInGameWindow() && g_pModal) g_pModal->End(0);
}

TEST(ModalWindows, WhatReachesTheGameWindowMeanwhileIsDropped) {
  if (!platform::StartDialogToolkit()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(platform::OpenVideo(platform::sVideoMode{}));
  platform::PumpVideoEvents();
  const int vkA = platform::VirtualKeyFromScancode(kScanA);
  const int vkZ = platform::VirtualKeyFromScancode(kScanZ);
  for (bool chooser : {false, true}) {
    platform::sWindowEvent event;
    while (platform::PollWindowEvent(event)) {
    }
    platform::ReleaseAllKeys();
    platform::SetKeyDown(vkA, true);
    platform::StartKeyFrame();
    g_nPlayerTicks = 0;
    if (chooser) {
      platform::sFileChoice choice;
      choice.folder = "/tmp";
      choice.title = "open";
      platform::SetChooserWatcher(&PlayerThenCancel);
      EXPECT_TRUE(platform::ChooseFiles(choice).empty());
      platform::SetChooserWatcher(nullptr);
    } else {
      platform::cHostDialog dialog("dialog", 200, 100);
      g_pModal = &dialog;
      platform::SetDialogIdleService(&PlayerThenClose);
      EXPECT_EQ(dialog.RunModal(platform::sDialogEvents{}), 0);
      platform::SetDialogIdleService(nullptr);
      g_pModal = nullptr;
    }
    ASSERT_GT(g_nPlayerTicks, 20) << chooser;
    platform::PumpVideoEvents();
    platform::StartKeyFrame();
    EXPECT_FALSE(platform::IsKeyDownInFrame(vkZ)) << chooser;
    EXPECT_FALSE(platform::IsKeyDownInFrame(platform::VK_ESCAPE)) << chooser;
    EXPECT_FALSE(platform::IsKeyDown(vkA)) << chooser;
    bool escape = false;
    while (platform::PollWindowEvent(event)) escape |= event.kind == platform::eWindowEvent::Escape;
    EXPECT_FALSE(escape) << chooser;
  }
  // Outside a modal window a key is the game's, and the focus is nobody's concern.
  platform::SimulateKeyEvent(kScanZ, true);
  platform::SimulateFocusGain();
  platform::PumpVideoEvents();
  EXPECT_TRUE(platform::IsKeyDown(vkZ));
  EXPECT_FALSE(platform::GameWindowTookFocus());
  {
    platform::cModalWindow modal;
    platform::SimulateFocusGain();
    EXPECT_TRUE(platform::GameWindowTookFocus());
    EXPECT_FALSE(platform::GameWindowTookFocus());  // told once
  }
  platform::ReleaseAllKeys();
  platform::CloseVideo();
}

}  // namespace
