#include "platform/flush_queue.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

#include "platform/host_file_internal.h"
#include "platform/retried_call.h"

namespace platform::detail {

namespace {

// The descriptors handed over that wait for a thread at most: bounds what a copy holds open.
constexpr std::size_t kMostWaiting = 32;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

cFlushQueue::cFlushQueue() = default;

cFlushQueue::~cFlushQueue() {
  std::string ignored;
  Finish(ignored);
}

void cFlushQueue::Add(int fd, std::string hostFile) {
  std::unique_lock<std::mutex> lock(m_lock);
  sItem item{fd, std::move(hostFile), m_handedOver++};
  m_width.HandedOver(Now());
  if (m_width.Width() == 0) {
    // In turn: once those handed to the threads before are done.
    m_taken.wait(lock, [this] { return m_waiting.empty() && m_flushing == 0; });
    ++m_flushing;
    Flush(std::move(item), lock);
    return;
  }
  if (m_threads.empty())
    for (int i = 0; i < cFlushWidth::kMostFlushes; ++i) m_threads.emplace_back([this] { Serve(); });
  m_taken.wait(lock, [this] { return m_waiting.size() < kMostWaiting; });
  m_waiting.push_back(std::move(item));
  m_ready.notify_all();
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
  const int flushError = flush ? FlushAll(item.fd, item.hostFile) : 0;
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
