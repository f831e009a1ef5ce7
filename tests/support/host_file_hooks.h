#pragma once
// Scoped settings of the file layer's test hooks, and a file operation killed at any one of
// its steps.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <string_view>

#include "platform/host_file.h"
#include "platform/retried_call.h"
#include "tests/support/killed_child.h"
#include "tests/support/scoped_value.h"

// Whether the file system of the current folder makes files without a name (which a save names
// once whole): a FUSE mount, for one, makes none, and a save there names its file at once.
inline bool MakesNamelessFiles() {
  const int fd = ::open(".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
  return fd >= 0;
}

// For one scope the next reads of a file are interrupted by a signal (EINTR), count of them.
class cInterruptedReads {
 public:
  explicit cInterruptedReads(int count) : m_hook(&platform::SetCallFaultHook, &Interrupt) {
    s_left = count;
  }
  // The interruptions not yet made: reads made elsewhere than through the retried calls.
  int Left() const { return s_left; }

 private:
  static int Interrupt(std::string_view call, std::string_view) {
    return call == "read" && s_left > 0 ? (--s_left, EINTR) : 0;
  }
  static inline int s_left = 0;
  cScopedGlobal<platform::CallFaultHook> m_hook;
};

// For one scope every lock fails as on a file system without locks.
class cNoLocks {
 public:
  cNoLocks() : m_hook(&platform::SetLockFaultHook, [](const std::string&, int) { return ENOLCK; }) {}

 private:
  cScopedGlobal<platform::LockFaultHook> m_hook;
};

// Runs operation in a child process that ends at once, with no clean-up, at the stopAt-th step
// it takes (1 for the first): each lock, each write of a file's bytes, each file of a copy,
// the rename of a save and each removal. Locks fail as on a file system without locks when
// withoutLocks is set. True when the child was stopped; false when operation ended before
// stopAt steps (it then passed what it returned to expect).
inline bool KilledAtStep(int stopAt, bool withoutLocks, const std::function<bool()>& operation,
                         bool expect = true) {
  static int s_stopAt = 0, s_steps = 0;
  static bool s_withoutLocks = false;
  s_stopAt = stopAt;
  s_steps = 0;
  s_withoutLocks = withoutLocks;
  const int code = KilledInAChild([&] {
    static const auto step = [] {
      if (++s_steps == s_stopAt) EndHere();
    };
    platform::SetLockFaultHook([](const std::string&, int) {
      step();
      return s_withoutLocks ? ENOLCK : 0;
    });
    platform::SetWriteFaultHook([](const std::string&) {
      step();
      return 0;
    });
    platform::SetCopyFaultHook([](const std::string&) {
      step();
      return true;
    });
    platform::SetReplaceFaultHook([](const std::string&) {
      step();
      return true;
    });
    platform::SetRemovalFaultHook([](const std::string&) {
      step();
      return true;
    });
    return operation() == expect ? 1 : 2;
  });
  EXPECT_TRUE(code == 0 || code == 1) << "the operation failed: " << code;
  return code == 0;
}
