#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/env_guard.h"
#include "../support/scoped_value.h"
#include "../support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using platform::eLockTry;

TEST(InstanceLock, OneHolderAtATimeWhoseIdTheOthersRead) {
  cTempFolder folder;
  cEnvGuard runtime("XDG_RUNTIME_DIR", folder.HostPath());
  platform::cInstanceLock first, second;
  ASSERT_EQ(first.TryAcquire("game"), eLockTry::Taken);
  EXPECT_EQ(second.TryAcquire("game"), eLockTry::HeldByAnother);
  EXPECT_EQ(second.OwnerId(), 0);  // no window yet: no one to end
  ASSERT_TRUE(first.WriteOwnerId());
  EXPECT_EQ(second.OwnerId(), getpid());
  EXPECT_FALSE(second.WaitAcquire(5));
  first.Release();
  EXPECT_TRUE(second.WaitAcquire(500));
  EXPECT_TRUE(second.Held());
  platform::cInstanceLock other;
  EXPECT_EQ(other.TryAcquire("another name"), eLockTry::Taken);
}

// Without a runtime folder of the user's (XDG_RUNTIME_DIR unset or empty) the lock lies in a
// folder every user shares: its name carries the user's id, so that users do not meet. In the
// user's own runtime folder it needs none.
TEST(InstanceLock, OneLockForEachUserWithoutARuntimeFolder) {
  const std::string perUser = "shared/game." + std::to_string(getuid()) + ".lock";
  const struct {
    const char* runtime;  // nullptr: unset
    const char* path;
  } cases[] = {{nullptr, perUser.c_str()}, {"", perUser.c_str()}, {"runtime", "runtime/game.lock"}};
  for (const auto& c : cases) {
    cTempFolder folder;
    fs::create_directory("shared");
    fs::create_directory("runtime");
    cScopedGlobal<std::string> shared(&platform::SetSharedLockFolder, folder.HostPath() + "/shared");
    cEnvGuard runtime("XDG_RUNTIME_DIR",
                      c.runtime && *c.runtime ? folder.HostPath() + "/" + c.runtime : "");
    if (!c.runtime) unsetenv("XDG_RUNTIME_DIR");
    platform::cInstanceLock lock;
    ASSERT_EQ(lock.TryAcquire("game"), eLockTry::Taken);
    EXPECT_TRUE(fs::is_regular_file(c.path)) << (c.runtime ? c.runtime : "(unset)");
  }
}

// In the folder every user shares, what another user may have put at the lock's name is never
// used, and nothing it leads to is written: a link (to a file of the user's, which would be
// emptied and given the process id), a second name of a file of the user's, a file of another
// user's, or no plain file. With no other place for it, the start goes on without a lock and
// says why: the file's path and the reason.
TEST(InstanceLock, NothingPlantedInTheSharedFolderIsUsedOrWritten) {
  const std::string name = "game." + std::to_string(getuid()) + ".lock";
  const std::vector<std::uint8_t> precious = {'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'};
  const struct {
    const char* what;
    void (*plant)(const std::string& at);
    const char* reason;
  } cases[] = {
      {"a link to a file of the user's",
       [](const std::string& at) { fs::create_symlink(fs::absolute("precious.dat"), at); },
       "a link, not followed"},
      {"a link to none", [](const std::string& at) { fs::create_symlink("/nowhere/at/all", at); },
       "a link, not followed"},
      {"a second name of a file of the user's",
       [](const std::string& at) { fs::create_hard_link("precious.dat", at); },
       "a file with another name too"},
      {"a pipe", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
       "not a plain file"},
      // Changing a file's owner takes the superuser.
      {"a file of another user's",
       [](const std::string& at) {
         fs::copy_file("precious.dat", at);
         if (::geteuid() == 0) {
           ASSERT_EQ(::chown(at.c_str(), 65534, 65534), 0);
         }
       },
       "not the user's own file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.reason) == "not the user's own file" && ::geteuid() != 0) continue;
    cTempFolder folder;
    WriteBytes("precious.dat", precious);
    fs::create_directory("shared");
    cScopedGlobal<std::string> shared(&platform::SetSharedLockFolder, folder.HostPath() + "/shared");
    cEnvGuard runtime("XDG_RUNTIME_DIR", "");
    const std::string at = folder.HostPath() + "/shared/" + name;
    c.plant(at);
    platform::cInstanceLock lock;
    std::string why;
    EXPECT_EQ(lock.TryAcquire("game", &why), eLockTry::Unavailable);
    EXPECT_EQ(why, at + ": " + c.reason);
    EXPECT_FALSE(lock.Held());
    EXPECT_FALSE(lock.WriteOwnerId());
    EXPECT_EQ(ReadBytes("precious.dat"), precious);
    if (fs::is_regular_file(at)) {
      EXPECT_EQ(ReadBytes(at), precious);
    }
  }
}

// A copy that found no runtime folder took the lock in the shared folder; a program may make
// the runtime folder meanwhile (a toolkit's settings service does). A later start, taking the
// lock there, still meets the first copy: a shared lock file found held answers for it. One
// found free, or planted, changes nothing and is never written.
TEST(InstanceLock, ACopyThatFellBackIsMetOnceTheRuntimeFolderIsMade) {
  cTempFolder folder;
  fs::create_directory("shared");
  cScopedGlobal<std::string> shared(&platform::SetSharedLockFolder, folder.HostPath() + "/shared");
  cEnvGuard runtime("XDG_RUNTIME_DIR", folder.HostPath() + "/runtime");
  platform::cInstanceLock first;
  ASSERT_EQ(first.TryAcquire("game"), eLockTry::Taken);
  ASSERT_TRUE(first.WriteOwnerId());
  fs::create_directory("runtime");
  platform::cInstanceLock second;
  EXPECT_EQ(second.TryAcquire("game"), eLockTry::HeldByAnother);
  EXPECT_EQ(second.OwnerId(), getpid());
  first.Release();
  EXPECT_TRUE(second.WaitAcquire(500));
  second.Release();
  platform::cInstanceLock third, fourth;
  EXPECT_EQ(third.TryAcquire("game"), eLockTry::Taken);
  EXPECT_TRUE(fs::is_regular_file("runtime/game.lock"));
  EXPECT_EQ(fourth.TryAcquire("game"), eLockTry::HeldByAnother);
  third.Release();
  fourth.Release();

  const std::vector<std::uint8_t> precious = {'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'};
  WriteBytes("precious.dat", precious);
  const std::string at = "shared/game." + std::to_string(getuid()) + ".lock";
  fs::remove(at);
  fs::create_symlink(fs::absolute("precious.dat"), at);
  platform::cInstanceLock fifth;
  EXPECT_EQ(fifth.TryAcquire("game"), eLockTry::Taken);
  ASSERT_TRUE(fifth.WriteOwnerId());
  EXPECT_EQ(ReadBytes("precious.dat"), precious);
}

TEST(InstanceLock, TheOtherProcessIsEndedHard) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    pause();
    _exit(0);
  }
  EXPECT_TRUE(platform::KillProcessNow(child));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  // An instance that ended while the question was up needs no ending: that is no failure.
  EXPECT_TRUE(platform::KillProcessNow(child));
  EXPECT_FALSE(platform::KillProcessNow(0));
}

}  // namespace
