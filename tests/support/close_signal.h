#pragma once
// A close signal from outside that arrives while run waits for the user (a box, a chooser, a
// dialog): run must give way, and the signal stays for the program's loop to take. Nobody
// answers run otherwise, so a run that has not given way after a minute (a bound only a hang
// reaches, however busy the machine) never will: it ends the test process.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "platform/clock.h"
#include "platform/close_request.h"

inline void RunWhileCloseSignalArrives(const std::function<void()>& run) {
  std::atomic<bool> answered{false};
  std::thread closer([&] {
    platform::SleepMs(300);
    platform::RaiseCloseSignalForTest();
    const std::uint64_t raised = platform::MonotonicMs();
    while (!answered && platform::MonotonicMs() - raised < 60000) platform::SleepMs(1);
    if (!answered) {
      std::fputs("the close signal was not answered in a minute\n", stderr);
      std::_Exit(3);
    }
  });
  run();
  answered = true;
  closer.join();
  EXPECT_TRUE(platform::TakeCloseSignal());
}
