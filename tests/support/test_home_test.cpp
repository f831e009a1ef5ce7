#include "tests/support/test_home.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/support/this_program.h"

namespace {

constexpr const char* kHoldFolders = "TW_HOLD_FOLDERS";
constexpr const char* kThisTest =
    "TestRuns.AKilledRunsFoldersAreRemovedByTheNextRunAndALiveRunsAreKept";

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// A run of this program of its own, with temp as its temporary folder.
pid_t StartRun(const std::string& temp) {
  return StartThisProgram(kThisTest, {"TMPDIR=" + temp, std::string(kHoldFolders) + "=1"},
                          {cTestHome::kMarker}, temp + "/../held.txt");
}

// A run of this program, running no test, to its end; whether it ended well.
bool RunToTheEnd(const std::string& temp) {
  const int status =
      RunThisProgram("NoTest.None", {"TMPDIR=" + temp}, {cTestHome::kMarker}, temp + "/../run.txt");
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// A run killed while its tests have folders leaves its home and those folders behind: the next
// run to start removes them. A run still alive keeps its own, however many runs start, and
// folders named as a run's but with nothing that proves the run over stay too.
TEST(TestRuns, AKilledRunsFoldersAreRemovedByTheNextRunAndALiveRunsAreKept) {
  if (std::getenv(kHoldFolders)) {  // the run started below: a folder, then a wait to be killed
    cTempFolder held;
    WriteBytes("held", {1});
    for (int waited = 0; waited < 600; ++waited) ::sleep(1);
    return;
  }
  cTempFolder folder;
  const std::string temp = folder.HostPath() + "/tmp";
  std::filesystem::create_directory(temp);
  // No lock file; a lock file that is a link; a folder without its run's home.
  const std::set<std::string> unproven = {
      "tw_home_legacy", "tw_test_legacy_aaaaaa", "tw_home_linked", "tw_test_linked_aaaaaa",
      "tw_test_bbbbbb", "tw_test_gone_cccccc",   "elsewhere"};
  for (const std::string& name : unproven) std::filesystem::create_directory(temp + "/" + name);
  std::filesystem::create_symlink(temp + "/elsewhere/lock", temp + "/tw_home_linked/run.lock");
  WriteBytes(temp + "/elsewhere/lock", {});

  const pid_t held = StartRun(temp);
  ASSERT_GT(held, 0);
  struct sEnd {
    pid_t run;
    ~sEnd() {
      if (run > 0 && kill(run, SIGKILL) == 0) waitpid(run, nullptr, 0);
    }
  } end{held};
  std::set<std::string> made;
  for (int waited = 0; waited < 60000 && made.empty(); waited += 10) {
    for (const std::string& name : Names(temp))
      if (!unproven.count(name) && std::filesystem::exists(temp + "/" + name + "/held")) {
        made = Names(temp);
        for (const std::string& other : unproven) made.erase(other);
      }
    usleep(10000);
  }
  ASSERT_EQ(made.size(), 2u) << "the held run made no folder";
  // Alive: another run comes and goes, and the held run's home and folder stay.
  EXPECT_TRUE(RunToTheEnd(temp));
  std::set<std::string> all = unproven;
  all.insert(made.begin(), made.end());
  EXPECT_EQ(Names(temp), all);

  ASSERT_EQ(kill(held, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(held, &status, 0), held);
  ASSERT_TRUE(WIFSIGNALED(status));
  end.run = 0;  // ended: nothing to end at the test's end
  EXPECT_EQ(Names(temp), all) << "nothing removes a killed run's folders at its death";
  // The next run removes them, and at its end its own.
  EXPECT_TRUE(RunToTheEnd(temp));
  EXPECT_EQ(Names(temp), unproven);
}
