// Dialogs, boxes and choosers opened again and again in a run, each after keys the user pressed
// in the game window: each takes the keyboard as it opens, every time (a typed name is taken,
// Return answers it), under a window manager that keeps a window the user did not ask for from
// taking the keyboard (mutter), under one that gives it freely (openbox), and with none.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/video.h"
#include "tests/platform/typing_user.h"
#include "tests/support/fresh_process.h"
#include "tests/support/long_wait.h"
#include "tests/support/managed_display.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_commands.h"

namespace {

// The window showed telling the window manager that the user asked for it: with the time of the
// key in the game window that opened it, or a later one. One that keeps windows the user did not
// ask for from the keyboard gives it at once then, not after the program asks again.
void ExpectShownWithTheKeysTime(std::uint64_t key, const std::string& what) {
  EXPECT_GE(g_typing.userTime, key) << what << " showed with an older user time than the key's";
}

struct sDesktop {
  const char* name;
  eWindowManager manager;
};
void PrintTo(const sDesktop& d, std::ostream* out) { *out << d.name; }
class ReopenedDialogs : public ::testing::TestWithParam<sDesktop> {};

// The game window, and each dialog, box and chooser opened three times after a key in it.
void OpenEachThreeTimes(const cTempFolder& folder) {
  ASSERT_TRUE(platform::StartDialogToolkit());
  platform::sVideoMode mode;
  mode.strTitle = "reopening game";
  std::string error;
  ASSERT_TRUE(platform::OpenVideo(mode, &error)) << error;
  platform::SetWindowPosition(192, 144);
  const std::uint64_t game = platform::VideoWindowX11Id();

  for (int open = 1; open <= 3; ++open) {
    const std::string name = "name" + std::to_string(open);
    SCOPED_TRACE("open " + std::to_string(open));

    std::uint64_t key = PressAKeyInTheGame(game);
    std::string taken;
    const int code = RunTypedNameDialog(name, taken);
    ASSERT_TRUE(g_typing.focused) << "the dialog never had the keyboard";
    ExpectShownWithTheKeysTime(key, "the dialog");
    EXPECT_EQ(code, 1) << "Return did not answer the dialog";
    EXPECT_EQ(taken, name);

    key = PressAKeyInTheGame(game);
    const int answer = ShowTypedBox();
    ASSERT_TRUE(g_typing.focused) << "the box never had the keyboard";
    ExpectShownWithTheKeysTime(key, "the box");
    EXPECT_EQ(answer, platform::kAnswerYes) << "Return did not answer the box";

    key = PressAKeyInTheGame(game);
    const std::vector<std::string> chosen = ChooseTypedName(folder.HostPath(), name);
    ASSERT_TRUE(g_typing.focused) << "the chooser never had the keyboard";
    ExpectShownWithTheKeysTime(key, "the chooser");
    ASSERT_EQ(chosen.size(), 1u) << "Return did not answer the chooser";
    EXPECT_EQ(chosen[0].substr(chosen[0].rfind('/') + 1), name);
  }
  // The window stays open to the end of the copy (see the video tests).
}

TEST_P(ReopenedDialogs, TakeTheKeyboardEachTimeTheyOpenAfterKeysInTheGame) {
  OnManagedScreen(1024, 768, &OpenEachThreeTimes, GetParam().manager);
}

INSTANTIATE_TEST_SUITE_P(Desktops, ReopenedDialogs,
                         ::testing::Values(sDesktop{"Mutter", eWindowManager::kMutter},
                                           sDesktop{"Openbox", eWindowManager::kOpenbox},
                                           sDesktop{"NoWindowManager", eWindowManager::kNone}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
