// Test entry: every test runs without a display, in a home of the test program's own, with the
// toolkit's fonts at 96 dots per inch whatever the display's settings give, with the data
// version set as start-up sets it, and with its files on a local file system (see main).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/file_data.h"
#include "platform/file_locks.h"
#include "platform/font_resolution.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "tests/support/sanitizer_defaults.h"
#include "tests/support/test_home.h"

int main(int argc, char** argv) {
  const cTestHome home;
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  g_nDataVersion = kDataVersion;
  platform::SetMessageBoxesShown(false);
  platform::PinFontResolution(96);
  // The single-instance lock's file in the folder all users share lies in the run's home: the
  // tests' copies meet neither the user's players nor another run's there.
  if (const char* folder = std::getenv(cTestHome::kMarker); folder && *folder)
    platform::SetSharedLockFolder(folder);
  // The temporary folder that holds every test's files may be on any file system (a FUSE mount,
  // a share): the file layer takes it for a local one (ext4), whose locks hold off every writer a
  // test makes on this machine, unless a test sets the type itself.
  // A file that reads as damaged is read again at once: a test's file is never being replaced
  // by another machine, and its damaged files would each hold the test up.
  SetDamagedReadPause(0);
  platform::SetFileSystemTypeHook([](const std::string&) -> std::int64_t { return 0xEF53; });
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
