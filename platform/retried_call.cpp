#include "platform/retried_call.h"

#include <unistd.h>

#include <atomic>

namespace platform {
namespace {
std::atomic<CallFaultHook> g_callFault{nullptr};
}  // namespace

CallFaultHook SetCallFaultHook(CallFaultHook hook) { return g_callFault.exchange(hook); }

int InjectedCallFault(std::string_view call, std::string_view path) {
  CallFaultHook hook = g_callFault.load();
  return hook ? hook(call, path) : 0;
}

int CloseDescriptor(int fd) {
  const int injected = InjectedCallFault("close", {});
  const int result = ::close(fd);
  const int error = injected != 0 ? injected : result != 0 ? errno : 0;
  if (error == 0 || error == EINTR) return 0;
  errno = error;
  return -1;
}

}  // namespace platform
