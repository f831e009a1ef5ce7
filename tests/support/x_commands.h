#pragma once
// The X tools a test runs to look at the windows of a display as another program does
// (xdotool, xprop, xwininfo).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/clock.h"

// What a command prints; at most ten seconds each (the command stays in the test's process
// group, which a kill of the group reaches).
inline std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(("timeout --foreground 10 " + command + " 2>/dev/null").c_str(), "r")) {
    char buffer[512];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

inline std::uint64_t Number(const std::string& text, int base) {
  return text.empty() ? 0 : std::strtoull(text.c_str(), nullptr, base);
}

// The window of that exact title; 0 while there is none.
inline std::uint64_t WindowNamed(const std::string& title) {
  return Number(Output("xdotool search --name '^" + title + "$'"), 10);
}

// The number after the label in a tool's report ("Absolute upper-left Y:  144"); -1 without it.
inline int Reported(const std::string& report, const std::string& label) {
  const std::size_t at = report.find(label);
  return at == std::string::npos ? -1 : std::atoi(report.c_str() + at + label.size());
}

// The rectangle a window's frame covers on the screen, from the window's place and size and the
// widths of the frame the window manager says it drew; false while the window is not known.
struct sFrameRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};
inline bool FrameOnScreen(std::uint64_t window, sFrameRect& out) {
  const std::string id = std::to_string(window);
  const std::string info = Output("xwininfo -id " + id);
  const int x = Reported(info, "Absolute upper-left X:"),
            y = Reported(info, "Absolute upper-left Y:");
  const int w = Reported(info, "Width:"), h = Reported(info, "Height:");
  if (w <= 0 || h <= 0) return false;
  int extents[4] = {0, 0, 0, 0};  // left, right, top, bottom
  const std::string frame = Output("xprop -id " + id + " _NET_FRAME_EXTENTS");
  const std::size_t equals = frame.find('=');
  if (equals != std::string::npos)
    std::sscanf(frame.c_str() + equals + 1, " %d, %d, %d, %d", &extents[0], &extents[1],
                &extents[2], &extents[3]);
  out = {x - extents[0], y - extents[2], x + w + extents[1], y + h + extents[3]};
  return true;
}

// The frame a window manager put the window in, measured from the frame's own window where it
// tells nothing of it (i3); the window itself where it sits on the root.
inline bool MeasuredFrameOnScreen(std::uint64_t window, sFrameRect& out) {
  const std::string tree = Output("xwininfo -tree -id " + std::to_string(window));
  const std::string root = Output("xwininfo -root");
  const std::size_t parent = tree.find("Parent window id: ");
  const std::uint64_t parentId =
      parent == std::string::npos ? 0 : Number(tree.substr(parent + 18), 16);
  const std::uint64_t rootId = Number(root.substr(root.find("Window id: ") + 11), 16);
  const std::string info =
      Output("xwininfo -id " + std::to_string(parentId != 0 && parentId != rootId ? parentId
                                                                                  : window));
  const int x = Reported(info, "Absolute upper-left X:"),
            y = Reported(info, "Absolute upper-left Y:");
  const int w = Reported(info, "Width:"), h = Reported(info, "Height:");
  if (w <= 0 || h <= 0) return false;
  out = {x, y, x + w, y + h};
  return true;
}

// Looks at the screen through other programs now and then, not at every tick of an open dialog:
// a look takes longer than the tick, and looks one after another would hold back the toolkit's
// own work of showing, placing and sizing the dialog, on a busy machine for good. Between two
// looks the toolkit has a quarter of a second, and three times as long as the last look took.
class cScreenLooks {
 public:
  bool Due() {
    const std::uint64_t now = platform::MonotonicMs();
    if (m_bLooking) {  // the first tick after a look: it is over
      m_bLooking = false;
      m_nTook = now - m_nLast;
      m_nLast = now;
    }
    if (m_nLast != 0 && now - m_nLast < std::max<std::uint64_t>(250, 3 * m_nTook)) return false;
    m_nLast = now;
    m_bLooking = true;
    return true;
  }

 private:
  std::uint64_t m_nLast = 0;  // when the last look began, then when it ended
  std::uint64_t m_nTook = 0;  // how long the last look took
  bool m_bLooking = false;
};
