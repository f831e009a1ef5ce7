#pragma once
// What the screen shows: the root window's pixels of an X display, which are what a compositing
// window manager puts on the screen, not a window's own picture (tests, screenshots).
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The screen's pixels in the rectangle (clipped to the screen), 0x00RRGGBB, top-down, on the X
// display named (empty: DISPLAY's) through a connection of its own; false where the display
// cannot be reached or the rectangle lies off the screen.
bool ReadScreenPixels(const std::string& display, int x, int y, int width, int height,
                      std::vector<std::uint32_t>& pixels, int& readWidth, int& readHeight);

}  // namespace platform
