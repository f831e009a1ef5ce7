/*
 * Shared helpers for the menu scenes: loading and releasing system surfaces, one palette fade step
 * per frame, leaving a scene, reading player 0's buttons, choosing the enabled commands of a menu,
 * keeping a single off-screen menu surface, drawing accessory sprites, and registering the scene
 * factories. A menu scene loads its surfaces in Init and releases them in its destructor. It draws
 * its screen once into the surface from MakeMenuSurface and blits it each frame. It calls
 * StepFadeIn or StepFadeOut every frame until one returns true, then calls LeaveTo.
 */
#include "shell/menu_scene.h"

#include <algorithm>

#include "foundation/shell_services.h"
#include "foundation/text_utils.h"
#include "media/blit.h"
#include "media/cursor.h"
#include "media/fade.h"
#include "media/palette.h"
#include "media/sound.h"
#include "media/surface_create.h"
#include "media/surface_list.h"
#include "project/system_bitmaps.h"
#include "project/system_data.h"
#include "shell/challenge_scene.h"
#include "shell/map_menu_scene.h"
#include "shell/option_scene.h"
#include "shell/title_scene.h"
#include "shell/world_map_scene.h"

namespace {
// Filled alongside g_MenuSurfaces by DDAddSurface and cleared with it, so the two lists stay the
// same length.
cVector<cBmpInfo> g_MenuSurfaceInfo;
}  // namespace

// DDLoadSurfaces takes a pointer and a count, so the initializer list is copied into a vector
// first. On failure the main window is asked to close with an error, and false is returned.
bool cMenuScene::LoadSystemSurfaces(std::initializer_list<int> indices) {
  const std::vector<int> list(indices);
  if (DDLoadSurfaces(g_SystemSurface, list.data(), static_cast<int>(list.size()))) return true;
  PostErrorCloseToMainWindow();
  return false;
}

void cMenuScene::ReleaseSystemSurfaces(std::initializer_list<int> indices) {
  for (int i : indices) DDReleaseSurface(&g_SystemSurface[i]);
}

// Callers move to their next phase only once this returns true. Each call moves the palette by
// g_SceneManager.m_nFadeStep.
bool cMenuScene::StepFadeIn() {
  return FadeScreenIn(g_WorkPalette, 0, 255, 0, 0, 0, g_SceneManager.m_nFadeStep, g_Palette, 0);
}

bool cMenuScene::StepFadeOut() {
  return FadeScreenOut(g_WorkPalette, 0, 255, 0, 0, 0, g_SceneManager.m_nFadeStep, g_Palette, 0);
}

// Records self as the previous scene, then switches the scene manager to next. It also resets this
// scene's phase and step, so the scene runs no further step of its own.
void cMenuScene::LeaveTo(eSceneId self, eSceneId next) {
  DDClear(&BackBuffer, 16);
  g_Cursor.Reset();
  g_SceneManager.m_nPrevScene = self;
  g_SceneManager.m_nScene = next;
  m_nPhase = -1;
  m_nStep = 0;
}

cInputState& MenuInput() { return GetInput(0); }

// Buttons are numbered from 1: button n is bit n-1 of player 0's button word, so MenuButton(2)
// tests the value 2. Any n outside 1 to 8 gives false.
bool MenuButton(int n) { return n >= 1 && n <= 8 && (MenuInput().m_wButton & (1 << (n - 1))) != 0; }

// The BGM number and its loop flag each come from their own table. A slot past the end of either
// table gets 0 for that value.
void RequestSlotBgm(eSceneBgmSlot slot) {
  const cSystemData& sys = g_SystemData;
  const int bgm = slot < static_cast<int>(sys.m_nSceneBgm.size()) ? sys.m_nSceneBgm[slot] : 0;
  const int loop = slot < static_cast<int>(sys.m_bSceneBgmLoop.size()) ? sys.m_bSceneBgmLoop[slot] : 0;
  g_SceneManager.RequestSceneBgm(bgm, loop, static_cast<eBgmSlot>(slot));
}

// Returns the indices of the enabled commands among the first limit commands. For example, flags
// 0,1,1,0,1,1,1 with limit 6 give 1,2,4,5. When none is enabled the result is {0}, so a menu
// always has at least one row, even if that row is disabled.
std::vector<int> EnabledEntries(const cVector<cCmd>& list, int limit) {
  std::vector<int> entries;
  for (int i = 0; i < static_cast<int>(list.size()) && i < limit; ++i)
    if (list[i].m_bEnabled) entries.push_back(i);
  if (entries.empty()) entries.push_back(0);
  return entries;
}

// An index out of range gives an empty caption, so callers can draw or measure it without
// checking.
const char* MenuCaption(const cVector<cCmd>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return "";
  return list[index].m_strCaption.c_str();
}

int WidestCaption(const cVector<cCmd>& list, const std::vector<int>& entries) {
  int widest = 0;
  for (int e : entries) widest = std::max(widest, StrCountChars(MenuCaption(list, e)));
  return widest;
}

// The previous menu surface is released first, so at most one exists and MenuSurface always finds
// it at index 0.
bool MakeMenuSurface(int width, int height, eMenuSurfaceKind kind) {
  ReleaseMenuSurfaces();
  if (DDAddSurface(g_MenuSurfaces, g_MenuSurfaceInfo, width, height, kind, 0, 0, 0)) return true;
  PostErrorCloseToMainWindow();
  return false;
}

void ReleaseMenuSurfaces() {
  DDReleaseSurfaces(g_MenuSurfaces);
  g_MenuSurfaces.clear();
  g_MenuSurfaceInfo.clear();
}

DDSURFACEDATA* MenuSurface() { return g_MenuSurfaces.empty() ? nullptr : &g_MenuSurfaces[0]; }

void DrawAccessory(int x, int y, int w, int h, int sx, int sy) {
  DDBlt(&BackBuffer, x, y, w, h, &g_SystemSurface[kSurfAccessory], sx, sy, DDBLT_KEY);
}

// Both cursor sprites are cut from the accessory surface at the current cursor position: the big
// one is 32×32 from (0,0), the small one 16×16 from (64,0).
void DrawCursorBig() { DrawAccessory(g_Cursor.m_pCur->x, g_Cursor.m_pCur->y, 32, 32, 0, 0); }

void DrawCursorSmall() { DrawAccessory(g_Cursor.m_pCur->x, g_Cursor.m_pCur->y, 16, 16, 64, 0); }

void RegisterMenuScenes() {
  SetSceneCreator(SCENE_TITLE, []() -> cScene* { return new cTitleScene; });
  SetSceneCreator(SCENE_WORLDMAP, []() -> cScene* { return new cWorldMapScene; });
  SetSceneCreator(SCENE_MAPMENU, []() -> cScene* { return new cMapMenuScene; });
  SetSceneCreator(SCENE_CHALLENGE, []() -> cScene* { return new cChallengeScene; });
  SetSceneCreator(SCENE_OPTION, []() -> cScene* { return new cOptionScene; });
}
