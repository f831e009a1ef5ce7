#include "tests/support/fresh_process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <thread>

#include "tests/support/temp_folder.h"
#include "tests/support/this_program.h"

namespace {

constexpr const char* kFailOnPurpose = "TW_FAIL_ON_PURPOSE";
constexpr const char* kThisTest = "FreshProcess.AFailedCheckInTheCopyPrintsItsFileLineAndMessage";

// Checks that fail, one on the checks' own thread and one on another thread.
constexpr int kOwnThreadLine = __LINE__ + 3;
constexpr int kOtherThreadLine = __LINE__ + 5;
void FailOnPurpose() {
  EXPECT_EQ(1 + 1, 3) << "two is not three";
  int seen = 0;
  std::thread other([&] {
    ADD_FAILURE() << "a failure on another thread";
    seen = 1;
  });
  other.join();
  EXPECT_EQ(seen, 1);
}

}  // namespace

// A check that fails in a fresh copy says, in the output of the test that made the copy, its
// file, its line and its message, whichever thread it failed on.
TEST(FreshProcess, AFailedCheckInTheCopyPrintsItsFileLineAndMessage) {
  if (std::getenv(kFailOnPurpose)) {  // the run started below
    InFreshProcess(&FailOnPurpose);
    return;
  }
  cTempFolder folder;
  const std::string output = folder.HostPath() + "/output.txt";
  const int status = RunThisProgram(kThisTest, {std::string(kFailOnPurpose) + "=1"}, {}, output);
  const std::string printed = ReadText(output);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << printed;
  for (const std::string& expected :
       {"fresh_process_test.cpp:" + std::to_string(kOwnThreadLine) + ": Failure",
        std::string("two is not three"),
        "fresh_process_test.cpp:" + std::to_string(kOtherThreadLine) + ": Failure",
        std::string("a failure on another thread")})
    EXPECT_NE(printed.find(expected), std::string::npos) << expected << " is missing from:\n"
                                                         << printed;
}
