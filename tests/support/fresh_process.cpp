#include "tests/support/fresh_process.h"

#include <fcntl.h>
#include <poll.h>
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
  if (status == -1) return "could not be waited for";
  if (WIFEXITED(status)) return "exited with code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status))
    return "was ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
           strsignal(WTERMSIG(status)) + ")";
  return "ended with wait status " + std::to_string(status);
}

// A copy started: its process and the reading end of the pipe that carries what it prints.
struct sStartedCopy {
  pid_t process = -1;
  int printed = -1;
};

sStartedCopy StartCopy(const std::string& test) {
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
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return {};

  std::fflush(nullptr);  // what this process printed comes before what the copy prints
  const pid_t parent = ::getpid();
  const pid_t copy = ::fork();
  if (copy == 0) {
    // A test program that is killed takes its copy with it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    ::dup2(ends[1], 2);
    ::dup2(ends[1], 1);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  const int saved = errno;
  ::close(ends[1]);
  if (copy < 0) {
    ::close(ends[0]);
    errno = saved;
    return {};
  }
  return {copy, ends[0]};
}

void WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

// Passes what the copy prints on to this process's standard error as it comes, and keeps it,
// until the copy has ended and what it left in the pipe is read: a process the copy started may
// hold the pipe open long after. Gives the copy's wait status.
int RelayUntilEnd(const sStartedCopy& copy, std::string& printed) {
  int status = 0;
  bool ended = false, open = true;
  while (!ended || open) {
    if (!ended) {
      const pid_t reaped = ::waitpid(copy.process, &status, open ? WNOHANG : 0);
      if (reaped == copy.process) {
        ended = true;
      } else if (reaped < 0 && errno != EINTR) {
        status = -1;
        ended = true;
      }
      if (!open) continue;
    }
    // Once the copy has ended, only what is already in the pipe is read.
    pollfd ready{copy.printed, POLLIN, 0};
    const int polled = ::poll(&ready, 1, ended ? 0 : 50);
    if (polled < 0 && errno == EINTR) continue;
    if (polled < 0 || (polled == 0 && ended)) {
      open = false;
      continue;
    }
    if (polled == 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(copy.printed, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      open = false;
      continue;
    }
    WriteAll(2, buffer, static_cast<std::size_t>(got));
    printed.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(copy.printed);
  return status;
}

bool Holds(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// Whether a copy that did not pass died only because LeakSanitizer's leak check at its exit
// could not run (its tracer crashed, as it still may for a cause of the sanitizer's own): the
// copy reported no failure of its own and the sanitizers found nothing.
bool OnlyTheLeakCheckCouldNotRun(const std::string& printed) {
  return Holds(printed, "LeakSanitizer has encountered a fatal error") &&
         !Holds(printed, ": Failure\n") && !Holds(printed, "ERROR: AddressSanitizer") &&
         !Holds(printed, "ERROR: LeakSanitizer") &&
         !Holds(printed, "ERROR: UndefinedBehaviorSanitizer") && !Holds(printed, "runtime error:");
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
  for (int run = 1;; ++run) {
    const sStartedCopy copy = StartCopy(test);
    if (copy.process < 0) {
      ADD_FAILURE_AT(where.file, where.line)
          << "no fresh copy of " << test << ": " << std::strerror(errno);
      return;
    }
    std::string printed;
    const int status = RelayUntilEnd(copy, printed);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    if (run == 1 && OnlyTheLeakCheckCouldNotRun(printed)) {
      const std::string why = "the leak check at the exit of the fresh copy of " + test +
                              " could not run: the copy runs once more\n";
      WriteAll(2, why.data(), why.size());
      continue;
    }
    ADD_FAILURE_AT(where.file, where.line) << "the fresh copy of " << test << " "
                                           << DescribeEnd(status) << "; what it printed is above";
    return;
  }
}

}  // namespace fresh_process_detail

void EndFreshProcess(bool withExitHandlers) {
  const int code = ::testing::Test::HasFailure() ? 1 : 0;
  std::fflush(nullptr);
  if (withExitHandlers) std::exit(code);
  std::_Exit(code);
}
