/*
 * Pictures placed during play. Init stores a picture's placement, layer, timer and size, and Step,
 * called once a frame, counts its timer, finds its screen position and blits its surface.
 * DrawPictures walks the scene's picture list together with the global picture surface and info
 * lists, which hold one entry per picture in the same order. It steps only the pictures of one
 * layer and erases a finished picture's entries from all three lists at once, so they stay
 * aligned.
 */
#include "play/picture.h"

#include <cstdint>
#include <iterator>

#include "foundation/play_math.h"
#include "foundation/status_arith.h"
#include "media/blit.h"
#include "media/surface_create.h"
#include "objects/chara.h"
#include "play/anchor.h"
#include "play/play_graphics.h"
#include "play/play_scene.h"

void cPicture::Init(int picture, int anchor, int blockX, int blockY, int dotX, int dotY, int width,
                    int height, int fixed, int layer, int sizePercent, int timerMode, int count,
                    int countWhileStopped, int objNo, int hasId, int id) {
  m_nPicture = static_cast<std::int16_t>(picture);
  m_nAnchor = anchor;
  m_nBlockX = blockX;
  m_nBlockY = blockY;
  m_nDotX = dotX;
  m_nDotY = dotY;
  m_bFixed = fixed;
  m_nLayer = layer;
  m_nTimerMode = timerMode;
  m_nCount = count;
  m_bCountWhileStopped = countWhileStopped;
  m_nObjNo = objNo;
  m_bHasId = hasId;
  m_nId = id;
  m_bPlaced = 0;
  // Exactly 100 percent keeps the given size and a plain blit; any other percent marks the picture
  // for a stretched blit of the whole source into the scaled size.
  if (sizePercent == 100) {
    m_bScaled = 0;
    m_nWidth = width;
    m_nHeight = height;
  } else {
    m_bScaled = 1;
    m_nWidth = PercentOf(width, sizePercent);
    m_nHeight = PercentOf(height, sizePercent);
  }
}

// Returns 1 when timer mode 2 takes the count below 0, so that DrawPictures removes the picture,
// and 0 otherwise.
int cPicture::Step(DDSURFACEDATA* target, DDSURFACEDATA* surface, int stopped) {
  if (m_nTimerMode == 2 && (!stopped || m_bCountWhileStopped)) {
    m_nCount = SubWrap32(m_nCount, 1);
    if (m_nCount < 0) return 1;
  }
  const sScroll scroll = CurrentScroll();
  // An anchor outside the table places the picture like anchor 0.
  const int anchor = m_nAnchor >= PICTURE_SCREEN_CENTRE && m_nAnchor <= PICTURE_MAP_POS
                         ? m_nAnchor
                         : PICTURE_SCREEN_CENTRE;
  int x = 0, y = 0;
  switch (anchor) {
    case PICTURE_ON_CHARA:
    case PICTURE_ON_HERO: {
      // The object's centre is stored, so a picture whose object is gone stays at the last centre
      // seen.
      if (const cCharaBase* object = FindCharaByNumber(m_nObjNo)) {
        m_dObjX = object->m_dX + (object->m_nWidth >> 1);
        m_dObjY = object->m_dY + (object->m_nHeight >> 1);
      }
      const double sx = TruncToInt32(scroll.x), sy = TruncToInt32(scroll.y);
      const std::int64_t halfW = m_nWidth >> 1, halfH = m_nHeight >> 1;
      // Centred on that point: a 64-wide picture on centre x 300 with scroll 100 gives x = 300 -
      // 32 - 100 = 168, plus dotX.
      x = Wrap32(TruncToInt32((m_dObjX - halfW) - sx) + static_cast<std::int64_t>(m_nDotX));
      y = Wrap32(TruncToInt32((m_dObjY - halfH) - sy) + static_cast<std::int64_t>(m_nDotY));
      break;
    }
    default:
      PlaceOnScreen(anchor == PICTURE_SCREEN_POS ? PLACE_SCREEN_BLOCK
                    : anchor == PICTURE_MAP_POS  ? PLACE_MAP_BLOCK
                                                 : PLACE_CENTRE,
                    {m_nBlockX, m_nBlockY, m_nDotX, m_nDotY, m_nWidth, m_nHeight}, scroll, x, y);
      break;
  }
  const bool screenPlace = anchor == PICTURE_SCREEN_CENTRE || anchor == PICTURE_SCREEN_POS;
  sAnchor{m_bPlaced, m_nPlacedX, m_nPlacedY}.Hold(screenPlace, m_bFixed, x, y, scroll);
  if (target && surface) {
    if (m_bScaled)
      DDBltStretch(target, x, y, m_nWidth, m_nHeight, surface, 0, 0, surface->nWidth,
                   surface->nHeight, DDBLT_KEY);
    else
      DDBlt(target, x, y, m_nWidth, m_nHeight, surface, 0, 0, DDBLT_KEY);
  }
  return 0;
}

void DrawPictures(DDSURFACEDATA* dst, int layer, int bStopped) {
  cPlayScene* scene = g_pPlayScene;
  if (!scene) return;
  auto& pictures = scene->m_PictureList;
  auto surface = g_PictureSurfaces.begin();
  auto info = g_PictureBmpInfo.begin();
  // The walk stops at the end of either list; the info list may be shorter and is only advanced or
  // erased while it still has an entry.
  for (auto it = pictures.begin(); it != pictures.end() && surface != g_PictureSurfaces.end();) {
    // A picture on another layer is not stepped, so its timer does not run in this call.
    if (it->m_nLayer != layer || !it->Step(dst, &*surface, bStopped)) {
      ++it;
      ++surface;
      if (info != g_PictureBmpInfo.end()) ++info;
      continue;
    }
    // The finished picture's surface is released, then its three entries are erased together.
    DDReleaseSurface(&*surface);
    surface = g_PictureSurfaces.erase(surface);
    if (info != g_PictureBmpInfo.end()) info = g_PictureBmpInfo.erase(info);
    it = pictures.erase(it);
  }
}
