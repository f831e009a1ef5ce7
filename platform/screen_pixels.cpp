/*
 * Reads a rectangle of an X display's root window into 0x00RRGGBB pixels, through a connection
 * opened and closed within each call. The rectangle is clipped to the screen first, and an X error
 * raised by the read counts as no image. Each channel is scaled from its mask in the image to 8
 * bits.
 */
#include "platform/screen_pixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "platform/x_error_trap.h"

namespace platform {

bool ReadScreenPixels(const std::string& display, int x, int y, int width, int height,
                      std::vector<std::uint32_t>& pixels, int& readWidth, int& readHeight) {
  Display* connection = XOpenDisplay(display.empty() ? nullptr : display.c_str());
  if (!connection) return false;
  const int screen = DefaultScreen(connection);
  // Clipping, for example x = -10 and width 50, gives left 0 and right 40; an empty result skips
  // the read.
  const int left = std::max(x, 0), top = std::max(y, 0);
  const int right = std::min(x + width, DisplayWidth(connection, screen));
  const int bottom = std::min(y + height, DisplayHeight(connection, screen));
  XImage* image = nullptr;
  if (right > left && bottom > top) {
    // The root window's own pixels are the screen's; its children are drawn in it, or by a
    // compositing manager in a window of its own over them.
    detail::cXErrorTrap trap(connection);
    image = XGetImage(connection, RootWindow(connection, screen), left, top,
                      static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top),
                      AllPlanes, ZPixmap);
    // An image that came back despite a trapped error is thrown away, so the call reports failure.
    if (trap.failed() && image) {
      XDestroyImage(image);
      image = nullptr;
    }
  }
  if (image) {
    // Each channel's mask to 8 bits.
    const auto channel = [](unsigned long pixel, unsigned long mask) -> std::uint32_t {
      if (mask == 0) return 0;
      // The shift finds the mask's lowest bit; for mask 0xF800 it is 11, so value 16 of 31 gives
      // 16*255/31 = 131.
      int shift = 0;
      while (((mask >> shift) & 1) == 0) ++shift;
      return static_cast<std::uint32_t>(((pixel & mask) >> shift) * 255 / (mask >> shift));
    };
    readWidth = right - left;
    readHeight = bottom - top;
    pixels.assign(static_cast<std::size_t>(readWidth) * readHeight, 0);
    for (int row = 0; row < readHeight; ++row)
      for (int column = 0; column < readWidth; ++column) {
        const unsigned long p = XGetPixel(image, column, row);
        pixels[static_cast<std::size_t>(row) * readWidth + column] =
            channel(p, image->red_mask) << 16 | channel(p, image->green_mask) << 8 |
            channel(p, image->blue_mask);
      }
    XDestroyImage(image);
  }
  XCloseDisplay(connection);
  return image != nullptr;
}

}  // namespace platform
