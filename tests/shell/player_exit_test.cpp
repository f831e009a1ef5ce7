// The built player as a person starts it, in a child process. On the test's display: the first
// start of a fresh game folder asks whether to create the data folder, and a close request from
// outside (SIGTERM, as a logout or kill sends it) while that question waits answers it "No" and
// ends the program normally, at once. Without a display: a second start, which no one can be
// asked about, leaves the running game alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "shell/entry.h"
#include "tests/support/child_wait.h"
#include "tests/support/needs.h"
#include "tests/support/temp_folder.h"
#include "tools/sample_game.h"

extern char** environ;

namespace {

// Only a hang takes this long, however busy the machine is (the player is built with the
// sanitizers too).
constexpr unsigned kHangMs = 60000;

TEST(PlayerExit, ACloseRequestWhileTheFirstStartsQuestionWaitsEndsWithCodeZero) {
  TW_NEEDS_DISPLAY(std::getenv("DISPLAY"));
  cTempFolder folder;
  ASSERT_TRUE(MakeSampleGame(folder.HostPath()));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("XDG_RUNTIME_DIR", folder.HostPath().c_str(), 1);  // its own single-instance lock
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The box is a real one on the display; the game's own window is an invisible one, so
    // that it takes the keyboard from no other test's window.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // Built with the leak checker, the player would name what the toolkit's libraries keep
    // for the life of a process (the test programs are told to let them be; it is not).
    const char* asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
    execl(TW_PLAYER, TW_PLAYER, static_cast<char*>(nullptr));
    _exit(127);
  }
  // The report log is begun just before the question; the box then needs a moment.
  const std::uint64_t started = platform::MonotonicMs();
  while (!std::filesystem::exists("Report_Game.txt") && platform::MonotonicMs() - started < kHangMs)
    platform::SleepMs(10);
  platform::SleepMs(1500);
  kill(child, SIGTERM);
  int status = WaitForChild(child, kHangMs);
  if (status == -1) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the player did not end on the close request";
  }
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(std::filesystem::exists("data"));  // "No": nothing made, nothing half-made
  for (const auto& entry : std::filesystem::directory_iterator("."))
    EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos);
}

// Starts the player in folder with no display at all (as from a terminal without one, ssh or a
// script), the single-instance lock in the runtime folder given, its standard error into the
// file errors; its process id.
pid_t StartWithoutADisplay(const std::string& folder, const std::string& runtime,
                           const std::string& errors) {
  std::vector<std::string> variables = {"XDG_RUNTIME_DIR=" + runtime, "SDL_AUDIODRIVER=dummy"};
  const char* asan = std::getenv("ASAN_OPTIONS");
  variables.push_back("ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0");
  for (char** v = environ; *v; ++v) {
    const std::string variable = *v;
    const std::string name = variable.substr(0, variable.find('='));
    if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "XDG_RUNTIME_DIR" &&
        name != "SDL_AUDIODRIVER" && name != "SDL_VIDEODRIVER" && name != "ASAN_OPTIONS")
      variables.push_back(variable);
  }
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  const int out = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    if (::chdir(folder.c_str()) != 0) _exit(126);
    ::dup2(out, 2);
    char* argv[] = {const_cast<char*>(TW_PLAYER), nullptr};
    ::execve(TW_PLAYER, argv, envp.data());
    _exit(127);
  }
  ::close(out);
  return child;
}

// Ends a child still running and waits for it.
void EndChild(pid_t child) {
  if (child <= 0 || waitpid(child, nullptr, WNOHANG) != 0) return;
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

// A game runs headless (its data made at its first start, the question's default); a second
// start in another game folder, with the same runtime folder and no display either, cannot ask
// whether to end it: the game lives on, and the second start ends with a failure's code, saying
// on standard error that another copy runs.
TEST(PlayerExit, ASecondStartNoOneCanBeAskedAboutLeavesTheRunningGameAlone) {
  cTempFolder root;
  const std::string runtime = root.HostPath() + "/runtime";
  const std::string first = root.HostPath() + "/first", second = root.HostPath() + "/second";
  std::filesystem::create_directory(runtime);
  std::filesystem::create_directory(second);
  ASSERT_TRUE(MakeSampleGame(first));
  const pid_t running = StartWithoutADisplay(first, runtime, root.HostPath() + "/first.txt");
  ASSERT_GT(running, 0);
  // The running game writes its id into the lock once its window exists.
  const std::string lock = runtime + "/" + kInstanceLockName + ".lock";
  const std::string id = std::to_string(running) + "\n";
  const std::uint64_t started = platform::MonotonicMs();
  while ((!std::filesystem::exists(lock) || ReadText(lock) != id) &&
         waitpid(running, nullptr, WNOHANG) == 0 && platform::MonotonicMs() - started < kHangMs)
    platform::SleepMs(10);
  if (ReadText(lock) != id) {
    EndChild(running);
    FAIL() << "the first game did not start: " << ReadText(root.HostPath() + "/first.txt");
  }

  const pid_t later = StartWithoutADisplay(second, runtime, root.HostPath() + "/second.txt");
  ASSERT_GT(later, 0);
  // The second start ends at once; the test stops waiting as soon as the running game dies.
  int status = -1, runningStatus = 0;
  bool runningEnded = false;
  for (const std::uint64_t asked = platform::MonotonicMs();
       platform::MonotonicMs() - asked < kHangMs;) {
    if (waitpid(running, &runningStatus, WNOHANG) == running) {
      runningEnded = true;
      break;
    }
    if (waitpid(later, &status, WNOHANG) == later) break;
    platform::SleepMs(10);
  }
  const std::string said = ReadText(root.HostPath() + "/second.txt");
  EndChild(later);
  if (runningEnded) FAIL() << "the running game ended (status " << runningStatus << "): " << said;
  kill(running, SIGTERM);
  const int runningEnd = WaitForChild(running, kHangMs);
  EndChild(running);
  ASSERT_NE(status, -1) << "the second start did not end: " << said;
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_NE(WEXITSTATUS(status), 0);
  EXPECT_NE(said.find("Another copy of the program is running"), std::string::npos) << said;
  EXPECT_FALSE(std::filesystem::exists(second + "/Report_Game.txt"));
  // The running game ends as asked, normally.
  ASSERT_NE(runningEnd, -1);
  EXPECT_TRUE(WIFEXITED(runningEnd) && WEXITSTATUS(runningEnd) == 0) << runningEnd;
}

}  // namespace
