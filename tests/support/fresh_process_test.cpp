#include "tests/support/fresh_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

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
