#include "tests/support/needs.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "tests/support/temp_folder.h"
#include "tests/support/this_program.h"

namespace {

constexpr const char* kMissNeed = "TW_MISS_NEED";
constexpr const char* kThisTest = "Needs.AMissingNeedSkipsOutsideTheTestCommandAndFailsInsideIt";

}  // namespace

// A test whose display is missing: run by hand it reports itself skipped and the program passes;
// inside the test command it fails, naming the test and what it needed. Either way it goes no
// further.
TEST(Needs, AMissingNeedSkipsOutsideTheTestCommandAndFailsInsideIt) {
  if (std::getenv(kMissNeed)) {  // the runs started below
    TW_NEEDS_DISPLAY(false);
    ADD_FAILURE() << "the test went on without its display";
    return;
  }
  cTempFolder folder;
  struct sCase {
    const char* command;  // TW_TEST_COMMAND, or nullptr: not set
    int exitCode;
    const char* printed;
  };
  const sCase cases[] = {
      {nullptr, 0, "[  SKIPPED ] Needs.AMissingNeedSkipsOutsideTheTestCommandAndFailsInsideIt"},
      {"0", 0, "needs a display"},
      {"1", 1,
       "Needs.AMissingNeedSkipsOutsideTheTestCommandAndFailsInsideIt needs a display, which the "
       "test command provides, and it is missing"},
  };
  for (const sCase& c : cases) {
    std::vector<std::string> set{std::string(kMissNeed) + "=1"};
    if (c.command) set.push_back(std::string("TW_TEST_COMMAND=") + c.command);
    const std::string output = folder.HostPath() + "/output.txt";
    const int status = RunThisProgram(kThisTest, set, {"TW_TEST_COMMAND"}, output);
    const std::string printed = ReadText(output);
    const char* command = c.command ? c.command : "unset";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitCode) << command << "\n"
                                                                        << printed;
    EXPECT_NE(printed.find(c.printed), std::string::npos) << command << "\n" << printed;
    EXPECT_EQ(printed.find("went on"), std::string::npos) << command << "\n" << printed;
  }
}
