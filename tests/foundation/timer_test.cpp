#include "foundation/timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

std::uint64_t g_now = 0;
std::uint64_t FakeNow() { return g_now; }
bool g_direct3D = true;
std::vector<std::string> g_drawn;

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = 0;
    g_direct3D = true;
    g_drawn.clear();
    SetTimerClock(&FakeNow);
    ResetTimers();
    sFrameWaitHooks hooks;
    hooks.isDirect3D = [] { return g_direct3D; };
    hooks.drawText = [](DDSURFACEDATA*, int x, int y, const char* text) {
      EXPECT_EQ(x, 0);
      EXPECT_EQ(y, 16);
      g_drawn.push_back(text);
    };
    SetFrameWaitHooks(hooks);
  }
  void TearDown() override {
    SetTimerClock(nullptr);
    SetFrameWaitHooks(sFrameWaitHooks());
    ResetTimers();
  }
};

DDSURFACEDATA* const kFont = reinterpret_cast<DDSURFACEDATA*>(0x1000);

}  // namespace

TEST_F(TimerTest, StopwatchAndCallCounter) {
  g_now = 100;
  EXPECT_EQ(TimerStart(), 100u);
  g_now = 130;
  EXPECT_EQ(TimerElapsedCached(0), 1u);
  EXPECT_EQ(TimerElapsed(1), 30u);
  g_now = 135;
  EXPECT_EQ(TimerElapsedCached(1), 5u);
  g_now = 200;
  EXPECT_EQ(TimerElapsedCached(0), 5u);

  // Values are the low 32 bits of the clock, and differences survive their wrap.
  g_now = 0xFFFFFFF0ull;
  TimerRestart();
  g_now = 0x100000010ull;
  EXPECT_EQ(TimeGetTime(), 0x10u);
  EXPECT_EQ(TimerElapsed(0), 0x20u);

  CountEvery(0, 60);
  std::vector<int> fired;
  for (int call = 1; call <= 120; ++call)
    if (CountEvery(1, 60)) {
      fired.push_back(call);
      EXPECT_EQ(CountEvery(2, 60), 1);
    } else {
      EXPECT_EQ(CountEvery(2, 60), 0);
    }
  EXPECT_EQ(fired, (std::vector<int>{60, 120}));
}

TEST_F(TimerTest, FramesPerSecondOverWholeSeconds) {
  // One frame every 16 ms from 0: the call that closes a second is counted in neither second.
  for (g_now = 0; g_now <= 3100; g_now += 16) {
    unsigned value = CountFps(1);
    unsigned expected = g_now < 1008 ? 0 : g_now < 2016 ? 63 : 62;
    ASSERT_EQ(value, expected) << g_now;
    ASSERT_EQ(CountFps(0), expected);
  }
}

TEST_F(TimerTest, WaitRateHoldsFramesApart) {
  g_now = 500;
  EXPECT_TRUE(WaitRate(60));
  std::vector<std::uint64_t> released;
  for (g_now = 501; g_now <= 560; ++g_now)
    if (WaitRate(60)) released.push_back(g_now);
  EXPECT_EQ(released, (std::vector<std::uint64_t>{516, 532, 548}));
  EXPECT_TRUE(WaitRate(0));
}

TEST_F(TimerTest, FrameWaitReleasesWithoutDriftWithinAPacingSecond) {
  std::vector<std::uint64_t> released;
  for (g_now = 1000; g_now <= 2010; ++g_now)
    if (FrameWait(60, 0, nullptr)) released.push_back(g_now);
  ASSERT_EQ(released.size(), 62u);
  for (int k = 0; k < 60; ++k)
    EXPECT_EQ(released[k], static_cast<std::uint64_t>(std::ceil(1000 + k * 1000.0 / 60))) << k;
  // Frame 59 starts the next pacing second at its own time; its frame 0 goes at once.
  EXPECT_EQ(released[59], 1984u);
  EXPECT_EQ(released[60], 1985u);
  EXPECT_EQ(released[61], 2001u);
  EXPECT_TRUE(g_drawn.empty());
}

// Frames that come late (a hitch in the work, or the thread held by a load or a dialog) do
// not move the schedule: frame k of a pacing second still goes at start + k * 1000 / 60, so
// the late ones follow at once until the schedule is met, and only the release of frame 59
// starts the next pacing second.
TEST_F(TimerTest, LateFramesKeepThePacingSchedule) {
  struct sCase {
    const char* what;
    std::uint64_t (*work)(int frame);  // ms of work after the release of frame n
    std::size_t released;              // frames released from 1000 to 11000 ms
  };
  const sCase cases[] = {
      {"5 ms of work, a 30 ms hitch every tenth frame",
       [](int frame) -> std::uint64_t { return frame % 10 == 9 ? 35 : 5; }, 610},
      // The frames left in the held pacing second follow as fast as they are made; the time the
      // hold took beyond that second is not made up.
      {"a hold of 500 ms at frame 100",
       [](int frame) -> std::uint64_t { return frame == 100 ? 500 : 5; }, 593},
  };
  const double step = 1000.0 / 60;
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.what);
    ResetTimers();
    g_now = 1000;
    std::uint64_t start = 1000;
    int k = 0;
    std::size_t released = 0;
    bool onTime = true;
    while (onTime && g_now < 11000) {
      const std::uint64_t ready = g_now;
      while (!FrameWait(60, 0, nullptr)) ++g_now;
      const auto due = static_cast<std::uint64_t>(std::ceil(static_cast<double>(start) + k * step));
      const std::uint64_t expected = std::max(ready, due);
      onTime = g_now == expected;
      EXPECT_EQ(g_now, expected) << "frame " << released;
      if (++k == 60) {
        k = 0;
        start = g_now;
      }
      g_now += c.work(static_cast<int>(released++));
    }
    if (onTime) {
      EXPECT_EQ(released, c.released);
    }
  }
}

// The frames the pacer lets go back to back after a hold are told apart from those of steady
// play, so that what becomes of them can be counted apart; a frame a few milliseconds late is
// steady play. The pacer's releases stay those of the schedule.
TEST_F(TimerTest, FrameWaitTellsTheFramesMadeToCatchUpAfterAHold) {
  // 5 ms of work, 20 ms now and then (the next frame goes 3 ms late), and a hold of 500 ms
  // after frame 100 (frame 40 of the second pacing second).
  const auto work = [](int frame) -> std::uint64_t {
    return frame == 100 ? 500 : frame % 10 == 3 ? 20 : 5;
  };
  g_now = 1000;
  std::vector<bool> catchingUp;
  std::vector<std::uint64_t> released;
  for (int frame = 0; frame < 200; ++frame) {
    while (!FrameWait(60, 0, nullptr)) ++g_now;
    released.push_back(g_now);
    catchingUp.push_back(FrameWaitCatchingUp());
    g_now += work(frame);
  }
  // Frames 41 to 59 of that second were due before the hold ended: they go as soon as they
  // are made. Frame 59 starts the next second, whose frames keep their times again.
  for (int frame = 1; frame < 200; ++frame) {
    const auto k = static_cast<std::size_t>(frame);
    const bool afterHold = frame >= 101 && frame <= 119;
    EXPECT_EQ(catchingUp[k], afterHold) << "frame " << frame;
    if (afterHold) {
      EXPECT_EQ(released[k], released[k - 1] + work(frame - 1)) << "frame " << frame;
    }
  }
  // Outside the Direct3D mode nothing is paced, and nothing catches up.
  g_direct3D = false;
  EXPECT_TRUE(FrameWait(60, 0, nullptr));
  EXPECT_FALSE(FrameWaitCatchingUp());
}

TEST_F(TimerTest, FrameWaitLetsEverythingGoOutsideDirect3DOrAtZeroRate) {
  g_now = 10;
  EXPECT_TRUE(FrameWait(0, 1, kFont));
  g_direct3D = false;
  EXPECT_TRUE(FrameWait(60, 1, kFont));
  EXPECT_TRUE(FrameWait(60, 1, kFont));
  EXPECT_TRUE(g_drawn.empty());
}

TEST_F(TimerTest, FrameWaitTakesOneSamplePerShownFrame) {
  g_now = 1000;
  TimerRestart();
  g_now = 1005;
  TimerElapsedCached(1);  // 5 ms of frame work
  int shown = 0;
  for (g_now = 1005; shown < 16; ++g_now)
    if (FrameWait(60, 1, kFont)) ++shown;
  ASSERT_EQ(g_drawn.size(), 16u);
  // Averages change only when 16 samples of shown frames are in, whatever the calls between.
  EXPECT_EQ(g_drawn[14], "FPS-Ave 0(0)\ndwTime_OneSec 1005\nnFrameCt_OneSec 15");
  EXPECT_EQ(g_drawn[15], "FPS-Ave 0(5)\ndwTime_OneSec 1005\nnFrameCt_OneSec 16");
}

// The wait before the next frame is the time left to it, rounded up, at least 1 ms. A pacing
// second counted at one rate and then paced at another may put the next release far ahead: a
// stage whose damaged rate lets millions of frames go at once, followed by one paced at 1 frame
// a second. A release beyond what 32 bits of milliseconds hold is waited for the longest time
// they tell, never a time converted out of range.
TEST_F(TimerTest, TheWaitBeforeTheNextFrameIsTheTimeLeftRoundedUp) {
  g_now = 1000;
  ASSERT_TRUE(FrameWait(60, 0, nullptr));
  EXPECT_EQ(FrameWaitDueIn(60), 17u);  // 16.7 ms
  g_now = 1016;
  EXPECT_EQ(FrameWaitDueIn(60), 1u);
  g_now = 1500;
  EXPECT_EQ(FrameWaitDueIn(60), 1u);

  // Frame k of the fast second is due k * 0.47 us after its start: all go within 3 ms.
  ResetTimers();
  g_now = 1000;
  ASSERT_TRUE(FrameWait(2147483647u, 0, nullptr));
  g_now = 1003;
  int held = 0;
  for (int frame = 1; frame < 4300000; ++frame) held += FrameWait(2147483647u, 0, nullptr) ? 0 : 1;
  EXPECT_EQ(held, 0);
  EXPECT_FALSE(FrameWait(1, 0, nullptr));  // frame 4,300,000 of the second: 4.3e9 ms ahead
  EXPECT_EQ(FrameWaitDueIn(1), UINT32_MAX);
}
