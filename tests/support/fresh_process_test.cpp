#include "tests/support/fresh_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/env_guard.h"
#include "tests/support/temp_folder.h"
#include "tests/support/this_program.h"

namespace {

// How the copy ends once its checks failed: "exit" as the checks end, "killed" by a signal that
// runs nothing of the program's before it dies.
constexpr const char* kFailOnPurpose = "TW_FAIL_ON_PURPOSE";
constexpr const char* kThisTest = "FreshProcess.AFailedCheckInTheCopyIsPrintedAsItHappens";

// Checks that fail, one on the checks' own thread and one on another thread.
constexpr int kOwnThreadLine = __LINE__ + 3;
constexpr int kOtherThreadLine = __LINE__ + 5;
void FailOnPurpose(bool killed) {
  EXPECT_EQ(1 + 1, 3) << "two is not three";
  int seen = 0;
  std::thread other([&] {
    ADD_FAILURE() << "a failure on another thread";
    seen = 1;
  });
  other.join();
  EXPECT_EQ(seen, 1);
  if (killed) ::raise(SIGKILL);
}

}  // namespace

// A check that fails in a fresh copy says, in the output of the test that made the copy, its
// file, its line and its message, whichever thread it failed on, and says it the moment it
// fails: a copy killed right after still told it. The test that made the copy fails at its
// call, whether the copy ended with the failures or was killed.
TEST(FreshProcess, AFailedCheckInTheCopyIsPrintedAsItHappens) {
  const int callLine = __LINE__ + 2;
  if (const char* how = std::getenv(kFailOnPurpose)) {  // the run started below
    InFreshProcess([how] { FailOnPurpose(std::string(how) == "killed"); });
    return;
  }
  cTempFolder folder;
  for (const char* how : {"exit", "killed"}) {
    SCOPED_TRACE(how);
    const std::string output = folder.HostPath() + "/output.txt";
    const int status =
        RunThisProgram(kThisTest, {std::string(kFailOnPurpose) + "=" + how}, {}, output);
    const std::string printed = ReadText(output);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << printed;
    for (const std::string& expected :
         {"fresh_process_test.cpp:" + std::to_string(kOwnThreadLine) + ": Failure",
          std::string("two is not three"),
          "fresh_process_test.cpp:" + std::to_string(kOtherThreadLine) + ": Failure",
          std::string("a failure on another thread"),
          "fresh_process_test.cpp:" + std::to_string(callLine) + ": Failure",
          std::string("the fresh copy of ") + kThisTest +
              (std::string(how) == "exit" ? " exited with code 1" : " was ended by signal 9")})
      EXPECT_NE(printed.find(expected), std::string::npos) << expected << " is missing from:\n"
                                                           << printed;
  }
}

// A test's calls each run in a copy of their own, which passes over the calls before it: each
// copy runs the checks of its own call, and sees the test's state as it was at that call.
TEST(FreshProcess, EachCallOfATestRunsInACopyOfItsOwn) {
  // The copies write down which call they ran, in a file of the test that made them.
  constexpr const char* kRecord = "TW_FRESH_CALLS_RECORD";
  const bool made = std::getenv(kRecord) != nullptr;  // in a copy
  std::optional<cTempFolder> folder;
  std::optional<cEnvGuard> record;
  if (!made) {
    folder.emplace();
    record.emplace(kRecord, folder->HostPath() + "/calls.txt");
  }
  const std::string path = std::getenv(kRecord);
  int calls = 0;
  for (int i = 0; i < 3; ++i) {
    InFreshProcess([&] {
      EXPECT_EQ(calls, i);
      std::FILE* file = std::fopen(path.c_str(), "a");
      ASSERT_NE(file, nullptr);
      std::fprintf(file, "%d\n", i);
      std::fclose(file);
      EXPECT_EQ(std::getenv("TW_FRESH_COPY"), nullptr) << "the copy's own programs see no call";
    });
    ++calls;
  }
  if (!made) {
    EXPECT_EQ(ReadText(path), "0\n1\n2\n");
  }
}

namespace {

// How the copy below ends, and the file it writes down each of its runs in.
constexpr const char* kCopyEnd = "TW_FRESH_COPY_END";
constexpr const char* kRunsRecord = "TW_FRESH_RUNS_RECORD";

// What LeakSanitizer prints when its tracer crashes at the copy's exit and the leak check
// cannot run.
void PrintTracerCrash() {
  std::fputs(
      "Tracer caught signal 11: addr=0x1b08 pc=0x55bebad526aa sp=0x7f6889bffd40\n"
      "==27530==LeakSanitizer has encountered a fatal error.\n",
      stderr);
  std::fflush(stderr);
}

// How many lines the copy prints with "prints": four megabytes, more than any pipe holds.
constexpr int kPrintedLines = 200000;
std::string PrintedLine(int line) {
  char text[32];
  std::snprintf(text, sizeof text, "printed line %07d\n", line);
  return text;
}

// The copy's checks, which write down each run: "first" crash as the tracer does on their first
// run only, "failure" so after a check of their own failed, "every" so on every run; "starts"
// leave a process behind that holds the copy's standard error (its id is written down too);
// "prints" print kPrintedLines lines and pass.
void CopyChecks(const std::string& end, const std::string& record) {
  const std::size_t runsBefore = ReadLines(record).size();
  std::FILE* file = std::fopen(record.c_str(), "a");
  ASSERT_NE(file, nullptr);
  std::fputs("run\n", file);
  std::fclose(file);
  if (end == "prints") {
    for (int line = 0; line < kPrintedLines; ++line) std::fputs(PrintedLine(line).c_str(), stdout);
    std::fflush(stdout);
    return;
  }
  if (end == "starts") {
    std::fflush(nullptr);
    const pid_t left = ::fork();
    if (left == 0) {
      ::execlp("sleep", "sleep", "300", nullptr);
      ::_exit(127);
    }
    ASSERT_GT(left, 0);
    file = std::fopen(record.c_str(), "a");
    ASSERT_NE(file, nullptr);
    std::fprintf(file, "%d\n", static_cast<int>(left));
    std::fclose(file);
    return;
  }
  if (end == "failure") ADD_FAILURE() << "a check of the copy's own";
  if (end == "every" || runsBefore == 0) {
    PrintTracerCrash();
    std::abort();
  }
}

// In the run StartRun starts: runs the test's call with the copy's checks, and tells so.
bool InTheRunStarted() {
  const char* end = std::getenv(kCopyEnd);
  if (!end) return false;
  const std::string how = end, record = std::getenv(kRunsRecord);
  InFreshProcess([&] { CopyChecks(how, record); });
  return true;
}

// Runs test in a run of this program whose copy ends as end tells; its wait status.
int StartRun(const char* test, const std::string& end, const std::string& record,
             const std::string& output) {
  return RunThisProgram(
      test, {std::string(kCopyEnd) + "=" + end, std::string(kRunsRecord) + "=" + record}, {},
      output);
}

}  // namespace

// A copy that dies because the leak check at its exit could not run (LeakSanitizer's tracer
// crashed, having said so), with no failure and no sanitizer report of its own, runs once more
// and is judged by that run alone; a copy that also failed, or whose second run dies so too,
// fails the test.
TEST(FreshProcess, ACopyWhoseLeakCheckCouldNotRunRunsOnceMore) {
  if (InTheRunStarted()) return;
  struct sCase {
    const char* end;
    bool passes;
    std::size_t runs;
  };
  const sCase cases[] = {{"first", true, 2}, {"failure", false, 1}, {"every", false, 2}};
  cTempFolder folder;
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.end);
    const std::string record = folder.HostPath() + "/runs_" + c.end + ".txt";
    const std::string output = folder.HostPath() + "/output_" + c.end + ".txt";
    const int status =
        StartRun("FreshProcess.ACopyWhoseLeakCheckCouldNotRunRunsOnceMore", c.end, record, output);
    const std::string printed = ReadText(output);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == (c.passes ? 0 : 1)) << printed;
    EXPECT_EQ(ReadLines(record).size(), c.runs) << printed;
    EXPECT_EQ(printed.find("could not run") != std::string::npos, c.runs == 2) << printed;
  }
}

// A process the copy started and left behind, holding the copy's standard error, does not keep
// the test waiting once the copy has ended.
TEST(FreshProcess, WhatTheCopyLeavesBehindDoesNotHoldTheTest) {
  if (InTheRunStarted()) return;
  cTempFolder folder;
  const std::string record = folder.HostPath() + "/runs.txt";
  const std::string output = folder.HostPath() + "/output.txt";
  // A run that waits for the process it left (five minutes) is ended after two.
  const int status =
      StartRun("FreshProcess.WhatTheCopyLeavesBehindDoesNotHoldTheTest", "starts", record, output);
  const std::vector<std::string> lines = ReadLines(record);
  ASSERT_EQ(lines.size(), 2u) << ReadText(output);
  const pid_t left = static_cast<pid_t>(std::stol(lines[1]));
  EXPECT_EQ(::kill(left, 0), 0) << "the process the copy left had already ended";
  ::kill(left, SIGKILL);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(output);
}

// A copy that prints more than a pipe holds is read as it prints: it ends, and all it printed is
// passed on, in its order.
TEST(FreshProcess, ACopyThatPrintsMoreThanAPipeHoldsIsReadAsItPrints) {
  if (InTheRunStarted()) return;
  cTempFolder folder;
  const std::string record = folder.HostPath() + "/runs.txt";
  const std::string output = folder.HostPath() + "/output.txt";
  // A copy left waiting for its output to be read is ended after two minutes.
  const int status = StartRun("FreshProcess.ACopyThatPrintsMoreThanAPipeHoldsIsReadAsItPrints",
                              "prints", record, output);
  const std::string printed = ReadText(output);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  std::string expected;
  for (int line = 0; line < kPrintedLines; ++line) expected += PrintedLine(line);
  const std::size_t at = printed.find(PrintedLine(0));
  EXPECT_TRUE(at != std::string::npos && printed.compare(at, expected.size(), expected) == 0)
      << "what the copy printed is not passed on whole";
}
