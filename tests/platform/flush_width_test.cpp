// How many of a copy's flushes run at once: several only where the file system's server takes
// them side by side, shown on a simulated copy.
#include "platform/flush_width.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "platform/flush_queue.h"

namespace {

using platform::detail::cFlushWidth;

// A copy of files, each costing the server copyCost of work (its creation and writes, one request
// after another from the copy) and then a flush of flushCost: made by the copy itself before it
// goes on where the chooser says in turn (once the flushes handed on before are done), otherwise
// handed on, up to kWaiting waiting (the copy then waits), as many flushed at once as the chooser
// allows. A serial server takes one request at a time, in the order they come; a parallel one
// takes each as it comes. How many were flushed under each way, and the time the copy took.
struct sRun {
  std::map<int, int> flushedAt;  // by the width when each flush ended
  double took = 0;
};
sRun Simulate(bool serial, double copyCost, double flushCost, int files) {
  constexpr int kWaiting = static_cast<int>(platform::detail::cFlushQueue::kMostWaiting);
  enum eKind { Copy, Flush, FlushInTurn };
  cFlushWidth width;
  sRun run;
  double now = 0;
  std::deque<std::pair<double, eKind>> server;  // serial: costs, in the order they came
  std::vector<std::pair<double, eKind>> under;  // parallel: ends of those under way
  int waiting = 0, flushing = 0, handed = 0, flushed = 0;
  bool copying = false, inTurn = false;
  const auto request = [&](eKind kind) {
    const double cost = kind == Copy ? copyCost : flushCost;
    if (serial)
      server.emplace_back(cost, kind);
    else
      under.emplace_back(now + cost, kind);
  };
  const auto start = [&] {
    if (inTurn && waiting == 0 && flushing == 0) {
      inTurn = false;
      ++flushing;
      request(FlushInTurn);
    }
    if (!copying && handed < files && waiting < kWaiting) {
      copying = true;
      request(Copy);
    }
    while (waiting > 0 && flushing < std::max(1, width.Width())) {
      --waiting;
      ++flushing;
      request(Flush);
    }
  };
  const auto ended = [&](eKind kind) {
    if (kind == Copy) {
      ++handed;
      width.HandedOver(now);
      if (width.Width() == 0) {
        inTurn = true;
      } else {
        copying = false;
        ++waiting;
      }
      return;
    }
    --flushing;
    ++flushed;
    width.Flushed(now);
    if (kind == FlushInTurn) copying = false;
    ++run.flushedAt[width.Width()];
  };
  start();
  while (flushed < files) {
    std::pair<double, eKind> next;
    if (serial) {
      next = server.front();
      server.pop_front();
      now += next.first;
    } else {
      const auto soonest = std::min_element(under.begin(), under.end());
      next = *soonest;
      under.erase(soonest);
      now = next.first;
    }
    ended(next.second);
    start();
  }
  run.took = now;
  return run;
}

}  // namespace

// Where flushes are what the copy waits for, a server that takes one request at a time has them in
// turn from the copy itself (several waiting there would only hold the copy's own requests back);
// one that takes them side by side gets several at once, and the copy ends in less than half the
// time of flushing each in turn. Where the copy's own requests are what it waits for, in turn.
TEST(FlushWidth, SeveralAtOnceOnlyWhereTheServerTakesThemSideBySide) {
  const struct {
    bool serial;
    double copyCost, flushCost;
    int kept;
  } cases[] = {
      {true, 1, 3, 0},
      {true, 3, 1, 0},
      {true, 1, 1, 0},
      {false, 1, 6, cFlushWidth::kMostFlushes},
      {false, 1, 3, cFlushWidth::kMostFlushes},
      {false, 3, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.serial ? "serial" : "parallel") << " copy " << c.copyCost
                                    << " flush " << c.flushCost);
    const sRun run = Simulate(c.serial, c.copyCost, c.flushCost, 3000);
    // The way kept, but for the trials.
    EXPECT_GE(run.flushedAt.at(c.kept), 2700) << run.flushedAt.size();
    // Flushing each file as it is copied, one after the other, the copy takes its copy and its
    // flush for each.
    if (c.kept > 1 && c.flushCost > c.copyCost) {
      EXPECT_LE(run.took, 3000 * (c.copyCost + c.flushCost) / 2);
    }
  }
}
