// Players on several machines saving in one game folder on a file system without locks: a save
// that says done put its own whole file in place, and nothing a writer may still hold is taken.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/host_file.h"
#include "tests/support/host_file_hooks.h"
#include "tests/support/killed_copy.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The files and folders of a temporary naming in the current folder.
std::set<std::string> Leftovers() {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator("."))
    if (entry.path().filename().string().find(".tmp.") != std::string::npos)
      names.insert(entry.path().filename().string());
  return names;
}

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

}  // namespace

// Without locks: player 1's save of A is whole and about to take its place when player 2 saves B
// (whose sweep meets player 1's file) and a third save of A, the same bytes, is killed before it
// writes them. Player 1's save says done only with A in place, whole; nothing player 1 made
// is taken while it may still be at work.
TEST_P(SharedFolder, ASaveSaysDoneOnlyWhenItsOwnWholeFileTookThePlace) {
  cTempFolder folder;
  cNoLocks noLocks;
  WriteBytes("Save.dat", kOld);
  static bool s_inside = false;
  s_inside = false;
  cScopedGlobal<platform::ReplaceFaultHook> paused(
      &platform::SetReplaceFaultHook, [](const std::string&) {
        if (s_inside) return true;
        s_inside = true;
        // Player 2, then a third write of the same bytes as player 1's, killed at its write.
        EXPECT_TRUE(platform::ReplaceHostFile("Save.dat", kB.data(), kB.size()));
        const pid_t child = ::fork();
        if (child == 0) {
          platform::SetWriteFaultHook([](const std::string&) -> int { ::_exit(0); });
          platform::ReplaceHostFile("Save.dat", kA.data(), kA.size());
          ::_exit(1);
        }
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not killed: " << status;
        return true;
      });
  std::string failure;
  EXPECT_TRUE(platform::ReplaceHostFile("Save.dat", kA.data(), kA.size(), &failure)) << failure;
  EXPECT_EQ(ReadBytes("Save.dat"), kA);
  // What the killed write left: where files are named from the start, its empty file, never
  // proven a save (named at each start); otherwise nothing.
  const std::set<std::string> left = Leftovers();
  EXPECT_EQ(left.size(), GetParam() ? 0u : 1u);
  for (const std::string& name : left) EXPECT_TRUE(ReadBytes(name).empty()) << name;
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
  const std::set<std::string> left = Leftovers();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(ReadBytes(*left.begin()), kB);
}

// Without locks, a save killed at any one of its steps (its lock, its write, its rename, the
// removal of an old leftover after it) leaves the file whole, as it was or as saved. What it
// left stays while it is young, whatever sweeps and saves come, and goes once it is old enough
// to be proven dead; only a file cut off before it was written, never proven a save, stays.
TEST_P(SharedFolder, ASaveKilledAtAnyStepLeavesTheFileWholeAndItsLeftoversGoOnceOld) {
  cTempFolder folder;
  cNoLocks noLocks;
  int stopAt = 1;
  for (;; ++stopAt) {
    WriteBytes("Save.dat", kOld);
    // An old leftover of a killed save, for the save's own sweep to remove.
    LeaveAKilledWrite("Save.dat", kB);
    AgeLeftovers(".");
    const std::set<std::string> old = Leftovers();
    const bool killed = KilledAtStep(
        stopAt, true, [] { return platform::ReplaceHostFile("Save.dat", kA.data(), kA.size()); });
    const std::vector<std::uint8_t> now = ReadBytes("Save.dat");
    EXPECT_TRUE(now == kOld || now == kA) << stopAt;
    if (!killed) {
      EXPECT_EQ(now, kA);
      EXPECT_TRUE(Leftovers().empty()) << stopAt;
      break;
    }
    // The next start and the next save take nothing young.
    const std::set<std::string> young = Without(Leftovers(), old);
    platform::RemoveWriteLeftovers("", &IsSave);
    EXPECT_TRUE(platform::ReplaceHostFile("Save.dat", kB.data(), kB.size())) << stopAt;
    EXPECT_EQ(ReadBytes("Save.dat"), kB);
    for (const std::string& name : young) EXPECT_TRUE(fs::exists(name)) << stopAt << " " << name;
    // Old enough, every leftover proven a save goes.
    AgeLeftovers(".");
    const std::vector<platform::sKeptLeftover> kept = platform::RemoveWriteLeftovers("", &IsSave);
    for (const std::string& name : Leftovers()) {
      EXPECT_TRUE(ReadBytes(name).empty()) << stopAt << " " << name;  // cut off
      EXPECT_EQ(kept.size(), 1u);
      fs::remove(name);
    }
  }
  EXPECT_GE(stopAt, 6);  // lock, write, rename, the sweep's lock and removal
}

// Without locks, a copy killed at any one of its steps (its folder's lock, its mark, each file,
// the removal of its folder, its sweep) leaves no destination or a whole one. Its folder stays
// while young: the next copy is made beside it. Once old enough it goes, whatever the step, a
// mark made and not yet written included; nothing is named as not proven.
TEST(SharedCopy, ACopyKilledAtAnyStepLeavesNoHalfDataAndItsFolderGoesOnceOld) {
  cTempFolder folder;
  cNoLocks noLocks;
  fs::create_directories("default/sub");
  WriteBytes("default/a.dat", {1});
  WriteBytes("default/sub/b.dat", {2, 2});
  WriteBytes("default/sub/c.dat", {3, 3, 3});
  const auto whole = [] {
    return ReadBytes("data/a.dat") == std::vector<std::uint8_t>{1} &&
           ReadBytes("data/sub/b.dat") == std::vector<std::uint8_t>{2, 2} &&
           ReadBytes("data/sub/c.dat") == std::vector<std::uint8_t>{3, 3, 3};
  };
  int stopAt = 1;
  bool markUnwritten = false;
  for (;; ++stopAt) {
    // An old leftover of a killed copy, for the copy's own sweep to remove.
    LeaveAKilledCopy("default", "data");
    AgeLeftovers(".");
    const std::set<std::string> old = Leftovers();
    const bool killed =
        KilledAtStep(stopAt, true, [] { return platform::CopyHostFolder("default", "data"); });
    EXPECT_TRUE(!fs::exists("data") || whole()) << stopAt;
    if (!killed) {
      EXPECT_TRUE(whole());
      EXPECT_TRUE(Leftovers().empty()) << stopAt;
      break;
    }
    for (const std::string& name : Leftovers())
      markUnwritten |= fs::exists(name + "/copy.mark") && fs::file_size(name + "/copy.mark") == 0;
    // The next start copies beside what is young.
    const std::set<std::string> young = Without(Leftovers(), old);
    EXPECT_TRUE(platform::RemoveCopyLeftovers("data").empty()) << stopAt;
    if (!fs::exists("data")) {
      EXPECT_TRUE(platform::CopyHostFolder("default", "data")) << stopAt;
    }
    EXPECT_TRUE(whole()) << stopAt;
    for (const std::string& name : young) EXPECT_TRUE(fs::exists(name)) << stopAt << " " << name;
    AgeLeftovers(".");
    EXPECT_TRUE(platform::RemoveCopyLeftovers("data").empty()) << stopAt;
    EXPECT_TRUE(Leftovers().empty()) << stopAt;
    fs::remove_all("data");
  }
  EXPECT_TRUE(markUnwritten);
  EXPECT_GE(stopAt, 10);
}

// A copy whose folder lost files while it was made (another's sweep took them, a file was cut
// short) never takes the destination's place: it fails, names the file, and leaves nothing.
TEST(SharedCopy, ACopyThatIsNotWholeNeverTakesThePlace) {
  cTempFolder folder;
  fs::create_directories("default/sub");
  WriteBytes("default/a.dat", {1});
  WriteBytes("default/sub/b.dat", {2, 2});
  WriteBytes("default/sub/c.dat", {3, 3, 3});
  static bool s_cut = false;
  static std::string s_lost;
  for (const bool cut : {false, true}) {
    s_cut = cut;
    s_lost.clear();
    cScopedGlobal<platform::CopyFaultHook> meddler(
        &platform::SetCopyFaultHook, [](const std::string&) {
          // Once a file is copied, it is lost or cut short before the next one is.
          if (!s_lost.empty()) return true;
          for (const auto& entry : fs::recursive_directory_iterator("."))
            if (entry.path().string().find("data.tmp.") != std::string::npos &&
                entry.is_regular_file() && entry.path().filename() != "copy.mark") {
              s_lost = entry.path().filename().string();
              if (s_cut)
                fs::resize_file(entry.path(), 0);
              else
                fs::remove(entry.path());
              break;
            }
          return true;
        });
    std::string failure;
    EXPECT_FALSE(platform::CopyHostFolder("default", "data", &failure)) << cut;
    EXPECT_NE(failure.find("checking the copy"), std::string::npos) << failure;
    ASSERT_FALSE(s_lost.empty());
    EXPECT_NE(failure.find(s_lost), std::string::npos) << failure;
    EXPECT_FALSE(fs::exists("data")) << cut;
    EXPECT_TRUE(Leftovers().empty()) << cut;
  }
}
