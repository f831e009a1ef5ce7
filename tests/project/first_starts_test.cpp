// Two players starting the game at once for the first time in one game folder: both go on with
// a whole data folder, whether or not the folder's file system has locks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/report.h"
#include "platform/host_file.h"
#include "platform/message_box.h"
#include "project/paths.h"
#include "tests/support/host_file_hooks.h"
#include "tests/support/killed_copy.h"
#include "tests/support/scoped_value.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

int Yes(const std::string&, const std::string&, int) { return 6; }

void MakeDefault() {
  fs::create_directories("default/database");
  fs::create_directories("default/stg4");
  WriteBytes("default/System.dat", {1, 2});
  WriteBytes("default/database/Anime.dat", {3});
  WriteBytes("default/database/Sound.dat", {4, 4});
  WriteBytes("default/stg4/stage01.stg4_001", {5, 5, 5});
}

bool WholeData() {
  return ReadBytes("data/System.dat") == std::vector<std::uint8_t>{1, 2} &&
         ReadBytes("data/database/Anime.dat") == std::vector<std::uint8_t>{3} &&
         ReadBytes("data/database/Sound.dat") == std::vector<std::uint8_t>{4, 4} &&
         ReadBytes("data/stg4/stage01.stg4_001") == std::vector<std::uint8_t>{5, 5, 5};
}

std::size_t CopyFolders() {
  std::size_t n = 0;
  for (const auto& entry : fs::directory_iterator("."))
    n += entry.path().filename().string().rfind("data.tmp.", 0) == 0;
  return n;
}

class FirstStarts : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Locks, FirstStarts, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "With" : "Without");
                         });

}  // namespace

// The disk's clock 37 hours behind this machine's, as the probe of a sweep reads it.
bool ProbeBehind(int probe) {
  struct timespec times[2];
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 37 * 60 * 60;
  times[1] = times[0];
  return ::futimens(probe, times) == 0;
}

// One start's copy is paused half-way while the other start sweeps, copies and goes on; then
// the first copy ends. Neither start fails, and data is whole: the other's copy under way is
// never taken, and a start that finds data made meanwhile goes on with it. The same where the
// disk stamps its times 37 hours behind the second start's clock.
TEST_P(FirstStarts, TwoFirstStartsAtOnceBothGoOnWithAWholeDataFolder) {
  cTempFolder folder;
  MakeDefault();
  cScopedGlobal<platform::MessageBoxHandler> yes(&platform::SetMessageBoxHandler, &Yes);
  std::optional<cNoLocks> noLocks;
  if (!GetParam()) noLocks.emplace();
  for (const bool behind : {false, true}) {
    SCOPED_TRACE(behind ? "the disk's times 37 hours behind" : "clocks agree");
    cPausedCopy first([] { return CreateDefaultData() == 1 && WholeData(); });
    ASSERT_TRUE(first.Halfway());
    std::optional<cScopedGlobal<platform::DiskClockHook>> diskClock;
    if (behind) {
      AgeLeftovers(".");
      diskClock.emplace(&platform::SetDiskClockHook, &ProbeBehind);
    }
    // The other start, all through, while the first copy waits.
    EXPECT_EQ(CreateDefaultData(), 1);
    EXPECT_TRUE(WholeData());
    EXPECT_EQ(CopyFolders(), 1u);  // the paused copy's, untouched
    EXPECT_TRUE(first.Finish());
    EXPECT_TRUE(WholeData());
    EXPECT_EQ(CopyFolders(), 0u);
    fs::remove_all("data");
  }
}

// A first start killed between making the copy's mark and writing it leaves a folder holding
// an empty mark: a later start removes it once it is old enough (younger, it may be another
// machine's copy under way, locks or not) and names nothing.
TEST_P(FirstStarts, AFolderOfACopyKilledAtItsMarkIsRemovedByALaterStart) {
  cTempFolder folder;
  MakeDefault();
  std::optional<cNoLocks> noLocks;
  if (!GetParam()) noLocks.emplace();
  const int code = KilledInAChild([] {
    platform::SetWriteFaultHook([](const std::string& file) -> int {
      if (file.find("copy.mark") != std::string::npos) EndHere();
      return 0;
    });
    platform::CopyHostFolder("default", "data");
    return 1;
  });
  ASSERT_EQ(code, 0) << "the copy was not killed";
  ASSERT_EQ(CopyFolders(), 1u);
  ASSERT_TRUE(ReportOpen("Report_Game.txt"));
  CreateWorkFolders();
  RemovePlayerFileLeftovers();
  EXPECT_EQ(CopyFolders(), 1u);  // young: it may be another's copy under way
  AgeLeftovers(".");
  RemovePlayerFileLeftovers();
  EXPECT_EQ(CopyFolders(), 0u);
  EXPECT_TRUE(ReadLines("Report_Game.txt").empty()) << ReadText("Report_Game.txt");
}

namespace {

// File system types as statfs gives them.
constexpr std::int64_t kExt4 = 0xEF53, kFuse = 0x65735546;
std::int64_t g_type = 0;

}  // namespace

// Two machines' first starts in one game folder, where every folder lock is taken and holds
// nothing (each machine sees its own locks only): the second start's sweep meets the first's copy
// while it copies, or with its tree whole and about to be put in place, and its removal is still
// at work (stopped after some steps, or through) when the first goes on. Never is a half data
// folder put in place, and both starts go on with a whole one. On a file system that is not
// local the young copy is let be; on a local one the lock decides, and the copy taken for dead is
// taken from its name before its tree goes, and made again by the first start.
TEST(FirstStarts, TwoMachinesFirstStartsNeverPutAHalfDataFolderInPlace) {
  cTempFolder folder;
  MakeDefault();
  cScopedGlobal<platform::MessageBoxHandler> yes(&platform::SetMessageBoxHandler, &Yes);
  cScopedGlobal<platform::LockFaultHook> locks(
      &platform::SetLockFaultHook, [](const std::string&, int) { return platform::kLockGivenHere; });
  cScopedGlobal<platform::FileSystemTypeHook> type(&platform::SetFileSystemTypeHook,
                                                   [](const std::string&) { return g_type; });
  static int s_steps = 0, s_stopAfter = 0;
  for (const std::int64_t fileSystem : {kFuse, kExt4}) {
    g_type = fileSystem;
    for (const eCopyPause pause : {eCopyPause::AtSecondFile, eCopyPause::AtRename}) {
      for (const int stopAfter : {1, 3, 1000}) {
        SCOPED_TRACE(std::string(fileSystem == kExt4 ? "local" : "network") +
                     (pause == eCopyPause::AtRename ? ", at the rename" : ", copying") +
                     ", the sweep stopped after " + std::to_string(stopAfter));
        cPausedCopy first([] { return CreateDefaultData() == 1 && WholeData(); }, pause);
        ASSERT_TRUE(first.Halfway());
        s_steps = 0;
        s_stopAfter = stopAfter;
        {
          cScopedGlobal<platform::RemovalFaultHook> atWork(
              &platform::SetRemovalFaultHook,
              [](const std::string&) { return ++s_steps <= s_stopAfter; });
          platform::RemoveCopyLeftovers("data");
        }
        EXPECT_TRUE(first.Finish());
        EXPECT_TRUE(WholeData());
        // The second start goes on.
        EXPECT_EQ(CreateDefaultData(), 1);
        EXPECT_TRUE(WholeData());
        fs::remove_all("data");
        for (const auto& entry : fs::directory_iterator("."))
          if (entry.path().filename().string().rfind("data.tmp.", 0) == 0)
            fs::remove_all(entry.path());
      }
    }
  }
}
