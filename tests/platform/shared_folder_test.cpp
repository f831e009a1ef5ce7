// Players on several machines saving in one game folder on a file system without locks: a save
// that says done put its own whole file in place, and nothing a writer may still hold is taken.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/host_file.h"
#include "tests/support/host_file_hooks.h"
#include "tests/support/killed_copy.h"
#include "tests/support/scoped_value.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> Without(std::set<std::string> names, const std::set<std::string>& gone) {
  for (const std::string& name : gone) names.erase(name);
  return names;
}

bool IsSave(const std::string& name) { return name == "Save.dat"; }

// Saves run both ways a system makes temporary files: without a name until complete, and named
// from the start (where the file system makes none without a name).
class SharedFolder : public ::testing::TestWithParam<bool> {
 protected:
  SharedFolder() {
    if (!GetParam())
      m_named.emplace(&platform::SetNamelessFileFaultHook,
                      [](const std::string&) { return EOPNOTSUPP; });
  }
  std::optional<cScopedGlobal<platform::NamelessFileFaultHook>> m_named;
};
INSTANTIATE_TEST_SUITE_P(Both, SharedFolder, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Nameless" : "Named");
                         });

const std::vector<std::uint8_t> kOld = {1, 1, 1}, kA = {2, 2, 2, 2}, kB = {3, 3};

// More steps than any save takes: a save killed at every one of them never ends.
constexpr int kMostSteps = 40;

}  // namespace

// Where the disk's clock differs from this machine's: the disk's times (the disk's clock
// answers through the probe a sweep makes, and player 1's file is stamped so) 37 hours behind.
constexpr long long kDiskBehind = 37LL * 60 * 60;
bool ProbeBehind(int probe) {
  struct timespec times[2];
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= kDiskBehind;
  times[1] = times[0];
  return ::futimens(probe, times) == 0;
}

// Without locks: player 1's save of A is whole and about to take its place when player 2 saves B
// (whose sweep meets player 1's file) and a third save of A, the same bytes, is killed before it
// writes them. Player 1's save says done only with A in place, whole; nothing player 1 made
// is taken while it may still be at work, however far the disk's clock is from this machine's.
TEST_P(SharedFolder, ASaveSaysDoneOnlyWhenItsOwnWholeFileTookThePlace) {
  cTempFolder folder;
  cNoLocks noLocks;
  static bool s_inside = false, s_behind = false;
  for (const bool behind : {false, true}) {
    SCOPED_TRACE(behind ? "the disk's times 37 hours behind" : "clocks agree");
    s_behind = behind;
    std::optional<cScopedGlobal<platform::DiskClockHook>> diskClock;
    if (behind) diskClock.emplace(&platform::SetDiskClockHook, &ProbeBehind);
    WriteBytes("Save.dat", kOld);
    s_inside = false;
    cScopedGlobal<platform::ReplaceFaultHook> paused(
        &platform::SetReplaceFaultHook, [](const std::string&) {
          if (s_inside) return true;
          s_inside = true;
          // Player 1's file, as the disk stamped it.
          if (s_behind) AgeLeftovers(".");
          // Player 2, then a third write of the same bytes as player 1's, killed at its write.
          EXPECT_TRUE(platform::ReplaceHostFile("Save.dat", kB.data(), kB.size()));
          const int code = KilledInAChild([] {
            platform::SetWriteFaultHook([](const std::string&) -> int { EndHere(); });
            platform::ReplaceHostFile("Save.dat", kA.data(), kA.size());
            return 1;
          });
          EXPECT_EQ(code, 0) << "not killed";
          return true;
        });
    std::string failure;
    EXPECT_TRUE(platform::ReplaceHostFile("Save.dat", kA.data(), kA.size(), &failure)) << failure;
    EXPECT_EQ(ReadBytes("Save.dat"), kA);
    // What the killed write left: where files are named from the start, its empty file, never
    // proven a save (named at each start); otherwise nothing.
    const std::set<std::string> left = TemporaryEntries();
    EXPECT_EQ(left.size(), GetParam() && MakesNamelessFiles() ? 0u : 1u);
    for (const std::string& name : left) {
      EXPECT_TRUE(ReadBytes(name).empty()) << name;
      fs::remove(name);
    }
  }
}

// A save whose temporary file was taken away while it waited to take its place (a sweep found
// it unchanged for too long) and whose name then holds another's file fails: the old file stays,
// and the other's file is not touched.
TEST_P(SharedFolder, ASaveWhoseFileWasTakenAwayFailsAndTouchesNothingOfAnothers) {
  cTempFolder folder;
  cNoLocks noLocks;
  WriteBytes("Save.dat", kOld);
  cScopedGlobal<platform::ReplaceFaultHook> takenAway(&platform::SetReplaceFaultHook,
                                                      [](const std::string& temp) {
                                                        fs::remove(temp);
                                                        WriteBytes(temp, kB);
                                                        return true;
                                                      });
  std::string failure;
  EXPECT_FALSE(platform::ReplaceHostFile("Save.dat", kA.data(), kA.size(), &failure));
  EXPECT_NE(failure.find("taken away"), std::string::npos) << failure;
  EXPECT_EQ(ReadBytes("Save.dat"), kOld);
  const std::set<std::string> left = TemporaryEntries();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(ReadBytes(*left.begin()), kB);
}

// Without locks, a save killed at any one of its steps (its lock, its write, its rename, the
// removal of an old leftover after it) leaves the file whole, as it was or as saved. What it
// left stays while it is young, whatever sweeps and saves come, and goes once it is old enough
// to be proven dead, a file cut off before it was written (empty) too: nothing is named.
TEST_P(SharedFolder, ASaveKilledAtAnyStepLeavesTheFileWholeAndItsLeftoversGoOnceOld) {
  cTempFolder folder;
  cNoLocks noLocks;
  int stopAt = 1;
  for (; stopAt <= kMostSteps && !HasFailure(); ++stopAt) {
    WriteBytes("Save.dat", kOld);
    // An old leftover of a killed save, for the save's own sweep to remove.
    LeaveAKilledWrite("Save.dat", kB);
    AgeLeftovers(".");
    const std::set<std::string> old = TemporaryEntries();
    const bool killed = KilledAtStep(
        stopAt, true, [] { return platform::ReplaceHostFile("Save.dat", kA.data(), kA.size()); });
    const std::vector<std::uint8_t> now = ReadBytes("Save.dat");
    EXPECT_TRUE(now == kOld || now == kA) << stopAt;
    if (!killed) {
      EXPECT_EQ(now, kA);
      EXPECT_TRUE(TemporaryEntries().empty()) << stopAt;
      break;
    }
    // The next start and the next save take nothing young.
    const std::set<std::string> young = Without(TemporaryEntries(), old);
    platform::RemoveWriteLeftovers("", &IsSave);
    EXPECT_TRUE(platform::ReplaceHostFile("Save.dat", kB.data(), kB.size())) << stopAt;
    EXPECT_EQ(ReadBytes("Save.dat"), kB);
    for (const std::string& name : young) EXPECT_TRUE(fs::exists(name)) << stopAt << " " << name;
    // Old enough, every leftover goes.
    AgeLeftovers(".");
    EXPECT_TRUE(platform::RemoveWriteLeftovers("", &IsSave).empty()) << stopAt;
    EXPECT_TRUE(TemporaryEntries().empty()) << stopAt;
  }
  if (!HasFailure()) {
    EXPECT_GE(stopAt, 6);  // lock, write, rename, the sweep's lock and removal
  }
  EXPECT_LE(stopAt, kMostSteps) << "the save was killed at every step";
}

// Saves killed before their bytes leave empty files, which nothing proves dead but their age:
// however many of one content, that content is saved again (no write's name is another's); they
// stay while young, unnamed, and go once unchanged for 36 hours on the disk's clock, locks or not.
TEST_P(SharedFolder, SavesKilledBeforeTheirBytesNeverUseUpTheNamesOfTheirContentAndGoOnceOld) {
  cTempFolder folder;
  WriteBytes("Save.dat", kOld);
  const std::string_view bytes = "a save";
  for (int killed = 0; killed < 17; ++killed) LeaveACutOffWrite("Save.dat", bytes);
  ASSERT_EQ(TemporaryEntries().size(), 17u);
  std::string failure;
  EXPECT_TRUE(platform::ReplaceHostFile("Save.dat", bytes.data(), bytes.size(), &failure))
      << failure;
  EXPECT_EQ(ReadText("Save.dat"), bytes);
  EXPECT_EQ(TemporaryEntries().size(), 17u);  // young: all kept
  EXPECT_TRUE(platform::RemoveWriteLeftovers("", &IsSave).empty());
  AgeLeftovers(".", 35);
  EXPECT_TRUE(platform::RemoveWriteLeftovers("", &IsSave).empty());
  EXPECT_EQ(TemporaryEntries().size(), 17u);
  AgeLeftovers(".");
  EXPECT_TRUE(platform::RemoveWriteLeftovers("", &IsSave).empty());
  EXPECT_TRUE(TemporaryEntries().empty());
}

// The sweep's last check before a leftover proven a save goes: its name still holds the file it
// proved. One whose name was given to another file meanwhile leaves that file as it is.
TEST_P(SharedFolder, ALeftoverWhoseNameHoldsAnotherFileMeanwhileLeavesThatFile) {
  cTempFolder folder;
  LeaveAKilledWrite("Save.dat", kA);
  AgeLeftovers(".");
  const std::set<std::string> left = TemporaryEntries();
  ASSERT_EQ(left.size(), 1u);
  cScopedGlobal<platform::RemovalFaultHook> meanwhile(
      &platform::SetRemovalFaultHook, [](const std::string& path) {
        WriteBytes("another", kB);
        fs::rename("another", path);
        return true;
      });
  platform::RemoveWriteLeftovers("", &IsSave);
  EXPECT_EQ(ReadBytes(*left.begin()), kB);
}

// A call interrupted by a signal (EINTR) is made again: a save and a copy go on, whole.
TEST_P(SharedFolder, AnInterruptedCallNeverFailsASaveOrACopy) {
  cTempFolder folder;
  static std::set<std::string> s_interrupted;
  s_interrupted.clear();
  // The first call of each file's write is interrupted.
  cScopedGlobal<platform::WriteFaultHook> interrupt(
      &platform::SetWriteFaultHook,
      [](const std::string& file) { return s_interrupted.insert(file).second ? EINTR : 0; });
  WriteBytes("Save.dat", kOld);
  std::string failure;
  EXPECT_TRUE(platform::ReplaceHostFile("Save.dat", kA.data(), kA.size(), &failure)) << failure;
  EXPECT_EQ(ReadBytes("Save.dat"), kA);
  fs::create_directories("default/sub");
  WriteBytes("default/a.dat", {1});
  WriteBytes("default/sub/b.dat", {});
  EXPECT_TRUE(platform::CopyHostFolder("default", "data", &failure)) << failure;
  EXPECT_EQ(ReadBytes("data/a.dat"), std::vector<std::uint8_t>{1});
  EXPECT_TRUE(fs::exists("data/sub/b.dat"));
  EXPECT_GE(s_interrupted.size(), 4u);  // the save, the mark and both files
  EXPECT_TRUE(TemporaryEntries().empty());
}

// A call that writes less than it was given (as a network file system may) is taken up where it
// stopped: a save and a copy are whole.
TEST_P(SharedFolder, AShortWriteNeverCutsASaveOrACopy) {
  cTempFolder folder;
  cScopedGlobal<platform::WriteSizeHook> shortWrites(
      &platform::SetWriteSizeHook, [](const std::string&) -> std::size_t { return 3; });
  std::vector<std::uint8_t> bytes(1000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  WriteBytes("Save.dat", kOld);
  std::string failure;
  EXPECT_TRUE(platform::ReplaceHostFile("Save.dat", bytes.data(), bytes.size(), &failure))
      << failure;
  EXPECT_EQ(ReadBytes("Save.dat"), bytes);
  fs::create_directories("default/sub");
  WriteBytes("default/sub/a.dat", bytes);
  EXPECT_TRUE(platform::CopyHostFolder("default", "data", &failure)) << failure;
  EXPECT_EQ(ReadBytes("data/sub/a.dat"), bytes);
  EXPECT_TRUE(TemporaryEntries().empty());
}

namespace {

// The disk's clock as a test sets it: the time its probe is given.
long long g_diskNow = 0;
bool ProbeAtDiskNow(int probe) {
  struct timespec times[2] = {{static_cast<time_t>(g_diskNow), 0},
                              {static_cast<time_t>(g_diskNow), 0}};
  return ::futimens(probe, times) == 0;
}
bool NoProbe(int) { return false; }

// Dates path at the disk's now and seconds (before it when negative).
void DateOnDisk(const fs::path& path, long long seconds) {
  struct timespec times[2] = {{static_cast<time_t>(g_diskNow + seconds), 0},
                              {static_cast<time_t>(g_diskNow + seconds), 0}};
  EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

}  // namespace

// Without locks a leftover is old only on the disk's own clock (here 2001, or 1970 after a reset,
// whatever this machine's says): unchanged for a minute short of 36 hours it is kept, for 36 it
// goes; dated more than a minute ahead of the disk's now it is kept and named as such; where the
// disk's clock cannot be read, nothing is old. A copy's folder is as young as the newest change
// anywhere in its tree.
TEST_P(SharedFolder, ALeftoverIsOldOnlyOnTheDisksOwnClock) {
  cTempFolder folder;
  cNoLocks noLocks;
  constexpr long long kHour = 3600;
  struct sCase {
    const char* what;
    long long diskNow;
    long long dated;  // the leftover's time, from the disk's now
    bool removed, ahead;
    bool probe = true;
    int nameless = 0;  // why no probe can be made without a name there
  };
  const long long y2001 = 978307200;
  const sCase cases[] = {
      {"35 hours old", y2001, -35 * kHour, false, false},
      {"a minute short of 36 hours old", y2001, -36 * kHour + 60, false, false},
      {"36 hours old", y2001, -36 * kHour, true, false},
      {"37 hours old", y2001, -37 * kHour, true, false},
      {"30 seconds ahead (the clocks' usual difference)", y2001, 30, false, false},
      {"a minute ahead", y2001, 60, false, false},
      {"2 minutes ahead", y2001, 120, false, true},
      {"2 hours ahead", y2001, 2 * kHour, false, true},
      {"5 years ahead", y2001, 5 * 365 * 24 * kHour, false, true},
      {"made now on a disk whose clock was reset to 1970", 1000, y2001 - 1000, false, true},
      {"37 hours old where the probe cannot be read", y2001, -37 * kHour, false, false, false},
      {"37 hours old where no file can be made", y2001, -37 * kHour, false, false, true, EACCES},
      {"37 hours old where the probe is named", y2001, -37 * kHour, true, false, true, EOPNOTSUPP},
  };
  static int s_nameless = 0;
  cScopedGlobal<platform::NamelessFileFaultHook> nameless(
      &platform::SetNamelessFileFaultHook, [](const std::string&) { return s_nameless; });
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.what);
    g_diskNow = c.diskNow;
    s_nameless = 0;
    cScopedGlobal<platform::DiskClockHook> clock(&platform::SetDiskClockHook,
                                               c.probe ? &ProbeAtDiskNow : &NoProbe);
    LeaveAKilledWrite("Save.dat", kB);
    fs::create_directories("default/sub/deeper");
    WriteBytes("default/a.dat", {1});
    WriteBytes("default/sub/deeper/b.dat", {2});
    LeaveAKilledCopy("default", "data");
    for (const std::string& name : TemporaryEntries()) {
      if (fs::is_directory(name))
        for (const auto& inside : fs::recursive_directory_iterator(name))
          DateOnDisk(inside.path(), c.dated);
      DateOnDisk(name, c.dated);
    }
    s_nameless = c.nameless;
    const std::vector<platform::sKeptLeftover> files = platform::RemoveWriteLeftovers("", &IsSave);
    const std::vector<platform::sKeptLeftover> copies = platform::RemoveCopyLeftovers("data");
    EXPECT_EQ(TemporaryEntries().empty(), c.removed);
    EXPECT_EQ(files.size() + copies.size(), c.ahead ? 2u : 0u);
    for (const auto& kept : files)
      EXPECT_TRUE(kept.ahead && kept.kind == platform::eEntryKind::File);
    for (const auto& kept : copies)
      EXPECT_TRUE(kept.ahead && kept.kind == platform::eEntryKind::Folder);
    for (const std::string& name : TemporaryEntries()) {
      EXPECT_NE(name.rfind("clock-probe", 0), 0u) << "a probe was left";
      fs::remove_all(name);
    }
  }
  // A copy at work deep in one folder of its tree, its top unchanged for 37 hours, is kept.
  g_diskNow = y2001;
  cScopedGlobal<platform::DiskClockHook> clock(&platform::SetDiskClockHook, &ProbeAtDiskNow);
  LeaveAKilledCopy("default", "data");
  const std::set<std::string> copies = TemporaryEntries();
  ASSERT_EQ(copies.size(), 1u);
  for (const auto& inside : fs::recursive_directory_iterator(*copies.begin()))
    DateOnDisk(inside.path(), -37 * kHour);
  DateOnDisk(*copies.begin(), -37 * kHour);
  fs::create_directories(*copies.begin() + "/copy/sub/deeper");
  WriteBytes(*copies.begin() + "/copy/sub/deeper/b.dat", {2});
  DateOnDisk(*copies.begin() + "/copy/sub", -37 * kHour);
  DateOnDisk(*copies.begin() + "/copy/sub/deeper", -37 * kHour);
  DateOnDisk(*copies.begin() + "/copy/sub/deeper/b.dat", -60);
  EXPECT_TRUE(platform::RemoveCopyLeftovers("data").empty());
  EXPECT_EQ(TemporaryEntries(), copies);
  DateOnDisk(*copies.begin() + "/copy/sub/deeper/b.dat", -37 * kHour);
  EXPECT_TRUE(platform::RemoveCopyLeftovers("data").empty());
  EXPECT_TRUE(TemporaryEntries().empty());
}


// A sweep killed while its probe of the disk's clock has a name (where the file system makes no
// file without one) leaves that probe: a later sweep of any naming in that folder takes it once
// it is old on the disk's clock, naming nothing, with locks or without.
TEST(SharedFolderProbe, AProbeAKilledSweepLeftGoesOnceOld) {
  cTempFolder folder;
  for (const bool locks : {true, false}) {
    SCOPED_TRACE(locks ? "with locks" : "without locks");
    std::optional<cNoLocks> noLocks;
    if (!locks) noLocks.emplace();
    LeaveAKilledWrite("Save.dat", kB);
    LeaveACutOffWrite("Save.dat");  // an empty leftover: its age is read
    const int code = KilledInAChild([] {
      platform::SetNamelessFileFaultHook([](const std::string&) { return EOPNOTSUPP; });
      platform::SetDiskClockHook([](int) -> bool { EndHere(); });
      platform::RemoveWriteLeftovers("", &IsSave);
      return 1;
    });
    ASSERT_EQ(code, 0) << "the sweep was not killed";
    std::size_t probes = 0;
    for (const std::string& name : TemporaryEntries()) probes += name.rfind("clock-probe.tmp.", 0) == 0;
    EXPECT_EQ(probes, 1u);
    const std::set<std::string> left = TemporaryEntries();
    EXPECT_TRUE(platform::RemoveCopyLeftovers("data").empty());
    EXPECT_TRUE(platform::RemoveWriteLeftovers("", &IsSave).empty());
    for (const std::string& name : left) {
      if (name.rfind("clock-probe", 0) == 0) {
        EXPECT_TRUE(fs::exists(name)) << name;
      }
    }
    AgeLeftovers(".");
    EXPECT_TRUE(platform::RemoveCopyLeftovers("data").empty());
    for (const std::string& name : TemporaryEntries())
      EXPECT_NE(name.rfind("clock-probe", 0), 0u) << name;
    EXPECT_TRUE(platform::RemoveWriteLeftovers("", &IsSave).empty());
    EXPECT_TRUE(TemporaryEntries().empty());
  }
}

// On NFS an exclusive lock needs a file open for writing: the sweep opens a leftover so, and a
// writer's lock (a save held up for longer than 36 hours) keeps its file whatever its age. One
// no writer holds goes once old.
TEST(SharedFolderNfs, ALeftoverAWriterHoldsStaysWhateverItsAge) {
  cTempFolder folder;
  cScopedGlobal<platform::FileSystemTypeHook> nfs(&platform::SetFileSystemTypeHook,
                                                  [](const std::string&) -> std::int64_t {
                                                    return 0x6969;
                                                  });
  cScopedGlobal<platform::LockFaultHook> locks(
      &platform::SetLockFaultHook, [](const std::string&, int fd) {
        return (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY ? EBADF : 0;
      });
  LeaveAKilledWrite("Save.dat", kA);
  const std::set<std::string> left = TemporaryEntries();
  ASSERT_EQ(left.size(), 1u);
  AgeLeftovers(".");
  {
    const int writer = ::open(left.begin()->c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    EXPECT_TRUE(platform::RemoveWriteLeftovers("", &IsSave).empty());
    EXPECT_EQ(TemporaryEntries(), left);
    ::close(writer);
  }
  EXPECT_TRUE(platform::RemoveWriteLeftovers("", &IsSave).empty());
  EXPECT_TRUE(TemporaryEntries().empty());
}
