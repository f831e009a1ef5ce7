#include "platform/dialog_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/close_signal.h"
#include "platform/clock.h"
#include "platform/dialog_fit.h"
#include "platform/file_chooser.h"
#include "platform/input.h"
#include "platform/message_box.h"
#include "platform/video.h"
#include "tests/platform/measured_dialog.h"
#include "tests/support/child_wait.h"
#include "tests/support/fresh_process.h"
#include "tests/support/long_wait.h"
#include "tests/support/needs.h"
#include "tests/support/scoped_value.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_home.h"
#include "tests/support/virtual_screen.h"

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
// toolkit gives it and whenever: the size the user's settings remember for every program's
// choosers, applied as the chooser opens, and a size given while it is on the screen.
int g_nChooserW = 0, g_nChooserH = 0, g_nResizedW = 0, g_nResizedH = 0;
int g_nGrowTo[2] = {0, 0};  // none: the chooser is measured as it opened
struct sMeasureStep {
  int step = 0;
  int largestW = 0, largestH = 0;  // the work area's size
  cLongWait wait;
};
sMeasureStep g_measure;
void MeasureAndCancel(const std::string&) {
  sMeasureStep& m = g_measure;
  int w = 0, h = 0;
  // As the user sees it, once the window has settled; given a size then, once it changed.
  if (!platform::ChooserAwaitsAnswer() || !platform::ChooserWindowSize(w, h)) return;
  if (m.step == 0) {
    g_nChooserW = w;
    g_nChooserH = h;
    m.step = g_nGrowTo[0] > 0 ? 1 : 2;
    if (m.step == 1) platform::ResizeOpenChooser(g_nGrowTo[0], g_nGrowTo[1]);
  } else if (m.step == 1) {
    g_nResizedW = w;
    g_nResizedH = h;
    // A chooser that opened as large as the area can be made no larger.
    const bool largest = g_nChooserW >= m.largestW && g_nChooserH >= m.largestH;
    if (!m.wait.Over(largest || w != g_nChooserW || h != g_nChooserH)) return;
    m.step = 2;
  }
  if (m.step != 2) return;
  m = sMeasureStep{};
  m.step = 3;  // answered
  platform::AnswerChooser("");
}

TEST(FileChooser, StaysNoLargerThanTheScreensWorkArea) {
  TW_NEEDS_DISPLAY(platform::StartDialogToolkit());
  int x = 0, y = 0, areaW = 0, areaH = 0;
  ASSERT_TRUE(platform::MonitorWorkArea(x, y, areaW, areaH));
  ASSERT_TRUE(platform::StoreChooserSize(areaW + 72, areaH + 54));
  g_nGrowTo[0] = areaW + 100;
  g_nGrowTo[1] = areaH + 100;
  const cScopedGlobal watcher(&platform::SetChooserWatcher, &MeasureAndCancel);
  for (bool save : {true, false}) {
    platform::sFileChoice choice;
    choice.save = save;
    choice.folder = "/tmp";
    choice.title = save ? "save" : "open";
    g_nChooserW = g_nChooserH = g_nResizedW = g_nResizedH = 0;
    g_measure = sMeasureStep{};
    g_measure.largestW = areaW;
    g_measure.largestH = areaH;
    EXPECT_TRUE(platform::ChooseFiles(choice).empty());
    EXPECT_GT(g_nChooserW, 0) << choice.title;
    EXPECT_LE(g_nChooserW, areaW) << choice.title;
    EXPECT_LE(g_nChooserH, areaH) << choice.title;
    EXPECT_GT(g_nResizedW, 0) << choice.title;
    EXPECT_LE(g_nResizedW, areaW) << choice.title << ", given a size on the screen";
    EXPECT_LE(g_nResizedH, areaH) << choice.title << ", given a size on the screen";
    ASSERT_TRUE(platform::StoreChooserSize(areaW + 72, areaH + 54));
  }
  platform::StoreChooserSize(-1, -1);
}

// The size the toolkit remembers for every program's choosers is the user's: the chooser, one the
// user resized included (at this program's scale, on this screen), leaves it as it was while it
// is open too, so that a player killed meanwhile leaves it as it was.
int g_nRememberedW = 0, g_nRememberedH = 0;
struct sResizeStep {
  int step = 0, openedW = 0, openedH = 0;
  cLongWait wait;
};
sResizeStep g_resize;
void ResizeAndCancel(const std::string&) {
  sResizeStep& r = g_resize;
  int w = 0, h = 0;
  if (!platform::ChooserAwaitsAnswer() || !platform::ChooserWindowSize(w, h)) return;
  if (r.step == 0) {
    r.openedW = w;
    r.openedH = h;
    platform::ResizeOpenChooser(w - 40, h - 30);
    r.step = 1;
  } else if (r.step == 1 && r.wait.Over(w != r.openedW || h != r.openedH)) {
    r.step = 2;  // resized by the user, and open still
    platform::StoredChooserSize(g_nRememberedW, g_nRememberedH);
    platform::AnswerChooser("");
  }
}

TEST(FileChooser, TheChooserLeavesTheRememberedSizeAsItWasWhileOpenAndAfter) {
  TW_NEEDS_DISPLAY(platform::StartDialogToolkit());
  ASSERT_TRUE(platform::StoreChooserSize(700, 500));
  platform::sFileChoice choice;
  choice.folder = "/tmp";
  choice.title = "open";
  g_nRememberedW = g_nRememberedH = 0;
  g_resize = sResizeStep{};
  {
    const cScopedGlobal watcher(&platform::SetChooserWatcher, &ResizeAndCancel);
    platform::ChooseFiles(choice);
  }
  EXPECT_EQ(g_nRememberedW, 700) << "while open";
  EXPECT_EQ(g_nRememberedH, 500) << "while open";
  int w = 0, h = 0;
  ASSERT_TRUE(platform::StoredChooserSize(w, h));
  EXPECT_EQ(w, 700);
  EXPECT_EQ(h, 500);
  platform::StoreChooserSize(-1, -1);
}

// A size another program's chooser left remembered that is too small for the chooser's parts
// (a run on a small screen, a user's shrinking) opens no smaller than the chooser needs: the
// size it has where nothing is remembered.
TEST(FileChooser, ASmallSizeRememberedOpensNoSmallerThanTheChooserNeeds) {
  TW_NEEDS_DISPLAY(platform::StartDialogToolkit());
  g_nGrowTo[0] = g_nGrowTo[1] = 0;  // the size measured is the one it opened at
  const cScopedGlobal watcher(&platform::SetChooserWatcher, &MeasureAndCancel);
  for (bool save : {true, false}) {
    platform::sFileChoice choice;
    choice.save = save;
    choice.folder = "/tmp";
    choice.title = save ? "save" : "open";
    ASSERT_TRUE(platform::StoreChooserSize(-1, -1));
    g_nChooserW = g_nChooserH = 0;
    g_measure = sMeasureStep{};
    platform::ChooseFiles(choice);
    const int ownW = g_nChooserW, ownH = g_nChooserH;
    ASSERT_GT(ownW, 200) << choice.title;
    ASSERT_GT(ownH, 150) << choice.title;
    ASSERT_TRUE(platform::StoreChooserSize(ownW / 2, ownH / 2));
    g_nChooserW = g_nChooserH = 0;
    g_measure = sMeasureStep{};
    platform::ChooseFiles(choice);
    EXPECT_GE(g_nChooserW, ownW) << choice.title << ", remembered " << ownW / 2 << "x" << ownH / 2;
    EXPECT_GE(g_nChooserH, ownH) << choice.title << ", remembered " << ownW / 2 << "x" << ownH / 2;
  }
  platform::StoreChooserSize(-1, -1);
}

// The save chooser as the game opens it for a replay, in folder, answered by watcher: the paths
// it gives back.
std::vector<std::string> SaveReplayWith(const std::string& folder,
                                        void (*watcher)(const std::string&)) {
  platform::sFileChoice choice;
  choice.save = true;
  choice.folder = folder;
  choice.title = "save";
  choice.defaultExtension = "rpl4_821";
  const cScopedGlobal answering(&platform::SetChooserWatcher, watcher);
  return platform::ChooseFiles(choice);
}

// A name typed into the save chooser is saved with the default extension, in the chooser's folder.
void SaveAsReplay(const std::string&) {
  if (platform::ChooserAwaitsAnswer()) platform::AnswerChooser("replay");
}

TEST(FileChooser, ANameSavedInItGetsTheDefaultExtension) {
  TW_NEEDS_DISPLAY(platform::StartDialogToolkit());
  cTempFolder folder;
  const std::vector<std::string> chosen = SaveReplayWith(folder.HostPath(), &SaveAsReplay);
  EXPECT_EQ(chosen, std::vector<std::string>{folder.HostPath() + "/replay.rpl4_821"});
}

// A folder's name typed into the save chooser enters that folder, as the toolkit's own answer
// does; the name typed there next is saved in it.
int g_nFolderStep = 0;
void TypeAFolderThenAName(const std::string&) {
  if (!platform::ChooserAwaitsAnswer()) return;
  if (g_nFolderStep < 2 && platform::AnswerChooser(g_nFolderStep == 0 ? "sub" : "replay"))
    ++g_nFolderStep;
}

TEST(FileChooser, AFolderNamedInTheSaveChooserIsEntered) {
  TW_NEEDS_DISPLAY(platform::StartDialogToolkit());
  cTempFolder folder;
  std::filesystem::create_directory(folder.HostPath() + "/sub");
  g_nFolderStep = 0;
  const std::vector<std::string> chosen = SaveReplayWith(folder.HostPath(), &TypeAFolderThenAName);
  EXPECT_EQ(chosen, std::vector<std::string>{folder.HostPath() + "/sub/replay.rpl4_821"});
}

// An open chooser answered the moment it shows, before it has read its folder (nothing in its
// list chosen yet), takes the answer: the toolkit's own check of what is chosen in the list does
// not hold the answer back. Should it be held back, the chooser is cancelled after a while so
// that the test ends and says so.
std::uint64_t g_nAnsweredAt = 0;
void OpenAtOnce(const std::string&) {
  int w = 0, h = 0;
  if (g_nAnsweredAt == 0 && platform::ChooserWindowSize(w, h)) {
    if (platform::AnswerChooser("b.stg4")) g_nAnsweredAt = platform::MonotonicMs();
  } else if (g_nAnsweredAt != 0 && platform::MonotonicMs() - g_nAnsweredAt > 10000) {
    platform::AnswerChooser("");
  }
}

TEST(FileChooser, AnOpenChooserAnsweredBeforeItReadsItsFolderTakesTheAnswer) {
  TW_NEEDS_DISPLAY(platform::StartDialogToolkit());
  cTempFolder folder;
  // Enough files that the chooser is still reading them when it is answered.
  for (int i = 0; i < 3000; ++i)
    std::ofstream(folder.HostPath() + "/a" + std::to_string(i) + ".stg4") << i;
  std::ofstream(folder.HostPath() + "/b.stg4") << "b";
  for (int round = 0; round < 3; ++round) {
    platform::sFileChoice choice;
    choice.folder = folder.HostPath();
    choice.title = "open";
    g_nAnsweredAt = 0;
    const cScopedGlobal watcher(&platform::SetChooserWatcher, &OpenAtOnce);
    const std::vector<std::string> chosen = platform::ChooseFiles(choice);
    EXPECT_EQ(chosen, std::vector<std::string>{folder.HostPath() + "/b.stg4"}) << "round " << round;
  }
}

// However a test program is started, its dialog and chooser tests leave the user's home alone:
// the toolkit's settings (the chooser's size), its list of recently used files, caches. Here
// the chooser tests run in a copy of this program given an empty home and nothing else.
TEST(TestHome, TheChooserTestsLeaveTheHomeTheyWereGivenAsItWas) {
  TW_NEEDS_DISPLAY(platform::StartDialogToolkit());
  cTempFolder home;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("HOME", home.HostPath().c_str(), 1);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "GSETTINGS_BACKEND", "DBUS_SESSION_BUS_ADDRESS", "NO_AT_BRIDGE",
                             cTestHome::kMarker})
      unsetenv(name);
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) dup2(quiet, 1);
    execl("/proc/self/exe", "platform_tests",
          "--gtest_filter=FileChooser.ANameSavedIn*:FileChooser.StaysNoLarger*",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = WaitForChild(child, 120000);  // only a hang takes this long
  if (status == -1) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the chooser tests failed";
  std::vector<std::string> written;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(home.HostPath(), ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    written.push_back(it->path().string());
  EXPECT_TRUE(written.empty()) << written.front();
}

// The toolkit's list of recently used files, which every desktop program reads, gets nothing from
// the game's save chooser: not the names typed into it (a name the game refuses, a name without
// the extension the game adds), which name files that do not exist. What the list held stays.
int g_nRecentStep = 0;
void TypeARefusedNameThenAPlainOne(const std::string&) {
  std::string question;
  if (platform::ChooserQuestion(question)) {
    platform::AnswerChooserQuestion(false);
    return;
  }
  if (!platform::ChooserAwaitsAnswer()) return;
  if (g_nRecentStep < 2 && platform::AnswerChooser(g_nRecentStep == 0 ? "r\xC3\xA9sum\xC3\xA9" : "plain"))
    ++g_nRecentStep;
}

TEST(FileChooser, NamesTypedIntoTheSaveChooserStayOutOfTheDesktopsRecentFiles) {
  InFreshProcess([] {
    cTempFolder data, folder;
    setenv("XDG_DATA_HOME", data.HostPath().c_str(), 1);
    const std::string recent = data.HostPath() + "/recently-used.xbel";
    const std::string users =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<xbel version=\"1.0\" xmlns:bookmark=\"http://www.freedesktop.org/standards/"
        "desktop-bookmarks\" xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">"
        "<bookmark href=\"file:///etc/hosts\" added=\"2020-01-01T00:00:00Z\" "
        "modified=\"2020-01-01T00:00:00Z\" visited=\"2020-01-01T00:00:00Z\"><info><metadata "
        "owner=\"http://freedesktop.org\"><mime:mime-type type=\"text/plain\"/>"
        "<bookmark:applications><bookmark:application name=\"editor\" exec=\"editor\" "
        "modified=\"2020-01-01T00:00:00Z\" count=\"1\"/></bookmark:applications></metadata>"
        "</info></bookmark></xbel>\n";
    std::ofstream(recent) << users;
    const std::string missing = StartDialogToolkitOnOwnScreen();
    TW_NEEDS(missing.empty(), missing);
    g_nRecentStep = 0;
    const std::vector<std::string> chosen =
        SaveReplayWith(folder.HostPath(), &TypeARefusedNameThenAPlainOne);
    EXPECT_EQ(chosen, std::vector<std::string>{folder.HostPath() + "/plain.rpl4_821"});
    // The toolkit writes its list a moment after a change: a dialog stays open meanwhile.
    {
      platform::cHostDialog wait("wait", 100, 50);
      static platform::cHostDialog* s_pWait = nullptr;
      static std::uint64_t s_nStart = 0;
      s_pWait = &wait;
      s_nStart = platform::MonotonicMs();
      const cScopedGlobal service(&platform::SetDialogIdleService, +[] {
        if (platform::MonotonicMs() - s_nStart > 1500) s_pWait->End(1);
      });
      wait.RunModal(platform::sDialogEvents{});
    }
    std::ifstream in(recent);
    const std::string held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(held, users);
  });
}

// A close signal from outside while a chooser or a dialog waits for the user: it gives way at
// once (a chooser as cancelled, a dialog through its own close handling, or ended when that
// handling keeps it open) and the signal stays for the program's loop to take.
TEST(FileChooser, ACloseSignalCancelsTheOpenChooser) {
  TW_NEEDS_DISPLAY(platform::StartDialogToolkit());
  for (bool save : {true, false}) {
    platform::sFileChoice choice;
    choice.save = save;
    choice.folder = "/tmp";
    choice.title = save ? "save" : "open";
    RunWhileCloseSignalArrives([&] { EXPECT_TRUE(platform::ChooseFiles(choice).empty()); });
  }
}

TEST(HostDialog, ACloseSignalClosesTheOpenDialog) {
  TW_NEEDS_DISPLAY(platform::StartDialogToolkit());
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

// A text longer than its label's width wraps inside it, also where it has no space: the label
// keeps the width the layout gives it, and the dialog its own.
TEST(HostDialog, ALongTextWrapsInsideItsLabel) {
  TW_NEEDS_DISPLAY(platform::StartDialogToolkit());
  std::string kanji = "\xE8\xA9\xB3\xE7\xB4\xB0";  // Japanese (UTF-8): no spaces at all
  for (int i = 0; i < 40; ++i) kanji += "\xE8\xA8\xAD";
  for (const std::string& shown : {std::string(255, 'r'), "a " + std::string(200, 'w'), kanji}) {
    platform::cHostDialog dialog("wrapping", 300, 120);
    dialog.AddLabel(1, shown, 10, 10, 200, 20);
    const sMeasuredDialog m = RunMeasured(dialog);
    EXPECT_EQ(m.first[2], 200) << shown.substr(0, 6);
    EXPECT_GT(m.first[3], 20) << "wrapped onto more lines";
    EXPECT_EQ(m.dialog[2], 300);
  }
}

// A group box whose label wraps onto more lines than the layout gave it grows downward to hold
// it, keeping below it the margin the layout kept; a group box whose controls fit keeps its
// height.
TEST(HostDialog, AGroupBoxGrowsToHoldItsWrappedLabel) {
  TW_NEEDS_DISPLAY(platform::StartDialogToolkit());
  for (const std::string& shown : {std::string("short"), "a " + std::string(120, 'w')}) {
    platform::cHostDialog dialog("grouped", 300, 200);
    dialog.AddGroupBox(1, "group", 10, 10, 200, 60);
    dialog.AddLabel(2, shown, 20, 30, 170, 20);  // 20 pixels of margin below it
    const sMeasuredDialog m = RunMeasured(dialog);
    const int* g = m.first;
    const int* l = m.second;
    const bool wraps = shown.size() > 5;
    EXPECT_EQ(l[3] > 20, wraps) << "the label is " << l[3] << " high";
    EXPECT_EQ(g[3], wraps ? l[1] + l[3] + 20 - g[1] : 60) << "the label ends at " << l[1] + l[3];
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
  TW_NEEDS_DISPLAY(platform::StartDialogToolkit());
  std::uint64_t waited = platform::MsWaitedForUser();
  {
    const cScopedGlobal watcher(&platform::SetChooserWatcher, &AnswerChooserLater);
    platform::sFileChoice choice;
    choice.folder = "/tmp";
    choice.title = "open";
    EXPECT_TRUE(platform::ChooseFiles(choice).empty());
  }
  EXPECT_GE(platform::MsWaitedForUser() - waited, 200u);

  waited = platform::MsWaitedForUser();
  platform::cHostDialog dialog("dialog", 200, 100);
  g_pAnswered = &dialog;
  {
    const cScopedGlobal service(&platform::SetDialogIdleService, &AnswerDialogLater);
    EXPECT_EQ(dialog.RunModal(platform::sDialogEvents{}), 1);
  }
  g_pAnswered = nullptr;
  EXPECT_GE(platform::MsWaitedForUser() - waited, 200u);
}

// What the player does in the game window while a dialog, a chooser or a message box is open is
// not acted on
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
void PlayerThenAnswer() {
  if (PlayerInGameWindow()) platform::PressKeyInOpenBox(0x0D);
}

TEST(ModalWindows, WhatReachesTheGameWindowMeanwhileIsDropped) {
  TW_NEEDS_DISPLAY(platform::StartDialogToolkit());
  ASSERT_TRUE(platform::OpenVideo(platform::sVideoMode{}));
  platform::PumpVideoEvents();
  const int vkA = platform::VirtualKeyFromScancode(kScanA);
  const int vkZ = platform::VirtualKeyFromScancode(kScanZ);
  enum eModal { kDialog, kChooser, kBox };
  for (eModal modal : {kDialog, kChooser, kBox}) {
    platform::sWindowEvent event;
    while (platform::PollWindowEvent(event)) {
    }
    platform::ReleaseAllKeys();
    platform::SetKeyDown(vkA, true);
    platform::StartKeyFrame();
    g_nPlayerTicks = 0;
    if (modal == kChooser) {
      platform::sFileChoice choice;
      choice.folder = "/tmp";
      choice.title = "open";
      const cScopedGlobal watcher(&platform::SetChooserWatcher, &PlayerThenCancel);
      EXPECT_TRUE(platform::ChooseFiles(choice).empty());
    } else if (modal == kBox) {
      platform::SetMessageBoxesShown(true);
      platform::SetMessageBoxWatcher(&PlayerThenAnswer);
      EXPECT_EQ(platform::ShowMessageBox("text", "box", platform::kBoxOk), platform::kAnswerOk);
      platform::SetMessageBoxWatcher(nullptr);
      platform::SetMessageBoxesShown(false);
    } else {
      platform::cHostDialog dialog("dialog", 200, 100);
      g_pModal = &dialog;
      const cScopedGlobal service(&platform::SetDialogIdleService, &PlayerThenClose);
      EXPECT_EQ(dialog.RunModal(platform::sDialogEvents{}), 0);
      g_pModal = nullptr;
    }
    ASSERT_GT(g_nPlayerTicks, 20) << modal;
    platform::PumpVideoEvents();
    platform::StartKeyFrame();
    EXPECT_FALSE(platform::IsKeyDownInFrame(vkZ)) << modal;
    EXPECT_FALSE(platform::IsKeyDownInFrame(platform::VK_ESCAPE)) << modal;
    EXPECT_FALSE(platform::IsKeyDown(vkA)) << modal;
    bool escape = false;
    while (platform::PollWindowEvent(event)) escape |= event.kind == platform::eWindowEvent::Escape;
    EXPECT_FALSE(escape) << modal;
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
