#include "tests/support/fresh_process.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace fresh_process_detail {
namespace {

// Names the call a copy is started for: "INDEX SUITE.NAME".
constexpr const char* kCopyMarker = "TW_FRESH_COPY";

int& CallsMade() {
  static int made = 0;
  return made;
}

// Each test counts its calls from 0.
class cCallCounter : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { CallsMade() = 0; }
};

std::string CurrentTestName() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return test ? std::string(test->test_suite_name()) + "." + test->name() : std::string();
}

// Prints each failure as it is reported, whichever thread reports it.
class cFailurePrinter : public ::testing::EmptyTestEventListener {
  void OnTestPartResult(const ::testing::TestPartResult& part) override {
    if (!part.failed()) return;
    const std::string failure = std::string(part.file_name() ? part.file_name() : "unknown file") +
                                ":" + std::to_string(part.line_number()) + ": Failure\n" +
                                part.message() + "\n";
    std::fputs(failure.c_str(), stderr);
    std::fflush(stderr);
  }
};

// The copy prints its failures through its own printer only: the test program's own printer
// would repeat them.
void PrintFailuresAsReported() {
  ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
  delete listeners.Release(listeners.default_result_printer());
  listeners.Append(new cFailurePrinter);
}

std::string DescribeEnd(int status) {
  if (WIFEXITED(status)) return "exited with code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status))
    return "was ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
           strsignal(WTERMSIG(status)) + ")";
  return "ended with wait status " + std::to_string(status);
}

}  // namespace

eCall NextCall() {
  static const bool counting = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new cCallCounter);
    return true;
  }();
  (void)counting;
  const int call = CallsMade()++;
  const char* marker = std::getenv(kCopyMarker);
  if (!marker) return eCall::START_COPY;
  char* rest = nullptr;
  const long wanted = std::strtol(marker, &rest, 10);
  if (rest == marker || *rest != ' ' || CurrentTestName() != rest + 1) return eCall::START_COPY;
  if (call < wanted) return eCall::PASS_OVER;
  if (call > wanted) return eCall::START_COPY;
  // What the checks start is no copy of this call.
  unsetenv(kCopyMarker);
  PrintFailuresAsReported();
  return eCall::RUN_CHECKS;
}

void RunCopy(const sCallSite& where) {
  const std::string test = CurrentTestName();
  // Everything the copy needs is made before it is forked.
  std::vector<std::string> variables = {std::string(kCopyMarker) + "=" +
                                        std::to_string(CallsMade() - 1) + " " + test};
  const std::size_t markerLength = std::strlen(kCopyMarker);
  for (char** v = environ; *v; ++v)
    if (std::strncmp(*v, kCopyMarker, markerLength) != 0 || (*v)[markerLength] != '=')
      variables.emplace_back(*v);
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string program = "/proc/self/exe", filter = "--gtest_filter=" + test,
              disabled = "--gtest_also_run_disabled_tests", brief = "--gtest_brief=1";
  std::vector<char*> argv{program.data(), filter.data(), disabled.data(), brief.data(), nullptr};

  std::fflush(nullptr);  // what this process printed comes before what the copy prints
  const pid_t parent = ::getpid();
  const pid_t copy = ::fork();
  if (copy == 0) {
    // A test program that is killed takes its copy with it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    ::dup2(2, 1);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  if (copy < 0) {
    ADD_FAILURE_AT(where.file, where.line)
        << "no fresh copy of " << test << ": " << std::strerror(errno);
    return;
  }
  int status = 0;
  while (::waitpid(copy, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    ADD_FAILURE_AT(where.file, where.line) << "the fresh copy of " << test << " "
                                           << DescribeEnd(status) << "; what it printed is above";
}

}  // namespace fresh_process_detail

void EndFreshProcess(bool withExitHandlers) {
  const int code = ::testing::Test::HasFailure() ? 1 : 0;
  std::fflush(nullptr);
  if (withExitHandlers) std::exit(code);
  std::_Exit(code);
}
