#pragma once
// Runs checks in a fresh copy of the test program: the thread-safe death-test style starts the
// program again for the current test alone, so the copy has seen nothing but static
// initialisation and that test's own set-up, however many tests ran before in this process.
// The copy's failures go to its standard error, which this process shows when the copy fails:
// each with its file, line and message, those of the checks' own thread as they happen (so that
// a copy that then crashes or hangs still tells them), those of other threads when it ends. Its
// exit code tells this process whether there were any. The copy ends without running
// destructors of the test's scope, so checks that made files remove them themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "scoped_value.h"

namespace fresh_process_detail {

inline std::string Describe(const ::testing::TestPartResult& part) {
  return std::string(part.file_name() ? part.file_name() : "unknown file") + ":" +
         std::to_string(part.line_number()) + ": Failure\n" + part.message() + "\n";
}

// The failures already printed by the copy.
inline std::vector<std::string>& Printed() {
  static std::vector<std::string> printed;
  return printed;
}

inline void Print(const std::string& failure) {
  std::fputs(failure.c_str(), stderr);
  std::fflush(stderr);
  Printed().push_back(failure);
}

// Prints each failure of the thread that made it as it is reported, then hands it on to the
// test's own record.
class cFailurePrinter : public ::testing::internal::HasNewFatalFailureHelper {
 public:
  void ReportTestPartResult(const ::testing::TestPartResult& part) override {
    if (part.failed()) Print(Describe(part));
    HasNewFatalFailureHelper::ReportTestPartResult(part);
  }
};

// Prints the failures of the current test that were not printed yet (other threads' ones).
inline void PrintTheRest() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!test) return;
  std::vector<std::string> printed = Printed();
  const ::testing::TestResult& result = *test->result();
  for (int i = 0; i < result.total_part_count(); ++i) {
    const ::testing::TestPartResult& part = result.GetTestPartResult(i);
    if (!part.failed()) continue;
    const std::string failure = Describe(part);
    if (auto seen = std::find(printed.begin(), printed.end(), failure); seen != printed.end())
      printed.erase(seen);
    else
      Print(failure);
  }
}

}  // namespace fresh_process_detail

// Ends the fresh copy from within its checks: its failures printed, exit code 1 when there were
// any. withExitHandlers false ends it as std::_Exit does, without the program's exit handlers.
[[noreturn]] inline void EndFreshProcess(bool withExitHandlers = true) {
  fresh_process_detail::PrintTheRest();
  const int code = ::testing::Test::HasFailure() ? 1 : 0;
  if (withExitHandlers) std::exit(code);
  std::_Exit(code);
}

template <class F>
void InFreshProcess(F&& checks) {
  cScopedGlobal style(::testing::GTEST_FLAG(death_test_style), std::string("threadsafe"));
  EXPECT_EXIT(
      {
        {
          fresh_process_detail::cFailurePrinter printer;
          checks();
        }
        EndFreshProcess();
      },
      ::testing::ExitedWithCode(0), "");
}
