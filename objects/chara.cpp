/*
 * Implements the non-hero character. InitFromDef fills the base from a definition, then sets the
 * hit boxes, scale, drop item and ignored view axes, and finally the flows. Each sub-step,
 * MoveStepX and MoveStepY turn the base's move codes into the character's own codes. The flow pass
 * is split into BeginFlowPass, RunCharaFlowPass and FinishFlowPass, and the hero shares these.
 * CheckActive reads the m_bInSight that CheckAppear last stored, and the switch that CheckAppear
 * may have set, so CheckAppear has to run first in a sub-step for CheckActive to see the current
 * view.
 */
#include "objects/chara.h"

#include <algorithm>
#include <cassert>

#include "content/command.h"
#include "content/command_tables.h"
#include "content/flow.h"
#include "flows/flow_run.h"
#include "foundation/play_math.h"
#include "media/sound.h"
#include "objects/chara_flows.h"
#include "objects/hero.h"
#include "play/play_scene.h"
#include "play/scroll_axis.h"
#include "project/stage.h"
#include "project/system_data.h"

cChara::cChara() = default;

// The base part is built first, then Copy takes the whole base, flags and links included, except
// m_bNoUnlink, which keeps this new object's default; the two cChara fields are copied by hand
// afterwards.
cChara::cChara(const cChara& other) : cCharaBase() {
  Copy(other);  // the view and activation flags with it
  m_DropItem = other.m_DropItem;
  m_nMarkCounter = other.m_nMarkCounter;
}

cChara::~cChara() = default;

// Heroes are searched before the character list, so a number held by both resolves to the hero.
cCharaBase* FindCharaByNumber(int number) {
  for (cHero& hero : g_Heroes)
    if (hero.m_nNumber == number) return &hero;
  for (cChara& chara : g_CharaList)
    if (chara.m_nNumber == number) return &chara;
  return nullptr;
}

// An axis held at its limit does not move, so screen-bound objects get no scroll speed on it.
double AutoScrollX() {
  const cScrollAxis& axis = ScrollAxisX();
  return axis.m_bAtLimit ? 0.0 : axis.m_dSpeed;
}

double AutoScrollY() {
  const cScrollAxis& axis = ScrollAxisY();
  return axis.m_bAtLimit ? 0.0 : axis.m_dSpeed;
}

namespace {

// Works from the base (unscaled) values, so successive calls never compound: a base width of 20
// gives 40 at s 2, and then 60 at s 3, not 120. Products wrap at 32 bits.
void ScaleBox(sHitBox& box, int s) {
  box.m_nOffsetX = MulWrap32(s, box.m_nBaseOffsetX);
  box.m_nOffsetY = MulWrap32(s, box.m_nBaseOffsetY);
  box.m_nWidth = MulWrap32(s, box.m_nBaseWidth);
  box.m_nHeight = MulWrap32(s, box.m_nBaseHeight);
}

// 16 is the cell's centre, and subtracting the cell offset makes the box relative to the collision
// box's corner. For example, width 20 and cellOffsetX 6 give 16 - 10 - 6 = 0. Both current and
// base values are set, so a later ScaleBox starts from these.
void SetBoxCentred(sHitBox& box, int width, int height, int cellOffsetX, int cellOffsetY) {
  box.m_nOffsetX = box.m_nBaseOffsetX = 16 - width / 2 - cellOffsetX;
  box.m_nOffsetY = box.m_nBaseOffsetY = 16 - height / 2 - cellOffsetY;
  box.m_nWidth = box.m_nBaseWidth = width;
  box.m_nHeight = box.m_nBaseHeight = height;
}

}  // namespace

void ScaleHitBox(sHitBox& box, int s) { ScaleBox(box, s); }

void SetHitBoxCentred(sHitBox& box, int width, int height, int cellOffsetX, int cellOffsetY) {
  SetBoxCentred(box, width, height, cellOffsetX, cellOffsetY);
}

// A block character gives boxes A and B an offset of 0 and the object's current size, instead of
// scaling their base values.
void cChara::OnScaled(int s) {
  if (m_Def.m_bNoHitBox) {
    for (sHitBox* box : {&m_HitBoxA, &m_HitBoxB}) {
      box->m_nOffsetX = box->m_nOffsetY = 0;
      box->m_nWidth = m_nWidth;
      box->m_nHeight = m_nHeight;
    }
    return;
  }
  ScaleBox(m_HitBoxA, s);
  ScaleBox(m_HitBoxB, s);
}

void cChara::UpdateHitBoxX() {
  PlaceHitBoxX(*this, &cCharaBase::m_HitBoxA, m_dX);
  PlaceHitBoxX(*this, &cCharaBase::m_HitBoxB, m_dX);
}

void cChara::UpdateHitBoxY() {
  PlaceHitBoxY(*this, &cCharaBase::m_HitBoxA, m_dY);
  PlaceHitBoxY(*this, &cCharaBase::m_HitBoxB, m_dY);
}

int cChara::OnPosChangedX() { return ClampX(CLAMP_MAP); }
int cChara::OnPosChangedY() { return ClampY(CLAMP_MAP); }

void cChara::InitFromDef(int number, cEdChara& def, const cItem* item, double x, double y,
                         int copyIndex, cCharaBase* /*owner: linked by InitTargets*/) {
  // The repair is made in the definition before Reset copies it into m_Def.
  if (def.m_nScale == 0) def.m_nScale = 1;
  Reset(&def, x, y, copyIndex);
  const cStage& st = g_Stage;
  const bool block = m_Def.m_bNoHitBox != 0;
  const bool flies = m_Def.m_nFlyMode != MOVE_GROUND;
  // Block characters keep a 32x32 collision box at offset 0. Others take the stage's ground or
  // flyer size, centred across and either bottom-aligned or centred down. For example, width 24
  // and height 28, bottom-aligned, give offsetX (32-24)>>1 = 4 and offsetY 4.
  int w = 32, h = 32, offsetX = 0, offsetY = 0;
  if (!block) {
    w = flies ? st.m_nCharaFlyW : st.m_nCharaW;
    h = flies ? st.m_nCharaFlyH : st.m_nCharaH;
    const int bottom = flies ? st.m_bCharaFlyBottom : st.m_bCharaBottom;
    offsetX = SubWrap32(32, w) >> 1;
    offsetY = bottom ? SubWrap32(32, h) : SubWrap32(32, h) >> 1;
  }
  SetUpBase(number, m_Def.m_nControl, m_Def.m_nInput, m_Def.m_nGroup, m_Def.m_sGraphic, nullptr,
            0, offsetX, offsetY, w, h, 32, 32, m_Def.m_nFacing, m_Def.m_nFlyMode, copyIndex);
  // In every non-block case, hit box B is the stage's shot box centred on the cell through the
  // collision offsets; only box A depends on m_nHitSize.
  if (block) {
    SetBoxCentred(m_HitBoxA, 32, 32, 0, 0);
    SetBoxCentred(m_HitBoxB, 32, 32, 0, 0);
  } else {
    switch (m_Def.m_nHitSize) {
      case 0:
        if (flies)
          SetHitBoxA(st.m_bCharaFlyHitBottom, st.m_nCharaFlyHitW, st.m_nCharaFlyHitH);
        else
          SetHitBoxA(st.m_bCharaHitBottom, st.m_nCharaHitW, st.m_nCharaHitH);
        break;
      case 1:
        SetHitBoxA(0, st.m_nCharaShotHitW, st.m_nCharaShotHitH);
        break;
      case 2:  // a computer character's own shot box
        SetHitBoxA(0, st.m_nComputerShotW, st.m_nComputerShotH);
        break;
      case 3:
        SetHitBoxA(0, 32, 32);
        break;
      default:  // hit box A stays as it was
        break;
    }
    SetBoxCentred(m_HitBoxB, st.m_nCharaShotHitW, st.m_nCharaShotHitH, offsetX, offsetY);
  }
  // Runs after both boxes and their base values are placed; OnScaled for a character scales from
  // those base values.
  Scale(m_Def.m_nScale, 1);
  m_bActivated = 0;
  m_nMarkCounter = 0;
  // Without an item, a default cItem with graphic 0 is held; DrawMarkIcon shows the item only when
  // its m_bCarried is set.
  if (item) {
    m_DropItem = *item;
  } else {
    m_DropItem = cItem();
    m_DropItem.m_nGraphic = 0;
  }
  // Active range 1 ignores y, 2 ignores x, 3 both, and any other value neither; CheckAppear passes
  // these flags to IsOnScreenAxes.
  switch (m_Def.m_nActiveRange) {
    case 1: m_bIgnoreX = 0; m_bIgnoreY = 1; break;
    case 2: m_bIgnoreX = 1; m_bIgnoreY = 0; break;
    case 3: m_bIgnoreX = 1; m_bIgnoreY = 1; break;
    default: m_bIgnoreX = 0; m_bIgnoreY = 0; break;
  }
  m_bInSight = 0;
  m_bActivatedOnce = 0;
  // Flyers start on anime 0 and ground characters on anime 1.
  m_Anime.Set(flies ? 0 : 1, 1);
  SetupFlows(*this, m_Def.m_Flows, 0, -1);
}

// A push replaces the x velocity outright. Only without a push does the inertia, decayed by
// friction, add to it. For a character, a map-edge code is reported as MOVE_BELOW_SCROLL.
int cChara::MoveStepX() {
  if (m_dPushX != 0) {
    m_dVX = m_dPushX;
  } else if (m_dInertiaX != 0) {
    ApplyFriction(m_dInertiaX, m_bFrictionX);
    m_dVX = m_dVX + m_dInertiaX;
  }
  const int code = MoveX(CLAMP_MAP);
  OnPosChangedX();
  return code == MOVE_AT_MAP_EDGE ? MOVE_BELOW_SCROLL : code;
}

// ApplyPushY runs first, and inertia adds to y only for a character without gravity and no push.
// Without gravity, a map edge or map bottom becomes MOVE_FELL; with gravity, going below the stage
// or reaching the map bottom becomes MOVE_CRUSHED.
int cChara::MoveStepY() {
  ApplyPushY();
  if (m_dPushY == 0 && m_bNoGravity && m_dInertiaY != 0) {
    ApplyFriction(m_dInertiaY, m_bFrictionY);
    m_dVY = m_dVY + m_dInertiaY;
  }
  const int code = MoveY(CLAMP_MAP);
  OnPosChangedY();
  if (m_bNoGravity) {
    if (code == MOVE_AT_MAP_EDGE || code == MOVE_AT_MAP_BOTTOM) return MOVE_FELL;
  } else if (code == MOVE_BELOW_STAGE || code == MOVE_AT_MAP_BOTTOM) {
    return MOVE_CRUSHED;
  }
  return code;
}

void BeginFlowPass(cCharaBase& chara) {
  CurChara() = &chara;
  if (g_pPlayScene) g_pPlayScene->m_bCheckDefeats = 0;
}

int RunCharaFlowPass(cCharaBase& chara, int defeatMode, int checkRemove) {
  // Walks by index, rereading the size on each pass, because a step may add flows; flows added
  // this way are stepped in the same pass.
  for (std::size_t i = 0; i < chara.m_FlowRuns.size(); ++i) {
    cFlowRun* run = &chara.m_FlowRuns.data()[i];
    if (!run->m_bRunning) continue;
    // A running flow with no commands is stopped and skipped.
    if (run->m_Cmds.empty()) {
      run->Stop(&chara);
      continue;
    }
    if (run->m_bPaused || run->m_bStopForever) continue;
    assert(run->TriggerCurrent() && "a run missed a change of its flow");
    // The trigger is read before Step, so the HP test below judges the flow that just ran.
    const int trigger = run->m_nTrigger;
    if (defeatMode && trigger != TRIGGER_DEAD) continue;
    if (run->Step()) {
      run = &chara.m_FlowRuns.data()[i];  // the step may have added flows
      run->Stop(&chara);
    }
    // With checkRemove, a removal request ends the pass at once, and later flows are not stepped
    // this sub-step.
    if (checkRemove && chara.m_bRemoveReq) return 1;
    // Outside defeat mode, a non-defeat flow that leaves HP at 0 or below ends the pass; defeat
    // flows run on at 0 HP.
    if (!defeatMode && trigger != TRIGGER_DEAD && chara.m_HP.m_nValue <= 0) return 1;
  }
  return 0;
}

void FinishFlowPass(cCharaBase& chara) {
  if (chara.m_bFlowDeleteReq) {
    // Goes from the back, so removing an entry does not shift the indices still to be visited.
    for (int i = static_cast<int>(chara.m_FlowRuns.size()) - 1; i >= 0; --i)
      if (chara.m_FlowRuns.data()[i].m_bDeleteReq) RemoveFlow(chara, i);
    chara.m_bFlowDeleteReq = 0;
  }
  if (chara.m_bGroupStopped) {
    // Only indices present in both vectors are touched; a stopped group loses both its stopped and
    // its running mark.
    const std::size_t n = std::min(chara.m_StoppedGroups.size(), chara.m_RunningGroups.size());
    for (std::size_t g = 0; g < n; ++g) {
      if (chara.m_StoppedGroups.data()[g]) {
        chara.m_StoppedGroups.data()[g] = 0;
        chara.m_RunningGroups.data()[g] = 0;
      }
    }
    chara.m_bGroupStopped = 0;
  }
}

int cChara::RunFlows(int defeatMode) {
  cFlowContextGuard context;  // every return gives back the context found
  BeginFlowPass(*this);
  // Screen-bound characters drift with the auto-scroll unless the system carries scrolled objects.
  // The y velocity is reset only without gravity, so a falling character keeps its vertical speed.
  if (m_bScreenBound && !g_SystemData.m_bScrollCarry) {
    m_dVX = AutoScrollX();
    if (m_bNoGravity) m_dVY = AutoScrollY();
  } else {
    m_dVX = 0;
    if (m_bNoGravity) m_dVY = 0;
  }
  // Per-sub-step flags are cleared before the flows, so commands set them afresh.
  m_bGravityOff = 0;
  m_bFrictionX = m_bFrictionY = 1;
  m_bHiddenThisStep = 0;
  m_bMoving = 0;
  if (m_nAirTimer > 0) --m_nAirTimer;
  UpdateFlowAnimes(*this);
  // This early return skips FinishFlowPass, so deletion requests and stopped groups wait for a
  // later pass.
  if (RunCharaFlowPass(*this, defeatMode, 1)) return 1;
  CurChara() = nullptr;
  CurFlow() = nullptr;
  CurCmd() = nullptr;
  FinishFlowPass(*this);
  // With no movement and no inertia, the idle anime is chosen: 2 without gravity, else 0.
  if (!m_bMoving && m_dInertiaX == 0 && m_dInertiaY == 0) m_Anime.Change(m_bNoGravity ? 2 : 0, 1);
  return m_HP.m_nValue <= 0 ? 1 : 0;
}

namespace {

// A jump cannot start while air-locked, after a head bump, during knock-back, or while the air
// timer runs.
bool JumpBusy(const cCharaBase& c) {
  return c.m_bAirLock || c.m_bHeadBumped || c.m_bKnockedBack || c.m_nAirTimer;
}

// With checkScreen, a command that wants its sound only on screen stays silent for a character off
// screen.
void JumpSound(const cCharaBase& c, const cEdCmd* cmd, bool checkScreen) {
  if (!cmd) return;
  if (checkScreen && cmd->m_bSoundOnScreen && !c.m_bOnScreen) return;
  PlayDatabaseSound(cmd->m_sSound);
}

}  // namespace

void cChara::Jump(cCmdRun* run) {
  if (!run) return;
  // In compatible mode each call only retries the take-off and returns. The screen test on the
  // sound is skipped, and landing is not checked here.
  if (g_SystemData.bCompatJump) {
    if (!JumpBusy(*this)) {
      run->m_bBegun = 1;
      JumpSound(*this, run->m_pCmd, false);
      m_dVY = run->m_dSpeed;
      m_bJumping = 1;
      m_bRiseEnded = 1;
      m_bRiding = 0;
    }
    return;
  }
  // The first phase retries the take-off. If it stays blocked until m_nCount reaches 4 x
  // g_nHitLevel (8 at hit level 2), the command gives up: it clears bump and knock-back and sets
  // m_nRemain to 0.
  if (!run->m_bBegun) {
    if (!JumpBusy(*this)) {
      run->m_bBegun = 1;
      JumpSound(*this, run->m_pCmd, true);
      m_dVY = run->m_dSpeed;
      m_bJumping = 1;
      m_bRiseEnded = 1;
      m_bRiding = 0;
    } else if (run->m_nCount >= 4 * g_nHitLevel) {
      run->m_bBegun = 1;
      m_bHeadBumped = m_bKnockedBack = 0;
      run->m_nRemain = 0;
    }
    return;
  }
  // Once begun, the command ends on touching ground, with bump and knock-back cleared.
  if (IsOnGround()) {
    m_bHeadBumped = m_bKnockedBack = 0;
    run->m_nRemain = 0;
  }
}

namespace {

// The character's activation switch, or null when it has none or its number lies outside the
// switches (such a number sets and tests nothing).
std::uint8_t* ActivationSwitch(const sPassDef& def, cVector<std::uint8_t>& switches) {
  if (!def.bSetSwitch || def.sSwitch < 0 || def.sSwitch >= static_cast<int>(switches.size()))
    return nullptr;
  return &switches.data()[def.sSwitch];
}

}  // namespace

// CheckAppear only ever sets the switch, never clears it.
int cChara::CheckAppear(cVector<std::uint8_t>& switches) {
  m_bInSight = IsOnScreenAxes(m_bIgnoreX, m_bIgnoreY);
  if (m_bInSight)
    if (std::uint8_t* own = ActivationSwitch(PassDef(), switches)) *own = 1;
  return m_bInSight;
}

// Activates on sight, on the switch, for a ground character that is jumping, or for a ground
// character already activated once that is air-locked. Active option 1 makes both axes ignored
// from the first activation on.
int cChara::CheckActive(cVector<std::uint8_t>& switches) {
  const sPassDef& def = PassDef();
  const std::uint8_t* own = ActivationSwitch(def, switches);
  const bool bySwitch = own && *own != 0;
  const bool ground = m_bNoGravity == 0;
  if (!(m_bInSight || bySwitch || (ground && m_bJumping) ||
        (ground && m_bActivatedOnce && m_bAirLock)))
    return 0;
  m_bActivatedOnce = 1;
  if (def.nActiveOpt == 1) m_bIgnoreX = m_bIgnoreY = 1;
  UpdateScreenRect();
  return 1;
}

void cChara::DrawMarkIcon(DDSURFACEDATA* target) {
  if (!m_DropItem.m_bCarried || !m_bOnScreen || m_Def.m_bTransparent ||
      m_DropItem.m_Def.m_bHidden)
    return;
  // The counter advances only while the other conditions hold, cycling 0 to 95, so the icon shows
  // for 32 of every 96 such calls.
  if (++m_nMarkCounter >= 96) m_nMarkCounter = 0;
  if (m_nMarkCounter < 64) return;
  // Boxes at the ends of the range wrap the mark's place, as their own edges do.
  const int x =
      SubWrap32(AddWrap32(m_Rect.m_nLeft, m_Rect.m_nWidth / 2), m_DropItem.m_Rect.m_nWidth / 4);
  const int y = SubWrap32(m_Rect.m_nTop, m_DropItem.m_Rect.m_nHeight / 2);
  DrawGraphicIcon(target, x, y, m_DropItem.m_Def.m_nGraphicKind, m_DropItem.m_Def.m_sGraphic,
                  m_DropItem.m_Def.m_sGraphicFrame);
}
