// Names the user types into the open chooser, however the chooser takes them: into its location
// field once it has opened (Ctrl+L), or typed into the list before that field opened (a name
// beginning with "." or "/" opens the field with what was typed). The chooser answers only with
// a file that is there: a name of nothing, or of a link to nothing, keeps it on the screen with a
// message saying so, and a file chosen then is taken. Under a window manager that keeps a window
// the user did not ask for from taking the keyboard (mutter), one that gives it freely (openbox),
// and none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/file_chooser.h"
#include "tests/platform/typing_user.h"
#include "tests/support/long_wait.h"
#include "tests/support/managed_display.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr const char* kTitle = "typed open chooser";

// What the open chooser did with the name typed: the messages it showed over itself, and
// whether it came back to the user after them.
struct sTypedOpen {
  std::vector<std::string> told;
  bool backAfterTold = false;
  std::uint64_t toldAt = 0;
};
sTypedOpen g_open;

// The user types the keys once the chooser has the keyboard; a message over it is read and
// answered; back at the chooser after it, the user opens a file that is there. Where nothing
// comes of the keys within the longest wait, the chooser is cancelled.
void TypeIntoOpenChooser(const std::string&) {
  std::string text;
  if (platform::ChooserQuestion(text)) {
    g_open.told.push_back(text);
    g_open.toldAt = platform::MonotonicMs();
    platform::AnswerChooserQuestion(false);
    return;
  }
  if (g_open.toldAt != 0) {
    if (platform::ChooserAwaitsAnswer()) {
      g_open.backAfterTold = true;
      platform::AnswerChooser("a.stg4");
    } else if (platform::MonotonicMs() - g_open.toldAt > kLongestWaitMs) {
      platform::AnswerChooser("");
    }
    return;
  }
  if (TypeOnceFocused()) platform::AnswerChooser("");
}

void TypeEachMissingName(const cTempFolder& folder) {
  ASSERT_TRUE(platform::StartDialogToolkit());
  const std::string at = folder.HostPath() + "/";
  std::ofstream(at + "a.stg4") << "a";
  ASSERT_EQ(::symlink("nowhere.stg4", (at + "gone.stg4").c_str()), 0);
  const struct {
    const char* way;
    std::vector<std::string> keys;
    const char* told;
  } cases[] = {
      {"typed before the location field opened",
       {"type --delay 30 ./missing.stg4", "key Return"},
       "missing.stg4"},
      {"typed into the location field",
       {"key ctrl+l", "type --delay 30 missing.stg4", "key Return"},
       "missing.stg4"},
      {"a link to nothing", {"type --delay 30 ./gone.stg4", "key Return"}, "gone.stg4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    g_open = sTypedOpen{};
    g_typing = sTyping{};
    g_typing.title = kTitle;
    g_typing.keys = c.keys;
    platform::sFileChoice choice;
    choice.folder = folder.HostPath();
    choice.title = kTitle;
    const platform::ChooserWatcher was = platform::SetChooserWatcher(&TypeIntoOpenChooser);
    const std::vector<std::string> chosen = platform::ChooseFiles(choice);
    platform::SetChooserWatcher(was);
    ASSERT_TRUE(g_typing.focused) << "the chooser never had the keyboard";
    ASSERT_EQ(g_open.told.size(), 1u)
        << "the chooser answered with " << (chosen.empty() ? "nothing" : chosen[0]);
    EXPECT_EQ(g_open.told[0], "There is no file named \"" + std::string(c.told) +
                                  "\". Please check the name and choose another file.");
    EXPECT_TRUE(g_open.backAfterTold) << "the chooser did not come back after its message";
    EXPECT_EQ(chosen, std::vector<std::string>{at + "a.stg4"});
  }
}

TEST(TypedOpenNames, KeepTheChooserUpWithAMessageUnderMutter) {
  OnManagedScreen(1024, 768, &TypeEachMissingName, eWindowManager::kMutter);
}
TEST(TypedOpenNames, KeepTheChooserUpWithAMessageUnderOpenbox) {
  OnManagedScreen(1024, 768, &TypeEachMissingName, eWindowManager::kOpenbox);
}
TEST(TypedOpenNames, KeepTheChooserUpWithAMessageWithoutAWindowManager) {
  OnManagedScreen(1024, 768, &TypeEachMissingName, eWindowManager::kNone);
}

// The user presses Open in a folder with no file to choose: the chooser stays up, and the
// file chosen then (made after the press) is the answer.
struct sEmptyOpen {
  bool pressed = false, left = false, back = false;
  std::string folder;
};
sEmptyOpen g_empty;

void OpenWithNothingChosen(const std::string&) {
  sEmptyOpen& e = g_empty;
  if (!e.pressed) {
    if (TypeOnceFocused()) platform::AnswerChooser("");
    e.pressed = g_typing.typedAt != 0;
    return;
  }
  // The press answers the chooser, which comes back to the user (not awaiting an answer for a
  // moment); then the user opens a file that is there.
  if (!e.left) {
    e.left = !platform::ChooserAwaitsAnswer();
    if (!e.left && platform::MonotonicMs() - g_typing.typedAt > kLongestWaitMs)
      platform::AnswerChooser("");
    return;
  }
  if (platform::ChooserAwaitsAnswer() && !e.back) {
    e.back = true;
    std::ofstream(e.folder + "/a.stg4") << "a";
    platform::AnswerChooser("a.stg4");
  }
}

TEST(TypedOpenNames, OpenWithNothingChosenKeepsTheChooserUp) {
  OnManagedScreen(1024, 768, [](const cTempFolder& folder) {
    ASSERT_TRUE(platform::StartDialogToolkit());
    g_empty = sEmptyOpen{};
    g_empty.folder = folder.HostPath() + "/empty";
    ASSERT_TRUE(std::filesystem::create_directory(g_empty.folder));
    g_typing = sTyping{};
    g_typing.title = kTitle;
    g_typing.keys = {"key alt+o"};
    platform::sFileChoice choice;
    choice.folder = g_empty.folder;
    choice.title = kTitle;
    const platform::ChooserWatcher was = platform::SetChooserWatcher(&OpenWithNothingChosen);
    const std::vector<std::string> chosen = platform::ChooseFiles(choice);
    platform::SetChooserWatcher(was);
    ASSERT_TRUE(g_typing.focused) << "the chooser never had the keyboard";
    EXPECT_TRUE(g_empty.back) << "the chooser did not come back after Open with nothing chosen";
    EXPECT_EQ(chosen, std::vector<std::string>{g_empty.folder + "/a.stg4"});
  });
}

}  // namespace
