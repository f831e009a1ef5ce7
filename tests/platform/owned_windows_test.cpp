// The dialogs, file choosers and message boxes of the program under a window manager, as on a
// player's desktop: each belongs to the game window, so the window manager keeps it above the
// game window and gives it the focus where the player activates or clicks the game window; and
// what reaches the game window meanwhile is not acted on once the dialog has closed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dialog_host.h"
#include "platform/file_chooser.h"
#include "platform/input.h"
#include "platform/message_box.h"
#include "platform/video.h"
#include "tests/support/fresh_process.h"
#include "tests/support/managed_display.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_commands.h"

namespace {

std::uint64_t ActiveWindow() { return Number(Output("xdotool getactivewindow"), 10); }

// The window it is transient for (WM_TRANSIENT_FOR); 0 where it is for none.
std::uint64_t OwnerOf(std::uint64_t window) {
  const std::string out = Output("xprop -id " + std::to_string(window) + " WM_TRANSIENT_FOR");
  const std::size_t hash = out.find("# 0x");
  return hash == std::string::npos ? 0 : Number(out.substr(hash + 2), 16);
}

// True when a lies above b in the window manager's stacking order.
bool Above(std::uint64_t a, std::uint64_t b) {
  std::istringstream list(Output("xprop -root _NET_CLIENT_LIST_STACKING"));
  std::string word;
  int at = 0, posA = -1, posB = -1;
  while (list >> word) {  // bottom to top: "... = 0x400007, 0x600003"
    if (word.rfind("0x", 0) != 0) continue;
    const std::uint64_t id = Number(word, 16);
    if (id == a) posA = at;
    if (id == b) posB = at;
    ++at;
  }
  return posA > posB && posB >= 0;
}

// What the player does while the dialog is open, a step every tick of the dialog's loop.
struct sPlayer {
  platform::cHostDialog* dialog = nullptr;
  std::uint64_t game = 0, window = 0, owner = 0;
  int step = 0;
  std::uint64_t since = 0;
  bool backAfterClick = false, backAfterActivate = false, aboveGame = false;
};
sPlayer g_player;

// The dialog is the active window again within 20 seconds of what took it away.
bool DialogActiveAgain(bool& result) {
  if (platform::MonotonicMs() - g_player.since < 300) return false;
  if (ActiveWindow() == g_player.window) {
    result = true;
    return true;
  }
  return platform::MonotonicMs() - g_player.since > 20000;
}

void PlayerStep() {
  platform::PumpVideoEvents();  // the main loop's own turn: the game window's events come in
  sPlayer& p = g_player;
  const std::string game = std::to_string(p.game);
  switch (p.step) {
    case 0:  // the dialog on the screen, in the window manager's hands
      p.window = WindowNamed("owned dialog");
      if (p.window == 0 || ActiveWindow() != p.window) {
        if (platform::MonotonicMs() - p.since > 20000) ++p.step;  // goes on; the checks fail
        return;
      }
      p.owner = OwnerOf(p.window);
      Output("xdotool mousemove --window " + game + " 20 20 click 1");
      p.since = platform::MonotonicMs();
      ++p.step;
      return;
    case 1:
      if (!DialogActiveAgain(p.backAfterClick)) return;
      Output("xdotool windowactivate " + game);
      p.since = platform::MonotonicMs();
      ++p.step;
      return;
    case 2:
      if (!DialogActiveAgain(p.backAfterActivate)) return;
      p.aboveGame = Above(p.window, p.game);
      // Escape and Z sent to the game window itself.
      Output("xdotool key --window " + game + " Escape z");
      p.since = platform::MonotonicMs();
      ++p.step;
      return;
    case 3:
      if (platform::MonotonicMs() - p.since < 500) return;
      ++p.step;
      p.dialog->End(1);
      return;
  }
}

// The owner of the open chooser or message box, once it is on the screen.
std::uint64_t g_nOwner = 0;
bool g_bOwnerRead = false;
void ReadOwner(const std::string& title) {
  if (g_bOwnerRead) return;
  const std::uint64_t window = WindowNamed(title);
  if (window == 0) return;
  g_nOwner = OwnerOf(window);
  g_bOwnerRead = true;
}
void ReadChooserOwner(const std::string& title) {
  ReadOwner(title);
  if (g_bOwnerRead) platform::AnswerChooser("");
}
void ReadBoxOwner() {
  ReadOwner("owned box");
  if (g_bOwnerRead) platform::PressKeyInOpenBox(0x0D);
}

TEST(OwnedWindows, UnderAWindowManagerTheyStayAboveTheGameWindowAndTakeTheFocusBack) {
  OnManagedScreen(1024, 768, [](const cTempFolder& folder) {
    ASSERT_TRUE(platform::StartDialogToolkit());
    std::string error;
    platform::sVideoMode mode;
    mode.strTitle = "owned game";
    ASSERT_TRUE(platform::OpenVideo(mode, &error)) << error;
    platform::PumpVideoEvents();
    const std::uint64_t game = platform::VideoWindowX11Id();
    ASSERT_NE(game, 0u);

    {
      // The dialog: the player clicks the game window, then activates it, then presses Escape
      // and Z in it; then the dialog is answered.
      platform::cHostDialog dialog("owned dialog", 200, 100);
      dialog.AddEdit(1, 10, 10, 100, 20);
      g_player = sPlayer{};
      g_player.dialog = &dialog;
      g_player.game = game;
      g_player.since = platform::MonotonicMs();
      platform::SetDialogIdleService(&PlayerStep);
      EXPECT_EQ(dialog.RunModal(platform::sDialogEvents{}), 1);
      platform::SetDialogIdleService(nullptr);
      EXPECT_NE(g_player.window, 0u) << "the dialog never had the focus";
      EXPECT_EQ(g_player.owner, game);
      EXPECT_TRUE(g_player.backAfterClick) << "a click in the game window kept the focus there";
      EXPECT_TRUE(g_player.backAfterActivate) << "the game window, activated, kept the focus";
      EXPECT_TRUE(g_player.aboveGame);
      EXPECT_EQ(g_player.step, 4);
    }
    platform::PumpVideoEvents();
    platform::StartKeyFrame();
    EXPECT_FALSE(platform::IsKeyDownInFrame(platform::VK_ESCAPE));
    EXPECT_FALSE(platform::IsKeyDownInFrame(platform::VirtualKeyFromScancode(29)));  // Z
    platform::sWindowEvent event;
    bool escape = false;
    while (platform::PollWindowEvent(event)) escape |= event.kind == platform::eWindowEvent::Escape;
    EXPECT_FALSE(escape) << "an Escape pressed in the game window was kept";

    // The file chooser and the message box belong to the game window too.
    platform::sFileChoice choice;
    choice.folder = folder.HostPath();
    choice.title = "owned chooser";
    g_bOwnerRead = false;
    platform::SetChooserWatcher(&ReadChooserOwner);
    EXPECT_TRUE(platform::ChooseFiles(choice).empty());
    platform::SetChooserWatcher(nullptr);
    EXPECT_TRUE(g_bOwnerRead);
    EXPECT_EQ(g_nOwner, game) << "the chooser";

    g_bOwnerRead = false;
    platform::SetMessageBoxesShown(true);
    platform::SetMessageBoxWatcher(&ReadBoxOwner);
    platform::ShowMessageBox("text", "owned box", platform::kBoxOk);
    platform::SetMessageBoxWatcher(nullptr);
    EXPECT_TRUE(g_bOwnerRead);
    EXPECT_EQ(g_nOwner, game) << "the message box";
    // The window stays open to the end of the copy (see the video tests).
  });
}

}  // namespace
