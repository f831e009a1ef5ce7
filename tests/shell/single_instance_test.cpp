// The one-copy question only where another copy holds the lock, whatever state the user's
// runtime folder is in; where no lock can be had at all, the start says why and goes on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../support/empty_queue.h"
#include "../support/env_guard.h"
#include "../support/live_child.h"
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
sStart Start(platform::MessageBoxHandler answer = &RecordAndDecline) {
  cEmptyQueue queue;
  cScopedGlobal decline(&platform::SetMessageBoxHandler, answer);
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

namespace {

const char* const kEndFailed = "プログラムの終了に失敗しました。";

// A game folder whose data is still to be made, with a runtime folder and a shared folder of
// its own for the lock; XDG_RUNTIME_DIR names the runtime folder where withRuntime, else is
// empty.
struct sLockPlaces {
  explicit sLockPlaces(bool withRuntime = true)
      : runtime(Made(game.HostPath() + "/runtime")),
        shared(&platform::SetSharedLockFolder, Made(game.HostPath() + "/shared")),
        variable("XDG_RUNTIME_DIR", withRuntime ? runtime : "") {
    fs::create_directory("default");
  }
  static std::string Made(const std::string& folder) {
    fs::create_directory(folder);
    return folder;
  }
  cTempFolder game;
  std::string runtime;
  cScopedGlobal<std::string> shared;
  cEnvGuard variable;
};

// Writes id into the lock file at path in place, as a holder does.
void WriteIdInPlace(const std::string& path, pid_t id) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  const std::string text = std::to_string(id) + "\n";
  EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
}

// What the test does while the question stands, before its Yes.
void (*g_WhileAsked)() = nullptr;
int RecordAndEnd(const std::string& text, const std::string& title, int buttons) {
  if (platform::Utf8ToCp932(text).rfind("既に起動しています。", 0) != 0)
    return RecordAndDecline(text, title, buttons);
  g_Boxes.push_back(platform::Utf8ToCp932(text));
  if (g_WhileAsked) g_WhileAsked();
  return platform::kAnswerYes;
}

platform::cInstanceLock* g_Running = nullptr;
std::string g_LockPath;
pid_t g_OtherId = 0;

}  // namespace

// "Yes" ends the copy that holds the lock, and nothing else: the id in the lock file is looked
// at again after the question, and a process is ended only where it runs this program for this
// user. A copy that ended while the question stood is not looked for: its id may name another
// process by then, which the start leaves alone and goes on. Where the id names another
// program's process, the start says it could not end the running copy and ends itself. Where
// the lock names no copy to end (none yet, or a process that ended), the start goes on beside
// the copy holding it, and says so on standard error and in the report log.
TEST(SingleInstance, YesEndsOnlyTheCopyThatHoldsTheLock) {
  cEnvGuard driver("SDL_VIDEODRIVER", "dummy");
  enum eHolder {
    ACopy,
    ThisTestUnderAStaleId,
    ThisTestEndingWhileAsked,
    ThisTestUnderNoId,
    ThisTestUnderAnEndedId
  };
  const struct {
    const char* what;
    eHolder holder;
    bool goesOn;            // the start goes on to the first start's question
    bool copyEnded;         // the copy holding the lock is ended
    bool besideIt = false;  // the start goes on while another holds the lock, and says so
  } cases[] = {
      {"a copy of this program", ACopy, true, true},
      {"a stale id of another program's process", ThisTestUnderAStaleId, false, false},
      {"a copy that ends while the question stands, its id given away", ThisTestEndingWhileAsked,
       true, false},
      {"a copy whose window is not made yet: no id", ThisTestUnderNoId, true, false, true},
      {"the id of a process that ended", ThisTestUnderAnEndedId, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const sLockPlaces places;
    g_LockPath = LockIn(places.runtime);
    cLiveChild other(cLiveChild::AnotherProgram);
    g_OtherId = other.Pid();
    std::optional<cLiveChild> copy;
    platform::cInstanceLock running;
    g_Running = &running;
    g_WhileAsked = nullptr;
    if (c.holder == ACopy) {
      // The copy keeps the lock the test took before it started it.
      const int fd = ::open(g_LockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
      copy.emplace(cLiveChild::CopyOfThisProgram);
      ::close(fd);
      WriteIdInPlace(g_LockPath, copy->Pid());
    } else if (c.holder == ThisTestUnderNoId) {
      ASSERT_EQ(running.TryAcquire(kInstanceLockName), platform::eLockTry::Taken);
    } else if (c.holder == ThisTestUnderAnEndedId) {
      ASSERT_EQ(running.TryAcquire(kInstanceLockName), platform::eLockTry::Taken);
      cLiveChild ended(cLiveChild::AnotherProgram);
      ended.EndAndWait();
      WriteIdInPlace(g_LockPath, ended.Pid());
    } else {
      ASSERT_EQ(running.TryAcquire(kInstanceLockName), platform::eLockTry::Taken);
      WriteIdInPlace(g_LockPath, other.Pid());
      if (c.holder == ThisTestEndingWhileAsked) g_WhileAsked = [] {
          g_Running->Release();
          WriteIdInPlace(g_LockPath, g_OtherId);
        };
    }
    const sStart start = Start(&RecordAndEnd);
    EXPECT_EQ(start.code, 0);
    ASSERT_EQ(start.boxes.size(), 2u);
    EXPECT_TRUE(AskedAboutARunningCopy(start.boxes));
    if (c.goesOn) {
      EXPECT_EQ(start.boxes[1].rfind("データが存在しません！", 0), 0u) << start.boxes[1];
    } else {
      EXPECT_EQ(start.boxes[1], kEndFailed);
    }
    if (copy) {
      EXPECT_EQ(copy->Killed(), c.copyEnded);
    }
    EXPECT_TRUE(other.Alive());
    const std::string beside = "Running without the single-instance lock: another copy holds it";
    EXPECT_EQ(start.stderrText.find(beside) != std::string::npos, c.besideIt) << start.stderrText;
    if (c.besideIt) {
      const std::string log = ReadText("Report_Game.txt");
      EXPECT_NE(log.find(beside), std::string::npos) << log;
    }
    g_WhileAsked = nullptr;
    g_Running = nullptr;
  }
}

// A copy with a runtime folder and one without meet, whichever started first.
TEST(SingleInstance, CopiesWithAndWithoutARuntimeFolderMeetInEitherOrder) {
  cEnvGuard driver("SDL_VIDEODRIVER", "dummy");
  for (const bool runningHasRuntime : {true, false}) {
    SCOPED_TRACE(runningHasRuntime ? "with, then without" : "without, then with");
    const sLockPlaces places(runningHasRuntime);
    platform::cInstanceLock running;
    ASSERT_EQ(running.TryAcquire(kInstanceLockName), platform::eLockTry::Taken);
    setenv("XDG_RUNTIME_DIR", runningHasRuntime ? "" : places.runtime.c_str(), 1);
    const sStart start = Start();
    EXPECT_EQ(start.code, 0);
    ASSERT_EQ(start.boxes.size(), 1u);
    EXPECT_TRUE(AskedAboutARunningCopy(start.boxes));
  }
}

// A copy whose id cannot be written into the lock (its runtime folder full) cannot be ended by a
// later start, which then starts a second copy: the report log says so.
TEST(SingleInstance, AnIdTheLockCannotTakeIsReported) {
  cEnvGuard driver("SDL_VIDEODRIVER", "dummy");
  const sLockPlaces places;
  g_LockPath = LockIn(places.runtime);
  cScopedGlobal<platform::CallFaultHook> full(
      &platform::SetCallFaultHook,
      [](std::string_view call, std::string_view path) {
        return call == "pwrite" && path == g_LockPath ? ENOSPC : 0;
      });
  const sStart start = Start();
  EXPECT_EQ(start.code, 0);
  const std::string why = "The single-instance lock holds no id of this copy: " +
                          platform::ShownLogHostText(g_LockPath + ": " + std::strerror(ENOSPC));
  EXPECT_NE(start.stderrText.find(why), std::string::npos) << start.stderrText;
  const std::vector<std::string> log = ReadLines("Report_Game.txt");
  EXPECT_NE(std::find(log.begin(), log.end(), why), log.end()) << ReadText("Report_Game.txt");
}
