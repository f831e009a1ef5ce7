// Test entry: every test runs without a display, in a home of the test program's own, with the
// toolkit's fonts at 96 dots per inch whatever the display's settings give, and with the data
// version set as start-up sets it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/file_data.h"
#include "platform/font_resolution.h"
#include "platform/message_box.h"
#include "tests/support/lsan_suppressions.h"
#include "tests/support/test_home.h"

int main(int argc, char** argv) {
  const cTestHome home;
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  g_nDataVersion = kDataVersion;
  platform::SetMessageBoxesShown(false);
  platform::PinFontResolution(96);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
