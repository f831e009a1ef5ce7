#pragma once
// What the window manager says of a window as another program asks it (xprop).
#include <cstdint>
#include <string>

#include "tests/support/x_commands.h"

// The window manager's word that the window is its active one (_NET_ACTIVE_WINDOW), which the
// toolkit draws as active, not greyed (_NET_WM_STATE_FOCUSED, where it says it tells that).
inline bool ActiveForTheWindowManager(std::uint64_t window) {
  const std::string active = Output("xprop -root _NET_ACTIVE_WINDOW");
  const std::size_t hash = active.find("# 0x");
  if (hash == std::string::npos || Number(active.substr(hash + 2), 16) != window) return false;
  return Output("xprop -root _NET_SUPPORTED").find("_NET_WM_STATE_FOCUSED") == std::string::npos ||
         Output("xprop -id " + std::to_string(window) + " _NET_WM_STATE")
                 .find("_NET_WM_STATE_FOCUSED") != std::string::npos;
}
