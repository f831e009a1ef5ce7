#pragma once
// Runs checks in a fresh copy of the test program: the program started again for the current
// test alone, so the copy has seen nothing but static initialisation and that test's own set-up,
// however many tests ran before in this process. In the copy the test runs up to the same call
// (earlier calls of the test are passed over) and runs the checks there. The copy prints each
// failure, with its file, line and message, the moment it is reported, on whatever thread; this
// process passes what the copy prints on to its own standard error as it comes: a copy that then
// crashes or hangs has already told it. Its exit code tells this process whether there were any;
// a copy that fails, crashes or is killed fails the test at the call. One case alone runs the
// copy once more, judged by that run: LeakSanitizer said its leak check at the copy's exit could
// not run (its tracer crashed), and the copy printed no failure and no sanitizer report. The copy
// ends without running destructors of the test's scope, so checks that made files remove them
// themselves; it ends with this process.
#include <gtest/gtest.h>

#include <cstdlib>

namespace fresh_process_detail {

// Where a test called InFreshProcess: its file and line, taken as the call's default arguments
// (both compilers give them, whatever their standard library holds).
struct sCallSite {
  const char* file;
  int line;
};

enum class eCall {
  START_COPY,  // this process made the test's call: a copy runs the checks
  RUN_CHECKS,  // this is the copy started for this call: the checks run here
  PASS_OVER,   // this is a copy started for a later call of the test
};
// Counts the current test's calls and tells what this one does. In the copy, the call its
// checks run at prints the copy's failures from then on, as they are reported.
eCall NextCall();
// Starts the copy for the test's last call, waits for it and fails the test at where when the
// copy fails.
void RunCopy(const sCallSite& where);

}  // namespace fresh_process_detail

// Ends the fresh copy from within its checks: exit code 1 when the test has failed so far, 0
// otherwise. withExitHandlers false ends it as std::_Exit does, without the program's exit
// handlers.
[[noreturn]] void EndFreshProcess(bool withExitHandlers = true);

template <class F>
void InFreshProcess(F&& checks, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  switch (fresh_process_detail::NextCall()) {
    case fresh_process_detail::eCall::START_COPY:
      fresh_process_detail::RunCopy({file, line});
      return;
    case fresh_process_detail::eCall::RUN_CHECKS:
      checks();
      EndFreshProcess();
    case fresh_process_detail::eCall::PASS_OVER:
      return;
  }
}
