#include "platform/video.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/clock.h"
#include "platform/input.h"
#include "platform/thread_messages.h"
#include "platform/video_choice.h"
#include "platform/window_manager.h"
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace platform {
namespace {

struct sVideo {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  bool vsync = false;
  int width = 0, height = 0;
  bool ownsVideoInit = false;
  // The window manager has said how wide the frame around the window is (or there is none).
  bool frameKnown = false;
  // The renderer's texture holds a frame (until then there is nothing to show again).
  bool framePresented = false;
};
sVideo g_video;

// The window's X server connection and id while it is an X window: the X event of the window's
// destruction and the errors of requests that name it are recognised by them.
Display* g_xDisplay = nullptr;
std::atomic<unsigned long> g_xWindow{0};
XErrorHandler g_previousXErrorHandler = nullptr;
// Set from the event filter (on the thread that pumps the window system's events).
std::atomic<bool> g_bExposed{false};     // the window was uncovered since the last look
std::atomic<bool> g_bWindowGone{false};  // another program destroyed the window
std::atomic<bool> g_bGoneTaken{false};   // ... and that was taken as the close request
// When the user last pressed a key or a button in the window (MonotonicMs), 0 before.
std::atomic<std::uint64_t> g_lastInputMs{0};

// The frame hand-over: a few frames kept in order. The drawing thread fills the slot after
// the last waiting frame; the main thread takes the oldest and shows it, so every frame is
// shown once. Only when the main thread falls a whole queue behind is the oldest replaced.
constexpr int kFrameSlots = kFrameQueueLength;
struct sFrame {
  std::vector<std::uint8_t> bytes;
  std::uint32_t palette[256] = {};
  int pitch = 0, width = 0, height = 0;
  eFrameFormat format = eFrameFormat::X8R8G8B8;
  bool catchingUp = false;
};
struct sHandOver {
  std::mutex lock;
  sFrame slots[kFrameSlots];
  int first = 0, count = 0;
  sFrameStats stats;
};
sHandOver g_handOver;
// The frame being shown: the main thread's own, swapped with a slot so no pixels are copied.
sFrame g_showing;

std::mutex g_shownLock;
std::vector<std::uint32_t> g_shown;
int g_shownWidth = 0, g_shownHeight = 0;

// A 16-bit pixel (red at shiftR, green greenBits wide) to 8 bits a channel by bit replication.
inline std::uint32_t Widen16(std::uint32_t p, int shiftR, int greenBits) {
  std::uint32_t r = (p >> shiftR) & 31, g = (p >> 5) & ((1u << greenBits) - 1), b = p & 31;
  r = (r << 3) | (r >> 2);
  g = (g << (8 - greenBits)) | (g >> (2 * greenBits - 8));
  b = (b << 3) | (b >> 2);
  return (r << 16) | (g << 8) | b;
}

// Every 16-bit value widened once: a table look-up per pixel beats the shifts.
const std::uint32_t* WideTable(bool is565) {
  auto make = [](int shiftR, int greenBits) {
    std::vector<std::uint32_t> t(65536);
    for (std::uint32_t p = 0; p < 65536; ++p) t[p] = Widen16(p, shiftR, greenBits);
    return t;
  };
  static const std::vector<std::uint32_t> t565 = make(11, 6);
  static const std::vector<std::uint32_t> t555 = make(10, 5);
  return is565 ? t565.data() : t555.data();
}

// The main thread's idle wait while a window is shown: window events end it, and so does the
// event another thread pushes to wake it.
std::uint32_t g_wakeEvent = 0;
void WaitForWindow(std::uint32_t timeoutMs) {
  SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs));
}
void WakeWindowWait() {
  SDL_Event event{};
  event.type = g_wakeEvent;
  SDL_PushEvent(&event);
}

void DestroyRenderer() {
  if (g_video.texture) SDL_DestroyTexture(g_video.texture);
  if (g_video.renderer) SDL_DestroyRenderer(g_video.renderer);
  g_video.texture = nullptr;
  g_video.renderer = nullptr;
  g_video.framePresented = false;
}

// Sees every event before it is queued. An uncovered window is noted for the modal windows'
// loops, which answer it themselves; the X server's raw events are looked at for the window's
// destruction by another program and not queued.
int VideoEventFilter(void*, SDL_Event* event) {
  if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_EXPOSED)
    g_bExposed = true;
  if (event->type == SDL_KEYDOWN || event->type == SDL_MOUSEBUTTONDOWN)
    g_lastInputMs = MonotonicMs();
  if (event->type != SDL_SYSWMEVENT) return 1;
#if defined(SDL_VIDEO_DRIVER_X11)
  const SDL_SysWMmsg* message = event->syswm.msg;
  if (message && message->subsystem == SDL_SYSWM_X11 &&
      message->msg.x11.event.type == DestroyNotify &&
      message->msg.x11.event.xdestroywindow.window == g_xWindow.load() && g_xWindow.load() != 0)
    g_bWindowGone = true;
#endif
  return 0;
}

// A request that names the window after another program destroyed it fails on the X server; the
// error is the destruction's, taken as a close request, and must not end the program (the
// default handler exits). SDL names the window on a second connection of its own too (to wake
// the main thread). Other errors go where they went before.
int OnXError(Display* display, XErrorEvent* error) {
  const unsigned long window = g_xWindow.load();
  if (window != 0 && error->resourceid == window &&
      (error->error_code == BadWindow || error->error_code == BadDrawable || g_bWindowGone)) {
    g_bWindowGone = true;
    return 0;
  }
  return g_previousXErrorHandler ? g_previousXErrorHandler(display, error) : 0;
}

}  // namespace

void TakeWindowErrors() {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (g_xWindow.load() == 0) return;
  XErrorHandler previous = XSetErrorHandler(&OnXError);
  if (previous != &OnXError) g_previousXErrorHandler = previous;
#endif
}

namespace {

// The game window's X connection and id as SDL has them; false where there is no window or it
// is no X window.
bool X11WindowOf(Display*& display, Window& window) {
  if (!g_video.window) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(g_video.window, &info) || info.subsystem != SDL_SYSWM_X11)
    return false;
  display = info.info.x11.display;
  window = info.info.x11.window;
  return true;
}

// Once the window is made (and whenever the renderer may have made it anew): its X id is kept,
// and the X errors about it are taken here.
void WatchWindowDestruction() {
  Display* display = nullptr;
  Window window = 0;
  if (!X11WindowOf(display, window)) {
    g_xWindow = 0;
    g_xDisplay = nullptr;
    return;
  }
  if (g_xWindow.load() != window) {
    g_bWindowGone = false;
    g_bGoneTaken = false;
  }
  g_xDisplay = display;
  g_xWindow = window;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  TakeWindowErrors();
}

// The window's X connection and id; false where it is no X window, or another program
// destroyed it.
bool LiveX11Window(Display*& display, Window& window) {
  if (g_bWindowGone) return false;
  return X11WindowOf(display, window) && display && window;
}

// A window manager without EWMH (twm) frames the window without saying how wide the frame is:
// SDL then takes the window for unframed and asks for the position of its area, which such a
// manager takes for the frame's corner, putting the area a title bar lower at every move, the
// ones SDL makes by itself as it resizes included. Such a manager is asked to keep the area where
// it is asked for; one with EWMH (whose frame SDL reckons with), or none, places as before.
bool FramedWithoutExtents(Display* display, Window window, int& left, int& right, int& top,
                          int& bottom) {
  return !WindowManagerRuns(display) &&
         MeasuredFrame(display, window, left, right, top, bottom);
}
void MatchGravityToFrame() {
  Display* display = nullptr;
  Window window = 0;
  if (!LiveX11Window(display, window)) return;
  int left = 0, right = 0, top = 0, bottom = 0;
  KeepAreaWhereAsked(display, window,
                     FramedWithoutExtents(display, window, left, right, top, bottom));
}

// SDL's own note of where the window stands goes wrong where the window changes frames (a window
// manager ending takes it out of its frame): the events of the change are read against the new
// parent. SDL moves the window back to its note as it resizes it. The note is set to where the
// window really stands first.
void TrueWindowNote() {
  Display* display = nullptr;
  Window window = 0;
  if (!LiveX11Window(display, window) ||
      (SDL_GetWindowFlags(g_video.window) &
       (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) != 0)
    return;
  SDL_PumpEvents();  // the events of the window's last changes come in first
  int x = 0, y = 0, noteX = 0, noteY = 0;
  SDL_GetWindowPosition(g_video.window, &noteX, &noteY);
  if (WindowOrigin(display, window, x, y) && (x != noteX || y != noteY)) {
    MatchGravityToFrame();
    SDL_SetWindowPosition(g_video.window, x, y);
  }
}

}  // namespace

void ConvertFrame(const void* pixels, int pitchBytes, int width, int height, eFrameFormat format,
                  const std::uint32_t* palette, std::vector<std::uint32_t>& out) {
  out.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const auto* row =
        static_cast<const std::uint8_t*>(pixels) + static_cast<std::size_t>(y) * pitchBytes;
    std::uint32_t* dst = &out[static_cast<std::size_t>(y) * width];
    switch (format) {
      case eFrameFormat::Indexed8:
        for (int x = 0; x < width; ++x) dst[x] = palette[row[x]] & 0xFFFFFF;
        break;
      case eFrameFormat::R5G6B5:
      case eFrameFormat::X1R5G5B5: {
        const std::uint32_t* table = WideTable(format == eFrameFormat::R5G6B5);
        const auto* p = reinterpret_cast<const std::uint16_t*>(row);
        for (int x = 0; x < width; ++x) dst[x] = table[p[x]];
        break;
      }
      case eFrameFormat::X8R8G8B8: {
        const auto* p = reinterpret_cast<const std::uint32_t*>(row);
        for (int x = 0; x < width; ++x) dst[x] = p[x] & 0xFFFFFF;
        break;
      }
    }
  }
}

bool OpenVideo(const sVideoMode& mode, std::string* error) {
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + ": " + SDL_GetError();
    return false;
  };
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (!detail::StartVideoSystem()) return fail("SDL_InitSubSystem");
    g_video.ownsVideoInit = true;
    // SDL fell back to an invisible window: say so, unless that driver was asked for.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (!VideoHasDisplay() && !(asked && *asked))
      std::fputs("No display found: running headless (nothing is shown).\n", stderr);
  }
  const Uint32 fullFlag = mode.bFullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
  if (!g_video.window) {
    // Set before the window exists: setting a filter drops the events waiting.
    SDL_EventFilter filter = nullptr;
    void* data = nullptr;
    if (!SDL_GetEventFilter(&filter, &data) || filter != &VideoEventFilter)
      SDL_SetEventFilter(&VideoEventFilter, nullptr);
    g_video.window = SDL_CreateWindow(WindowName(mode.strTitle).c_str(), SDL_WINDOWPOS_CENTERED,
                                      SDL_WINDOWPOS_CENTERED, mode.nWidth, mode.nHeight, fullFlag);
    if (!g_video.window) return fail("SDL_CreateWindow");
  } else {
    SetVideoWindowTitle(mode.strTitle);
    TrueWindowNote();
    SDL_SetWindowFullscreen(g_video.window, fullFlag);
    if (!mode.bFullScreen) SDL_SetWindowSize(g_video.window, mode.nWidth, mode.nHeight);
  }
  if (!g_video.renderer || g_video.vsync != mode.bVSync || g_video.width != mode.nWidth ||
      g_video.height != mode.nHeight) {
    DestroyRenderer();
    g_video.renderer = detail::MakeWindowRenderer(g_video.window, mode.bVSync);
    if (!g_video.renderer) return fail("SDL_CreateRenderer");
    // Full screen shows the frame as large as fits, with its aspect kept (bars at the sides).
    SDL_RenderSetLogicalSize(g_video.renderer, mode.nWidth, mode.nHeight);
    g_video.texture = SDL_CreateTexture(g_video.renderer, SDL_PIXELFORMAT_RGB888,
                                        SDL_TEXTUREACCESS_STREAMING, mode.nWidth, mode.nHeight);
    if (!g_video.texture) return fail("SDL_CreateTexture");
  }
  g_video.vsync = mode.bVSync;
  g_video.width = mode.nWidth;
  g_video.height = mode.nHeight;
  SDL_ShowWindow(g_video.window);
  WatchWindowDestruction();
  if (!g_video.framePresented) RepresentLastFrame();
  if (VideoHasDisplay()) {
    if (g_wakeEvent == 0) g_wakeEvent = SDL_RegisterEvents(1);
    if (g_wakeEvent != static_cast<std::uint32_t>(-1) && g_wakeEvent != 0)
      SetMainThreadWaiter({&WaitForWindow, &WakeWindowWait});
  }
  return true;
}

void CloseVideo() {
  SetMainThreadWaiter({});
  StopInput();
  DestroyRenderer();
  // A window another program destroyed is left as it is, and the video system with it, to the
  // process's end: closing them would wait for the dead window to be hidden, or name it in
  // requests whose errors come in after the video system has put back the handler that exits.
  const bool gone = g_bWindowGone;
  if (g_video.window && !gone) {
    SDL_DestroyWindow(g_video.window);
    if (g_xDisplay) XSync(g_xDisplay, False);  // the errors about it come in while it is known
  }
  if (!gone) {
    g_xWindow = 0;
    g_xDisplay = nullptr;
  }
  g_bGoneTaken = false;
  SDL_SetEventFilter(nullptr, nullptr);
  if (g_video.ownsVideoInit && !gone) detail::QuitVideoSystem();
  g_video = sVideo{};
  {
    std::lock_guard<std::mutex> guard(g_handOver.lock);
    g_handOver.first = g_handOver.count = 0;
    g_handOver.stats = sFrameStats{};
  }
}

bool VideoOpen() { return g_video.window != nullptr; }

bool VideoHasDisplay() {
  const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
  return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

int DisplayRefreshRate() {
  if (!g_video.window) return 0;
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(g_video.window);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

void ShowMouseCursor(bool show) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

int DesktopBitsPerPixel() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
  const int display = g_video.window ? SDL_GetWindowDisplayIndex(g_video.window) : 0;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) != 0) return 0;
  // Bytes per pixel: a 24-bit visual keeps its pixels in 32 bits.
  return SDL_BYTESPERPIXEL(mode.format) * 8;
}

void SetWindowResizable(bool resizable) {
  if (!g_video.window) return;
  TrueWindowNote();
  SDL_SetWindowResizable(g_video.window, resizable ? SDL_TRUE : SDL_FALSE);
}

void SetWindowClientSize(int width, int height) {
  if (!g_video.window || width <= 0 || height <= 0) return;
  TrueWindowNote();
  SDL_SetWindowSize(g_video.window, width, height);
}

void MaximiseVideoWindow() {
  if (g_video.window) SDL_MaximizeWindow(g_video.window);
}

std::string VideoWindowTitle() {
  return g_video.window ? SDL_GetWindowTitle(g_video.window) : std::string();
}

void SetVideoWindowTitle(const std::string& title) {
  if (g_video.window) SDL_SetWindowTitle(g_video.window, WindowName(title).c_str());
}

std::string WindowName(const std::string& title) {
  if (!title.empty()) return title;
  const std::string main = VideoWindowTitle();
  return main.empty() ? "Tarnwick" : main;
}

bool VideoFullScreen() {
  return g_video.window && (SDL_GetWindowFlags(g_video.window) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool SubmitFrame(const void* pixels, int pitchBytes, int width, int height, eFrameFormat format,
                 const std::uint32_t* palette, bool catchingUp) {
  if (!pixels || width <= 0 || height <= 0 || pitchBytes <= 0) return true;
  bool kept = true;
  {
    std::lock_guard<std::mutex> guard(g_handOver.lock);
    ++g_handOver.stats.nSubmitted;
    if (g_handOver.count == kFrameSlots) {
      // The main thread is a whole queue behind: the oldest frame gives way.
      if (g_handOver.slots[g_handOver.first].catchingUp) {
        ++g_handOver.stats.nSkipped;
      } else {
        ++g_handOver.stats.nDropped;
        kept = false;
      }
      g_handOver.first = (g_handOver.first + 1) % kFrameSlots;
      --g_handOver.count;
    }
    sFrame& frame = g_handOver.slots[(g_handOver.first + g_handOver.count) % kFrameSlots];
    frame.bytes.assign(
        static_cast<const std::uint8_t*>(pixels),
        static_cast<const std::uint8_t*>(pixels) + static_cast<std::size_t>(pitchBytes) * height);
    if (format == eFrameFormat::Indexed8 && palette)
      std::memcpy(frame.palette, palette, sizeof(frame.palette));
    frame.pitch = pitchBytes;
    frame.width = width;
    frame.height = height;
    frame.format = format;
    frame.catchingUp = catchingUp;
    ++g_handOver.count;
  }
  WakeMainThread();
  return kept;
}

int PendingFrameCount() {
  std::lock_guard<std::mutex> guard(g_handOver.lock);
  return g_handOver.count;
}

bool PresentPendingFrame() {
  {
    std::lock_guard<std::mutex> guard(g_handOver.lock);
    if (g_handOver.count == 0) return false;
    sFrame& frame = g_handOver.slots[g_handOver.first];
    g_showing.bytes.swap(frame.bytes);
    std::memcpy(g_showing.palette, frame.palette, sizeof(frame.palette));
    g_showing.pitch = frame.pitch;
    g_showing.width = frame.width;
    g_showing.height = frame.height;
    g_showing.format = frame.format;
    g_handOver.first = (g_handOver.first + 1) % kFrameSlots;
    --g_handOver.count;
    ++g_handOver.stats.nPresented;
  }
  const int width = g_showing.width, height = g_showing.height;
  std::vector<std::uint32_t> converted;
  ConvertFrame(g_showing.bytes.data(), g_showing.pitch, width, height, g_showing.format,
               g_showing.palette, converted);
  if (g_video.renderer && g_video.texture && width == g_video.width && height == g_video.height) {
    SDL_UpdateTexture(g_video.texture, nullptr, converted.data(), width * 4);
    g_video.framePresented = true;
    RepresentLastFrame();
  }
  std::lock_guard<std::mutex> guard(g_shownLock);
  g_shown.swap(converted);
  g_shownWidth = width;
  g_shownHeight = height;
  return true;
}

sFrameStats FrameStats() {
  std::lock_guard<std::mutex> guard(g_handOver.lock);
  sFrameStats stats = g_handOver.stats;
  stats.nWaiting = static_cast<std::uint64_t>(g_handOver.count);
  return stats;
}

bool LastPresentedFrame(std::vector<std::uint32_t>& pixels, int& width, int& height) {
  std::lock_guard<std::mutex> guard(g_shownLock);
  if (g_shown.empty()) return false;
  pixels = g_shown;
  width = g_shownWidth;
  height = g_shownHeight;
  return true;
}

bool ReadWindowPixels(std::vector<std::uint32_t>& pixels, int& width, int& height) {
  if (!g_video.renderer || !g_video.texture) return false;
  // Draw the last frame again without presenting it, so the read sees a complete picture
  // whatever the swap chain did with the presented one.
  SDL_RenderClear(g_video.renderer);
  SDL_RenderCopy(g_video.renderer, g_video.texture, nullptr, nullptr);
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(g_video.renderer, &w, &h) != 0 || w <= 0 || h <= 0) return false;
  pixels.assign(static_cast<std::size_t>(w) * h, 0);
  if (SDL_RenderReadPixels(g_video.renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(),
                           w * 4) != 0)
    return false;
  for (auto& p : pixels) p &= 0xFFFFFF;
  width = w;
  height = h;
  return true;
}

void PumpVideoEvents() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  // The key table and the joystick snapshots are fed from the same pump.
  StartInput();
  SDL_PumpEvents();
  UpdateInputDevices();
}

namespace {

// True when a lost keyboard focus may come back: a window manager gives it to the window the
// player clicks or picks. On an X display without one, the window that asked last keeps it (SDL
// takes it for every window it shows), and nothing ever gives it back.
bool FocusComesBack() {
  Display* display = nullptr;
  Window window = 0;
  return !X11WindowOf(display, window) || WindowManagerRuns(display);
}

}  // namespace

bool PollWindowEvent(sWindowEvent& out) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  // The window destroyed by another program: a close request, as from its close box.
  auto gone = [&] {
    if (!g_bWindowGone || g_bGoneTaken.exchange(true)) return false;
    out = {eWindowEvent::Close, 0, 0};
    return true;
  };
  if (gone()) return true;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        out = {eWindowEvent::Close, 0, 0};
        return true;
      case SDL_KEYDOWN:
        if (event.key.keysym.sym != SDLK_ESCAPE || event.key.repeat) continue;
        out = {eWindowEvent::Escape, 0, 0};
        return true;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            out = {eWindowEvent::Close, 0, 0};
            return true;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
            out = {eWindowEvent::Activate, 0, 0};
            return true;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            // Without a window manager a lost focus never comes back: the program would stay
            // paused for good, its window perhaps not yet showing a single frame. There it plays
            // on while its window is shown, covered or not.
            if (!FocusComesBack()) continue;
            out = {eWindowEvent::Deactivate, 0, 0};
            return true;
          case SDL_WINDOWEVENT_MINIMIZED:
            out = {eWindowEvent::Deactivate, 0, 0};
            return true;
          case SDL_WINDOWEVENT_MOVED:
            out = {eWindowEvent::Moved, event.window.data1, event.window.data2};
            return true;
          // Every change of size, dragged or asked for by the program, comes as this one.
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            out = {eWindowEvent::Resized, event.window.data1, event.window.data2};
            return true;
          case SDL_WINDOWEVENT_EXPOSED:
            out = {eWindowEvent::Exposed, 0, 0};
            return true;
          default:
            continue;
        }
      default:
        continue;
    }
  }
  return gone();
}

bool WindowCloseWaiting() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  SDL_PumpEvents();
  if (g_bWindowGone && !g_bGoneTaken) return true;
  SDL_Event events[64];
  if (SDL_PeepEvents(events, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) return true;
  const int n = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
  for (int i = 0; i < n; ++i)
    if (events[i].window.event == SDL_WINDOWEVENT_CLOSE) return true;
  return false;
}

void PostWindowCloseForTest() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_Event event = {};
  event.type = SDL_QUIT;
  SDL_PushEvent(&event);
}

bool VideoReportsFocus() { return VideoHasDisplay(); }

bool WindowClientRect(int& x, int& y, int& width, int& height) {
  if (!g_video.window) return false;
  // Where the X server has the window, not where SDL last noted it.
  Display* display = nullptr;
  Window window = 0;
  if (!LiveX11Window(display, window) || !WindowOrigin(display, window, x, y))
    SDL_GetWindowPosition(g_video.window, &x, &y);
  SDL_GetWindowSize(g_video.window, &width, &height);
  return true;
}

bool WindowMinimised() {
  if (!g_video.window || (SDL_GetWindowFlags(g_video.window) & SDL_WINDOW_MINIMIZED) == 0)
    return false;
  // SDL takes every unmap of an X window for a minimise: also the one before another program
  // destroys it, with or without a window manager. There only a window manager's own word counts.
  Display* display = nullptr;
  Window window = 0;
  if (!X11WindowOf(display, window)) return true;
  return !g_bWindowGone && WindowIconified(display, window);
}

bool WindowHasFocus() {
  return g_video.window && (SDL_GetWindowFlags(g_video.window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool GameWindowInputAge(std::uint64_t& ageMs) {
  const std::uint64_t at = g_lastInputMs;
  if (at == 0) return false;
  ageMs = MonotonicMs() - at;
  return true;
}

bool WindowMaximised() {
  return g_video.window && (SDL_GetWindowFlags(g_video.window) & SDL_WINDOW_MAXIMIZED) != 0;
}

namespace {

bool HasProperty(Display* display, Window window, Atom property) {
  int count = 0;
  Atom* atoms = XListProperties(display, window, &count);
  bool found = false;
  for (int i = 0; i < count && !found; ++i) found = atoms[i] == property;
  if (atoms) XFree(atoms);
  return found;
}

// A window manager draws its frame around the window once it has taken the window in, and
// says how wide the frame is in _NET_FRAME_EXTENTS. Until then a position set for the client
// area is taken for the frame's corner, which leaves the client area a caption lower. Waits,
// pumping the window's events so that SDL reads the frame's width too, until the manager has
// said it; without a window manager there is no frame to wait for, and a manager that never
// says it is given a second.
void AwaitWindowFrame() {
  if (g_video.frameKnown || !g_video.window) return;
  g_video.frameKnown = true;
  Display* display = nullptr;
  Window window = 0;
  if (!X11WindowOf(display, window) || !WindowManagerRuns(display)) return;
  const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  constexpr Uint32 kLongestWaitMs = 1000;
  const Uint32 start = SDL_GetTicks();
  while (!HasProperty(display, window, extents) && SDL_GetTicks() - start < kLongestWaitMs) {
    SDL_PumpEvents();
    SDL_Delay(5);
  }
  SDL_PumpEvents();
}

}  // namespace

void SetWindowPosition(int x, int y) {
  if (!g_video.window) return;
  AwaitWindowFrame();
  MatchGravityToFrame();
  SDL_SetWindowPosition(g_video.window, x, y);
}

bool WindowFrameExtents(int& left, int& right, int& top, int& bottom) {
  if (!g_video.window) return false;
  AwaitWindowFrame();
  if (SDL_GetWindowBordersSize(g_video.window, &top, &left, &bottom, &right) != 0) return false;
  Display* display = nullptr;
  Window window = 0;
  if (left == 0 && right == 0 && top == 0 && bottom == 0 && LiveX11Window(display, window))
    FramedWithoutExtents(display, window, left, right, top, bottom);
  return true;
}

void SetWindowSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) {
  if (!g_video.window) return;
  SDL_SetWindowMinimumSize(g_video.window, minWidth, minHeight);
  SDL_SetWindowMaximumSize(g_video.window, maxWidth, maxHeight);
}

bool DisplayWorkArea(int& x, int& y, int& width, int& height) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  const int display = g_video.window ? SDL_GetWindowDisplayIndex(g_video.window) : 0;
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &r) != 0) return false;
  x = r.x;
  y = r.y;
  width = r.w;
  height = r.h;
  return true;
}

bool DisplaySize(int& width, int& height) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  const int display = g_video.window ? SDL_GetWindowDisplayIndex(g_video.window) : 0;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) != 0) return false;
  width = mode.w;
  height = mode.h;
  return true;
}

void RepresentLastFrame() {
  // A window another program destroyed shows nothing any more.
  if (!g_video.renderer || !g_video.texture || g_bWindowGone) return;
  SDL_SetRenderDrawColor(g_video.renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_video.renderer);
  // Before its first frame the window shows the game's empty screen, black: the X server
  // keeps no picture of an unpainted window, which would show what lay there before.
  if (g_video.framePresented) SDL_RenderCopy(g_video.renderer, g_video.texture, nullptr, nullptr);
  SDL_RenderPresent(g_video.renderer);
}

void ServeGameWindowWhileModal() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_PumpEvents();
  if (g_bExposed.exchange(false)) RepresentLastFrame();
}

bool ReadDisplayedWindowPixels(std::vector<std::uint32_t>& pixels, int& width, int& height) {
#if defined(SDL_VIDEO_DRIVER_X11)
  const unsigned long window = g_xWindow.load();
  if (!g_video.window || !g_xDisplay || window == 0 || g_bWindowGone) return false;
  int w = 0, h = 0;
  SDL_GetWindowSize(g_video.window, &w, &h);
  XImage* image = XGetImage(g_xDisplay, window, 0, 0, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!image) return false;
  // Each channel's mask to 8 bits.
  auto channel = [](unsigned long pixel, unsigned long mask) -> std::uint32_t {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const unsigned long top = mask >> shift;
    const unsigned long value = (pixel & mask) >> shift;
    return static_cast<std::uint32_t>(value * 255 / top);
  };
  pixels.assign(static_cast<std::size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      pixels[static_cast<std::size_t>(y) * w + x] = (channel(p, image->red_mask) << 16) |
                                                    (channel(p, image->green_mask) << 8) |
                                                    channel(p, image->blue_mask);
    }
  XDestroyImage(image);
  width = w;
  height = h;
  return true;
#else
  (void)pixels;
  (void)width;
  (void)height;
  return false;
#endif
}

bool GlobalMouse(int& x, int& y, bool& left, bool& right) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  const Uint32 buttons = SDL_GetGlobalMouseState(&x, &y);
  left = (buttons & SDL_BUTTON_LMASK) != 0;
  right = (buttons & SDL_BUTTON_RMASK) != 0;
  return true;
}

void RaiseVideoWindow() {
  if (g_video.window) SDL_RaiseWindow(g_video.window);
}

std::uint64_t VideoWindowX11Id(std::string* displayName) {
  if (displayName) displayName->clear();
  Display* display = nullptr;
  Window window = 0;
  if (!X11WindowOf(display, window)) return 0;
  if (displayName && display) *displayName = DisplayString(display);
  return static_cast<std::uint64_t>(window);
}

}  // namespace platform
