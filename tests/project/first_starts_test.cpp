// Two players starting the game at once for the first time in one game folder: both go on with
// a whole data folder, whether or not the folder's file system has locks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
// an empty mark: a later start removes it (with locks at once, without once it is old enough)
// and names nothing.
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
  if (!GetParam()) {
    EXPECT_EQ(CopyFolders(), 1u);  // young: it may be another's copy under way
    AgeLeftovers(".");
    RemovePlayerFileLeftovers();
  }
  EXPECT_EQ(CopyFolders(), 0u);
  EXPECT_TRUE(ReadLines("Report_Game.txt").empty()) << ReadText("Report_Game.txt");
}
