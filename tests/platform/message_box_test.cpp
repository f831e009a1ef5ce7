#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../support/close_signal.h"
#include "../support/fresh_process.h"
#include "platform/glyph_source.h"
#include "tests/support/managed_display.h"
#include "tests/support/needs.h"
#include "tests/support/x_commands.h"

TEST(MessageBox, WithoutADisplayNothingIsShown) {
  // The display is put back for the tests after this one.
  const char* display = std::getenv("DISPLAY");
  const std::string kept = display ? display : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  platform::SetMessageBoxHandler(nullptr);
  EXPECT_EQ(platform::ShowMessageBox("text", "caption", platform::kBoxYesNo), 0);
  EXPECT_EQ(platform::DefaultAnswer(platform::kBoxYesNo | platform::kIconQuestion),
            platform::kAnswerYes);
  EXPECT_EQ(platform::DefaultAnswer(platform::kBoxOkCancel), platform::kAnswerOk);
  EXPECT_EQ(platform::DefaultAnswer(platform::kBoxYesNo | platform::kDefaultSecond),
            platform::kAnswerNo);
  if (display) setenv("DISPLAY", kept.c_str(), 1);
}

// A real box on the display while the program's faces hold the font configuration. A close
// signal that arrives while it waits answers it as the button that does nothing, stays for
// the program's own loop to take, and the program then ends normally.
TEST(MessageBox, ACloseSignalAnswersTheOpenBoxAndTheProgramEndsNormally) {
  TW_NEEDS_DISPLAY(std::getenv("DISPLAY"));
  InFreshProcess([] {
    platform::SetMessageBoxesShown(true);
    ASSERT_TRUE(platform::OpenGlyphFace("IPAGothic", 16, 0));
    struct sCase {
      int type, answer;
    } cases[] = {
        {platform::kBoxYesNo | platform::kIconQuestion, platform::kAnswerNo},
        {platform::kBoxOkCancel, platform::kAnswerCancel},
        {platform::kBoxOk | platform::kIconError, platform::kAnswerOk},
    };
    for (const sCase& c : cases)
      RunWhileCloseSignalArrives([&] {
        EXPECT_EQ(platform::ShowMessageBox("question", "caption", c.type), c.answer) << c.type;
      });
  });
}

// Return at a box presses its default button: the first (Yes, OK) unless the type names
// another, as the boxes the games were made with do.
int g_nBoxTicks = 0;
void PressReturnOnce() {
  ++g_nBoxTicks;
  if (g_nBoxTicks == 1) {
    EXPECT_TRUE(platform::PressKeyInOpenBox(0x0D));
  } else if (g_nBoxTicks == 400) {
    platform::PressKeyInOpenBox(0x1B);  // Return did not answer it
  }
}

TEST(MessageBox, ReturnPressesTheDefaultButton) {
  TW_NEEDS_DISPLAY(std::getenv("DISPLAY"));
  InFreshProcess([] {
    platform::SetMessageBoxesShown(true);
    platform::SetMessageBoxWatcher(&PressReturnOnce);
    using namespace platform;
    struct sCase {
      int type, answer;
    } cases[] = {
        {kBoxYesNo | kIconQuestion, kAnswerYes},
        {kBoxOkCancel, kAnswerOk},
        {kBoxOk | kIconError, kAnswerOk},
        {kBoxYesNo | kDefaultSecond, kAnswerNo},
        {kBoxOkCancel | kIconWarning | kDefaultSecond, kAnswerCancel},
        {kBoxYesNo | kDefaultThird, kAnswerYes},  // no third button: the first
    };
    for (const sCase& c : cases) {
      g_nBoxTicks = 0;
      EXPECT_EQ(ShowMessageBox("question", "caption", c.type), c.answer) << std::hex << c.type;
      EXPECT_LT(g_nBoxTicks, 400) << std::hex << c.type;
    }
    platform::SetMessageBoxWatcher(nullptr);
  });
}

// A box cannot be resized, and says so to the window manager, also while it is held inside the
// work area: its largest size is its smallest (a larger one lets the window manager offer to
// maximise it, and it is drawn with a strip of nothing under its buttons).
struct sBoxHints {
  int ticks = 0;
  bool read = false;
  std::string hints;
};
sBoxHints g_boxHints;
void ReadTheBoxHintsOnce() {
  sBoxHints& b = g_boxHints;
  if (++b.ticks < 50 || b.read) return;
  const std::uint64_t window = WindowNamed("fixed box");
  if (window == 0) return;
  b.hints = Output("xprop -id " + std::to_string(window) + " WM_NORMAL_HINTS");
  b.read = true;
  platform::PressKeyInOpenBox(0x0D);
}

TEST(MessageBox, ABoxTellsTheWindowManagerItCannotBeResized) {
  TW_NEEDS(ProgramInstalled("xprop") && ProgramInstalled("xdotool"), "xprop and xdotool");
  OnManagedScreen(1024, 768, [](const cTempFolder&) {
    platform::SetMessageBoxesShown(true);
    platform::SetMessageBoxWatcher(&ReadTheBoxHintsOnce);
    for (const char* text : {"question", "a question whose text is long enough to wrap onto a "
                                         "second line of the box, and a third, as boxes that "
                                         "name a file at a deep place in the folders do"}) {
      g_boxHints = sBoxHints{};
      platform::ShowMessageBox(text, "fixed box", platform::kBoxYesNo | platform::kIconQuestion);
      ASSERT_TRUE(g_boxHints.read) << text;
      const std::string& h = g_boxHints.hints;
      const std::size_t min = h.find("minimum size:"), max = h.find("maximum size:");
      ASSERT_NE(min, std::string::npos) << h;
      ASSERT_NE(max, std::string::npos) << h;
      EXPECT_EQ(h.substr(min + 13, h.find('\n', min) - min - 13),
                h.substr(max + 13, h.find('\n', max) - max - 13))
          << h;
    }
    platform::SetMessageBoxWatcher(nullptr);
  });
}
