// The queue that flushes a copy's files, with a flush of the test's own: several at once where it
// chooses so, the first failure in the order handed over whichever fails first, nothing after a
// failure flushed, and each in turn where no thread can be started.
#include "platform/flush_queue.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scoped_value.h"

namespace {

using platform::detail::cFlushQueue;
using platform::detail::cFlushWidth;

// The flushes made, of files named by their place in the order handed over ("3"). A flush of a
// file that waits for something waits at most kLongest, so that a queue that never gets there
// fails rather than hangs.
constexpr auto kLongest = std::chrono::seconds(5);
struct sFlushes {
  std::mutex lock;
  std::condition_variable changed;
  std::set<int> started, flushed, failed;
  int under = 0, most = 0;
  bool gaveUp = false;
  // How the flush of file n goes: 0 or an errno value.
  int (*of)(int n, std::unique_lock<std::mutex>& held) = nullptr;

  // Waits, with held, until until() holds; once a wait has given up, none waits again.
  template <class Until>
  void WaitUntil(std::unique_lock<std::mutex>& held, Until until) {
    if (!gaveUp && !changed.wait_for(held, kLongest, until)) gaveUp = true;
  }
};
sFlushes* g_pFlushes = nullptr;

int FakeFlush(int, std::string_view hostFile) {
  sFlushes& flushes = *g_pFlushes;
  const int n = std::stoi(std::string(hostFile));
  std::unique_lock<std::mutex> held(flushes.lock);
  flushes.most = std::max(flushes.most, ++flushes.under);
  flushes.started.insert(n);
  flushes.changed.notify_all();
  const int error = flushes.of ? flushes.of(n, held) : 0;
  --flushes.under;
  flushes.flushed.insert(n);
  if (error != 0) flushes.failed.insert(n);
  flushes.changed.notify_all();
  return error;
}

// A descriptor to hand over, and the other end that tells whether it was closed.
struct sPipe {
  int read = -1, write = -1;
  sPipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
      read = ends[0];
      write = ends[1];
    }
  }
  ~sPipe() { ::close(read); }
  sPipe(const sPipe&) = delete;
  sPipe& operator=(const sPipe&) = delete;
  bool WriteEndClosed() const {
    char c;
    return ::read(read, &c, 1) == 0;
  }
};

// Hands over files 0 to count - 1 and waits for the queue: what Finish answered, and why.
struct sRun {
  int error = 0;
  std::string why;
  bool allClosed = true;
};
sRun HandOver(sFlushes& flushes, int count) {
  g_pFlushes = &flushes;
  std::vector<sPipe> pipes(count);
  sRun run;
  {
    cFlushQueue queue(&FakeFlush);
    for (int n = 0; n < count; ++n) queue.Add(pipes[n].write, std::to_string(n));
    run.error = queue.Finish(run.why);
  }
  for (const sPipe& pipe : pipes) run.allClosed = run.allClosed && pipe.WriteEndClosed();
  g_pFlushes = nullptr;
  return run;
}

// The first files are flushed in turn, the next kTried several at once.
constexpr int kFirstOfSeveral = cFlushWidth::kTried;
constexpr int kFiles = 2 * cFlushWidth::kTried;

}  // namespace

// Once the queue flushes several at once, as many as it allows are under way together: each
// flush then waits until that many are.
TEST(FlushQueue, FlushesSeveralAtOnce) {
  sFlushes flushes;
  flushes.of = [](int n, std::unique_lock<std::mutex>& held) {
    if (n >= kFirstOfSeveral)
      g_pFlushes->WaitUntil(held, [] { return g_pFlushes->most >= cFlushWidth::kMostFlushes; });
    return 0;
  };
  const sRun run = HandOver(flushes, kFiles);
  EXPECT_EQ(flushes.most, cFlushWidth::kMostFlushes);
  EXPECT_EQ(run.error, 0);
  EXPECT_EQ(flushes.flushed.size(), static_cast<std::size_t>(kFiles));
  EXPECT_TRUE(run.allClosed);
}

// Of two files flushed together that both fail, the answer is the failure of the one handed over
// first, whichever failed first in time: the copy answers as flushing each in turn would.
TEST(FlushQueue, TheFirstFailureInTheOrderHandedOverWhicheverFailsFirst) {
  static constexpr int kEarlier = kFirstOfSeveral + 2, kLater = kEarlier + 1;
  // Each fails once the other is under way (or has failed), the one that fails first at once.
  static bool s_bLaterFirst = false;
  for (const bool laterFirst : {true, false}) {
    SCOPED_TRACE(laterFirst ? "the later fails first" : "the earlier fails first");
    s_bLaterFirst = laterFirst;
    sFlushes flushes;
    flushes.of = [](int n, std::unique_lock<std::mutex>& held) {
      if (n != kEarlier && n != kLater) return 0;
      const int other = n == kEarlier ? kLater : kEarlier;
      const bool first = (n == kLater) == s_bLaterFirst;
      sFlushes& f = *g_pFlushes;
      // The first waits for the other to be under way, the second for the first to have failed.
      if (first)
        f.WaitUntil(held, [&] { return f.started.count(other) > 0; });
      else
        f.WaitUntil(held, [&] { return f.failed.count(other) > 0; });
      return EIO;
    };
    const sRun run = HandOver(flushes, kFiles);
    EXPECT_EQ(flushes.failed, (std::set<int>{kEarlier, kLater}));
    EXPECT_EQ(run.error, EIO);
    EXPECT_EQ(run.why, "flushing to disk " + std::to_string(kEarlier) + ": Input/output error");
    EXPECT_TRUE(run.allClosed);
  }
}

// Once a flush has failed, the files handed over after it are closed without a flush: the copy
// fails whatever it holds.
TEST(FlushQueue, FilesHandedOverAfterAFailureAreClosedUnflushed) {
  sFlushes flushes;
  flushes.of = [](int n, std::unique_lock<std::mutex>&) { return n == 3 ? EIO : 0; };
  const sRun run = HandOver(flushes, 8);
  EXPECT_EQ(flushes.flushed, (std::set<int>{0, 1, 2, 3}));
  EXPECT_EQ(run.error, EIO);
  EXPECT_EQ(run.why, "flushing to disk 3: Input/output error");
  EXPECT_TRUE(run.allClosed);
}

namespace {
int g_nThreadsAllowed = 0;
int RefuseThreadsPastAllowed() { return g_nThreadsAllowed-- > 0 ? 0 : EAGAIN; }
}  // namespace

// Where no thread can be started (a limit of processes or threads), every file is flushed in turn
// by the copy itself; where only some can, those serve.
TEST(FlushQueue, WhereNoThreadCanBeStartedEachIsFlushedInTurn) {
  for (const int allowed : {0, 2}) {
    SCOPED_TRACE(allowed);
    cScopedGlobal<platform::detail::ThreadStartHook> refuse(&platform::detail::SetThreadStartHook,
                                                           &RefuseThreadsPastAllowed);
    g_nThreadsAllowed = allowed;
    sFlushes flushes;
    const sRun run = HandOver(flushes, kFiles);
    EXPECT_EQ(run.error, 0);
    EXPECT_EQ(flushes.flushed.size(), static_cast<std::size_t>(kFiles));
    EXPECT_LE(flushes.most, std::max(1, allowed));
    EXPECT_TRUE(run.allClosed);
  }
}
