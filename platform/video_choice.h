#pragma once
// The choice of the window system the video system starts on and of the renderer a window is
// drawn with (internal to platform/: the window's own file opens and ends them).
#include <SDL.h>

namespace platform::detail {

// Starts SDL's video system on the window system it chooses (no Wayland connection is tried
// where none can be made); false with SDL's error set.
bool StartVideoSystem();
// Ends the video system where nothing else of SDL runs: SDL's own helpers (the desktop bus
// connection) go too.
void QuitVideoSystem();
// The renderer the window is drawn with (vsync: presented in step with the display); null,
// with SDL's error set, where none can be made.
SDL_Renderer* MakeWindowRenderer(SDL_Window* window, bool vsync);

}  // namespace platform::detail
