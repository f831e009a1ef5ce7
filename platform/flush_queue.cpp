#include "platform/flush_queue.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <utility>

#include "platform/host_file_internal.h"
#include "platform/retried_call.h"

namespace platform::detail {

namespace {

std::atomic<ThreadStartHook> g_threadStart{nullptr};

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

ThreadStartHook SetThreadStartHook(ThreadStartHook hook) { return g_threadStart.exchange(hook); }

cFlushQueue::cFlushQueue() : cFlushQueue(&FlushAll) {}

cFlushQueue::cFlushQueue(FlushCall flush) : m_flush(flush) {}

cFlushQueue::~cFlushQueue() {
  std::string ignored;
  Finish(ignored);
}

void cFlushQueue::Add(int fd, std::string hostFile) {
  std::unique_lock<std::mutex> lock(m_lock);
  sItem item{fd, std::move(hostFile), m_handedOver++};
  m_width.HandedOver(Now());
  if (m_width.Width() == 0 || !StartThreads()) {
    // In turn: once those handed to the threads before are done.
    m_taken.wait(lock, [this] { return m_waiting.empty() && m_flushing == 0; });
    ++m_flushing;
    Flush(std::move(item), lock);
    return;
  }
  m_taken.wait(lock, [this] { return m_waiting.size() < kMostWaiting; });
  m_waiting.push_back(std::move(item));
  m_ready.notify_all();
}

bool cFlushQueue::StartThreads() {
  if (!m_threads.empty()) return true;
  if (m_noThreads) return false;
  try {
    for (int i = 0; i < cFlushWidth::kMostFlushes; ++i) {
      const ThreadStartHook hook = g_threadStart.load();
      if (const int refused = hook ? hook() : 0)
        throw std::system_error(refused, std::generic_category());
      m_threads.emplace_back([this] { Serve(); });
    }
  } catch (const std::system_error&) {
    // Those started serve; with none, none is tried again for this copy.
  }
  m_noThreads = m_threads.empty();
  return !m_noThreads;
}

bool cFlushQueue::Failed() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_failed;
}

int cFlushQueue::Finish(std::string& why) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_closing = true;
  }
  m_ready.notify_all();
  for (std::thread& thread : m_threads) thread.join();
  m_threads.clear();
  std::lock_guard<std::mutex> lock(m_lock);
  m_closing = false;
  if (m_failed) why = m_why;
  return m_error;
}

void cFlushQueue::Serve() {
  std::unique_lock<std::mutex> lock(m_lock);
  for (;;) {
    // Those left waiting when the copy turns to flushing in turn are flushed one at a time.
    m_ready.wait(lock, [this] {
      return m_waiting.empty() ? m_closing : m_flushing < std::max(1, m_width.Width());
    });
    if (m_waiting.empty()) return;
    sItem item = std::move(m_waiting.front());
    m_waiting.pop_front();
    ++m_flushing;
    m_taken.notify_all();
    Flush(std::move(item), lock);
  }
}

void cFlushQueue::Flush(sItem item, std::unique_lock<std::mutex>& lock) {
  // What comes after a failure is not flushed: the copy fails whatever it holds.
  const bool flush = !m_failed || item.order < m_failedOrder;
  lock.unlock();
  const int flushError = flush ? m_flush(item.fd, item.hostFile) : 0;
  const int closeError = CloseDescriptor(item.fd, item.hostFile) != 0 ? errno : 0;
  lock.lock();
  --m_flushing;
  m_width.Flushed(Now());
  // A close of one not flushed fails nothing more.
  int error = flushError;
  if (flush && error == 0) error = closeError;
  if (error != 0 && (!m_failed || item.order < m_failedOrder)) {
    m_failed = true;
    m_failedOrder = item.order;
    m_error = error;
    m_why = detail::Failed(flushError != 0 ? "flushing to disk" : "closing", item.hostFile,
                           Reason(error));
  }
  // The threads are woken only for what they have to do: a copy flushing in turn keeps them
  // asleep.
  if (!m_waiting.empty()) m_ready.notify_all();
  m_taken.notify_all();
}

}  // namespace platform::detail
