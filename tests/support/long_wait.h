#pragma once
// A display test waits for what it measures, however busy the machine: a condition checked from
// a dialog's or a chooser's loop, or in a loop of its own, until it holds or the longest wait has
// passed. Only a hang or a wrong result waits that long; a slow machine gives a slow pass.
#include <cstdint>

#include "platform/clock.h"

constexpr std::uint64_t kLongestWaitMs = 60000;

// One wait, checked a call at a time from the loop of what is open: Over(condition) is true once
// the condition held, or once the longest wait has passed since the first check (what was
// measured then fails the test).
class cLongWait {
 public:
  bool Over(bool condition) {
    const std::uint64_t now = platform::MonotonicMs();
    if (m_nStart == 0) m_nStart = now;
    return condition || now - m_nStart >= kLongestWaitMs;
  }
  // True once condition has held, check after check, for heldMs (what is measured has
  // settled), or once the longest wait has passed.
  bool OverOnceSettled(bool condition, std::uint64_t heldMs) {
    const std::uint64_t now = platform::MonotonicMs();
    if (!condition) m_nHeldSince = 0;
    if (condition && m_nHeldSince == 0) m_nHeldSince = now;
    return Over(condition && now - m_nHeldSince >= heldMs);
  }
  // How long since the first check (0 before it).
  std::uint64_t Elapsed() const {
    return m_nStart == 0 ? 0 : platform::MonotonicMs() - m_nStart;
  }
  void Restart() { m_nStart = m_nHeldSince = 0; }

 private:
  std::uint64_t m_nStart = 0, m_nHeldSince = 0;
};

// Checks condition every 10 ms until it holds or the longest wait has passed; its last answer.
template <class F>
bool HoldsWithinLongWait(F&& condition) {
  for (const std::uint64_t start = platform::MonotonicMs();; platform::SleepMs(10)) {
    if (condition()) return true;
    if (platform::MonotonicMs() - start >= kLongestWaitMs) return false;
  }
}
