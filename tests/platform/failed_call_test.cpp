// System calls of saves, copies and sweeps that a signal interrupts, that fail for a reason
// other than the answer, or that write nothing: none fails what succeeds, none is read as an
// answer, and none makes a save say done when it is not.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host_file.h"
#include "platform/retried_call.h"
#include "tests/support/host_file_hooks.h"
#include "tests/support/killed_copy.h"
#include "tests/support/scoped_value.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::uint8_t> kOld = {1, 1, 1}, kNew = {2, 2, 2, 2};

bool IsSave(const std::string& name) { return name == "Save.dat"; }

// The disk's clock 40 hours ahead of this machine's: every leftover is old on it.
bool DiskAhead(int probe) {
  struct timespec times[2];
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec += 40LL * 60 * 60;
  times[1] = times[0];
  return ::futimens(probe, times) == 0;
}

// One operation of the file layer, run in a fresh folder made ready by prepare; run says whether
// it succeeded, whole says whether what it left is whole.
struct sOperation {
  const char* what;
  void (*prepare)();
  bool (*run)(std::string& failure);
  bool (*whole)();
  std::set<std::string_view> calls;  // calls it must make through the wrapper
};

void MakeOldSaveAndLeftovers() {
  WriteBytes("Save.dat", kOld);
  LeaveAKilledWrite("Save.dat", {4});
}
// The killed save's leftover is old on the disk's clock: the save's own sweep takes it.
bool Save(std::string& failure) {
  cScopedGlobal<platform::DiskClockHook> ahead(&platform::SetDiskClockHook, &DiskAhead);
  return platform::ReplaceHostFile("Save.dat", kNew.data(), kNew.size(), &failure);
}
bool SaveNamed(std::string& failure) {
  cScopedGlobal<platform::NamelessFileFaultHook> named(
      &platform::SetNamelessFileFaultHook, [](const std::string&) { return EOPNOTSUPP; });
  return Save(failure);
}
bool SavedWhole() { return ReadBytes("Save.dat") == kNew && TemporaryEntries().empty(); }

// The copy's own sweep is the sweeps' below.
void MakeDefault() {
  fs::create_directories("default/sub");
  WriteBytes("default/a.dat", {1});
  WriteBytes("default/sub/b.dat", {});
  fs::create_symlink("a.dat", "default/link");
}
bool Copy(std::string& failure) { return platform::CopyHostFolder("default", "data", &failure); }
bool CopiedWhole() {
  return ReadBytes("data/a.dat") == std::vector<std::uint8_t>{1} &&
         ReadBytes("data/sub/b.dat").empty() && fs::read_symlink("data/link") == "a.dat" &&
         TemporaryEntries().empty();
}

void MakeKilledCopy() {
  fs::create_directories("default/sub");
  WriteBytes("default/a.dat", {1});
  WriteBytes("default/sub/b.dat", {2});
  LeaveAKilledCopy("default", "data");
}
// A save's own sweep takes killed saves' files; the sweep of killed copies' folders stands apart,
// so that a call only one of them makes is seen in its own operation.
bool SweepFolders(std::string& failure) {
  cScopedGlobal<platform::DiskClockHook> ahead(&platform::SetDiskClockHook, &DiskAhead);
  const auto folders = platform::RemoveCopyLeftovers("data");
  failure = std::to_string(folders.size()) + " folders kept";
  return folders.empty();
}
void MakeLeftovers() {
  LeaveAKilledWrite("Save.dat", {4});
  LeaveAKilledWrite("Save.dat", {5, 5});
  MakeKilledCopy();
}
bool Sweep(std::string& failure) {
  const auto files = platform::RemoveWriteLeftovers("", IsSave);
  const auto folders = platform::RemoveCopyLeftovers("data");
  failure = std::to_string(files.size()) + " files and " + std::to_string(folders.size()) +
            " folders kept";
  return files.empty() && folders.empty();
}
// Without locks too, the leftovers are old on the disk's clock.
bool SweepWithoutLocks(std::string& failure) {
  cNoLocks noLocks;
  cScopedGlobal<platform::DiskClockHook> ahead(&platform::SetDiskClockHook, &DiskAhead);
  return Sweep(failure);
}
bool SweptWhole() { return TemporaryEntries().empty(); }

void MakeOldSave() { WriteBytes("Save.dat", kOld); }
// A load of a player file.
bool Load(std::string& failure) {
  std::vector<std::uint8_t> bytes;
  const bool ok =
      platform::ReadHostFile("Save.dat", bytes, 1000) == platform::eReadResult::Ok && bytes == kOld;
  if (!ok) failure = "not read whole";
  return ok;
}
bool LoadLeavesAll() { return ReadBytes("Save.dat") == kOld; }

void MakeGameFolder() {
  fs::create_directories("default");
  WriteBytes("default/a.dat", {1});
  WriteBytes("Gone.dat", {1});
}
// What a start asks of the game folder before it plays.
bool LookAround(std::string& failure) {
  std::vector<std::string> names;
  const bool ok =
      platform::HostFolderExists("default") && platform::HostFileExists("default\\a.dat") &&
      platform::ListHostFolder("default", names) && names == std::vector<std::string>{"a.dat"} &&
      platform::MakeHostFolder("save") && platform::RemoveHostFile("Gone.dat");
  if (!ok) failure = "a look failed";
  return ok;
}
bool LookedWhole() { return fs::is_directory("save") && !fs::exists("Gone.dat"); }

const std::vector<sOperation>& Operations() {
  static const std::vector<sOperation> operations = {
      {"a save",
       &MakeOldSaveAndLeftovers,
       &Save,
       &SavedWhole,
       {"stat", "open", "flock", "fstat", "write", "fsync", "fchmod", "linkat", "lstat", "rename",
        "close", "readdir", "read", "unlink"}},
      {"a save through a named temporary file",
       &MakeOldSaveAndLeftovers,
       &SaveNamed,
       &SavedWhole,
       {"stat", "open", "flock", "fstat", "write", "fsync", "fchmod", "lstat", "rename", "close",
        "readdir", "read", "unlink"}},
      {"a copy",
       &MakeDefault,
       &Copy,
       &CopiedWhole,
       {"stat", "lstat", "mkdtemp", "open", "flock", "fstat", "mkdir", "write", "fsync", "close",
        "readdir", "read", "fchmod", "symlink", "readlink", "rename", "unlink", "rmdir"}},
      {"a sweep of killed copies' folders",
       &MakeKilledCopy,
       &SweepFolders,
       &SweptWhole,
       {"open", "flock", "fstat", "read", "lstat", "unlink", "rmdir", "readdir", "close"}},
      {"sweeps without locks",
       &MakeLeftovers,
       &SweepWithoutLocks,
       &SweptWhole,
       {"open", "fstat", "read", "lstat", "unlink", "rmdir", "readdir", "rename", "close"}},
      {"a load", &MakeOldSave, &Load, &LoadLeavesAll, {"open", "fstat", "read", "close"}},
      {"a start's looks",
       &MakeGameFolder,
       &LookAround,
       &LookedWhole,
       {"stat", "opendir", "readdir", "mkdir", "unlink"}},
  };
  return operations;
}

// The calls the hook has seen, and the one (counted from 1) it interrupts.
std::vector<std::string> g_calls;
std::size_t g_interruptAt = 0;
int CountAndInterrupt(std::string_view call, std::string_view) {
  g_calls.emplace_back(call);
  return g_calls.size() == g_interruptAt ? EINTR : 0;
}

}  // namespace

// The current folder for one scope.
class cInFolder {
 public:
  explicit cInFolder(const std::string& folder) { EXPECT_EQ(::chdir(folder.c_str()), 0); }
  ~cInFolder() { EXPECT_EQ(::chdir(".."), 0); }
  cInFolder(const cInFolder&) = delete;
  cInFolder& operator=(const cInFolder&) = delete;
};

// Each call of a save, a copy, a sweep, a load and a start's looks at the game folder, interrupted
// once by a signal in turn: the call is made again and the operation succeeds, whole. Each run
// starts from a copy of one prepared folder.
TEST(FailedCall, AnInterruptedCallIsMadeAgainAndNeverFailsWhatItServes) {
  for (const sOperation& operation : Operations()) {
    cTempFolder folder;
    fs::create_directory("prepared");
    {
      cInFolder prepared("prepared");
      operation.prepare();
    }
    const auto run = [&](std::size_t interruptAt) {
      fs::remove_all("run");
      fs::copy("prepared", "run", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
      cInFolder in("run");
      g_calls.clear();
      g_interruptAt = interruptAt;
      cScopedGlobal<platform::CallFaultHook> hook(&platform::SetCallFaultHook, &CountAndInterrupt);
      std::string failure;
      const bool ok = operation.run(failure);
      return std::make_pair(ok && operation.whole(), failure);
    };
    // Counted first, uninterrupted.
    const auto [ok, failure] = run(0);
    ASSERT_TRUE(ok) << operation.what << ": " << failure;
    const std::vector<std::string> names = g_calls;
    const std::set<std::string_view> made(names.begin(), names.end());
    for (const std::string_view call : operation.calls)
      EXPECT_TRUE(made.count(call)) << operation.what << " makes no " << call;
    for (std::size_t at = 1; at <= names.size(); ++at) {
      const auto [whole, why] = run(at);
      EXPECT_TRUE(whole) << operation.what << ", " << names[at - 1] << " (call " << at
                         << ") interrupted: " << why;
    }
  }
}

// A write that answers 0 (nothing written, no reason given, as some file systems answer when
// they take no more) fails the save and the copy with an input/output error, at once: it never
// goes round for ever. The old file stays as it was.
TEST(FailedCall, AWriteThatWritesNothingFailsTheSaveAndTheCopy) {
  cTempFolder folder;
  static int s_writes = 0;
  s_writes = 0;
  cScopedGlobal<platform::WriteSizeHook> nothing(&platform::SetWriteSizeHook,
                                                 [](const std::string&) -> std::size_t {
                                                   // Far past where a loop that takes 0 as progress
                                                   // would have been caught.
                                                   if (++s_writes > 1000) return 0;
                                                   return platform::kWritesNothing;
                                                 });
  WriteBytes("Save.dat", kOld);
  std::string failure;
  EXPECT_FALSE(platform::ReplaceHostFile("Save.dat", kNew.data(), kNew.size(), &failure));
  EXPECT_EQ(failure, "writing a temporary file for Save.dat: Input/output error");
  EXPECT_EQ(ReadBytes("Save.dat"), kOld);
  fs::create_directories("default");
  WriteBytes("default/a.dat", {1});
  EXPECT_FALSE(platform::CopyHostFolder("default", "data", &failure));
  EXPECT_NE(failure.find("Input/output error"), std::string::npos) << failure;
  EXPECT_FALSE(fs::exists("data"));
  EXPECT_LE(s_writes, 2) << "a write of nothing was made again";
  EXPECT_TRUE(TemporaryEntries().empty());
}

namespace {
// The stat of Option.dat answers g_statError once.
int g_statError = 0;
int StatOfOptionFails(std::string_view call, std::string_view path) {
  const std::string_view option = "Option.dat";
  const bool ofOption = call == "stat" && path.size() >= option.size() &&
                        path.substr(path.size() - option.size()) == option;
  return ofOption ? std::exchange(g_statError, 0) : 0;
}
}  // namespace

// A save learns whether there is an old file, and its mode, from its stat: one that fails for a
// reason other than "no such file" fails the save with that reason (the old file as it was),
// and one interrupted is made again. A read-only file is never replaced, and no mode is lost.
TEST(FailedCall, AStatThatFailsFailsTheSaveAndNeverLosesAFilesMode) {
  struct sCase {
    int mode;   // of Option.dat before, -1 for none
    int error;  // the stat's one answer
    bool saved;
    const char* failure;
  } cases[] = {
      {0444, EIO, false, "replacing Option.dat: Input/output error"},
      {0600, EIO, false, "replacing Option.dat: Input/output error"},
      {0640, ESTALE, false, "replacing Option.dat: Stale file handle"},
      {0444, EINTR, false, "replacing Option.dat: the file is read-only"},
      {0600, EINTR, true, ""},
      {-1, EINTR, true, ""},
  };
  for (const sCase& c : cases) {
    cTempFolder folder;
    if (c.mode >= 0) {
      WriteBytes("Option.dat", kOld);
      ASSERT_EQ(::chmod("Option.dat", static_cast<mode_t>(c.mode)), 0);
    }
    g_statError = c.error;
    cScopedGlobal<platform::CallFaultHook> fail(&platform::SetCallFaultHook, &StatOfOptionFails);
    const mode_t umask = ::umask(022);
    std::string failure;
    const bool saved = platform::ReplaceHostFile("Option.dat", kNew.data(), kNew.size(), &failure);
    ::umask(umask);
    const std::string what =
        "mode " +
        (c.mode >= 0 ? std::to_string(c.mode / 64) + std::to_string(c.mode / 8 % 8) +
                           std::to_string(c.mode % 8)
                     : "none") +
        ", " + std::strerror(c.error);
    EXPECT_EQ(g_statError, 0) << what << ": the stat was not made";
    EXPECT_EQ(saved, c.saved) << what;
    EXPECT_EQ(failure, c.failure) << what;
    struct stat st;
    ASSERT_EQ(::stat("Option.dat", &st), 0);
    EXPECT_EQ(static_cast<int>(st.st_mode & 07777), c.mode >= 0 ? c.mode : 0644) << what;
    ::chmod("Option.dat", 0644);
    EXPECT_EQ(ReadBytes("Option.dat"), c.saved ? kNew : kOld) << what;
    EXPECT_TRUE(TemporaryEntries().empty()) << what;
  }
}
