#pragma once
// What a test needs from the machine: a display, a program that tools/setup.sh installs.
// A developer who runs a test program by hand where it is missing sees the test skipped, with
// the reason. The test command (tools/test.sh) sets TW_TEST_COMMAND=1: it starts the virtual
// display and installs the programs, so there a missing one is a fault of the run, and the test
// fails, naming what it needed.
//
// Used as the first statement of a test (or its SetUp, or a helper returning void), it ends that
// function when the need is not met:
//   TW_NEEDS_DISPLAY(platform::StartDialogToolkit());
//   TW_NEEDS(ProgramInstalled("xdotool"), "xdotool");
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// True inside the test command, where everything a test may need must be there.
inline bool InsideTheTestCommand() {
  const char* set = std::getenv("TW_TEST_COMMAND");
  return set && *set && std::strcmp(set, "0") != 0;
}

#define TW_NEEDS(met, what)                                                                      \
  if (met) {                                                                                     \
  } else if (InsideTheTestCommand())                                                             \
    GTEST_FAIL() << ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()   \
                 << "." << ::testing::UnitTest::GetInstance()->current_test_info()->name()       \
                 << " needs " << what << ", which the test command provides, and it is missing"; \
  else                                                                                           \
    GTEST_SKIP() << "needs " << what

// met: whether the display was reached (DISPLAY set, the toolkit started).
#define TW_NEEDS_DISPLAY(met) TW_NEEDS(met, "a display")
