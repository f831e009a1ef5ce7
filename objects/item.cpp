/*
 * Sets up an item from its editor definition, places it on the block grid, and draws it.
 * SetUpFromDef copies the definition and builds the base object: the stage's item box is centred
 * in a 32x32 cell, and the item flies through blocks. It then scales the item unless it is
 * carried. SetBlockPos puts the box on a map cell and applies the definition's scale offset. Draw
 * takes the graphic source each frame and blits it, stretching it when scaled. When the definition
 * asks for it, a mark icon is drawn on top.
 */
#include "objects/item.h"

#include "content/block.h"
#include "foundation/play_math.h"
#include "media/blit.h"
#include "media/surface.h"
#include "objects/chara_base.h"
#include "objects/chara_flows.h"
#include "play/scroll_axis.h"
#include "project/stage.h"
#include "project/system_bitmaps.h"

const AnimeRuns& ItemAnimeRuns() {
  // A single sequence that shows cells 0 and 1 and then loops back to its start.
  static const AnimeRuns runs = {AnimeRun{{0, 15, 1}, {1, 15, 1}, {kAnimeLoop, 0, 1}}};
  return runs;
}

// A default item starts from a cleared definition, so it draws and scales from zeroed fields until
// SetUpFromDef runs.
cItem::cItem() { m_Def.Clear(); }
cItem::cItem(const cItem& other) = default;
cItem& cItem::operator=(const cItem& other) = default;
cItem::~cItem() = default;

// Moves y up by (newScale - oldScale) x (base height + base offset), so the bottom of the graphic
// cell stays put. Example: box height 16, base offset 8, cell 32, scale 1 to 2: y drops by 24. The
// cell bottom was y+23, and the new cell (top y-40, height 64) also ends at y+23.
void cItem::AdjustYForScale(int newScale, int oldScale) {
  if (newScale == oldScale) return;
  SetY(m_dY -
       MulWrap32(SubWrap32(newScale, oldScale), AddWrap32(m_nBaseHeight, m_Rect.m_nBaseOffsetY)));
  ClampY(CLAMP_MAP);
}

bool cItem::SetUpFromDef(int number, cEdItem& def, int carried) {
  // A scale of 0 is stored as 1, and this writes into the caller's definition as well as into the
  // copy.
  if (def.m_nScale == 0) def.m_nScale = 1;
  // The definition can be m_Def itself, as when the item is set up again from its own copy; the
  // self-copy is skipped then.
  if (&def != &m_Def) m_Def = def;
  const int w = g_Stage.m_nItemW;
  const int h = g_Stage.m_nItemH;
  // The item box sits centred in a 32x32 cell. Example: a 20-pixel-wide box gets offset 16 - 10 =
  // 6. The cell comes from the sheet at 32x32, and fly-through means no gravity and no block
  // collision.
  SetUpBase(number, 0, 0, 0, m_Def.m_sGraphic, &ItemAnimeRuns(), 0, 16 - (w >> 1),
            16 - (h >> 1), w, h, 32, 32, 0, MOVE_FLY_THROUGH, 0);
  m_bScreenBound = 0;
  m_bCarried = carried;
  // A carried item is present at once and keeps scale 1. Others are scaled from 1, which also
  // shifts their position through AdjustForScale.
  if (carried)
    m_bPresent = 1;
  else
    Scale(m_Def.m_nScale, 1);
  // The result is whatever ExpandLoops reports for the definition's command list.
  return ExpandLoops(m_Def.m_Cmds);
}

int cItem::SetBlockPos(int column, int row) {
  SetX(MapPixel(column, m_Rect.m_nBaseOffsetX) + 0.5);
  SetY(MapPixel(row, m_Rect.m_nBaseOffsetY));
  // The box was placed at scale 1, so only the move from 1 to the definition's scale is applied,
  // on both axes.
  AdjustForScale(m_Def.m_nScale, 1);
  ClampX(CLAMP_MAP);
  // Reports the vertical contact code; the horizontal one from ClampX is dropped.
  return ClampY(CLAMP_MAP);
}

namespace {

// The icon sheet ("bmp\Mark.bmp"): 32x32 cells in columns of 15.
constexpr int kIconSheet = 43;

// Returns null for an entry outside the system surface table.
DDSURFACEDATA* SystemSurfaceAt(int entry) {
  if (entry < 0 || entry >= kSystemSurfaceCount) return nullptr;
  return &g_SystemSurface[entry];
}

}  // namespace

void cItem::Draw(DDSURFACEDATA* target, int frozen) {
  // A hidden item draws nothing, and its animation does not advance either.
  if (m_Def.m_bHidden) return;
  // Frozen play shows the current frame without stepping the sequence.
  const int frame = frozen ? m_Anime.GetFrame() : m_Anime.Update();
  sGraphicSrc src;
  SetGraphicSource(src, GRAPHIC_SRC_ITEM, m_Def.m_nGraphicKind, m_Def.m_sGraphic,
                   m_Def.m_sGraphicFrame, this, frame);
  const int scale = m_Def.m_nScale;
  const int x = m_Rect.m_nLeft;
  const int y = m_Rect.m_nTop;
  const int w = m_Rect.m_nWidth, h = m_Rect.m_nHeight;
  const int bw = m_Rect.m_nBaseWidth, bh = m_Rect.m_nBaseHeight;
  if (src.bOwnCellSize) {
    // A picture drawn at its own size: copied as it stands at that size, else stretched.
    const int pictureScale = src.nCellBlocks;
    if (scale == pictureScale)
      DDBlt(target, x, y, w, h, src.pA, src.nSrcX, src.nSrcY, DDBLT_KEY);
    else
      DDBltStretch(target, x, y, w, h, src.pA, src.nSrcX, src.nSrcY, bw * pictureScale,
                   bh * pictureScale, DDBLT_KEY);
  } else if (scale <= 1) {
    DDBlt(target, x, y, w, h, src.pA, src.nSrcX, src.nSrcY, DDBLT_KEY);
  } else {
    DDBltStretch(target, x, y, w, h, src.pA, src.nSrcX, src.nSrcY, bw, bh, DDBLT_KEY);
  }
  // Mark icons lie in columns of 15 cells of 32 pixels. Icon 17 is taken from x = 17/15*32 = 32, y
  // = 17%15*32 = 64. At a scale above 1 it is stretched over the whole cell.
  if (m_Def.m_nMarkShow == 1) {
    const int m = m_Def.m_sMark;
    DDSURFACEDATA* icons = SystemSurfaceAt(kIconSheet);
    if (scale <= 1)
      DDBlt(target, x, y, 32, 32, icons, m / 15 * 32, m % 15 * 32, DDBLT_KEY);
    else
      DDBltStretch(target, x, y, w, h, icons, m / 15 * 32, m % 15 * 32, 32, 32, DDBLT_KEY);
  }
}
