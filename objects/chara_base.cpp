/*
 * Implements the base shared by heroes and characters. It covers resetting from a definition,
 * anime sets, hit box A, link bookkeeping, placing by map block or by centre, one-shot animes, and
 * leaving the group and character lists, plus the choice of graphic source surfaces. Links are
 * two-way: each m_Targets slot or m_pOwner that points at another object is mirrored by a {holder,
 * slot} entry in that object's m_BackRefs, and UnlinkReferences clears both sides and the shots in
 * m_ShotLinks. g_nCharaChangeCount rises on construction, destruction, Copy and each Reset given a
 * definition.
 */
#include "objects/chara_base.h"

#include <algorithm>
#include <string>

#include "foundation/play_math.h"
#include "foundation/report.h"
#include "foundation/strings.h"
#include "media/blit.h"
#include "objects/chara.h"
#include "objects/chara_flows.h"
#include "objects/hero.h"
#include "objects/shot.h"
#include "play/hits.h"
#include "play/play_scene.h"
#include "play/scroll_axis.h"
#include "project/database.h"
#include "project/system_bitmaps.h"
#include "project/system_data.h"
#if __has_include("play/play_graphics.h")
#include "play/play_graphics.h"
// Defined only when the dedicated graphics header is present; without it, DedicatedSurface finds
// nothing.
#define TW_HAVE_DEDICATED_SURFACES 1
#endif

std::uint64_t g_nCharaChangeCount = 0;

cCharaBase::cCharaBase() {
  m_Def.Clear();
  ++g_nCharaChangeCount;
}

cCharaBase::~cCharaBase() {
  ++g_nCharaChangeCount;
  // With m_bNoUnlink set, the object is destroyed without touching any links.
  if (!m_bNoUnlink) UnlinkReferences();
}

cCharaBase* FirstHero() { return g_Heroes.empty() ? nullptr : &g_Heroes.front(); }

namespace {

void AddBackRef(cCharaBase& holder, const sTargetRef& ref) {
  // Adds only when absent, so repeated InitTargets calls for the same pair leave one entry.
  if (std::find(holder.m_BackRefs.begin(), holder.m_BackRefs.end(), ref) == holder.m_BackRefs.end())
    holder.m_BackRefs.push_back(ref);
}

// Removes every equal entry, keeping the order of the others.
void RemoveBackRefs(cCharaBase& holder, const sTargetRef& ref) {
  auto& refs = holder.m_BackRefs;
  refs.erase(std::remove(refs.begin(), refs.end(), ref), refs.end());
}

// The definition's scale; 0 is taken, and repaired, as 1.
int DefScale(cEdChara& def) {
  if (def.m_nScale == 0) def.m_nScale = 1;
  return def.m_nScale;
}

}  // namespace

void cCharaBase::Reset(const cEdChara* def, double spawnX, double spawnY, int copyIndex) {
  // Links are dropped here without touching the other side's back references. With def equal to
  // &m_Def the self-copy is skipped, and with a null def m_Def stays as it was.
  m_sCopyIndex = static_cast<std::int16_t>(copyIndex);
  m_BackRefs.clear();
  m_ShotLinks.clear();
  m_Targets.assign(kTargetSlots, nullptr);
  m_pOwner = nullptr;
  m_RunningGroups.assign(kFlowGroups, 0);
  m_StoppedGroups.assign(kFlowGroups, 0);
  m_StartedGroups.assign(kFlowGroups, 0);
  m_bGroupStopped = m_bFlowDeleteReq = 0;
  m_dSpawnX = spawnX;
  m_dSpawnY = spawnY;
  m_dPushX = m_dPushY = 0;
  m_bKnockedBack = 0;
  m_dAppliedPushY = 0;
  m_bGravityOff = 0;
  m_nBlockSide = -1;
  m_bAirLock = 1;
  m_bRiseEnded = m_bJumping = m_bHeadBumped = 0;
  m_nAirTimer = 0;
  m_pGroundBlock = nullptr;
  ClearContacts();
  m_bDismounted = m_bRiding = 0;
  m_nRiddenNumber = 0;
  m_bFinished = 0;
  m_HP = sStatus{};
  m_SP = sStatus{};
  m_Vars.assign(kCharaVariables, 0);
  if (def) {
    ++g_nCharaChangeCount;
    if (def != &m_Def) m_Def = *def;
    TakePassDef();
    m_HP.m_nValue = m_Def.m_nMaxHP;
    m_SP.m_nValue = m_Def.m_nMaxSP;
  }
  m_bScreenBound = m_Def.m_bScrollSync;
  // The view range's low byte, taken as signed, times 16: a range of 4 gives 64.
  m_nSightRange = static_cast<std::int8_t>(m_Def.m_nViewRange) * 32 / 2;
  m_dDecel = PercentToAccel(m_Def.m_sStopEase);
  m_bRemoveReq = 0;
  m_CharaEffect.Clear();
  if (m_Def.m_sCharaEffect != 0)
    m_CharaEffect.Start(m_Def.m_sCharaEffect, m_Def.m_nCharaEffectMode, m_Def.m_bCharaEffectRepeat);
  m_nInvincibleTimer = 0;
  m_Immunity.clear();
  SetAnimeSet(m_Def.m_sAnimeSet, 1);
  m_OneShotAnime.clear();
}

void cCharaBase::SetAnimeSet(int set, int force) {
  // Unless forced, the same set is not rebuilt. m_nAnimeSet keeps the requested number even when
  // set 0 is used instead.
  if (!force && set == m_nAnimeSet) return;
  m_nAnimeSet = set;
  AnimeRuns runs;
  const auto& sets = g_DataBase.m_AnimeSet;
  int index = set;
  if (index < 0 || index >= static_cast<int>(sets.size())) {
    // Reported as the bounds-tested table would, but play goes on with set 0.
    std::string text;
    FormatString(text, "err V[%d] ( %d , %d )", set, static_cast<int>(sets.size()),
                 static_cast<int>(sizeof(cDbAnimeSet)));
    ErrLog(text.c_str());
    Report("%s", text.c_str());
    index = 0;
  }
  if (index < static_cast<int>(sets.size())) {
    for (const cDbAnime& anime : sets.data()[index].m_Anime) {
      AnimeRun run;
      for (const cDbAnimeFrame& frame : anime.m_Frames)
        run.push_back({frame.m_nCell, MulWrap32(frame.m_nTime, 6), 1});
      run.push_back({kAnimeLoop, 0, 1});
      runs.push_back(std::move(run));
    }
  }
  m_Anime.Init(runs);
}

// The offsets are relative to the collision rect's corner: the box is centred on cell x 16, and
// either bottom-aligned to y 32 or centred on y 16. For example, width 20 with a rect offset of 4
// gives 16 - 4 - 10 = 2. The base values copy the result, so scaling starts from it.
void cCharaBase::SetHitBoxA(int bottomAligned, int width, int height) {
  sHitBox& box = m_HitBoxA;
  box.m_nOffsetX = SubWrap32(SubWrap32(16, m_Rect.m_nOffsetX), width / 2);
  box.m_nOffsetY = bottomAligned ? SubWrap32(SubWrap32(32, m_Rect.m_nOffsetY), height)
                                 : SubWrap32(SubWrap32(16, m_Rect.m_nOffsetY), height / 2);
  box.m_nWidth = width;
  box.m_nHeight = height;
  box.m_nBaseOffsetX = box.m_nOffsetX;
  box.m_nBaseOffsetY = box.m_nOffsetY;
  box.m_nBaseWidth = width;
  box.m_nBaseHeight = height;
}

void cCharaBase::InitTargets(cCharaBase* owner) {
  // Slot 0 always takes the first hero, or null without heroes. Other slots are kept, and are only
  // added as null when missing.
  if (m_Targets.size() < kTargetSlots) m_Targets.resize(kTargetSlots, nullptr);
  cCharaBase* hero = FirstHero();
  m_Targets.data()[0] = hero;
  if (hero) AddBackRef(*hero, {this, 0});
  m_pOwner = owner;
  if (owner) AddBackRef(*owner, {this, kOwnerSlot});
}

namespace {

// Clears a shot's reference to a character that goes.
void UnlinkShot(const sShotLink& link) {
  if (!link.pShot) return;
  if (link.nKind == 0)
    link.pShot->m_pTarget = nullptr;
  else if (link.nKind == kOwnerSlot)
    link.pShot->m_pOwner = nullptr;
}

}  // namespace

void cCharaBase::UnlinkReferences() {
  for (const sTargetRef& ref : m_BackRefs) {
    if (!ref.pObject) continue;
    // Nulls each pointer another object holds to this one, skipping slots beyond the holder's
    // m_Targets. Then this object's own targets and owner have this object's entries removed from
    // their back references.
    if (ref.nSlot >= 0 && ref.nSlot < kTargetSlots) {
      if (ref.nSlot < static_cast<int>(ref.pObject->m_Targets.size()))
        ref.pObject->m_Targets.data()[ref.nSlot] = nullptr;
    } else if (ref.nSlot == kOwnerSlot) {
      ref.pObject->m_pOwner = nullptr;
    }
  }
  m_BackRefs.clear();
  for (std::size_t j = 0; j < m_Targets.size() && j < kTargetSlots; ++j) {
    cCharaBase*& target = m_Targets.data()[j];
    if (!target) continue;
    RemoveBackRefs(*target, {this, static_cast<std::int32_t>(j)});
    target = nullptr;
  }
  if (m_pOwner) {
    RemoveBackRefs(*m_pOwner, {this, kOwnerSlot});
    m_pOwner = nullptr;
  }
  for (const sShotLink& link : m_ShotLinks) UnlinkShot(link);
  m_ShotLinks.clear();
}

void cCharaBase::Copy(const cCharaBase& other) {
  // A self-copy does nothing. The assignment copies links too, but m_bNoUnlink stays this
  // object's, and the flow runs are repointed at this object's own m_Def.
  if (&other == this) return;
  ++g_nCharaChangeCount;
  const std::int32_t noUnlink = m_bNoUnlink;
  cCharaBase::operator=(other);  // the object part with it
  m_bNoUnlink = noUnlink;
  for (cFlowRun& run : m_FlowRuns) run.Repoint(m_Def);
  RefreshFlowSummary(*this);
}

void cCharaBase::SetBlockPos(int column, int row) {
  SetBlockPosX(column);
  SetBlockPosY(row);
}

void cCharaBase::SetBlockPosX(int column) {
  // The x position takes +0.5 and the y position does not. After placing, the position is adjusted
  // from scale 1 to the definition's scale, and a scale of 0 is repaired to 1.
  SetX(MapPixel(column, m_Rect.m_nBaseOffsetX) + 0.5);
  AdjustXForScale(DefScale(m_Def), 1);
  OnPosChangedX();
}

void cCharaBase::SetBlockPosY(int row) {
  SetY(MapPixel(row, m_Rect.m_nBaseOffsetY));
  AdjustYForScale(DefScale(m_Def), 1);
  OnPosChangedY();
}

void cCharaBase::AdjustYForScale(int newScale, int oldScale) {
  if (newScale == oldScale) return;
  // y moves up by d = new - old times the base height in compatible mode, else by d times (rect
  // base height - rect base offset). A rect base height of 32 with offset 0, going from scale 1 to
  // 2, gives y - 32.
  const std::int32_t d = SubWrap32(newScale, oldScale);
  if (g_SystemData.m_bCompatScaleY)
    SetY(m_dY - MulWrap32(d, m_nBaseHeight));
  else
    SetY(m_dY - MulWrap32(d, m_Rect.m_nBaseHeight) + MulWrap32(d, m_Rect.m_nBaseOffsetY));
  OnPosChangedY();
}

void cCharaBase::SetCentreX(int x) {
  // Shifts x by the gap between the wanted centre and the rect's centre as last placed: left 100,
  // width 32 and x 200 move it by 84.
  const std::int32_t centre = AddWrap32(m_Rect.m_nLeft, m_Rect.m_nWidth / 2);
  SetX(m_dX + SubWrap32(x, centre));
  OnPosChangedX();
}

void cCharaBase::SetCentreY(int y) {
  const std::int32_t centre = AddWrap32(m_Rect.m_nTop, m_Rect.m_nHeight / 2);
  SetY(m_dY + SubWrap32(y, centre));
  OnPosChangedY();
}

void cCharaBase::SetCentre(int x, int y) {
  SetCentreX(x);
  SetCentreY(y);
}

namespace {

// Zeroes the command's velocity; a null run is allowed.
void StopRun(cCmdRun* run) {
  if (!run) return;
  run->m_dVelX = 0;
  run->m_dVelY = 0;
}

}  // namespace

void cCharaBase::SetCentreAndStop(int x, int y, cCmdRun* run) {
  SetCentre(x, y);
  StopRun(run);
}

void cCharaBase::SetCentreXAndStop(int x, cCmdRun* run) {
  SetCentreX(x);
  StopRun(run);
}

void cCharaBase::SetCentreYAndStop(int y, cCmdRun* run) {
  SetCentreY(y);
  StopRun(run);
}

void cCharaBase::RemoveOneShotAnime(int key) {
  m_OneShotAnime.remove_if([key](const cOneShotAnime& a) { return a.m_nKey == key; });
}

void cCharaBase::StopOneShotAnime(int key) {
  for (auto it = m_OneShotAnime.begin(); it != m_OneShotAnime.end();) {
    if (it->m_nKey == key) {
      // Nothing left to show: it goes; otherwise it waits.
      if (SubWrap32(AddWrap32(it->m_nFramesLeft, it->m_nHoldFrames), 1) < 0) {
        it = m_OneShotAnime.erase(it);
        continue;
      }
      it->m_bPaused = 1;
    }
    ++it;
  }
}

void cCharaBase::ResumeOneShotAnime(int key) {
  for (cOneShotAnime& a : m_OneShotAnime)
    if (a.m_nKey == key) a.m_bPaused = 0;
}

void LeaveGroupList(cCharaBase& chara) {
  if (!g_pPlayScene) return;
  auto& groups = g_pPlayScene->m_CharaGroup;
  if (groups.empty()) return;
  const int group = chara.m_Def.m_nGroup;
  // A group number outside the list falls back to group 0. Only the first matching entry is
  // removed.
  auto& list = groups.data()[group >= 0 && group < static_cast<int>(groups.size()) ? group : 0];
  auto it = std::find(list.begin(), list.end(), &chara);
  if (it != list.end()) list.erase(it);
}

cCharaList::iterator EraseCharaNode(cCharaList::iterator node) {
  // Unlinks and leaves the group before the node is erased, and returns the next node so loops can
  // continue.
  cChara& chara = *node;
  chara.UnlinkReferences();
  LeaveGroupList(chara);
  return g_CharaList.erase(node);
}

// ---- graphics ----

namespace {

DDSURFACEDATA* SystemSurface(int entry) {
  if (entry < 0 || entry >= kSystemSurfaceCount) return nullptr;
  return &g_SystemSurface[entry];
}

DDSURFACEDATA* DedicatedSurface(std::int64_t entry) {
#ifdef TW_HAVE_DEDICATED_SURFACES
  if (entry < 0 || entry >= static_cast<std::int64_t>(g_CharaExcSurfaces.size())) return nullptr;
  return &g_CharaExcSurfaces.data()[entry];
#else
  (void)entry;
  return nullptr;
#endif
}

// The cell layout of dedicated bitmap number: cell size in blocks (1 to 16) when it has its
// own, else 0. false when the number names no bitmap.
bool DedicatedLayout(int number, int& ownBlocks) {
  const auto& table = g_DataBase.m_BmpCharaExc;
  if (number <= 0 || number >= static_cast<int>(table.size())) return false;
  const cDbBmpCharaExc& entry = table.data()[number];
  ownBlocks = entry.m_bLargeCell ? std::clamp(entry.m_nCellBlocks, 1, 16) : 0;
  return true;
}

// With own cells of n blocks, a row holds 16/n cells: n 4 and frame 5 give sx 128 and sy 128.
void DedicatedCell(int frame, int ownBlocks, std::int32_t& sx, std::int32_t& sy) {
  if (ownBlocks) {
    const int k = 16 / ownBlocks;
    sx = frame % k * ownBlocks * 32;
    sy = MulWrap32(frame / k, ownBlocks * 32);
  } else {
    sx = frame % 16 * 32;
    sy = MulWrap32(frame / 16, 32);
  }
}

// Takes 64-bit coordinates, so the comparisons do not overflow.
bool CellInside(const DDSURFACEDATA* s, std::int64_t x, std::int64_t y) {
  return s && x >= 0 && y >= 0 && x < s->nWidth && y < s->nHeight;
}

// The source of a graphic that cannot be drawn as asked: the first cell of the first
// character sheet.
void FirstCharaCell(sGraphicSrc& out) {
  out.pA = SystemSurface(4);
  out.pB = SystemSurface(22);
  out.nSrcX = out.nSrcY = 0;
}

}  // namespace

// pA and pB are the two surfaces for the current facing; pAOther and pBOther are the other facing,
// filled only in object mode for character, shot and dedicated kinds. pDraw always follows pB.
void SetGraphicSource(sGraphicSrc& out, int mode, int kind, int number, int frame,
                      const cObject* object, int frameOffset) {
  out = sGraphicSrc{};
  const bool objectMode = mode == GRAPHIC_SRC_OBJECT;
  int facing = objectMode && object ? (object->m_nFacing != 0 ? 1 : 0) : 0;
  switch (kind) {
    case GRAPHIC_BLOCK:
      out.pA = out.pAOther = SystemSurface(2);
      out.pB = out.pBOther = SystemSurface(3);
      // Blocks use 15 rows per column, so number 17 is at sx 32, sy 64.
      out.nSrcX = number / 15 * 32;
      out.nSrcY = number % 15 * 32;
      break;
    case GRAPHIC_CHARA: {
      // The cell and its x wrap at 32 bits, and a wrapped x may land back on the sheet.
      std::int32_t cell = objectMode ? AddWrap32(frame, frameOffset) : frame;
      // Outside object mode, frames 20 to 39 select the other facing: frame 25 gives facing 1 and
      // cell 5.
      if (!objectMode && cell >= 20 && cell <= 39) {
        facing = 1;
        cell -= 20;
      }
      const int sheet = number / 15;
      // Eight sheets of 15 rows: number 17 is sheet 1, row 2, surface 6 or 7, with its pB surface
      // 18 further on.
      const int entry = sheet >= 0 && sheet < 8 ? 4 + 2 * sheet + facing : -1;
      const std::int32_t sx = MulWrap32(cell, 32);
      const std::int32_t sy = number % 15 * 32;
      DDSURFACEDATA* a = SystemSurface(entry);
      if (!CellInside(a, sx, sy)) {
        // A cell beyond the loaded sheet draws the first cell of the first sheet.
        FirstCharaCell(out);
      } else {
        out.pA = a;
        out.pB = SystemSurface(entry + 18);
        out.nSrcX = sx;
        out.nSrcY = sy;
      }
      if (objectMode && out.pA == a) {
        const int other = 4 + 2 * sheet + (1 - facing);
        out.pAOther = SystemSurface(other);
        out.pBOther = SystemSurface(other + 18);
      } else if (objectMode) {
        out.pAOther = out.pA;
        out.pBOther = out.pB;
      }
      break;
    }
    case GRAPHIC_ITEM:
      out.pA = out.pAOther = SystemSurface(40);
      out.pB = out.pBOther = SystemSurface(41);
      out.nSrcX =
          AddWrap32(number / 15 * 64, mode == GRAPHIC_SRC_ITEM ? MulWrap32(frameOffset, 32) : 0);
      out.nSrcY = number % 15 * 32;
      break;
    case GRAPHIC_SHOT:
      out.pA = out.pB = SystemSurface(63 + facing);
      if (objectMode) out.pAOther = out.pBOther = SystemSurface(63 + (1 - facing));
      out.nSrcX = number / 30 * 64;
      out.nSrcY = number % 30 * 32;
      break;
    case GRAPHIC_DEDICATED: {
      int ownBlocks = 0;
      if (!DedicatedLayout(number, ownBlocks)) break;  // no such bitmap: nothing drawn
      // Each bitmap takes four surfaces: two facings for A, and B two further on. Number 1 uses 0
      // and 1, and B 2 and 3.
      const std::int64_t entry = 4 * static_cast<std::int64_t>(number) - 4 + facing;
      out.pA = DedicatedSurface(entry);
      out.pB = DedicatedSurface(entry + 2);
      if (objectMode) {
        const std::int64_t other = 4 * static_cast<std::int64_t>(number) - 4 + (1 - facing);
        out.pAOther = DedicatedSurface(other);
        out.pBOther = DedicatedSurface(other + 2);
      }
      const int cell = objectMode ? static_cast<int>(AddWrap32(frame, frameOffset)) : frame;
      DedicatedCell(cell, ownBlocks, out.nSrcX, out.nSrcY);
      if (ownBlocks) {
        out.bOwnCellSize = 1;
        out.nCellBlocks = static_cast<std::uint8_t>(ownBlocks);
      }
      break;
    }
    default:  // a kind beyond the five, as a cell beyond its sheet
      FirstCharaCell(out);
      if (objectMode) {
        out.pAOther = out.pA;
        out.pBOther = out.pB;
      }
      break;
  }
  out.pDraw = out.pB;
  out.pDrawOther = out.pBOther;
}

// Every icon is 16x16. Items are copied unscaled from surface 42, while the other kinds shrink a
// 32x32 cell or a dedicated own cell. Character icons use the B surface of facing 0.
void DrawGraphicIcon(DDSURFACEDATA* target, int x, int y, int kind, int number, int frame) {
  switch (kind) {
    case GRAPHIC_BLOCK:
      DDBltStretch(target, x, y, 16, 16, SystemSurface(3), number / 15 * 64, number % 15 * 32, 32,
                   32, DDBLT_KEY);
      break;
    case GRAPHIC_CHARA: {
      const int sheet = number / 15;
      if (sheet < 0 || sheet >= 8) break;
      DDBltStretch(target, x, y, 16, 16, SystemSurface(22 + 2 * sheet), MulWrap32(frame, 32),
                   number % 15 * 32, 32, 32, DDBLT_KEY);
      break;
    }
    case GRAPHIC_SHOT:
      DDBltStretch(target, x, y, 16, 16, SystemSurface(63), number / 30 * 64, number % 30 * 32, 32,
                   32, DDBLT_KEY);
      break;
    case GRAPHIC_ITEM:
      DDBlt(target, x, y, 16, 16, SystemSurface(42), number / 15 * 32, number % 15 * 16, DDBLT_KEY);
      break;
    case GRAPHIC_DEDICATED: {
      int ownBlocks = 0;
      if (!DedicatedLayout(number, ownBlocks)) break;
      std::int32_t sx = 0, sy = 0;
      DedicatedCell(frame, ownBlocks, sx, sy);
      const int size = (ownBlocks ? ownBlocks : 1) * 32;
      DDBltStretch(target, x, y, 16, 16,
                   DedicatedSurface(4 * static_cast<std::int64_t>(number) - 2), sx, sy, size, size,
                   DDBLT_KEY);
      break;
    }
    default:
      break;
  }
}

DDSURFACEDATA* SystemSurfaceEntry(int entry) { return SystemSurface(entry); }

// Without lpDDCon, the entry comes back unchanged. Otherwise the preferred one of entry and entry
// + 18 is returned when its data exists, else the other.
int SelectSheetSurface(int entry, int preferSecond) {
  if (!lpDDCon) return entry;
  const DDSURFACEDATA* first = SystemSurface(entry);
  const DDSURFACEDATA* second = SystemSurface(entry + 18);
  if (!preferSecond) return first && first->lpDDData ? entry : entry + 18;
  return second && second->lpDDData ? entry + 18 : entry;
}

namespace {
int g_nCharaWorkSurfaces[3] = {44, 68, 68};
}  // namespace

void SelectCharaSurfaces() {
  g_nCharaWorkSurfaces[0] = 44;
  g_nCharaWorkSurfaces[1] = 68;
  // Slot 2 is 70 only when lpDTCon is set.
  g_nCharaWorkSurfaces[2] = lpDTCon ? 70 : 68;
}

// Slots outside 0 to 2 give 68.
int CharaWorkSurface(int slot) { return slot >= 0 && slot < 3 ? g_nCharaWorkSurfaces[slot] : 68; }
