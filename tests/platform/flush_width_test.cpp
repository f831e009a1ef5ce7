// How many of a copy's flushes run at once: several only where the file system's server takes
// them side by side, shown on a simulated copy.
#include "platform/flush_width.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <set>
#include <vector>

namespace {

using platform::detail::cFlushWidth;

// A copy of files, each costing the server copyCost of work (its creation and writes, one request
// after another from the copy) and then a flush of flushCost. A serial server takes one request
// at a time, in the order they come; a parallel one takes each as it comes. Up to kWaiting files
// wait for a flush (the copy then waits); as many flushes as the chooser allows are made at once.
// The widths the chooser kept, one for each round, and the time the copy took.
struct sRun {
  std::set<int> kept;
  double took = 0;
};
sRun Simulate(bool serial, double copyCost, double flushCost, int files) {
  constexpr int kWaiting = 32;
  struct sRequest {
    bool flush;
    double cost;
  };
  cFlushWidth width;
  sRun run;
  double now = 0;
  std::deque<sRequest> server;              // serial: the requests in the order they came
  std::vector<double> copyEnds, flushEnds;  // parallel: when each request under way ends
  int waiting = 0, flushing = 0, handed = 0, flushed = 0;
  bool copying = false;
  const auto request = [&](bool flush, double cost) {
    if (serial)
      server.push_back({flush, cost});
    else
      (flush ? flushEnds : copyEnds).push_back(now + cost);
  };
  const auto start = [&] {
    if (!copying && handed < files && waiting < kWaiting) {
      copying = true;
      request(false, copyCost);
    }
    while (waiting > 0 && flushing < width.Width()) {
      --waiting;
      ++flushing;
      request(true, flushCost);
    }
  };
  const auto ended = [&](bool flush) {
    if (flush) {
      --flushing;
      ++flushed;
      width.Flushed(now);
    } else {
      copying = false;
      ++handed;
      ++waiting;
      width.HandedOver(now);
    }
    // Half-way through the width kept of each round.
    constexpr int kRound = 2 * cFlushWidth::kTried + cFlushWidth::kKept;
    if (flush && flushed % kRound == 2 * cFlushWidth::kTried + cFlushWidth::kKept / 2)
      run.kept.insert(width.Width());
  };
  start();
  while (flushed < files) {
    if (serial) {
      const sRequest next = server.front();
      server.pop_front();
      now += next.cost;
      ended(next.flush);
    } else {
      // The request that ends first.
      std::vector<double>* from = nullptr;
      std::size_t at = 0;
      for (std::vector<double>* ends : {&copyEnds, &flushEnds})
        for (std::size_t i = 0; i < ends->size(); ++i)
          if (!from || (*ends)[i] < (*from)[at]) from = ends, at = i;
      now = (*from)[at];
      from->erase(from->begin() + static_cast<std::ptrdiff_t>(at));
      ended(from == &flushEnds);
    }
    start();
  }
  run.took = now;
  return run;
}

}  // namespace

// Where flushes are what the copy waits for, a server that takes one request at a time keeps one
// flush at a time (several waiting there would only hold the copy's own requests back); one
// that takes them side by side gets all at once, and the copy ends several times sooner than
// flushing one at a time. Where the copy's own requests are what it waits for, one at a time.
TEST(FlushWidth, SeveralAtOnceOnlyWhereTheServerTakesThemSideBySide) {
  const struct {
    bool serial;
    double copyCost, flushCost;
    int kept;
  } cases[] = {
      {true, 1, 3, 1},
      {true, 3, 1, 1},
      {true, 1, 1, 1},
      {false, 1, 6, cFlushWidth::kMostFlushes},
      {false, 1, 3, cFlushWidth::kMostFlushes},
      {false, 3, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.serial ? "serial" : "parallel") << " copy " << c.copyCost
                                    << " flush " << c.flushCost);
    const sRun run = Simulate(c.serial, c.copyCost, c.flushCost, 3000);
    EXPECT_EQ(run.kept, std::set<int>{c.kept});
    // Flushing each file as it is copied, one after the other, the copy takes its copy and its
    // flush for each.
    if (c.kept > 1) {
      EXPECT_LE(run.took, 3000 * (c.copyCost + c.flushCost) / 2);
    }
  }
}
