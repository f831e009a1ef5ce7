#include "tests/support/test_home.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/needs.h"
#include "tests/support/temp_folder.h"
#include "tests/support/this_program.h"
#include "tests/support/virtual_screen.h"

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

struct sProcess {
  pid_t pid;
  std::string name;
};

// The processes whose parent is parent.
std::vector<sProcess> ChildrenOf(pid_t parent) {
  std::vector<sProcess> children;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::ifstream stat(it->path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const std::size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
      children.push_back({std::atoi(line.c_str()), line.substr(open + 1, close - open - 1)});
  }
  return children;
}

// Gone, or ended and waiting for its parent.
bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

bool EndsWithin(pid_t pid, int ms) {
  for (int waited = 0; waited < ms && !Ended(pid); waited += 10) usleep(10000);
  return Ended(pid);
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

// The virtual display of a suite's run (tools/on_virtual_display.sh) has its key in a folder of
// the run's own in the temporary folder. While the run lives the folder stays, however many test
// runs start; the display and the command end with the script, even a killed one, while what
// the command started may go on; once nothing of the run lives any more, the next test run
// removes the folder.
TEST(TestRuns, AKilledDisplayRunsFolderIsRemovedOnceNothingOfItLives) {
  for (const char* program : {"Xvfb", "xauth", "mcookie", "setpriv", "flock"})
    TW_NEEDS(ProgramInstalled(program), program);
  cTempFolder folder;
  const std::string temp = folder.HostPath() + "/tmp";
  std::filesystem::create_directory(temp);

  std::vector<std::string> variables = {"TMPDIR=" + temp};
  for (char** v = environ; *v; ++v)
    if (std::string(*v).rfind("TMPDIR=", 0) != 0) variables.emplace_back(*v);
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  // The run's command starts a process that waits for this test program's end (however it
  // ends), and the run dies with it too, display and all: nothing of it outlives a killed test
  // run.
  const pid_t tester = ::getpid();
  std::string bash = "bash", script = std::string(TW_SOURCE_DIR) + "/tools/on_virtual_display.sh",
              line = "-c",
              waiter = "tail --pid=" + std::to_string(tester) + " -f /dev/null & wait";
  std::vector<char*> argv{bash.data(), script.data(), bash.data(), line.data(), waiter.data(),
                          nullptr};
  const pid_t run = ::fork();
  if (run == 0) {
    ::setpgid(0, 0);
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != tester) ::_exit(127);
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ASSERT_GT(run, 0);
  struct sEnd {
    pid_t group;
    ~sEnd() {
      ::kill(-group, SIGKILL);
      ::waitpid(group, nullptr, 0);
    }
  } end{run};

  pid_t server = -1, command = -1, started = -1;
  for (int waited = 0; waited < 30000 && (server < 0 || started < 0); waited += 10) {
    for (const sProcess& child : ChildrenOf(run)) {
      if (child.name == "Xvfb") server = child.pid;
      for (const sProcess& grandchild : ChildrenOf(child.pid))
        if (grandchild.name == "tail") command = child.pid, started = grandchild.pid;
    }
    usleep(10000);
  }
  ASSERT_GT(server, 0) << "no display started";
  ASSERT_GT(command, 0) << "the command did not start";
  const std::set<std::string> made = Names(temp);
  ASSERT_EQ(made.size(), 1u);
  const std::string display = *made.begin();
  EXPECT_EQ(display.rfind("tw_display_", 0), 0u) << display;
  EXPECT_TRUE(std::filesystem::exists(temp + "/" + display + "/Xauthority"));

  EXPECT_TRUE(RunToTheEnd(temp));
  EXPECT_EQ(Names(temp), made) << "a live run's folder was removed";

  // The script killed: its display and its command end with it; what the command started goes
  // on with the key.
  ASSERT_EQ(::kill(run, SIGKILL), 0);
  ASSERT_EQ(::waitpid(run, nullptr, 0), run);
  EXPECT_TRUE(EndsWithin(server, 10000)) << "the killed run's display lives on";
  EXPECT_TRUE(EndsWithin(command, 10000)) << "the killed run's command lives on";
  EXPECT_TRUE(RunToTheEnd(temp));
  EXPECT_EQ(Names(temp), made) << "the folder was removed while a process of the run lives";

  ASSERT_EQ(::kill(started, SIGKILL), 0);
  EXPECT_TRUE(EndsWithin(started, 10000));
  EXPECT_TRUE(RunToTheEnd(temp));
  EXPECT_EQ(Names(temp), std::set<std::string>{}) << "the dead run's folder is left";
}
