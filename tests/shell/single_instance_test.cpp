// The one-copy question only where another copy holds the lock, whatever state the user's
// runtime folder is in; where no lock can be had at all, the start says why and goes on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../support/empty_queue.h"
#include "../support/env_guard.h"
#include "../support/scoped_value.h"
#include "../support/temp_folder.h"
#include "platform/close_request.h"
#include "platform/host_path.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/retried_call.h"
#include "platform/text_codec.h"
#include "shell/entry.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::uint8_t> kPrecious = {'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'};

// The boxes a start showed (the program's text), each answered No.
std::vector<std::string> g_Boxes;
int RecordAndDecline(const std::string& text, const std::string&, int) {
  g_Boxes.push_back(platform::Utf8ToCp932(text));
  return platform::kAnswerNo;
}

bool AskedAboutARunningCopy(const std::vector<std::string>& boxes) {
  for (const std::string& box : boxes)
    if (box.rfind("既に起動しています。", 0) == 0) return true;
  return false;
}

// One start of the program in the current folder, a game folder whose data is still to be made:
// the first start's question, declined, ends it. The boxes it showed, and what it wrote to
// standard error.
struct sStart {
  int code = -1;
  std::vector<std::string> boxes;
  std::string stderrText;
};
sStart Start() {
  cEmptyQueue queue;
  cScopedGlobal decline(&platform::SetMessageBoxHandler, &RecordAndDecline);
  g_Boxes.clear();
  char name[] = "tarnwick";
  char* argv[] = {name, nullptr};
  sStart start;
  ::testing::internal::CaptureStderr();
  start.code = WinMain(1, argv);
  start.stderrText = ::testing::internal::GetCapturedStderr();
  start.boxes = g_Boxes;
  platform::ResetShutdown();
  platform::ResetCloseRequest();
  return start;
}

// Where the superuser runs the tests, the folder the user may not write is refused as it would
// be to the user: every file made in it.
std::string g_ReadOnly;
int OpenInReadOnlyFails(std::string_view call, std::string_view path) {
  return call == "open" && !g_ReadOnly.empty() && path.rfind(g_ReadOnly + "/", 0) == 0 ? EACCES
                                                                                       : 0;
}

std::optional<std::string> Some(const std::string& value) { return value; }

std::string LockIn(const std::string& folder) { return folder + "/" + kInstanceLockName + ".lock"; }

}  // namespace

// A runtime folder that takes no lock of the user's counts as none: the lock lies in the folder
// every user shares, a start with no copy running asks nothing, and one while a copy runs asks
// whether to end it. Nothing planted in the runtime folder is written.
TEST(SingleInstance, OnlyALockAnotherCopyHoldsAsksWhateverTheRuntimeFolder) {
  cEnvGuard driver("SDL_VIDEODRIVER", "dummy");
  const struct {
    const char* what;
    // Makes the runtime folder's state in the folder root: the variable's value (none: unset).
    std::optional<std::string> (*prepare)(const std::string& root);
    bool superuser = false;  // changing a file's owner takes the superuser
  } cases[] = {
      {"the user's own", [](const std::string& root) { return Some(root + "/runtime"); }},
      {"unset", [](const std::string&) { return std::optional<std::string>(); }},
      {"empty", [](const std::string&) { return Some(""); }},
      {"missing", [](const std::string& root) { return Some(root + "/missing"); }},
      {"a file",
       [](const std::string& root) {
         WriteBytes(root + "/runtime.dat", kPrecious);
         return Some(root + "/runtime.dat");
       }},
      {"not writable",
       [](const std::string& root) {
         fs::create_directory(root + "/readonly");
         ::chmod((root + "/readonly").c_str(), 0555);
         if (::geteuid() == 0) g_ReadOnly = root + "/readonly";
         return Some(root + "/readonly");
       }},
      {"a planted link",
       [](const std::string& root) {
         fs::create_symlink(root + "/precious.dat", LockIn(root + "/runtime"));
         return Some(root + "/runtime");
       }},
      {"a lock file not the user's",
       [](const std::string& root) {
         const std::string lock = LockIn(root + "/runtime");
         WriteBytes(lock, kPrecious);
         EXPECT_EQ(::chown(lock.c_str(), 65534, 65534), 0);
         return Some(root + "/runtime");
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.superuser && ::geteuid() != 0) continue;
    cTempFolder game;
    fs::create_directory("default");
    const std::string root = game.HostPath() + "/places";
    fs::create_directories(root + "/runtime");
    fs::create_directory(root + "/shared");
    WriteBytes(root + "/precious.dat", kPrecious);
    cScopedGlobal<std::string> shared(&platform::SetSharedLockFolder, root + "/shared");
    cScopedGlobal<platform::CallFaultHook> readOnly(&platform::SetCallFaultHook,
                                                    &OpenInReadOnlyFails);
    g_ReadOnly.clear();
    const std::optional<std::string> runtime = c.prepare(root);
    cEnvGuard variable("XDG_RUNTIME_DIR", runtime.value_or(""));
    if (!runtime) unsetenv("XDG_RUNTIME_DIR");

    const sStart alone = Start();
    EXPECT_EQ(alone.code, 0);
    EXPECT_FALSE(AskedAboutARunningCopy(alone.boxes));
    EXPECT_EQ(alone.boxes.size(), 1u);  // the first start's question
    EXPECT_EQ(alone.stderrText.find("single-instance"), std::string::npos) << alone.stderrText;

    platform::cInstanceLock running;
    if (running.TryAcquire(kInstanceLockName) != platform::eLockTry::Taken) {
      ADD_FAILURE() << "no lock for a running copy";
      continue;
    }
    const sStart second = Start();
    EXPECT_EQ(second.code, 0);
    ASSERT_EQ(second.boxes.size(), 1u);
    EXPECT_TRUE(AskedAboutARunningCopy(second.boxes));

    EXPECT_EQ(ReadBytes(root + "/precious.dat"), kPrecious);
    if (fs::is_regular_file(LockIn(root + "/runtime")) && c.superuser) {
      EXPECT_EQ(ReadBytes(LockIn(root + "/runtime")), kPrecious);
    }
    g_ReadOnly.clear();
  }
}

// Where no lock can be had at all, the start asks nothing, says why on standard error and in the
// report log (which begins after the lock), and goes on.
TEST(SingleInstance, WithNoLockAtAllTheStartSaysWhyAndGoesOn) {
  cEnvGuard driver("SDL_VIDEODRIVER", "dummy");
  cTempFolder game;
  fs::create_directory("default");
  WriteBytes("precious.dat", kPrecious);
  fs::create_directory("shared");
  cScopedGlobal<std::string> shared(&platform::SetSharedLockFolder, game.HostPath() + "/shared");
  cEnvGuard variable("XDG_RUNTIME_DIR", "");
  const std::string lock =
      game.HostPath() + "/shared/" + kInstanceLockName + "." + std::to_string(::getuid()) + ".lock";
  fs::create_symlink(game.HostPath() + "/precious.dat", lock);

  const sStart start = Start();
  EXPECT_EQ(start.code, 0);
  EXPECT_FALSE(AskedAboutARunningCopy(start.boxes));
  EXPECT_EQ(start.boxes.size(), 1u);  // the first start's question
  const std::string why = "Running without the single-instance lock: " +
                          platform::ShownLogHostText(lock) + ": a link, not followed";
  EXPECT_NE(start.stderrText.find(why), std::string::npos) << start.stderrText;
  const std::vector<std::string> log = ReadLines("Report_Game.txt");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], "App : ver 821");
  EXPECT_NE(std::find(log.begin(), log.end(), why), log.end()) << ReadText("Report_Game.txt");
  EXPECT_EQ(ReadBytes("precious.dat"), kPrecious);
}
