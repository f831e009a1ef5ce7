/*
 * Holds the launch flags and an atomic error-close flag; both close posts go to the platform, the
 * error one setting the flag before asking.
 */
#include "foundation/shell_services.h"

#include <atomic>

#include "platform/close_request.h"

int g_bEditorLaunch = 0;
int g_bTestPlay = 0;

namespace {
std::atomic<bool> g_errorClose{false};
}  // namespace

void PostCloseToMainWindow() { platform::RequestClose(); }

void PostErrorCloseToMainWindow() {
  g_errorClose.store(true);
  platform::RequestClose();
}

bool ErrorCloseRequested() { return g_errorClose.load(); }

void ResetErrorClose() { g_errorClose.store(false); }
