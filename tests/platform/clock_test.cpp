#include "platform/clock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

constexpr const char* kReportTo = "TW_PROGRAM_START_REPORT";
constexpr const char* kThisTest = "ProgramClock.ALaunchersWorkBeforeItHandsOverIsNotCounted";

}  // namespace

// A launcher that works a while and then hands its process over to the program (a script that
// ends with exec) keeps the process's start: the program's time since its start still begins
// where the program began to run. The test runs this program again through such a launcher,
// which waits a second before it hands over; the run reports its figure into a file. However
// slowly the machine runs, the figure and the launcher's wait fit in the time the test waited.
TEST(ProgramClock, ALaunchersWorkBeforeItHandsOverIsNotCounted) {
  if (const char* report = std::getenv(kReportTo)) {
    std::ofstream(report) << platform::MsSinceProgramStart();
    return;
  }
  cTempFolder folder;
  std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string report = (std::filesystem::current_path() / "since_start.txt").string();
  std::string filter = std::string("--gtest_filter=") + kThisTest;
  // Everything the launcher needs is made before it is forked.
  std::vector<std::string> variables{std::string(kReportTo) + "=" + report};
  for (char** v = environ; *v; ++v) variables.emplace_back(*v);
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<char*> argv{program.data(), filter.data(), nullptr};
  constexpr unsigned kLauncherMs = 1000;
  const std::uint64_t forked = platform::MonotonicMs();
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::usleep(kLauncherMs * 1000);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  const std::uint64_t waited = platform::MonotonicMs() - forked;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::ifstream in(report);
  unsigned long long since = 0;
  ASSERT_TRUE(in >> since);
  // Each figure is rounded down to the millisecond.
  EXPECT_LE(since + kLauncherMs, waited + 2) << "waited " << waited;
}
