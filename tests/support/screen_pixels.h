#pragma once
// What the screen shows where a window stands, as the user sees it: the root window's pixels,
// which are what a compositing window manager puts on the screen too, not the window's own
// picture, which such a window manager may never show. Every dialog test that looks at pixels
// looks through here.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen_pixels.h"
#include "tests/support/x_commands.h"

// The screen's pixels (0x00RRGGBB) in the rectangle, all of it on the screen, of the display the
// tests' tools reach.
inline bool ScreenPixels(int x, int y, int width, int height, std::vector<std::uint32_t>& pixels) {
  int readWidth = 0, readHeight = 0;
  return platform::ReadScreenPixels("", x, y, width, height, pixels, readWidth, readHeight) &&
         readWidth == width && readHeight == height;
}

// The screen's pixels (0x00RRGGBB) where the window's own area stands on the display the tests'
// tools reach; false while the window is not shown there.
struct sScreenArea {
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int column, int row) const {
    return pixels[static_cast<std::size_t>(row) * width + column];
  }
};
inline bool ScreenWhereWindowStands(std::uint64_t window, sScreenArea& out) {
  const std::string info = Output("xwininfo -id " + std::to_string(window));
  if (info.find("IsViewable") == std::string::npos) return false;
  out.x = Reported(info, "Absolute upper-left X:");
  out.y = Reported(info, "Absolute upper-left Y:");
  const int w = Reported(info, "Width:"), h = Reported(info, "Height:");
  if (!ScreenPixels(out.x, out.y, w, h, out.pixels)) return false;
  out.width = w;
  out.height = h;
  return true;
}

// The toolkit's light background, as a dialog's is drawn.
inline bool Light(std::uint32_t pixel) {
  return (pixel >> 16 & 0xFF) > 160 && (pixel >> 8 & 0xFF) > 160 && (pixel & 0xFF) > 160;
}

// The screen where the window's own area stands shows the toolkit's light background near the
// area's lower left corner (3 pixels in, 3 up), where a dialog of the tests draws nothing else:
// the window is drawn, and nothing covers it.
inline bool ScreenShowsLightAt(std::uint64_t window) {
  sScreenArea area;
  return ScreenWhereWindowStands(window, area) && area.height >= 4 &&
         Light(area.At(2, area.height - 3));
}
