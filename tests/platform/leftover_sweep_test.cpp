// Removing what a killed copy or save left: a tree that is no longer there is removed already; a
// look at it that fails for another reason removes nothing and says so.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/host_file_internal.h"
#include "platform/retried_call.h"
#include "tests/support/scoped_value.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {
int g_nLookError = 0;
int LookAtTreeFails(std::string_view call, std::string_view path) {
  return call == "lstat" && path == "tree" ? g_nLookError : 0;
}
}  // namespace

TEST(LeftoverSweep, ATreeNoLongerThereIsRemovedAndOneThatCannotBeLookedAtStays) {
  const std::string tooLong(300, 'n');
  const struct {
    const char* what;
    std::string path;
    int lookError;  // the look at it fails with this, 0 for none
    bool removed;
  } cases[] = {
      {"gone", "gone", 0, true},
      {"below a file now", "file.dat/tree", 0, true},  // ENOTDIR
      {"a name too long for any file", tooLong, 0, true},
      {"a fault of the device", "tree", EIO, false},
      {"a share's stale handle", "tree", ESTALE, false},
      {"there", "tree", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cTempFolder folder;
    WriteBytes("file.dat", {1});
    fs::create_directories("tree/sub");
    WriteBytes("tree/sub/a.dat", {2});
    g_nLookError = c.lookError;
    cScopedGlobal<platform::CallFaultHook> fail(&platform::SetCallFaultHook, &LookAtTreeFails);
    EXPECT_EQ(platform::detail::RemoveTree(c.path), c.removed);
    EXPECT_EQ(fs::exists("tree/sub/a.dat"), c.path != "tree" || !c.removed);
    EXPECT_TRUE(fs::exists("file.dat"));
  }
}
