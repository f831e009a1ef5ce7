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
      {"a load", &MakeOldSave, &Load, &LoadLeavesAll, {"open", "fcntl", "fstat", "read", "close"}},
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
      EXPECT_TRUE(made.count(call) || (call == "linkat" && !MakesNamelessFiles()))
          << operation.what << " makes no " << call;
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

namespace {
// The first call named g_lookCall answers g_lookError once: the look at a name as the game
// spells it ("lstat" of a path ending in it) or the listing of its folder ("opendir" of it, or
// its first "readdir").
std::string_view g_lookCall;
int g_lookError = 0;
int LookFails(std::string_view call, std::string_view path) {
  if (call != g_lookCall) return 0;
  const auto endsIn = [path](std::string_view end) {
    return path.size() >= end.size() && path.substr(path.size() - end.size()) == end;
  };
  const bool looked = call == "readdir" || (call == "lstat" && endsIn("Option.dat")) ||
                      (call == "lstat" && endsIn("AnimeSet.dat")) ||
                      (call == "opendir" && (endsIn("user_data") || endsIn("database")));
  return looked ? std::exchange(g_lookError, 0) : 0;
}
}  // namespace

// A name the game spells in another letter case than its file is found through a look at the
// name and a listing of its folder. A look interrupted by a signal is made again and the load or
// save goes on as it would have; one that fails for another reason fails the load or the save
// with that reason, never taken for "no such file": a read-only file is never shadowed by a new
// one of the name as the game spells it.
TEST(FailedCall, ALookForANameOfAnotherCaseIsMadeAgainOrFailsNeverTakenForAbsence) {
  const mode_t umask = ::umask(022);
  for (const std::string_view call : {"lstat", "opendir", "readdir"}) {
    for (const int error : {EINTR, EIO}) {
      const std::string what = std::string(call) + " " + std::strerror(error);
      cTempFolder folder;
      fs::create_directories("data/database");
      fs::create_directories("user_data");
      WriteBytes("data/database/animeset.dat", kOld);
      WriteBytes("user_data/option.dat", kOld);
      ASSERT_EQ(::chmod("user_data/option.dat", 0444), 0);
      cScopedGlobal<platform::CallFaultHook> fail(&platform::SetCallFaultHook, &LookFails);
      g_lookCall = call;

      // A load, and the look a load of a player file makes first.
      g_lookError = error;
      int lookError = -1;
      EXPECT_EQ(platform::HostFileExists("data\\database\\AnimeSet.dat", &lookError),
                error == EINTR)
          << what;
      EXPECT_EQ(lookError, error == EINTR ? 0 : error) << what;
      EXPECT_EQ(g_lookError, 0) << what << ": not looked at through the wrapper";
      g_lookError = error;
      errno = 0;
      FILE* file = platform::OpenHostFile("data\\database\\AnimeSet.dat", "rb");
      const int openError = errno;
      EXPECT_EQ(g_lookError, 0) << what << ": not looked at through the wrapper";
      EXPECT_EQ(file != nullptr, error == EINTR) << what;
      if (file)
        std::fclose(file);
      else
        EXPECT_EQ(openError, error) << what;

      // A save beside the user's read-only file.
      g_lookError = error;
      std::string failure;
      EXPECT_FALSE(platform::ReplaceHostFile("user_data\\Option.dat", kNew.data(), kNew.size(),
                                             &failure))
          << what;
      EXPECT_EQ(g_lookError, 0) << what << ": not looked at through the wrapper";
      EXPECT_EQ(failure, error == EINTR ? "replacing user_data\\option.dat: the file is read-only"
                                        : "replacing user_data\\Option.dat: Input/output error")
          << what;
      std::vector<std::string> names;
      for (const auto& entry : fs::directory_iterator("user_data"))
        names.push_back(entry.path().filename().string());
      EXPECT_EQ(names, std::vector<std::string>{"option.dat"}) << what;
      struct stat st;
      ASSERT_EQ(::stat("user_data/option.dat", &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0444u) << what;
      ::chmod("user_data/option.dat", 0644);
      EXPECT_EQ(ReadBytes("user_data/option.dat"), kOld) << what;
    }
  }
  ::umask(umask);
}

namespace {
// The first look at a save's temporary file by its name answers g_tempLookError.
int g_tempLookError = 0;
int TempLookFails(std::string_view call, std::string_view path) {
  const std::string_view temp = "Save.dat.tmp.";
  return call == "lstat" && path.substr(0, temp.size()) == temp ? std::exchange(g_tempLookError, 0)
                                                                 : 0;
}
}  // namespace

// Before its rename a save looks whether its temporary file's name still holds its own file: a
// look that fails for another reason than the name's absence fails the save with that reason,
// not as a file taken away meanwhile. The old file stays, and nothing is left beside it.
TEST(FailedCall, ALookAtASavesOwnFileThatFailsSaysItsReason) {
  const struct {
    int error;
    const char* reason;
  } cases[] = {{EIO, "Input/output error"},
               {ESTALE, "Stale file handle"},
               {ENOENT, "what it made was taken away meanwhile"}};
  for (const auto& c : cases)
    for (const bool nameless : {true, false}) {
      const std::string what = std::string(std::strerror(c.error)) + (nameless ? ", nameless" : "");
      cTempFolder folder;
      WriteBytes("Save.dat", kOld);
      g_tempLookError = c.error;
      cScopedGlobal<platform::CallFaultHook> fail(&platform::SetCallFaultHook, &TempLookFails);
      std::string failure;
      EXPECT_FALSE(nameless ? Save(failure) : SaveNamed(failure)) << what;
      EXPECT_EQ(g_tempLookError, 0) << what << ": no look was made";
      EXPECT_EQ(failure.rfind("renaming Save.dat.tmp.", 0), 0u) << what << ": " << failure;
      const std::string told = std::string(" over Save.dat: ") + c.reason;
      EXPECT_TRUE(failure.size() > told.size() &&
                  failure.compare(failure.size() - told.size(), told.size(), told) == 0)
          << what << ": " << failure;
      EXPECT_EQ(ReadBytes("Save.dat"), kOld) << what;
      EXPECT_TRUE(TemporaryEntries().empty()) << what;
    }
}

namespace {
// Every look at a copy's temporary folder by its name (not at what is in it) answers
// g_tempLookError; g_folderLooks counts them.
int g_folderLooks = 0;
int CopyFolderLookFails(std::string_view call, std::string_view path) {
  const std::string_view temp = "data.tmp.";
  if (call != "lstat" || path.substr(0, temp.size()) != temp ||
      path.find('/') != std::string_view::npos)
    return 0;
  ++g_folderLooks;
  return g_tempLookError;
}
}  // namespace

// A first start's copy looks likewise at its temporary folder before the rename: a look that
// fails for another reason fails the copy with it, and is not taken for a sweep's taking the
// folder (after which a copy made again could succeed).
TEST(FailedCall, ALookAtACopysOwnFolderThatFailsSaysItsReason) {
  const struct {
    int error;
    const char* reason;
    bool takenAway;
  } cases[] = {{EIO, "Input/output error", false},
               {ESTALE, "Stale file handle", false},
               {ENOENT, "what it made was taken away meanwhile", true}};
  for (const auto& c : cases) {
    cTempFolder folder;
    MakeDefault();
    g_tempLookError = c.error;
    g_folderLooks = 0;
    cScopedGlobal<platform::CallFaultHook> fail(&platform::SetCallFaultHook, &CopyFolderLookFails);
    std::string failure;
    bool takenAway = !c.takenAway;
    EXPECT_FALSE(platform::CopyHostFolder("default", "data", &failure, &takenAway)) << c.reason;
    EXPECT_GT(g_folderLooks, 0) << c.reason << ": no look was made";
    const std::string told = std::string(": ") + c.reason;
    EXPECT_TRUE(failure.size() > told.size() &&
                failure.compare(failure.size() - told.size(), told.size(), told) == 0)
        << c.reason << ": " << failure;
    EXPECT_EQ(takenAway, c.takenAway) << c.reason;
    EXPECT_FALSE(fs::exists("data")) << c.reason;
  }
}

namespace {
// The look at a temporary file or folder just after its making (the first fstat after its open)
// answers g_freshLookError once.
int g_freshLookError = 0;
bool g_freshOpened = false;
int FreshLookFails(std::string_view call, std::string_view path) {
  if (call == "open" && (path.rfind("Save.dat.tmp.", 0) == 0 || path.rfind("data.tmp.", 0) == 0))
    g_freshOpened = true;
  return call == "fstat" && g_freshOpened ? std::exchange(g_freshLookError, 0) : 0;
}
}  // namespace

// A save's named temporary file and a copy's temporary folder are looked at just after their
// making, to learn that no sweep took them in that moment: a look that fails for another reason
// fails the save or the copy with it. It is not taken for a sweep's taking (after which another
// name would be tried and the first left behind): nothing of a temporary naming is left.
TEST(FailedCall, ALookAtAFreshTemporaryFileThatFailsFailsItsStep) {
  const struct {
    int error;
    const char* reason;
  } cases[] = {{EIO, "Input/output error"}, {ESTALE, "Stale file handle"}};
  for (const auto& c : cases) {
    cTempFolder folder;
    WriteBytes("Save.dat", kOld);
    MakeDefault();
    cScopedGlobal<platform::CallFaultHook> fail(&platform::SetCallFaultHook, &FreshLookFails);
    g_freshLookError = c.error;
    g_freshOpened = false;
    std::string failure;
    EXPECT_FALSE(SaveNamed(failure)) << c.reason;
    EXPECT_EQ(g_freshLookError, 0) << c.reason << ": no look was made";
    EXPECT_EQ(failure, std::string("creating a temporary file for Save.dat: ") + c.reason);
    EXPECT_EQ(ReadBytes("Save.dat"), kOld) << c.reason;
    EXPECT_TRUE(TemporaryEntries().empty()) << c.reason;

    g_freshLookError = c.error;
    g_freshOpened = false;
    bool takenAway = true;
    EXPECT_FALSE(platform::CopyHostFolder("default", "data", &failure, &takenAway)) << c.reason;
    EXPECT_EQ(g_freshLookError, 0) << c.reason << ": no look was made";
    EXPECT_EQ(failure, std::string("creating a temporary folder for data: ") + c.reason);
    EXPECT_FALSE(takenAway) << c.reason;
    EXPECT_FALSE(fs::exists("data")) << c.reason;
    EXPECT_TRUE(TemporaryEntries().empty()) << c.reason;
  }
}

namespace {
int g_fstatfsError = 0;
std::vector<platform::eLocksProveNothing> g_notices;
}  // namespace

// A file system whose type cannot be learnt (its fstatfs fails) is not known to be local: a lock
// there proves nothing to another machine's writer, as on a share.
TEST(FailedCall, AFileSystemWhoseTypeCannotBeLearntIsNotTakenForALocalOne) {
  for (const int error : {EIO, ENOSYS, EACCES}) {
    cTempFolder folder;
    g_fstatfsError = error;
    g_notices.clear();
    cScopedGlobal<platform::FileSystemTypeHook> asked(&platform::SetFileSystemTypeHook, nullptr);
    cScopedGlobal<platform::CallFaultHook> fail(
        &platform::SetCallFaultHook,
        [](std::string_view call, std::string_view) { return call == "fstatfs" ? g_fstatfsError : 0; });
    cScopedGlobal<platform::NoLocksNotice> notice(
        &platform::SetNoLocksNotice,
        [](const std::string&, platform::eLocksProveNothing why) { g_notices.push_back(why); });
    std::string failure;
    EXPECT_TRUE(Save(failure)) << std::strerror(error) << ": " << failure;
    EXPECT_EQ(g_notices, std::vector{platform::eLocksProveNothing::NotLocal}) << std::strerror(error);
    EXPECT_EQ(ReadBytes("Save.dat"), kNew);
  }
}

// A temporary folder's name is drawn anew by each mkdtemp made: one interrupted after it filled in
// the letters of its template (a mkdir answering EINTR, as a network file system's may) is made
// again from the template as it was, and the copy goes on whole.
TEST(FailedCall, AnInterruptedMkdtempIsMadeAgainFromItsTemplate) {
  cTempFolder folder;
  MakeDefault();
  static int s_interrupts = 0;
  s_interrupts = 1;
  cScopedGlobal<platform::CallFaultHook> interrupt(
      &platform::SetCallFaultHook, [](std::string_view call, std::string_view path) {
        if (call != "mkdtemp" || s_interrupts == 0) return 0;
        --s_interrupts;
        // The real call fills in the template, then answers as interrupted.
        char* name = const_cast<char*>(path.data());
        if (::mkdtemp(name)) ::rmdir(name);
        return EINTR;
      });
  std::string failure;
  EXPECT_TRUE(Copy(failure)) << failure;
  EXPECT_EQ(s_interrupts, 0) << "no mkdtemp was made";
  EXPECT_TRUE(CopiedWhole());
}
