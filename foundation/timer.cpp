/*
 * Keeps all timing state of the frame loop in one process-wide record whose times come from Now(),
 * which reads the test's clock when one is set and the platform's monotonic milliseconds
 * otherwise. The stopwatch functions set the start that TimerElapsedCached measures from.
 * FrameWait puts that kept work time and the rate published by CountFps into two 16-sample rings,
 * whose averages it draws. WaitRate and FrameWait each keep their own schedule and both write the
 * catching-up flag. The DueIn functions turn a schedule into a sleep length for TimerSleep.
 */
#include "foundation/timer.h"

#include <cstdint>
#include <cstdio>

#include "platform/clock.h"

namespace {

constexpr int kRingSize = 16;

// The average is renewed only when the sixteenth sample of a round arrives, so it stays 0 until 16
// puts and then changes once per 16. The sum is taken in 64 bits because 16 values near 2^32 would
// overflow 32.
struct sRing {
  std::uint32_t samples[kRingSize] = {};
  int position = 0;
  std::uint32_t average = 0;

  void Put(std::uint32_t value) {
    samples[position++] = value;
    if (position < kRingSize) return;
    position = 0;
    std::uint64_t sum = 0;
    for (std::uint32_t sample : samples) sum += sample;
    average = static_cast<std::uint32_t>(sum / kRingSize);
  }
};

struct sTiming {
  std::uint64_t stopwatchStart = 0;
  std::uint32_t frameWork = 1;
  unsigned everyCount = 0;
  bool fpsStarted = false;
  std::uint64_t fpsStart = 0;
  unsigned fpsFrames = 0;
  unsigned fpsPublished = 0;
  bool rateStarted = false;
  std::uint64_t rateDue = 0;
  bool paceStarted = false;
  std::uint64_t paceStart = 0;
  unsigned paceFrames = 0;
  bool catchingUp = false;
  sRing workRing;
  sRing fpsRing;
  // Starts true so the first drawn call samples. It goes false at a sample and back to true only
  // when a drawn frame is released, so calls that return false while a frame waits add no samples.
  bool sampleReady = true;
};

sTiming g_timing;
std::uint64_t (*g_clock)() = nullptr;
void (*g_sleep)(std::uint32_t) = nullptr;
sFrameWaitHooks g_hooks;

std::uint64_t Now() { return g_clock ? g_clock() : platform::MonotonicMs(); }

}  // namespace

std::uint32_t TimeGetTime() { return static_cast<std::uint32_t>(Now()); }

std::uint32_t TimerStart() {
  g_timing.stopwatchStart = Now();
  return static_cast<std::uint32_t>(g_timing.stopwatchStart);
}

std::uint32_t TimerRestart() { return TimerStart(); }

std::uint32_t TimerElapsed(int restart) {
  const std::uint64_t now = Now();
  // The difference is taken on the full 64-bit times before it is cut to 32 bits.
  const auto elapsed = static_cast<std::uint32_t>(now - g_timing.stopwatchStart);
  if (restart) g_timing.stopwatchStart = now;
  return elapsed;
}

std::uint32_t TimerElapsedCached(int measure) {
  if (measure) g_timing.frameWork = static_cast<std::uint32_t>(Now() - g_timing.stopwatchStart);
  return g_timing.frameWork;
}

int CountEvery(int mode, unsigned n) {
  if (mode == 0) {
    g_timing.everyCount = 0;
    return 0;
  }
  if (mode == 2) return g_timing.everyCount == 0 ? 1 : 0;
  // Any mode other than 0 and 2 counts. With n 60 the 60th call returns 1 and the count starts
  // again; n 0 or 1 makes every call return 1.
  if (++g_timing.everyCount >= n) {
    g_timing.everyCount = 0;
    return 1;
  }
  return 0;
}

unsigned CountFps(int count) {
  const std::uint64_t now = Now();
  if (!g_timing.fpsStarted) {
    g_timing.fpsStarted = true;
    g_timing.fpsStart = now;
  }
  if (!count) return g_timing.fpsPublished;
  if (now - g_timing.fpsStart >= 1000) {
    g_timing.fpsPublished = g_timing.fpsFrames;
    g_timing.fpsStart = now;
    g_timing.fpsFrames = 0;
    return g_timing.fpsPublished;
  }
  ++g_timing.fpsFrames;
  return g_timing.fpsPublished;
}

bool WaitRate(unsigned fps) {
  const std::uint64_t now = Now();
  if (!g_timing.rateStarted) {
    g_timing.rateStarted = true;
    g_timing.rateDue = now;
  }
  // fps 0 lets every frame go and leaves the schedule and the catching-up flag as they were.
  if (fps == 0) return true;
  if (now < g_timing.rateDue) return false;
  // The next due time counts from this release, not from the last due time, so a late frame moves
  // all later ones back. The step is whole milliseconds: 60 fps gives 16 ms.
  g_timing.rateDue = now + 1000 / fps;
  g_timing.catchingUp = false;
  return true;
}

bool FrameWait(unsigned fps, int show, DDSURFACEDATA* font) {
  if (fps == 0 || !g_hooks.isDirect3D || !g_hooks.isDirect3D()) {
    g_timing.catchingUp = false;
    return true;
  }
  const std::uint64_t now = Now();
  if (!g_timing.paceStarted) {
    g_timing.paceStarted = true;
    g_timing.paceStart = now;
  }
  const bool drawing = show && font;
  if (drawing && g_timing.sampleReady) {
    g_timing.sampleReady = false;
    g_timing.workRing.Put(TimerElapsedCached(0));
    g_timing.fpsRing.Put(CountFps(0));
  }
  // Release times are counted from the start of the pacing second, so they never drift
  // within it: a frame that comes late (a hitch, a held thread) is followed at once by the
  // next ones until the schedule is met again. The last frame of a second starts the next one
  // at its own time, as players of existing games know the speed.
  const double due = static_cast<double>(g_timing.paceStart) +
                     static_cast<double>(g_timing.paceFrames) * 1000.0 / static_cast<double>(fps);
  if (due > static_cast<double>(now)) return false;
  // A whole frame time late: at 60 fps, 16.67 ms or more after the due time.
  g_timing.catchingUp = static_cast<double>(now) - due >= 1000.0 / static_cast<double>(fps);
  // paceStart becomes this release's time and paceFrames 0, so the next call's due time is that
  // release itself.
  if (++g_timing.paceFrames >= fps) {
    g_timing.paceFrames = 0;
    g_timing.paceStart = now;
  }
  if (drawing) {
    if (g_hooks.drawText) {
      char text[160];
      // The ring averages change once per 16 samples; the count shown is the one after this
      // release.
      std::snprintf(text, sizeof(text), "FPS-Ave %u(%u)\ndwTime_OneSec %u\nnFrameCt_OneSec %u",
                    g_timing.fpsRing.average, g_timing.workRing.average,
                    static_cast<std::uint32_t>(g_timing.paceStart), g_timing.paceFrames);
      g_hooks.drawText(font, 0, 16, text);
    }
    g_timing.sampleReady = true;
  }
  return true;
}

bool FrameWaitCatchingUp() { return g_timing.catchingUp; }

namespace {
// The whole milliseconds until due, rounded up, in 1..2^32 - 1: a release beyond them (a pacing
// second counted at one rate and paced at another) is waited for the longest time they tell.
std::uint32_t MsUntil(double due) {
  // A due time already past, within 1 ms, or not a number gives 1, so a sleep is never 0. For
  // example, 16.2 ms left gives 17.
  const double left = due - static_cast<double>(Now());
  if (!(left > 1.0)) return 1;
  // Values from 2^32 - 1 up are capped before the cast, which could not hold them.
  if (left >= 4294967295.0) return UINT32_MAX;
  const auto whole = static_cast<std::uint32_t>(left);
  return static_cast<double>(whole) < left ? whole + 1 : whole;
}
}  // namespace

std::uint32_t WaitRateDueIn() { return MsUntil(static_cast<double>(g_timing.rateDue)); }

std::uint32_t FrameWaitDueIn(unsigned fps) {
  // fps 0 paces nothing, so the wait is the minimum.
  if (fps == 0) return 1;
  return MsUntil(static_cast<double>(g_timing.paceStart) +
                 static_cast<double>(g_timing.paceFrames) * 1000.0 / static_cast<double>(fps));
}

void SetFrameWaitHooks(const sFrameWaitHooks& hooks) { g_hooks = hooks; }

void TimerSleep(std::uint32_t ms) {
  if (g_sleep)
    g_sleep(ms);
  else
    platform::SleepMs(ms);
}

void SetTimerClock(std::uint64_t (*now)()) { g_clock = now; }

void SetTimerSleep(void (*sleep)(std::uint32_t ms)) { g_sleep = sleep; }

// Only the timing record goes back; the clock, sleep and hooks set by the Set functions stay.
void ResetTimers() { g_timing = sTiming(); }
