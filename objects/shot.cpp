/*
 * Runs the shots and swords that characters fire. SetUp fills a shot from its definition and a
 * volley entry: hit box, scale, spawn position, per-sub-step base speed, acceleration, lifetime
 * and range, and its owner and target. Each sub-step, Update rebuilds a shot's speed from scroll
 * carry, guidance and acceleration and counts lifetime and range down; a sword instead follows its
 * owner through its sword type's frames. MoveX/MoveY, the clamps and HitBlocks then act on it, and
 * Draw blits it. The list helpers keep each shot both in its list and in the play scene's group
 * list.
 */
#include "objects/shot.h"

#include <algorithm>
#include <cmath>

#include "foundation/play_math.h"
#include "media/blit.h"
#include "media/surface.h"
#include "objects/aim.h"
#include "objects/chara.h"
#include "play/map_cells.h"
#include "play/play_graphics.h"
#include "play/play_scene.h"
#include "play/scroll_axis.h"
#include "project/database.h"
#include "project/stage.h"
#include "project/system_bitmaps.h"
#include "project/system_data.h"
#include "project/system_ini.h"

const AnimeRuns& ShotAnimeRuns() {
  // Sequence 0 shows three cells and ends; sequence 1 loops over two cells. SetUp starts shots on
  // 1 and swords on 0.
  static const AnimeRuns runs = {
      AnimeRun{{0, 7, 0}, {1, 7, 0}, {2, 7, 0}, {kAnimeEnd, 0, 0}},
      AnimeRun{{0, 8, 0}, {1, 8, 0}, {kAnimeLoop, 0, 0}},
  };
  return runs;
}

// Copies the definition fields that are read while the shot runs, with block passing worked out by
// ShotPassesBlocks.
sShotTraits ShotTraitsOf(const cEdShot& def) {
  sShotTraits t;
  t.nGuide = def.m_nGuide;
  t.bRange = def.m_bRange;
  t.bLifetime = def.m_bLifetime;
  t.bPassesBlocks = static_cast<std::int8_t>(ShotPassesBlocks(def));
  t.bBreakable = def.m_byReserved47;
  return t;
}

cShot::cShot() {
  m_Def.SetDefaults();
  KeepTraits();
}

// The list and group positions are not copied. AddShotToList sets them on the copy it stores.
cShot::cShot(const cShot& other)
    : cObject(other),
      m_bIsShot(other.m_bIsShot),
      m_nLifeLeft(other.m_nLifeLeft),
      m_nRangeLeft(other.m_nRangeLeft),
      m_bAccel(other.m_bAccel),
      m_bGuideDone(other.m_bGuideDone),
      m_nStep(other.m_nStep),
      m_dBaseVX(other.m_dBaseVX),
      m_dBaseVY(other.m_dBaseVY),
      m_bVanish(other.m_bVanish),
      m_Traits(other.m_Traits),
      m_cHitTriggerId(other.m_cHitTriggerId),
      m_bHitTrigger(other.m_bHitTrigger),
      m_HitBox(other.m_HitBox),
      m_nOwnerNumber(other.m_nOwnerNumber),
      m_nSwordFrame(other.m_nSwordFrame),
      m_nGuideStart(other.m_nGuideStart),
      m_nGuideEnd(other.m_nGuideEnd),
      m_dAccel(other.m_dAccel),
      m_dAimSpeed(other.m_dAimSpeed),
      m_dWavePhase(other.m_dWavePhase),
      m_dWaveSin(other.m_dWaveSin),
      m_dWaveCos(other.m_dWaveCos),
      m_HitCharas(other.m_HitCharas),
      m_Def(other.m_Def),
      m_pTarget(other.m_pTarget),
      m_pOwner(other.m_pOwner) {}

// Any link from the target or the owner that still names this shot is removed before it goes.
cShot::~cShot() { Unlink(); }

namespace {

// Removes every link of this kind that names the shot; a null character is skipped.
void RemoveShotLink(cCharaBase* chara, const cShot* shot, int kind) {
  if (!chara) return;
  auto& links = chara->m_ShotLinks;
  links.erase(std::remove_if(links.begin(), links.end(),
                             [&](const sShotLink& l) { return l.pShot == shot && l.nKind == kind; }),
              links.end());
}

}  // namespace

// Target links use kind 0 and the owner's link uses kOwnerSlot. The pointers are cleared, so a
// second call finds nothing.
void cShot::Unlink() {
  RemoveShotLink(m_pTarget, this, 0);
  RemoveShotLink(m_pOwner, this, kOwnerSlot);
  m_pTarget = nullptr;
  m_pOwner = nullptr;
}

// A link matches on both the shot and the kind.
int HasShotLink(const cVector<sShotLink>& links, const sShotLink& link) {
  for (const sShotLink& l : links)
    if (l.pShot == link.pShot && l.nKind == link.nKind) return 1;
  return 0;
}

// Only the hit box sizes are rebuilt from the unscaled ones. Its rectangle is placed at the next
// clamp, through UpdateHitBoxX/Y.
void cShot::OnScaled(int s) {
  m_HitBox.m_nOffsetX = MulWrap32(s, m_HitBox.m_nBaseOffsetX);
  m_HitBox.m_nOffsetY = MulWrap32(s, m_HitBox.m_nBaseOffsetY);
  m_HitBox.m_nWidth = MulWrap32(s, m_HitBox.m_nBaseWidth);
  m_HitBox.m_nHeight = MulWrap32(s, m_HitBox.m_nBaseHeight);
}

// Keeps the vertical centre. Example: base height 16, scale 1 to 2 moves y up by 8.
void cShot::AdjustYForScale(int newScale, int oldScale) {
  if (newScale == oldScale) return;
  SetY(m_dY - MulWrap32(SubWrap32(newScale, oldScale), m_nBaseHeight >> 1));
  ClampY(CLAMP_MAP);
}

// The hit box follows the collision box's corner plus its own offset.
void cShot::UpdateHitBoxX() { PlaceHitBoxX(*this, &cShot::m_HitBox, m_dX); }
void cShot::UpdateHitBoxY() { PlaceHitBoxY(*this, &cShot::m_HitBox, m_dY); }

namespace {

// The sword type of a definition's byte: the table's entry (a number outside it is reported
// by the table and entry 0 is used), or null for an empty table.
const cDbSwordType* SwordTypeOf(const cEdShot& def) {
  auto& types = g_DataBase.m_SwordType;
  if (types.empty()) return nullptr;
  return &types[static_cast<std::int8_t>(def.m_nGuide)];
}

}  // namespace

// Null means no sword type or a frame past the last one; UpdateSword ends the swing on that.
const cDbSwordFrame* cShot::SwordFrame() const {
  const cDbSwordType* type = SwordTypeOf(m_Def);
  if (!type || m_nSwordFrame < 0 || m_nSwordFrame >= static_cast<int>(type->m_Frames.size()))
    return nullptr;
  return &type->m_Frames.data()[m_nSwordFrame];
}

void cShot::SetUp(int number, cCharaBase& owner, int kind, cEdShot& def, const sVolley& volley) {
  // A size factor of 0 is stored as 1 in the caller's definition too.
  if (def.m_nSizeFactor == 0) def.m_nSizeFactor = 1;
  if (&def != &m_Def) m_Def = def;
  // Facing follows the horizontal volley speed; a purely vertical shot takes the owner's facing.
  const int facing = volley.dVX > 0 ? 1 : volley.dVX < 0 ? 0 : owner.m_nFacing;
  int w = 16, h = 16;
  // A sword's box takes the size of its type's first frame, or 0x0 when there are no frames.
  if (kind == kSwordCmdKind) {
    const cDbSwordType* type = SwordTypeOf(m_Def);
    w = h = 0;
    if (type && !type->m_Frames.empty()) {
      w = type->m_Frames.data()[0].m_nWidth;
      h = type->m_Frames.data()[0].m_nHeight;
    }
    m_bIsShot = 0;
  } else {
    m_bIsShot = 1;
  }
  m_nOwnerNumber = owner.m_nNumber;
  // Shots start sequence 1 and swords sequence 0, with a 16x16 cell, no gravity and no block
  // collision.
  SetUpBase(number, owner.m_nControl, owner.m_nInput, m_Def.m_nGroup, m_Def.m_sGraphic,
            &ShotAnimeRuns(), m_bIsShot ? 1 : 0, 0, 0, w, h, 16, 16, facing, MOVE_FLY_THROUGH,
            volley.sCopyIndex);
  // With this option the firer's group replaces the definition's, both on the object and in m_Def,
  // which AddShotToList reads.
  if (m_Def.m_bGroupFromFirer) {
    m_nGroup = owner.m_Def.m_nGroup;
    m_Def.m_nGroup = static_cast<std::int8_t>(owner.m_Def.m_nGroup);
  }
  KeepTraits();
  // The box is emptied, and the write noted, before its new sizes are set.
  ClearHitBox(*this, &cShot::m_HitBox);
  if (!m_bIsShot) {
    m_HitBox.m_nWidth = m_HitBox.m_nBaseWidth = w;
    m_HitBox.m_nHeight = m_HitBox.m_nBaseHeight = h;
  } else {
    // The stage's player or computer shot box is centred in the 16x16 cell. Example: width 6 gives
    // offset 8 - 3 = 5.
    const bool player = owner.m_nControl == 0;
    const int bw = player ? g_Stage.m_nPlayerShotW : g_Stage.m_nComputerShotW;
    const int bh = player ? g_Stage.m_nPlayerShotH : g_Stage.m_nComputerShotH;
    m_HitBox.m_nOffsetX = m_HitBox.m_nBaseOffsetX = 8 - (bw >> 1);
    m_HitBox.m_nOffsetY = m_HitBox.m_nBaseOffsetY = 8 - (bh >> 1);
    m_HitBox.m_nWidth = m_HitBox.m_nBaseWidth = bw;
    m_HitBox.m_nHeight = m_HitBox.m_nBaseHeight = bh;
  }
  // Scaling from 1 resizes the boxes. The position shift it makes is overwritten by the spawn
  // point below.
  Scale(m_Def.m_nSizeFactor, 1);
  // The shot's own ClampX only holds narrow boxes inside the map.
  SetX(volley.nSpawnX);
  ClampX();
  SetY(volley.nSpawnY);
  ClampY(CLAMP_MAP);
  // Volley speeds are per frame; dividing by g_dHitLevel gives per-sub-step speeds.
  const double n = g_dHitLevel;
  m_dBaseVX = volley.dVX / n;
  m_dBaseVY = volley.dVY / n;
  const int copy = volley.sCopyIndex;
  if (m_Def.m_bAccel) {
    m_bAccel = 1;
    // Each copy in the volley adds the clone step. Example: accel 20, clone 5, copy 2, N 4: (20 +
    // 10) x 0.1 / 4 = 0.75.
    m_dAccel = (m_Def.m_sAccel + m_Def.m_sAccelClone * copy) * 0.1 / n;
    CalcShotAccel(m_dInertiaX, m_dInertiaY, volley.dVX, volley.dVY);
  } else {
    m_bAccel = 0;
    m_dAccel = m_dInertiaX = m_dInertiaY = 0;
  }
  // The aim speed is built the same way; guidance steers the shot at this speed.
  m_dAimSpeed = (m_Def.m_sSpeed + m_Def.m_sSpeedClone * copy) * 0.1 / n;
  m_dVX = m_dVY = 0;
  m_bScreenBound = ShotScreenBound(m_Def);
  // Lifetime counts sub-steps: frames x g_nHitLevel x 6. Example: 10 with g_nHitLevel 4 gives 240.
  if (m_Def.m_bLifetime) m_nLifeLeft = MulWrap32(MulWrap32(volley.nLifetime, g_nHitLevel), 6);
  // Range is in half-blocks of 16 pixels, less the width, and never below 0. Example: range 10,
  // width 16, speed 8, N 4: (160 - 16) / 2 = 72 sub-steps.
  if (m_Def.m_bRange) {
    // Half-blocks to pixels less the width, in int arithmetic.
    const double d = std::max(0, SubWrap32(MulWrap32(volley.nRange, 16), m_nWidth));
    const double s = std::fabs(volley.dSpeed / n);
    if (d > 0 && s > 0) {
      m_nRangeLeft = TruncToInt32(d / s);
    } else {
      // With no distance or no speed the range lasts one frame of sub-steps. A shot faster than
      // its width per frame gets width / speed instead.
      m_nRangeLeft = TruncToInt32(n);
      if (s > 0 && TruncToInt32(n * s) > m_nWidth) m_nRangeLeft = TruncToInt32(m_nWidth / s);
    }
    if (m_nRangeLeft < g_nHitLevel) {
      // The range is covered within one frame: the shot goes exactly that far in it.
      const double sum = std::fabs(volley.dVX) + std::fabs(volley.dVY);
      if (sum > 0) {
        m_dBaseVX = volley.dVX * (d / n) / sum;
        m_dBaseVY = volley.dVY * (d / n) / sum;
      }
      m_nRangeLeft = TruncToInt32(n);
    }
  }
  // The guide and sword counters restart, so a reused shot guides from its first step.
  m_nStep = m_nSwordFrame = m_nGuideStart = m_nGuideEnd = m_bGuideDone = 0;
  // A slot outside the owner's target list leaves the shot without a target.
  const int slot = ShotTargetSlot(m_Def);
  m_pTarget = slot >= 0 && slot < static_cast<int>(owner.m_Targets.size())
                  ? owner.m_Targets.data()[slot]
                  : nullptr;
  m_pOwner = &owner;
  m_bVanish = 0;
  m_bHitTrigger = ShotHitTrigger(m_Def);
  m_cHitTriggerId = ShotHitTriggerId(m_Def);
}

// Splits the acceleration along the speed's direction. Example: vx 3, vy 4 give length 5 and
// shares 0.6a and 0.8a before conversion to sub-steps. A zero speed gives no acceleration.
void cShot::CalcShotAccel(double& ax, double& ay, double vx, double vy) const {
  const double a = m_dAccel;
  if (vx == 0 && vy == 0) {
    ax = ay = 0;
  } else if (vx == 0) {
    ax = 0;
    ay = vy > 0 ? PerFrameToPerSubStep(a) : -PerFrameToPerSubStep(a);
  } else if (vy == 0) {
    ay = 0;
    ax = vx > 0 ? PerFrameToPerSubStep(a) : -PerFrameToPerSubStep(a);
  } else {
    const double l = std::sqrt(vx * vx + vy * vy);
    ax = PerFrameToPerSubStep(vx / l * a);
    ay = PerFrameToPerSubStep(vy / l * a);
  }
}

// Returns 1 when lifetime or range is over, otherwise 0. The speed is rebuilt on every call.
int cShot::Update() {
  if (!m_bIsShot) return UpdateSword();
  const bool flying = m_bNoGravity != 0;
  const double autoX = AutoScrollX();
  const double autoY = AutoScrollY();
  // The carry setting or a non-bound shot starts from rest. A screen-bound shot starts at the
  // auto-scroll speed. The vertical part is reset only for flyers, so a falling shot keeps its
  // gravity speed.
  if (g_SystemData.m_bScrollCarry) {
    m_dVX = 0;
    if (flying) m_dVY = 0;
  } else if (m_bScreenBound) {
    m_dVX = autoX;
    if (flying) m_dVY = autoY;
  } else {
    m_dVX = 0;
    if (flying) m_dVY = 0;
  }
  // Guidance runs before the base speed is used, so a new aim applies in this sub-step.
  RunGuide();
  // Acceleration grows the base speed. A falling shot's vertical inertia goes into m_dVY, because
  // its base vertical speed is not added below.
  if (m_bAccel) {
    m_dBaseVX = m_dBaseVX + m_dInertiaX;
    if (m_bNoGravity)
      m_dBaseVY = m_dBaseVY + m_dInertiaY;
    else
      m_dVY = m_dVY + m_dInertiaY;
  }
  m_dVX = m_dVX + m_dBaseVX;
  if (m_bNoGravity) m_dVY = m_dVY + m_dBaseVY;
  const sShotTraits& traits = Traits();
  if (traits.bLifetime) {
    // A lifetime of 2 allows two updates; the third returns 1.
    if (m_nLifeLeft <= 0) return 1;
    --m_nLifeLeft;
  }
  // A zero horizontal speed keeps the last facing.
  if (m_dVX != 0) m_nFacing = m_dVX > 0 ? 1 : 0;
  if (traits.bRange) {
    if (m_nRangeLeft > 0) {
      --m_nRangeLeft;
    } else {
      // At range end the shot ends unless it stops. A stopping shot loses its base speed and is
      // made straight in both the definition and the traits, so it no longer guides and only
      // follows the scroll.
      if (!m_Def.m_bStopAtRangeEnd) return 1;
      m_dBaseVX = m_dBaseVY = 0;
      m_Def.m_nGuide = GUIDE_STRAIGHT;
      m_Traits.nGuide = GUIDE_STRAIGHT;
      if (m_bScreenBound) {
        m_dVX = autoX;
        if (m_bNoGravity) m_dVY = autoY;
      } else {
        m_dVX = m_dVY = 0;
      }
    }
  }
  return 0;
}

// Guidance stops for good once a guide sets m_bGuideDone.
void cShot::RunGuide() {
  if (m_bGuideDone) return;
  const int guide = Traits().nGuide;
  switch (guide) {
    case GUIDE_AIM_HERO:
    case GUIDE_AIM_NEAREST:
    case GUIDE_AIM_TARGET:
    case GUIDE_HOME_HERO:
    case GUIDE_HOME_NEAREST:
    case GUIDE_HOME_TARGET:
    case GUIDE_HOME_NEAREST_RETARGET:
      GuideAim(guide);
      break;
    case GUIDE_WAVE:
      GuideWave();
      break;
    case GUIDE_FALL:
      GuideFall();
      break;
    default:  // straight, and codes this program does not know
      break;
  }
}

namespace {

// Sub-steps to cover a distance of g half-blocks at the aim speed; 0 for no distance or no
// speed.
std::int32_t StepsFor(std::int16_t g, double speed) {
  // Distance in half-blocks of 16 pixels over the per-sub-step aim speed. Example: g 4, speed 2
  // gives 32 sub-steps.
  if (g == 0 || speed == 0) return 0;
  return TruncToInt32(g * 16 / speed);
}

bool Alive(const cCharaBase* c) { return c && !c->m_bFinished; }

}  // namespace

void cShot::GuideAim(int kind) {
  const std::int16_t* g = m_Def.m_sGuideValue;
  // Every homing kind is numbered from GUIDE_HOME_HERO up.
  const bool homing = kind >= GUIDE_HOME_HERO;
  // Start and end are worked out once, at the first guided step.
  if (m_nStep == 0) {
    m_nGuideStart = StepsFor(g[0], m_dAimSpeed);
    if (homing && g[1] != 0) m_nGuideEnd = StepsFor(g[1], m_dAimSpeed);
  }
  switch (kind) {
    case GUIDE_AIM_HERO:
    case GUIDE_AIM_NEAREST:
    case GUIDE_AIM_TARGET:
      // An aiming shot turns once at the start step. Guidance ends even when no object is found,
      // and the course is kept.
      if (m_nStep == m_nGuideStart) {
        cCharaBase* object = kind == GUIDE_AIM_HERO      ? FirstHero()
                             : kind == GUIDE_AIM_NEAREST ? NearestCharaForShot(*this, g[1])
                                                         : (Alive(m_pTarget) ? m_pTarget : nullptr);
        if (object) AimOnce(*object);
        m_bGuideDone = 1;
        return;
      }
      break;
    default:
      // Homing turns toward the object on each step from the start up to the end.
      if (m_nStep >= m_nGuideEnd) {
        m_bGuideDone = 1;
        return;
      }
      if (m_nStep >= m_nGuideStart) {
        cCharaBase* object = kind == GUIDE_HOME_HERO     ? FirstHero()
                             : kind == GUIDE_HOME_TARGET ? (Alive(m_pTarget) ? m_pTarget : nullptr)
                                                         : NearestCharaForShot(*this, g[2]);
        if (object) AimAt(*object);
      }
      break;
  }
  ++m_nStep;
}

namespace {

// The velocity at the shot's aim speed from its cell centre toward the object's.
void AimVelocity(cShot& shot, const cObject& object, double& vx, double& vy) {
  // Uses cObject's version to refresh the shot's screen rectangle before the cell centres are
  // read.
  shot.cObject::UpdateScreenRect();
  std::int32_t faceReq = 0;
  CalcAimVelocity(vx, vy, faceReq, &object, CellCentreX(shot), CellCentreY(shot),
                  CellCentreX(object), CellCentreY(object), shot.m_dAimSpeed, shot.m_bScreenBound,
                  1, 0);
}

}  // namespace

// Sets the base speed to the aim and turns the acceleration the same way.
void cShot::AimOnce(cObject& object) {
  double vx = 0, vy = 0;
  AimVelocity(*this, object, vx, vy);
  m_dBaseVX = vx;
  m_dBaseVY = vy;
  if (m_bAccel) CalcShotAccel(m_dInertiaX, m_dInertiaY, vx, vy);
}

void cShot::AimAt(cObject& object) {
  double vx = 0, vy = 0;
  AimVelocity(*this, object, vx, vy);
  // With acceleration, only the first homing step sets the speed. Later steps only turn the
  // acceleration, so the shot curves toward the object.
  if (!m_bAccel || m_nStep == m_nGuideStart) {
    m_dBaseVX = vx;
    m_dBaseVY = vy;
  }
  if (m_bAccel) CalcShotAccel(m_dInertiaX, m_dInertiaY, vx, vy);
}

cCharaBase* NearestCharaForShot(const cShot& shot, int group) {
  // A group outside the eight finds nobody (the shot keeps its course).
  if (!g_pPlayScene || group < 0 || group >= static_cast<int>(g_pPlayScene->m_CharaGroup.size()))
    return nullptr;
  // Each group's character list comes from the play scene.
  return shot.FindNearestFromCentre(g_pPlayScene->m_CharaGroup[group]);
}

// After the start distance the shot falls. Its vertical speed is seeded from the base speed, and
// gravity then adds to it because Update no longer adds the base speed.
void cShot::GuideFall() {
  if (m_nStep == 0) m_nGuideStart = StepsFor(m_Def.m_sGuideValue[0], m_dAimSpeed);
  if (m_nStep >= m_nGuideStart) {
    m_dVY = m_dBaseVY;
    m_bNoGravity = 0;
    m_bGuideDone = 1;
    return;
  }
  ++m_nStep;
}

void cShot::GuideWave() {
  std::int16_t* g = m_Def.m_sGuideValue;
  const int f = g[1];
  if (m_nStep == 0) {
    // The amplitude is converted from half-blocks to pixels in m_Def itself. This happens once,
    // since m_nStep is then 1.
    g[0] = static_cast<std::int16_t>(g[0] * 16);
    m_nStep = 1;
    if (f == 0) {
      // No wave speed: the shot keeps its course without swinging.
      m_bGuideDone = 1;
      return;
    }
    double p = g[2];
    if (m_nFacing == 0) p = p + 180;
    // The start phase is in degrees, 180 more when facing left, spread by the frequency. Example:
    // p 90, f 3, N 4 gives 120.
    m_dWavePhase = p / f * g_dHitLevel;
    double theta = PlayAtan2(m_dBaseVY, m_dBaseVX);
    if (theta < 0) theta = theta + 6.283185307179586;
    // The heading is turned back 90 degrees, so the swing runs across the course. Example: a
    // rightward shot (heading 0) gives cos 0 and sin -1, a vertical swing.
    const double phi = (theta * 57.29577951308239 - 90) * 0.017453292519943278;
    m_dWaveCos = PlayCos(phi);
    m_dWaveSin = PlaySin(phi);
    // The first step adds the displacement; later steps add the acceleration.
    const double w = CalcWavePos(g[0], f, m_dWavePhase, 1.0, 0.0);
    m_dBaseVX = m_dBaseVX + m_dWaveCos * w;
    m_dBaseVY = m_dBaseVY + m_dWaveSin * w;
  } else {
    const double a = CalcWaveAccel(g[0], f, m_dWavePhase, 1.0, 0.0);
    const auto step = [](double& v, double d) {
      const double next = v + d;
      // A component that would change sign stops at 0 instead.
      v = (v < 0 && next > 0) || (v > 0 && next < 0) ? 0.0 : next;
    };
    step(m_dBaseVX, m_dWaveCos * a);
    step(m_dBaseVY, m_dWaveSin * a);
  }
  // The acceleration is turned along the new heading.
  if (m_bAccel) CalcShotAccel(m_dInertiaX, m_dInertiaY, m_dBaseVX, m_dBaseVY);
}

// Returns 1 when the owner is gone or the frames run out.
int cShot::UpdateSword() {
  cCharaBase* owner = FindCharaByNumber(m_nOwnerNumber);
  if (!owner) return 1;
  // The owner's screen rectangle is current before the sword is placed from it.
  owner->cObject::UpdateScreenRect();
  m_nFacing = owner->m_nFacing;
  const cDbSwordFrame* frame = SwordFrame();
  if (!frame) return 1;  // a sword type without frames: the swing is over
  const cDbSwordFrame& F = *frame;
  const int s = m_Def.m_nSizeFactor;
  // At the start of each frame the boxes take the frame's size, scaled.
  if (m_nStep == 0) {
    m_Rect.m_nBaseWidth = m_nBaseWidth = m_HitBox.m_nBaseWidth = F.m_nWidth;
    m_Rect.m_nBaseHeight = m_nBaseHeight = m_HitBox.m_nBaseHeight = F.m_nHeight;
    m_Rect.m_nWidth = m_nWidth = m_HitBox.m_nWidth = MulWrap32(F.m_nWidth, s);
    m_Rect.m_nHeight = m_nHeight = m_HitBox.m_nHeight = MulWrap32(F.m_nHeight, s);
  }
  // Adding the camera position turns the owner's screen rectangle back into map pixels.
  const double cx = ScrollAxisX().m_dPos;
  const double cy = ScrollAxisY().m_dPos;
  const sDrawRect& o = owner->m_Rect;
  const int w = m_Rect.m_nWidth, h = m_Rect.m_nHeight;
  const bool ownerLeft = owner->m_nFacing == 0;
  // Anchor 0 is in front of the owner and anchor 1 behind it, both centred vertically. Anchor 2 is
  // above and anchor 3 below, both centred horizontally. Any other anchor keeps the last position
  // before the offsets.
  switch (F.m_nAnchor) {
    case 0:
      SetX(ownerLeft ? o.m_nLeft + cx - w : o.m_nRight + cx + 1);
      // A box past the end of the range wraps its middle, as its own edges do.
      SetY(AddWrap32(o.m_nTop, o.m_nHeight >> 1) + cy - (h >> 1));
      break;
    case 1:
      // Behind the owner, the sword faces the other way.
      m_nFacing = m_nFacing ? 0 : 1;
      SetX(ownerLeft ? o.m_nRight + cx + 1 : o.m_nLeft + cx - w);
      SetY(AddWrap32(o.m_nTop, o.m_nHeight >> 1) + cy - (h >> 1));
      break;
    case 2:
      SetX(AddWrap32(o.m_nLeft, o.m_nWidth >> 1) + cx - (w >> 1));
      SetY(o.m_nTop + cy - h);
      break;
    case 3:
      SetX(AddWrap32(o.m_nLeft, o.m_nWidth >> 1) + cx - (w >> 1));
      SetY(o.m_nBottom + cy + 1);
      break;
    default:
      break;
  }
  // The offsets times the scale are int products.
  const double ox = MulWrap32(F.m_nOffsetX, s);
  const double oy = MulWrap32(F.m_nOffsetY, s);
  // Offsets apply as they stand when the owner faces left; facing right, each flag negates its
  // axis.
  if (ownerLeft) {
    SetX(m_dX + ox);
    SetY(m_dY + oy);
  } else {
    SetX(F.m_bFlipOffsetX ? m_dX - ox : m_dX + ox);
    SetY(F.m_bFlipOffsetY ? m_dY - oy : m_dY + oy);
  }
  ClampX();
  ClampY(CLAMP_MAP);
  ++m_nStep;
  // A frame lasts m_nTime x g_nHitLevel6 + 1 updates. Example: 2 x 24 gives 49.
  if (m_nStep > MulWrap32(F.m_nTime, g_nHitLevel6)) {  // a 32-bit product that wraps
    m_nStep = 0;
    ++m_nSwordFrame;
    if (!SwordFrame()) return 1;
  }
  return 0;
}

// Clamps only at the map edges and only for boxes narrower than the margin; reports 0 or
// MOVE_AT_MAP_EDGE.
int cShot::ClampX() {
  const int w = m_nWidth;
  const int mapSize = ScrollAxisX().m_nMapSize;
  int code = 0;
  if (w < kMapMarginPixels) {
    if (m_dX < 0) {
      SetX(0);
      code = MOVE_AT_MAP_EDGE;
    } else if (m_dX + w - 1 >= mapSize) {
      SetX(mapSize - w);
      code = MOVE_AT_MAP_EDGE;
    }
  }
  SetRight(m_dX + w - 1);
  UpdateHitBoxX();
  m_nLeftCell = TruncToInt32(m_dX) >> 5;
  m_nRightCell = TruncToInt32(m_dRight) >> 5;
  return code;
}

// Inertia adds to the speed Update rebuilt. A zero speed skips the move and the clamp, which
// leaves the edges and the hit box as they were.
int cShot::MoveX() {
  if (m_dInertiaX != 0) m_dVX = m_dVX + m_dInertiaX;
  if (m_dVX != 0) {
    if (std::isnan(m_dVX)) m_dVX = 0;
    m_dVX = std::clamp(m_dVX, -g_dSpeedMax, g_dSpeedMax);
    SetX(m_dX + m_dVX);
    ClampX();
  }
  return 0;
}

int cShot::MoveY() {
  if (m_dInertiaY != 0) m_dVY = m_dVY + m_dInertiaY;
  // Moves only with a non-zero speed, and drops the contact code.
  if (m_dVY != 0) cObject::MoveY(CLAMP_MAP);
  return 0;
}

// Returns 1 when a sampled cell blocks the shot's group.
int cShot::HitBlocks() {
  if (Traits().bPassesBlocks) return 0;
  const int shift = ScrollAxisX().m_nShift;
  const auto blocks = [&](std::int32_t column, std::int32_t row) {
    return MapCellHitMode(MapCellIndexAt(column, row, shift), m_nGroup) != 0;
  };
  const int w = m_nWidth, h = m_nHeight;
  // Boxes up to 32 wide check the four corner cells from the last clamps.
  if (w <= 32) {
    return blocks(m_nLeftCell, m_nTopCell) || blocks(m_nLeftCell, m_nBottomCell) ||
           blocks(m_nRightCell, m_nTopCell) || blocks(m_nRightCell, m_nBottomCell);
  }
  // Wider boxes are sampled every 32 pixels plus the last pixel on each axis. Example: width 80
  // checks offsets 0, 32, 64 and 79.
  const std::int64_t x0 = TruncToInt32(m_dX);
  const std::int64_t y0 = TruncToInt32(m_dY);
  // Offsets 0, 32, ... and the last pixel column (row) of the box.
  for (std::int64_t ox = 0;; ox += 32) {
    const bool lastX = ox >= w - 1;
    if (lastX) ox = w - 1;
    for (std::int64_t oy = 0;; oy += 32) {
      const bool lastY = oy >= h - 1;
      if (lastY) oy = std::max(h - 1, 0);
      // Positions wrap to 32 bits before the shift to cells.
      if (blocks(Wrap32(x0 + ox) >> 5, Wrap32(y0 + oy) >> 5)) return 1;
      if (lastY) break;
    }
    if (lastX) break;
  }
  return 0;
}

// Returns at once for an invisible definition.
void cShot::Draw(DDSURFACEDATA* target, int bStopped) {
  if (m_Def.m_bInvisible) return;
  const int x = m_Rect.m_nLeft, y = m_Rect.m_nTop;
  const int w = m_Rect.m_nWidth, h = m_Rect.m_nHeight;
  const int scale = m_Def.m_nSizeFactor;
  const bool ddStretch = lpDDCon && g_SystemIni.DD_VideoStretch;
  if (!m_bIsShot) {
    const cDbSwordFrame* F = SwordFrame();
    if (!F) return;
    const std::int64_t t = static_cast<std::int8_t>(m_Def.m_nGuide);
    std::int64_t index = t * 4 + m_nFacing;
    // Sword pictures come four per type: two facings, then two stretched variants used when video
    // stretching is off.
    if (scale > 1 && !ddStretch) index += 2;
    // An index outside the picture table draws nothing.
    if (index < 0 || index >= static_cast<std::int64_t>(g_SwordSurfaces.size())) return;
    DDSURFACEDATA* picture = &g_SwordSurfaces.data()[index];
    if (scale <= 1)
      DDBlt(target, x, y, w, h, picture, F->m_nSrcX, F->m_nSrcY, DDBLT_KEY);
    else
      DDBltStretch(target, x, y, w, h, picture, F->m_nSrcX, F->m_nSrcY, m_Rect.m_nBaseWidth,
                   m_Rect.m_nBaseHeight, DDBLT_KEY);
    return;
  }
  // A stopped scene shows the current frame without stepping the sequence.
  const int frame = bStopped ? m_Anime.GetFrame() : m_Anime.Update();
  const int g = m_nGraphic;
  // Graphics lie in columns of 30 rows, each column pair holding the frames. Example: graphic 35,
  // frame 1 gives sx (2 + 1) x 16 = 48 and sy 5 x 16 = 80.
  const int sx = (g / 30 * 2 + frame) * 16;
  const int sy = g % 30 * 16;
  if (scale <= 1) {
    DDBlt(target, x, y, w, h, &g_SystemSurface[SelectSheetSurface(kShotSheet + m_nFacing, 0)], sx,
          sy, DDBLT_KEY);
  } else {
    // A second sheet variant is used when stretching is not done by the video hardware.
    const int entry = SelectSheetSurface(kShotSheet + m_nFacing, ddStretch ? 0 : 1);
    DDBltStretch(target, x, y, w, h, &g_SystemSurface[entry], sx, sy, m_Rect.m_nBaseWidth,
                 m_Rect.m_nBaseHeight, DDBLT_KEY);
  }
}

// Stores a copy and records its list and position, then adds it to the scene's group list for its
// definition's group.
cShot& AddShotToList(cShotList& list, const cShot& shot) {
  cShot& copy = list.emplace_back(shot);
  copy.m_pInList = &list;
  copy.m_ListPos = std::prev(list.end());
  if (g_pPlayScene && !g_pPlayScene->m_ShotGroup.empty()) {
    cList<cShot*>& members = g_pPlayScene->m_ShotGroup[copy.m_Def.m_nGroup];
    members.push_back(&copy);
    copy.m_pInGroup = &members;
    copy.m_GroupPos = std::prev(members.end());
  }
  return copy;
}

cShotList::iterator EraseShot(cShotList& list, cShotList::iterator node) {
  // The group entry is removed first, then the list node; the next node is returned.
  if (g_pPlayScene && !g_pPlayScene->m_ShotGroup.empty()) {
    cList<cShot*>& members = g_pPlayScene->m_ShotGroup[node->m_Def.m_nGroup];
    // The node kept at the shot's entry, while the shot still names that group; otherwise
    // its pointer is looked for in the group it names now.
    if (node->m_pInGroup == &members) {
      members.erase(node->m_GroupPos);
    } else {
      auto it = std::find(members.begin(), members.end(), &*node);
      if (it != members.end()) members.erase(it);
    }
  }
  return list.erase(node);
}

namespace {
bool g_bShotMarked = false;
}  // namespace

// Marks the shot as vanishing and records that a mark was made.
void MarkShotForRemoval(cShot& shot) {
  shot.m_bVanish = 1;
  g_bShotMarked = true;
}

// Reports whether any shot was marked since the last call, and clears the record.
bool TakeShotMarks() {
  const bool marked = g_bShotMarked;
  g_bShotMarked = false;
  return marked;
}

void EraseShotAt(cShotList& list, cShot& shot) {
  // The recorded position is used when the shot says it is in this list.
  if (shot.m_pInList == &list) {
    EraseShot(list, shot.m_ListPos);
    return;
  }
  // Otherwise it is searched for by address; a shot not found leaves the list unchanged.
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (&*it != &shot) continue;
    EraseShot(list, it);
    return;
  }
}
