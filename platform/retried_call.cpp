#include "platform/retried_call.h"

#include <unistd.h>

#include <atomic>
#include <mutex>

namespace platform {
namespace {
std::atomic<CallFaultHook> g_callFault{nullptr};
// A test's hook keeps what it counts without locks of its own: the threads of a copy's flushes
// call it one at a time. Recursive: a hook may make a call of the file layer itself.
std::recursive_mutex g_callFaultLock;
}  // namespace

CallFaultHook SetCallFaultHook(CallFaultHook hook) { return g_callFault.exchange(hook); }

int InjectedCallFault(std::string_view call, std::string_view path) {
  CallFaultHook hook = g_callFault.load();
  if (!hook) return 0;
  std::lock_guard<std::recursive_mutex> one(g_callFaultLock);
  return hook(call, path);
}

int CloseDescriptor(int fd, std::string_view path) {
  const int injected = InjectedCallFault("close", path);
  const int result = ::close(fd);
  const int error = injected != 0 ? injected : result != 0 ? errno : 0;
  if (error == 0 || error == EINTR) return 0;
  errno = error;
  return -1;
}

}  // namespace platform
