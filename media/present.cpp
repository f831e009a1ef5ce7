#include "media/present.h"

#include "foundation/report.h"
#include "media/blit.h"
#include "media/device_scene.h"
#include "media/palette.h"
#include "media/raster.h"
#include "platform/video.h"

namespace {
// Presentation that cannot keep up is said once kDropsInStretch frames were dropped within
// kStretchFrames frames handed over (five seconds at 60 frames a second): a dropped frame now
// and then (the window dragged, the machine busy for a moment) is no news, and the closing
// figures count every drop anyway. The stretch is counted in frames, so the check reads no
// clock.
constexpr int kDropsInStretch = 10;
constexpr std::uint64_t kStretchFrames = 300;
bool g_bDropReported = false;
std::uint64_t g_nHandedOver = 0;
std::uint64_t g_DropFrames[kDropsInStretch] = {};  // the latest drops, oldest at g_nDropNext
int g_nDropNext = 0;
int g_nDrops = 0;

// True when this drop and the ones before it make kDropsInStretch within the stretch.
bool DropEndsAStretch() {
  g_DropFrames[g_nDropNext] = g_nHandedOver;
  g_nDropNext = (g_nDropNext + 1) % kDropsInStretch;
  if (g_nDrops < kDropsInStretch) ++g_nDrops;
  return g_nDrops == kDropsInStretch && g_nHandedOver - g_DropFrames[g_nDropNext] < kStretchFrames;
}
bool IsDirect3D() { return lpDTCon != nullptr; }
void DrawPacerText(DDSURFACEDATA* font, int x, int y, const char* text) {
  DDTextOut(&BackBuffer, x, y, 8, 16, font, text);
}
}  // namespace

sFrameWaitHooks DDFrameWaitHooks() {
  sFrameWaitHooks hooks;
  hooks.isDirect3D = IsDirect3D;
  hooks.drawText = DrawPacerText;
  return hooks;
}

int DDPresent(unsigned fps, int showFps, DDSURFACEDATA* fpsFont) {
  if (!lpDTCon) return 1;
  if (lpDTCon->bVirBackBuffer) DDCopyVirBackBuffer(&BackBuffer, &VirBackBuffer);
  while (!FrameWait(fps, showFps, fpsFont)) TimerSleep(FrameWaitDueIn(fps));
  DDEndScene();
  if (lpDevice && lpDevice->bLost) {
    // The window stays as it is: nothing here can be minimised on the host.
    return 0;
  }
  DDHandOverFrame();
  return 1;
}

void DDResetHandOverReport() {
  g_bDropReported = false;
  g_nDrops = g_nDropNext = 0;
  g_nHandedOver = 0;
}

void DDSetVirBackBuffer(int on) {
  if (!lpDTCon) return;
  if (lpDTCon->bVirBackBuffer && !on && VirBackBuffer.Pixels())
    DDCopyVirBackBuffer(&BackBuffer, &VirBackBuffer);
  lpDTCon->bVirBackBuffer = on ? 1 : 0;
  lpDTCon->lpDefaultTarget = on ? &BackBuffer : &VirBackBuffer;
  if (lpDTCon->lpDefaultTarget->Pixels()) DDSetRenderTarget(0, lpDTCon->lpDefaultTarget);
}

void DDCopyVirBackBuffer(DDSURFACEDATA* back, DDSURFACEDATA* vir) {
  if (!lpDTCon || !back || !vir) return;
  lpDTCon->bVirCopy = 1;
  DDSetAlphaOp(D3DTOP_DISABLE);
  DDBlt(back, 0, 0, vir->nWidth, vir->nHeight, vir, 0, 0, 0);
  DDResetAlphaOp();
  lpDTCon->bVirCopy = 0;
}

void DDHandOverFrame() {
  cPixelSurface* pixels = BackBuffer.Pixels();
  if (!pixels) return;
  platform::eFrameFormat format;
  switch (pixels->Format()) {
    case D3DFMT_P8:
      format = platform::eFrameFormat::Indexed8;
      break;
    case D3DFMT_R5G6B5:
      format = platform::eFrameFormat::R5G6B5;
      break;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
      format = platform::eFrameFormat::X1R5G5B5;
      break;
    default:
      format = platform::eFrameFormat::X8R8G8B8;
      break;
  }
  std::uint32_t palette[256] = {};
  if (format == platform::eFrameFormat::Indexed8 && g_lpDDPalette)
    PaletteToRgb(g_lpDDPalette->entries, palette);
  ++g_nHandedOver;
  // A frame of steady play that gives way is the presentation's; one of the frames the pacer
  // lets go back to back after a hold is not (the display could not show them in time anyway).
  if (!platform::SubmitFrame(pixels->Bits(), pixels->PitchBytes(), pixels->Width(),
                             pixels->Height(), format, palette, FrameWaitCatchingUp()) &&
      DropEndsAStretch() && !g_bDropReported) {
    // Said once: the window shows fewer frames than the game makes.
    g_bDropReported = true;
    Report("presentation cannot keep up: frames are dropped");
  }
}
