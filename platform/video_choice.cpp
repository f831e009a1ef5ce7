#include "platform/video_choice.h"

#include <dirent.h>
#include <dlfcn.h>
#include <limits.h>
#include <strings.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display_reach.h"
#include "platform/video.h"

namespace platform {
namespace {

// True when the renderer draws through OpenGL carried out on the CPU (a display without a
// graphics driver): SDL's own software renderer does the same work for much less.
bool RendersThroughSoftwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name ||
      std::strncmp(info.name, "opengl", 6) != 0)
    return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const auto* name = getString ? reinterpret_cast<const char*>(getString(0x1F01)) : nullptr;
  if (!name) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (std::strstr(name, soft)) return true;
  return false;
}

// True when the machine shows no graphics device: OpenGL would run on the CPU, and loading
// it only to find that out costs a large part of the start.
bool NoGraphicsDevice() {
  struct stat st;
  if (::stat("/dev/dri", &st) == 0) return false;
  return ::stat("/dev/nvidia0", &st) != 0 && ::stat("/dev/nvidiactl", &st) != 0;
}

// True where the video driver shows a window's pixels itself, without a renderer of its own
// (X11, and the drivers that show nothing).
bool DriverShowsItsOwnPixels() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  for (const char* own : {"x11", "dummy", "offscreen"})
    if (std::strcmp(driver, own) == 0) return true;
  return false;
}

// Where no Wayland display answers, SDL's Wayland driver is not started: its client library
// would tell standard error that it found no runtime folder, and a socket that is no
// compositor's would crash the driver. SDL then tries every other driver it has in its own
// order, or those of the drivers the user named that remain (the hint given for the start
// alone, so that a later change of the environment is seen); false, with SDL's error set,
// where the user named only Wayland.
bool AvoidUnreachableWayland(bool& told) {
  told = false;
  if (WaylandReachable()) return true;
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  const bool named = asked && *asked;
  std::string drivers;
  bool left = false;
  auto add = [&](const std::string& name) {
    if (::strcasecmp(name.c_str(), "wayland") == 0) {
      left = true;
      return;
    }
    if (!drivers.empty()) drivers += ',';
    drivers += name;
  };
  if (named) {
    for (std::string rest = asked; !rest.empty();) {
      const std::size_t comma = rest.find(',');
      add(rest.substr(0, comma));
      rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
    }
    if (!left) return true;
    if (drivers.empty()) {
      SDL_SetError("the Wayland display asked for does not answer as a compositor");
      return false;
    }
    told = SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
    return true;
  }
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
    if (const char* name = SDL_GetVideoDriver(i)) add(name);
  if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  return true;
}

eWindowSystem WindowSystemOf(const char* driver) {
  if (driver && std::strcmp(driver, "x11") == 0) return eWindowSystem::kX11;
  if (driver && std::strcmp(driver, "wayland") == 0) return eWindowSystem::kWayland;
  return eWindowSystem::kOther;
}

// The window system the video system will start on where the environment alone tells it: the
// one driver the user named, or the only kind of display server that could be reached (the
// window opens there or nowhere). False where both an X display and a Wayland one could be: the
// video system's own order, and which of them answers, decide.
bool WindowSystemTold(eWindowSystem& system) {
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (asked && *asked) {
    if (std::strchr(asked, ',')) return false;
    system = ::strcasecmp(asked, "x11") == 0       ? eWindowSystem::kX11
             : ::strcasecmp(asked, "wayland") == 0 ? eWindowSystem::kWayland
                                                   : eWindowSystem::kOther;
    return true;
  }
  const char* display = SDL_getenv("DISPLAY");
  const bool x11 = display && *display;
  if (x11 && WaylandReachable()) return false;
  system = x11                  ? eWindowSystem::kX11
           : WaylandReachable() ? eWindowSystem::kWayland
                                : eWindowSystem::kOther;
  return true;
}
std::atomic<int> g_windowSystemProbes{0};

// The folders libdecor takes its plugins from: those LIBDECOR_PLUGIN_DIR names, else its own,
// beside the library; none where the library cannot be loaded.
std::vector<std::string> LibdecorPluginFolders() {
  std::vector<std::string> folders;
  if (const char* named = std::getenv("LIBDECOR_PLUGIN_DIR")) {
    for (std::string rest = named; !rest.empty();) {
      const std::size_t colon = rest.find(':');
      if (colon != 0) folders.push_back(rest.substr(0, colon));
      rest = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
    }
    return folders;
  }
  // Kept loaded, as the video system's Wayland driver keeps it: what the library and those it
  // loads set up as they load stays theirs.
  void* library = ::dlopen("libdecor-0.so.0", RTLD_LAZY | RTLD_LOCAL);
  if (!library) return folders;
  char origin[PATH_MAX] = {};
  if (::dlinfo(library, RTLD_DI_ORIGIN, origin) == 0)
    folders.push_back(std::string(origin) + "/libdecor/plugins-1");
  return folders;
}

// True where libdecor finds a plugin to draw a frame with: a file named *.so in one of its
// folders.
bool LibdecorHasPlugins() {
  for (const std::string& folder : LibdecorPluginFolders()) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) continue;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
      const char* dot = std::strrchr(entry->d_name, '.');
      if (dot && std::strcmp(dot, ".so") == 0) found = true;
    }
    ::closedir(dir);
    if (found) return true;
  }
  return false;
}

// A compositor that draws no frames (GNOME's) leaves them to the window, which the video system
// has libdecor draw. Without a plugin libdecor draws none either, and says so on standard error
// at every start of the video system: there it is left out (the user's own choice stands).
void LeaveOutLibdecorWithoutPlugins() {
  if (!WaylandReachable() || SDL_getenv(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR)) return;
  const char* drivers = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (drivers && *drivers && !::strcasestr(drivers, "wayland")) return;
  if (!LibdecorHasPlugins()) SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
}

std::atomic<detail::eRefusedRenderers> g_renderersRefused{detail::eRefusedRenderers::kNone};

// The renderer of the window (SDL_CreateRenderer's index and flags); null, with SDL's error set,
// where it cannot be made.
SDL_Renderer* MakeRenderer(SDL_Window* window, int index, Uint32 flags) {
  const detail::eRefusedRenderers refused = g_renderersRefused;
  if (refused == detail::eRefusedRenderers::kAll ||
      refused ==
          (index < 0 ? detail::eRefusedRenderers::kPicked : detail::eRefusedRenderers::kListed)) {
    SDL_SetError("no renderer works here");
    return nullptr;
  }
  return SDL_CreateRenderer(window, index, flags);
}

}  // namespace

detail::eRefusedRenderers detail::SetRenderersRefused(eRefusedRenderers refused) {
  return g_renderersRefused.exchange(refused);
}

int detail::WindowSystemProbes() { return g_windowSystemProbes; }

bool detail::StartVideoSystem() {
  bool told = false;
  if (!AvoidUnreachableWayland(told)) return false;
  LeaveOutLibdecorWithoutPlugins();
  const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (told) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  return started;
}

void detail::QuitVideoSystem() {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

eWindowSystem VideoWindowSystem() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return WindowSystemOf(SDL_GetCurrentVideoDriver());
  eWindowSystem told = eWindowSystem::kOther;
  if (WindowSystemTold(told)) return told;
  ++g_windowSystemProbes;
  if (!detail::StartVideoSystem()) return eWindowSystem::kOther;
  const eWindowSystem system = WindowSystemOf(SDL_GetCurrentVideoDriver());
  detail::QuitVideoSystem();
  return system;
}

SDL_Renderer* detail::MakeWindowRenderer(SDL_Window* window, bool vsync) {
  SDL_Renderer* renderer = nullptr;
  Uint32 flags = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  // Found once: OpenGL carried out on the CPU stays so for the whole run. The software
  // renderer is taken instead only where the window's own pixels go straight to the display
  // (X11): elsewhere (Wayland) the video system shows them through OpenGL all the same, and
  // without it has no way to show them at all.
  const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool choose = !(chosen && *chosen) && DriverShowsItsOwnPixels();
  static bool softwareGl = choose && NoGraphicsDevice();
  if (softwareGl && choose) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The software renderer the user named draws into the window's own pixels, which go straight
  // to the display there too: not through OpenGL, which the video system would otherwise load
  // for them (and unload with the window), unless the user asked for that as well.
  if (chosen && ::strcasecmp(chosen, "software") == 0 && DriverShowsItsOwnPixels() &&
      !SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION))
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!softwareGl || !choose) {
    renderer = MakeRenderer(window, -1, flags);
    if (renderer && choose && RendersThroughSoftwareGl(renderer)) {
      softwareGl = true;
      SDL_DestroyRenderer(renderer);
      renderer = nullptr;
      // The window's own pixels go straight to the display, not through OpenGL again.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
  }
  if (!renderer) renderer = MakeRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  // Then whichever renderer the video system has that works here.
  for (int i = 0; !renderer && i < SDL_GetNumRenderDrivers(); ++i)
    renderer = MakeRenderer(window, i, 0);
  return renderer;
}

}  // namespace platform
