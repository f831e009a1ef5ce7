#include "platform/close_request.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "tests/support/child_wait.h"

TEST(CloseRequest, IsAFlagUntilAHandlerExistsAndWorksFromAnyThread) {
  platform::ResetCloseRequest();
  EXPECT_FALSE(platform::IsCloseRequested());
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back([] { platform::RequestClose(); });
  for (auto& t : threads) t.join();
  EXPECT_TRUE(platform::IsCloseRequested());
  EXPECT_EQ(platform::CloseRequestCount(), 4);

  static int handled;
  handled = 0;  // also where the test ran before in this process
  platform::SetCloseHandler([] { ++handled; });
  platform::RequestClose();
  EXPECT_EQ(handled, 1);
  platform::SetCloseHandler(nullptr);
  platform::ResetCloseRequest();
}

// A close signal never interrupts what the program is doing (a save's calls, a read of the
// disk): the calls it arrives in go on, and the main thread's loop takes it as a request.
TEST(CloseRequest, ACloseSignalLetsTheCallsItArrivesInGoOn) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::CatchCloseSignals();
    int flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT}) {
      struct sigaction action = {};
      ::sigaction(signal, nullptr, &action);
      flags &= action.sa_flags;
    }
    ::_exit(flags == SA_RESTART ? 0 : 1);
  }
  const int status = WaitForChild(child, 60000);
  EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
