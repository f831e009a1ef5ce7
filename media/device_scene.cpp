#include "media/device_scene.h"

#include <algorithm>

#include "foundation/message_box.h"
#include "foundation/report.h"
#include "platform/host_path.h"
#include "platform/message_box.h"
#include "platform/text_codec.h"
#include "platform/video.h"

namespace {
DDSURFACEDATA* g_lpRenderTarget = nullptr;

// The box shown through the dialog mode: the answer, 0 where no box could be shown, -1 where the
// mode could not be entered.
int ShowInDialogMode(const char* text, const char* caption, int type) {
  if (!DDSetDialogMode(1)) {
    ErrLogF("DDMesBox 失敗! %s, %s", text, caption);
    return -1;
  }
  const int answer =
      platform::ShowMessageBox(platform::ShownText(text), platform::Cp932ToUtf8(caption), type);
  DDSetDialogMode(0);
  return answer;
}

// The program's box while the device is ready and full screen: the answer, 0 where none could be
// shown (the program's box then answers for it).
int DeviceBox(const char* text, const char* caption, int type) {
  if (!g_bDeviceReady || g_nWindowMode != 0) return -1;
  return std::max(ShowInDialogMode(text, caption, type), 0);
}
}  // namespace

int DDBeginScene() {
  if (!lpDTCon || !lpDevice) return 0;
  lpDTCon->bInScene = 1;
  return 1;
}

void DDEndScene() {
  if (lpDTCon && lpDTCon->bInScene) lpDTCon->bInScene = 0;
}

int DDSetRenderTarget(int, DDSURFACEDATA* surface) {
  if (!lpDTCon || !surface || !surface->lpDT || !surface->lpDT->bRenderTarget) return 0;
  if (!surface->Pixels()) {
    Report("SetRenderTarget Err %x (%s)", 0x8876086Cu, surface->szFile.c_str());
    return 0;
  }
  g_lpRenderTarget = surface;
  return 1;
}

DDSURFACEDATA* DDCurrentRenderTarget() {
  return g_lpRenderTarget ? g_lpRenderTarget : lpDTCon ? lpDTCon->lpDefaultTarget : nullptr;
}

int DDSetDialogMode(int on) {
  if (g_nWindowMode != 0) return 1;
  if (on) {
    DDEndScene();
    platform::ShowMouseCursor(true);
  } else {
    platform::ShowMouseCursor(false);
  }
  return 1;
}

int DDMesBox(const char* text, const char* caption, int type) {
  if (!text) text = "";
  if (!caption) caption = "";
  const int answer = ShowInDialogMode(text, caption, type);
  if (answer < 0) return 0;
  return answer != 0 ? answer : platform::DefaultAnswer(type);
}

void DDInstallMessageBoxHook() { SetDeviceBoxHook(DeviceBox); }
