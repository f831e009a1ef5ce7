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
#include "platform/retried_call.h"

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
  // A holder takes its id with it: no later start reads an id that another process may have by
  // then.
  EXPECT_EQ(second.OwnerId(), 0);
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

// The answer a test has the system give to the lock file's open at a path (0: its own).
int g_OpenAnswer = 0;
std::string g_OpenAt;
int AnswerOpen(std::string_view call, std::string_view path) {
  return call == "open" && path == g_OpenAt ? g_OpenAnswer : 0;
}

// A link another user made at at (the superuser gives it away; anyone else makes their own).
void PlantOthersLink(const std::string& at) {
  fs::create_symlink(fs::absolute("precious.dat"), at);
  if (::geteuid() == 0) {
    ASSERT_EQ(::lchown(at.c_str(), 65534, 65534), 0);
  }
}

// In the folder every user shares, what another user may have put at the lock's name is never
// used, and nothing it leads to is written: a link (to a file of the user's, which would be
// emptied and given the process id), a second name of a file of the user's, a file of another
// user's, or no plain file. With no other place for it, the start goes on without a lock and
// says why: the file's path and the reason, the same where the system protects such links or
// files in a folder all may write (fs.protected_symlinks, fs.protected_regular) and refuses the
// open itself with "Permission denied".
TEST(InstanceLock, NothingPlantedInTheSharedFolderIsUsedOrWritten) {
  const std::string name = "game." + std::to_string(getuid()) + ".lock";
  const std::vector<std::uint8_t> precious = {'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'};
  const struct {
    const char* what;
    void (*plant)(const std::string& at);
    const char* reason;
    int openAnswer = 0;      // the system's answer to the open, where a test gives it
    bool superuser = false;  // changing a file's owner takes the superuser
  } cases[] = {
      {"a link to a file of the user's",
       [](const std::string& at) { fs::create_symlink(fs::absolute("precious.dat"), at); },
       "a link, not followed"},
      {"a link to none", [](const std::string& at) { fs::create_symlink("/nowhere/at/all", at); },
       "a link, not followed"},
      {"a link of another user's", &PlantOthersLink, "a link, not followed"},
      {"a link of another user's where links are protected", &PlantOthersLink,
       "a link, not followed", EACCES},
      {"a second name of a file of the user's",
       [](const std::string& at) { fs::create_hard_link("precious.dat", at); },
       "a file with another name too"},
      {"a pipe", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
       "not a plain file"},
      {"a file of another user's",
       [](const std::string& at) {
         fs::copy_file("precious.dat", at);
         ASSERT_EQ(::chown(at.c_str(), 65534, 65534), 0);
       },
       "not the user's own file", 0, true},
      {"a file of another user's where such files are protected",
       [](const std::string& at) {
         fs::copy_file("precious.dat", at);
         ASSERT_EQ(::chown(at.c_str(), 65534, 65534), 0);
       },
       "not the user's own file", EACCES, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.superuser && ::geteuid() != 0) continue;
    cTempFolder folder;
    WriteBytes("precious.dat", precious);
    // As the folder all users share is: all may write it, and only an entry's owner remove it.
    fs::create_directory("shared");
    ASSERT_EQ(::chmod("shared", 01777), 0);
    cScopedGlobal<std::string> shared(&platform::SetSharedLockFolder, folder.HostPath() + "/shared");
    cEnvGuard runtime("XDG_RUNTIME_DIR", "");
    const std::string at = folder.HostPath() + "/shared/" + name;
    c.plant(at);
    g_OpenAt = at;
    g_OpenAnswer = c.openAnswer;
    cScopedGlobal<platform::CallFaultHook> answer(&platform::SetCallFaultHook, &AnswerOpen);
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

// A copy that finds no runtime folder takes the lock in the shared folder; one that finds one
// takes the lock there and holds the shared file too. A later start meets the first copy in
// either order (a program may make the runtime folder meanwhile, as a toolkit's settings service
// does; a start from a service or another session may find none) and reads its id, and the
// first, tried again, meets the later one once it holds the lock.
TEST(InstanceLock, TheTwoLocksMeetInEitherOrder) {
  const struct {
    const char* what;
    bool firstHasRuntime, laterHasRuntime;
  } orders[] = {
      {"without, then with a runtime folder", false, true},
      {"with, then without a runtime folder", true, false},
  };
  for (const auto& o : orders) {
    SCOPED_TRACE(o.what);
    cTempFolder folder;
    fs::create_directory("shared");
    cScopedGlobal<std::string> shared(&platform::SetSharedLockFolder, folder.HostPath() + "/shared");
    const std::string runtime = folder.HostPath() + "/runtime";
    cEnvGuard variable("XDG_RUNTIME_DIR", o.firstHasRuntime ? runtime : "");
    if (o.firstHasRuntime) fs::create_directory("runtime");
    platform::cInstanceLock first;
    ASSERT_EQ(first.TryAcquire("game"), eLockTry::Taken);
    ASSERT_TRUE(first.WriteOwnerId());
    fs::create_directories("runtime");
    setenv("XDG_RUNTIME_DIR", o.laterHasRuntime ? runtime.c_str() : "", 1);
    platform::cInstanceLock later;
    EXPECT_EQ(later.TryAcquire("game"), eLockTry::HeldByAnother);
    EXPECT_EQ(later.OwnerId(), getpid());
    first.Release();
    EXPECT_EQ(later.OwnerId(), 0);
    ASSERT_TRUE(later.WaitAcquire(500));
    setenv("XDG_RUNTIME_DIR", o.firstHasRuntime ? runtime.c_str() : "", 1);
    EXPECT_EQ(first.TryAcquire("game"), eLockTry::HeldByAnother);
  }
}

// Copies given runtime folders of their own (as the tests give their players) do not meet in the
// shared file; a copy without one meets each of them. A shared file found planted keeps no copy
// from the lock in its runtime folder, and is never written.
TEST(InstanceLock, RuntimeFoldersOfTheirOwnMeetOnlyACopyWithout) {
  cTempFolder folder;
  fs::create_directory("shared");
  fs::create_directory("one");
  fs::create_directory("two");
  cScopedGlobal<std::string> shared(&platform::SetSharedLockFolder, folder.HostPath() + "/shared");
  cEnvGuard variable("XDG_RUNTIME_DIR", folder.HostPath() + "/one");
  platform::cInstanceLock one, two, without;
  ASSERT_EQ(one.TryAcquire("game"), eLockTry::Taken);
  setenv("XDG_RUNTIME_DIR", (folder.HostPath() + "/two").c_str(), 1);
  ASSERT_EQ(two.TryAcquire("game"), eLockTry::Taken);
  EXPECT_TRUE(fs::is_regular_file("one/game.lock"));
  EXPECT_TRUE(fs::is_regular_file("two/game.lock"));
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(without.TryAcquire("game"), eLockTry::HeldByAnother);
  one.Release();
  EXPECT_EQ(without.TryAcquire("game"), eLockTry::HeldByAnother);
  two.Release();
  EXPECT_EQ(without.TryAcquire("game"), eLockTry::Taken);
  without.Release();

  const std::vector<std::uint8_t> precious = {'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'};
  WriteBytes("precious.dat", precious);
  const std::string at = "shared/game." + std::to_string(getuid()) + ".lock";
  fs::remove(at);
  fs::create_symlink(fs::absolute("precious.dat"), at);
  setenv("XDG_RUNTIME_DIR", (folder.HostPath() + "/one").c_str(), 1);
  platform::cInstanceLock planted;
  EXPECT_EQ(planted.TryAcquire("game"), eLockTry::Taken);
  ASSERT_TRUE(planted.WriteOwnerId());
  planted.Release();
  EXPECT_EQ(ReadBytes("precious.dat"), precious);
}

// A copy in a process of its own holding the lock with the runtime folder given, its id written
// (the shared file's too, where it is the copy's to write), until the test ends it.
class cHoldingCopy {
 public:
  explicit cHoldingCopy(const std::string& runtime) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    m_Pid = fork();
    if (m_Pid == 0) {
      ::close(ready[0]);
      setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
      platform::cInstanceLock lock;
      const bool held = lock.TryAcquire("game") == eLockTry::Taken && lock.WriteOwnerId();
      (void)!::write(ready[1], held ? "h" : "n", 1);
      for (;;) pause();
    }
    ::close(ready[1]);
    char byte = 0;
    EXPECT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'h');
    ::close(ready[0]);
  }
  ~cHoldingCopy() { End(); }
  pid_t Pid() const { return m_Pid; }
  // Ends it at once, as a crash does: its id stays written.
  void End() {
    if (m_Pid <= 0) return;
    ::kill(m_Pid, SIGKILL);
    ::waitpid(m_Pid, nullptr, 0);
    m_Pid = -1;
  }

 private:
  pid_t m_Pid = -1;
};

// Copies with runtime folders of their own hold the shared file together: one taking it, or
// writing its id, never erases the id another holder wrote there, which a copy without a runtime
// folder reads; a holder's release takes only its own id. An id left by a holder that is gone
// (killed) is emptied by the next copy to hold the file alone, which writes its own.
TEST(InstanceLock, ASharedHolderNeverErasesTheIdAnotherWrote) {
  cTempFolder folder;
  fs::create_directory("shared");
  fs::create_directory("one");
  fs::create_directory("two");
  cScopedGlobal<std::string> shared(&platform::SetSharedLockFolder, folder.HostPath() + "/shared");
  cEnvGuard variable("XDG_RUNTIME_DIR", "");
  cHoldingCopy first(folder.HostPath() + "/one");
  platform::cInstanceLock without;
  EXPECT_EQ(without.TryAcquire("game"), eLockTry::HeldByAnother);
  EXPECT_EQ(without.OwnerId(), first.Pid());

  setenv("XDG_RUNTIME_DIR", (folder.HostPath() + "/two").c_str(), 1);
  platform::cInstanceLock second;
  ASSERT_EQ(second.TryAcquire("game"), eLockTry::Taken);
  EXPECT_EQ(without.OwnerId(), first.Pid());
  EXPECT_TRUE(second.WriteOwnerId());
  EXPECT_EQ(without.OwnerId(), first.Pid());
  second.Release();
  EXPECT_EQ(without.OwnerId(), first.Pid());

  const pid_t gone = first.Pid();
  first.End();
  EXPECT_EQ(without.OwnerId(), gone);
  ASSERT_EQ(second.TryAcquire("game"), eLockTry::Taken);
  EXPECT_EQ(without.OwnerId(), 0);
  EXPECT_TRUE(second.WriteOwnerId());
  EXPECT_EQ(without.OwnerId(), getpid());
}

// A failed write of the holder's id says which file and why (a full runtime folder): a later
// start then finds no id there, and the caller reports it.
TEST(InstanceLock, AFailedIdWriteSaysWhy) {
  cTempFolder folder;
  fs::create_directory("shared");
  cScopedGlobal<std::string> shared(&platform::SetSharedLockFolder, folder.HostPath() + "/shared");
  cEnvGuard variable("XDG_RUNTIME_DIR", folder.HostPath());
  cScopedGlobal<platform::CallFaultHook> full(
      &platform::SetCallFaultHook, [](std::string_view call, std::string_view path) {
        return call == "pwrite" && path.find("/shared/") == std::string_view::npos ? ENOSPC : 0;
      });
  platform::cInstanceLock lock;
  ASSERT_EQ(lock.TryAcquire("game"), eLockTry::Taken);
  std::string why;
  EXPECT_FALSE(lock.WriteOwnerId(&why));
  EXPECT_EQ(why, folder.HostPath() + "/game.lock: " + std::strerror(ENOSPC));
  platform::cInstanceLock later;
  EXPECT_EQ(later.TryAcquire("game"), eLockTry::HeldByAnother);
  EXPECT_EQ(later.OwnerId(), 0);
}

}  // namespace
