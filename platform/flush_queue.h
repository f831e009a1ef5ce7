#pragma once
// Flushes to disk, and closes, the files and folders a copy made, through the descriptors that
// made them, several at once where that serves (internal to the file layer).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/flush_width.h"

namespace platform::detail {

// Takes over descriptors as the copy makes its files and folders; each is flushed to disk and
// closed, by the copy itself at once or by one of a few threads while the copy goes on, as
// cFlushWidth finds serves: where the file system's server serves requests side by side (a
// share, many FUSE file systems), their flushes wait for its disk together rather than one after
// another.
//
// The answer is the one the copy would have had flushing each as it was made: the failure of the
// first descriptor, in the order they were handed over, whose flush or close failed. Once one has
// failed, those handed over after it are closed without a flush.
//
// Where no thread can be started (a limit of processes or threads), the copy flushes each in
// turn.
class cFlushQueue {
 public:
  // The descriptors handed over that wait for a thread at most: bounds what a copy holds open.
  static constexpr std::size_t kMostWaiting = 32;
  // Flushes fd, open on hostFile, to disk: 0, or the errno value of its failure.
  using FlushCall = int (*)(int fd, std::string_view hostFile);

  // Flushes each through the file layer's flush.
  cFlushQueue();
  // Flushes each through flush (tests give one of their own).
  explicit cFlushQueue(FlushCall flush);
  // Waits for every descriptor handed over (Finish).
  ~cFlushQueue();
  cFlushQueue(const cFlushQueue&) = delete;
  cFlushQueue& operator=(const cFlushQueue&) = delete;

  // Hands over fd, open on hostFile (a file or a folder), to be flushed to disk and closed:
  // here and now, or by a thread. Waits while as many as the queue holds are waiting.
  void Add(int fd, std::string hostFile);
  // Whether a flush or close has failed already: the copy need go no further.
  bool Failed() const;
  // Waits until every descriptor handed over is flushed and closed, and the threads have ended:
  // 0, or the errno value of the first failure (in the order handed over), why then saying what
  // failed.
  int Finish(std::string& why);

 private:
  struct sItem {
    int fd;
    std::string hostFile;
    std::uint64_t order;
  };
  // Starts the threads, once; false where none could be started.
  bool StartThreads();
  void Serve();
  // Flushes and closes item, with m_lock held by lock (let go meanwhile); counts it flushed and
  // keeps its failure where it comes first.
  void Flush(sItem item, std::unique_lock<std::mutex>& lock);

  mutable std::mutex m_lock;
  // m_ready: a descriptor waits, a flush ended or the queue closes; m_taken: one was taken or
  // flushed.
  std::condition_variable m_ready, m_taken;
  std::deque<sItem> m_waiting;
  FlushCall m_flush;
  std::vector<std::thread> m_threads;
  // No thread could be started: each is flushed in turn.
  bool m_noThreads = false;
  std::uint64_t m_handedOver = 0;
  cFlushWidth m_width;
  int m_flushing = 0;
  bool m_closing = false;
  // The first failure, in the order handed over.
  bool m_failed = false;
  std::uint64_t m_failedOrder = 0;
  int m_error = 0;
  std::string m_why;
};

// Test hook: asked before the queue starts each of its threads; a nonzero errno value refuses the
// thread as the system does where none can be made (EAGAIN). Returns the hook it replaces.
using ThreadStartHook = int (*)();
ThreadStartHook SetThreadStartHook(ThreadStartHook hook);

}  // namespace platform::detail
